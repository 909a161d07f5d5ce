/*
 * Assembles the view of a stereo imager module: a vectorscope with three mode buttons, correlation
 * and balance meters, a width slider, and a stereoizer panel with its delay slider. Build() looks
 * up DSP elements and parameters by key path, creates the controls, binds them and puts them into
 * the panes that CreateImpl() has made. Parameter changes come back through signals connected with
 * the Impl's tracker and update the scope, labels and enabled states. Fixed flex offsets place the
 * controls, while PositionMeters() moves the meters with the vectorscope's picture and
 * SliderResizingView fits the sliders to the height. When an element or parameter is not found,
 * the view is still built, with the dependent controls unbound or left out.
 */
#include "views/imager/ZyImagerModuleView.h"

#include <yoga/Yoga.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "controller/EnumToBool.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/PhaseMeter.h"
#include "flex/Button.h"
#include "flex/Color.h"
#include "flex/EnumOrFloatController.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/Image.h"
#include "flex/Pane.h"
#include "flex/PrimitiveLabel.h"
#include "flex/PrimitiveSlider.h"
#include "flex/Slider.h"
#include "ui/controls/Text.h"
#include "views/imager/SingleValueMeter.h"
#include "views/imager/SmoothVectorscope.h"

namespace UI {
namespace {

using Brisvel::Color;
using Brisvel::FlexEdge;
using Brisvel::FlexPosition;
using Mode = Brisvel::Primitive::Button::Mode;
using State = Brisvel::Primitive::Button::State;
using ViewRect = Brisvel::View::Rect;

// The frame views are created with, before the flex settings made further down place them.
constexpr ViewRect kPlaceholder{0.0f, 0.0f, 100.0f, 100.0f};
constexpr Color kLabelColor = Color::FromRgb(0xA5, 0xAC, 0xB2);
constexpr Color kLineColor = Color::FromRgb(0x31, 0x3A, 0x42);
constexpr Color kPageColor = Color::FromRgb(0x13, 0x16, 0x1A);
constexpr Color kLightText = Color::FromRgb(0xEB, 0xEB, 0xEB);
constexpr Color kAccent = Color::FromRgb(0x1B, 0xAE, 0xD8);
constexpr Color kPressedText = Color::FromRgb(0x74, 0x82, 0x8C);
constexpr Color kTransparent{0.0f, 0.0f, 0.0f, 0.0f};
// The scope and the meters take colours as 0xAARRGGBB integers, not as Color. These three repeat
// kAccent, kLineColor and kLightText at full alpha, so a change of palette has to touch both
// forms.
constexpr uint32_t kMeterColor = 0xFF1BAED8u;
constexpr uint32_t kBorderColor = 0xFF313A42u;
constexpr uint32_t kTickColor = 0xFFEBEBEBu;
// A quarter turn in radians, given to both sliders as their angle.
constexpr float kHalfPi = 1.5707964f;

constexpr Mode kModes[] = {Mode::Normal, Mode::Pressed, Mode::Hover, Mode::HoverPressed};
constexpr State kStates[] = {State::Active, State::Inactive};

constexpr const char* kPolarLevelTip =
    "Plots rays that represent sample averages. Length of the rays represents "
    "amplitude while angle of the rays represents stereo position. ";
constexpr const char* kPolarSampleTip =
    "Plots dots per sample. Patterns appearing within the 45 degree safe lines "
    "are in phase, patterns outside the safe lines are out of phase.";
constexpr const char* kLissajousTip =
    "Plots dots per sample. Vertical patterns indicate that channels are similar, "
    "while horizontal patterns indicate difference between channels.";
constexpr const char* kWidthTip = "Adjusts the amount of gain applied to side channel signal content.";
constexpr const char* kDelayTip =
    "Adjusts the delay time (Mode I) or noise length (Mode II) used to synthesize side channel signal content.";
constexpr const char* kPowerTip =
    "Enables/disables decorrelation processing to synthesize side channel signal content.";
constexpr const char* kModeOneTip =
    "Selects Haas Effect-based decorrelation. This mode delays a copy of the mid "
    "channel and injects it into the side channel.";
constexpr const char* kModeTwoTip =
    "Selects Velvet Noise-based decorrelation. This mode convolves the mid channel "
    "with a series of decaying Velvet Noise impulses to generate side channel content.";

// The names the controls' finished changes go into the undo history with, each followed by the
// value it was left at where it has one ("Width : 40 %", "Stereoize : On").
constexpr const char* kPolarLevelName = "Vectorscope Polar Level";
constexpr const char* kPolarSampleName = "Vectorscope Polar Sample";
constexpr const char* kLissajousName = "Vectorscope Lissajous";
constexpr const char* kWidthName = "Width";
constexpr const char* kDelayName = "Stereoizer Delay";
constexpr const char* kPowerName = "Stereoize";
// Completed with the button's text when the buttons are made, giving "Stereoizer Mode I" and
// "Stereoizer Mode II".
constexpr const char* kStereoizerModeName = "Stereoizer Mode";

// Panes, like the two views built with make_shared further down, get Setup() before anything else
// touches them. Buttons, labels and sliders come from their Create() factories and are used
// without that call.
std::shared_ptr<Brisvel::Pane> MakePane()
{
    auto pane = std::make_shared<Brisvel::Pane>(kPlaceholder);
    pane->Setup();
    return pane;
}

std::shared_ptr<Brisvel::Primitive::Label> MakeLabel(const String& text, const Color& color)
{
    std::shared_ptr<Brisvel::Primitive::Label> label = Brisvel::Primitive::Label::Create(kPlaceholder);
    label->SetText(text);
    label->SetTextColor(color);
    return label;
}

// Visibility belongs to the backing window, so a null view, or one that has no window, is silently
// left alone. That lets callers pass the result of a weak_ptr's lock() without a check.
void SetVisible(const std::shared_ptr<Brisvel::View>& view, bool visible)
{
    if (Window* window = view != nullptr ? view->GetBackingWindow() : nullptr)
        window->SetVisible(visible);
}

// The property name is made from the mode and state together, so one call colours exactly one
// combination. The others keep whatever the button had.
void SetTextColor(Brisvel::Button& button, Mode mode, State state, const Color& color)
{
    button.SetProperty(Brisvel::Button::TextColorName(mode, state), std::optional<Color>(color));
}

// Radii run clockwise from the upper left. A segmented row rounds its outer corners only: 10, 0,
// 0, 10 for the left end and 0, 10, 10, 0 for the right end, so that the inner edges meet flat.
void SetCorners(Brisvel::Button& button, float upperLeft, float upperRight, float lowerRight, float lowerLeft)
{
    button.SetProperty(Brisvel::ButtonProperties::CornerRadius::kName,
                       Brisvel::CornerRadii{Brisvel::CornerRadii::Four{upperLeft, upperRight, lowerRight, lowerLeft}});
}

void SetAllBackgrounds(Brisvel::Button& button, const Color& color)
{
    Brisvel::Button::SetAllBackgroundColors(button, std::optional<Color>(color));
}

// An image of the archive; a missing one leaves the view without it.
std::optional<Brisvel::Image> ArchiveImage(const char* path)
{
    // Just the image library's own exception is turned into an empty result; any other exception
    // still reaches the caller.
    try {
        return Brisvel::LoadImage(path);
    } catch (const Brisvel::Image::Exception&) {
        return std::nullopt;
    }
}

// Look shared by the correlation meter (vertical) and the balance meter (horizontal). The readout
// is hidden because the view places its own labels around the meters.
void StyleMeter(SingleValueMeter& meter, bool vertical)
{
    meter.SetBoolProperty("Draw Center Line", false);
    meter.SetBoolProperty("Draw Track", false);
    meter.SetUIntProperty("Tick Color", kTickColor);
    if (Text* readout = meter.GetReadout())
        readout->Hide();
    meter.SetBoolProperty("Is Bar not Tick", false);
    // Both meters run from -1 to 1 with 0 in the middle, which is what the "+1", "0" and "-1"
    // labels beside the correlation meter state. A change of range needs new labels.
    meter.SetRangeProperty("Range", value_range<float>(-1.0f, 1.0f));
    meter.SetVerticalOrientation(vertical);
}

// The sliders of the right column: their lengths follow the view's height.
constexpr float kSliderWidth = 42.0f;
// The last slider's distance from the right edge at the standard width of 42; FitReadout() reduces
// it when the slider grows.
constexpr float kLastSliderRight = 18.0f;
// A pixel of room on each side of the readout's text, for its anti-aliased edges.
constexpr float kReadoutSpare = 2.0f;

// Holds the sliders of the right column and refits their lengths and widths on each layout pass.
// The first and the last slider have special roles, so the order given to SetSliders() matters.
class SliderResizingView : public Brisvel::View {
public:
    using Brisvel::View::View;

    // Takes shared ownership of the sliders, which must not be null, and makes them children.
    // Properties written here replace those set earlier by the caller: the label colour becomes
    // kLightText although BuildWidthSliders() has set kLabelColor.
    void SetSliders(std::vector<std::shared_ptr<Brisvel::Slider>> sliders)
    {
        for (size_t i = 0; i < sliders.size(); ++i) {
            Brisvel::Slider& slider = *sliders[i];
            Brisvel::Flex& flex = slider.GetFlex();
            flex.SetPositionType(FlexPosition::Absolute);
            flex.SetPosition(FlexEdge::Top, 20.0f);
            flex.SetWidth(kSliderWidth);
            // The last slider is tied to the right edge. The others get no horizontal offset here.
            if (i + 1 == sliders.size())
                flex.SetPosition(FlexEdge::Right, kLastSliderRight);
            slider.SetProperty(Brisvel::SliderProperties::ShowUnits::kName, true);
            slider.SetProperty(Brisvel::SliderProperties::LabelTextColor::kName, kLightText);
            slider.SetProperty(Brisvel::SliderProperties::TextImageSpacing::kName, 0.0f);
            // Without the handle image in the archive the slider keeps its default handle. The
            // image is looked up again for each slider.
            if (const std::optional<Brisvel::Image> handle = ArchiveImage("UI/png/free/handle.png"))
                slider.SetProperty(
                    Brisvel::SliderProperties::Handle::kName,
                    Brisvel::Primitive::Slider::Handle(Brisvel::Primitive::Slider::ImageHandle{*handle, std::nullopt}));
            InsertChild(sliders[i]);
        }
        sliders_ = std::move(sliders);
    }

    // Lengths and widths are written before the base class runs, so that its pass over the
    // children already works with the new values.
    void ApplyChildLayouts() override
    {
        const float height = GetFrame().height;
        if (!sliders_.empty()) {
            // The 20 is the sliders' top offset; 95 or 55 units stay free below. At a height of
            // 400 the last slider gets 285 and the first 325. The extra 40 under the last one
            // leave room for the "I"/"II" buttons and their "Mode" label. With a single slider
            // both lines hit the same object and the second value stays.
            SetLength(*sliders_.back(), height - 95.0f - 20.0f);
            SetLength(*sliders_.front(), height - 55.0f - 20.0f);
        }
        for (size_t i = 0; i < sliders_.size(); ++i)
            FitReadout(*sliders_[i], i + 1 == sliders_.size());
        Brisvel::View::ApplyChildLayouts();
    }

    const std::vector<std::shared_ptr<Brisvel::Slider>>& GetSliders() const { return sliders_; }

private:
    // A readout wider than the slider is cut at the slider's edges: the slider grows to its widest
    // text (as "20.0 ms" needs). The last one grows on both sides, so that its track stays where it
    // stood; the first keeps its left edge, the column's.
    static void FitReadout(Brisvel::Slider& slider, bool last)
    {
        // Rounding up before adding the spare keeps the width a whole number. A widest text of
        // 47.3 gives 48 + 2 = 50, while one of 30 stays at the minimum of 42.
        const float width = std::max(kSliderWidth, std::ceil(slider.WidestReadoutWidth()) + kReadoutSpare);
        Brisvel::Flex& flex = slider.GetFlex();
        // Compares with the width stored in the style, not the laid-out one. The unit has to be
        // checked as well, since the value is a length only when the unit is points. Returning
        // early avoids touching the layout on passes where nothing has changed.
        const YGValue now = YGNodeStyleGetWidth(slider.GetYogaNode());
        if (now.unit == YGUnitPoint && now.value == width)
            return;
        flex.SetWidth(width);
        // Half of the growth goes to the right. At a width of 50 the offset is 18 - 8 / 2 = 14, so
        // the slider reaches 4 units further on each side and its middle does not move. Back at 42
        // the offset is 18 again.
        if (last)
            flex.SetPosition(FlexEdge::Right, kLastSliderRight - (width - kSliderWidth) / 2.0f);
    }

    static void SetLength(Brisvel::Slider& slider, float length)
    {
        // Only a new length: writing one lays the slider out again.
        if (slider.GetPropertyHolder().GetFloatProperty(Brisvel::SliderProperties::Length::kName) != length)
            slider.SetProperty(Brisvel::SliderProperties::Length::kName, length);
    }

    std::vector<std::shared_ptr<Brisvel::Slider>> sliders_;
};

}  // namespace

// Brings the scope and the mode label in line with a mode value. It runs once while the buttons
// are built and again on each signal of the mode parameter.
void ZyImagerModuleView::Impl::ApplyVectorscopeMode(unsigned int mode)
{
    // Guards the index into modeNames below and relies on PolarPeak being the highest mode. A mode
    // added above it would be ignored here until this limit and the names are extended. For an
    // ignored value the scope and label both keep what they had.
    if (mode > SmoothVectorscopeConstants::PolarPeak)
        return;
    if (vectorscopeView != nullptr)
        vectorscopeView->GetWindow()->SetMode(mode);
    if (modeLabel != nullptr)
        modeLabel->SetText(modeNames[mode]);
}

ZyImagerModuleView::ZyImagerModuleView(const Rect& frame) : PelluxModuleView(frame)
{
}

ZyImagerModuleView::~ZyImagerModuleView() = default;

// Makes the panes and labels that the build steps fill. Buttons, sliders and meter views do not
// exist yet after this, which is why PositionMeters() tests vectorscopeView and not just impl_.
void ZyImagerModuleView::CreateImpl()
{
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    // The signal connections of this view are made against this object. Some of their handlers
    // hold raw pointers to the view or to the Impl, so the tracker must not be shared with
    // anything that lives longer than they do.
    m.tracker = std::make_shared<Trackable>();
    m.leftArea = MakePane();
    m.rightColumn = MakePane();
    // The concrete type matters: BuildWidthSliders() casts this view back to SliderResizingView
    // without a check.
    m.sliderView = std::make_shared<SliderResizingView>(kPlaceholder);
    m.sliderView->Setup();
    m.modeButtonRow = MakePane();
    m.modeLabelPane = MakePane();
    m.modeLabel = Brisvel::Primitive::Label::Create(kPlaceholder);
    m.correlationColumn = MakePane();
    m.correlationDivider = MakePane();
    m.balanceRow = MakePane();
    m.balanceLine = MakePane();
    m.widthLabel = Brisvel::Primitive::Label::Create(kPlaceholder);
}

// Fills the view for a DSP set. The set's address is kept and used for the later parameter
// lookups, so the set has to outlive their use.
void ZyImagerModuleView::Build(Frame* frame, DSP::DSPSetBase& set)
{
    if (impl_ == nullptr)
        CreateImpl();
    Impl& m = *impl_;
    GetFlex().SetPositionType(FlexPosition::Absolute);
    GetFlex().SetPosition(FlexEdge::All, 0.0f);
    GetContentPane()->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Row);

    m.dspSet = &set;
    m.audioStreamer = set.GetElement(String("AudioStreamer"));
    // The phase meter is taken by position, as child 1 of the streamer. Its type is checked later
    // by the dynamic_cast, so a different child there leaves the meters without a source.
    m.phaseMeter = m.audioStreamer != nullptr ? m.audioStreamer->GetChild(1) : nullptr;
    m.moduleElement = set.GetElement(String("Stereo Imager"));
    // The set publishes its elements as containers that key paths go through, not as leaf objects.
    const auto container = [&set](const char* key) {
        // The any must stay a named local, because the pointer form of any_cast points into it;
        // the held pointer is copied out before it goes. The cast matches the exact stored type,
        // so a value stored as a pointer to a derived class gives null.
        const boost::any value = set.ValueForKey(String(key));
        Controller::KeyValueCoding* const* held = boost::any_cast<Controller::KeyValueCoding*>(&value);
        return held != nullptr ? *held : nullptr;
    };
    BindBypassOverlay(container("Stereo Imager"), container("Global"));

    const std::vector<String> streams{String("SmoothNDimAudioDataStream %1").Arg("0")};
    // With no streamer the scope is still created, for 48000 Hz and two channels.
    const float rate = m.audioStreamer != nullptr ? m.audioStreamer->GetSampleRate() : 48000.0f;
    // Clamped before the narrowing cast: 256 channels would otherwise wrap to 0 in a uint8_t. The
    // result lies between 1 and 255, so a reported count of 0 becomes 1.
    const auto channels = static_cast<uint8_t>(
        std::clamp<unsigned>(m.audioStreamer != nullptr ? m.audioStreamer->GetNumChannels() : 2u, 1u, 255u));
    m.vectorscopeView = Quendle::MakeView<SmoothVectorscope>(frame, String("Vectorscope"), rate, channels, streams);
    SmoothVectorscope* scope = m.vectorscopeView->GetWindow();
    scope->SetUIntProperty("Meter Color 0", kMeterColor);
    scope->SetUIntProperty("Border Color", kBorderColor);

    // Null for a missing element as well as for one of another type. Both meters are then created
    // with a null source, so the layout code can rely on their views existing.
    auto* phase = dynamic_cast<DSP::Meter::Phase::Phase*>(m.phaseMeter);
    const SingleValueMeter::Formatter formatter = [](float value) { return String::Number(double{value}, 2u); };
    m.correlationMeterView = Quendle::MakeView<SingleValueMeter>(
        frame, String("Correlation Meter"), phase != nullptr ? &phase->GetCorrelation() : nullptr, formatter);
    m.balanceMeterView = Quendle::MakeView<SingleValueMeter>(
        frame, String("Balance Meter"), phase != nullptr ? &phase->GetStereoBalance() : nullptr, formatter);

    // The order of these steps matters. The mode buttons push the current mode into the scope,
    // which has to exist by now. The stereoizer panel keeps a weak reference to the delay slider
    // made by BuildWidthSliders(); taken earlier it would be empty for good, and the slider would
    // never follow the power button. LayoutPanels() needs the mode parameter found by the button
    // step.
    BuildPanes();
    BuildVectorscopeModeButtons();
    BuildWidthSliders();
    BuildStereoizerPanel();

    m.leftArea->InsertChild(m.vectorscopeView);
    m.leftArea->InsertChild(m.modeButtonRow);
    Brisvel::Flex& scopeFlex = m.vectorscopeView->GetFlex();
    scopeFlex.SetPositionType(FlexPosition::Absolute);
    // The top inset of 45 clears the button row, which ends at 10 + 30 = 40. PositionMeters()
    // counts on these four insets in its own constants, so they have to change together.
    scopeFlex.SetPosition(FlexEdge::Top, 45.0f);
    scopeFlex.SetPosition(FlexEdge::Bottom, 26.0f);
    scopeFlex.SetPosition(FlexEdge::Right, 55.0f);
    scopeFlex.SetPosition(FlexEdge::Left, 24.0f);

    LayoutPanels();

    GetContentPane()->InsertChild(m.leftArea);
    GetContentPane()->InsertChild(m.rightColumn);

    // Connected after the panes and meters are complete, since the handler touches all of them.
    // The direct call that follows places the meters for the current bounds without waiting for a
    // change.
    scope->GetBoundsSignal().Connect(*m.tracker, [this] { PositionMeters(); });
    PositionMeters();
}

void ZyImagerModuleView::BuildPanes()
{
    Impl& m = *impl_;
    Brisvel::Flex& left = m.leftArea->GetFlex();
    left.SetPositionType(FlexPosition::Absolute);
    left.SetPosition(FlexEdge::Vertical, 0.0f);
    left.SetPosition(FlexEdge::Left, 0.0f);
    // The left area stops where the right column begins: the same constant is this inset and the
    // column's width, so the two areas meet without overlapping.
    left.SetPosition(FlexEdge::Right, kRightColumnWidth);
    left.SetJustifyContent(Brisvel::JustifyContent::Center);
    left.SetAlignContent(Brisvel::FlexAlignment::FlexStart);

    m.modeLabel->SetTextColor(kLabelColor);
    m.modeLabel->GetFlex().SetAlignSelf(Brisvel::FlexAlignment::FlexStart);
    m.modeLabel->GetFlex().SetPadding(FlexEdge::Top, 25.0f);
    m.modeLabel->GetFlex().SetMargin(FlexEdge::Right, 35.0f);
    m.modeLabelPane->InsertChild(m.modeLabel);
    m.leftArea->InsertChild(m.modeLabelPane);

    Brisvel::Flex& sliders = m.sliderView->GetFlex();
    sliders.SetPositionType(FlexPosition::Absolute);
    sliders.SetPosition(FlexEdge::Right, 0.0f);
    sliders.SetPosition(FlexEdge::Top, 15.0f);
    sliders.SetPosition(FlexEdge::Bottom, 0.0f);
    sliders.SetWidth(kRightColumnWidth);
    sliders.SetFlexDirection(Brisvel::FlexDirection::Row);

    Brisvel::Flex& right = m.rightColumn->GetFlex();
    right.SetPositionType(FlexPosition::Absolute);
    right.SetPosition(FlexEdge::Right, 0.0f);
    right.SetPosition(FlexEdge::Vertical, 0.0f);
    right.SetWidth(kRightColumnWidth);
    right.SetFlexDirection(Brisvel::FlexDirection::Row);

    Brisvel::Flex& row = m.modeButtonRow->GetFlex();
    row.SetPositionType(FlexPosition::Absolute);
    row.SetPosition(FlexEdge::Top, 10.0f);
    row.SetPosition(FlexEdge::Left, 15.0f);
    // Room for three buttons of 39, which take 117. The remaining 2 units are split on both sides
    // by the centred justification.
    row.SetWidth(119.0f);
    row.SetHeight(30.0f);
}

// Creates the three buttons and ties them to the scope's mode parameter. If the module element or
// the parameter is missing, the buttons still appear, but without an interaction, and neither
// scope nor label gets a mode from here.
void ZyImagerModuleView::BuildVectorscopeModeButtons()
{
    Impl& m = *impl_;
    Brisvel::Flex& row = m.modeButtonRow->GetFlex();
    row.SetHeight(30.0f);
    row.SetJustifyContent(Brisvel::JustifyContent::Center);
    row.SetAlignItems(Brisvel::FlexAlignment::Center);
    m.modeButtonRow->SetProperty(Brisvel::PaneProperties::BorderColor::kName, std::optional<Color>(kTransparent));

    m.polarLevelButton = Brisvel::Button::Create(kPlaceholder);
    m.polarSampleButton = Brisvel::Button::Create(kPlaceholder);
    m.lissajousButton = Brisvel::Button::Create(kPlaceholder);
    const std::tuple<Brisvel::Button*, const char*, const char*> buttons[] = {
        {m.polarLevelButton.get(), "UI/png/free/vectorscope-icons/polar-level.png", kPolarLevelName},
        {m.polarSampleButton.get(), "UI/png/free/vectorscope-icons/polar-sample.png", kPolarSampleName},
        {m.lissajousButton.get(), "UI/png/free/vectorscope-icons/lissajou.png", kLissajousName},
    };
    SetCorners(*m.polarLevelButton, 10.0f, 0.0f, 0.0f, 10.0f);
    SetCorners(*m.lissajousButton, 0.0f, 10.0f, 10.0f, 0.0f);
    for (const auto& [button, icon, name] : buttons) {
        button->SetInteractionName(String(name));
        // The general style goes on first, so that the size and padding written after it are the
        // ones that stay.
        Brisvel::Button::ApplyModeButtonStyle(*button, String(icon));
        button->GetFlex().SetHeight(30.0f);
        button->GetFlex().SetWidth(39.0f);
        button->SetProperty(Brisvel::ButtonProperties::Padding::kName, 0.0f);
    }

    if (m.moduleElement != nullptr) {
        m.modeParam = Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(
            m.dspSet, String("Stereo Imager.SmoothVectorscope Mode"));
    }
    if (m.modeParam != nullptr) {
        // Pairs buttons with mode values, not with positions: the "Polar Level" button stands for
        // PolarPeak. The order in this table has no effect on the order on screen, which comes
        // from the InsertChild calls.
        const std::pair<Brisvel::Button*, unsigned int> bound[] = {
            {m.polarSampleButton.get(), SmoothVectorscopeConstants::PolarSample},
            {m.polarLevelButton.get(), SmoothVectorscopeConstants::PolarPeak},
            {m.lissajousButton.get(), SmoothVectorscopeConstants::Rectangular},
        };
        for (const auto& [button, value] : bound) {
            // The button gets a raw pointer to the adaptor, while modeAdaptors owns it. The
            // pointer survives later growth of the vector, since only the unique_ptr moves and not
            // the object. Removing an entry while its button is in use would leave the button with
            // a dangling pointer.
            m.modeAdaptors.push_back(std::make_unique<Controller::EnumToBool>(m.modeParam, value));
            button->SetInteraction(std::optional<Brisvel::ButtonInteraction>(
                std::in_place, Brisvel::ButtonInteraction::Radio{m.modeAdaptors.back().get()}));
        }
        // The handler needs just the Impl, whose heap address stays the same while impl_ holds it.
        Impl* impl = impl_.get();
        m.modeParam->GetSignal().Connect(*m.tracker,
                                         [impl](unsigned int& value) { impl->ApplyVectorscopeMode(value); });
        // Shows the current mode at once; the connection alone would leave the scope and label as
        // they are until the next signal.
        m.ApplyVectorscopeMode(m.modeParam->GetValue());
    }

    m.polarLevelButton->SetToolTip(String(kPolarLevelTip));
    m.polarSampleButton->SetToolTip(String(kPolarSampleTip));
    m.lissajousButton->SetToolTip(String(kLissajousTip));
    m.modeButtonRow->InsertChild(m.polarLevelButton);
    m.modeButtonRow->InsertChild(m.polarSampleButton);
    m.modeButtonRow->InsertChild(m.lissajousButton);
}

// Creates the width and delay sliders, gives them their parameters and passes them to the resizing
// view. A slider whose parameter is not found is still created, without a controller, so later
// steps may use both without a null check.
void ZyImagerModuleView::BuildWidthSliders()
{
    Impl& m = *impl_;
    // T appears only in the return type and cannot be deduced, so the calls have to spell out
    // find.operator()<T>. Names are relative to the module: "Num Bands" is looked up as "Stereo
    // Imager.Num Bands".
    auto find = [&m]<typename T>(const String& name) -> T* {
        return m.moduleElement != nullptr
                   ? Controller::KeyValueCoding::FindByKeyPath<T>(m.dspSet, String("Stereo Imager.%1").Arg(name))
                   : nullptr;
    };
    // Building the view writes to the parameter: the band count becomes 1 whatever it was,
    // matching the single "Band 1 Width Percent" slider offered here.
    if (auto* bands = find.operator()<Controller::EnumParam>(String("Num Bands")))
        bands->SetValue(1u);

    m.widthSlider = Brisvel::Slider::Create(kPlaceholder);
    m.delaySlider = Brisvel::Slider::Create(kPlaceholder);
    const std::tuple<Brisvel::Slider*, String, const char*> sliders[] = {
        {m.widthSlider.get(), String("Band %1 Width Percent").Arg("1"), kWidthName},
        {m.delaySlider.get(), String("Stereoizer Delay"), kDelayName},
    };
    for (const auto& [slider, param, name] : sliders) {
        slider->SetInteractionName(String(name));
        if (auto* controller = find.operator()<Controller::FloatParam>(param))
            slider->SetProperty(Brisvel::SliderProperties::Controller::kName,
                                Brisvel::EnumOrFloatController(controller));
        slider->SetProperty(Brisvel::SliderProperties::Angle::kName, kHalfPi);
        slider->SetProperty(Brisvel::SliderProperties::LabelText::kName, String(""));
        slider->SetProperty(Brisvel::SliderProperties::LabelTextColor::kName, kLabelColor);
    }
    // Whole numbers for the width, one decimal for the delay. The inline edit text is updated
    // after both are set, so it is made with these settings in place.
    m.widthSlider->SetProperty(Brisvel::SliderProperties::ReadoutDecimalPlaces::kName, 0);
    m.widthSlider->SetProperty(Brisvel::SliderProperties::FillDirection::kName, 1);
    m.delaySlider->SetProperty(Brisvel::SliderProperties::ReadoutDecimalPlaces::kName, 1);
    m.widthSlider->UpdateInlineEditText();
    m.delaySlider->UpdateInlineEditText();
    m.widthSlider->SetToolTip(String(kWidthTip));
    m.delaySlider->SetToolTip(String(kDelayTip));

    // Width first, delay last: the position decides which slider gets the longer track and which
    // is tied to the right edge above the mode buttons. The cast is valid because CreateImpl()
    // makes exactly this type.
    static_cast<SliderResizingView&>(*m.sliderView).SetSliders({m.widthSlider, m.delaySlider});
    m.rightColumn->InsertChild(m.sliderView);

    m.widthLabel->SetText(String("Width"));
    m.widthLabel->SetTextColor(kLabelColor);
    m.widthLabel->GetFlex().SetPositionType(FlexPosition::Absolute);
    m.widthLabel->GetFlex().SetPosition(FlexEdge::Left, 5.0f);
    m.widthLabel->GetFlex().SetPosition(FlexEdge::Top, 15.0f);
    m.rightColumn->InsertChild(m.widthLabel);
}

// Builds the power button, the "I"/"II" pair and the "Mode" label. Without the module element none
// of them is created and their pointers stay null. A missing parameter is milder: the controls
// appear, but without the interaction that would need it.
void ZyImagerModuleView::BuildStereoizerPanel()
{
    Impl& m = *impl_;
    if (m.moduleElement == nullptr)
        return;
    auto* enable = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
        m.dspSet, String("Stereo Imager.Enable Stereoizer"));
    auto* mode = Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(
        m.dspSet, String("Stereo Imager.Stereoizer Mode"));

    m.stereoizerPowerButton = Brisvel::Button::Create(kPlaceholder);
    Brisvel::Button& power = *m.stereoizerPowerButton;
    const std::optional<Brisvel::Image> normal = ArchiveImage("UI/png/free/power/power.png");
    const std::optional<Brisvel::Image> hover = ArchiveImage("UI/png/free/power/power-hover.png");
    const std::optional<Brisvel::Image> active = ArchiveImage("UI/png/free/power/power-active.png");
    // The images are used as a set. If one of the three is missing none is applied, and the button
    // is left with its "Stereoize" text.
    if (normal && hover && active)
        Brisvel::Button::SetStateImages(power, *normal, *hover, *active);
    SetAllBackgrounds(power, kTransparent);
    power.SetInteractionName(String(kPowerName));
    if (enable != nullptr)
        power.SetInteraction(
            std::optional<Brisvel::ButtonInteraction>(std::in_place, Brisvel::ButtonInteraction::Toggle{enable}));
    power.GetFlex().SetPositionType(FlexPosition::Absolute);
    power.GetFlex().SetPosition(FlexEdge::Top, 4.75f);
    power.GetFlex().SetPosition(FlexEdge::Right, 1.0f);
    power.SetProperty(Brisvel::ButtonProperties::Justification::kName, Brisvel::JustifyContent::FlexStart);
    power.SetProperty(Brisvel::ButtonProperties::TextPosition::kName, Brisvel::Primitive::ButtonTextPosition::Right);
    power.SetProperty(Brisvel::ButtonProperties::Text::kName, std::optional<String>(String("Stereoize")));
    SetTextColor(power, Mode::Normal, State::Inactive, kLabelColor);
    SetTextColor(power, Mode::Pressed, State::Inactive, kPressedText);
    // Together with the two calls above this covers the modes in kModes for both states, except
    // Hover while inactive, which keeps the button's own colour.
    for (const auto& [textMode, textState] :
         {std::pair{Mode::HoverPressed, State::Inactive}, std::pair{Mode::HoverPressed, State::Active},
          std::pair{Mode::Hover, State::Active}, std::pair{Mode::Pressed, State::Active},
          std::pair{Mode::Normal, State::Active}})
        SetTextColor(power, textMode, textState, kAccent);
    power.SetToolTip(String(kPowerTip));
    m.rightColumn->InsertChild(m.stereoizerPowerButton);

    m.stereoizerModeContainer = std::make_shared<Brisvel::View>(kPlaceholder);
    m.stereoizerModeContainer->Setup();
    Brisvel::Flex& container = m.stereoizerModeContainer->GetFlex();
    container.SetPositionType(FlexPosition::Absolute);
    container.SetPosition(FlexEdge::Right, 12.0f);
    container.SetPosition(FlexEdge::Bottom, 15.0f);
    // Two buttons of 26 take 52 of the 55 units. Shrinking is switched off here and on the
    // buttons, so a tight layout does not squeeze them.
    container.SetWidth(55.0f);
    container.SetHeight(20.0f);
    container.SetFlexShrink(0.0f);
    // "I" and "II" side by side, one segmented control.
    container.SetFlexDirection(Brisvel::FlexDirection::Row);
    // A child of the slider view, not of the right column, so the offsets from the right and
    // bottom are measured in the same view whose sliders leave this corner free.
    m.sliderView->InsertChild(m.stereoizerModeContainer);

    if (mode != nullptr) {
        m.modeAdaptors.push_back(std::make_unique<Controller::EnumToBool>(mode, 0u));
        m.modeAdaptors.push_back(std::make_unique<Controller::EnumToBool>(mode, 1u));
    }
    // modeAdaptors already holds the scope buttons' adaptors when the mode parameter was found, so
    // the new pair is picked from the end. With three entries before, the size is now 5: index 3
    // is mode 0 and the last entry is mode 1. Nothing may be appended between the two pushes and
    // these lines.
    Controller::EnumToBool* adaptorOne = mode != nullptr ? m.modeAdaptors[m.modeAdaptors.size() - 2].get() : nullptr;
    Controller::EnumToBool* adaptorTwo = mode != nullptr ? m.modeAdaptors.back().get() : nullptr;
    // Makes one segment and inserts it into the container, so the order of the calls is the order
    // on screen. A null adaptor gives a button without an interaction.
    const auto style = [&m](const String& text, Controller::EnumToBool* adaptor) {
        std::shared_ptr<Brisvel::Button> button = Brisvel::Button::Create(kPlaceholder);
        button->SetInteractionName(String(kStereoizerModeName) + " " + text);
        button->SetProperty(Brisvel::ButtonProperties::Text::kName, std::optional<String>(text));
        if (adaptor != nullptr)
            button->SetInteraction(
                std::optional<Brisvel::ButtonInteraction>(std::in_place, Brisvel::ButtonInteraction::Radio{adaptor}));
        button->GetFlex().SetFlexShrink(0.0f);
        button->GetFlex().SetWidth(26.0f);
        button->GetFlex().SetHeight(20.0f);
        for (const Mode textMode : kModes) {
            // The active segment is in the accent colour in each mode. The inactive one is light,
            // and takes the accent just while it is pressed under the pointer.
            const bool light = textMode != Mode::HoverPressed;
            SetTextColor(*button, textMode, State::Inactive, light ? kLightText : kAccent);
            SetTextColor(*button, textMode, State::Active, kAccent);
        }
        Brisvel::Button::SetAllBorderColors(*button);
        SetAllBackgrounds(*button, kPageColor);
        m.stereoizerModeContainer->InsertChild(button);
        return button;
    };
    m.stereoizerModeOne = style(String("I"), adaptorOne);
    m.stereoizerModeTwo = style(String("II"), adaptorTwo);
    SetCorners(*m.stereoizerModeOne, 10.0f, 0.0f, 0.0f, 10.0f);
    SetCorners(*m.stereoizerModeTwo, 0.0f, 10.0f, 10.0f, 0.0f);
    m.stereoizerModeOne->SetToolTip(String(kModeOneTip));
    m.stereoizerModeTwo->SetToolTip(String(kModeTwoTip));

    m.stereoizerModeLabel = MakeLabel(String("Mode"), kLabelColor);
    m.stereoizerModeLabel->GetFlex().SetPositionType(FlexPosition::Absolute);
    m.stereoizerModeLabel->GetFlex().SetPosition(FlexEdge::Right, 25.0f);
    // The 15 is the bottom offset of the button container, so moving the container means changing
    // this sum too.
    m.stereoizerModeLabel->GetFlex().SetPosition(FlexEdge::Bottom, 15.0f + 17.0f);
    m.sliderView->InsertChild(m.stereoizerModeLabel);

    if (enable != nullptr) {
        // Held weakly: a handler that outlives a view skips it.
        const std::weak_ptr<Brisvel::Button> one = m.stereoizerModeOne;
        const std::weak_ptr<Brisvel::Button> two = m.stereoizerModeTwo;
        const std::weak_ptr<Brisvel::Slider> delay = m.delaySlider;
        const std::weak_ptr<Brisvel::Primitive::Label> label = m.stereoizerModeLabel;
        // Sets the enabled state of the panel's parts from the power parameter. The width slider
        // is left out on purpose of the list and stays usable with the stereoizer off. The label
        // has no enabled state set here; it is dimmed by taking the line colour.
        auto follow = [one, two, delay, label](bool enabled) {
            // The list holds the locked pointers, so both buttons stay alive until the loop ends.
            for (const std::shared_ptr<Brisvel::Button>& button : {one.lock(), two.lock()})
                if (button != nullptr)
                    button->SetEnabled(enabled);
            if (const std::shared_ptr<Brisvel::Slider> slider = delay.lock())
                slider->SetEnabled(enabled);
            if (const std::shared_ptr<Brisvel::Primitive::Label> text = label.lock())
                text->SetTextColor(enabled ? kLabelColor : kLineColor);
        };
        // The handler gets its own copy of follow, with its weak pointers, so it does not depend
        // on this function's locals. The call after it applies the current state straight away.
        enable->GetSignal().Connect(*m.tracker, [follow](bool& enabled) { follow(enabled); });
        follow(enable->GetValue());
    }
}

// Gives the meters, their lines and labels their fixed sizes and parents. The positions that
// depend on the scope's size are left to PositionMeters(), which has to run afterwards.
void ZyImagerModuleView::LayoutPanels()
{
    Impl& m = *impl_;
    Brisvel::Flex& column = m.correlationColumn->GetFlex();
    column.SetPositionType(FlexPosition::Absolute);
    column.SetWidth(41.0f);
    column.SetJustifyContent(Brisvel::JustifyContent::FlexEnd);
    SingleValueMeter& correlation = *m.correlationMeterView->GetWindow();
    StyleMeter(correlation, true);
    m.correlationMeterView->GetFlex().SetPositionType(FlexPosition::Absolute);
    m.correlationMeterView->GetFlex().SetWidth(6.0f);
    m.correlationColumn->InsertChild(m.correlationMeterView);
    m.correlationDivider->SetProperty(Brisvel::PaneProperties::BackgroundColor::kName,
                                      std::optional<Color>(kLineColor));
    m.correlationDivider->GetFlex().SetPositionType(FlexPosition::Absolute);
    m.correlationDivider->GetFlex().SetWidth(2.0f);
    m.correlationColumn->InsertChild(m.correlationDivider);
    m.leftArea->InsertChild(m.correlationColumn);

    Brisvel::Flex& row = m.balanceRow->GetFlex();
    row.SetPositionType(FlexPosition::Absolute);
    row.SetHeight(21.0f);
    SingleValueMeter& balance = *m.balanceMeterView->GetWindow();
    StyleMeter(balance, false);
    m.balanceMeterView->GetFlex().SetPositionType(FlexPosition::Absolute);
    m.balanceMeterView->GetFlex().SetHeight(6.0f);
    m.balanceRow->InsertChild(m.balanceMeterView);
    m.balanceLine->SetProperty(Brisvel::PaneProperties::BackgroundColor::kName, std::optional<Color>(kLineColor));
    m.balanceLine->GetFlex().SetPositionType(FlexPosition::Absolute);
    m.balanceLine->GetFlex().SetHeight(1.0f);
    m.balanceRow->InsertChild(m.balanceLine);

    // The balance line belongs to the Lissajous picture only.
    if (m.modeParam != nullptr) {
        // Weak for the same reason as in the stereoizer panel: SetVisible() accepts the null
        // pointer that lock() gives once the line is gone.
        const std::weak_ptr<Brisvel::Pane> line = m.balanceLine;
        auto follow = [line](unsigned int mode) {
            SetVisible(line.lock(), mode == SmoothVectorscopeConstants::Rectangular);
        };
        m.modeParam->GetSignal().Connect(*m.tracker, [follow](unsigned int& mode) { follow(mode); });
        follow(m.modeParam->GetValue());
    }
    m.leftArea->InsertChild(m.balanceRow);

    // Absolute labels sit at an edge; the "0" stays in the flow, centred by the column's
    // justify-content.
    struct Placed {
        const char* text;
        std::shared_ptr<Brisvel::Pane> parent;
        // Empty means the label stays in the column's flow. A value takes it out of the flow and
        // pins it to that edge.
        std::optional<std::pair<FlexEdge, float>> vertical;
        std::pair<FlexEdge, float> horizontal;
    };
    const Placed labels[] = {
        {"+1", m.correlationColumn, std::pair{FlexEdge::Top, 0.0f}, {FlexEdge::Right, 4.0f}},
        {"-1", m.correlationColumn, std::pair{FlexEdge::Bottom, 0.0f}, {FlexEdge::Right, 4.0f}},
        {"0", m.correlationColumn, std::nullopt, {FlexEdge::Right, 4.0f}},
        {"L", m.balanceRow, std::pair{FlexEdge::Bottom, 4.0f}, {FlexEdge::Left, 15.0f}},
        {"R", m.balanceRow, std::pair{FlexEdge::Bottom, 4.0f}, {FlexEdge::Right, 40.0f}},
    };
    for (const Placed& placed : labels) {
        std::shared_ptr<Brisvel::Primitive::Label> label = MakeLabel(String(placed.text), kLabelColor);
        Brisvel::Flex& flex = label->GetFlex();
        if (placed.vertical) {
            flex.SetPositionType(FlexPosition::Absolute);
            flex.SetPosition(placed.vertical->first, placed.vertical->second);
        } else {
            flex.SetPositionType(FlexPosition::Relative);
            flex.SetAlignSelf(Brisvel::FlexAlignment::Center);
        }
        // Applies to both kinds. On an absolute label it is the distance from the edge; on the
        // relative "0" it shifts the label from its place in the flow, here 4 units to the left.
        flex.SetPosition(placed.horizontal.first, placed.horizontal.second);
        placed.parent->InsertChild(label);
        // The pointer is moved away last, after the parent has received the label; the other way
        // round InsertChild() would be given a null pointer.
        m.meterLabels.push_back(std::move(label));
    }
}

// Places the meters around the picture inside the scope, which is s wide, half as high and
// centred. It does nothing before the scope view exists.
void ZyImagerModuleView::PositionMeters()
{
    if (impl_ == nullptr || impl_->vectorscopeView == nullptr)
        return;
    Impl& m = *impl_;
    const SmoothVectorscope& scope = *m.vectorscopeView->GetWindow();
    const auto w = static_cast<float>(scope.GetWidth());
    const auto h = static_cast<float>(scope.GetHeight());
    // The size comes from the scope's own class, so the meters do not need a second copy of that
    // calculation.
    const float s = SmoothVectorscope::PictureSizeFor(scope.GetWidth(), scope.GetHeight());
    // Margins around the picture. A scope of 400 by 300 with s = 300 has x0 = 50 and y0 = (300 -
    // 150) / 2 = 75.
    const float x0 = (w - s) / 2.0f;
    const float y0 = (h - s / 2.0f) / 2.0f;

    Brisvel::Flex& correlation = m.correlationMeterView->GetFlex();
    correlation.SetPosition(FlexEdge::Top, 0.0f);
    correlation.SetPosition(FlexEdge::Bottom, 0.0f);
    correlation.SetPosition(FlexEdge::Right, 15.0f);
    Brisvel::Flex& divider = m.correlationDivider->GetFlex();
    divider.SetPosition(FlexEdge::Left, 17.0f);
    divider.SetPosition(FlexEdge::Top, 0.0f);
    divider.SetPosition(FlexEdge::Bottom, 0.0f);
    Brisvel::Flex& balance = m.balanceMeterView->GetFlex();
    balance.SetPosition(FlexEdge::Right, 55.0f);
    balance.SetPosition(FlexEdge::Left, 30.0f);
    balance.SetPosition(FlexEdge::Bottom, 0.0f);
    Brisvel::Flex& line = m.balanceLine->GetFlex();
    line.SetPosition(FlexEdge::Left, 30.0f);
    line.SetPosition(FlexEdge::Right, 55.0f);
    line.SetPosition(FlexEdge::Bottom, 4.0f);

    Brisvel::Flex& column = m.correlationColumn->GetFlex();
    // The scope starts 45 below the top of the left area, so this is the picture's upper edge: 75
    // + 45 = 120 in the example, with a height of 150. The right offset x0 is measured from the
    // left area's edge, 55 units beyond the scope's, and the column of 41 therefore ends 14 units
    // short of the picture.
    column.SetPosition(FlexEdge::Top, y0 + 45.0f);
    column.SetHeight(s / 2.0f);
    column.SetPosition(FlexEdge::Right, x0);
    Brisvel::Flex& row = m.balanceRow->GetFlex();
    row.SetPosition(FlexEdge::Bottom, y0 + 21.0f);
    row.SetPosition(FlexEdge::Left, x0 - 7.0f);
    // The balance meter inside the row is inset by 30 and 55, so it is s + 86 - 85 = s + 1 wide:
    // 301 for s = 300. It begins at x0 - 7 + 30 = x0 + 23, one unit left of the picture, which
    // starts at x0 + 24, and both end at the same place.
    row.SetWidth(s + 86.0f);
}

// Sets the frames directly and does not call the base class. The header collapses to nothing, and
// content and overlay both cover the whole view.
void ZyImagerModuleView::ApplyChildLayouts()
{
    const float width = GetFrame().width;
    const float height = GetFrame().height;
    GetHeaderPane()->ModifyFrame([](Rect& r) { r = Rect{0.0f, 0.0f, 0.0f, 0.0f}; });
    GetContentPane()->ModifyFrame([&](Rect& r) { r = Rect{0.0f, 0.0f, width, height}; });
    GetOverlayPane()->ModifyFrame([&](Rect& r) { r = Rect{0.0f, 0.0f, width, height}; });
    GetContentPane()->SetProperty(Brisvel::PaneProperties::BorderColor::kName, std::optional<Color>(kPageColor));
}

void ZyImagerModuleView::OnViewAttached()
{
    PelluxModuleView::OnViewAttached();
    // The removal is repeated on each attach, after the base class has done its part. The header
    // pane can still be reached afterwards, and ApplyChildLayouts() goes on setting its frame.
    GetHeaderPane()->RemoveFromParent();
    // Each attach binds the stream anew: the first one in a frame that reaches the instance's
    // roots subscribes.
    if (impl_ != nullptr && impl_->vectorscopeView != nullptr)
        impl_->vectorscopeView->GetWindow()->SetStringProperty(String("Meter Data Stream Result Delegate"),
                                                               String(kStreamPath));
}

}  // namespace UI
