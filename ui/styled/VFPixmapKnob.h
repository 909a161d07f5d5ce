#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/ValueRange.h"
#include "ui/controls/Knob.h"

namespace Controller {
class BoolParam;
}

namespace UI {

class Image;
class SimpleTimer;

// Enables or disables a window from up to two bool parameters named by the window's "Enabled
// Controller" and "Disabled Controller" key paths: enabled while the enabling one is true and the
// disabling one false. A path that names no bool parameter drops that controller alone and says so
// on the console. UI thread only.
class EnablingControllers {
public:
    static constexpr const char* kEnabledController = "Enabled Controller";
    static constexpr const char* kDisabledController = "Disabled Controller";

    // [ui-thread] Registers the two properties on the window, which outlives this object.
    explicit EnablingControllers(Window* window);
    ~EnablingControllers();
    EnablingControllers(const EnablingControllers&) = delete;
    EnablingControllers& operator=(const EnablingControllers&) = delete;

    // [ui-thread] Enables the window from the controllers it has; nothing without any.
    void Update();

    Controller::BoolParam* GetEnabledController() const { return enabled_.param; }
    Controller::BoolParam* GetDisabledController() const { return disabled_.param; }

private:
    struct Binding {
        Controller::BoolParam* param = nullptr;
        qx_signal_detail::ScopedConnection valueConnection;
        qx_signal_detail::ScopedConnection destroyedConnection;
    };
    void OnPathChanged(const char* property, Binding& binding);
    // The bool parameter at the path; none for an empty path or anything else found there.
    Controller::BoolParam* ResolveController(const String& path) const;

    Window* window_;
    Binding enabled_;
    Binding disabled_;
    Trackable tracker_;
};

// A knob drawn from a film strip: one image holds every frame, stacked vertically, and the knob draws
// the band of its value. Under the picture it shows a label, and while the mouse is over it or drags
// it a readout with its unit instead. Hovering takes the mouse capture at once; the readout follows
// after a short delay and stays a while after the release or the leave. A snap knob owns one and
// steers it through the frame range, the request modes and the key handler.
//
// Style class "VFPixmapKnob"; its type name stays the knob's. UI thread only.
class VFPixmapKnob : public Knob {
public:
    static constexpr const char* kAutoResize = "Auto-resize";
    static constexpr const char* kFrameHeight = "Frame Height";
    static constexpr const char* kReadoutHeight = "Readout Height";
    static constexpr const char* kSensitivity = "Sensitivity";
    static constexpr const char* kKnobImage = "KnobImage";
    static constexpr const char* kKnobImageDisabled = "KnobImage Disabled";
    static constexpr const char* kSideMargin = "X Padding (number of extra pixels on each side)";
    static constexpr const char* kLabelXOffset = "Label X Offset";
    static constexpr const char* kLabelYOffset = "Label Y Offset";
    static constexpr const char* kTextColor = "Readout/Label Color";
    static constexpr const char* kTextColorDisabled = "Readout/Label Color Disabled";
    static constexpr const char* kReadoutUnits = "Readout Units";
    static constexpr const char* kFont = "Font";
    static constexpr const char* kReadoutUnitSpacing = "Readout Unit Spacing";
    static constexpr const char* kNumDecimals = "Num Decimals";
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kShowPanLabels = "Show Pan Labels";
    static constexpr uint32_t kHoverIntervalMs = 250;
    static constexpr uint32_t kHoverDelayMs = 125;
    static constexpr uint32_t kLeaveIntervalMs = 100;
    static constexpr uint32_t kLeaveDelayMs = 50;
    static constexpr uint32_t kReleaseDelayMs = 1000;
    // Without a frame range, positions map onto this many steps before they pick a frame.
    static constexpr int kFrameSteps = 129;

    // (key code, modifier flags, the key event's extra flag) -> handled.
    using KeyHandler = std::function<bool(uint32_t, uint32_t, uint8_t)>;

    // [ui-thread]
    VFPixmapKnob(Frame* frame, Window* parent, const String& name);
    ~VFPixmapKnob() override;

    void OnLayoutLoaded() override { Layout(); }
    void Paint(DrawContext& dc) override;
    void OnShow() override { ShowIdleTexts(); }
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    void OnMouseEnter(const Point& point, uint32_t modifiers) override;
    // The frame's enter: acts only when the knob (or a window inside it) is the topmost one there.
    void MouseEnter(const Point& point, uint32_t modifiers) override;
    void OnMouseLeave(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    void UpdateReadout() override;

    // [ui-thread] The frame the value shows, clamped into the strip; none without frames.
    std::optional<int> ComputeFrame() const;
    // The frame the last paint drew; -1 before the first.
    int GetCurrentFrame() const { return currentFrame_; }
    int GetFrameCount() const { return frameCount_; }
    int GetFrameHeight() const { return frameHeight_; }
    // An empty range (last below first) selects frames by position.
    void SetFrameRange(value_range<unsigned int> range);
    value_range<unsigned int> GetFrameRange() const { return frameRange_; }
    void SetDoubleClickRequestMode(bool on) { doubleClickRequestMode_ = on; }
    void SetAltClickRequestMode(bool on) { altClickRequestMode_ = on; }
    void SetMouseInversion(bool on) { mouseInversion_ = on; }
    bool GetMouseInversion() const { return mouseInversion_; }
    void SetKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    bool AreTextsActive() const { return textsActive_; }
    bool IsHovered() const { return hovered_; }
    const std::shared_ptr<Image>& GetImage() const { return image_; }
    const EnablingControllers& GetEnablingControllers() const { return *enabling_; }

    // [ui-thread] The readout with its unit instead of the label; only while the knob holds the
    // mouse capture.
    void ShowActiveTexts();
    // [ui-thread] The label again.
    void ShowIdleTexts();

    Signal<> dragFinished;
    Signal<> doubleClickRequest;
    Signal<> altClickRequest;
    // True when the readout shows, false when the label is back.
    Signal<bool> readoutVisibility;

private:
    void RegisterProperties();
    // Sizes the knob to its picture and the readout strip below it.
    void FitToImage();
    void UpdateFrameCount();
    void ApplyFont();
    void ApplyTextColor(const char* property);
    bool HoldsCapture() const;
    // Replaces the timer with one that runs the tick at the interval.
    void StartTimer(std::unique_ptr<SimpleTimer>& timer, uint32_t intervalMs, void (VFPixmapKnob::*tick)());
    void OnHoverTick();
    void OnLeaveTick();
    void OnReleaseTick();

    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> disabledImage_;
    float sensitivity_ = 0.4f;
    int frameHeight_ = 40;
    int frameCount_ = 0;
    bool dragActive_ = false;
    bool hovered_ = false;
    bool mouseInversion_ = false;
    bool textsActive_ = false;
    std::optional<int> drawnPosition_;
    std::optional<uint32_t> hoverStart_;
    std::optional<uint32_t> leaveTime_;
    std::optional<uint32_t> releaseTime_;
    unsigned int readoutHeight_ = 15;
    int sideMargin_ = 3;
    int labelXOffset_ = 0;
    int labelYOffset_ = 0;
    std::optional<float> toggleValue_;
    std::unique_ptr<SimpleTimer> hoverTimer_;
    std::unique_ptr<SimpleTimer> leaveTimer_;
    std::unique_ptr<SimpleTimer> releaseTimer_;
    value_range<unsigned int> frameRange_{1u, 0u};
    int currentFrame_ = -1;
    bool doubleClickRequestMode_ = false;
    bool altClickRequestMode_ = false;
    std::unique_ptr<EnablingControllers> enabling_;
    KeyHandler keyHandler_;
};

}  // namespace UI
