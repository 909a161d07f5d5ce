/*
 * Holds one colour in two forms, four RGBA channels of 0 to 255 and hsv_, and keeps the controls
 * in step with both. A channel's signal runs OnChannelChanged, which recomputes hsv_ and hands it
 * to the gradients. A gradient's signal runs OnStripChanged or OnFieldChanged, which store into
 * hsv_ and call UpdateControls; that writes the channels if the user made the change. mode_ picks
 * the HSV component the strip holds. SyncGradients skips a gradient without a size, so Layout
 * calls it again at its end.
 */
#include "design/ColorPicker.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "controller/ParamTypes.h"
#include "design/ColorPickerGradient.h"
#include "design/Design.h"
#include "design/RGBASliderGroup.h"
#include "design/ToolWindow.h"
#include "platform/win/ScreenPixel.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/ButtonGroup.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

constexpr const char* kChannelNames[3] = {"Hue", "Saturation", "Value"};
constexpr const char* kInaccurateToolTip =
    "Not all RGB colors are representable in HSV color space. The RGB edit and color swatch are the only elements "
    "of this color picker that are guaranteed to be correct.";
// Ten columns by ten rows of 6 pixels fill the 60 by 60 colour box exactly. The row length of ten
// is also written into CreateChildren and Layout, so a different count or size needs changes there
// too.
constexpr int kCheckerCount = 100;
constexpr int32_t kCheckerSize = 6;
constexpr uint32_t kCheckerLight = 0xFF969696u;
constexpr uint32_t kCheckerDark = 0xFF646464u;
constexpr int32_t kComboWidth = 68;
constexpr int32_t kComboHeight = 20;
// From the colour edit's left to 5 pixels short of the picker's right edge, at the layout's own
// field width: the room of the right-hand column's widest items (the note, Accept, Cancel).
constexpr int32_t kColumnRoom = 72;
// The most each channel's caption shows.
constexpr double kCaptionMaxima[3] = {360.0, 100.0, 100.0};

// "Hue: 120°", "Saturation: 50%", "Value: 100%".
String ModeCaption(size_t channel, double shown)
{
    return String("%1: %2%3").Arg(kChannelNames[channel]).Arg(shown, 0).Arg(channel == 0 ? "\xC2\xB0" : "%");
}

uint32_t RoundedChannel(const Controller::FloatParamMemory& param)
{
    return static_cast<uint32_t>(std::clamp(std::lround(param.GetValue()), 0L, 255L));
}

String TwoHexDigits(uint32_t value)
{
    return String::Number(value, 16, 2);
}

// The whole text read in base 16; nothing for an empty text or one with other characters.
std::optional<unsigned long> ParseHex(const String& text)
{
    const std::string& bytes = text.Bytes();
    if (bytes.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(bytes.c_str(), &end, 16);
    // The end must be the end of the text, so "8G" is refused although strtoul reads 8 from it. A
    // leading sign is tested separately because strtoul accepts one and would turn "-1" into the
    // largest unsigned long.
    if (errno != 0 || end != bytes.c_str() + bytes.size() || bytes.front() == '-' || bytes.front() == '+')
        return std::nullopt;
    return value;
}

}  // namespace

ColorPicker::ColorPicker(Frame* frame, Window* parent, const Swatches& swatches) : Window(frame, parent, kWindowName)
{
    CreateChildren(swatches);
}

ColorPicker::~ColorPicker()
{
    // The slider groups read their parameters until they go.
    for (RGBASliderGroup*& group : groups_) {
        delete group;
        group = nullptr;
    }
}

void ColorPicker::CreateChildren(const Swatches& swatches)
{
    Frame* const frame = GetFrame();
    // The gradients are created before the channels because the channel handler connected below
    // reaches them through SyncGradients.
    strip_ = new ColorPickerGradient1D(frame, this, "ColorPicker Gradient 1D");
    field_ = new ColorPickerGradient2D(frame, this, "ColorPicker Gradient 2D");

    for (size_t i = 0; i < channels_.size(); ++i) {
        channels_[i] =
            std::make_shared<Controller::FloatParamMemory>(i == 3 ? 255.0f : 0.0f, value_range<float>(0.0f, 255.0f));
        channels_[i]->GetSignal().Connect(*this, [this](float&) { OnChannelChanged(); });
        groups_[i] = new RGBASliderGroup(frame, this, String("RGBASliderGroup %1").Arg(static_cast<uint32_t>(i)),
                                         static_cast<int>(i), channels_[i].get());
    }

    checkers_.reserve(kCheckerCount);
    for (int j = 0; j < kCheckerCount; ++j) {
        // Adding the row number shifts every second row by one square: square 0 is dark and 1 is
        // light, while 10, the first of the next row, gives 11 and is light.
        const bool light = (j + j / 10) % 2 == 1;
        checkers_.push_back(new Box(frame, this, String("Checker %1").Arg(j), Box::kFilled,
                                    light ? kCheckerLight : kCheckerDark,
                                    Rect(0, kCheckerSize - 1, 0, kCheckerSize - 1)));
    }
    colorBox_ = new Box(frame, this, "ColorPicker Box", Box::kFilled, 0xFF000000u, Rect(0, 59, 0, 59));

    colorEdit_ = new SimpleEdit(frame, this, "Color Edit", String(""));
    alphaEdit_ = new SimpleEdit(frame, this, "Alpha Edit", String(""));
    for (SimpleEdit* edit : {colorEdit_, alphaEdit_})
        edit->editCommitted.Connect(*this, [this] { OnEdited(); });
    alphaLabel_ = new Text(frame, this, "Alpha Label", String("Alpha:"));
    alphaLabel_->SetColorProperty(0xFF000000u);

    accept_ = new SimplePushButton(frame, this, "Accept Button", String("Accept"));
    // Layout only moves the two buttons and the note, so the width and height given here stay,
    // while the coordinates are replaced.
    accept_->SetBounds(325, 250, 70, 20);
    accept_->GetClickedSignal().Connect(*this, [this] {
        wasRejected_ = false;
        Accepted.Emit();
    });
    cancel_ = new SimplePushButton(frame, this, "Reject Button", String("Cancel"));
    cancel_->SetBounds(325, 275, 70, 20);
    cancel_->GetClickedSignal().Connect(*this, [this] {
        wasRejected_ = true;
        Rejected.Emit();
    });

    modeGroup_ = new ButtonGroup(this, "HSV ButtonGroup");
    // The button ids are also the indices into hsv_, so a selected id can go straight to SetMode
    // and become mode_. The captions stay empty until UpdateControls writes them with the current
    // values.
    for (unsigned int id = 0; id < 3; ++id) {
        auto* const button = new RadioButton(frame, this, String("%1 Button").Arg(kChannelNames[id]), String(""));
        button->ResizeHeight(14);
        modeGroup_->AddButton(button, id);
        modeButtons_[id] = button;
    }
    modeGroup_->SelectId(static_cast<unsigned int>(mode_));
    modeGroup_->GetSelectionSignal().Connect(*this, [this](unsigned int id) { SetMode(static_cast<int>(id)); });

    note_ = new MultiText(frame, this, "Inaccurate HSV Text", String(kInaccurateText));
    note_->SetStringProperty("ToolTip", String(kInaccurateToolTip));
    note_->SetColorProperty(0xFF666666u);
    note_->SetBounds(325, 150, 70, 40);

    swatchCombo_ = new ComboBox(frame, this, "Swatches ComboBox", String("Swatches"));
    std::vector<String> names;
    for (const auto& [color, count] : swatches) {
        (void)count;
        swatches_.emplace_back(color, count);
        names.push_back(ColorToString(color, false));
    }
    swatchCombo_->SetItemNames(std::move(names));
    swatchCombo_->SetSelection(std::nullopt);
    swatchCombo_->SetLabelOffset(60, -20);
    swatchCombo_->GetChangedSignal().Connect(*this, [this] {
        const std::optional<unsigned int> index = swatchCombo_->GetSelection();
        if (!index || *index >= swatches_.size())
            return;
        const uint32_t swatch = swatches_[*index].first;
        SetColor(swatch, true);
        // The channels change one by one, and each passing colour differs from the swatch.
        if (GetColor() == swatch)
            swatchCombo_->SetSelection(*index);
    });

    modeCombo_ = new ComboBox(frame, this, "Control Mode ComboBox", String(""));
    modeCombo_->SetItemNames({String("Gradient"), String("Sliders")});
    modeCombo_->SetSelection(kGradient);
    modeCombo_->GetChangedSignal().Connect(*this, [this] { ApplyControlMode(); });
    // Readable on the tool's grey whatever the canvas's palette says.
    for (ComboBox* combo : {swatchCombo_, modeCombo_}) {
        combo->SetColorProperty(0xFF000000u);
        combo->SetUIntProperty(ComboBox::kLabelColor, 0xFF000000u);
    }

    // Each gradient draws with what the other one holds: the strip's value is the field's fixed
    // component, and the field's two values are the strip's other components. A change in one
    // therefore has to repaint the other.
    strip_->ValueChanged.Connect(*this, [this](double value, bool) {
        field_->fixedValue = value;
        field_->InvalidateWhole();
    });
    field_->PositionChanged.Connect(*this, [this](double x, double y, bool) {
        strip_->firstOther = x;
        strip_->secondOther = y;
        strip_->InvalidateWhole();
    });
    strip_->ValueChanged.Connect(*this, [this](double value, bool fromUser) { OnStripChanged(value, fromUser); });
    field_->PositionChanged.Connect(*this,
                                    [this](double x, double y, bool fromUser) { OnFieldChanged(x, y, fromUser); });
    ApplyControlMode();
}

// Replaces the tool window held by host. picker is cleared before the old host goes, so that it is
// not left pointing into a destroyed window, and is set only when the new window is ready. After a
// null canvas or a failed creation both are null.
void ColorPicker::ShowInHostWindow(Canvas* canvas, const Swatches& swatches, std::unique_ptr<Native::HostWindow>& host,
                                   ColorPicker*& picker)
{
    picker = nullptr;
    host.reset();
    if (canvas == nullptr)
        return;
    auto* const frame = new Frame(canvas, Point(0, 0), Rect(0, kWidth - 1, 0, kHeight - 1), kFrameName);
    auto* const created = new ColorPicker(frame, nullptr, swatches);
    frame->SetRootWindow(created);
    frame->SetBackground(kBackgroundColor, true);
    frame->SetPaintEnabled(true);
    GetDesign(*frame).SetDesignExcluded(true);
    GetDesign(*frame).UpdateDesignModeState();

    Native::PlatformSupportFactoryImpl& platform = Native::PlatformSupportFactoryImpl::Get();
    host.reset(platform.CreateHostWindow(canvas, kHostWindowName, frame, canvas->GetSettingsStore().get()));
    if (!host || host->GetFrame() != frame) {
        if (!host)
            delete frame;
        host.reset();
        return;
    }
    // The handlers capture the raw window and not host, which is a reference to the caller's
    // variable and may be gone when they run.
    Native::HostWindow* const window = host.get();
    created->Accepted.Connect(*created, [window] { window->Hide(); });
    created->Rejected.Connect(*created, [window] { window->Hide(); });

    Native::HostWindowOptions options;
    options.toolWindow = true;
    options.resizable = true;
    options.minimizeBox = false;
    options.maximizeBox = false;
    // With a settings store the window keeps its geometry under its name; without one it opens here.
    OpenToolHostWindow(*window, *canvas, Rect(100, 100 + kWidth - 1, 100, 100 + kHeight - 1), options, kNativeText);
    // The picker lives as long as its owner wants it: closing only puts it away.
    window->CloseRequested.Connect(*created, [window] {
        window->VetoClose();
        window->Hide();
    });
    window->SetTitle(kTitle, false);
    window->SetMinimumSize(kMinimumWidth, kMinimumHeight);
    picker = created;
}

uint32_t ColorPicker::ReadScreenPixel(const Point& screen)
{
    uint32_t color = 0;
    if (!Win::GetScreenPixel(screen.x, screen.y, &color))
        color = 0;
    return color | 0xFF000000u;
}

uint32_t ColorPicker::GetColor() const
{
    return RoundedChannel(*channels_[3]) << 24 | RoundedChannel(*channels_[0]) << 16 |
           RoundedChannel(*channels_[1]) << 8 | RoundedChannel(*channels_[2]);
}

RGBASlider* ColorPicker::GetChannelSlider(int channel) const
{
    RGBASliderGroup* const group = GetSliderGroup(channel);
    return group != nullptr ? group->GetRGBASlider() : nullptr;
}

// Handlers get a reference to a local copy, so writing to it does not alter the picker. The colour
// is read anew for each signal; if a handler of the first of two signals changes it, the second
// carries the new one.
void ColorPicker::Emit(Signal<uint32_t&>& signal)
{
    uint32_t color = GetColor();
    signal.Emit(color);
}

// Runs for a single channel's change, so listeners can see mixed colours while SetColor writes
// several: going from 0xFF000000 to 0xFFFF8000 passes through 0xFFFF0000. The channels are the
// source here and hsv_ is overwritten from them.
void ColorPicker::OnChannelChanged()
{
    const uint32_t c = GetColor();
    RGBToHSV((c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu, hsv_[0], hsv_[1], hsv_[2]);
    SyncGradients();
    Emit(ColorChanged);
    Emit(UserColorChanged);
}

void ColorPicker::SyncGradients()
{
    if (strip_->GetWidth() > 0 && strip_->GetHeight() > 0)
        strip_->SetValue(hsv_[static_cast<size_t>(mode_)]);
    if (field_->GetWidth() > 0 && field_->GetHeight() > 0)
        field_->SetValues(hsv_[static_cast<size_t>(XChannel())], hsv_[static_cast<size_t>(YChannel())]);
}

// The value is stored before UpdateControls, which converts hsv_ as a whole. When the change is
// not the user's, the channels are left alone, so that a round trip through HSV does not shift the
// RGB values.
void ColorPicker::OnStripChanged(double value, bool fromUser)
{
    hsv_[static_cast<size_t>(mode_)] = value;
    UpdateControls(fromUser);
    Emit(ColorChanged);
    if (fromUser)
        Emit(UserColorChanged);
}

void ColorPicker::OnFieldChanged(double x, double y, bool fromUser)
{
    double& hx = hsv_[static_cast<size_t>(XChannel())];
    double& hy = hsv_[static_cast<size_t>(YChannel())];
    // Values equal to the stored ones stop here, so a field that echoes what SyncGradients gave it
    // starts no further round of updates and signals.
    if (hx == x && hy == y)
        return;
    hx = x;
    hy = y;
    UpdateControls(fromUser);
    Emit(ColorChanged);
    if (fromUser)
        Emit(UserColorChanged);
}

void ColorPicker::UpdateControls(bool fromHSV)
{
    if (fromHSV) {
        double rgb[3] = {};
        // All three results are computed before the first write, because a channel's signal runs
        // OnChannelChanged, which overwrites hsv_.
        HSVToRGB(hsv_[0], hsv_[1], hsv_[2], rgb[0], rgb[1], rgb[2]);
        for (size_t i = 0; i < 3; ++i)
            channels_[i]->SetValue(static_cast<float>(rgb[i]));
    }
    const uint32_t c = GetColor();
    for (RGBASliderGroup* group : groups_) {
        if (RGBASlider* const slider = group->GetRGBASlider()) {
            slider->baseColor = c;
            slider->InvalidateWhole();
        }
    }
    colorBox_->SetColorProperty(c);
    colorBox_->SetAlpha(static_cast<uint8_t>(c >> 24));
    colorEdit_->SetText(ColorToString(c | 0xFF000000u, false));
    alphaEdit_->SetText(TwoHexDigits(c >> 24));
    for (size_t i = 0; i < modeButtons_.size(); ++i) {
        // hsv_ holds fractions, scaled here to the caption's unit: a hue of 0.5 reads 180 degrees.
        modeButtons_[i]->SetStringProperty(RadioButton::kButtonText, ModeCaption(i, hsv_[i] * kCaptionMaxima[i]));
        modeButtons_[i]->LayoutLabel();
    }
    const std::optional<unsigned int> swatch = swatchCombo_->GetSelection();
    if (swatch && (*swatch >= swatches_.size() || swatches_[*swatch].first != c))
        swatchCombo_->SetSelection(std::nullopt);
}

// The flag stays up for as long as SetColor runs, including the handlers it sets off. A nested
// call finds it already up and leaves the clearing to the outermost call.
void ColorPicker::ShowOwnersColor(uint32_t color)
{
    const bool outer = !showingOwnersColor_;
    showingOwnersColor_ = true;
    SetColor(color);
    if (outer)
        showingOwnersColor_ = false;
}

// Setting the current colour again does nothing and emits no signal. notify decides only about the
// UserColorChanged at the end; OnChannelChanged emits its own when a channel signals.
void ColorPicker::SetColor(uint32_t argb, bool notify)
{
    if (argb == GetColor())
        return;
    RGBToHSV((argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu, hsv_[0], hsv_[1], hsv_[2]);
    channels_[0]->SetValue(static_cast<float>((argb >> 16) & 0xFFu));
    channels_[1]->SetValue(static_cast<float>((argb >> 8) & 0xFFu));
    channels_[2]->SetValue(static_cast<float>(argb & 0xFFu));
    channels_[3]->SetValue(static_cast<float>(argb >> 24));
    strip_->SetValue(hsv_[static_cast<size_t>(mode_)]);
    field_->SetValues(hsv_[static_cast<size_t>(XChannel())], hsv_[static_cast<size_t>(YChannel())]);
    Emit(ColorChanged);
    if (notify)
        Emit(UserColorChanged);
}

void ColorPicker::SetMode(int mode)
{
    if (mode == mode_ || mode < 0 || mode > 2)
        return;
    // Changed before the gradients are given values, because OnStripChanged stores what it
    // receives in hsv_[mode_] and would otherwise overwrite the previous mode's component.
    mode_ = mode;
    strip_->mode = mode;
    field_->mode = mode;
    strip_->InvalidateWhole();
    strip_->SetValue(hsv_[static_cast<size_t>(mode)]);
    field_->fixedValue = hsv_[static_cast<size_t>(mode)];
    field_->InvalidateWhole();
    field_->SetValues(hsv_[static_cast<size_t>(XChannel())], hsv_[static_cast<size_t>(YChannel())]);
}

void ColorPicker::OnEdited()
{
    const checked_value<uint32_t> parsed = ColorFromString(colorEdit_->GetText());
    if (!parsed) {
        // A text that does not parse is replaced by the current colour, since UpdateControls
        // rewrites both edits.
        UpdateControls(true);
        return;
    }
    uint32_t color = parsed.value;
    // A text of nine bytes keeps the alpha it was parsed with; for other lengths the alpha edit
    // supplies it. There "80" gives 0x80, a longer number keeps only its low byte, and a text that
    // is empty or not hexadecimal means opaque.
    if (colorEdit_->GetText().Bytes().size() != 9) {
        const std::optional<unsigned long> alpha = ParseHex(alphaEdit_->GetText());
        color = (color & 0x00FFFFFFu) | (alpha ? static_cast<uint32_t>(*alpha & 0xFFu) << 24 : 0xFF000000u);
    }
    SetColor(color, true);
}

void ColorPicker::ApplyControlMode()
{
    // Without a selection the gradient is shown. The strip stays visible in both modes; only the
    // field and the slider groups change places.
    const bool sliders = modeCombo_->GetSelection().value_or(kGradient) == kSliders;
    field_->SetVisible(!sliders);
    for (RGBASliderGroup* group : groups_) {
        group->SetReadoutVisible(sliders);
        // The group's letter label follows the group.
        group->SetVisible(sliders);
    }
}

// How far the right-hand column moves left to fit the mode buttons. Captions are measured at their
// maxima, so the layout does not jump as the values change. If the widest button needs 80 pixels
// the shift is 8; up to 72, or without a font, it is 0.
int32_t ColorPicker::ColumnShift() const
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont() : nullptr;
    if (font == nullptr)
        return 0;
    const float scale = GetHostedDisplayScale();
    int32_t widest = 0;
    for (size_t i = 0; i < modeButtons_.size(); ++i) {
        // A button is its square (as high as it is), the gap and the label.
        const RadioButton* const button = modeButtons_[i];
        widest = std::max(widest, button->GetHeight() + button->GetLabelGap() +
                                      font->GetStringWidth(ModeCaption(i, kCaptionMaxima[i]), scale));
    }
    return std::max(0, widest - kColumnRoom);
}

void ColorPicker::Layout()
{
    // strip_ is the first child created and modeCombo_ the last, so once both are set the controls
    // placed below exist.
    if (strip_ == nullptr || modeCombo_ == nullptr)
        return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Everything to the right follows from the field's width. At width 400 without a shift the
    // field covers 5 to 294, the strip 299 to 313, the box starts at 318 and the colour edit at
    // 323, which leaves 72 pixels before the margin of 5.
    field_->SetBounds(5, 5, w - 110 - ColumnShift(), h - 10);
    const Rect fieldRect = field_->GetBounds();
    strip_->SetBounds(fieldRect.x2 + 5, 5, 15, field_->GetHeight());

    groups_[0]->SetBounds(30, 72, w - 180, 25);
    for (size_t i = 1; i < groups_.size(); ++i) {
        // Each group starts 16 below the last row of the one before, which puts their tops at 72,
        // 112, 152 and 192.
        const Rect& previous = groups_[i - 1]->GetBounds();
        groups_[i]->SetBounds(previous.x1, previous.y2 + 16, w - 180, 25);
    }

    const Rect& stripRect = strip_->GetBounds();
    colorBox_->SetBounds(stripRect.x2 + 5, 5, 60, 60);
    const Rect& box = colorBox_->GetBounds();
    for (size_t i = 0; i < checkers_.size(); ++i)
        checkers_[i]->SetBounds(box.x1 + static_cast<int32_t>(i % 10) * kCheckerSize,
                                box.y1 + static_cast<int32_t>(i / 10) * kCheckerSize, kCheckerSize, kCheckerSize);

    colorEdit_->SetBounds(box.x1 + 5, box.y2 + 11, 60, 18);
    const Rect& edit = colorEdit_->GetBounds();
    alphaEdit_->SetBounds(edit.x2 - 20, edit.y2 + 2, 20, 18);
    const Rect& alpha = alphaEdit_->GetBounds();
    alphaLabel_->SetPosition(edit.x1 + 2, alpha.y1 + 2);

    int32_t y = alpha.y2 + 6;
    for (RadioButton* button : modeButtons_) {
        button->SetPosition(edit.x1, y);
        y += button->GetHeight() + 2;
    }
    const Rect& lastButton = modeButtons_.back()->GetBounds();
    note_->SetPosition(edit.x1, lastButton.y2 + 5);
    note_->SetVisible(h > kNoteHeightLimit);
    // When the note is hidden the two combo boxes move up to follow the last mode button.
    const int32_t above = note_->IsVisible() ? note_->GetBounds().y2 : lastButton.y2;
    swatchCombo_->SetBounds(edit.x1, above + 25, kComboWidth, kComboHeight);
    const Rect& swatch = swatchCombo_->GetBounds();
    modeCombo_->SetBounds(swatch.x1, swatch.y2 + 6, kComboWidth, kComboHeight);

    accept_->SetPosition(edit.x1, h - 50);
    cancel_->SetPosition(edit.x1, accept_->GetBounds().y2 + 3);
    // The gradients may have got their size only now, so values that SyncGradients skipped earlier
    // are handed over here.
    SyncGradients();
}

}  // namespace UI
