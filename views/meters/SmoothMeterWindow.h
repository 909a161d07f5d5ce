#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/SmoothAnimationWindow.h"
#include "views/meters/SmoothDataStreamMeterUI.h"

namespace UI {

// The base of meter windows that animate at the display's frame rate from a stream of raw samples
// (the vectorscope is one). The frame's smooth-animation renderer steps it; each step takes as
// many frames out of the receiver's FIFO as the step lasted and either has the subclass draw a
// whole picture (forced, first, after a size, scale or visibility change, after a stream reset) or
// only analyse them, so that its decays and histories stay current without the cost of drawing.
// UI thread only: results, steps and drawing all run there; the renderer hands only the finished
// picture to the render thread.
class SmoothMeterWindow : public SmoothAnimationWindow {
public:
    using StreamViews = SmoothDataStreamMeterUI::StreamViews;

    // The stream the window receives: its nominal rate in frames per second and the names under
    // which every result carries its sample buffers.
    struct StreamConfig {
        float nominalRate = 48000.0f;
        std::vector<String> streamNames;
    };

    // What the window last drew, in pixels of the window and the display scale of the context.
    struct Geometry {
        uint32_t width = 0;
        uint32_t height = 0;
        float scale = 1.0f;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    // [ui-thread] Registers with the frame's renderer when a frame is given (and again whenever it
    // joins another). The receiver publishes "Meter Data Stream Result Delegate".
    SmoothMeterWindow(Frame* frame, Window* parent, const String& name, const StreamConfig& config);
    ~SmoothMeterWindow() override;

    // [ui-thread, from the renderer] One animation step of `dt` seconds; `full` forces drawing.
    void RenderAnimation(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc, float dt, bool full) override;

    SmoothDataStreamMeterUI::Impl& GetReceiver() { return *receiver_; }
    const std::optional<Geometry>& GetLastDrawnGeometry() const { return lastDrawn_; }
    bool NeedsFullRedraw() const { return needsFullRedraw_; }

protected:
    // [ui-thread] Analyses the new frames and draws a complete picture; reports what changed. A
    // window whose picture the frames left as it was may draw nothing and report nothing, unless
    // IsRedrawDue(): then the layer needs the picture whatever it shows.
    virtual void DrawWithData(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc,
                              const StreamViews& streams) = 0;
    // [ui-thread] Analyses frames without drawing: the steps that do not draw, and what the FIFO
    // passes on when it overflows or while the window cannot be seen.
    virtual void ConsumeData(const StreamViews& streams) = 0;
    // [ui-thread] Draws the picture from the current state.
    virtual void DrawWithoutData(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc) = 0;
    // [ui-thread] After another delegate emptied the FIFO.
    virtual void OnDataStreamReset() {}
    // [ui-thread] The next step draws, with samples or without: for a change of what the window
    // shows that no sample brings, so that it reaches the screen while the stream is silent.
    void RequestFullRedraw() { needsFullRedraw_ = true; }
    // [ui-thread, within DrawWithData] The step draws for a new geometry or a requested redraw.
    bool IsRedrawDue() const { return redrawDue_; }

private:
    bool needsFullRedraw_ = false;
    bool redrawDue_ = false;
    // Declared before the receiver, which keeps a pointer to it, so that it outlives it.
    Signal<> resetSignal_;
    std::unique_ptr<SmoothDataStreamMeterUI::Impl> receiver_;
    std::optional<Geometry> lastDrawn_;
    Trackable tracker_;
};

}  // namespace UI
