#pragma once

#include "ui/core/Frame.h"

namespace UI {

class EditorPlugin;
class MainPluginWindow;

// The editor's root frame: a frame that knows the plug-in it shows and the main window that made
// it. Key paths resolve from the canvas, as for every frame. UI thread only.
class DSPFrame : public Frame {
public:
    // [ui-thread]
    DSPFrame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name, EditorPlugin* plugin,
             MainPluginWindow* mainWindow);
    ~DSPFrame() override;

    EditorPlugin* GetPlugin() const { return plugin_; }
    MainPluginWindow* GetMainWindow() const { return mainWindow_; }

private:
    EditorPlugin* plugin_;
    MainPluginWindow* mainWindow_;
};

}  // namespace UI
