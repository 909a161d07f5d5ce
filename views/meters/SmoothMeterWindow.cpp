/*
 * Turns the raw frames waiting in the receiver's FIFO into animation steps: each step works out
 * how many frames to take and then draws with them, draws without them, only analyses them or does
 * nothing. The need for a whole picture outlives a step in needsFullRedraw_, which hiding the
 * window and a stream reset set, and in the geometry last drawn.
 */
#include "views/meters/SmoothMeterWindow.h"

#include <algorithm>
#include <utility>

#include "ui/graphics/MemoryDrawContext.h"

namespace UI {

SmoothMeterWindow::SmoothMeterWindow(Frame* frame, Window* parent, const String& name, const StreamConfig& config)
    : SmoothAnimationWindow(frame, parent, name)
{
    if (frame != nullptr)
        RegisterAnimation();
    receiver_ = std::make_unique<SmoothDataStreamMeterUI::Impl>(
        this, String("Meter Data Stream"), config.nominalRate, config.streamNames, &resetSignal_,
        [this](const StreamViews& views) { ConsumeData(views); });
    GetVisibleChainChangedSignal().Connect(tracker_, [this](bool visible) {
        if (!visible)
            needsFullRedraw_ = true;
    });
    resetSignal_.Connect(tracker_, [this] {
        OnDataStreamReset();
        needsFullRedraw_ = true;
    });
}

SmoothMeterWindow::~SmoothMeterWindow()
{
    // Goes first, while the window members that the receiver's callback and its reset pointer
    // refer to still exist.
    receiver_.reset();
}

void SmoothMeterWindow::RenderAnimation(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc, float dt,
                                        bool full)
{
    SmoothDataStreamMeterUI::StreamFifo& fifo = receiver_->GetFifo();
    const int32_t backlog = fifo.Backlog();
    const StreamViews* frames = nullptr;
    if (backlog > 0) {
        Lumavane::FrameRateController& controller = receiver_->GetRateController();
        controller.Update(static_cast<uint32_t>(backlog));
        // At an output rate of 48000 and a step of 0.01 seconds the product is 480 frames.
        const int32_t n = SmoothDataStreamMeterUI::RoundFrames(double{controller.GetOutputRate()} * dt);
        const StreamViews& read = fifo.Read(std::max(n, 0));
        // A step too short for one frame takes none: it is a step without data.
        if (!read.empty() && read.begin()->second.GetNumFrames() > 0)
            frames = &read;
    }
    const Geometry geometry{static_cast<uint32_t>(std::max(GetWidth(), 0)),
                            static_cast<uint32_t>(std::max(GetHeight(), 0)), dc.GetScale()};
    const bool needsFull = !lastDrawn_ || *lastDrawn_ != geometry || needsFullRedraw_;
    if (frames == nullptr) {
        if (!needsFull)
            return;
        lastDrawn_ = geometry;
        needsFullRedraw_ = false;
        DrawWithoutData(result, dc);
        return;
    }
    if (full || needsFull) {
        lastDrawn_ = geometry;
        // Cleared before drawing, so that a redraw requested while drawing is kept for the next
        // step.
        needsFullRedraw_ = false;
        redrawDue_ = needsFull;
        DrawWithData(result, dc, *frames);
        redrawDue_ = false;
        return;
    }
    ConsumeData(*frames);
}

}  // namespace UI
