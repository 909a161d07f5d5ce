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
        uint32_t id = 0;
        bool animation = false;
        bool destroyed = false;
        std::vector<OverlayUpdate> updates;
        std::deque<Lumavane::PixelBufferList> partials;

        std::vector<bool> Visibility() const
        {
            std::vector<bool> seen;
            for (const OverlayUpdate& update : updates) {
                if (update.visible)
                    seen.push_back(*update.visible);
            }
            return seen;
        }
        std::vector<std::pair<float, float>> Positions() const
        {
            std::vector<std::pair<float, float>> seen;
            for (const OverlayUpdate& update : updates) {
                if (update.position)
                    seen.push_back(*update.position);
            }
            return seen;
        }
        std::vector<const UI::Native::DIBSection*> WholeImages() const
        {
            std::vector<const UI::Native::DIBSection*> seen;
            for (const OverlayUpdate& update : updates) {
                if (update.content)
                    if (const auto* whole = std::get_if<WholeImage>(&*update.content))
                        seen.push_back(whole->image.get());
            }
            return seen;
        }
    };

    void SetAnimationRenderer(AnimationRenderer* renderer) override { renderer_ = renderer; }
    float GetRefreshRate() override { return refreshRate_; }
    void UpdateBackground(std::unique_ptr<UI::Native::DIBSection> image) override
    {
        backgrounds.push_back(std::move(image));
    }
    void UpdateBackgroundPart(Lumavane::PixelBuffer part) override { backgroundParts.push_back(std::move(part)); }
    std::unique_ptr<OverlayInterface> CreateOverlay() override { return MakeLayer<Overlay>(false); }
    std::unique_ptr<AnimationInterface> CreateAnimation() override { return MakeLayer<Animation>(true); }

    AnimationRenderer* GetRenderer() const { return renderer_; }
    void SetRefreshRate(float rate) { refreshRate_ = rate; }
    // The layer of that id, or null.
    const LayerLog* Layer(uint32_t id) const
    {
        for (const auto& log : layers) {
            if (log->id == id)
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

    std::vector<std::unique_ptr<UI::Native::DIBSection>> backgrounds;
    std::vector<Lumavane::PixelBuffer> backgroundParts;
    std::vector<std::shared_ptr<LayerLog>> layers;

private:
    template <class Base>
    class Recorded final : public Base {
    public:
        explicit Recorded(std::shared_ptr<LayerLog> log) : log_(std::move(log)) {}
        ~Recorded() override { log_->destroyed = true; }
        uint32_t GetId() const override { return log_->id; }
        void Update(OverlayUpdate update) override { log_->updates.push_back(std::move(update)); }
        void UpdatePartial(Lumavane::PixelBufferList patches) override { log_->partials.push_back(std::move(patches)); }

    private:
        std::shared_ptr<LayerLog> log_;
    };
    using Overlay = Recorded<OverlayInterface>;
    using Animation = Recorded<AnimationInterface>;

    template <class Made>
    std::unique_ptr<Made> MakeLayer(bool animation)
    {
        auto log = std::make_shared<LayerLog>();
        log->id = ++nextId_;
        log->animation = animation;
        layers.push_back(log);
        return std::make_unique<Made>(log);
    }

    AnimationRenderer* renderer_ = nullptr;
    float refreshRate_ = 60.0f;
    uint32_t nextId_ = 100;
};

}  // namespace TestSupport
