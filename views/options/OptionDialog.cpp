/*
 * Builds and runs the options dialog: OptionBase supplies the tab machinery and Option the pages,
 * the look and the tool window. BuildLayout runs after construction and makes the stack and
 * buttons, calls CreateTabs to fill it, watches the bound parameters, then loads the layout and
 * picks the stored tab. Pages, tab buttons and stack ids share one index, and currentTab_ refers
 * to it. Controls write straight to their parameters, so OK has nothing to apply, while Cancel
 * writes back the snapshots taken in OnShown. In Option, the launch command leads through
 * ToggleToolWindow to OpenToolWindow or CloseToolWindow, which keep the dialog and its native
 * window in step.
 */
#include "views/options/OptionDialog.h"

#include <cmath>
#include <variant>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/Tab.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/WindowStack.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/KeyForwarding.h"
#include "ui/styled/PelluxPushButton.h"
#include "views/options/AssistantDisable.h"
#include "views/options/BufferSizeDialog.h"
#include "views/options/CommunityTab.h"
#include "views/options/DelayCompensationDialog.h"
#include "views/options/GeneralTab.h"
#include "views/options/HostSyncViewer.h"
#include "views/options/IOTab.h"
#include "views/options/ImagerTab.h"
#include "views/options/ModuleTabs.h"
#include "views/options/OptionsPlugin.h"
#include "views/options/PelluxOptionsTab.h"
#include "views/options/SpectrumTab.h"

namespace UI::Dialog {

namespace {

// The button captions BuildLayout asks for; the product's buttons show their own words.
constexpr const char* kOKCaption = "OK";
constexpr const char* kCancelCaption = "Cancel";
constexpr const char* kResetCaption = "Reset";
constexpr const char* kHelpCaption = "?";

Window* NewPlainWindow(Frame* frame, Window* parent, const char* name)
{
    auto* window = new Window(frame, parent, String(name));
    window->SetDesignerMode(0);
    return window;
}

}  // namespace

OptionBase::OptionBase(Frame* frame, const String& name, int style, Util::ConfigFile* settings)
    : Base(frame, name, String(""), style), settings_(settings)
{
}

OptionBase::~OptionBase() = default;

// Without a canvas or font the text counts as 0 and the border width alone remains. The cast cuts
// toward zero, so half is added first, or subtracted for a negative sum: a text of 41 with a
// border of 30.5 gives 71.5, then 72.
int32_t OptionBase::TabButtonWidth(const String& caption) const
{
    Canvas* canvas = GetCanvas();
    Font* font = canvas != nullptr ? canvas->GetFont() : nullptr;
    const float text = font != nullptr ? static_cast<float>(font->GetTextWidth(caption, 1.0f)) : 0.0f;
    const float sum = text + tabBorderWidth_;
    return static_cast<int32_t>(sum < 0.0f ? sum - 0.5f : sum + 0.5f);
}

// Needs the finished object, because it calls the subclass's virtual hooks, three of them pure.
// The order matters: the stack and tab parent come before CreateTabs, since AddTab does nothing
// without a stack, and the layout comes after the controls it finds by name.
void OptionBase::BuildLayout()
{
    if (Signal<>* changed =
            GetAddedPropertySignal(AddFloatProperty(String(kTabBorderWidthProperty), "Float", tabBorderWidth_)))
        changed->Connect(*this, [this] { OnTabBorderWidthChanged(); });
    // A value the style sheet gives wins over the default.
    tabBorderWidth_ = GetFloatProperty(String(kTabBorderWidthProperty)).value_or(tabBorderWidth_);

    Frame* const frame = GetFrame();
    tabParent_ = NewPlainWindow(frame, this, kTabParentName);
    GetContentRoots().push_back(tabParent_);
    tabStack_ = new WindowStack(frame, this, String(kTabStackName));

    okButton_ = CreateButton(frame, this, String(kOKButtonName), String(kOKCaption));
    cancelButton_ = CreateButton(frame, this, String(kCancelButtonName), String(kCancelCaption));
    resetButton_ = CreateButton(frame, this, String(kResetButtonName), String(kResetCaption));
    helpButton_ = CreateButton(frame, this, String(kHelpButtonName), String(kHelpCaption));
    // The cast skips a button that is null or no PushButton. Calling through the member pointer
    // still dispatches virtually, so OK and Cancel reach a subclass's OnAccept and OnCancel.
    const auto onClick = [this](Window* button, void (OptionBase::*action)()) {
        if (auto* push = dynamic_cast<PushButton*>(button))
            push->GetClickedSignal().Connect(*this, [this, action] { (this->*action)(); });
    };
    onClick(okButton_, &OptionBase::OnAccept);
    onClick(cancelButton_, &OptionBase::OnCancel);
    onClick(resetButton_, &OptionBase::ResetCurrentTab);
    onClick(helpButton_, &OptionBase::RequestHelp);

    versionText_ = new Text(frame, this, String(kVersionTextName), GetVersionText());
    versionText_->SetDesignerMode(0);
    versionText_->SetEnabled(true);

    CreateTabs();
    AfterTabsCreated();

    // A reference, not a copy: what the pages append goes straight into the dialog's own list of
    // content roots, which already holds the tab parent and the pages.
    std::vector<Window*>& exclusions = GetContentRoots();
    for (OptionTab::Base* page : pages_)
        page->AddFadeExclusions(exclusions);
    // Reaches just the pages added by now; a page added later would not set modified_. The flag
    // records that a parameter changed, whatever the source, and setting the value back by hand
    // does not clear it.
    for (OptionTab::Base* page : pages_) {
        for (const OptionTab::BoundParam& bound : page->GetBoundParams()) {
            std::visit([this](auto* param) { param->GetSignal().Connect(*this, [this](auto&) { modified_ = true; }); },
                       bound);
        }
    }

    const String layout = LayoutName();
    LoadLayout(layout.IsEmpty() ? String(kLayoutName) : layout);
    for (Window* button : {cancelButton_, resetButton_, helpButton_})
        if (button != nullptr)
            PlaceAbove(button, nullptr);

    // The set of pages depends on the configuration, so a remembered index may have no page here:
    // a stored 7 with five pages falls back to 0.
    uint32_t stored = settings_ != nullptr ? settings_->GetUInt(String(kLastTabSetting), 0) : 0;
    if (stored >= pages_.size())
        stored = 0;
    // Set directly instead of through SelectTab, which would return early for tab 0, the initial
    // value, and show nothing; it would also write the setting again.
    currentTab_ = stored;
    tabStack_->ShowWindowById(currentTab_);
    UpdateTabButtons();

    AfterLayoutBuilt();
}

// Keeps pages_, tabButtons_ and the stack's ids in step: the new page's index is the size of
// pages_ before the push. Does nothing for a null page or before BuildLayout has made the stack.
void OptionBase::AddTab(OptionTab::Base* page, std::optional<Size> size)
{
    if (page == nullptr || tabStack_ == nullptr)
        return;
    const Size fixed = size.value_or(kDefaultPageSize);
    page->SetSize(fixed.width, fixed.height);

    const String& caption = page->GetTabName();
    Tab* const button = CreateTabButton(GetFrame(), tabParent_, page->GetTabButtonName(), caption);
    // x2 is a button's last column, so each further button starts eight columns inside the one
    // before: a first button 100 wide ends at 99 and the second starts at 92. Option::Layout later
    // sets them edge to edge.
    const int32_t x = tabButtons_.empty() ? 0 : tabButtons_.back()->GetBounds().x2 - 7;
    button->SetWidth(TabButtonWidth(caption));
    button->SetBounds(x, 0, button->GetWidth(), button->GetHeight());
    const Rect& parent = tabParent_->GetBounds();
    // The tab parent grows with its last button: ending at 99 with the parent at x 0, it becomes
    // 99 + 5 + 1 = 105 wide.
    tabParent_->SetBounds(parent.x1, parent.y1, button->GetBounds().x2 + 5 - parent.x1 + 1, tabParent_->GetHeight());

    // Captured by value, so the button keeps its own page's index while pages_ grows.
    const auto index = static_cast<uint32_t>(pages_.size());
    button->GetClickedSignal().Connect(*this, [this, index] { SelectTab(index); });
    tabButtons_.push_back(button);
    tabStack_->AddWindow(page, index);
    pages_.push_back(page);

    page->helpRequested.Connect(*this, [this](unsigned int& topic) { HelpRequested().Emit(topic); });
    GetContentRoots().push_back(page);
    UpdateTabButtons();
}

// The early return for the current index also spares the focus chain and the settings store a
// needless update.
void OptionBase::SelectTab(uint32_t index)
{
    if (index >= pages_.size() || index == currentTab_)
        return;
    currentTab_ = index;
    tabStack_->ShowWindowById(index);
    UpdateTabButtons();
    // Must follow the change of currentTab_, because GetFocusChain takes the controls of the
    // current page; otherwise the keyboard would still walk the page just left.
    if (FrameFocus* focus = FrameFocus::Of(GetFrame())) {
        std::vector<Window*> chain;
        GetFocusChain(chain);
        focus->SetFocusChain(chain);
    }
    if (settings_ != nullptr)
        settings_->SetUInt(String(kLastTabSetting), index);
}

void OptionBase::UpdateTabButtons()
{
    for (size_t i = 0; i < tabButtons_.size(); ++i)
        tabButtons_[i]->SetSelected(i == currentTab_);
}

// Keeps the old width when the property has no value. It changes widths but not positions, so the
// buttons' x values wait for a layout pass.
void OptionBase::OnTabBorderWidthChanged()
{
    tabBorderWidth_ = GetFloatProperty(String(kTabBorderWidthProperty)).value_or(tabBorderWidth_);
    for (size_t i = 0; i < tabButtons_.size() && i < pages_.size(); ++i) {
        const int32_t width = TabButtonWidth(pages_[i]->GetTabName());
        if (width != tabButtons_[i]->GetWidth())
            tabButtons_[i]->SetWidth(width);
    }
}

OptionTab::Base* OptionBase::CurrentPage() const
{
    return currentTab_ < pages_.size() ? pages_[currentTab_] : nullptr;
}

void OptionBase::ResetCurrentTab()
{
    if (OptionTab::Base* page = CurrentPage())
        page->ResetToDefaults();
}

void OptionBase::RequestHelp()
{
    if (OptionTab::Base* page = CurrentPage())
        HelpRequested().Emit(static_cast<unsigned int>(page->GetHelpTopic()));
}

void OptionBase::RestoreEveryPage()
{
    for (OptionTab::Base* page : pages_)
        page->RestoreSnapshot();
}

void OptionBase::Layout()
{
    if (tabStack_ != nullptr)
        tabStack_->SetBounds(0, 0, GetWidth(), GetHeight());
    Base::Layout();
}

// Appends to the chain without clearing it: tab buttons, the current page's controls, then Help,
// Reset, Cancel and OK.
void OptionBase::GetFocusChain(std::vector<Window*>& chain)
{
    chain.insert(chain.end(), tabButtons_.begin(), tabButtons_.end());
    if (OptionTab::Base* page = CurrentPage())
        page->AppendFocusControls(chain);
    for (Window* button : {helpButton_, resetButton_, cancelButton_, okButton_})
        if (button != nullptr)
            chain.push_back(button);
}

bool OptionBase::OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat)
{
    const auto count = static_cast<uint32_t>(pages_.size());
    // The count test guards the modulo below against zero pages. With a single page the key is
    // still consumed, though SelectTab finds nothing to change.
    if ((modifiers & FrameCodes::kCtrl) != 0 && count != 0 && (key == kPageUpKey || key == kPageDownKey)) {
        // Adding count before subtracting 1 keeps the unsigned sum from wrapping below zero: with
        // five tabs, Page Up on tab 0 gives (0 + 5 - 1) % 5 = 4, and Page Down on tab 4 gives 5 %
        // 5 = 0.
        SelectTab(key == kPageUpKey ? (currentTab_ + count - 1) % count : (currentTab_ + 1) % count);
        return true;
    }
    return Base::OnKeyDown(key, modifiers, repeat);
}

void OptionBase::OnAccept()
{
    Close(false);
    // Emitted after the dialog has closed but before the flag is cleared, so a listener can still
    // read IsModified as true.
    if (modified_)
        OptionsChanged.Emit();
    modified_ = false;
}

void OptionBase::OnCancel()
{
    RestoreEveryPage();
    Close(false);
    // Cleared last, because writing the snapshots back can change bound parameters and so set the
    // flag again through the connections made in BuildLayout.
    modified_ = false;
}

// Takes in the hidden pages too, since the user may edit several tabs in one showing and Cancel
// restores them all.
void OptionBase::OnShown()
{
    for (OptionTab::Base* page : pages_)
        page->SnapshotValues();
}

void OptionBase::AnimateExtrasIn(int tag, uint32_t duration, uint32_t after)
{
    if (OptionTab::Base* page = CurrentPage())
        page->OnDialogShowAnimation(tag, duration, after);
}

void OptionBase::AnimateExtrasOut(int tag, uint32_t duration, uint32_t after)
{
    if (OptionTab::Base* page = CurrentPage())
        page->OnDialogCloseAnimation(tag, duration, after);
}

// Unlike the two methods above, this tells every page, so one that was current when an animation
// began hears of its end even if another tab has been selected since.
void OptionBase::AfterClose(int tag, uint32_t duration, uint32_t after)
{
    for (OptionTab::Base* page : pages_)
        page->OnDialogAnimationEnd(tag, duration, after);
}

// Leaves the pages to BuildLayout, so general_ stays null until CreateTabs has run, and
// hostWindow_ until SetHostWindow.
Option::Option(Frame* frame, Window* parent, DSP::DSPSetBase* dspSet, Util::ConfigFile* settings,
               const String& versionText, const OptionConfig& config, OptionsPlugin* plugin)
    : OptionBase(frame, String("Option"), kStyle, settings), plugin_(plugin), dspSet_(dspSet),
      versionText_(versionText), config_(config)
{
    if (parent != nullptr)
        Window::SetParent(this, parent);
    // Until a host window is set, the handler returns false and leaves the command unhandled.
    if (Canvas* canvas = GetCanvas())
        ConnectAdaptedSlot(canvas->GetCommandManager().AddCommand(String(kLaunchCommand)), *this,
                           [this](Command::CommandInvocation& invocation) { return ToggleToolWindow(invocation); });

    disableOverlay_ = new Box(frame, this, String(kDisableOverlayName));
    disableOverlay_->SetDesignerMode(0);
    for (const char* save : {"SaveWidth", "SaveHeight", "SaveXPosition", "SaveYPosition"})
        disableOverlay_->AssignBoolProperty(save, true);
    // Same rule as in OnEnabledChanged: the overlay shows while the dialog is disabled.
    disableOverlay_->SetVisible(!IsEnabled());

    BindAssistantDisable(GetFrameKeys(), this);
}

// The launch command was added in the constructor and the options command in CreateTabs. Both
// handlers capture this, so neither may outlast the dialog.
Option::~Option()
{
    if (Canvas* canvas = GetCanvas()) {
        canvas->GetCommandManager().RemoveCommand(String(kLaunchCommand));
        canvas->GetCommandManager().RemoveCommand(String(kOptionsCommand));
    }
}

// Needs a non-null page and an existing tab stack: back() must be the button that AddTab has just
// pushed.
void Option::AddPage(OptionTab::Base* page)
{
    AddTab(page);
    page->SetDesignerMode(kPageDesignLevel);
    GetTabButtons().back()->SetDesignerMode(kPageDesignLevel);
}

// The order of the AddPage calls fixes the tab indices, and with them what the stored tab and a
// launch command's tab mean. General is always 0 and Spectrum 1. With just the equalizer and
// community flags set, the equalizer page is 2, I/O 3 and the community page 4; with the whole
// suite, I/O moves to 7.
void Option::CreateTabs()
{
    Frame* const frame = GetFrame();
    // Null without a DSP set; the pages are created all the same and receive the null element.
    const auto element = [this](const char* name) -> DSP::Element* {
        return dspSet_ != nullptr ? dspSet_->FindElement(String(name)) : nullptr;
    };
    const auto flag = [this](std::size_t place) { return config_.flags[place]; };
    // The whole-suite flag stands in for each of the five module flags, but not for the community
    // page, which tests its own flag directly.
    const auto module = [&flag](std::size_t place) { return flag(place) || flag(OptionConfig::kWholeSuite); };

    OptionTab::GeneralTabConfig general;
    general.plugin = plugin_;
    general.presetWindow = config_.presetBrowser;
    general.context = config_.context;
    general.setOpacity = config_.setOpacity;
    general.opacityTracker = config_.opacityTracker;
    // With the flag set and a plug-in present, the key counts as given whatever the plug-in
    // returns. Without a plug-in the configuration's key is used, and the product name stays at
    // its default.
    if (flag(OptionConfig::kProductNames) && plugin_ != nullptr) {
        general.analyticsKey = plugin_->GetAnalyticsSettingsKey();
        general.analyticsKeyGiven = true;
        general.productName = plugin_->GetProductName();
    } else {
        general.analyticsKey = config_.analyticsKey;
        general.analyticsKeyGiven = config_.analyticsKeyGiven;
    }
    general_ = new OptionTab::General(frame, this, element("Global"), general);
    // Closes the dialog but does not request the tool window's close; that is left to whoever
    // listens to CloseRequest.
    general_->closeRequest.Connect(*this, [this] {
        Close(false);
        CloseRequest.Emit();
    });
    AddPage(general_);

    auto* spectrum = new OptionTab::Spectrum(frame, this, element("Spectrum"));
    AddPage(spectrum);

    DSP::Element* const spectrumState = element("SpectrumState");
    if (module(OptionConfig::kEqualizer))
        AddPage(new OptionTab::EQTab(frame, this, element("Equalizer"), element("Post Equalizer"), spectrumState));
    if (module(OptionConfig::kDynamics))
        AddPage(new OptionTab::DynamicsTab(frame, this, element("Dynamics")));
    if (module(OptionConfig::kImager))
        AddPage(new OptionTab::ImagerTab(frame, this, element("Stereo Imager"), element("AudioStreamer"),
                                         flag(OptionConfig::kProductNames)));
    if (module(OptionConfig::kDynamicEQ))
        AddPage(new OptionTab::DynamicEQTab(frame, this, element("Dynamic EQ"), spectrumState));
    if (module(OptionConfig::kExciter))
        AddPage(new OptionTab::ExciterTab(frame, this, element("Exciter")));

    // A layout without the switch leaves the remaining pages to be built all the same.
    for (std::size_t place : OptionConfig::kNoSpectrumFill) {
        if (!flag(place))
            continue;
        if (Window* fill = spectrum->FindChild(String(kFillSpectrumName)))
            fill->Hide();
        // One set flag is enough: with places 7 and 9 both set, the switch is hidden at 7 and the
        // loop ends.
        break;
    }

    AddPage(
        new OptionTab::IOTab(frame, this, String("I/O"), element("Level Meter Input"), element("Level Meter Output")));
    if (flag(OptionConfig::kCommunity))
        AddPage(new OptionTab::CommunityTab(frame, this, String("Social"), config_.communityAddress));

    if (Canvas* canvas = GetCanvas())
        ConnectAdaptedSlot(
            canvas->GetCommandManager().AddCommand(String(kOptionsCommand), {String(kOptionsCommandText), true}), *this,
            [this](Command::CommandInvocation&) { return RunOptionsCommand(); });
}

// Runs before the layout is loaded, so the palette's first colours are in place by then. The
// version text already exists, which OnPaletteChanged relies on to colour it.
void Option::AfterTabsCreated()
{
    darkBackground_ = Image::Create(String(kDarkBackground));
    lightBackground_ = Image::Create(String(kLightBackground));
    OnPaletteChanged();
    GetCaptionLine()->Hide();
}

// Looks the caption up among the four that BuildLayout passes, so the "?" button comes out reading
// "Help". Other captions keep their own words and get the type kNone.
Window* Option::CreateButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    struct Common {
        const char* asked;
        const char* shown;
        int type;
    };
    static constexpr Common kCommon[] = {
        {kOKCaption, "OK", PelluxPushButton::kOk},
        {kCancelCaption, "Cancel", PelluxPushButton::kCancel},
        {kHelpCaption, "Help", PelluxPushButton::kHelp},
        {kResetCaption, "Reset", PelluxPushButton::kReset},
    };
    for (const Common& common : kCommon)
        if (caption == String(common.asked))
            return new PelluxPushButton(frame, parent, name, String(common.shown), common.type);
    return new PelluxPushButton(frame, parent, name, caption, PelluxPushButton::kNone);
}

Tab* Option::CreateTabButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    return new PelluxOptionsTab(frame, parent, name, caption);
}

// The order gives the two tones: the light image from the top, then the dark one from row 38 down
// over it, then the dialog's content. An image that is missing is skipped.
void Option::Paint(DrawContext& dc)
{
    if (lightBackground_)
        dc.DrawImage(*lightBackground_, Point(0, 0), GetEffectiveAlpha());
    if (darkBackground_)
        dc.DrawImage(*darkBackground_, Point(0, kTabBarHeight), GetEffectiveAlpha());
    OptionBase::Paint(dc);
}

void Option::OnEnabledChanged(bool enabled)
{
    OptionBase::OnEnabledChanged(enabled);
    // The overlay is null until the constructor has made it, and the enabled state may change
    // before that.
    if (disableOverlay_ == nullptr)
        return;
    disableOverlay_->SetVisible(!enabled);
    PlaceAbove(disableOverlay_, nullptr);
}

void Option::OnPaletteChanged()
{
    // A name the palette lacks yields 0.
    const auto entry = [this](const char* name) { return GetPaletteColor(String(name)).value_or(0u); };
    const uint32_t grey = entry("DialogGreyButtons");
    for (Window* window :
         std::initializer_list<Window*>{GetBorderBox(), GetTopBox(), GetCaptionText(), GetCaptionLine()})
        window->SetColorProperty(grey);
    // The top byte is forced to full: 0x00202020 becomes 0xFF202020, and a missing entry becomes
    // opaque black. The box itself then gets alpha 0, while the visible background is drawn in
    // Paint.
    GetInteriorBox()->SetColorProperty(entry("DialogBackgroundColor") | 0xFF000000u);
    GetInteriorBox()->SetAlpha(0);
    // The first colours come before the layout, whose own colour of the text then shows until
    // the palette changes.
    if (Text* version = GetVersionTextWindow()) {
        if (versionColorGiven_)
            version->SetColorProperty(entry("PelluxLightGrey"));
        else
            version->AssignUIntProperty("Color", entry("PelluxLightGrey"));
        // Set once the version text has had its first colour, so that later palette changes go
        // through SetColorProperty.
        versionColorGiven_ = true;
    }
}

void Option::Layout()
{
    // Lines the buttons up without overlap: widths of 80 and 95 give columns 0 to 79 and 80 to
    // 174.
    int32_t x = 0;
    for (Tab* button : GetTabButtons()) {
        button->SetHeight(kTabButtonHeight);
        button->SetBounds(x, 0, button->GetWidth(), button->GetHeight());
        x = button->GetBounds().x2 + 1;
    }
    if (WindowStack* stack = GetTabStack())
        for (OptionTab::Base* page : GetPages())
            page->SetSize(stack->GetWidth(), stack->GetHeight());
    // Base is the dialog base class, so OptionBase::Layout is bypassed and the stack is not
    // stretched over the whole dialog; the pages follow the stack's own size above.
    Base::Layout();
    if (disableOverlay_ != nullptr)
        disableOverlay_->SetBounds(0, 0, GetWidth(), GetHeight());
}

// Does not go through OptionBase::OnAccept, so OK here neither emits OptionsChanged nor clears
// modified_. The edits are already in the parameters.
void Option::OnAccept()
{
    Close(false);
    CloseToolWindow();
}

void Option::OnCancel()
{
    // Restores while the dialog is still open, so listeners told of the closing already find the
    // old values.
    RestoreEveryPage();
    CloseToolWindow();
}

// Every call with a host adds another Closing handler, so a second call with the same host would
// run the closing steps twice.
void Option::SetHostWindow(Native::HostWindow* host, Win::HWND forwardTarget)
{
    hostWindow_ = host;
    forwardTarget_ = forwardTarget;
    if (host == nullptr)
        return;
    // The window's own close control keeps the values, as OK does: the dialog closes with it, so
    // that the next opening takes a new snapshot and its Cancel undoes only that showing's edits.
    host->Closing.Connect(*this, [this](Native::HostWindow*) {
        Close(false);
        CloseGeneralHostDialogs();
        GetVisibilitySignal().Emit(false);
    });
}

// The pointer is set from SetHostWindow on, open or not, so the native handle has to tell whether
// a window exists.
bool Option::IsOpen() const
{
    return hostWindow_ != nullptr && hostWindow_->GetNativeHandle() != nullptr && !hostWindow_->IsClosePending();
}

// Without a plug-in, or with an empty display name, the placeholder in the family title is filled
// with 9.
String Option::ToolWindowTitle() const
{
    if (plugin_ != nullptr) {
        const String name = plugin_->GetProductDisplayName();
        if (!name.IsEmpty())
            return name + " Options";
    }
    return String("Pellux %1 Options").Arg(static_cast<int32_t>(9));
}

void Option::OpenToolWindow(uint32_t tab)
{
    if (hostWindow_ == nullptr)
        return;
    // Filled in before the rectangle is computed, because the same options serve both the
    // conversion from client to window size and the opening itself.
    Native::HostWindowOptions options;
    options.toolWindow = true;
    options.resizable = false;
    options.minimizeBox = false;
    options.maximizeBox = false;
    // The window's size in the display's pixels: the editor's display scale is the window's.
    const Rect client = Rect::FromPointAndSize(Point(0, 0), hostWindow_->PixelSize(Size(kWidth, kHeight)));
    const Rect rect = Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(client, false, options,
                                                                                   String("OptionsToolWindow"));
    // Where the user left it; the first time beside the editor, which it must not cover.
    hostWindow_->Open(nullptr, ToolWindowTitle(), Native::PlaceBesideOwner(forwardTarget_, rect), true, options, true,
                      forwardTarget_);
    if (FrameSurface* frame = FrameSurface::Of(hostWindow_->GetFrame()))
        frame->SetPaintEnabled(true);

    if (auto* native = dynamic_cast<Native::HostWindowWindows*>(GetFrameHostWindow())) {
        native->SetUnhandledKeyForwarding(0, Native::PostsForwardedKeys(hostExecutableName_));
        native->SetUnhandledKeyTarget(forwardTarget_);
    }
    hostWindow_->RaiseToTop(true, true);
    // Activated, it takes the keyboard, as an activated window does on the target platform: the
    // dialog's keys (Escape, the tab keys) and the editor's commands reach it from the first key.
    if (hostWindow_->GetNativeHandle() != nullptr)
        Win::SetFocus(hostWindow_->GetNativeHandle());

    // Selected before Show, so the dialog appears on the requested page. A real change of tab is
    // also stored: if 3 was remembered and the options command opens tab 0, the setting then holds
    // 0. The visibility signal comes last, when the dialog is already shown.
    SelectTab(tab);
    Show(false);
    GetVisibilitySignal().Emit(true);
}

void Option::CloseGeneralHostDialogs()
{
    if (general_ == nullptr || plugin_ == nullptr)
        return;
    // ToggleHostDialog works both ways, so the visibility test is essential: toggling a hidden
    // dialog would open it.
    for (Base* dialog : std::initializer_list<Base*>{general_->GetDelayCompensationDialog(),
                                                     general_->GetBufferSizeDialog(), general_->GetHostSyncDialog()})
        if (dialog != nullptr && dialog->IsVisible())
            general_->ToggleHostDialog(dialog);
}

void Option::CloseToolWindow()
{
    Close(false);
    GetVisibilitySignal().Emit(false);
    CloseGeneralHostDialogs();
    // The same test as IsOpen, so a repeated call, or one made while the window is already
    // closing, does not request a second close.
    if (hostWindow_ != nullptr && hostWindow_->GetNativeHandle() != nullptr && !hostWindow_->IsClosePending())
        hostWindow_->RequestClose();
}

// An open window is closed whatever tab the command names. An invocation of another type returns
// false and changes nothing.
bool Option::ToggleToolWindow(Command::CommandInvocation& invocation)
{
    const auto* launch = dynamic_cast<Command::LaunchOptionsCommand*>(&invocation);
    if (launch == nullptr || hostWindow_ == nullptr)
        return false;
    if (hostWindow_->GetNativeHandle() != nullptr)
        CloseToolWindow();
    else
        OpenToolWindow(launch->tab);
    return true;
}

// Goes through the launch command and so toggles as well: choosing Options while the tool window
// is open closes it. It reports the command as handled even when no host window is set.
bool Option::RunOptionsCommand()
{
    Command::LaunchOptionsCommand launch(String(kLaunchCommand), this, 0);
    HandleCommand(launch);
    return true;
}

}  // namespace UI::Dialog
