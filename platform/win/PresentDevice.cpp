#include "platform/win/PresentDevice.h"

#include <utility>

#include "platform/win/Bitmap.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/PresentScene.h"
#include "platform/win/X11Backend.h"
#include "platform/win/X11PresentDevice.h"

namespace Win {

namespace {

// A bitmap section of the texture's size; the scene keeps it while it is to be shown, so the
// texture may go first.
struct Texels {
    BitmapHandle bitmap = nullptr;
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    WrittenParts written;

    Texels() = default;
    Texels(const Texels&) = delete;
    Texels& operator=(const Texels&) = delete;
    ~Texels()
    {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
};

class HeadlessTexture final : public PresentTexture {
public:
    explicit HeadlessTexture(std::shared_ptr<Texels> texels) : texels_(std::move(texels)) {}

    std::optional<uint32_t> GetFormat() const override { return D3DFMT_A8R8G8B8; }

    HRESULT LockRect(const RECT& rect, LockedRect& locked) override
    {
        if (locked_ || !IsLockable(rect, texels_->width, texels_->height))
            return D3DERR_INVALIDCALL;
        locked_ = true;
        texels_->written.Add(rect);
        locked.pitch = texels_->width * 4;
        locked.bits = texels_->pixels + int64_t{rect.top} * texels_->width + rect.left;
        return D3D_OK;
    }

    HRESULT UnlockRect() override { return std::exchange(locked_, false) ? D3D_OK : D3DERR_INVALIDCALL; }

    const std::shared_ptr<Texels>& Get() const { return texels_; }

private:
    std::shared_ptr<Texels> texels_;
    bool locked_ = false;
};

class HeadlessVertexBuffer final : public PresentVertexBuffer {};

class HeadlessDevice final : public PresentDevice {
public:
    explicit HeadlessDevice(HWND window) : window_(window) {}

    HRESULT TestCooperativeLevel() override { return IsWindow(window_) ? D3D_OK : D3DERR_DEVICELOST; }
    HRESULT Reset() override { return IsWindow(window_) ? D3D_OK : D3DERR_DEVICELOST; }

    std::unique_ptr<PresentVertexBuffer> CreateVertexBuffer(const Quad&) override
    {
        return std::make_unique<HeadlessVertexBuffer>();
    }

    std::unique_ptr<PresentTexture> CreateTexture(int32_t width, int32_t height, uint32_t) override
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        auto texels = std::make_shared<Texels>();
        void* bits = nullptr;
        texels->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (texels->bitmap == nullptr)
            return nullptr;
        texels->pixels = static_cast<uint32_t*>(bits);
        texels->width = width;
        texels->height = height;
        return std::make_unique<HeadlessTexture>(std::move(texels));
    }

    HRESULT BeginScene() override { return scene_.Begin(); }
    HRESULT DrawQuad(const Matrix&, PresentTexture& texture, PresentVertexBuffer&) override
    {
        return scene_.Draw(static_cast<HeadlessTexture&>(texture).Get());
    }
    HRESULT EndScene() override { return scene_.End(); }

    HRESULT Present() override
    {
        if (!IsWindow(window_))
            return D3DERR_DEVICELOST;
        if (scene_.Shown() == nullptr)
            return D3D_OK;
        RECT client;
        GetClientRect(window_, &client);
        // Through the window's device context, as the blits of the other draw contexts go.
        const HDC window = GetDC(window_);
        const HDC memory = CreateCompatibleDC(window);
        const HGDIOBJ previous = SelectObject(memory, scene_.Shown()->bitmap);
        bool shown = previous != nullptr;
        for (const RECT& part : scene_.PartsToPut(client.right - client.left, client.bottom - client.top)) {
            if (shown)
                shown = BitBlt(window, part.left, part.top, part.right - part.left, part.bottom - part.top, memory,
                               part.left, part.top, SRCCOPY);
        }
        if (previous != nullptr)
            SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(window_, window);
        return shown ? D3D_OK : D3DERR_INVALIDCALL;
    }

private:
    HWND window_;
    PresentScene<Texels> scene_;
};

}  // namespace

std::unique_ptr<PresentDevice> CreateHeadlessPresentDevice(HWND window)
{
    if (!IsWindow(window))
        return nullptr;
    return std::make_unique<HeadlessDevice>(window);
}

std::unique_ptr<PresentDevice> CreatePresentDevice(HWND window)
{
    if (IsX11BackendOn())
        return CreateX11PresentDevice(window);
    return CreateHeadlessPresentDevice(window);
}

}  // namespace Win
