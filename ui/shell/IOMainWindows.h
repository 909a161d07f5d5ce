#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace Context {
class PelluxContextBase;
}

namespace Controller {
class KeyValueCoding;
}

namespace Util {
class ConfigFile;
}

namespace UI {

class CheckBox;
class EditorPlugin;

// The three windows of the I/O area that a product with the I/O switch on lays over the shell, in
// their least form: each takes what the component main window hands it, the bottom one carries the
// auditioning buttons the audio commands act on. The I/O panel and its meters join them later.
// UI thread only.
class IOMainWindow_Top : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMainWindow_Top";

    // [ui-thread]
    IOMainWindow_Top(Frame* frame, Window* parent, const String& name, Context::PelluxContextBase* context,
                     EditorPlugin* plugin);
    ~IOMainWindow_Top() override;
};

class IOMainWindow_Middle : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMainWindow_Middle";

    // [ui-thread]
    IOMainWindow_Middle(Frame* frame, Window* parent, const String& name, Controller::KeyValueCoding* dspSet,
                        Context::PelluxContextBase* context, Util::ConfigFile* settings);
    ~IOMainWindow_Middle() override;

    // [ui-thread] The compact spacing of a product whose header holds the toolbar.
    void ApplyCompactMetrics();
    // [ui-thread] The I/O panel's input and output meters take their latest levels; nothing until
    // the panel exists.
    void UpdateLevels();

    bool IsCompact() const { return compact_; }

private:
    bool compact_ = false;
};

class IOMainWindow_Bottom : public Window {
public:
    static constexpr const char* kLayoutKey = "Layout_IOMainWindow_Bottom";
    static constexpr const char* kContainerName = "Auditioning View Container";
    static constexpr const char* kBypassButtonName = "Bypass Button";
    static constexpr const char* kAutoGainButtonName = "AutoGain Button";

    // [ui-thread] The bypass button follows the DSP set's "Global Bypass"; the auto-gain button works
    // on its own value until the I/O panel binds it.
    IOMainWindow_Bottom(Frame* frame, Window* parent, const String& name, Controller::KeyValueCoding* dspSet,
                        Context::PelluxContextBase* context, EditorPlugin* plugin);
    ~IOMainWindow_Bottom() override;

    Window* GetContainer() const { return container_; }
    CheckBox* GetBypassButton() const { return bypassButton_; }
    CheckBox* GetAutoGainButton() const { return autoGainButton_; }

private:
    Window* container_ = nullptr;
    CheckBox* bypassButton_ = nullptr;
    CheckBox* autoGainButton_ = nullptr;
};

}  // namespace UI
