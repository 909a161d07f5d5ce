#include "ui/canvas/Canvas.h"

#include <algorithm>
#include <array>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamConfigFileStorage.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/TickCount.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/canvas/CanvasStyleSheet.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/graphics/FreeTypeFontFaceCache.h"
#include "ui/graphics/RenderedTextCache.h"
#include "ui/graphics/StringWidthCache.h"
#include "ui/palette/Palette.h"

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

}  // namespace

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
    focusIndicatorFactory_ = [](Frame* frame) -> FocusIndicatorBase* { return new FocusIndicator(frame, nullptr); };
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
    preTickHook = nullptr;
    tickTimer_.reset();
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

Font* Canvas::GetFont(std::optional<int32_t> id)
{
    return FindFont(fonts_, id);
}

void Canvas::SetFont(int32_t id, std::shared_ptr<Font> font)
{
    fonts_[id] = std::move(font);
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
            frame->GetDesign().UpdateDesignModeState();
            frame->CheckFocusIndicatorTimeout();
        }
    }
    UpdateDynamicHelp();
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

}  // namespace

void Canvas::UpdateDynamicHelp()
{
    if (commandManager_.FindCommand(kSetDynamicHelpLayoutKeyCommand) == nullptr)
        return;
    Frame* const frame = FindFrameUnderCursor(frames_);
    if (frame == nullptr || frame->GetDesign().IsDesignOn())
        return;
    const Point point = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    const std::vector<Window*>& windows = frame->GetTopLevelWindows();
    Window* const indicator = frame->GetFocusIndicatorWindow();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it == nullptr || *it == indicator)
            continue;
        Window* const found = FindHelpWindow(*it, point);
        if (found == nullptr)
            continue;
        if (found == lastHelpWindow_)
            return;
        lastHelpWindow_ = found;
        const std::optional<String> key = found->GetStringProperty("HelpLayoutKey");
        if (key && !key->IsEmpty()) {
            Command::SetDynamicHelpLayoutCommand command(kSetDynamicHelpLayoutKeyCommand, found, *key);
            commandManager_.Invoke(command);
        }
        return;
    }
}

void Canvas::CancelToolTip()
{
    if (toolTip_.shownFor != nullptr) {
        toolTip_.hideTick = Win::GetTickCount();
        toolTip_.recentlyHidden = true;
    }
    toolTip_.shownFor = nullptr;
}

void Canvas::SetToolTipWindow(Window* window)
{
    toolTip_ = ToolTipState();
    toolTip_.toolTipWindow = window;
}

void Canvas::ForgetWindow(Window* window)
{
    if (window == nullptr)
        return;
    if (toolTip_.candidate == window)
        toolTip_.candidate = nullptr;
    if (toolTip_.shownFor == window)
        CancelToolTip();
    if (toolTip_.toolTipWindow == window) {
        CancelToolTip();
        toolTip_.hideTick = Win::GetTickCount();
        toolTip_.recentlyHidden = false;
        toolTip_.toolTipWindow = nullptr;
    }
    if (lastHelpWindow_ == window)
        lastHelpWindow_ = nullptr;
}

}  // namespace UI
