#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Button.h"
#include "ui/controls/ParamView.h"
#include "ui/core/WindowRef.h"

namespace Util {
class PropertySerializer;
}

namespace UI {

class DrawContext;
class Image;

// The property type of a button's mode: "MODE_DEFAULT" … "MODE_TOGGLEONMOUSERELEASE" in value
// order, read without regard to ASCII letter case.
inline constexpr const char* kButtonModeTypeName = "Button Mode";
std::vector<String> ButtonModeNames();
// [ui-thread] False, and nothing changes, when the registry knows the type already.
bool RegisterButtonModeType(Util::PropertySerializer& registry);
// [ui-thread] A mode property with the default MODE_DEFAULT (a style-sheet value replaces it).
Util::PropertyHolder::PropertyHandle AddButtonModeProperty(Util::PropertyHolder& holder, const String& name,
                                                           const String& typeName = kButtonModeTypeName);
// None when the property is missing or holds something else.
std::optional<Button::Mode> GetButtonModeProperty(const Util::PropertyHolder& holder, const String& name);
// [ui-thread] Only a property that holds a mode takes it; then its change signal fires.
bool SetButtonModeProperty(Util::PropertyHolder& holder, const String& name, Button::Mode mode);

// An image button with four faces, on (or pressed) and off, each with and without the mouse over
// it, bound to a bool parameter. A child window draws the face, so that layouts can place the
// picture apart from the clickable area. Every input of the face (enabled, pressed, mouse over,
// the parameter through the optional inversion) ends in the state signal, which also refreshes the
// face. In the latching modes (sticky and the two toggles) the pressed state and the parameter move
// together both ways; with "Use "Pressed" State Instead Of "On" (used for pushbuttons)" the faces
// follow only the pressed state.
class MouseOverPixmapButton : public Button, public ParamView<bool> {
public:
    static constexpr const char* kPressedWithoutImage = "Image Button Pressed Without Mouse Over";
    static constexpr const char* kPressedWithImage = "Image Button Pressed With Mouse Over";
    static constexpr const char* kNotPressedWithoutImage = "Image Button Not Pressed Without Mouse Over";
    static constexpr const char* kNotPressedWithImage = "Image Button Not Pressed With Mouse Over";
    static constexpr const char* kButtonMode = "Button Mode";
    static constexpr const char* kUseColorOverlays = "Use Color Overlays For Button States";
    static constexpr const char* kPressedWithoutOverlay = "Color Overlay For Button Pressed Without Mouse Over";
    static constexpr const char* kPressedWithOverlay = "Color Overlay For Button Pressed With Mouse Over";
    static constexpr const char* kNotPressedWithoutOverlay = "Color Overlay For Button Not Pressed Without Mouse Over";
    static constexpr const char* kNotPressedWithOverlay = "Color Overlay For Button Not Pressed With Mouse Over";
    static constexpr const char* kDisabledAlphaValue = "Disabled Alpha Value (0->255)";
    static constexpr const char* kInvertUIState =
        "Invert UI State (off when controller is on, on when controller is off)";
    static constexpr const char* kAutoResize = "Auto-resize when \"Not Pressed Without Mouse Over\" image is changed.";
    static constexpr const char* kUsePressedState = "Use \"Pressed\" State Instead Of \"On\" (used for pushbuttons)";
    static constexpr unsigned int kDefaultDisabledAlpha = 135;

    // What the face shows: on is the parameter after the inversion.
    struct State {
        bool enabled = true;
        bool pressed = false;
        bool mouseOver = false;
        bool on = false;
    };

    // The child that draws the current face at its own alpha; it handles no mouse event, so that
    // every one reaches the button.
    class InternalPixmap : public Window {
    public:
        // [ui-thread]
        InternalPixmap(Frame* frame, Window* parent, const String& name);

        void SetImage(std::shared_ptr<Image> image);
        const std::shared_ptr<Image>& GetImage() const { return image_; }
        void Paint(DrawContext& dc) override;

    private:
        std::shared_ptr<Image> image_;
    };

    // [ui-thread] Bound to a private parameter until "Controller Key Path" names one.
    MouseOverPixmapButton(Frame* frame, Window* parent, const String& name);
    ~MouseOverPixmapButton() override;

    // [ui-thread] The on state seen on screen: a latching mode presses or releases to match, and
    // the parameter takes the on state through the inversion. Button groups drive members by it.
    void SetOn(bool on);
    // The value negated while "Invert UI State …" is set.
    bool ApplyUIStateInversion(bool value) const;
    // [ui-thread] Emits the state signal with the current state.
    void EmitState();
    State GetState() const;
    // The face for the state; the not-pressed-without face where that one has none.
    std::shared_ptr<Image> GetCurrentImage() const;
    bool IsMouseOver() const { return mouseOver_; }
    // Null once a layout tool deleted it.
    InternalPixmap* GetInternalPixmap() const { return static_cast<InternalPixmap*>(pixmap_.Get()); }
    // Other windows (a label that follows the button) connect here too.
    Signal<State>& GetStateSignal() { return *stateSignal_; }
    static bool IsLatching(Mode mode);

    // [ui-thread] In a latching mode, writes the pressed state (through the inversion) to the
    // parameter and emits the undo text; nothing in the other modes.
    virtual void OnClicked();

    String GetTypeName() const override { return "MouseOverPixmapButton"; }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void MouseEnter(const Point& point, uint32_t modifiers) override;
    void MouseLeave(const Point& point, uint32_t modifiers) override;
    void OnPressedChanged() override { EmitState(); }
    void OnParamValueChanged(bool value) override;

private:
    void UpdateImages();
    void LoadStateImage(const char* imageProperty, const char* overlayProperty, bool useOverlays,
                        std::shared_ptr<Image>& face);
    void UpdatePixmap();
    void AutoResize();
    void ApplyDisabledAlpha();
    void OnButtonModeChanged();
    // In a latching mode the pressed state follows the parameter through the inversion.
    void DerivePressedState();
    void EmitUndoText();

    std::shared_ptr<Signal<State>> stateSignal_;
    bool mouseOver_ = false;
    WindowRef pixmap_;
    std::shared_ptr<Image> pressedWithout_;
    std::shared_ptr<Image> pressedWith_;
    std::shared_ptr<Image> notPressedWithout_;
    std::shared_ptr<Image> notPressedWith_;
    bool usePressedState_ = false;
};

}  // namespace UI
