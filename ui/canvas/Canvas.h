#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "ui/canvas/CanvasLayout.h"
#include "ui/core/CommandManager.h"

namespace UI {

class Frame;
class FreeTypeFontFaceCache;
class Palette;
class StringWidthCache;
class Window;

// Whether the canvas keeps measured text widths, and the folder whose "stringCache.dat" keeps them
// between openings (none: in memory only).
struct LayoutCacheSettings {
    bool enabled = false;
    std::optional<String> folder;
};

// The editor's shared state behind every frame: the style sheet and property types its windows
// read, the palette, the layout folder, the frames and the windows being painted. UI thread only.
class Canvas {
public:
    // [ui-thread] Registers the canvas's property types; the layout folder is where the windows'
    // .layout files live inside the resource archive. With the cache settings enabled and the
    // setting "ForceSystemFontRenderer" off, makes and loads the text-width cache.
    explicit Canvas(const String& layoutFolder, const LayoutCacheSettings& cacheSettings = {});
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    // Attached to every new window's property holder.
    const std::shared_ptr<Util::StyleSheet>& GetStyleSheet() const { return styleSheet_; }
    Util::PropertySerializer& GetPropertyTypeRegistry() { return serializer_; }

    // May be null: windows then have no palette colours.
    Palette* GetPalette() const { return palette_.get(); }
    void SetPalette(std::shared_ptr<Palette> palette) { palette_ = std::move(palette); }

    const String& GetLayoutFolder() const { return layoutFolder_; }

    // Lives as long as the canvas; the frames hand their windows' commands to it.
    Command::CommandManager& GetCommandManager() { return commandManager_; }

    // [ui-thread] The windows being painted, innermost last; drawing code asks which one it is.
    void PushPaintWindow(Window* window) { paintStack_.push_back(window); }
    // [ui-thread] Pops only when the window is on top.
    void PopPaintWindow(Window* window);
    const std::vector<Window*>& GetPaintStack() const { return paintStack_; }

    // [ui-thread] Frames add themselves when made and remove themselves when destroyed; removing
    // clears the active and key frame when they are that frame.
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

    // [ui-thread] Where the frames' key paths resolve (the plug-in's controller tree); not owned.
    // Property bindings ("$react(...)") resolve from it too.
    void SetKeyValueRoot(Controller::KeyValueCoding* root);
    Controller::KeyValueCoding* GetKeyValueRoot() const { return keyValueRoot_; }
    // [ui-thread] Empty without a root.
    boost::any ValueForKey(const String& key);

    // [ui-thread] The reader and writer of .layout files; a replacement is not owned and must
    // outlive its use (null restores the real one).
    LayoutFileAccess& GetLayoutFiles() { return layoutFiles_ != nullptr ? *layoutFiles_ : defaultLayoutFiles_; }
    void SetLayoutFiles(LayoutFileAccess* files) { layoutFiles_ = files; }
    // The archive whose override folder decides where layouts are read first and written.
    Util::ResourceArchive& GetResourceArchive() const { return *archive_; }
    void SetResourceArchive(Util::ResourceArchive& archive) { archive_ = &archive; }

    // [ui-thread] The faces the fonts of this canvas share, made on first use.
    FreeTypeFontFaceCache& GetFontFaceCache();
    // [ui-thread] Null when the canvas keeps no text widths.
    StringWidthCache* GetStringWidthCache() const { return stringWidthCache_.get(); }

private:
    Util::PropertySerializer serializer_;
    std::shared_ptr<Util::StyleSheet> styleSheet_;
    std::shared_ptr<Palette> palette_;
    String layoutFolder_;
    Command::CommandManager commandManager_;
    std::vector<Window*> paintStack_;
    std::vector<Frame*> frames_;
    Frame* activeFrame_ = nullptr;
    Frame* keyFrame_ = nullptr;
    bool takeFocus_ = false;
    bool designMode_ = false;
    Controller::KeyValueCoding* keyValueRoot_ = nullptr;
    LayoutFileAccess defaultLayoutFiles_;
    LayoutFileAccess* layoutFiles_ = nullptr;
    Util::ResourceArchive* archive_ = &Util::ResourceArchive::Instance();
    // Text: the width cache goes (and saves) before the faces its fonts measured with.
    std::shared_ptr<FreeTypeFontFaceCache> faceCache_;
    std::shared_ptr<StringWidthCache> stringWidthCache_;
};

}  // namespace UI
