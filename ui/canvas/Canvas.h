#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <boost/any.hpp>
#include <boost/noncopyable.hpp>

#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "controller/Trackable.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/core/CommandManager.h"
#include "ui/core/EditorSettings.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"

namespace Util {
class ConfigFile;
}

namespace Controller {
class StringParamConfigFile;
}

namespace UI {

class Font;
class DesignAid;
class FocusIndicatorBase;
class Frame;
class FreeTypeFontFaceCache;
class Palette;
class RenderedTextCache;
class SimpleTimer;
class StringWidthCache;
class UIGuard;
class Window;

namespace Native {
class HostWindow;
}

// What a canvas makes of the layers above the editor core: the design tools install them
// (InstallDesignTool, design/Design.h) before the editor's first canvas; while a slot is empty the
// canvas makes nothing of that kind. UI thread only.
struct CanvasToolCreators {
    // The palette editor, the root window of the frame given, with the canvas's settings.
    using PaletteEditorCreator = std::function<Window*(Frame*, const std::shared_ptr<Util::ConfigFile>&)>;
    // The Design Aid in the frame of its host window, told its host.
    using DesignAidCreator = std::function<std::shared_ptr<DesignAid>(Frame*, Native::HostWindow*)>;
    // As the canvas goes: design objects may keep the aid a little longer, never its host window.
    using DesignAidRelease = std::function<void(DesignAid&)>;

    PaletteEditorCreator paletteEditor;
    DesignAidCreator designAid;
    DesignAidRelease releaseDesignAid;
    // The aid's host window's name.
    const char* designAidHostName = "";
};

// What the frames' mouse handling keeps up to date for the tool tips, and what the tick reads.
struct ToolTipState {
    // The window whose tip was shown last: not offered again until the mouse has left it.
    Window* candidate = nullptr;
    // The window whose tip is shown now, and where its frame stood on the screen then.
    Window* shownFor = nullptr;
    Point shownForOrigin;
    // The window that displays the tips.
    Window* toolTipWindow = nullptr;
    Point lastMousePoint;
    bool hasLastMousePoint = false;
    // When the mouse last came to rest on a new spot, and whether a tip is due after the delay.
    uint32_t lastActivityTick = 0;
    bool hasLastActivity = false;
    // When a shown tip was last hidden: the next one then shows without the hover delay.
    uint32_t hideTick = 0;
    bool recentlyHidden = false;
    // The last test of whether the mouse left the shown tip's window.
    uint32_t leaveCheckTick = 0;
    bool leaveCheckDone = false;
    // While a window's tool-tip signal runs: whether a cancel came meanwhile.
    bool cancelRequested = false;
    bool signalRunning = false;
};

// One window timer of a canvas.
struct CanvasTimerRecord {
    uint32_t id = 0;
    uint32_t intervalMs = 0;
    // The tick count of the start or of the last firing.
    uint32_t last = 0;
    Window* window = nullptr;
    // False for a timer started while a timer callback runs, until the tick ends.
    bool armed = true;
    bool oneShot = false;
};

// What the plug-in says about the text-width cache: whether the editor keeps one, and the folder
// its file lives in (none: kept in memory only).
struct LayoutCacheSettings {
    bool enabled = false;
    std::optional<String> folder;
};

// The registered window messages of every canvas's host windows: a repaint request and a rebuild
// of the accessibility tree. Registered once per process, when the library loads.
struct CanvasMessages {
    uint32_t update = 0;
    uint32_t syncAccessibilityTree = 0;
};
const CanvasMessages& RegisterCanvasMessages();

// The editor's root object: what the windows of one open editor share (style sheet, property
// types, palette, fonts, window types, commands, settings, the layout folder), the list of its
// frames and the windows being painted. It is also the root of key-value coding for the editor:
// a key path such as "dsp.Stereo Imager.Band 1 Width Percent" starts at one of its named
// children. UI thread only; nothing here locks.
class Canvas : public Controller::KeyValueCoding,
               public Trackable,
               private boost::noncopyable,
               public std::enable_shared_from_this<Canvas> {
public:
    // The registry key of the editor's settings, under the current user.
    static constexpr const char* kSettingsKey = kEditorSettingsKey;
    static constexpr const char* kForceSystemFontRendererValue = kForceSystemFontRendererSetting;
    // Followed by "." and the canvas's name: the folder whose files replace the archive's.
    static constexpr const char* kResourceOverrideValue = "ResourceOverridePath";
    // The command ids that the canvas unit declares.
    static constexpr const char* kSetDynamicHelpLayoutKeyCommand = "Set Dynamic Help Layout Key";
    static constexpr const char* kToggleHelpDialogCommand = "Toggle Help Dialog";
    // The text of an unset checked property value.
    static constexpr const char* kInvalidValueText = "invalid";

    // [ui-thread] The editor's canvas: the product's short code and version number, the archive
    // folder of its .layout files and the text-width cache settings. Reads the settings store,
    // points the archive's override folder at the "ResourceOverridePath.<name>" setting (and keeps
    // it there while the setting changes) and reads the style sheet. The archive is the process's
    // unless one is given.
    Canvas(const String& name, int32_t versionNumber, const String& layoutFolder,
           const LayoutCacheSettings& cacheSettings, Util::ResourceArchive* archive = nullptr);
    // [ui-thread] A canvas without a name, for tools and tests: no settings-backed override folder
    // and no text-width cache; everything else as above.
    explicit Canvas(const String& layoutFolder);
    ~Canvas() override;

    // Attached to every new window's property holder.
    const std::shared_ptr<Util::StyleSheet>& GetStyleSheet() const { return styleSheet_; }
    Util::PropertySerializer& GetPropertyTypeRegistry() { return serializer_; }

    // Never null unless replaced by null.
    Palette* GetPalette() const { return palette_.get(); }
    void SetPalette(std::shared_ptr<Palette> palette) { palette_ = std::move(palette); }

    const String& GetLayoutFolder() const { return layoutFolder_; }
    // The folder of the image resources below the override folder; null unless given.
    const String& GetImageRootName() const { return imageRootName_; }
    void SetImageRootName(const String& name) { imageRootName_ = name; }

    // Lives as long as the canvas; the frames hand their windows' commands to it.
    Command::CommandManager& GetCommandManager() { return commandManager_; }

    // [ui-thread] The windows being painted, innermost last; drawing code asks which one it is.
    void PushPaintWindow(Window* window) { paintStack_.push_back(window); }
    // [ui-thread] Pops only when the window is on top.
    void PopPaintWindow(Window* window);
    const std::vector<Window*>& GetPaintStack() const { return paintStack_; }

    // [ui-thread] Frames add themselves when made and remove themselves when destroyed; removing
    // clears the active, key and main frame when they are that frame.
    void AddFrame(Frame* frame);
    void RemoveFrame(Frame* frame);
    const std::vector<Frame*>& GetFrames() const { return frames_; }
    Frame* GetActiveFrame() const { return activeFrame_; }
    void SetActiveFrame(Frame* frame) { activeFrame_ = frame; }
    Frame* GetKeyFrame() const { return keyFrame_; }
    void SetKeyFrame(Frame* frame) { keyFrame_ = frame; }

    // Whether the editor may give its host windows the system focus (a click does so then).
    bool GetTakeFocus() const { return takeFocus_; }
    void SetTakeFocus(bool take) { takeFocus_ = take; }
    // The run-time design mode, toggled by Ctrl+Shift+Alt+D in any frame.
    bool IsDesignMode() const { return designMode_; }
    void SetDesignMode(bool on) { designMode_ = on; }
    // Whether design mode may switch on; cleared while design mode builds its own host window.
    bool IsDesignAllowed() const { return designAllowed_; }
    void SetDesignAllowed(bool allowed) { designAllowed_ = allowed; }

    // --- Focus indicator, tick, tool-tip state, design aid ---

    // Makes a frame's focus indicator (a UI::FocusIndicator by default); an empty factory makes
    // none.
    using FocusIndicatorFactory = std::function<FocusIndicatorBase*(Frame*)>;
    const FocusIndicatorFactory& GetFocusIndicatorFactory() const { return focusIndicatorFactory_; }
    void SetFocusIndicatorFactory(FocusIndicatorFactory factory) { focusIndicatorFactory_ = std::move(factory); }

    // [ui-thread] What every canvas makes of the layers above the core, installed once by them.
    static void SetToolCreators(CanvasToolCreators creators);
    static const CanvasToolCreators& GetToolCreators();

    // Shared with the design tools; may be null.
    const std::shared_ptr<DesignAid>& GetDesignAid() const { return designAid_; }
    void SetDesignAid(std::shared_ptr<DesignAid> aid) { designAid_ = std::move(aid); }

    // [ui-thread] One canvas tick: every frame's animations, design-mode state and focus-indicator
    // time-out, the window timers that are due, then the tool tips and the dynamic help.
    void Tick();
    // [ui-thread] The tick timer's interval and whether it may run; StartTickTimer replaces the
    // running timer and does nothing while the tick is disabled.
    void SetTickInterval(uint32_t intervalMs, bool enabled)
    {
        tickIntervalMs_ = intervalMs;
        tickEnabled_ = enabled;
    }
    void SetUIGuard(std::shared_ptr<UIGuard> guard) { uiGuard_ = std::move(guard); }
    void StartTickTimer();
    bool IsTickTimerRunning() const;
    // Run before each tick of the timer, never re-entered.
    std::function<void()> preTickHook;

    // [ui-thread] A timer that calls the window's OnTimer with its id every interval (once for a
    // one-shot timer), from the tick; the smallest id not in use, from 1. A timer started inside a
    // timer callback waits for the next tick. The window's timers go with the window.
    uint32_t StartTimer(Window* window, uint32_t intervalMs, bool oneShot);
    // [ui-thread] Nothing for an id no timer has; safe inside any timer's callback.
    void StopTimer(uint32_t id);
    // Sorted by id.
    const std::vector<CanvasTimerRecord>& GetTimers() const { return timers_; }

    // [ui-thread, canvas tick] Sends the help layout key of the window under the mouse once, when
    // that window changed and a handler for the command is registered.
    void UpdateDynamicHelp();
    // [ui-thread, canvas tick] Shows the tip of the window under the resting mouse after the hover
    // delay (at once shortly after a tip was hidden) and hides it when the mouse left its window.
    void UpdateToolTip();

    // The tool-tip state the frames' mouse handling writes. Until the tips have a frame to show in
    // there is none, and the frames keep no state.
    ToolTipState& GetToolTipState() { return toolTip_; }
    Frame* GetToolTipHostFrame() const { return toolTipHostFrame_; }
    // For a frame of the caller's in place of the host window's (tests, tools).
    void SetToolTipHostFrame(Frame* frame) { toolTipHostFrame_ = frame; }
    // [ui-thread] The frame of the tool tips' own pop-up host window, made on first use through
    // the platform services; null when the platform made none.
    Frame* GetToolTipHostWindow();
    // [ui-thread] Hides the shown tip, remembering when.
    void CancelToolTip();
    // [ui-thread] The window that displays the tips, made the tips' frame's root when it belongs to
    // it; the state starts over. Nothing while the tips have no frame.
    void SetToolTipWindow(Window* window);
    // [ui-thread, called by the frame] A window left its frame: no tool-tip or help reference to it
    // stays.
    void ForgetWindow(Window* window);

    // How long the mouse rests before a tip shows, and the span after a hide that shows the next
    // one at once.
    static constexpr uint32_t kToolTipHoverDelayMs = 750;
    static constexpr uint32_t kToolTipQuickReshowMs = 1000;
    // How often the tick tests whether the mouse left the shown tip's window.
    static constexpr uint32_t kToolTipLeaveCheckMs = 1000;
    // A tip sits this far below the cursor.
    static constexpr int32_t kToolTipCursorOffset = 20;

    // --- Auxiliary windows ---

    // [ui-thread] Opens the palette editor (made anew when its native window was closed), owned by
    // the main frame's native window, and shows and activates it; what the host window's show
    // answers (nothing: true once shown). False while no palette editor creator is installed.
    bool ShowPaletteEditor(Window* caller);
    Native::HostWindow* GetPaletteEditorHostWindow() const { return paletteEditorHost_.get(); }
    // [ui-thread] Makes the Design Aid's host window and the Design Aid in its frame once, through
    // the installed creator (nothing without one); the window opens when the panel is first shown.
    void ShowDesignAid();
    const std::shared_ptr<Native::HostWindow>& GetDesignAidHostWindow() const { return designAidHost_; }

    // [ui-thread] A further container, not owned, asked for the keys that no named child has (a
    // controller tree handed over whole); null removes it.
    void SetKeyValueRoot(Controller::KeyValueCoding* root) { keyValueRoot_ = root; }
    Controller::KeyValueCoding* GetKeyValueRoot() const { return keyValueRoot_; }

    // [ui-thread] The reader and writer of .layout files; a replacement is not owned and must
    // outlive its use (null restores the real one).
    LayoutFileAccess& GetLayoutFiles() { return layoutFiles_ != nullptr ? *layoutFiles_ : defaultLayoutFiles_; }
    void SetLayoutFiles(LayoutFileAccess* files) { layoutFiles_ = files; }
    // The archive whose override folder decides where layouts are read first and written.
    Util::ResourceArchive& GetResourceArchive() const { return *archive_; }
    void SetResourceArchive(Util::ResourceArchive& archive) { archive_ = &archive; }
    // What the layouts read since an editor opened have made and named (CanvasLayout.cpp bounds
    // both, over every load of the opening: its includes, its options pages), and whether they
    // reached a bound; each opening starts afresh.
    struct LayoutBudget {
        std::size_t windows = 0;
        std::size_t elements = 0;
        bool spent = false;
    };
    LayoutBudget& GetLayoutBudget() { return layoutBudget_; }
    // [ui-thread] When an editor opens.
    void ResetLayoutBudget() { layoutBudget_ = LayoutBudget{}; }

    // --- Identity, key-value coding, settings ---------------------------------------------------

    const String& GetName() const { return name_; }
    int32_t GetVersionNumber() const { return versionNumber_; }
    uint16_t GetIconId() const { return iconId_; }
    void SetIconId(uint16_t id) { iconId_ = id; }

    // [ui-thread] A copy of the named child's value; empty for an unknown key.
    boost::any ValueForKey(const String& key) override;
    // [ui-thread] The named children's keys, in byte order.
    std::set<String> AllKeys() override;
    // [ui-thread] A key stored once keeps its first value: a later value is dropped.
    void AddKeyValueCodingChild(const String& key, boost::any value);
    // [ui-thread] Nothing for a key no child has.
    void RemoveKeyValueCodingChild(const String& key) { children_.erase(key); }
    std::map<String, boost::any> GetKeyValueCodingChildren() const { return children_; }

    // The settings store on kSettingsKey under the current user; null for a canvas without a name.
    const std::shared_ptr<Util::ConfigFile>& GetSettingsStore() const { return settings_; }
    // The "ResourceOverridePath.<name>" setting; null for a canvas without a name.
    Controller::StringParamConfigFile* GetResourceOverrideSetting() const { return overrideSetting_.get(); }
    // [any-thread] The stored text of a chosen folder: lexically normal, with exactly one trailing
    // separator and every '/' as '\'; empty without a folder.
    static String ResourceOverrideFolderText(const std::optional<String>& folder);
    // [ui-thread] Points the archive's override folder at the text and switches the override on,
    // whatever the text: an empty text gives no folder, which the readers then skip.
    void SetOverrideFolderFromSetting(const String& text);
    bool IsSystemFontRendererForced() const { return forceSystemFontRenderer_; }
    // Whether the editor keeps a text-width cache: asked for and the system font renderer not forced.
    bool IsTextWidthCacheEnabled() const { return textWidthCacheEnabled_; }
    const LayoutCacheSettings& GetCacheSettings() const { return cacheSettings_; }

    // --- Window types -----------------------------------------------------------------------------

    // The types a layout's "NewChild" entries create.
    WindowFactory& GetWindowFactory() { return windowFactory_; }
    // A copy of the default creators, made with the canvas; a product replaces slots of it before
    // the editor's windows are made. The default focus-indicator factory makes its indicator.
    BasicWindowCreators& GetBasicWindowCreators() { return basicWindowCreators_; }

    // --- Style sheet ------------------------------------------------------------------------------

    // [ui-thread] Reads "UI/StyleSheet.json" again (the override folder first while the override is
    // on) and re-applies it to the properties of every window of every frame.
    void LoadStyleSheet();

    // --- Palette ------------------------------------------------------------------------------------

    // [ui-thread] Nothing, or no effect, without a palette.
    std::optional<uint8_t> GetPaletteAlpha(const String& name) const;
    std::optional<bool> GetPaletteBool(const String& name) const;
    std::optional<int32_t> GetPaletteInt(const String& name) const;
    // [ui-thread] An absent value removes the entry.
    void SetPaletteBool(const String& name, std::optional<bool> value);
    void SetPaletteInt(const String& name, std::optional<int32_t> value);
    // [ui-thread] Append the names of the table's entries, in name order.
    void GetPaletteColorNames(std::vector<String>& names) const;
    void GetPaletteAlphaNames(std::vector<String>& names) const;
    void GetPaletteIntNames(std::vector<String>& names) const;
    // [ui-thread] Writing an entry tells no window: whoever changes the palette (the main window once
    // it has built its windows, the palette editor after each edit) runs this, which updates every
    // root window of every frame, children first (Window::UpdatePaletteColors).
    void UpdatePaletteColors();

    // --- Fonts ----------------------------------------------------------------------------------

    // Makes the font of a family, a fallback family and a size: a UI::Font of this canvas unless
    // replaced. Without one no fallback font can be made.
    using FontCreator =
        std::function<std::shared_ptr<Font>(const String& family, const String& fallbackFamily, float size)>;
    void SetFontCreator(FontCreator creator) { fontCreator_ = std::move(creator); }

    // [ui-thread] The font of the id (an unset id counts as 0), else font 0; null when the table
    // is empty. When font 0 is missing too an empty entry is kept under 0 and null returned.
    Font* GetFont(std::optional<int32_t> id = std::nullopt);
    void SetFont(int32_t id, std::shared_ptr<Font> font);
    bool HasFonts() const { return !fonts_.empty(); }
    // [ui-thread] A new font of this canvas for the description, replacing the id's font.
    void CreateFont(int32_t id, const FontDescription& description);
    // [ui-thread] Registers the "Font" property type unless a type of that name is there, then
    // makes the 17 default fonts (UI::DefaultFont) under their ids, replacing the fonts there: a
    // second call leaves the type alone and rebuilds them all.
    void InstallDefaultFonts();
    // [ui-thread] Makes fallback set `index` first, then looks it up as GetFont does.
    Font* GetFallbackFont(std::optional<int32_t> index = std::nullopt);
    void SetFallbackFont(int32_t index, std::shared_ptr<Font> font);
    // [ui-thread] Sets 0 to 2 are made once each, from their families at size 12; any other
    // index does nothing.
    void CreateFallbackFonts(uint32_t index);

    // --- Text -------------------------------------------------------------------------------------

    // [ui-thread] The callback's text when one is set, else the text unchanged.
    String TranslateText(const String& text) const { return textCallback_ ? textCallback_(text) : text; }
    void SetTextCallback(std::function<String(const String&)> callback) { textCallback_ = std::move(callback); }
    bool HasTextCallback() const { return static_cast<bool>(textCallback_); }
    // [ui-thread] On adds the window once, in registration order; off removes it.
    void SetWindowTextCaching(Window* window, bool on);
    const std::vector<Window*>& GetTextCachingWindows() const { return textCachingWindows_; }
    // [ui-thread] The strings the text-caching windows have had drawn, made on first use.
    RenderedTextCache& GetRenderedTextCache();

    // --- Main frame -------------------------------------------------------------------------------

    Frame* GetMainFrame() const { return mainFrame_; }
    void SetMainFrame(Frame* frame) { mainFrame_ = frame; }

    // --- Display scale ----------------------------------------------------------------------------

    // The display scale of every window the canvas's frames live in (the editor's, its tool
    // windows, tips and lists): 1 until the host shows the editor at another.
    float GetDisplayScale() const { return displayScale_; }
    // [ui-thread] A new scale (above 0) for every host window of the canvas's frames: an open
    // top-level window keeps its frame's size in the frame's units, so its pixels follow the
    // scale; a window inside another keeps its pixels, which its parent's owner gives it. A host
    // window made later takes the scale when made.
    void SetDisplayScale(float scale);

    // The frame without a host window in which classic windows are built before a view tree
    // places them; null until one is given. The canvas owns it and deletes it first.
    Frame* GetHoldingFrame() const { return holdingFrame_.get(); }
    void SetHoldingFrame(std::unique_ptr<Frame> frame);

    // [ui-thread] The faces the fonts of this canvas share, made on first use.
    FreeTypeFontFaceCache& GetFontFaceCache();
    // [ui-thread] Null when the canvas keeps no text widths.
    StringWidthCache* GetStringWidthCache() const { return stringWidthCache_.get(); }

private:
    void CreateStyleSheet();
    // The tick's timer step: every armed record that is due, by position.
    void FireTimers();
    // Removes the record, keeping the tick's firing and next positions on their records.
    void RemoveTimerAt(std::size_t index);
    // The tool-tip step once the mouse rested: the tip of the window under it.
    void ShowToolTipUnderCursor();
    // [ui-thread] Empties the sheet and fills it from the archive; false when nothing was read.
    bool ReadStyleSheet();

    Util::PropertySerializer serializer_;
    std::shared_ptr<Util::StyleSheet> styleSheet_;
    std::shared_ptr<Palette> palette_;
    String layoutFolder_;
    String imageRootName_;
    Command::CommandManager commandManager_;
    std::vector<Window*> paintStack_;
    std::vector<Frame*> frames_;
    Frame* activeFrame_ = nullptr;
    Frame* keyFrame_ = nullptr;
    bool takeFocus_ = false;
    bool designMode_ = false;
    bool designAllowed_ = true;
    Controller::KeyValueCoding* keyValueRoot_ = nullptr;
    // --- Focus indicator, tick, tool-tip state, design aid ---
    FocusIndicatorFactory focusIndicatorFactory_;
    std::shared_ptr<DesignAid> designAid_;
    std::shared_ptr<UIGuard> uiGuard_;
    std::unique_ptr<SimpleTimer> tickTimer_;
    uint32_t tickIntervalMs_ = 33;
    bool tickEnabled_ = false;
    bool inPreTickHook_ = false;
    ToolTipState toolTip_;
    Frame* toolTipHostFrame_ = nullptr;
    std::unique_ptr<Native::HostWindow> toolTipHost_;
    Window* lastHelpWindow_ = nullptr;
    // The window timers and, while the tick fires one, its position and where the tick goes on.
    std::vector<CanvasTimerRecord> timers_;
    uint32_t firingIndex_ = 0;
    bool firing_ = false;
    uint32_t nextIndex_ = 0;
    bool hasNext_ = false;
    bool inTimerCallback_ = false;
    // The windows whose destruction removes their timers: each is watched once.
    std::set<Window*> timerWindows_;
    // The auxiliary windows.
    std::shared_ptr<Native::HostWindow> designAidHost_;
    std::unique_ptr<Native::HostWindow> paletteEditorHost_;
    LayoutFileAccess defaultLayoutFiles_;
    LayoutFileAccess* layoutFiles_ = nullptr;
    LayoutBudget layoutBudget_;
    Util::ResourceArchive* archive_ = &Util::ResourceArchive::Instance();

    // Identity, key-value coding, settings.
    String name_;
    int32_t versionNumber_ = 0;
    uint16_t iconId_ = 0;
    std::map<String, boost::any> children_;
    LayoutCacheSettings cacheSettings_;
    bool forceSystemFontRenderer_ = false;
    bool textWidthCacheEnabled_ = false;
    std::shared_ptr<Util::ConfigFile> settings_;
    std::unique_ptr<Controller::StringParamConfigFile> overrideSetting_;
    Frame* mainFrame_ = nullptr;
    std::unique_ptr<Frame> holdingFrame_;
    float displayScale_ = 1.0f;

    // Window types.
    WindowFactory windowFactory_;
    BasicWindowCreators basicWindowCreators_ = DefaultBasicWindowCreators();

    // Fonts.
    std::map<int32_t, std::shared_ptr<Font>> fonts_;
    std::map<int32_t, std::shared_ptr<Font>> fallbackFonts_;
    std::bitset<3> fallbackSetsMade_;
    FontCreator fontCreator_;

    // Text.
    std::function<String(const String&)> textCallback_;
    std::vector<Window*> textCachingWindows_;
    std::shared_ptr<RenderedTextCache> renderedTextCache_;
    // Text: the width cache goes (and saves) before the faces its fonts measured with.
    std::shared_ptr<FreeTypeFontFaceCache> faceCache_;
    std::shared_ptr<StringWidthCache> stringWidthCache_;
};

}  // namespace UI
