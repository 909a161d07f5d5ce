#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "platform/win/Window.h"

namespace Controller {
class KeyValueCoding;
}

namespace DSP {
class DSPSetBase;
class PerformanceMonitor;
}  // namespace DSP

namespace UI {
class Canvas;
class Frame;
class SimpleTimer;
}  // namespace UI

namespace Util {
class ConfigFile;
}

namespace ConsoleCommand {

// What the console's "preset" command asks of the preset side.
enum ConsoleCommandPresetMessage : int32_t {
    kPresetStatus = 0,
    kPresetSaveAll = 1,
    kPresetVerbose = 2,
};

// The canvas actions a console line can name by key path: one without arguments, and one that
// takes the words after its path.
using Action = std::function<void()>;
using ArgumentListAction = std::function<void(std::span<const std::string>)>;

// What the developer console asks of the editor that opened it. The slot order is the
// interface's: the two empty hooks keep their places for the products that fill them.
class Delegate {
public:
    virtual ~Delegate();

    // [ui-thread] The editor's root frame; null while there is none.
    virtual UI::Frame* GetRootFrame() = 0;
    // [ui-thread] The instance's settings store; may be null.
    virtual Util::ConfigFile* GetSettings() = 0;
    // [ui-thread] Takes a line that neither a command nor a canvas action took.
    virtual void EmitText(String& text) = 0;
    // [ui-thread]
    virtual void ShowPaletteEditor() = 0;
    // [ui-thread] The folder whose files replace the resource archive's; none switches it off.
    virtual void SetResourceOverrideFolder(const std::optional<String>& folder) = 0;
    // [ui-thread] Lines that say which product, host and system run, each ended by "\r\n".
    virtual String GetVersionText() = 0;
    // [ui-thread] The root of the instance's controllers, its DSP set in the product; may be null.
    virtual Controller::KeyValueCoding* GetRootController() = 0;
    // [ui-thread] Called after the console changed parameters.
    virtual void OnParametersChanged() {}
    // [ui-thread]
    virtual void SendPresetMessage(ConsoleCommandPresetMessage& message, bool flag) = 0;
    // [ui-thread] A console of a scripting engine, for products that have one.
    virtual void ShowScriptConsole() {}
    // [ui-thread] Sets the entries it knows, replacing existing ones.
    virtual void FillBuildInfo(std::map<String, String>& info) = 0;
};

// [any-thread] The words of a console line: blanks separate them, a quoted word (single or double
// quotes) keeps its blanks, and a backslash keeps the next character (a blank, a quote) in the word
// and is itself dropped. No value for an unterminated quote or a closing quote that runs into the
// next character.
std::optional<std::vector<std::string>> TokenizeArguments(const String& text);

// The console's command registry for one editor: it finds a typed line's command by its first
// word, then a canvas action by key path, and hands anything else back to the delegate. Commands
// answer in message boxes owned by the editor's native window, or on the clipboard. UI thread only.
class Manager : public Object {
public:
    using Handler = std::function<void(const String& line)>;
    struct Command {
        String help;
        Handler handler;
    };

    // Where the "bug" command reads the bug-report site (scheme and host) in the canvas's settings.
    static constexpr const char* kBugReportAddressValue = "Bug Report Address";
    static constexpr const char* kRuntimeDesignEnableValue = "RuntimeDesignEnable";
    static constexpr const char* kPreventRuntimeDesignValue = "PreventRuntimeDesign";

    // [ui-thread] The delegate is not owned and outlives the manager. Registers every command.
    explicit Manager(Delegate* delegate);
    ~Manager() override;

    Delegate* GetDelegate() const { return delegate_; }
    const std::map<String, Command>& GetCommands() const { return commands_; }

    // [ui-thread] False, changing nothing, for a name with a blank or one already registered.
    bool AddCommand(const String& name, const String& help, Handler handler);
    // [ui-thread] Runs one typed line. An empty canvas action throws std::bad_function_call; the
    // manager catches nothing that a command throws.
    virtual void ExecuteCommandLine(const String& line);
    // [ui-thread] Shows the message after the current command has returned, on the next pass of
    // the message loop; dropped while another one waits.
    void PostResultMessage(const String& title, const String& text);
    bool IsResultMessagePending() const { return resultTimer_ != nullptr; }

    // [ui-thread] The instance's DSP set: the delegate's root controller when it is one, else null.
    DSP::DSPSetBase* GetDSPSet() const;
    // [ui-thread] The editor's native window, which owns the boxes and the clipboard; null while
    // there is none.
    Win::HWND GetOwnerWindow() const;

    // [ui-thread] The monitor whose profilers "perf" drives; the process's own until one is set
    // (null sets it back).
    void SetPerformanceMonitor(DSP::PerformanceMonitor* monitor) { monitor_ = monitor; }
    DSP::PerformanceMonitor& GetPerformanceMonitor() const;

    // The command handlers; each takes the whole line as typed.
    void CommandHelp(const String& line);
    void CommandSet(const String& line);
    void CommandGet(const String& line);
    void CommandSaveLayout(const String& line);
    void CommandEnableDesign(const String& line);
    void CommandDisableDesign(const String& line);
    void CommandPreventDesign(const String& line);
    void CommandPreventDesignOff(const String& line);
    void CommandDesignAid(const String& line);
    void CommandResourceDir(const String& line);
    void CommandHotdraw(const String& line);
    void CommandPreset(const String& line);
    void CommandCopyVersions(const String& line);
    void CommandBug(const String& line);
    // scramble, default, comptodefault, comptoseed and snapshot: sets or compares every
    // parameter of the DSP set, the table on the clipboard and the result in a deferred box.
    void CommandParameters(const String& line);
    // The boxes are owned by the owner window.
    void CommandPerf(Win::HWND owner, const String& line);
    // Ends the process with a memory fault.
    [[noreturn]] void CommandCrash(const String& line);

private:
    void RegisterCommands();
    void OnResultTimer();
    UI::Frame* GetFrame() const;
    UI::Canvas* GetCanvas() const;
    // [ui-thread] A modal OK box owned by the editor's native window.
    void ShowMessage(const String& title, const String& text, int32_t icon) const;
    bool AskYesNo(const String& title, const String& text) const;
    // Writes one design switch and has every frame that may enter design mode read the switches.
    void WriteDesignSwitch(const char* value, bool on);

    std::map<String, Command> commands_;
    Delegate* delegate_;
    std::unique_ptr<UI::SimpleTimer> resultTimer_;
    String pendingTitle_;
    String pendingText_;
    DSP::PerformanceMonitor* monitor_ = nullptr;
};

}  // namespace ConsoleCommand
