#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/PresentDevice.h"

namespace TestSupport {

// What the fake presentation devices do and what they saw, shared by every device, texture and
// vertex buffer that one factory makes. Results are set before the calls they answer; lists of
// results are taken one per call, D3D_OK once they are used up.
struct PresentScript {
    // Making a device.
    bool failCreate = false;
    // The device's own calls.
    Win::HRESULT cooperativeLevel = Win::D3D_OK;
    Win::HRESULT resetResult = Win::D3D_OK;
    bool failVertexBuffer = false;
    bool failTexture = false;
    std::optional<uint32_t> textureFormat = Win::D3DFMT_A8R8G8B8;
    // The next so many locks (or unlocks) fail.
    int failingLocks = 0;
    int failingUnlocks = 0;
    Win::HRESULT beginSceneResult = Win::D3D_OK;
    Win::HRESULT drawResult = Win::D3D_OK;
    Win::HRESULT endSceneResult = Win::D3D_OK;
    std::deque<Win::HRESULT> presentResults;

    // What happened.
    int devicesMade = 0;
    int devicesLive = 0;
    int resets = 0;
    int texturesMade = 0;
    int texturesLive = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    // Every locked rectangle, in order, and what the texture holds.
    std::vector<Win::RECT> uploads;
    std::vector<uint32_t> texels;
    Win::Quad quad{};
    Win::Matrix world{};
    int scenesBegun = 0;
    int scenesEnded = 0;
    int draws = 0;
    int presents = 0;
};

class FakePresentTexture final : public Win::PresentTexture {
public:
    FakePresentTexture(std::shared_ptr<PresentScript> script, int32_t width, int32_t height)
        : script_(std::move(script)), width_(width)
    {
        ++script_->texturesMade;
        ++script_->texturesLive;
        script_->textureWidth = width;
        script_->textureHeight = height;
        script_->texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    }
    ~FakePresentTexture() override { --script_->texturesLive; }

    std::optional<uint32_t> GetFormat() const override { return script_->textureFormat; }
    Win::HRESULT LockRect(const Win::RECT& rect, Win::LockedRect& locked) override
    {
        script_->uploads.push_back(rect);
        if (script_->failingLocks > 0) {
            --script_->failingLocks;
            return Win::D3DERR_INVALIDCALL;
        }
        locked.pitch = width_ * 4;
        locked.bits = script_->texels.data() + int64_t{rect.top} * width_ + rect.left;
        return Win::D3D_OK;
    }
    Win::HRESULT UnlockRect() override
    {
        if (script_->failingUnlocks > 0) {
            --script_->failingUnlocks;
            return Win::D3DERR_INVALIDCALL;
        }
        return Win::D3D_OK;
    }

private:
    std::shared_ptr<PresentScript> script_;
    int32_t width_;
};

class FakePresentVertexBuffer final : public Win::PresentVertexBuffer {};

class FakePresentDevice final : public Win::PresentDevice {
public:
    explicit FakePresentDevice(std::shared_ptr<PresentScript> script) : script_(std::move(script))
    {
        ++script_->devicesMade;
        ++script_->devicesLive;
    }
    ~FakePresentDevice() override { --script_->devicesLive; }

    Win::HRESULT TestCooperativeLevel() override { return script_->cooperativeLevel; }
    Win::HRESULT Reset() override
    {
        ++script_->resets;
        return script_->resetResult;
    }
    std::unique_ptr<Win::PresentVertexBuffer> CreateVertexBuffer(const Win::Quad& vertices) override
    {
        if (script_->failVertexBuffer)
            return nullptr;
        script_->quad = vertices;
        return std::make_unique<FakePresentVertexBuffer>();
    }
    std::unique_ptr<Win::PresentTexture> CreateTexture(int32_t width, int32_t height, uint32_t) override
    {
        if (script_->failTexture)
            return nullptr;
        return std::make_unique<FakePresentTexture>(script_, width, height);
    }
    Win::HRESULT BeginScene() override
    {
        if (script_->beginSceneResult == Win::D3D_OK)
            ++script_->scenesBegun;
        return script_->beginSceneResult;
    }
    Win::HRESULT DrawQuad(const Win::Matrix& world, Win::PresentTexture&, Win::PresentVertexBuffer&) override
    {
        ++script_->draws;
        script_->world = world;
        return script_->drawResult;
    }
    Win::HRESULT EndScene() override
    {
        ++script_->scenesEnded;
        return script_->endSceneResult;
    }
    Win::HRESULT Present() override
    {
        ++script_->presents;
        if (script_->presentResults.empty())
            return Win::D3D_OK;
        const Win::HRESULT result = script_->presentResults.front();
        script_->presentResults.pop_front();
        return result;
    }

private:
    std::shared_ptr<PresentScript> script_;
};

// Makes fake devices that follow the script.
inline Win::PresentDeviceFactory FakePresentDevices(const std::shared_ptr<PresentScript>& script)
{
    return [script](Win::HWND) -> std::unique_ptr<Win::PresentDevice> {
        if (script->failCreate)
            return nullptr;
        return std::make_unique<FakePresentDevice>(script);
    };
}

}  // namespace TestSupport
