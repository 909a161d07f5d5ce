#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "ui/graphics/LumavaneInterface.h"
#include "ui/platform/DIBSection.h"

namespace TestSupport {

// An animation overlay platform that keeps everything it is sent: the background uploads, and for
// each layer it made, every request in order. Layers are owned by their creator; what they
// received stays readable here after they are gone.
class RecordingOverlayPlatform final : public Lumavane::LumavaneInterface {
public:
    struct LayerLog {
        int32_t id = 0;
        bool animation = false;
        bool destroyed = false;
        // The layer's interface while it lives.
        const OverlayInterface* handle = nullptr;
        std::vector<Lumavane::OverlayProperties> updates;
        std::deque<Lumavane::PartialUpdate> partials;

        std::vector<bool> Visibility() const
        {
            std::vector<bool> seen;
            for (const Lumavane::OverlayProperties& update : updates) {
                if (update.visible)
                    seen.push_back(*update.visible);
            }
            return seen;
        }
        std::vector<std::pair<float, float>> Positions() const
        {
            std::vector<std::pair<float, float>> seen;
            for (const Lumavane::OverlayProperties& update : updates) {
                if (update.position)
                    seen.push_back(*update.position);
            }
            return seen;
        }
        std::vector<const UI::Native::DIBSection*> WholeImages() const
        {
            std::vector<const UI::Native::DIBSection*> seen;
            for (const Lumavane::OverlayProperties& update : updates) {
                if (update.content)
                    if (const auto* whole = std::get_if<Lumavane::PixelBuffer>(&*update.content))
                        seen.push_back(Lumavane::SectionOf(*whole));
            }
            return seen;
        }
    };

    void UpdateBackground(Lumavane::PixelBuffer image) override { backgrounds.push_back(std::move(image)); }
    void UpdatePartialBackground(Lumavane::PartialPixelBuffer piece) override
    {
        backgroundParts.push_back(std::move(piece));
    }
    bool TakesBackgroundPixels() const override { return takesBackgroundPixels; }
    bool IsHardwareAccelerated() override { return false; }
    std::unique_ptr<OverlayInterface> CreateOverlay() override { return MakeLayer<Overlay>(false); }
    std::unique_ptr<AnimationInterface> CreateAnimation() override { return MakeLayer<Animation>(true); }
    void SetAnimationRenderer(AnimationRenderer* renderer) override { renderer_ = renderer; }
    float GetNominalFrameRate() override { return nominalRate_; }
    void SetNominalFrameRate(float rate) override { nominalRate_ = rate; }
    float GetFrameRate() override { return frameRate_; }

    AnimationRenderer* GetRenderer() const { return renderer_; }
    void SetFrameRate(float rate) { frameRate_ = rate; }
    // The layer of that id and kind, or null.
    const LayerLog* Layer(int32_t id, bool animation = true) const
    {
        for (const auto& log : layers) {
            if (log->id == id && log->animation == animation)
                return log.get();
        }
        return nullptr;
    }
    // The log of a layer interface this platform made and that still lives, or null.
    const LayerLog* LogOf(const OverlayInterface* layer) const
    {
        for (const auto& log : layers) {
            if (layer != nullptr && log->handle == layer)
                return log.get();
        }
        return nullptr;
    }
    // The layers still alive, of one kind.
    std::vector<const LayerLog*> Live(bool animation) const
    {
        std::vector<const LayerLog*> live;
        for (const auto& log : layers) {
            if (!log->destroyed && log->animation == animation)
                live.push_back(log.get());
        }
        return live;
    }
    // The section behind a background upload (the frame sends copies of its sections).
    const UI::Native::DIBSection& Background(size_t index) const { return *Lumavane::SectionOf(backgrounds.at(index)); }

    std::vector<Lumavane::PixelBuffer> backgrounds;
    std::vector<Lumavane::PartialPixelBuffer> backgroundParts;
    // Off: a service that composes over the frame's own context, and is sent no copies.
    bool takesBackgroundPixels = true;
    std::vector<std::shared_ptr<LayerLog>> layers;

private:
    template <class Base>
    class Recorded : public Base {
    public:
        explicit Recorded(std::shared_ptr<LayerLog> log) : log_(std::move(log)) { log_->handle = this; }
        ~Recorded() override
        {
            log_->destroyed = true;
            log_->handle = nullptr;
        }
        void Update(Lumavane::OverlayProperties properties) override { log_->updates.push_back(std::move(properties)); }
        void PartialUpdate(Lumavane::PartialUpdate update) override { log_->partials.push_back(std::move(update)); }

    protected:
        std::shared_ptr<LayerLog> log_;
    };
    using Overlay = Recorded<OverlayInterface>;
    class Animation final : public Recorded<AnimationInterface> {
    public:
        using Recorded<AnimationInterface>::Recorded;
        int32_t GetId() const override { return log_->id; }
    };

    template <class Made>
    std::unique_ptr<Made> MakeLayer(bool animation)
    {
        auto log = std::make_shared<LayerLog>();
        log->id = animation ? nextAnimationId_++ : nextOverlayId_++;
        log->animation = animation;
        layers.push_back(log);
        return std::make_unique<Made>(log);
    }

    AnimationRenderer* renderer_ = nullptr;
    float nominalRate_ = 60.0f;
    float frameRate_ = 60.0f;
    int32_t nextOverlayId_ = 0;
    int32_t nextAnimationId_ = 0;
};

}  // namespace TestSupport
