#include "ui/canvas/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamConfigFileStorage.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/canvas/CanvasStyleSheet.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameTool.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/core/WindowRef.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/FreeTypeFontFaceCache.h"
#include "ui/graphics/InstalledFonts.h"
#include "ui/graphics/RenderedTextCache.h"
#include "ui/graphics/StringWidthCache.h"
#include "ui/palette/Palette.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace UI {

namespace {

// Looked up as the canvas's fonts are: the id, else 0; an empty entry is kept under a missing 0.
Font* FindFont(std::map<int32_t, std::shared_ptr<Font>>& table, std::optional<int32_t> id)
{
    if (table.empty())
        return nullptr;
    const auto found = table.find(id.value_or(0));
    if (found != table.end())
        return found->second.get();
    return table[0].get();
}

struct FallbackFamilies {
    const char* family;
    const char* fallbackFamily;
};
// Fallback sets 0 to 2: scripts the editor's own font lacks.
constexpr std::array<FallbackFamilies, 3> kFallbackFamilies{{
    {"Arial Unicode MS", "Arial"},
    {"New Gulim", "Arial"},
    {"Microsoft JhengHei", "Arial"},
}};
constexpr float kFallbackFontSize = 12.0f;

// Registered while the library loads, before any canvas exists.
const CanvasMessages& canvasMessagesAtLoad = RegisterCanvasMessages();

CanvasToolCreators& InstalledToolCreators()
{
    static CanvasToolCreators creators;
    return creators;
}

// Whether the frame's tool (the designer, where one is installed) has it now.
bool ToolIsOn(const Frame& frame)
{
    const FrameTool* const tool = frame.GetTool();
    return tool != nullptr && tool->IsOn();
}

// A frame of the canvas's own windows: the tool leaves it alone.
void ExcludeFromTool(Frame& frame)
{
    if (FrameTool* const tool = frame.GetTool())
        tool->SetExcluded(true);
}

}  // namespace

void Canvas::SetToolCreators(CanvasToolCreators creators)
{
    InstalledToolCreators() = std::move(creators);
}

const CanvasToolCreators& Canvas::GetToolCreators()
{
    return InstalledToolCreators();
}

const CanvasMessages& RegisterCanvasMessages()
{
    static const CanvasMessages messages{Win::RegisterWindowMessageA("Tavrion_WM_QX_CANVAS_UPDATE"),
                                         Win::RegisterWindowMessageA("Tavrion_WM_QX_CANVAS_SYNC_ACCESSIBILITY_TREE")};
    return messages;
}

Canvas::Canvas(const String& name, int32_t versionNumber, const String& layoutFolder,
               const LayoutCacheSettings& cacheSettings, Util::ResourceArchive* archive)
    : styleSheet_(std::make_shared<Util::StyleSheet>()), palette_(std::make_shared<Palette>()),
      layoutFolder_(layoutFolder), name_(name), versionNumber_(versionNumber), cacheSettings_(cacheSettings)
{
    (void)canvasMessagesAtLoad;
    // Every font of the editor is made on a canvas: its families are looked up in the machine's
    // installed-fonts list, which the graphics fill.
    RegisterInstalledFonts();
    if (archive != nullptr)
        archive_ = archive;
    if (!name_.IsEmpty()) {
        forceSystemFontRenderer_ = Util::ConfigFile(kSettingsKey).GetBool(kForceSystemFontRendererValue, false);
        textWidthCacheEnabled_ = cacheSettings_.enabled && !forceSystemFontRenderer_;
        settings_ = std::make_shared<Util::ConfigFile>(kSettingsKey);
        overrideSetting_ = std::make_unique<Controller::StringParamConfigFile>(
            settings_, String("%1.%2").Arg(kResourceOverrideValue).Arg(name_),
            Controller::ParamConfigFileStorage<String>::kWriteEveryChange, String(""));
        overrideSetting_->GetSignal().Connect(*this, [this](String& text) { SetOverrideFolderFromSetting(text); });
        SetOverrideFolderFromSetting(overrideSetting_->GetValue());
    }
    // A forced system renderer measures without font files, whose stamps keep saved widths valid.
    if (textWidthCacheEnabled_) {
        const bool persistent = cacheSettings_.folder.has_value();
        stringWidthCache_ = std::make_shared<StringWidthCache>(
            this, persistent ? FilePath(*cacheSettings_.folder) : FilePath(), persistent);
        stringWidthCache_->Load();
    }
    AddCanvasTypes(serializer_);
    serializer_.SetContext<Controller::KeyValueCoding*>(this);
    CreateStyleSheet();
    fontCreator_ = [this](const String& family, const String& fallbackFamily, float size) {
        FontDescription description(family, size);
        description.fallbackFamily = fallbackFamily;
        return std::make_shared<Font>(this, description);
    };
    focusIndicatorFactory_ = [this](Frame* frame) -> FocusIndicatorBase* {
        const BasicWindowCreators::FocusIndicatorCreator& create = basicWindowCreators_.focusIndicator;
        return create ? create(frame, nullptr) : nullptr;
    };
}

Canvas::Canvas(const String& layoutFolder) : Canvas(String(), 0, layoutFolder, LayoutCacheSettings{})
{
}

FreeTypeFontFaceCache& Canvas::GetFontFaceCache()
{
    if (!faceCache_)
        faceCache_ = std::make_shared<FreeTypeFontFaceCache>();
    return *faceCache_;
}

Canvas::~Canvas()
{
    // Its windows may reach the canvas while they go.
    holdingFrame_.reset();
    // Design objects may keep the panel a little longer: it must not reach its window then.
    if (designAid_ && InstalledToolCreators().releaseDesignAid)
        InstalledToolCreators().releaseDesignAid(*designAid_);
    designAid_.reset();
    preTickHook = nullptr;
    tickTimer_.reset();
    timers_.clear();
    // The auxiliary host windows delete their frames, which leave this canvas.
    paletteEditorHost_.reset();
    designAidHost_.reset();
    // The tip window goes with its frame: nothing may reach the host window being destroyed.
    toolTipHostFrame_ = nullptr;
    toolTip_ = ToolTipState();
    toolTipHost_.reset();
    // The setting's signal is tracked by the canvas; it goes before anything it could reach.
    ResetTracking();
    overrideSetting_.reset();
}

void Canvas::PopPaintWindow(Window* window)
{
    if (!paintStack_.empty() && paintStack_.back() == window)
        paintStack_.pop_back();
}

void Canvas::AddFrame(Frame* frame)
{
    if (frame != nullptr && std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
        frames_.push_back(frame);
}

void Canvas::RemoveFrame(Frame* frame)
{
    frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
    if (activeFrame_ == frame)
        activeFrame_ = nullptr;
    if (keyFrame_ == frame)
        keyFrame_ = nullptr;
    if (mainFrame_ == frame)
        mainFrame_ = nullptr;
}

void Canvas::SetDisplayScale(float scale)
{
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return;
    displayScale_ = scale;
    // A window a scale change closes or makes (a relayout's) changes the list: a copy is walked,
    // and a frame gone meanwhile is passed over.
    for (Frame* frame : std::vector<Frame*>(frames_)) {
        if (std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
            continue;
        if (Native::HostWindow* host = frame->GetHostWindow())
            host->FollowDisplayScale(scale);
    }
}

boost::any Canvas::ValueForKey(const String& key)
{
    const auto found = children_.find(key);
    if (found != children_.end())
        return found->second;
    return keyValueRoot_ != nullptr ? keyValueRoot_->ValueForKey(key) : boost::any();
}

std::set<String> Canvas::AllKeys()
{
    std::set<String> keys;
    for (const auto& child : children_)
        keys.insert(child.first);
    return keys;
}

void Canvas::AddKeyValueCodingChild(const String& key, boost::any value)
{
    children_.try_emplace(key, std::move(value));
}

void Canvas::SetHoldingFrame(std::unique_ptr<Frame> frame)
{
    holdingFrame_ = std::move(frame);
}

String Canvas::ResourceOverrideFolderText(const std::optional<String>& folder)
{
    if (!folder)
        return String("");
    std::string text = std::filesystem::path(folder->Bytes()).lexically_normal().generic_string();
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    text += '/';
    std::replace(text.begin(), text.end(), '/', '\\');
    return String(std::move(text));
}

void Canvas::SetOverrideFolderFromSetting(const String& text)
{
    archive_->SetOverrideFolder(text);
}

void Canvas::CreateStyleSheet()
{
    ReadStyleSheet();
}

bool Canvas::ReadStyleSheet()
{
    return FillStyleSheetFromArchive(*styleSheet_, serializer_, *archive_);
}

void Canvas::LoadStyleSheet()
{
    ReadStyleSheet();
    for (Frame* frame : std::vector<Frame*>(frames_)) {
        for (Window* top : std::vector<Window*>(frame->GetTopLevelWindows())) {
            ApplyToWindowTree(top, [](Window* window) {
                window->UpdatePropertiesFromStyleSheet();
                return Window::TraversalControl::Descend;
            });
        }
    }
}

std::optional<uint8_t> Canvas::GetPaletteAlpha(const String& name) const
{
    return palette_ ? palette_->GetAlpha(name) : std::nullopt;
}

std::optional<bool> Canvas::GetPaletteBool(const String& name) const
{
    return palette_ ? palette_->GetBool(name) : std::nullopt;
}

std::optional<int32_t> Canvas::GetPaletteInt(const String& name) const
{
    return palette_ ? palette_->GetInt(name) : std::nullopt;
}

void Canvas::SetPaletteBool(const String& name, std::optional<bool> value)
{
    if (palette_)
        palette_->SetBool(name, value);
}

void Canvas::SetPaletteInt(const String& name, std::optional<int32_t> value)
{
    if (palette_)
        palette_->SetInt(name, value);
}

void Canvas::GetPaletteColorNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->GetColorNames(names);
}

void Canvas::GetPaletteAlphaNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->GetAlphaNames(names);
}

void Canvas::GetPaletteIntNames(std::vector<String>& names) const
{
    if (palette_)
        palette_->GetIntNames(names);
}

void Canvas::UpdatePaletteColors()
{
    // A window's reaction may close a frame or a root window: walk copies, skip what has gone.
    for (Frame* frame : std::vector<Frame*>(frames_)) {
        if (std::find(frames_.begin(), frames_.end(), frame) == frames_.end())
            continue;
        for (const WindowRef& top : WindowRef::Of(frame->GetTopLevelWindows()))
            Window::UpdatePaletteColors(top.Get());
    }
}

Font* Canvas::GetFont(std::optional<int32_t> id)
{
    return FindFont(fonts_, id);
}

void Canvas::SetFont(int32_t id, std::shared_ptr<Font> font)
{
    fonts_[id] = std::move(font);
}

void Canvas::CreateFont(int32_t id, const FontDescription& description)
{
    SetFont(id, std::make_shared<Font>(this, description));
}

Font* Canvas::GetFallbackFont(std::optional<int32_t> index)
{
    if (index.value_or(0) >= 0)
        CreateFallbackFonts(static_cast<uint32_t>(index.value_or(0)));
    return FindFont(fallbackFonts_, index);
}

void Canvas::SetFallbackFont(int32_t index, std::shared_ptr<Font> font)
{
    fallbackFonts_[index] = std::move(font);
}

void Canvas::CreateFallbackFonts(uint32_t index)
{
    if (index >= kFallbackFamilies.size() || fallbackSetsMade_.test(index) || !fontCreator_)
        return;
    const FallbackFamilies& families = kFallbackFamilies[index];
    SetFallbackFont(static_cast<int32_t>(index),
                    fontCreator_(families.family, families.fallbackFamily, kFallbackFontSize));
    fallbackSetsMade_.set(index);
}

void Canvas::SetWindowTextCaching(Window* window, bool on)
{
    const auto found = std::find(textCachingWindows_.begin(), textCachingWindows_.end(), window);
    if (on && found == textCachingWindows_.end() && window != nullptr) {
        textCachingWindows_.push_back(window);
        GetRenderedTextCache().AddOwner(window, true);
    } else if (!on && found != textCachingWindows_.end()) {
        textCachingWindows_.erase(found);
        GetRenderedTextCache().AddOwner(window, false);
    }
}

RenderedTextCache& Canvas::GetRenderedTextCache()
{
    if (!renderedTextCache_)
        renderedTextCache_ = std::make_shared<RenderedTextCache>();
    return *renderedTextCache_;
}

}  // namespace UI

namespace UI {

// --- Focus indicator, tick, tool-tip state, design aid ---

void Canvas::StartTickTimer()
{
    if (!tickEnabled_)
        return;
    tickTimer_.reset();
    tickTimer_ = std::make_unique<SimpleTimer>(
        [this] {
            if (preTickHook) {
                if (inPreTickHook_)
                    return;
                inPreTickHook_ = true;
                preTickHook();
                inPreTickHook_ = false;
            }
            Tick();
        },
        tickIntervalMs_, false, uiGuard_, SimpleTimer::kNormalPriorityMode);
}

bool Canvas::IsTickTimerRunning() const
{
    return tickTimer_ != nullptr && tickTimer_->IsRunning();
}

void Canvas::Tick()
{
    // By index, the count read again each time: a tick's work may make or destroy frames.
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        Frame* const frame = frames_[i];
        frame->GetWindowAnimator().Tick();
        if (i < frames_.size() && frames_[i] == frame) {
            if (FrameTool* const tool = frame->GetTool())
                tool->UpdateOnState();
            frame->GetFocus().CheckFocusIndicatorTimeout();
        }
    }
    FireTimers();
    for (CanvasTimerRecord& record : timers_)
        record.armed = true;
    UpdateToolTip();
    UpdateDynamicHelp();
}

uint32_t Canvas::StartTimer(Window* window, uint32_t intervalMs, bool oneShot)
{
    // The records are sorted by id from 1: the first gap is the smallest free id.
    std::size_t position = 0;
    while (position < timers_.size() && timers_[position].id == position + 1)
        ++position;
    const auto id = static_cast<uint32_t>(position + 1);
    CanvasTimerRecord record;
    record.id = id;
    record.intervalMs = intervalMs;
    record.last = Win::GetTickCount();
    record.window = window;
    record.armed = !inTimerCallback_;
    record.oneShot = oneShot;
    if (window != nullptr && timerWindows_.insert(window).second) {
        window->GetDestroyedSignal().Connect(*this, [this, window] {
            timerWindows_.erase(window);
            for (std::size_t i = timers_.size(); i-- > 0;) {
                if (timers_[i].window == window)
                    RemoveTimerAt(i);
            }
        });
    }
    timers_.insert(timers_.begin() + static_cast<std::ptrdiff_t>(position), record);
    // The tick goes on with the records it was at.
    if (firing_ && position <= firingIndex_)
        ++firingIndex_;
    if (hasNext_ && position <= nextIndex_)
        ++nextIndex_;
    return id;
}

void Canvas::StopTimer(uint32_t id)
{
    const auto found =
        std::find_if(timers_.begin(), timers_.end(), [id](const CanvasTimerRecord& record) { return record.id == id; });
    if (found == timers_.end()) {
        // Worth a word in a debug build only: stopping twice is harmless.
        (void)String("Unknown timer ID %1").Arg(id);
        return;
    }
    RemoveTimerAt(static_cast<std::size_t>(found - timers_.begin()));
}

void Canvas::RemoveTimerAt(std::size_t index)
{
    if (firing_) {
        if (index == firingIndex_)
            firing_ = false;
        else if (index < firingIndex_)
            --firingIndex_;
    }
    if (hasNext_ && index < nextIndex_)
        --nextIndex_;
    timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Canvas::FireTimers()
{
    const uint32_t now = Win::GetTickCount();
    for (std::size_t i = 0; i < timers_.size();) {
        const CanvasTimerRecord& record = timers_[i];
        // Unsigned differences: a stamp just before the count wraps is due just after it.
        if (!record.armed || Win::TickWithin(record.last, now, record.intervalMs)) {
            ++i;
            continue;
        }
        firingIndex_ = static_cast<uint32_t>(i);
        firing_ = true;
        nextIndex_ = static_cast<uint32_t>(i + 1);
        hasNext_ = true;
        if (Window* const window = record.window; window != nullptr) {
            const bool outer = inTimerCallback_;
            inTimerCallback_ = true;
            window->OnTimer(record.id);
            inTimerCallback_ = outer;
        }
        // A timer that stopped itself (or went with its window) cleared the mark.
        if (firing_) {
            CanvasTimerRecord& fired = timers_[firingIndex_];
            fired.last = now;
            if (fired.oneShot)
                StopTimer(fired.id);
        }
        i = nextIndex_;
        firing_ = false;
        hasNext_ = false;
    }
}

namespace {

Frame* FindFrameUnderCursor(const std::vector<Frame*>& frames)
{
    Win::POINT cursor{};
    if (!Win::GetCursorPos(&cursor))
        cursor = Win::POINT{};
    const Win::HWND under = Native::PlatformSupportFactoryImpl::Get().WindowFromPoint(Point(cursor.x, cursor.y));
    if (under == nullptr)
        return nullptr;
    for (Frame* frame : frames) {
        if (frame->GetNativeHandle() == under)
            return frame;
    }
    return nullptr;
}

// The deepest visible window at the point (frame coordinates) with a help layout key, children
// first from the topmost.
Window* FindHelpWindow(Window* window, const Point& point)
{
    if (window == nullptr || !window->IsVisible() || !window->GetFrameRect().Contains(point))
        return nullptr;
    const std::vector<Window*>& children = window->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Window* found = FindHelpWindow(*it, point))
            return found;
    }
    const std::optional<String>& key = window->GetHelpLayoutKey();
    return key && !key->IsEmpty() ? window : nullptr;
}

// Whether a later visible sibling of the window, or of one of its ancestors, lies over the point.
bool IsCoveredBySibling(const Window* window, const Point& point)
{
    for (const Window* level = window; level->GetParent() != nullptr; level = level->GetParent()) {
        const std::vector<Window*>& siblings = level->GetParent()->GetChildren();
        auto it = std::find(siblings.begin(), siblings.end(), level);
        if (it == siblings.end())
            continue;
        for (++it; it != siblings.end(); ++it) {
            if ((*it)->IsVisibleOnScreen() && (*it)->GetVisibleFrameRect().Contains(point))
                return true;
        }
    }
    return false;
}

// The deepest window under the point (frame coordinates) that shows a tip or hides the tips of
// the windows under it; the window whose tip was just shown is passed over.
Window* FindToolTipWindow(Window* window, const Point& point, const Window* lastShown)
{
    if (window == nullptr || !window->GetFrameRect().Contains(point))
        return nullptr;
    const std::vector<Window*>& children = window->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!(*it)->IsVisible())
            continue;
        if (Window* found = FindToolTipWindow(*it, point, lastShown))
            return found;
    }
    if (window->BlocksMouseClicks())
        return window;
    if (window->HasToolTip() && window != lastShown && !IsCoveredBySibling(window, point))
        return window;
    return nullptr;
}

// The first hit of the search over the frame's visible root windows, topmost first; the focus
// indicator, always topmost, is left out.
template <typename Search>
Window* SearchRootWindows(Frame* frame, Search search)
{
    const std::vector<Window*> windows = frame->GetTopLevelWindows();
    Window* const indicator = frame->GetFocusIndicatorWindow();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it == nullptr || *it == indicator || !(*it)->IsVisible())
            continue;
        if (Window* const found = search(*it))
            return found;
    }
    return nullptr;
}

// The frame the window shows in: the nearest one up its parents (a window made without a frame
// of its own shows in its parent's); null for none.
Frame* FrameShowing(Window* window)
{
    for (; window != nullptr; window = window->GetParent()) {
        if (Frame* const frame = window->GetFrame())
            return frame;
    }
    return nullptr;
}

Point CursorOnScreen()
{
    Win::POINT cursor{};
    if (!Win::GetCursorPos(&cursor))
        cursor = Win::POINT{};
    return Point(cursor.x, cursor.y);
}

}  // namespace

void Canvas::UpdateDynamicHelp()
{
    // Made once: the tick runs many times a second and should allocate nothing.
    static const String helpCommand(kSetDynamicHelpLayoutKeyCommand);
    if (commandManager_.FindCommand(helpCommand) == nullptr)
        return;
    Frame* const frame = FindFrameUnderCursor(frames_);
    if (frame == nullptr || ToolIsOn(*frame))
        return;
    const Point point = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    Window* const found = SearchRootWindows(frame, [&](Window* root) { return FindHelpWindow(root, point); });
    if (found == nullptr || found == lastHelpWindow_)
        return;
    lastHelpWindow_ = found;
    const std::optional<String> key = found->GetStringProperty("HelpLayoutKey");
    if (key && !key->IsEmpty()) {
        Command::SetDynamicHelpLayoutCommand command(kSetDynamicHelpLayoutKeyCommand, found, *key);
        commandManager_.Invoke(command);
    }
}

void Canvas::UpdateToolTip()
{
    if (toolTip_.toolTipWindow == nullptr || toolTipHostFrame_ == nullptr)
        return;
    const uint32_t now = Win::GetTickCount();
    const bool quick = toolTip_.recentlyHidden && Win::TickWithin(toolTip_.hideTick, now, kToolTipQuickReshowMs + 1);
    const uint32_t delay = quick ? 0 : kToolTipHoverDelayMs;
    if (toolTip_.hasLastActivity && !Win::TickWithin(toolTip_.lastActivityTick, now, delay)) {
        toolTip_.hasLastActivity = false;
        ShowToolTipUnderCursor();
    }
    if (toolTip_.shownFor == nullptr)
        return;
    // A tip outlives no window it is shown for: the host may hide the window the editor is in
    // (its own controls in the editor's place, say) while the pointer rests. Nor does it stay
    // behind when the window moves away under it (the host's window dragged elsewhere).
    Frame* const frame = FrameShowing(toolTip_.shownFor);
    const Win::HWND native = frame != nullptr ? Native::NativeWindowOf(frame) : nullptr;
    if (native != nullptr &&
        (!Win::IsWindowVisible(native) ||
         Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(frame) != toolTip_.shownForOrigin)) {
        CancelToolTip();
        // Shown again, the window's tip comes after the pointer rests anew.
        toolTip_.candidate = nullptr;
        return;
    }
    if (toolTip_.leaveCheckDone && Win::TickWithin(toolTip_.leaveCheckTick, now, kToolTipLeaveCheckMs))
        return;
    toolTip_.leaveCheckTick = now;
    toolTip_.leaveCheckDone = true;
    Window* const target = toolTip_.shownFor;
    const Point origin = Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(target->GetFrame());
    // The screen has the display's pixels: the frame's units at its scale.
    const Frame* const targetFrame = target->GetFrame();
    const Rect inFrame = target->GetFrameRect().Scale(targetFrame != nullptr ? targetFrame->GetDisplayScale() : 1.0f);
    const Rect onScreen(inFrame.x1 + origin.x, inFrame.x2 + origin.x, inFrame.y1 + origin.y, inFrame.y2 + origin.y);
    if (!onScreen.Contains(CursorOnScreen())) {
        CancelToolTip();
        toolTip_.lastActivityTick = now;
        toolTip_.hasLastActivity = true;
        toolTip_.candidate = nullptr;
    }
}

void Canvas::ShowToolTipUnderCursor()
{
    Frame* const frame = FindFrameUnderCursor(frames_);
    if (frame == nullptr || ToolIsOn(*frame))
        return;
    const Point point = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    Window* const found =
        SearchRootWindows(frame, [&](Window* root) { return FindToolTipWindow(root, point, toolTip_.candidate); });
    if (found == nullptr || found->BlocksMouseClicks())
        return;
    // The window may change its tip, or cancel it, from its signal.
    toolTip_.cancelRequested = false;
    toolTip_.signalRunning = true;
    found->GetToolTipSignal().Emit(found);
    const bool cancelled = toolTip_.cancelRequested;
    toolTip_.signalRunning = false;
    toolTip_.cancelRequested = false;
    if (cancelled || toolTip_.toolTipWindow == nullptr)
        return;
    toolTip_.shownFor = found;
    if (Frame* const shownIn = FrameShowing(found))
        toolTip_.shownForOrigin = Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(shownIn);
    toolTip_.candidate = found;
    toolTip_.leaveCheckDone = false;
    Window* const tipWindow = toolTip_.toolTipWindow;
    const String text = found->GetToolTipText();
    if (text.IsEmpty()) {
        tipWindow->Hide();
        return;
    }
    tipWindow->ShowToolTipText(text);
    tipWindow->Show();
    Native::HostWindow* const host = toolTipHostFrame_->GetHostWindow();
    if (host == nullptr)
        return;
    const Point cursor = CursorOnScreen();
    // In the display's pixels: the tip's size and its distance below the pointer at the scale of
    // its host.
    const float scale = host->GetDisplayScale();
    const Rect size = Rect(0, tipWindow->GetWidth() - 1, 0, tipWindow->GetHeight() - 1).Scale(scale);
    const auto below = static_cast<int32_t>(std::lround(static_cast<float>(kToolTipCursorOffset) * scale));
    const Rect placed = Native::ClampRectToMonitor(
        Rect::FromPointAndSize(Point(cursor.x, cursor.y + below),
                               Size(static_cast<int32_t>(size.Width()), static_cast<int32_t>(size.Height()))));
    host->SetBounds(placed.x1, placed.y1, static_cast<int32_t>(placed.Width()), static_cast<int32_t>(placed.Height()));
    host->RaiseToTop(true, false);
}

bool Canvas::ShowPaletteEditor(Window* caller)
{
    (void)caller;
    if (!paletteEditorHost_ || paletteEditorHost_->GetNativeHandle() == nullptr) {
        paletteEditorHost_.reset();
        paletteEditorHost_.reset(Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
            this, "PaletteEditor Host Window", nullptr, settings_.get()));
        Frame* const frame = paletteEditorHost_ ? paletteEditorHost_->GetFrame() : nullptr;
        const CanvasToolCreators::PaletteEditorCreator& create = InstalledToolCreators().paletteEditor;
        if (frame == nullptr || !create)
            return false;
        frame->SetRootWindow(create(frame, settings_));
        ExcludeFromTool(*frame);
        paletteEditorHost_->SetMinimumSize(410, 250);
        const Native::HostWindowOptions options;
        paletteEditorHost_->Open(
            nullptr, "Palette Editor",
            paletteEditorHost_->AtDisplayScale(Rect(100, 509, 100, 499), options, "Palette Editor"), false, options,
            false, Native::NativeWindowOf(mainFrame_));
    }
    paletteEditorHost_->Show(true);
    paletteEditorHost_->RaiseToTop(true, true);
    return paletteEditorHost_->IsVisible();
}

void Canvas::ShowDesignAid()
{
    const CanvasToolCreators& creators = InstalledToolCreators();
    if (designAid_ || !creators.designAid)
        return;
    designAidHost_.reset(Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(this, creators.designAidHostName,
                                                                                    nullptr, settings_.get()));
    Frame* const frame = designAidHost_ ? designAidHost_->GetFrame() : nullptr;
    if (frame == nullptr) {
        designAidHost_.reset();
        return;
    }
    designAid_ = creators.designAid(frame, designAidHost_.get());
}

Frame* Canvas::GetToolTipHostWindow()
{
    if (!toolTipHost_) {
        toolTipHost_.reset(
            Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(this, "ToolTip HostWindow", nullptr, nullptr));
        Frame* const frame = toolTipHost_ ? toolTipHost_->GetFrame() : nullptr;
        if (frame == nullptr)
            return nullptr;
        ExcludeFromTool(*frame);
        // Nothing else lets this frame paint (the plug-in does so for its editor's frame only):
        // without it the tip's window shows nothing of the tip.
        frame->SetPaintEnabled(true);
        if (toolTipHost_->GetNativeHandle() == nullptr) {
            Native::HostWindowOptions popup;
            popup.popup = true;
            toolTipHost_->OpenAt(nullptr, nullptr, "ToolTip HostWindow", Rect(), false, popup, false);
        }
        toolTipHostFrame_ = frame;
    }
    return toolTipHost_->GetFrame();
}

void Canvas::CancelToolTip()
{
    toolTip_.cancelRequested = true;
    Native::HostWindow* const host = toolTipHostFrame_ != nullptr ? toolTipHostFrame_->GetHostWindow() : nullptr;
    const bool hostShown = host != nullptr && host->IsVisible();
    if (toolTip_.shownFor != nullptr || hostShown) {
        if (hostShown)
            host->Hide();
        toolTip_.hideTick = Win::GetTickCount();
        toolTip_.recentlyHidden = true;
    }
    toolTip_.shownFor = nullptr;
    toolTip_.lastActivityTick = 0;
    toolTip_.hasLastActivity = false;
    toolTip_.lastMousePoint = Point();
    toolTip_.hasLastMousePoint = false;
}

void Canvas::SetToolTipWindow(Window* window)
{
    if (toolTipHostFrame_ == nullptr)
        return;
    toolTip_ = ToolTipState();
    toolTip_.toolTipWindow = window;
    // The tip window fills the tips' frame, unless that frame shows another window already; a
    // window of another frame cannot be its root.
    Window* const root = toolTipHostFrame_->GetRootWindow();
    if (root != nullptr && root != window && window != nullptr)
        return;
    if (window == nullptr)
        toolTipHostFrame_->SetRootWindow(nullptr);
    else if (window->GetFrame() == toolTipHostFrame_)
        toolTipHostFrame_->SetRootWindow(window);
}

void Canvas::ForgetWindow(Window* window)
{
    if (window == nullptr)
        return;
    if (toolTip_.signalRunning)
        toolTip_.cancelRequested = true;
    if (toolTip_.candidate == window)
        toolTip_.candidate = nullptr;
    if (toolTip_.shownFor == window)
        CancelToolTip();
    if (toolTip_.toolTipWindow == window) {
        CancelToolTip();
        SetToolTipWindow(nullptr);
        toolTip_.toolTipWindow = nullptr;
    }
    if (lastHelpWindow_ == window)
        lastHelpWindow_ = nullptr;
}

}  // namespace UI
