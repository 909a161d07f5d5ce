#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRef.h"

namespace UI {

class Text;

// The Latin-1 characters that an inline entry of a number refuses: blanks, letters, punctuation and
// symbols, except ',', '-' and '.'. Digits and the other number characters pass.
std::vector<char> RefusedNumberEntryCharacters();

// The classic track-and-handle window. It knows nothing of parameters: it keeps a handle position
// in pixels (0 .. the position range; 0 at the bottom of a vertical slider), turns mouse and keys
// into position changes and signals, shows a readout text beside the track and edits that text
// inline. The owning group turns positions and signals into values. Styled sliders replace the
// geometry and the look through the virtual operations; the base draws grey rectangles.
//
// The readout is a label in the slider's parent's parent (the group's parent when the slider sits
// in a group), so that it may lie outside the slider and its group.
class Slider : public Window {
public:
    // Interaction modes.
    enum Mode : int {
        kIdle = 0,
        kDragging = 1,
        kPageWaiting = 2,
        kPageRepeating = 3,
        kArrowWaiting = 4,
        kArrowRepeating = 5,
    };
    static constexpr const char* kHAlignmentTypeName = "HAlignment";
    static constexpr const char* kReadoutHorizontalAlignment = "Readout Horizontal Alignment";
    static constexpr const char* kReadoutTextColor = "Readout Text Color";
    static constexpr const char* kReadoutVisible = "Readout Visible";
    static constexpr const char* kSensitivity = "Sensitivity";
    static constexpr uint32_t kRepeatDelayMs = 500;
    static constexpr uint32_t kRepeatIntervalMs = 100;
    static constexpr uint32_t kDefaultHandleLength = 15;

    // [ui-thread] Orientation 0 is horizontal, anything else vertical.
    Slider(Frame* frame, Window* parent, const String& name, int orientation = 0);
    ~Slider() override;

    // The twenty signals, in member order.
    Signal<unsigned int> PositionChanged;
    Signal<unsigned int> UserPositionChanged;
    // (drag start position, delta)
    Signal<unsigned int, int> DragDelta;
    Signal<> MouseReleased;
    Signal<> EditRequested;
    Signal<String> TextEntered;
    Signal<> Captured;
    Signal<> InteractionEnded;
    Signal<> RightPressed;
    // (increase, target position, repeat)
    Signal<bool, int, bool> ArrowStep;
    Signal<bool, int, bool> PageStep;
    // (increase, step, key repeat); an unset step means to the end.
    Signal<bool, checked_value<unsigned int>, bool> KeyStep;
    Signal<> KeyReleased;
    Signal<> DoubleClicked;
    Signal<> AltClicked;
    Signal<> FocusRequested;
    Signal<> FocusGained;
    Signal<> FocusLost;
    Signal<> Pressed;
    Signal<> MouseActivity;

    // The names the accessibility server reads the slider through.
    Signal<unsigned int>& GetPositionSignal() { return PositionChanged; }
    Signal<unsigned int>& GetUserChangeSignal() { return UserPositionChanged; }

    // Virtual operations, in slot order.
    // [ui-thread] The position becomes min(position, range); the readout is placed again and a
    // change emits PositionChanged and repaints.
    virtual void SetPosition(unsigned int position);
    using Window::SetPosition;
    // [ui-thread] Lays out again when the override changed.
    virtual void SetReadoutWidth(checked_value<unsigned int> width);
    virtual bool GetPassShiftClicks() const { return passShiftClicks_; }
    virtual void SetPassShiftClicks(bool pass) { passShiftClicks_ = pass; }
    // [ui-thread] Opens the platform's inline entry over the readout; runs a nested message loop
    // until the user accepts or cancels.
    virtual void EditReadoutInline();
    // [ui-thread] The range from the track length; the position keeps its relative place.
    virtual void UpdatePositionRange();
    // [ui-thread] The left-button press; true when handled.
    virtual bool HandlePress(const Point& point);
    virtual void Hook() {}
    virtual Rect GetTrackRect() const;
    virtual Rect GetHitRect() const { return GetTrackRect(); }
    // How far the handle reaches before and after its position, along the track.
    virtual void GetHandleExtents(int& before, int& after) const;
    virtual bool HitsHandle(const Point& point) const;
    virtual bool AcceptsHandlePoint(const Point&) const { return true; }
    virtual Rect GetDecrementArrowRect() const { return Rect(); }
    virtual Rect GetIncrementArrowRect() const { return Rect(); }
    virtual Rect GetHorizontalReadoutRect() const;
    virtual Rect GetVerticalReadoutRect() const;
    virtual void GetInlineEditPlacement(int& width, Point& centre) const;
    virtual unsigned int GetHandleLength() const { return handleLength_; }
    virtual int PositionFromPoint(const Point& point, bool clamp) const;
    virtual void PlaceReadoutVertical();
    virtual void PlaceReadoutHorizontal();
    virtual void PlaceReadout();
    virtual uint8_t GetDisabledAlpha() const { return 120; }
    // The Latin-1 characters the inline editor refuses: everything but digits, number signs,
    // ',', '-', '.' and control characters.
    virtual std::vector<char> GetRejectedEditCharacters() const;

    // [ui-thread] Sets the readout's text and places it.
    void SetReadoutText(const String& text);
    bool ContainsPoint(const Point& point) const;
    // [ui-thread] The position under the point (snapped when there are snap positions); emits
    // UserPositionChanged when it changed.
    void MoveToPoint(const Point& point);
    int DragDeltaFromPoint(const Point& point, unsigned int start) const;
    // The handle in slider coordinates.
    Rect GetHandleRect() const;

    // Window overrides.
    String GetTypeName() const override { return "Slider"; }
    bool ChangesValueByDragging() const override { return true; }
    // A control: the accessibility tree mirrors it but not its children.
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kSlider; }
    String GetAccessibleName() const override
    {
        return WithoutSuffix(WithoutSuffix(GetName(), " Slider"), " SliderGroup");
    }
    // The position.
    String GetAccessibleValueText() const override { return String("%1").Arg(GetPosition()); }
    // "0" and the range (the largest position).
    String GetAccessibleRangeText(bool maximum) const override;
    // An unsigned decimal number moves the slider as the user would; any other text is refused.
    bool TakeAccessibleValue(const String& text) override;
    std::optional<String> GetAccessibleShortcut() const override { return String("Enter"); }
    std::optional<String> GetAccessibleDefaultAction() const override { return String("Edit"); }
    // A slider inside a group stands for the group.
    Window* GetAccessibleFocus() override { return GetParent() != nullptr ? GetParent() : this; }
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override;
    void Paint(DrawContext& dc) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    void OnFocusIn() override { FocusGained.Emit(); }
    void OnFocusOut() override { FocusLost.Emit(); }
    void OnTimer(uint32_t id) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // State. The owning group writes the flags, offsets and overrides directly.
    int GetOrientation() const { return orientation_; }
    bool IsVertical() const { return orientation_ != 0; }
    // [ui-thread] The owning group's "Orientation" turns its slider; the group then runs the
    // orientation hook and lays the slider out again.
    void SetOrientation(int orientation)
    {
        orientation_ = orientation;
        vertical_ = orientation != 0;
    }
    unsigned int GetPosition() const { return position_; }
    unsigned int GetRange() const { return range_; }
    // Null once the readout is gone with its parent.
    Text* GetReadout() const;
    int GetMode() const { return mode_; }
    const checked_value<unsigned int>& GetDragStart() const { return dragStart_; }
    const checked_value<int>& GetDragOffset() const { return dragOffset_; }
    int GetReadoutBoxWidth() const { return readoutWidth_; }
    int GetReadoutBoxHeight() const { return readoutHeight_; }
    const checked_value<unsigned int>& GetReadoutWidthOverride() const { return readoutWidthOverride_; }
    void SetHandleLength(unsigned int length) { handleLength_ = length; }

    bool readoutCentred = true;
    bool takesFocus = true;
    checked_value<int> inlineEditAlignment;
    bool inlineEditingEnabled = true;
    bool trackPressPages = false;
    bool doubleClickEdits = true;
    bool rightPressMoves = false;
    bool pressOutsideConsumed = true;
    checked_value<int> horizontalReadoutHeightOverride;
    checked_value<int> verticalReadoutHeightOverride;
    int readoutOffsetX = 5;
    int readoutOffsetY = 0;
    checked_value<unsigned int> fillOrigin;
    std::vector<unsigned int> snapPositions;
    std::vector<String> subclassStrings;
    std::vector<uint32_t> ignoredKeys;
    checked_value<String> inlineEditMeasuringText;

protected:
    // [ui-thread] For range operations of styled sliders: the new range with the position the
    // caller rescaled for it (held inside the range), and a repaint.
    void StoreRange(unsigned int range, unsigned int position);
    // Where the readout lives: the slider's parent's parent (none: the frame's top level).
    virtual Window* GetReadoutHome() const;
    // [ui-thread] Moves the readout into GetReadoutHome and places it; the slider's parent and
    // frame changes run it.
    void AdoptReadout();
    // [ui-thread] A drag that began outside the slider (on its readout): the slider takes the
    // mouse, unless it holds it already, and follows it with the handle this many positions behind
    // the pointer's position.
    void StartDragWithOffset(int offset);

private:
    // Mouse capture and focus for a press.
    void CaptureAndFocus();
    void TakeFocus();
    void StartRepeatTimer(uint32_t intervalMs, bool oneShot);
    void StopRepeatTimer();
    // Slider coordinates to the readout's parent's.
    Point ToReadoutParent(const Point& point) const;
    Rect OrientedReadoutRect() const { return IsVertical() ? GetVerticalReadoutRect() : GetHorizontalReadoutRect(); }
    bool InArrowRect(const Point& point) const
    {
        return GetDecrementArrowRect().Contains(point) || GetIncrementArrowRect().Contains(point);
    }
    bool HoldsCapture() const;

    int orientation_;
    WindowRef readout_;
    bool vertical_;
    bool passShiftClicks_ = false;
    int readoutWidth_ = 1;
    int readoutHeight_ = 1;
    checked_value<unsigned int> readoutWidthOverride_;
    int mode_ = kIdle;
    uint32_t repeatTimer_ = 0;
    bool repeatRunning_ = false;
    checked_value<int> dragOffset_;
    unsigned int position_ = 0;
    unsigned int range_ = 1;
    checked_value<unsigned int> dragStart_;
    unsigned int handleLength_ = kDefaultHandleLength;
    qx_signal_detail::ScopedConnection parentConnection_;
    qx_signal_detail::ScopedConnection frameConnection_;
};

}  // namespace UI
