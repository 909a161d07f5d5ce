#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Controller {
class FloatParamMemory;
}

namespace UI {

class Box;
class ButtonGroup;
class Canvas;
class ColorPickerGradient1D;
class ColorPickerGradient2D;
class ComboBox;
class MultiText;
class RGBASlider;
class RGBASliderGroup;
class RadioButton;
class SimpleEdit;
class SimplePushButton;
class Text;

namespace Native {
class HostWindow;
}

// The design tools' ARGB chooser: the colour as HSV on a field and a strip (or as four channel
// slider groups), as hexadecimal colour and alpha texts, and as a swatch over a checkerboard, with
// preset swatches, a choice of display and Accept and Cancel. It changes nothing outside itself:
// every change of the colour is reported on the signals and its owner applies, commits or reverts.
// The four channel parameters hold the colour; the HSV values follow them and may be off by
// rounding. UI thread only.
class ColorPicker : public Window {
public:
    // (colour, count): the picker shows the colours in this order and ignores the counts.
    using Swatches = std::vector<std::pair<uint32_t, int>>;

    static constexpr const char* kWindowName = "ColorPicker";
    static constexpr const char* kFrameName = "ColorPicker Frame";
    static constexpr const char* kHostWindowName = "ColorPicker Host Window";
    static constexpr const char* kNativeText = "Color Picker";
    static constexpr const char* kTitle = "Choose Color";
    static constexpr const char* kInaccurateText = "HSV values may be inaccurate.";
    // The host window's client area when nothing is stored, and its least size. The default
    // leaves the colour field the size it has beside a right-hand column of the captions' width.
    static constexpr int32_t kWidth = 440;
    static constexpr int32_t kHeight = 300;
    static constexpr int32_t kMinimumWidth = 300;
    static constexpr int32_t kMinimumHeight = 300;
    // Taller than this, the inaccuracy note shows.
    static constexpr int32_t kNoteHeightLimit = 325;
    // The tool frame's grey behind the children.
    static constexpr uint32_t kBackgroundColor = 0xFFBBBBBBu;
    enum ControlMode : unsigned int { kGradient = 0, kSliders = 1 };

    // [ui-thread] The picker and all its children, opaque black, hue on the strip, "Gradient".
    ColorPicker(Frame* frame, Window* parent, const Swatches& swatches);
    ~ColorPicker() override;

    // [ui-thread] Builds the "ColorPicker Frame" with the picker as its root, excluded from design
    // mode, and the hidden "ColorPicker Host Window" that carries it. Accept, Cancel and a close
    // request hide the window (a close request does not destroy it). The outputs stay null when no
    // host window can be made.
    static void ShowInHostWindow(Canvas* canvas, const Swatches& swatches, std::unique_ptr<Native::HostWindow>& host,
                                 ColorPicker*& picker);

    // [any-thread] The colour of the screen pixel, opaque; opaque black where it cannot be read.
    static uint32_t ReadScreenPixel(const Point& screen);

    virtual uint32_t GetColor() const;
    // [ui-thread] The owners' setter: notify false. Every channel that changes still reports the
    // change as the user's (UserColorChanged), as any channel change does.
    virtual void SetColor(uint32_t color) { SetColor(color, false); }
    // [ui-thread] Nothing for the current colour.
    void SetColor(uint32_t color, bool notify);
    // [ui-thread] SetColor for an owner that shows a colour of its own: while it runs,
    // IsShowingOwnersColor() is true, so the owner's handler of UserColorChanged can tell the
    // picker's reports of that colour from the user's changes.
    void ShowOwnersColor(uint32_t color);
    bool IsShowingOwnersColor() const { return showingOwnersColor_; }
    // [ui-thread] The HSV channel on the strip: 0 hue, 1 saturation, 2 value.
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    const std::array<double, 3>& GetHSV() const { return hsv_; }
    // [ui-thread] The control-mode combo's choice: the field or the slider groups.
    void ApplyControlMode();
    bool WasRejected() const { return wasRejected_; }
    const Swatches& GetSwatches() const { return swatches_; }

    ColorPickerGradient1D* GetStrip() const { return strip_; }
    ColorPickerGradient2D* GetField() const { return field_; }
    RGBASliderGroup* GetSliderGroup(int channel) const { return groups_[static_cast<size_t>(channel)]; }
    RGBASlider* GetChannelSlider(int channel) const;
    Box* GetColorBox() const { return colorBox_; }
    const std::vector<Box*>& GetCheckers() const { return checkers_; }
    SimpleEdit* GetColorEdit() const { return colorEdit_; }
    SimpleEdit* GetAlphaEdit() const { return alphaEdit_; }
    RadioButton* GetModeButton(int mode) const { return modeButtons_[static_cast<size_t>(mode)]; }
    ButtonGroup* GetModeGroup() const { return modeGroup_; }
    MultiText* GetInaccuracyNote() const { return note_; }
    ComboBox* GetSwatchComboBox() const { return swatchCombo_; }
    ComboBox* GetControlModeComboBox() const { return modeCombo_; }
    SimplePushButton* GetAcceptButton() const { return accept_; }
    SimplePushButton* GetCancelButton() const { return cancel_; }

    Signal<> Accepted;
    Signal<> Rejected;
    // Every change of the shown colour, whatever its source.
    Signal<uint32_t&> ColorChanged;
    // The user's changes, and every change of a channel parameter.
    Signal<uint32_t&> UserColorChanged;

    String GetTypeName() const override { return "ColorPicker"; }
    void Layout() override;

private:
    void CreateChildren(const Swatches& swatches);
    // The two entries of hsv on the field's x and y axes.
    int XChannel() const { return mode_ == 0 ? 1 : 0; }
    int YChannel() const { return mode_ == 2 ? 1 : 2; }
    void OnChannelChanged();
    void SyncGradients();
    void OnStripChanged(double value, bool fromUser);
    void OnFieldChanged(double x, double y, bool fromUser);
    void UpdateControls(bool fromHSV);
    // How far the right-hand column stands left of its place beside a 110-pixel margin: the
    // radio buttons' widest captions ("Saturation: 100%") need more than that margin leaves.
    int32_t ColumnShift() const;
    void OnEdited();
    void Emit(Signal<uint32_t&>& signal);

    ColorPickerGradient1D* strip_ = nullptr;
    ColorPickerGradient2D* field_ = nullptr;
    std::array<RGBASliderGroup*, 4> groups_{};
    Box* colorBox_ = nullptr;
    std::vector<Box*> checkers_;
    SimpleEdit* colorEdit_ = nullptr;
    SimpleEdit* alphaEdit_ = nullptr;
    Text* alphaLabel_ = nullptr;
    ButtonGroup* modeGroup_ = nullptr;
    std::array<RadioButton*, 3> modeButtons_{};
    MultiText* note_ = nullptr;
    ComboBox* swatchCombo_ = nullptr;
    ComboBox* modeCombo_ = nullptr;
    SimplePushButton* accept_ = nullptr;
    SimplePushButton* cancel_ = nullptr;
    int mode_ = 0;
    std::array<double, 3> hsv_{};
    std::array<std::shared_ptr<Controller::FloatParamMemory>, 4> channels_;
    bool wasRejected_ = false;
    bool showingOwnersColor_ = false;
    Swatches swatches_;
};

}  // namespace UI
