#pragma once

#include <map>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"

namespace Controller {
class KeyValueCoding;
}

namespace UI {
class Frame;
}

namespace Util {
class ConfigFile;
}

namespace ConsoleCommand {

// A "preset" request of the console: the preset file's name and the request's text.
struct ConsoleCommandPresetMessage {
    String name;
    String text;
};

// What the developer console asks of the editor that opened it. The slot order is the
// interface's: the two unnamed hooks keep their places for the commands that use them later.
class Delegate {
public:
    virtual ~Delegate();

    // [ui-thread] The editor's root frame; null while there is none.
    virtual UI::Frame* GetRootFrame() = 0;
    // [ui-thread] The instance's settings store; may be null.
    virtual Util::ConfigFile* GetSettings() = 0;
    // [ui-thread] Shows the text in the console.
    virtual void EmitText(String& text) = 0;
    // [ui-thread]
    virtual void ShowPaletteEditor() = 0;
    // [ui-thread] The folder whose files replace the resource archive's; none switches it off.
    virtual void SetResourceOverrideFolder(const std::optional<String>& folder) = 0;
    // [ui-thread] Lines that say which product, host and system run, each ended by "\r\n".
    virtual String GetVersionText() = 0;
    // [ui-thread] The root of the instance's controllers; may be null.
    virtual Controller::KeyValueCoding* GetRootController() = 0;
    virtual void ReservedHook8() {}
    // [ui-thread]
    virtual void SendPresetMessage(ConsoleCommandPresetMessage& message, bool flag) = 0;
    virtual void ReservedHook10() {}
    // [ui-thread] Sets the entries it knows, replacing existing ones.
    virtual void FillBuildInfo(std::map<String, String>& info) = 0;
};

// The console's command registry for one editor. It keeps the delegate that the commands act
// through and hands every command line to the commands listening. UI thread only.
class Manager {
public:
    // [ui-thread] The delegate is not owned and outlives the manager.
    explicit Manager(Delegate* delegate) : delegate_(delegate) {}

    Delegate* GetDelegate() const { return delegate_; }

    // [ui-thread] The line as typed.
    void ExecuteCommandLine(const String& line) { commandLine_.Emit(line); }
    Signal<const String&>& GetCommandLineSignal() { return commandLine_; }

private:
    Delegate* delegate_;
    Signal<const String&> commandLine_;
};

}  // namespace ConsoleCommand
