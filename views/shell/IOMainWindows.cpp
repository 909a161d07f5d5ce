/*
 * Builds the top, middle and bottom windows of a metering editor and ties their controls to the
 * DSP set, the context's parameters and the canvas's commands. Each constructor creates its
 * children first, then follows the parent's geometry and loads its own layout last, because
 * OnLayoutLoaded and Layout work on those children. Layout derives positions from the parent's
 * size, after a load and again when the parent or its bounds change. Meter events go from the
 * panel through OnMeterEvent to a meter found by name. Panel buttons write a parameter, and that
 * parameter's signal sets the buttons in turn.
 */
#include "views/shell/IOMainWindows.h"

#include <algorithm>
#include <cmath>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxLevelMeter.h"
#include "dsp/meter/Level.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/CommandManager.h"
#include "ui/core/FrameSurface.h"
#include "ui/proper/CorvelProperOnOffButton.h"
#include "ui/styled/PelluxControls.h"
#include "ui/styled/PelluxPushButton.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOPanel.h"
#include "views/options/IOMeterOptionsDialog.h"
#include "views/options/OptionDialog.h"

namespace UI {

namespace {

// This product's context carries no referencing facility (its DSP set has no "Referencing"
// element): the reference metering, its tint and "Is Playing Reference" stay unbound.
constexpr bool kHasReferencing = false;

Window* ParentOf(const Window& window)
{
    return window.GetParent();
}

// Moves the window to the top of its siblings' order.
void BringToTop(Window* window)
{
    Window* const parent = window != nullptr ? window->GetParent() : nullptr;
    // The last child is the topmost one, so a window already there needs no move, and one without
    // a parent has no siblings to be ranked among.
    if (parent == nullptr || parent->GetChildren().empty() || parent->GetChildren().back() == window)
        return;
    Window::PlaceAbove(window, parent->GetChildren().back());
}

// False means either that the window has no canvas or that the command manager returned false;
// callers can't tell the two apart.
bool InvokeCommand(Window& window, const char* name)
{
    Canvas* const canvas = window.GetCanvas();
    return canvas != nullptr && canvas->GetCommandManager().InvokeCommand(String(name));
}

// Accepts an element in either of two forms: a wrapper, whose inner meter is returned, or a level
// meter itself. A missing set, an unknown name and an element of another type all give null, since
// dynamic_cast turns a null pointer into null.
DSP::Meter::Level::Level* LevelMeterOf(DSP::DSPSetBase* set, const char* name)
{
    if (set == nullptr)
        return nullptr;
    DSP::ElementDispatcher* const element = set->FindElement(String(name));
    if (auto* wrapped = dynamic_cast<DSP::PelluxLevelMeter*>(element))
        return &wrapped->GetInnerMeter();
    return dynamic_cast<DSP::Meter::Level::Level*>(element);
}

// The windows anchor their children to their parent's size: they lay out again when they move
// into a parent and whenever that parent's bounds change.
void FollowParent(Window& window, qx_signal_detail::ScopedConnection& kept)
{
    // The handler holds a reference to kept, so kept must live as long as the window does; the
    // callers pass a member of the window itself.
    window.GetParentChangedSignal().Connect(window, [&window, &kept] {
        // The old connection goes first, so that bounds changes of a former parent no longer lay
        // this window out. When the window has no new parent, kept stays empty.
        kept = qx_signal_detail::ScopedConnection();
        if (Window* const parent = window.GetParent())
            kept = parent->GetBoundsSignal().Connect(window, [&window] { window.Layout(); });
        // Runs without a parent too, so Layout has to cope with a null one; the versions below
        // return at once.
        window.Layout();
    });
}

}  // namespace

// Top.

IOMainWindow_Top::IOMainWindow_Top(Frame* frame, Window* parent, const String& name,
                                   Context::PelluxContextBase* context, EditorPlugin* plugin)
    : Window(frame, parent, name), context_(context), plugin_(plugin)
{
    optionsButton_ = new CorvelProperOnOffButton(frame, this, String(kOptionsButtonName));
    // The button starts off and the dialog hidden so that the two agree: after this only a click
    // copies the button's state to the dialog.
    optionsButton_->SetOn(false);
    optionsDialog_ = new IOMeterOptionsDialog(frame, this, String(kOptionsDialogName), kHasReferencing);
    optionsDialog_->Hide();
    // The button's own toggle runs first: its state is the new one here.
    optionsButton_->GetClickedSignal().Connect(*this, [this] {
        optionsDialog_->SetVisible(optionsButton_->IsOn());
    });
    // Layout uses the button and the dialog without a null check, so both must exist before
    // anything from here on can trigger it.
    FollowParent(*this, parentBounds_);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

IOMainWindow_Top::~IOMainWindow_Top() = default;

void IOMainWindow_Top::OnLayoutLoaded()
{
    // The constructor makes no background; it is looked up by name once the layout is loaded. It
    // stays null when no such child exists or the child is not a Bitmap, and Layout checks for
    // that.
    background_ = dynamic_cast<Bitmap*>(FindChild(String(kBackgroundName)));
    if (background_ != nullptr) {
        Window::SendToBack(background_);
        // Only the 2 lasts: Layout below replaces the x position when there is a parent, but
        // passes the current top edge back unchanged.
        if (plugin_ != nullptr)
            background_->SetPosition(0, 2);
    }
    // The file placed the children for an editor of its own width: anchor them to this one's.
    Layout();
}

// Anchors the children to the parent's right side and keeps their vertical places. Without a
// plugin the positions from the layout file stand.
void IOMainWindow_Top::Layout()
{
    const Window* const parent = ParentOf(*this);
    if (plugin_ == nullptr || parent == nullptr)
        return;
    const int32_t w = parent->GetWidth();
    // In a parent 800 wide, a button 20 wide goes to 800 - 20 - 98 = 682 and covers 682 to 701,
    // which leaves 98 free on its right.
    optionsButton_->SetPosition(w - optionsButton_->GetWidth() - 98, optionsButton_->GetBounds().y1);
    optionsDialog_->SetPosition(w - optionsDialog_->GetWidth() - 13, optionsDialog_->GetBounds().y1);
    if (background_ != nullptr)
        background_->SetPosition(w - background_->GetWidth() - 1, background_->GetBounds().y1);
}

// Middle.

IOMainWindow_Middle::IOMainWindow_Middle(Frame* frame, Window* parent, const String& name,
                                         Controller::KeyValueCoding* dspSet, Context::PelluxContextBase* context,
                                         Util::ConfigFile* settings)
    : Window(frame, parent, name), context_(context), dspSet_(dynamic_cast<DSP::DSPSetBase*>(dspSet))
{
    // The value 1 stands when the holder passed in is not a DSP set, or when the set has no "Gain
    // Input" element.
    DSP::ChannelConfig config = 1;
    if (dspSet_ != nullptr) {
        if (DSP::ElementDispatcher* const gain = dspSet_->FindElement(String("Gain Input")))
            config = gain->GetChannelConfig();
    }
    // The canvas is fetched at each launch instead of being captured, so a window without one
    // simply does nothing. The command lives on the stack and ends with the call.
    const auto launchOptions = [this] {
        Canvas* const canvas = GetCanvas();
        if (canvas == nullptr)
            return;
        Command::LaunchOptionsCommand launch(String(Dialog::Option::kLaunchCommand), this, 7);
        canvas->GetCommandManager().Invoke(launch);
    };
    panel_ = new IOPanel(frame, this, String(""), launchOptions, settings, config, nullptr, nullptr);
    // Kind packs both the meter and the action into one number; OnMeterEvent takes it apart.
    panel_->meterEvent.Connect(*this, [this](unsigned int kind, unsigned int row, unsigned int channel, bool flag) {
        OnMeterEvent(kind, row, channel, flag);
    });
    panel_->undoDescription.Connect(*this, [this](String& text) { GetUndoTextSignal().Emit(text); });
    FollowParent(*this, parentBounds_);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

IOMainWindow_Middle::~IOMainWindow_Middle() = default;

// Layout is not called here, so the new offset reaches the tracks the next time it runs. With a
// parent 600 high they then become 600 - 218 = 382 high.
void IOMainWindow_Middle::ApplyCompactMetrics()
{
    trackHeightOffset_ = 218;
    panel_->SetMargins({159, 207, 65, -6});
}

void IOMainWindow_Middle::UpdateLevels()
{
    if (panel_ == nullptr)
        return;
    // Either meter may be absent, so each is tested on its own.
    if (IOLevelMeter* const input = panel_->GetInputMeter())
        input->UpdateLevels();
    if (IOLevelMeter* const output = panel_->GetOutputMeter())
        output->UpdateLevels();
}

// Kinds 0 to 2 address the input meter and 3 to 5 the output meter; within each group the order is
// reset one channel, reset all, clear a clip mark. Larger kinds must be dropped first, or 6 would
// pass as an output reset.
void IOMainWindow_Middle::OnMeterEvent(unsigned int kind, unsigned int row, unsigned int channel, bool flag)
{
    if (kind > 5)
        return;
    const bool output = kind >= 3;
    DSP::Meter::Level::Level* const meter = LevelMeterOf(dspSet_, output ? "Level Meter Output" : "Level Meter Input");
    if (meter == nullptr)
        return;
    // The output meter has one row.
    const unsigned int targetRow = output ? 0u : row;
    // Kind 5 with row 2 and channel 1 gives 5 % 3 = 2 on the output meter, so the clip mark of row
    // 0, channel 1 is cleared. The flag plays no part in that case, and "reset all" ignores row
    // and channel.
    switch (kind % 3) {
    case 0:
        meter->ResetChannel(targetRow, channel, flag);
        break;
    case 1:
        meter->ResetAll(flag);
        break;
    default:
        meter->ClearClip(targetRow, channel);
        break;
    }
}

void IOMainWindow_Middle::OnLayoutLoaded()
{
    for (unsigned int i = 0; i < 4; ++i) {
        tracks_[i] = FindChild(String(kTrackNames[i]));
        // One missing track ends the whole step, with no reordering and no Layout from here. A
        // later Layout still places those tracks it can find.
        if (tracks_[i] == nullptr)
            return;
    }
    // Each track goes behind the one before it, so the last name in kTrackNames ends up rearmost
    // and the panel stays in front of them all.
    for (Window* track : tracks_)
        Window::SendToBack(track);
    Layout();
    if (!kHasReferencing)
        return;
}

// Switches the stream that feeds the input meter; the output meter is left alone. The choice is
// not remembered, so a call made while there is no input meter has no later effect.
void IOMainWindow_Middle::SetReferenceMetering(bool on)
{
    if (panel_ == nullptr || panel_->GetInputMeter() == nullptr)
        return;
    panel_->GetInputMeter()->SetStringProperty("LevelMeter Stream Level Result Delegate",
                                               String(on ? kReferenceStream : kInputStream));
}

// Takes red, green and blue from the low 24 bits and ignores the top byte. Hue comes back in
// degrees from 0 up to 360, saturation and value from 0 to 1. For 0xFF8000 the largest part is red
// and delta is 1, so the hue is 0.502 * 60, about 30.
std::array<double, 3> IOMainWindow_Middle::ToHSV(uint32_t colour)
{
    const double r = ((colour >> 16) & 0xFFu) / 255.0;
    const double g = ((colour >> 8) & 0xFFu) / 255.0;
    const double b = (colour & 0xFFu) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    double hue = 0.0;
    // Greys have no spread between their parts; their hue stays 0 and the division by zero is
    // avoided.
    if (delta != 0.0) {
        // Comparing doubles for equality is sound here, because max is a copy of one of the three.
        if (max == r)
            hue = std::fmod((g - b) / delta, 6.0) * 60.0;
        else if (max == g)
            hue = ((b - r) / delta + 2.0) * 60.0;
        else
            hue = ((r - g) / delta + 4.0) * 60.0;
    }
    // Reds that lean towards blue come out negative: 0xFF0080 gives about -30, which becomes 330.
    if (hue < 0.0)
        hue += 360.0;
    // Black has a max of 0, so its saturation is set to 0 instead of being divided.
    return {hue, max == 0.0 ? 0.0 : delta / max, max};
}

// The way back from ToHSV, always fully opaque. Hues of 360 and more wrap round, so 390 counts as
// 30.
uint32_t IOMainWindow_Middle::FromHSV(double hue, double saturation, double value)
{
    hue = std::fmod(hue, 360.0);
    // c is the gap between the largest and smallest part, x is the middle part above the smallest,
    // and m below is the smallest. Hue 30 with saturation and value 1 gives c = 1, x = 0.5 and m =
    // 0, hence 0xFFFF8000.
    const double c = saturation * value;
    const double x = c * (1.0 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1.0));
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    if (hue < 60.0) {
        r = c, g = x;
    } else if (hue < 120.0) {
        r = x, g = c;
    } else if (hue < 180.0) {
        g = c, b = x;
    } else if (hue < 240.0) {
        g = x, b = c;
    } else if (hue < 300.0) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const double m = value - c;
    const auto byte = [m](double component) {
        // The differences taken in TintMeterColours can push saturation or value outside 0 to 1.
        // Without both limits a negative double would be converted to unsigned, which is
        // undefined, and a part above 255 would spill into its neighbour's bits.
        const double scaled = std::max(0.0, (m + component) * 255.0);
        return static_cast<uint32_t>(std::min(255.0, std::floor(scaled + 0.5)));
    };
    return 0xFF000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void IOMainWindow_Middle::TintMeterColours(IOLevelMeter* meter, bool on)
{
    if (meter == nullptr)
        return;
    // A colour missing from the palette counts as black, which ToHSV turns into three zeros; when
    // both are missing the shift is therefore zero.
    const std::array<double, 3> p = ToHSV(GetPaletteColor(String("PrimarySpectrumColor")).value_or(0u));
    const std::array<double, 3> d = ToHSV(GetPaletteColor(String("PelluxDustTan")).value_or(0u));
    for (const char* name : {"IOLevelMeter Red", "IOLevelMeter Yellow", "IOLevelMeter Green", "Mid/Side Mid",
                             "Mid/Side Side", "LUFS Bar", "LRA Indicator", "KSystem Yellow", "KSystem Green"}) {
        // Properties the meter does not have are skipped, not created.
        const std::optional<unsigned int> colour = meter->GetUIntProperty(name);
        if (!colour)
            continue;
        uint32_t result = *colour;
        if (on) {
            const std::array<double, 3> c = ToHSV(*colour);
            // Moves the colour by the distance from the first palette colour to the second, part
            // by part. With palette hues of 200 and 40, a meter hue of 220 becomes 220 - 160 = 60.
            result = FromHSV(c[0] - (p[0] - d[0]), c[1] - (p[1] - d[1]), c[2] - (p[2] - d[2]));
        }
        meter->SetUIntProperty(name, result);
    }
}

void IOMainWindow_Middle::Layout()
{
    const Window* const parent = ParentOf(*this);
    if (parent == nullptr)
        return;
    const int32_t w = parent->GetWidth();
    const int32_t h = parent->GetHeight();
    // Distances of the tracks' right edges from the parent's width, in the order of kTrackNames.
    // In a parent 400 wide the first track ends at 400 - 199 = 201.
    constexpr int32_t kRightEdges[4] = {199, 139, 84, 24};
    for (unsigned int i = 0; i < 4; ++i) {
        // The parent's signals can bring Layout here before tracks_ is filled, or after a load
        // that stopped at a missing track, hence the search by name.
        Window* const track = tracks_[i] != nullptr ? tracks_[i] : FindChild(String(kTrackNames[i]));
        if (track == nullptr)
            continue;
        // Only the height changes here; SetRight then decides the horizontal place, while the top
        // edge and width stay as the layout file set them.
        track->SetBounds(track->GetBounds().x1, track->GetBounds().y1, track->GetWidth(), h - trackHeightOffset_);
        track->SetRight(w - kRightEdges[i]);
    }
    if (panel_ != nullptr) {
        panel_->SetBounds(panel_->GetBounds().x1, panel_->GetBounds().y1, panel_->GetWidth(), h);
        panel_->SetRight(w);
        // The panel places its readouts and buttons by this window's height too, which may have
        // changed while the panel's own size did not.
        panel_->Layout();
    }
}

// Bottom.

IOMainWindow_Bottom::IOMainWindow_Bottom(Frame* frame, Window* parent, const String& name,
                                         Controller::KeyValueCoding* dspSet, Context::PelluxContextBase* context,
                                         EditorPlugin* plugin)
    : Window(frame, parent, name), context_(context), dspSet_(dynamic_cast<DSP::DSPSetBase*>(dspSet)),
      editionCode_(context != nullptr ? context->GetEdition() : 0), plugin_(plugin)
{
    const auto has = [this](const char* element) {
        return dspSet_ != nullptr && dspSet_->FindElement(String(element)) != nullptr;
    };
    container_ = new Window(frame, this, String(kContainerName));
    if (frame != nullptr)
        container_->Resize(FrameSurface::Of(frame)->GetWidth(), FrameSurface::Of(frame)->GetHeight());
    String suffix("_Components");
    // "Maximizer" wins when the set has both elements, and without a plugin the elements don't
    // matter. A plugin whose set has only "Stereo Imager" gets
    // "Layout_AuditioningViewContainer_Imager_Plugin".
    if (plugin_ != nullptr)
        suffix = has("Maximizer") ? "_Maximizer_Plugin" : has("Stereo Imager") ? "_Imager_Plugin" : "_Components";
    container_->SetLayoutKey(String("Layout_AuditioningViewContainer") + suffix);

    new Bitmap(frame, container_, String("Bypass Frame"));
    new Bitmap(frame, container_, String("Channel Ops Frame"));
    // Null when there is no DSP set or no such parameter; the code below then treats processing as
    // not bypassed.
    globalBypass_ =
        dspSet != nullptr
            ? Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(dspSet, String("Global.Global Bypass"))
            : nullptr;
    bypassButton_ =
        new CorvelProperOnOffButton(frame, container_, String(kBypassButtonName), String("Bypass"), globalBypass_);
    bypassButton_->SetStringProperty("ToolTip", String("Bypasses all processing"));

    ditherContainer_ = new Window(frame, this, String(kDitherContainerName));
    ditherContainer_->SetLayoutKey(String(plugin_ != nullptr && has("Maximizer")
                                              ? "Layout_DitherFormatAudition_Maximizer_Plugin"
                                              : "Layout_DitherFormatAudition_Components"));
    new Bitmap(frame, ditherContainer_, String("Format Dither Frame"));
    ditherBypass_ = new PelluxOnOffButton(frame, ditherContainer_, String("Dither Bypass Button"), nullptr, 0, false);
    ditherBypass_->SetInverted();
    ditherBypass_->SetBoolProperty("Draw Color Overlay", false);
    formatBypass_ =
        new PelluxOnOffButton(frame, ditherContainer_, String("Format Audition Bypass Button"), nullptr, 0, true);
    ditherSettings_ = new PelluxOnOffButton(frame, ditherContainer_, String("Dither Settings Button"), nullptr, 0, true);
    ditherSettings_->Hide();
    const bool bypassed = globalBypass_ != nullptr && globalBypass_->GetValue();
    ditherBypass_->SetEnabled(!bypassed);
    formatBypass_->SetEnabled(!bypassed);

    monoButton_ = new CorvelProperOnOffButton(frame, container_, String("Mono Button"));
    swapButton_ = new CorvelProperOnOffButton(frame, container_, String("L/R Swap Button"));

    // The order is a contract: OnPanelChanged lists the same panels in the same order, and other
    // code reaches the first two buttons as indexes 0 and 1.
    const struct {
        const char* name;
        unsigned int panel;
    } panels[] = {{"Dither Panel PushButton", kDitherPanel},
                  {"Format Audition PushButton", kFormatAuditionPanel},
                  {"Referencing PushButton", kReferencePanel}};
    for (size_t i = 0; i < 3; ++i) {
        auto* button = new PelluxPushButton(frame, ditherContainer_, String(panels[i].name), String(""), 0);
        button->SetMode(Button::MODE_TOGGLEONMOUSEPRESS);
        // Copied for each button, because the handler runs long after the loop and its table are
        // gone.
        const unsigned int id = panels[i].panel;
        button->GetClickedSignal().Connect(*this, [this, button, id] { OnPanelButtonPressed(button, id); });
        panelButtons_[i] = button;
    }
    // The signal reports later changes only, so the pressed states are first set from the present
    // value.
    if (Controller::EnumParam* const current = PanelParam(Context::PelluxContextBase::kCurrentPanel)) {
        current->GetSignal().Connect(*this, [this](unsigned int& value) { OnPanelChanged(value); });
        panelButtons_[0]->SetPressed(current->GetValue() == kDitherPanel);
        panelButtons_[1]->SetPressed(current->GetValue() == kFormatAuditionPanel);
    }

    // Stays null without a context or a controller, and the button is then built with no parameter
    // behind it.
    Controller::BoolParam* autoGain = nullptr;
    if (context_ != nullptr && context_->GetBypassAutoGainController())
        autoGain = &context_->GetBypassAutoGainController()->GetAutoGainFlag();
    autoGainButton_ = new CorvelProperOnOffButton(frame, container_, String(kAutoGainButtonName), String(""), autoGain);
    // Each container's own file places and styles the buttons made above.
    container_->ReloadLayout();
    ditherContainer_->ReloadLayout();

    // Uses the mono, swap, panel and dither buttons without null checks, so it can't move above
    // their creation.
    UpdateEnabledStates();
    if (globalBypass_ != nullptr)
        globalBypass_->GetSignal().Connect(*this, [this](bool&) { UpdateEnabledStates(); });
    FollowParent(*this, parentBounds_);
    SetLayoutKey(String(kLayoutKey));
    LoadLayout(String(kLayoutKey));
}

IOMainWindow_Bottom::~IOMainWindow_Bottom() = default;

// Looks the parameter up afresh at each call. Null means there is no context or the path leads to
// no enum parameter, and callers must check for it.
Controller::EnumParam* IOMainWindow_Bottom::PanelParam(const char* name) const
{
    if (context_ == nullptr)
        return nullptr;
    return Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(&context_->GetParamsHolder(),
                                                                             String(name));
}

void IOMainWindow_Bottom::InvokeDirtyFlag()
{
    InvokeCommand(*this, kDirtyFlagCommand);
}

// In effect the global bypass decides only the dither and format bypass buttons, which are
// disabled while it is on; the other four stay enabled.
void IOMainWindow_Bottom::UpdateEnabledStates()
{
    const bool bypassed = globalBypass_ != nullptr && globalBypass_->GetValue();
    const bool playingReference = false;
    monoButton_->SetEnabled(!playingReference);
    swapButton_->SetEnabled(!playingReference);
    panelButtons_[0]->SetEnabled(!playingReference);
    panelButtons_[1]->SetEnabled(!playingReference);
    ditherBypass_->SetEnabled(!bypassed && !playingReference);
    formatBypass_->SetEnabled(!bypassed && !playingReference);
}

// Runs from the current-panel parameter's signal, so the buttons follow the parameter whoever
// changed it. Pressing one panel releases the others, and a value that matches none of the three
// releases them all.
void IOMainWindow_Bottom::OnPanelChanged(unsigned int panel)
{
    const unsigned int wanted[3] = {kDitherPanel, kFormatAuditionPanel, kReferencePanel};
    // SetPressed runs the pressed-state hook and repaints only for a button whose state changes.
    for (size_t i = 0; i < 3; ++i)
        panelButtons_[i]->SetPressed(panel == wanted[i]);
    InvokeDirtyFlag();
}

void IOMainWindow_Bottom::OnPanelButtonPressed(PelluxPushButton* button, unsigned int panel)
{
    Controller::EnumParam* const current = PanelParam(Context::PelluxContextBase::kCurrentPanel);
    if (current == nullptr)
        return;
    // A button that went down selects its own panel; one that came up returns to the panel held in
    // the previous-panel parameter. If that parameter is missing, the current value stays.
    if (button->IsPressed()) {
        current->SetValue(panel);
    } else if (const Controller::EnumParam* const previous = PanelParam(Context::PelluxContextBase::kPreviousPanel)) {
        current->SetValue(previous->GetValue());
    }
}

void IOMainWindow_Bottom::OnLayoutLoaded()
{
    // Each call puts its window on top in turn, so the dither container ends above the main
    // container. The bypass button was created inside the main container and is ranked among the
    // children there.
    BringToTop(container_);
    BringToTop(bypassButton_);
    BringToTop(ditherContainer_);
    // The constructor gave these two buttons no parameter, so one is looked for only after the
    // layout is loaded.
    for (CorvelProperOnOffButton* button : {monoButton_, swapButton_}) {
        if (Controller::BoolParam* const param = button->GetParam())
            param->GetSignal().Connect(*this, [this](bool&) { InvokeDirtyFlag(); });
    }
    Layout();
}

void IOMainWindow_Bottom::OnPaletteChanged()
{
    // Pure red whatever the palette says: the bypass lamp must read as bypass in every skin.
    bypassButton_->SetCaptionColors(0xE6FF0000u, 0x33FF0000u);
    bypassButton_->InvalidateWhole();
}

// Keeps both containers at the parent's bottom right corner; without a plugin they stay where the
// layout file put them.
void IOMainWindow_Bottom::Layout()
{
    const Window* const parent = ParentOf(*this);
    if (plugin_ == nullptr || parent == nullptr)
        return;
    const int32_t w = parent->GetWidth();
    const int32_t h = parent->GetHeight();
    for (Window* container : {container_, ditherContainer_}) {
        // Must come before SetPosition, which takes over the left edge that results from it.
        container->SetRight(w - 10);
        // The bottom edge lands 65 below the parent's height. With a height of 600 and a container
        // 80 high, the top is 600 + 65 - 80 + 1 = 586 and the last row 665; the 1 is there because
        // bounds include their end.
        container->SetPosition(container->GetBounds().x1, h + 65 - container->GetHeight() + 1);
    }
}

}  // namespace UI
