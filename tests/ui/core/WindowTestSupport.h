#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

namespace TestSupport {

// What windows told about themselves, one line per call, in call order.
using CallLog = std::vector<std::string>;

// A window that logs its notifications and paint calls (with the draw context's origin and clip)
// into a shared log.
class ProbeWindow : public UI::Window {
public:
    ProbeWindow(UI::Frame* frame, UI::Window* parent, const String& name, CallLog* log)
        : UI::Window(frame, parent, name), log_(log)
    {
    }
    ~ProbeWindow() override { Log("destroyed " + Name()); }

    void OnChildAdded(UI::Window* child) override
    {
        Log("added " + std::string(child->GetName().CString()) + " with " + std::to_string(child->PropertyCount()) +
            " properties");
    }
    void OnChildRemoved(UI::Window* child) override { Log("removed " + std::string(child->GetName().CString())); }
    void Layout() override { Log("layout " + Name()); }
    void OnShow() override { Log("show " + Name()); }
    void OnHide() override { Log("hide " + Name()); }
    void OnPaletteChanged() override { Log("palette " + Name()); }
    void OnDisplayScaleChanged() override { Log("scale " + Name()); }
    void OnLayoutLoaded() override { Log("loaded " + Name()); }
    void Paint(UI::DrawContext& dc) override
    {
        const UI::Point origin = dc.GetOrigin();
        Log("paint " + Name() + " at " + std::to_string(origin.x) + "," + std::to_string(origin.y) + " clip " +
            dc.GetClipRect().ToString().CString());
        UI::Window::Paint(dc);
    }

    std::string Name() const { return GetName().CString(); }

private:
    void Log(const std::string& line) const
    {
        if (log_ != nullptr)
            log_->push_back(line);
    }

    CallLog* log_;
};

// Fills its client area with one colour, then paints its children; counts its paints, and runs a
// set action once inside the next one.
class FilledWindow : public UI::Window {
public:
    FilledWindow(UI::Frame* frame, UI::Window* parent, const String& name, uint32_t color)
        : UI::Window(frame, parent, name), color_(color)
    {
    }
    void Paint(UI::DrawContext& dc) override
    {
        ++paints;
        dc.FillRect(GetClientRect(), UI::DrawContext::kFill, color_, 255);
        if (duringPaint)
            std::exchange(duringPaint, nullptr)();
        UI::Window::Paint(dc);
    }
    // A new colour without an invalidation, so that a test sees what is repainted.
    void SetColorQuietly(uint32_t color) { color_ = color; }

    int paints = 0;
    std::function<void()> duringPaint;

private:
    uint32_t color_;
};

// A top-level window that names another window as its overlay host, whether or not that one has
// an overlay layer.
class HostedWindow : public UI::Window {
public:
    HostedWindow(UI::Frame* frame, UI::Window* host) : UI::Window(frame, nullptr, "Hosted"), host_(host) {}
    UI::Window* GetOverlayHost() const override { return host_; }

private:
    UI::Window* host_;
};

// A frame on a canvas of its own, 400 x 300 at the host's origin, painting into a plain context.
// Only frames that are asked for one get a focus indicator, so that the others' top-level lists
// hold just the test's windows.
struct FrameOnCanvas {
    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};
    UI::DrawContext dc;

    explicit FrameOnCanvas(bool focusIndicator = false)
    {
        if (!focusIndicator)
            canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(&dc, &dc);
        frame.SetPaintEnabled(true);
    }
    // A paint pass empties the dirty list, so that a test sees only its own invalidations.
    void ClearDirty() { frame.Paint(true); }
};

}  // namespace TestSupport
