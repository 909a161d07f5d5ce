/*
 * Builds and runs a panel with an input and an output meter, four gain sliders with readouts,
 * zoom, lock and mid/side buttons, and the decibel marks between the meters. Gain channels are
 * numbered 0 and 1 for input left and right, 2 and 3 for output. Parameters come from the
 * controller sets given to the constructor or, without a set, from key path properties, whose
 * changes reach OnPropertyChanged() and are bound there. Slider actions are relayed through
 * signals that carry the channel number. The input meter is the reference for zoom, scale type and
 * labels, and changes to these end in RebuildScaleMarks().
 */
#include "views/meters/IOPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ControllerSet.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/Menu.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/Text.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/ImageCache.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOReadoutPanel.h"
#include "views/meters/IOSlider.h"

namespace UI {

namespace {

const String& DefaultName()
{
    static const String name(IOPanel::kDefaultName);
    return name;
}

struct PropertyRow {
    const char* name;
    const char* parameter;
};

// Indexed by the panel's property constants, so the rows must stay in the order of those
// constants. A null parameter marks a plain property, for which LookUpParam() finds nothing.
const PropertyRow kProperties[IOPanel::kPropertyCount] = {
    {"Scale Marks Color", nullptr},
    {"Gain Readout Color", nullptr},
    {"Draw Scanlines", nullptr},
    {"Show MidSide Button", nullptr},
    {"Gain Input Locked Controller", "Gain Input Locked"},
    {"Gain Input Locked Offset Controller", "Gain Input Locked Offset"},
    {"Gain Input Left Controller", "Gain Input Left"},
    {"Gain Input Right Controller", "Gain Input Right"},
    {"Gain Output Locked Controller", "Gain Output Locked"},
    {"Gain Output Locked Offset Controller", "Gain Output Locked Offset"},
    {"Gain Output Left Controller", "Gain Output Left"},
    {"Gain Output Right Controller", "Gain Output Right"},
    {"Gain Output Trim Controller", "Gain Output Trim"},
    {"Input Lock Controller", "Input Lock"},
    {"Output Lock Controller", "Output Lock"},
    {"Gain Output Trim Enable Controller", "Gain Output Trim Enable"},
    {"Global Bypass Controller", "Global Bypass"},
    {"LUFS Scale Type Controller", "LUFS Scale Type"},
    {"Peak/RMS Scale Type Controller", "Peak/RMS Scale Type"},
    {"K-System Scale Type Controller", "K-System Scale Type"},
    {"Scale Mark Font", nullptr},
    {"Peak/RMS/LUFS Text Alpha", nullptr},
};

constexpr uint32_t kScaleMarksDefault = 0x80FFFFFFu;
constexpr uint32_t kGainReadoutDefault = 0xFF9AACC1u;
constexpr uint32_t kTextAlphaDefault = 145;
constexpr uint32_t kLabelColour = 0x59FFFFFFu;

// This and the two position arrays are indexed by gain channel: input left, input right, output
// left, output right.
const char* const kSliderTips[4] = {"Input Gain L", "Input Gain R", "Output Gain L", "Output Gain R"};
constexpr int32_t kSliderX[4] = {-7, 37, 71, 115};
constexpr int32_t kReadoutX[4] = {2, 34, 80, 112};

// The mark values of the non-linear dB scale, per zoom.
const std::vector<float> kMarkTables[3] = {
    {-400, -90, -80, -70, -60, -50, -40, -30, -20, -12, -6, 0, 6, 12, 20},
    {-400, -50, -40, -30, -20, -15, -10, -6, -3, 0, 3, 6, 9, 12, 15, 20},
    {-400, -30, -20, -15, -10, -6, -3, 0, 3, 6, 9, 12, 15, 20},
};
// For scale types other than 1 a mark is i * step - offset: zoom 0 runs -90, -80, -70, zoom 1 runs
// -60, -54, -48 and zoom 2 runs -30, -27, -24.
constexpr float kEvenSteps[3] = {10.0f, 6.0f, 3.0f};
constexpr float kEvenOffsets[3] = {90.0f, 60.0f, 30.0f};

}  // namespace

ClickRegion::~ClickRegion() = default;

bool ClickRegion::OnLeftDown(const Point&, uint32_t)
{
    clicked.Emit();
    return true;
}

const char* IOPanel::PropertyName(uint32_t index)
{
    return index < kPropertyCount ? kProperties[index].name : nullptr;
}

const char* IOPanel::ParameterName(uint32_t index)
{
    return index < kPropertyCount ? kProperties[index].parameter : nullptr;
}

int IOPanel::FontIdForSize(IOPanelFontSize_ size)
{
    switch (size) {
    case Small:
        return 1;
    case Smaller:
        return 2;
    case Normal:
        return 0;
    default:
        return 10;
    }
}

IOPanel::IOPanel(Frame* frame, Window* parent, const String& name, std::function<void()> optionsCallback,
                 Util::ConfigFile* settings, DSP::ChannelConfig channelConfig, Controller::ControllerSet* gainElement,
                 Controller::ControllerSet* levelMeter)
    : Window(frame, parent, name.IsEmpty() ? DefaultName() : name), gainElement_(gainElement),
      levelMeter_(levelMeter), settings_(settings), channelConfig_(channelConfig),
      optionsCallback_(std::move(optionsCallback))
{
    plugin = nullptr;
    scanlines_ = LoadImageBits(String(kScanlineImage));
    BuildControls();
}

// The meters and scale marks are not owned by the parent window, so they are released here. The
// clip areas hold raw meter pointers in their handlers and therefore go before the meters.
// Clearing the stored connections first keeps parameter changes from reaching a panel that is
// being taken apart.
IOPanel::~IOPanel()
{
    optionsCallback_ = nullptr;
    clipAreas_.clear();
    readoutConnections_.clear();
    scaleTypeConnections_.clear();
    gainMatchConnection_ = qx_signal_detail::ScopedConnection();
    for (auto& side : gestures_)
        side.clear();
    scaleMarks_.clear();
    // The meters go before the rest of the children, output first.
    delete outputMeter_;
    outputMeter_ = nullptr;
    delete inputMeter_;
    inputMeter_ = nullptr;
}

unsigned int IOPanel::GetChannelCount() const
{
    return DSP::GetChannelCount(channelConfig_);
}

// The order matters. Properties come first because later steps read them, the readout panel
// precedes the meters that receive it, the meters precede the clip areas placed over them, and the
// zoom buttons' window precedes the lock buttons created inside it. The marks come last, as they
// are computed from the input meter.
void IOPanel::BuildControls()
{
    DeclareProperties();
    sliders_.assign(4, nullptr);
    CreateSliders();
    ConnectChannelSignals();
    if (gainElement_ != nullptr)
        ConnectElementParams();
    // The meters do not exist yet at this point; Layout() and RebuildScaleMarks() return early
    // while their pointers are null.
    SetBounds(GetBounds().x1, GetBounds().y1, 119, 300);
    SetDesignerMode(0);

    IOReadoutPanel::Flags flags{};
    for (size_t i = 0; i < 8; ++i)
        flags[i] = true;
    readoutPanel_ = new IOReadoutPanel(GetFrame(), this, String("I/O Readout Panel"), 0, flags);
    readoutPanel_->SetBounds(6, 18, 134, 32);
    CreateMeters();
    CreateLabels();
    CreateButtons();
    CreateLockButtons();
    Canvas* const canvas = GetCanvas();
    CreateGainReadouts(canvas != nullptr ? canvas->GetFont(0) : nullptr);
    // With one channel there is no left and right to adjust separately, so both locks are forced
    // on and cannot be changed.
    if (GetChannelCount() == 1) {
        for (OnOffButton* lock : {GetInputLockButton(), GetOutputLockButton()}) {
            lock->SetOn(true);
            lock->SetEnabled(false);
        }
    }
    // With a level meter set the stored zoom applies at once; in either case OnLayoutLoaded()
    // applies it again.
    if (levelMeter_ != nullptr) {
        inputMeter_->SetZoom(LoadZoomScale());
        outputMeter_->SetZoom(LoadZoomScale());
    }
    // This button is a child of the parent window, as is the window holding the zoom and lock
    // buttons. The panel therefore keeps a WindowRef to it and does not delete it.
    auto* midSide = new OnOffButton(GetFrame(), GetParent(), String(kMidSideButtonName));
    midSide->SetFocusOnClick(false);
    midSide->SetPressAndReleaseSignals(false);
    midSide->SetDesignerMode(0);
    midSide->GetClickedSignal().Connect(*this, [this] { OnMidSideClicked(); });
    midSide_ = WindowRef(midSide);
    RebuildScaleMarks();
}

void IOPanel::RegisterFontSizeType()
{
    if (Canvas* const canvas = GetCanvas())
        RegisterCaselessEnumType<IOPanelFontSize_>(
            canvas->GetPropertyTypeRegistry(), kFontTypeName,
            {String("Small"), String("Smaller"), String("Normal"), String("Normal Bold")});
}

void IOPanel::DeclareProperties()
{
    // The index is captured by value because the handler outlives this call. A property that
    // yields no signal is still declared, but its changes are not followed.
    const auto listen = [this](const PropertyHandle& added, uint32_t index) {
        if (::Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, [this, index] { OnPropertyChanged(index); });
    };
    listen(AddUIntProperty(kProperties[kScaleMarksColor].name, "Color", kScaleMarksDefault), kScaleMarksColor);
    // The type name has to be registered before the next line declares a property of that type.
    RegisterFontSizeType();
    listen(AddTypedProperty(kProperties[kScaleMarkFont].name, kFontTypeName, NormalBold), kScaleMarkFont);
    listen(AddUIntProperty(kProperties[kGainReadoutColor].name, "Color", kGainReadoutDefault), kGainReadoutColor);
    listen(AddBoolProperty(kProperties[kDrawScanlines].name, "Bool", drawScanlines_), kDrawScanlines);
    listen(AddBoolProperty(kProperties[kShowMidSideButton].name, "Bool", false), kShowMidSideButton);
    const uint32_t keyPaths[] = {kGainInputLocked,  kGainInputLockedOffset, kGainInputLeft,        kGainInputRight,
                                 kGainOutputLocked, kGainOutputLockedOffset, kGainOutputLeft,      kGainOutputRight,
                                 kGainOutputTrim,   kGainOutputTrimEnable,  kGlobalBypass,         kInputLock,
                                 kOutputLock,       kLUFSScaleType,         kPeakRMSScaleType,     kKSystemScaleType};
    for (const uint32_t index : keyPaths)
        listen(AddStringProperty(kProperties[index].name, "KeyPath", String("")), index);
    listen(AddUIntProperty(kProperties[kTextAlpha].name, "UInt", kTextAlphaDefault), kTextAlpha);
}

// The fallbacks repeat the defaults from DeclareProperties(), so a property that cannot be read
// behaves like one left unset. An index other than the two named here falls back to the scale mark
// colour.
uint32_t IOPanel::GetPropertyUInt(uint32_t index) const
{
    const uint32_t fallback = index == kGainReadoutColor ? kGainReadoutDefault
                              : index == kTextAlpha      ? kTextAlphaDefault
                                                         : kScaleMarksDefault;
    return GetUIntProperty(kProperties[index].name).value_or(fallback);
}

IOPanel::IOPanelFontSize_ IOPanel::ScaleMarkFont() const
{
    return GetTypedProperty<IOPanelFontSize_>(kProperties[kScaleMarkFont].name).value_or(NormalBold);
}

namespace {

OnOffButton* ButtonOf(const WindowRef& ref)
{
    // The cast is unchecked, so a ref passed here must hold an OnOffButton or nothing.
    return static_cast<OnOffButton*>(ref.Get());
}

}  // namespace

OnOffButton* IOPanel::GetZoomInButton() const
{
    return ButtonOf(zoomIn_);
}

OnOffButton* IOPanel::GetZoomOutButton() const
{
    return ButtonOf(zoomOut_);
}

OnOffButton* IOPanel::GetInputLockButton() const
{
    return ButtonOf(inputLock_);
}

OnOffButton* IOPanel::GetOutputLockButton() const
{
    return ButtonOf(outputLock_);
}

OnOffButton* IOPanel::GetMidSideButton() const
{
    return ButtonOf(midSide_);
}

Text* IOPanel::GetLabel(const char* name) const
{
    for (Text* label : channelLabels_)
        if (label != nullptr && label->GetName() == String(name))
            return label;
    for (Text* label : levelLabels_)
        if (label != nullptr && label->GetName() == String(name))
            return label;
    return nullptr;
}

// Parameters.

namespace {

template <class Param>
Param* LookUpParam(const IOPanel& panel, Controller::ControllerSet* set, uint32_t index,
                   Param* (Controller::ControllerSet::*byName)(const String&))
{
    const char* const parameter = IOPanel::ParameterName(index);
    if (parameter == nullptr)
        return nullptr;
    // A given set settles the lookup: the parameter is found by its fixed name and the key path
    // property is ignored, even when the set has no such parameter.
    if (set != nullptr)
        return (set->*byName)(String(parameter));
    const std::optional<String> path = panel.GetStringProperty(IOPanel::PropertyName(index));
    // An empty path is the declared default, so until a layout fills it in the parameter counts as
    // absent.
    if (!path || path->IsEmpty() || panel.GetFrame() == nullptr)
        return nullptr;
    return Controller::KeyValueCoding::FindByKeyPath<Param>(panel.GetFrameKeys(), *path);
}

}  // namespace

Controller::FloatParam* IOPanel::FindFloatParam(uint32_t index) const
{
    return LookUpParam<Controller::FloatParam>(*this, gainElement_, index,
                                               &Controller::ControllerSet::GetFloatController);
}

Controller::BoolParam* IOPanel::FindBoolParam(uint32_t index) const
{
    return LookUpParam<Controller::BoolParam>(*this, gainElement_, index,
                                              &Controller::ControllerSet::GetBoolController);
}

Controller::EnumParam* IOPanel::FindEnumParam(uint32_t index) const
{
    // Enum parameters are looked up in the level meter set, while float and bool ones come from
    // the gain set. One can therefore be found by name while the other goes through key paths.
    return LookUpParam<Controller::EnumParam>(*this, levelMeter_, index,
                                              &Controller::ControllerSet::GetEnumController);
}

// Construction steps.

void IOPanel::CreateSliders()
{
    for (unsigned int i = 0; i < 4; ++i) {
        auto* slider = new IOSlider(GetFrame(), this, String("%1 Slider").Arg(kChannelNames[i]));
        slider->takesFocus = false;
        slider->SetDesignerMode(0);
        slider->SetStringProperty("ToolTip", String(kSliderTips[i]));
        slider->SetBounds(kSliderX[i], 26, 1, 284);
        slider->SetHandleImage(String(IOSlider::kHandleImage));
        slider->SetScaleRange(kSliderLow, kSliderHigh);
        // The handlers capture i by value and pass it along, so one set of panel signals serves
        // the four sliders.
        slider->UserPositionChanged.Connect(*this,
                                            [this, i](unsigned int position) { positionToGain_.Emit(position, i); });
        slider->ValueChanged.Connect(*this, [this, i](float value) { valueToGain_.Emit(value, i); });
        slider->Captured.Connect(*this, [this, i] { BeginGainGesture(i); });
        slider->MouseReleased.Connect(*this, [this, i] { EndGainGesture(i); });
        slider->InteractionEnded.Connect(*this, [this, i] { showStatus_.Emit(i); });
        // An Alt click and a secondary press both reset the gain, while a Shift press restores it.
        slider->AltClicked.Connect(*this, [this, i] { reset_.Emit(i); });
        slider->SecondaryPressed.Connect(*this, [this, i] { reset_.Emit(i); });
        slider->ShiftPressed.Connect(*this, [this, i] { restore_.Emit(i); });
        sliders_[i] = slider;
        // The same value that OnPropertyChanged() stores before refreshing a new readout, so the
        // first real gain counts as a change.
        lastShown_[i] = 1000.0f;
    }
}

void IOPanel::ConnectChannelSignals()
{
    positionToGain_.Connect(*this, [this](unsigned int position, unsigned int i) {
        SetGainFromSliderPosition(position, i);
    });
    valueToGain_.Connect(*this, [this](float value, unsigned int i) { SetGainFromValue(value, i); });
    showStatus_.Connect(*this, [this](unsigned int i) { PostGainStatus(i, false); });
    reset_.Connect(*this, [this](unsigned int i) { ResetGain(i); });
    restore_.Connect(*this, [this](unsigned int i) { RestoreGain(i); });
}

// Used when a gain set exists and parameters can be found by name at once. Without a set, the same
// bindings are made in OnPropertyChanged() as the key paths arrive.
void IOPanel::ConnectElementParams()
{
    for (const uint32_t index : {kGainInputLocked, kGainInputLockedOffset, kGainInputLeft, kGainInputRight,
                                 kGainOutputLocked, kGainOutputLockedOffset, kGainOutputLeft, kGainOutputRight,
                                 kGainOutputTrim})
        BindReadouts(index);
    BindGainMatch();
    if (levelMeter_ != nullptr) {
        for (const uint32_t index : {kPeakRMSScaleType, kKSystemScaleType})
            if (Controller::EnumParam* const type = FindEnumParam(index))
                type->GetSignal().Connect(*this, [this](unsigned int&) { RebuildScaleMarks(); });
    }
}

void IOPanel::BindGainMatch()
{
    Controller::BoolParam* const trimEnable = FindBoolParam(kGainOutputTrimEnable);
    if (trimEnable == nullptr)
        return;
    // Assigning to the scoped connection drops the former one, so binding again does not leave two
    // handlers calling SetGainMatch().
    gainMatchConnection_ = trimEnable->GetSignal().Connect(*this, [this](bool& on) { SetGainMatch(on); });
    // An editor opened on a session in gain match starts in it, as it would have followed the change.
    if (trimEnable->GetValue() != gainMatch_)
        SetGainMatch(trimEnable->GetValue());
}

void IOPanel::CreateMeters()
{
    // Deleting a null pointer does nothing, so the first call passes straight through.
    delete inputMeter_;
    delete outputMeter_;
    inputMeter_ = new IOLevelMeter(GetFrame(), this, String("Input IOLevelMeter"), channelConfig_, settings_, nullptr,
                                   readoutPanel_, {-96.0f, 0.0f}, 0);
    outputMeter_ = new IOLevelMeter(GetFrame(), this, String("Output IOLevelMeter"), channelConfig_, settings_,
                                    nullptr, readoutPanel_, {-96.0f, 0.0f}, 1);
    for (IOLevelMeter* meter : {inputMeter_, outputMeter_}) {
        // The panel deletes its meters itself.
        meter->SetOwnedByParent(false);
        // Meter events are numbered in threes: 0 to 2 for the input meter and 3 to 5 for the
        // output meter, in the order reset channel, reset all, clear clip. Reset all on the output
        // meter is therefore event 4. Arguments an event does not have are filled with 0, or with
        // true for the flag.
        const unsigned int base = meter == inputMeter_ ? 0u : 3u;
        meter->GetResetChannelSignal().Connect(*this, [this, base](uint32_t row, uint32_t channel, bool flag) {
            meterEvent.Emit(base, row, channel, flag);
        });
        meter->GetResetAllSignal().Connect(*this, [this, base](bool flag) { meterEvent.Emit(base + 1, 0u, 0u, flag); });
        meter->GetClearClipSignal().Connect(*this, [this, base](uint32_t row, uint32_t channel) {
            meterEvent.Emit(base + 2, row, channel, true);
        });
    }
    inputMeter_->SetBounds(18, 54, 25, 274);
    outputMeter_->SetBounds(97, 54, 25, 274);
    // Source and display type are followed on the input meter alone, and what it reports decides
    // the button state, labels and marks for the whole panel.
    inputMeter_->GetSourceChangedSignal().Connect(*this, [this](uint32_t source) { OnMeterSourceChanged(source); });
    inputMeter_->GetDisplayTypeChangedSignal().Connect(*this, [this] { OnMeterDisplayTypeChanged(); });
}

void IOPanel::CreateLabels()
{
    const struct {
        const char* name;
        const char* text;
        Point at;
        unsigned int font;
    } labels[] = {
        {"IO panel in L text", "L", Point(15, 4), 1},     {"IO panel in R text", "R", Point(42, 4), 1},
        {"IO panel out L text", "L", Point(94, 4), 1},    {"IO panel out R text", "R", Point(121, 4), 1},
        {"IO panel Peak text", "Peak", Point(58, 17), 10}, {"IO panel RMS text", "RMS", Point(58, 34), 10},
        {"IO panel LUFS text", "LUFS", Point(58, 34), 10},
    };
    // The split at 4 follows the table order: the first four are channel letters, and the rest
    // become levelLabels_ 0 to 2 for Peak, RMS and LUFS. Code elsewhere uses these positions, so
    // the order of the table must be kept.
    for (size_t i = 0; i < std::size(labels); ++i) {
        auto* label = new Text(GetFrame(), this, String(labels[i].name), String(labels[i].text), labels[i].font, 0,
                               labels[i].at, kLabelColour);
        label->SetTypedProperty("HAlignment", HAlignment::Center);
        label->DisableSaveSize();
        if (i < 4)
            channelLabels_[i] = label;
        else
            levelLabels_[i - 4] = label;
    }
    // The mask keeps the low byte, so a property value of 300 ends up as 44 rather than 255.
    const auto alpha = static_cast<uint8_t>(GetPropertyUInt(kTextAlpha) & 0xFFu);
    for (Text* label : levelLabels_)
        label->SetAlpha(alpha);
    // RMS and LUFS stand in the same place, so one of them has to be hidden.
    // OnMeterDisplayTypeChanged() swaps them.
    levelLabels_[2]->Hide();
}

void IOPanel::CreateButtons()
{
    auto* buttons = new Window(GetFrame(), GetParent(), String(kButtonsWindowName));
    buttonsWindow_ = WindowRef(buttons);
    const struct {
        const char* name;
        const char* tip;
        bool in;
        WindowRef* kept;
    } zoom[] = {
        {"Zoom In Button", "Increases the resolution of the Input/Output Meters", true, &zoomIn_},
        {"Zoom Out Button", "Decreases the resolution of the Input/Output Meters", false, &zoomOut_},
    };
    for (const auto& z : zoom) {
        auto* button = new OnOffButton(GetFrame(), buttons, String(z.name));
        button->SetFocusOnClick(false);
        button->SetPressAndReleaseSignals(true);
        button->SetDesignerMode(0);
        button->SetStringProperty("ToolTip", String(z.tip));
        // Copied out of the table because the table is local and gone by the time the button is
        // clicked.
        const bool in = z.in;
        button->GetClickedSignal().Connect(*this, [this, in] { StepZoom(in); });
        button->SetVisible(zoomButtonsShown_);
        *z.kept = WindowRef(button);
    }
}

void IOPanel::CreateLockButtons()
{
    Window* const buttons = GetButtonsWindow();
    const struct {
        const char* name;
        const char* tip;
        uint32_t param;
        WindowRef* kept;
    } locks[] = {
        {"Input Lock Button", "Allows for independent adjustment of Left and Right Input Gain", kInputLock,
         &inputLock_},
        {"Output Lock Button", "Allows for independent adjustment of Left and Right Output Gain", kOutputLock,
         &outputLock_},
    };
    for (const auto& l : locks) {
        // The parameter can be null when it depends on a key path that is not set yet. The button
        // then gets it through BindParam() when the property changes.
        auto* button = new OnOffButton(GetFrame(), buttons, String(l.name), FindBoolParam(l.param));
        button->SetFocusOnClick(false);
        button->SetPressAndReleaseSignals(true);
        button->SetDesignerMode(0);
        button->SetStringProperty("ToolTip", String(l.tip));
        *l.kept = WindowRef(button);
    }
    // These getters are used without a null test, which holds because the loop above has just
    // filled both refs.
    GetInputLockButton()->GetClickedSignal().Connect(*this, [this] { OnInputLockClicked(); });
    GetOutputLockButton()->GetClickedSignal().Connect(*this, [this] { OnOutputLockClicked(); });
}

// Also called when the readout colour changes, with the font of the previous readouts. The clip
// areas are made here too and are replaced together with the readouts.
void IOPanel::CreateGainReadouts(Font* font)
{
    const uint32_t colour = GetPropertyUInt(kGainReadoutColor);
    for (unsigned int i = 0; i < 4; ++i) {
        auto* readout = new GlyphText(GetFrame(), this, String("Gain Readout %1").Arg(static_cast<int32_t>(i)), nullptr,
                                      {}, {colour}, 0, font);
        readout->SetDesignerMode(0);
        readout->SetClickable(true);
        readout->SetBounds(kReadoutX[i], 369, 25, readout->GetHeight());
        readout->GetDoublePressSignal().Connect(*this, [this, i] { EditGainReadout(i); });
        gainReadouts_[i] = readout;
    }
    clipAreas_.clear();
    for (unsigned int i = 0; i < 4; ++i) {
        auto area = std::make_shared<ClickRegion>(GetFrame(), this,
                                                  String("Signal %1 Clip Region Click Area").Arg(static_cast<int32_t>(i)));
        area->SetOwnedByParent(false);
        IOLevelMeter* const meter = i < 2 ? inputMeter_ : outputMeter_;
        const Rect& b = meter->GetBounds();
        // The area reaches three pixels past the meter at the left, top and right. For the input
        // meter's initial place at 18, 54 and a width of 25 it starts at 15, 51 and is 31 wide and
        // 10 high.
        area->SetBounds(b.x1 - 3, b.y1 - 3, meter->GetWidth() + 6, 10);
        // The handler keeps the raw meter pointer, so the area must not outlive the meter, and
        // replacing a meter means making its areas again.
        area->clicked.Connect(*this, [meter] { meter->ClearClipIndicators(); });
        clipAreas_.push_back(std::move(area));
    }
}

// Properties.

void IOPanel::OnPropertyChanged(uint32_t index)
{
    switch (index) {
    case kScaleMarksColor:
    case kScaleMarkFont:
        RebuildScaleMarks();
        return;
    // A readout receives its colour when it is constructed, so a new colour means new readouts.
    // Their bounds are saved first because Layout() or a loaded layout may have moved them from
    // their starting places.
    case kGainReadoutColor: {
        std::array<Rect, 4> bounds;
        Font* font = gainReadouts_[0] != nullptr ? gainReadouts_[0]->GetFont() : nullptr;
        for (unsigned int i = 0; i < 4; ++i) {
            bounds[i] = gainReadouts_[i]->GetBounds();
            delete gainReadouts_[i];
            gainReadouts_[i] = nullptr;
        }
        clipAreas_.clear();
        CreateGainReadouts(font);
        for (unsigned int i = 0; i < 4; ++i) {
            gainReadouts_[i]->SetBounds(bounds[i]);
            // A new readout shows the gain at once.
            lastShown_[i] = 1000.0f;
            UpdateGainReadout(i);
        }
        return;
    }
    case kDrawScanlines:
        drawScanlines_ = GetBoolProperty(kProperties[kDrawScanlines].name).value_or(true);
        return;
    case kShowMidSideButton:
        if (OnOffButton* const button = GetMidSideButton()) {
            const bool show = GetBoolProperty(kProperties[kShowMidSideButton].name).value_or(false);
            // A hidden button also has its press and release signals switched off.
            button->SetPressAndReleaseSignals(show);
            button->SetVisible(show);
        }
        return;
    case kGainOutputTrimEnable:
        BindGainMatch();
        return;
    case kInputLock:
    case kOutputLock:
        if (Controller::BoolParam* const lock = FindBoolParam(index)) {
            if (OnOffButton* const button = index == kInputLock ? GetInputLockButton() : GetOutputLockButton())
                button->BindParam(lock);
        }
        return;
    case kLUFSScaleType:
    case kPeakRMSScaleType:
    case kKSystemScaleType:
        // A path set again replaces its connection rather than adding one.
        if (Controller::EnumParam* const type = FindEnumParam(index))
            scaleTypeConnections_[index] = type->GetSignal().Connect(*this, [this](unsigned int&) { RebuildScaleMarks(); });
        else
            scaleTypeConnections_.erase(index);
        return;
    case kTextAlpha: {
        const auto alpha = static_cast<uint8_t>(GetPropertyUInt(kTextAlpha) & 0xFFu);
        for (Text* label : levelLabels_)
            label->SetAlpha(alpha);
        return;
    }
    default:
        // The range relies on the order of the property constants. The locks and the trim enable
        // lie inside it as well, but their own cases above catch them first.
        if (index >= kGainInputLocked && index <= kGlobalBypass)
            BindReadouts(index);
        return;
    }
}

void IOPanel::BindReadouts(uint32_t index)
{
    std::vector<unsigned int> channels;
    switch (index) {
    case kGainInputLocked:
    case kGainInputLockedOffset:
        channels = {0, 1};
        break;
    case kGainInputLeft:
        channels = {0};
        break;
    case kGainInputRight:
        channels = {1};
        break;
    case kGainOutputLeft:
        channels = {2};
        break;
    case kGainOutputRight:
        channels = {3};
        break;
    default:
        // Covers the locked, offset and trim gains of the output, and the global bypass. A bypass
        // change thus refreshes readouts 2 and 3 but not the input ones.
        channels = {2, 3};
        break;
    }
    // Bypass is a bool parameter with a different signal type, so it cannot take the float path
    // below.
    if (index == kGlobalBypass) {
        Controller::BoolParam* const bypass = FindBoolParam(index);
        if (bypass == nullptr)
            return;
        for (const unsigned int i : channels)
            readoutConnections_[{index, i}] = bypass->GetSignal().Connect(*this, [this, i](bool&) { UpdateGainReadout(i); });
        return;
    }
    Controller::FloatParam* const param = FindFloatParam(index);
    if (param == nullptr)
        return;
    // Keyed by property and channel, so a new path replaces its own earlier connection and leaves
    // those of other parameters on the same readout alone.
    for (const unsigned int i : channels)
        readoutConnections_[{index, i}] = param->GetSignal().Connect(*this, [this, i](float&) { UpdateGainReadout(i); });
}

// Layout, painting, menu.

void IOPanel::OnLayoutLoaded()
{
    for (unsigned int i = 0; i < 4; ++i)
        UpdateGainReadout(i);
    const int zoom = LoadZoomScale();
    if (inputMeter_ != nullptr && outputMeter_ != nullptr) {
        inputMeter_->SetZoom(zoom);
        outputMeter_->SetZoom(zoom);
    }
    // The marks read the input meter's zoom, so they follow after it has been set.
    RebuildScaleMarks();
    EnableZoomButtons();
}

void IOPanel::Layout()
{
    if (inputMeter_ == nullptr || outputMeter_ == nullptr || readoutPanel_ == nullptr)
        return;
    const int32_t height = GetHeight();
    const int32_t tall = height - margins_.heightReduction;
    for (Window* window : {static_cast<Window*>(inputMeter_), static_cast<Window*>(outputMeter_),
                           static_cast<Window*>(readoutPanel_)})
        window->SetBounds(window->GetBounds().x1, window->GetBounds().y1, window->GetWidth(), tall);
    // The last slider row falls on height - sliderBottom whatever the panel height, since tall is
    // subtracted for the start and added back by the slider's own height.
    for (IOSlider* slider : sliders_)
        slider->SetBounds(slider->GetBounds().x1, height - margins_.sliderBottom - tall + 1, slider->GetWidth(), tall);
    Window* const parent = GetParent();
    const int32_t parentHeight = parent != nullptr ? parent->GetHeight() : height;
    // The window keeps its size and hangs on the parent's lower right corner with 9 free columns:
    // 40 wide in a parent of 200, it starts at 151 and ends at 190.
    if (Window* const buttons = GetButtonsWindow(); buttons != nullptr && parent != nullptr)
        buttons->SetBounds(parent->GetWidth() - buttons->GetWidth() - 9,
                           parentHeight - margins_.buttonsWindow - buttons->GetHeight() + 1, buttons->GetWidth(),
                           buttons->GetHeight());
    for (GlyphText* readout : gainReadouts_)
        if (readout != nullptr)
            readout->SetBounds(readout->GetBounds().x1, parentHeight - margins_.gainReadout, readout->GetWidth(),
                               readout->GetHeight());
    // Mark positions are computed from the meter height, which has just changed.
    RebuildScaleMarks();
}

void IOPanel::Paint(DrawContext& dc)
{
    if (inputMeter_ == nullptr || outputMeter_ == nullptr)
        return;
    Window::Paint(dc);
    if (!drawScanlines_ || !scanlines_)
        return;
    // A quarter of the panel's alpha, 63 for 255. The lines are drawn after the base class has
    // painted, so they lie over it.
    const auto alpha = static_cast<uint8_t>(GetEffectiveAlpha() / 4);
    // Eleven columns for each bar: in a meter 25 wide the two copies cover columns 0 to 10 and 14
    // to 24. The rows start 7 below the meter's top and end on its last row.
    const Rect source(0, 10, 0, inputMeter_->GetHeight() - 8);
    for (IOLevelMeter* meter : {inputMeter_, outputMeter_}) {
        const Rect& b = meter->GetBounds();
        dc.DrawBits(*scanlines_, source, Point(b.x1, b.y1 + 7), alpha);
        dc.DrawBits(*scanlines_, source, Point(b.x1 + 14, b.y1 + 7), alpha);
    }
}

bool IOPanel::OnLeftDown(const Point&, uint32_t)
{
    return false;
}

bool IOPanel::OnRightDown(const Point&, uint32_t)
{
    Frame* const frame = GetFrame();
    Menu* const menu = GetFrameContextMenu();
    if (menu == nullptr)
        return false;
    // The menu belongs to the frame and is reused, so earlier items are removed first.
    // UpdateSize() comes before GetWidth() so that the width below reflects the new item.
    menu->Clear();
    menu->AddTextItem(String(kOptionsItem)).Connect(*this, [this] { InvokeOptionsCallback(); });
    menu->UpdateSize();
    const Point cursor = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    const int32_t panelRight = GetFramePosition().x + GetWidth() - 1;
    int32_t left = cursor.x;
    // Keeps the menu inside the panel's right edge. With panelRight at 118, a menu 60 wide and the
    // cursor at 80, it would end at 139, so it starts at 59 instead and ends at 118.
    if (left + menu->GetWidth() - 1 >= panelRight)
        left = panelRight - menu->GetWidth() + 1;
    menu->ShowAt(nullptr, Point(left, cursor.y));
    return true;
}

void IOPanel::InvokeOptionsCallback()
{
    optionsCallback_();
}

// Zoom and scale marks.

int IOPanel::LoadZoomScale() const
{
    if (settings_ == nullptr)
        return 1;
    const uint32_t stored = settings_->GetUInt(String(kZoomSetting), 1u);
    // A hand-edited value beyond the three zoom tables reads as the default.
    return stored <= 2 ? static_cast<int>(stored) : 1;
}

// Zoom runs from 0 to 2, so a button is disabled once a step in its direction would change
// nothing.
void IOPanel::EnableZoomButtons()
{
    if (inputMeter_ == nullptr)
        return;
    const int zoom = inputMeter_->GetZoom();
    if (OnOffButton* const in = GetZoomInButton())
        in->SetEnabled(zoom < 2);
    if (OnOffButton* const out = GetZoomOutButton())
        out->SetEnabled(zoom > 0);
}

void IOPanel::StepZoom(bool in)
{
    if (inputMeter_ == nullptr || outputMeter_ == nullptr)
        return;
    // The input meter's zoom is the starting point and both meters get the result, so they stay in
    // step. At an end the clamp returns the same zoom, and the rest still runs, including the save
    // and the signal.
    const int zoom = std::clamp(inputMeter_->GetZoom() + (in ? 1 : -1), 0, 2);
    inputMeter_->SetZoom(zoom);
    outputMeter_->SetZoom(zoom);
    RebuildScaleMarks();
    EnableZoomButtons();
    if (settings_ != nullptr)
        settings_->SetUInt(String(kZoomSetting), static_cast<uint32_t>(zoom));
    if (Window* const buttons = GetButtonsWindow())
        buttons->InvalidateWhole();
    zoomChanged.Emit();
}

// Rebuilds the marks from scratch, because their number, values and places change with zoom, scale
// type and meter height. It needs both meters, and the old marks are dropped even when marks are
// switched off.
void IOPanel::RebuildScaleMarks()
{
    if (inputMeter_ == nullptr || outputMeter_ == nullptr)
        return;
    int32_t x = 55;
    int32_t width = 25;
    // A layout may have moved the first mark, so its column and width carry over to the new ones.
    // They must be read before the list is cleared.
    if (!scaleMarks_.empty()) {
        x = scaleMarks_.front()->GetBounds().x1;
        width = scaleMarks_.front()->GetWidth();
    }
    scaleMarks_.clear();
    if (!scaleMarksEnabled_)
        return;
    const IOPanelFontSize_ size = ScaleMarkFont();
    const int variant = size == Small ? IOPanelGlyphText::kSmall : size == Smaller ? IOPanelGlyphText::kSmallest : 2;
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(FontIdForSize(size)) : nullptr;
    const std::vector<uint32_t> colours{GetPropertyUInt(kScaleMarksColor)};
    const auto make = [&](int32_t i) {
        auto mark = std::make_shared<IOPanelGlyphText>(GetFrame(), this, String("Scale Mark %1").Arg(i), colours,
                                                       variant, font);
        mark->SetOwnedByParent(false);
        return mark;
    };
    // Without a scale type parameter there is no scale to draw yet. One empty mark stands in, and
    // its place is what the next rebuild picks up.
    if (FindEnumParam(kLUFSScaleType) == nullptr) {
        auto mark = make(0);
        mark->SetBounds(x, 0, width, mark->GetHeight());
        mark->SetDesignerMode(0);
        scaleMarks_.push_back(std::move(mark));
        InvalidateWhole();
        return;
    }
    const int zoom = std::clamp(inputMeter_->GetZoom(), 0, 2);
    const Controller::EnumParam* const typeParam = inputMeter_->FindEnumController(
        IOLevelMeter::IsLoudnessDisplay(inputMeter_->GetDisplayType()) ? IOLevelMeter::kLUFSScaleTypeController
                                                                       : IOLevelMeter::kPeakRMSScaleTypeController);
    const uint32_t type = typeParam != nullptr ? typeParam->GetValue() : 1u;
    // Comes before the scale top and the pixel positions are read, so both reflect the current
    // zoom and scale type.
    inputMeter_->UpdateScaleMapping();
    const float top = inputMeter_->GetScaleTop();
    const int32_t limit = inputMeter_->GetHeight() - 7;
    const int32_t bottomRow = inputMeter_->GetBounds().y2;
    float previous = -500.0f;
    for (int32_t i = 0;; ++i) {
        float v = 0.0f;
        if (type == 1) {
            const std::vector<float>& table = kMarkTables[zoom];
            if (static_cast<size_t>(i) >= table.size())
                break;
            v = table[static_cast<size_t>(i)];
        } else {
            v = static_cast<float>(i) * kEvenSteps[zoom] - kEvenOffsets[zoom];
        }
        // A value less than 2.5 dB below the scale top, or beyond it, becomes the top itself, so
        // no two labels crowd there. With a top of 5 and zoom 2, the 3 becomes 5, and the
        // following 6 becomes 5 again, which ends the loop as a repeat.
        if (v + 2.5f > top)
            v = top;
        const float amplitude = v < -400.0f ? 0.0f : std::exp(v * 0.115129255f);
        // LevelToPixel() is called directly because DecibelsToPixel() returns -1 for the -400
        // entry, which still needs a place for its "-Inf" label.
        const int32_t k = inputMeter_->LevelToPixel(amplitude);
        if (k > limit || v == previous)
            break;
        auto mark = make(i);
        String text;
        if (v == -400.0f)
            text = "-Inf";
        else
            text = String(v > 0.0f ? "+" : "") + String::Number(static_cast<int32_t>(std::lround(v)));
        mark->SetText(text);
        // The level counts up from the meter's last row, and the extra 6 lifts the mark so that it
        // starts above the level it names.
        mark->SetBounds(x, bottomRow - k - 6, width, mark->GetHeight());
        mark->SetDesignerMode(i == 0 ? 0 : 4);
        Window::SendToBack(mark.get());
        scaleMarks_.push_back(std::move(mark));
        // The evenly spaced scale has no table to run out, so this test and the repeat test above
        // are what end it.
        if (!(v < 20.0f))
            break;
        previous = v;
    }
    InvalidateWhole();
}

void IOPanel::OnMidSideClicked()
{
    OnOffButton* const button = GetMidSideButton();
    if (button == nullptr)
        return;
    const uint32_t source = button->IsOn() ? 1u : 0u;
    // Both meters switch together. The parameter is set first, and the loudness controllers are
    // then brought in line with the same source.
    for (IOLevelMeter* meter : {inputMeter_, outputMeter_}) {
        if (meter == nullptr)
            continue;
        if (Controller::EnumParam* const param = meter->FindEnumController(IOLevelMeter::kMeterSourceController))
            param->SetValue(source);
        meter->SyncLoudnessControllers(source);
    }
}

void IOPanel::OnMeterSourceChanged(uint32_t source)
{
    // Carries a source change made elsewhere back to the button, which counts 1 as on, just as
    // OnMidSideClicked() does. A hidden button is left as it is.
    if (OnOffButton* const button = GetMidSideButton(); button != nullptr && button->IsVisible())
        button->SetOn(source == 1);
    meterSourceChanged.Emit();
}

void IOPanel::OnMeterDisplayTypeChanged()
{
    RebuildScaleMarks();
    if (inputMeter_ == nullptr || levelLabels_[1] == nullptr || levelLabels_[2] == nullptr)
        return;
    const bool loudness = IOLevelMeter::IsLoudnessDisplay(inputMeter_->GetDisplayType());
    levelLabels_[2]->SetVisible(loudness);
    levelLabels_[1]->SetVisible(!loudness);
}

IOLevelMeter* IOPanel::MeterOf(unsigned int i) const
{
    return i < 2 ? inputMeter_ : outputMeter_;
}

}  // namespace UI
