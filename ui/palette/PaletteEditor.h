#pragma once

#include <memory>

#include "ui/core/Window.h"

namespace Util {
class ConfigFile;
}

namespace UI {

// The window that edits the canvas's palette, made by the canvas in the palette editor's own host
// window. Its editing panels are not built yet: it is an empty window that keeps the settings
// store it will save its state in. UI thread only.
class PaletteEditor : public Window {
public:
    // [ui-thread] A top-level window of the frame, owned by it.
    PaletteEditor(Frame* frame, std::shared_ptr<Util::ConfigFile> settings);

    String GetTypeName() const override { return "PaletteEditor"; }
    const std::shared_ptr<Util::ConfigFile>& GetSettingsStore() const { return settings_; }

private:
    std::shared_ptr<Util::ConfigFile> settings_;
};

}  // namespace UI
