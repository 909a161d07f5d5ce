#pragma once

#include <cstdint>

#include "ui/shell/EditorPlugin.h"

// The editor's view of the instance under names of its own: the instance's protocol side already
// uses some of the editor interface's names (its format name, its context, the host's resize
// calls) for other answers, so the instance fills in these instead.
class PluginEditorSide : public UI::EditorPlugin {
public:
    String GetFormatName() const final { return GetEditorFormatName(); }
    bool HostCanResizeWindow() final { return EditorHostCanResize(); }
    void HostResizeWindow(int32_t width, int32_t height) final { EditorHostResize(width, height); }
    Context::PelluxContextBase* GetContext() final { return GetEditorContext(); }

protected:
    virtual String GetEditorFormatName() const = 0;
    virtual bool EditorHostCanResize() = 0;
    virtual void EditorHostResize(int32_t width, int32_t height) = 0;
    virtual Context::PelluxContextBase* GetEditorContext() = 0;
};
