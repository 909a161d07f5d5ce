#include "ui/controls/FilmStripAnimationLoop.h"

#include <cmath>

#include "platform/system/TickCount.h"
#include "ui/core/SimpleTimer.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

constexpr float kFastestInterval = 1.0f / 60.0f;

}  // namespace

FilmStripAnimationLoop::FilmStripAnimationLoop(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name)
{
    const auto connect = [this](const PropertyHandle& added, void (FilmStripAnimationLoop::*effect)()) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(this, effect);
    };
    connect(AddStringProperty(kFilmStrip, "Image", String("")), &FilmStripAnimationLoop::OnFilmStripChanged);
    connect(AddFloatProperty(kAnimationFps, "Float", 0.5f), &FilmStripAnimationLoop::OnFrameRateChanged);
    connect(AddUIntProperty(kNumFrames, "UInt", 1), &FilmStripAnimationLoop::OnFrameCountChanged);
    // A style sheet may have given other values than the defaults.
    frameRate_ = GetFloatProperty(kAnimationFps).value_or(0.5f);
    const unsigned int frames = GetUIntProperty(kNumFrames).value_or(1);
    frameCount_ = frames == 0 ? 1 : frames;
    const String strip = GetStringProperty(kFilmStrip).value_or(String(""));
    if (!strip.IsEmpty())
        OnFilmStripChanged();
}

FilmStripAnimationLoop::~FilmStripAnimationLoop() = default;

void FilmStripAnimationLoop::OnFilmStripChanged()
{
    if (std::shared_ptr<Image> strip = Image::Create(GetStringProperty(kFilmStrip).value_or(String("")))) {
        strip_ = std::move(strip);
        Restart();
    }
}

void FilmStripAnimationLoop::OnFrameRateChanged()
{
    frameRate_ = GetFloatProperty(kAnimationFps).value_or(0.5f);
    Restart();
}

void FilmStripAnimationLoop::OnFrameCountChanged()
{
    const unsigned int frames = GetUIntProperty(kNumFrames).value_or(1);
    frameCount_ = frames == 0 ? 1 : frames;
    Restart();
}

void FilmStripAnimationLoop::Restart()
{
    if (!strip_)
        return;
    const Size size = strip_->GetSize1x();
    // A strip missing from the archive (size -1 x -1) draws nothing and leaves the size alone.
    if (size.width > 0 && size.height > 0) {
        frameWidth_ = static_cast<int>(static_cast<unsigned int>(size.width) / frameCount_);
        SetSize(frameWidth_, size.height);
    }
    timer_.reset();
    // A rate of 0 or below, or not a number, runs no timer: the animation stands still.
    if (frameRate_ > 0.0f) {
        float interval = 1.0f / (2.0f * frameRate_);
        if (!(interval > kFastestInterval))
            interval = kFastestInterval;
        timerInterval_ = static_cast<uint32_t>(std::lround(interval * 1000.0f));
        timer_ = std::make_unique<SimpleTimer>([this] { Tick(); }, timerInterval_, false, nullptr, 0);
    }
    InvalidateWhole();
}

void FilmStripAnimationLoop::Tick()
{
    // Unsigned millisecond differences keep full resolution and run across the tick's wrap.
    const uint32_t now = Win::GetTickCount();
    const uint32_t elapsedMs = lastTickSet_ ? Win::TickCount::Elapsed(lastTick_, now) : 0;
    lastTick_ = now;
    lastTickSet_ = true;
    framePosition_ += elapsedMs / 1000.0 * frameRate_;
    if (framePosition_ >= frameCount_)
        framePosition_ = std::fmod(framePosition_, static_cast<double>(frameCount_));
    InvalidateWhole();
}

void FilmStripAnimationLoop::Paint(DrawContext& dc)
{
    if (!strip_)
        return;
    const Size size = strip_->GetSize1x();
    if (size.width < 0 || size.height < 0 || size.width * size.height == 0)
        return;
    const int x0 = frameWidth_ * static_cast<int>(GetFrameIndex());
    dc.DrawImagePart(*strip_, Rect(x0, x0 + frameWidth_ - 1, 0, size.height - 1), Point(0, 0), GetEffectiveAlpha());
}

}  // namespace UI
