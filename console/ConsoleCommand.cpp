/*
 * Runs typed console lines: a line's first word picks a registered command, and a line that names
 * none is tried as a key path to an action on the canvas, then handed to the delegate as plain
 * text. The command table is filled once, by the constructor, and each handler gets the whole
 * line, its own name included, so handlers cut the name off or split the line themselves. Windows,
 * canvas and settings are looked up through the delegate whenever a command runs rather than kept,
 * so a command may find none of them. Answers are shown in message boxes, at once or, for posted
 * results, from a timer.
 */
#include "console/ConsoleCommand.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/Shell.h"
#include "QxBase/Util/Url.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/ValueReporter.h"
#include "design/Design.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/PerformanceMonitor.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/Window.h"
#include "ui/graphics/HotDraw.h"

namespace ConsoleCommand {

Delegate::~Delegate() = default;

namespace {

constexpr const char* kManagerName = "Console Command Manager";
constexpr const char* kSyntaxErrorTitle = "Command Syntax Error";
constexpr const char* kValueErrorTitle = "Invalid Value Error";
constexpr const char* kPathErrorTitle = "Invalid Path Error";
constexpr const char* kResourceDirectoryTitle = "Resource Directory";
// Begins with its own slash, which is why CommandBug strips the slashes that end the configured
// address before joining the two.
constexpr const char* kBugReportPath = "/postbug";

// The "{}" texts of the key-path commands.
template <typename... Arguments>
String Format(fmt::format_string<Arguments...> format, Arguments&&... arguments)
{
    // What the user typed is passed as an argument and not as the format, so braces in a path or
    // value come out as typed.
    return String(fmt::format(format, std::forward<Arguments>(arguments)...));
}

// A backslash keeps the character after it, as an ECMAScript "\\(.)" replacement would: any one
// character but a line terminator.
std::string Unescaped(const std::string& text)
{
    // The result cannot outgrow the text, so one reservation is enough.
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character, or that stands before a line break, has nothing
        // to keep and stays in the result. Two backslashes in a row give one: the first is
        // skipped, and the second is copied without being looked at as an escape.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r')
            ++i;
        result += text[i];
    }
    return result;
}

// The first delimiter at or after `from` that no backslash keeps; npos when there is none.
size_t FindDelimiter(const std::string& text, char delimiter, size_t from)
{
    // The character before `from` counts too: in TokenizeArguments that is the opening quote, so
    // an empty pair of quotes finds its end at the first step.
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == delimiter && (i == 0 || text[i - 1] != '\\'))
            return i;
    return std::string::npos;
}

size_t SkipSpaces(const std::string& text, size_t position)
{
    while (position < text.size() && text[position] == ' ')
        ++position;
    return position;
}

// Splits a line for the commands that take fixed option words, in lower case so that `textonly`
// and `TextOnly` compare equal. Unlike TokenizeArguments it knows no quotes or backslashes, so it
// does not suit paths or values that must keep their case.
std::vector<String> Words(const String& line)
{
    std::vector<String> words;
    // The emptiness test makes a blank line an empty list whatever Split does with empty text.
    // Callers therefore check the size before they read the first word.
    const String simplified = line.Simplified();
    if (!simplified.IsEmpty())
        simplified.Split(' ', words);
    for (String& word : words)
        word = word.ToLower();
    return words;
}

// Builds a help text from a lead and pieces in which a null pointer stands for the command's name.
// For `default`, the pieces null and " [session|config|all] [random seed]" give "default
// [session|config|all] [random seed]" after the lead, so the name is written once per registration
// however many usage lines repeat it.
String HelpWithUsage(const char* lead, const char* name, std::initializer_list<const char*> pieces)
{
    String text(lead);
    for (const char* piece : pieces)
        text += String(piece == nullptr ? name : piece);
    return text;
}

// Ends the process the other way: the plain abort.
[[noreturn]] void Abort(const String&)
{
    std::abort();
}

}  // namespace

// Splits text at blanks into arguments, where quotes or a backslash keep a blank inside one. The
// result is nullopt for a quoting mistake but an empty list for empty or blank text, and callers
// must tell the two apart before they read the first argument. Tabs do not separate.
std::optional<std::vector<std::string>> TokenizeArguments(const String& text)
{
    const std::string& bytes = text.Bytes();
    std::vector<std::string> arguments;
    size_t position = SkipSpaces(bytes, 0);
    while (position < bytes.size()) {
        const char first = bytes[position];
        std::string argument;
        // A quote opens a quoted argument only at its start; inside a word, as in `a'b`, it is an
        // ordinary character.
        if (first == '\'' || first == '"') {
            const size_t start = position + 1;
            // The other kind of quote needs no backslash inside, since the search is for the
            // character that opened the argument. A pair with nothing between gives an empty
            // argument, which is how an empty value can be typed.
            const size_t close = FindDelimiter(bytes, first, start);
            if (close == std::string::npos)
                return std::nullopt;
            // A closing quote must end its argument: `'a' b` gives two arguments, while `'a'b` is
            // refused rather than split or joined by guesswork.
            if (close + 1 < bytes.size() && bytes[close + 1] != ' ')
                return std::nullopt;
            argument = bytes.substr(start, close - start);
            position = close + 1;
        } else {
            const size_t end = std::min(FindDelimiter(bytes, ' ', position), bytes.size());
            argument = bytes.substr(position, end - position);
            position = end;
        }
        // Unescaping comes after the cut, because the backslashes are what tells the search which
        // delimiters to pass over.
        arguments.push_back(Unescaped(argument));
        position = SkipSpaces(bytes, position);
    }
    return arguments;
}

// The delegate is kept as a plain pointer and used without a null test, so it must be given and
// must outlive the manager. Commands are registered here, so the table is complete before the
// first line can arrive.
Manager::Manager(Delegate* delegate) : Object(kManagerName), delegate_(delegate)
{
    RegisterCommands();
}

Manager::~Manager() = default;

void Manager::RegisterCommands()
{
    // Wraps a member function as a handler. The inner lambda holds copies of the manager's address
    // and the member pointer, so it stays valid after this local is gone; the table that stores it
    // belongs to the same manager.
    const auto member = [this](void (Manager::*handler)(const String&)) {
        return [this, handler](const String& line) { (this->*handler)(line); };
    };
    AddCommand("help",
               "Displays help about console commands. If given no arguments, this will list all available commands. "
               "If given the name of a specific command, this will show help for that command.",
               member(&Manager::CommandHelp));
    AddCommand("crash2001", "Crashes the plugin.", member(&Manager::CommandCrash));
    AddCommand("crash2002", "Abort the plugin.", Abort);
    AddCommand("cv",
               "Copies the plugin's version, the host's version, and the platform's version string to the "
               "clipboard, suitable for pasting into bugs.",
               member(&Manager::CommandCopyVersions));
    // This and the next four commands share one handler. Their registrations differ in name and
    // help alone, so the first word of the line is what tells the handler which of them was typed.
    AddCommand(
        "scramble",
        HelpWithUsage("Sets all parameters to random values using the given seed, or time of day as the seed "
                      "if none is given. Usage: ",
                      "scramble", {nullptr, " [session|config|all] [nondefault] [random seed] [<repetition count>x]"}),
        member(&Manager::CommandParameters));
    AddCommand("default",
               HelpWithUsage("Sets all parameters to their default values. Usage: ", "default",
                             {nullptr, " [session|config|all] [random seed]"}),
               member(&Manager::CommandParameters));
    AddCommand("comptodefault",
               HelpWithUsage("Compares all parameters to their default values. Usage: ", "comptodefault",
                             {nullptr, " [session|config|all] [random seed]"}),
               member(&Manager::CommandParameters));
    AddCommand("comptoseed",
               HelpWithUsage("Compares all parameters to the random values generated by the given seed. Usage: ",
                             "comptoseed", {nullptr, " [session|config|all] [random seed]"}),
               member(&Manager::CommandParameters));
    AddCommand("snapshot",
               HelpWithUsage("Puts a description of all parameters and their values on the clipboard. Usage: ",
                             "snapshot", {nullptr, " [session|config|all] [random seed]"}),
               member(&Manager::CommandParameters));
    AddCommand("hotdraw",
               HelpWithUsage("Allows us to see how often we're drawing so we can avoid extra drawing. Usage: ",
                             "hotdraw", {nullptr, " [on|caps|cursor|off] OR ", nullptr, " textonly [0|1]"}),
               member(&Manager::CommandHotdraw));
    AddCommand("editpalette", "Shows the palette editor, if this plugin supports it.",
               [this](const String&) { delegate_->ShowPaletteEditor(); });
    AddCommand("perf",
               HelpWithUsage("Sets state and accesses various options of the inline profiler. Options:\n", "perf",
                             {nullptr, " status: Show inline profiler status.\n", nullptr,
                              " enablelogging: Enables performance logging. Requires reinstantiation.\n", nullptr,
                              " disablelogging: Disables performance logging. Requires reinstantiation.\n", nullptr,
                              " threshold n%: Sets dropout threshold to n%.\n", nullptr,
                              " enablealerts: Enables dropout alerts when CPU usage crosses the threshold.\n", nullptr,
                              " disablealerts: Disables dropout alerts.\n", nullptr,
                              " list: Shows a list of all registered profilers.\n", nullptr,
                              " clearlog: Reinitializes the state of the current performance log.\n", nullptr,
                              " copylog <profiler name or index>: Copies the performance log for a profiler to the "
                              "clipboard."}),
               // The owner is the editor's window when the line runs, which may come after the manager.
               [this](const String& line) { CommandPerf(GetOwnerWindow(), line); });
    AddCommand("preset",
               HelpWithUsage("", "preset",
                             {nullptr, " status: Shows the current status of our preset save/load settings.\n", nullptr,
                              " saveall: Saves all of the presets in the current preset directory using the current "
                              "save settings.\n",
                              nullptr,
                              " verbose [on|off]: When on, we save all information in preset files, including element "
                              "name, parameter name, parameter range; even saves parameters that currently have "
                              "default values.\n"}),
               member(&Manager::CommandPreset));
    AddCommand("enabledesign", "Enables live design mode in release builds.", member(&Manager::CommandEnableDesign));
    AddCommand("disabledesign", "Disables live design mode in release builds.", member(&Manager::CommandDisableDesign));
    AddCommand("preventdesign",
               "Prevents live design mode from ever being enabled, for remote desktop sessions or other times when "
               "it's difficult to turn design mode on and off.",
               member(&Manager::CommandPreventDesign));
    AddCommand("preventdesignoff", "Allows live design mode if prevent design was turned on.",
               member(&Manager::CommandPreventDesignOff));
    AddCommand("designaid", "Shows Design Aid, our live design assistant with pixel zoom and other tools.",
               member(&Manager::CommandDesignAid));
    AddCommand("resourcedir",
               "Sets or clears a directory to override the embedded resources. If this is passed no path, the "
               "embedded resources will not be overridden. Given an existing path, resources will be searched for "
               "there first. Given a path that does not exist, the folder will be created, and all embedded "
               "resources will be written out there, and then resources will be searched for there. Note that this "
               "option is serialized to the config file.",
               member(&Manager::CommandResourceDir));
    AddCommand("bug", "Opens the create-bug page of the bug tracker, with the versions filled in.",
               member(&Manager::CommandBug));
    AddCommand("scriptconsole",
               "In plugins that have a scripting engine, this shows a console for interacting with and debugging it.",
               [this](const String&) { delegate_->ShowScriptConsole(); });
    AddCommand("savelayout", "Saves the layout file tree", member(&Manager::CommandSaveLayout));
    AddCommand("set", "Set a value, e.g., `set dsp.processor.param 3`", member(&Manager::CommandSet));
    AddCommand("get", "Gets a value, e.g., `get dsp.processor.param`", member(&Manager::CommandGet));
}

// Adds a command and returns whether it was taken. A name already in the table keeps its first
// handler and help.
bool Manager::AddCommand(const String& name, const String& help, Handler handler)
{
    // A name with a blank could never be reached, since ExecuteCommandLine looks up the text
    // before the first blank.
    if (name.Contains(' ') || commands_.count(name) != 0)
        return false;
    commands_.emplace(name, Command{help, std::move(handler)});
    return true;
}

// Tries three meanings in turn: a registered command, an action at a key path of the canvas, and
// plain text for the delegate. A command thus hides an action whose path has the same name.
void Manager::ExecuteCommandLine(const String& line)
{
    // The cut is at the very first blank, so a line that starts with one gives an empty name and
    // goes on to the key path, where the tokenizer skips leading blanks.
    const std::optional<uint32_t> blank = line.IndexOf(' ');
    const String first = blank ? line.Left(*blank) : line;
    if (const auto found = commands_.find(first); found != commands_.end()) {
        found->second.handler(line);
        return;
    }
    // A quoting mistake is not reported here: the line is then treated as text, which may well
    // hold a lone apostrophe.
    const std::optional<std::vector<std::string>> arguments = TokenizeArguments(line);
    UI::Canvas* const canvas = GetCanvas();
    if (arguments && !arguments->empty() && canvas != nullptr) {
        const boost::any value = canvas->ValueForKeyPath(String(std::string(arguments->front())));
        if (arguments->size() == 1) {
            // A plain action runs only when the path stands alone. With arguments after it, it is
            // passed over and the line ends up as text, so the arguments are not silently dropped.
            // The cast gives null for a value of another type, and the pointer it finds may itself
            // be null, hence both tests.
            if (Action* const* action = boost::any_cast<Action*>(&value); action != nullptr && *action != nullptr) {
                (**action)();
                return;
            }
        }
        // An action that takes a list also accepts a bare path, with an empty span. For `a.b x y`
        // it gets `x` and `y`. The span points into the local list, so the action must copy
        // whatever it wants to keep after it returns.
        if (ArgumentListAction* const* action = boost::any_cast<ArgumentListAction*>(&value);
            action != nullptr && *action != nullptr) {
            (**action)(std::span<const std::string>(arguments->data() + 1, arguments->size() - 1));
            return;
        }
    }
    // The delegate is given a copy of its own, which leaves the caller's line out of its reach.
    String copy(line);
    delegate_->EmitText(copy);
}

// Keeps a result to be shown later from a timer, so the caller is not held up by a modal box. One
// message is held at a time: while it waits, further ones are dropped and not queued.
void Manager::PostResultMessage(const String& title, const String& text)
{
    if (!pendingTitle_.IsNull() || !pendingText_.IsNull() || resultTimer_ != nullptr)
        return;
    // Null means that nothing is pending, so a null title or text is stored as an empty one to
    // keep the slot marked as taken.
    pendingTitle_ = title.IsNull() ? String("") : title;
    pendingText_ = text.IsNull() ? String("") : text;
    resultTimer_ = std::make_unique<UI::SimpleTimer>([this] { OnResultTimer(); }, 0, false, nullptr, 0);
}

void Manager::OnResultTimer()
{
    // The timer and both texts are cleared before the box opens. The box dispatches messages while
    // it is up, and a result posted during that time must find the slot free.
    resultTimer_.reset();
    const String title = std::exchange(pendingTitle_, String());
    const String text = std::exchange(pendingText_, String());
    // A result that lacks a title or a text is discarded here without a box, although it held the
    // slot until now.
    if (!title.IsEmpty() && !text.IsEmpty())
        ShowMessage(title, text, UI::kIconNone);
}

// Null when the root controller is missing or is not a DSP set.
DSP::DSPSetBase* Manager::GetDSPSet() const
{
    return dynamic_cast<DSP::DSPSetBase*>(delegate_->GetRootController());
}

UI::Frame* Manager::GetFrame() const
{
    return delegate_->GetRootFrame();
}

// Null when the root frame yields no frame surface. It is looked up on every call, so a handler
// should not expect the same answer after a message box has run.
UI::Canvas* Manager::GetCanvas() const
{
    const UI::FrameSurface* const frame = UI::FrameSurface::Of(GetFrame());
    return frame != nullptr ? frame->GetCanvas() : nullptr;
}

// Goes from frame to host window to native handle and gives null as soon as one is missing; the
// message boxes and the clipboard call then get a null owner.
Win::HWND Manager::GetOwnerWindow() const
{
    const UI::FrameSurface* const frame = UI::FrameSurface::Of(GetFrame());
    UI::Native::HostWindow* const host = frame != nullptr ? frame->GetHostWindow() : nullptr;
    return host != nullptr ? host->GetNativeHandle() : nullptr;
}

// A monitor set on this manager takes precedence over the shared instance.
DSP::PerformanceMonitor& Manager::GetPerformanceMonitor() const
{
    return monitor_ != nullptr ? *monitor_ : DSP::PerformanceMonitor::Instance();
}

void Manager::ShowMessage(const String& title, const String& text, int32_t icon) const
{
    UI::ShowMessageBox(GetOwnerWindow(), title, text, UI::kApplicationModal, icon);
}

bool Manager::AskYesNo(const String& title, const String& text) const
{
    // No is the default: a box that nobody answers creates nothing.
    return UI::ShowMessageBoxResult(GetOwnerWindow(), title, text, true, UI::kIconQuestion);
}

// --- help --------------------------------------------------------------------------------------

void Manager::CommandHelp(const String& line)
{
    // Only the bare word lists all commands. `help` and a single blank is five characters long,
    // leaves a null name and gets the warning below.
    if (line.ToLower() == "help") {
        String text("Type \"help <command>\" for more information on a command:\n");
        for (const auto& [name, command] : commands_)
            text += name + String("\n");
        ShowMessage("Console Commands List", text, UI::kIconNone);
        return;
    }
    // Five characters are "help" and its blank. The rest is looked up whole, so `help set get` or
    // a trailing blank finds nothing, as no name contains a blank.
    const String name = line.Length() > 5 ? line.Mid(5) : String();
    const auto found = commands_.find(name);
    if (name.IsNull() || found == commands_.end()) {
        ShowMessage("Console Command Help", String("\"%1\" is not a console command.").Arg(name), UI::kIconWarning);
        return;
    }
    ShowMessage(String("Console Command Help for \"%1\"").Arg(name), found->second.help, UI::kIconNone);
}

// --- set, get and savelayout -------------------------------------------------------------------

void Manager::CommandSet(const String& line)
{
    // Four characters are "set" and its blank. A bare `set` becomes empty text, hence zero
    // arguments and the syntax message. A value with blanks needs quotes: `set a.b 'two words'`
    // counts as two arguments.
    const std::optional<std::vector<std::string>> arguments =
        TokenizeArguments(line.Length() > 4 ? line.Mid(4) : String(""));
    if (!arguments || arguments->size() != 2) {
        ShowMessage(kSyntaxErrorTitle,
                    Format("Expected something like `set dsp.processor.param 3`, got `{}`", line.Bytes()),
                    UI::kIconNone);
        return;
    }
    const std::string& path = (*arguments)[0];
    const std::string& value = (*arguments)[1];
    const String keyPath{std::string(path)};
    // The lowered copy serves the comparisons with true, false and the value names; messages and
    // text parameters use the value as typed.
    const String lowered = String(std::string(value)).ToLower();
    Controller::KeyValueCoding* const root = GetCanvas();
    using Controller::KeyValueCoding;

    // The path is looked up as one parameter type after another, and the first type that matches
    // settles it: a value it refuses is reported and the later types are not tried.
    if (auto* param = KeyValueCoding::FindByKeyPath<Controller::BoolParam>(root, keyPath)) {
        if (lowered == "true" || lowered == "1" || lowered == "yes")
            param->SetValue(true);
        else if (lowered == "false" || lowered == "0" || lowered == "no")
            param->SetValue(false);
        else
            ShowMessage(kValueErrorTitle,
                        Format("{} requires a true or false value, buid I don't know whether `{}` is true or "
                               "false.  Try something like `true` or `false`.",
                               path, value),
                        UI::kIconNone);
        return;
    }
    if (auto* param = KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, keyPath)) {
        // The parsed text must be a named local, because `end` points into it and is compared with
        // its bounds afterwards. Text left over after the number makes `end` stop short of the
        // last character and refuses the whole value. An empty value is not parsed at all.
        const std::string number = String(std::string(value)).NormalizedNumberText().Bytes();
        char* end = nullptr;
        const double parsed = value.empty() ? 0.0 : std::strtod(number.c_str(), &end);
        // A typed text never hands a non-finite number to a parameter.
        const bool whole = !value.empty() && end != number.c_str() && end == number.c_str() + number.size() &&
                           parsed >= -std::numeric_limits<double>::max() &&
                           parsed <= std::numeric_limits<double>::max();
        if (whole)
            param->SetValue(static_cast<float>(parsed));
        else
            ShowMessage(kValueErrorTitle,
                        Format("{} requires a numeric value, but don't understand `{}` as a number.  Try "
                               "something like `3.3` or `8`.",
                               path, value),
                        UI::kIconNone);
        return;
    }
    if (auto* param = KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, keyPath)) {
        const value_range<unsigned int> range = param->GetRange();
        std::vector<String> names;
        // The counter is wider than the range's type, so a maximum at the top of unsigned int
        // still ends the loop.
        for (uint64_t v = range.minimum; v <= range.maximum; ++v)
            names.push_back(param->GetValueName(static_cast<unsigned int>(v)));
        for (size_t i = 0; i < names.size(); ++i) {
            // The position in the list is an offset from the minimum: in a range of 2 to 4, the
            // second name has index 1 and sets 3. If two values share a name, the lower one is
            // set.
            if (names[i].ToLower() == lowered) {
                param->SetValue(range.minimum + static_cast<unsigned int>(i));
                return;
            }
        }
        const String allowed = String("`") + String::Join(names, "`, `") + String("`");
        ShowMessage(
            kValueErrorTitle,
            Format("`{}` isn't an allowed value for `{}`. Possible values are {}", value, path, allowed.Bytes()),
            UI::kIconNone);
        return;
    }
    // A text parameter takes any value, an empty one typed as a pair of quotes included, so this
    // branch has no error message.
    if (auto* param = KeyValueCoding::FindByKeyPath<Controller::Param<String>>(root, keyPath)) {
        param->SetValue(String(std::string(value)));
        return;
    }
    ShowMessage(kPathErrorTitle, Format("I couldn't find a value to set at path `{}`", path), UI::kIconNone);
}

void Manager::CommandGet(const String& line)
{
    // Cut as in CommandSet, since `get` is also three letters; here exactly one argument, the
    // path, is allowed.
    const std::optional<std::vector<std::string>> arguments =
        TokenizeArguments(line.Length() > 4 ? line.Mid(4) : String(""));
    if (!arguments || arguments->size() != 1) {
        ShowMessage(kSyntaxErrorTitle,
                    Format("Expected something like `get dsp.processor.param`, got `{}`", line.Bytes()), UI::kIconNone);
        return;
    }
    const std::string& path = arguments->front();
    const String keyPath{std::string(path)};
    Controller::KeyValueCoding* const root = GetCanvas();
    using Controller::KeyValueCoding;
    using Controller::ValueReporter;

    // Each lookup that finds something replaces what the ones before found.
    std::optional<std::string> text;
    if (auto* reporter = KeyValueCoding::FindByKeyPath<ValueReporter<bool>>(root, keyPath))
        text = reporter->GetValue() ? "true" : "false";
    if (auto* reporter = KeyValueCoding::FindByKeyPath<ValueReporter<float>>(root, keyPath)) {
        // The longest finite float has 39 digits before the point; with a sign, the point and six
        // decimals that is 47 characters, far below the buffer's size. A value of 1.5 shows as
        // 1.500000.
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(reporter->GetValue()));
        text = buffer;
    }
    // Gives the value's name rather than its number. A path that also answers as an unsigned
    // reporter shows the number instead, because that lookup comes later.
    if (auto* param = KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, keyPath))
        text = param->GetValueName(param->GetValue()).Bytes();
    if (auto* reporter = KeyValueCoding::FindByKeyPath<ValueReporter<unsigned int>>(root, keyPath))
        text = std::to_string(reporter->GetValue());
    if (auto* reporter = KeyValueCoding::FindByKeyPath<ValueReporter<String>>(root, keyPath))
        text = reporter->GetValue().Bytes();

    if (text)
        ShowMessage("Get Value", Format("`{}` is `{}`", path, *text), UI::kIconNone);
    else
        ShowMessage(kPathErrorTitle, Format("I couldn't find a value to get at path `{}`", path), UI::kIconNone);
}

void Manager::CommandSaveLayout(const String&)
{
    const UI::FrameSurface* const frame = UI::FrameSurface::Of(GetFrame());
    if (frame == nullptr)
        return;
    // A copy: saving must not be disturbed by the list changing under it.
    const std::vector<UI::Window*> roots = frame->GetTopLevelWindows();
    // Top-level windows without a layout key are passed over.
    for (UI::Window* window : roots)
        if (window != nullptr && !window->GetLayoutKey().IsEmpty())
            window->SaveLayout(false);
}

// --- design switches ---------------------------------------------------------------------------

void Manager::WriteDesignSwitch(const char* value, bool on)
{
    // Writes to the canvas's own settings store when there is one, and otherwise to a store opened
    // on the canvas settings key, so the switch is kept even with no editor to apply it to.
    UI::Canvas* const canvas = GetCanvas();
    std::shared_ptr<Util::ConfigFile> store = canvas != nullptr ? canvas->GetSettingsStore() : nullptr;
    if (store == nullptr)
        store = std::make_shared<Util::ConfigFile>(UI::Canvas::kSettingsKey);
    store->SetBool(value, on);
    if (canvas == nullptr)
        return;
    // The frames read the switches back from the settings, so this has to follow the write. Frames
    // excluded from design are left alone.
    for (UI::Frame* frame : canvas->GetFrames())
        if (frame != nullptr && !GetDesign(*frame).IsDesignExcluded())
            GetDesign(*frame).ReadRuntimeDesignSwitches();
}

void Manager::CommandEnableDesign(const String&)
{
    WriteDesignSwitch(UI::Design::kRuntimeDesignEnableValue, true);
}

void Manager::CommandDisableDesign(const String&)
{
    WriteDesignSwitch(UI::Design::kRuntimeDesignEnableValue, false);
}

void Manager::CommandPreventDesign(const String&)
{
    // Prevention is a value of its own beside the enable switch: `enabledesign` does not lift it,
    // and `preventdesignoff` does not turn design on.
    WriteDesignSwitch(UI::Design::kPreventRuntimeDesignValue, true);
}

void Manager::CommandPreventDesignOff(const String&)
{
    WriteDesignSwitch(UI::Design::kPreventRuntimeDesignValue, false);
}

void Manager::CommandDesignAid(const String&)
{
    if (UI::Canvas* canvas = GetCanvas())
        canvas->SetDesignMode(true);
}

// --- resourcedir -------------------------------------------------------------------------------

namespace {

// Every member of the archive, written under the folder; the first failure's description.
std::optional<String> DumpResources(Util::ResourceArchive& archive, const FilePath& folder)
{
    // The folder comes first, so an empty archive still leaves a directory. A failure at any point
    // stops the dump and leaves the files written before it in place.
    if (auto created = folder.Create(true); !created)
        return created.Error().Description();
    for (const String& member : archive.AllPaths()) {
        // Plain concatenation: the folder's text has to end in a separator, which the caller
        // provides for by building it from directory text.
        const FilePath file(folder.Text() + member);
        // With its trailing separator: recursive creation makes only the levels that end at one.
        const FilePath parent = FilePath::FromDirectoryText(file.Parent().Text());
        if (!parent.DirectoryExists())
            if (auto created = parent.Create(true); !created)
                return created.Error().Description();
        Util::File output(file);
        if (auto opened = output.Open(Util::File::OpenWrite); !opened)
            return opened.Error().Description();
        const Util::ResourceArchive::Member bytes = archive.Find(member);
        // A member without bytes skips the write but has already been created by the open, so it
        // becomes an empty file.
        if (bytes.data != nullptr && bytes.size > 0)
            if (auto written = output.Write(bytes.data, bytes.size); !written)
                return written.Error().Description();
        // Closed explicitly, so that an error which shows up only then is reported like a failed
        // write.
        if (auto closed = output.Close(); !closed)
            return closed.Error().Description();
    }
    return std::nullopt;
}

}  // namespace

void Manager::CommandResourceDir(const String& line)
{
    // The name has eleven letters and a blank follows, so the path starts at index 12. It is taken
    // as typed, without the tokenizer, so blanks need no quotes and backslashes stay separators.
    const String argument = line.Length() > 11 ? line.Mid(12) : String();
    const FilePath folder = FilePath::FromDirectoryText(argument);
    // No path clears the override and touches no files.
    if (folder.IsEmpty()) {
        delegate_->SetResourceOverrideFolder(std::nullopt);
        return;
    }
    // Normalized and with backslashes for the messages alone; the override is set from the
    // folder's own text.
    const String shown = FilePath::AsDirectory(folder.LexicallyNormal()).Replace('/', '\\');
    // An existing directory is used as it is: nothing is dumped into it and its content is not
    // checked.
    if (!folder.DirectoryExists()) {
        const String question =
            String("The resource directory \"%1\" does not exist. Create it and dump all resource files to it?")
                .Arg(shown);
        // The question's loop dispatches the host's messages: a host that closes the editor there
        // takes this manager along, and the answer is No.
        const std::weak_ptr<void> alive = GetTrackableInternals();
        const bool create = AskYesNo(kResourceDirectoryTitle, question);
        if (alive.expired())
            return;
        if (!create) {
            ShowMessage(kResourceDirectoryTitle,
                        String("Because the directory \"%1\" was not created, the resources will not be overridden.")
                            .Arg(shown),
                        UI::kIconInformation);
            return;
        }
        // Fetched after the question has been answered, not before, because the editor may have
        // changed while the box was open.
        UI::Canvas* const canvas = GetCanvas();
        Util::ResourceArchive& archive =
            canvas != nullptr ? canvas->GetResourceArchive() : Util::ResourceArchive::Instance();
        // A failed dump returns before the override is set, so the previous setting stays in
        // force.
        if (const std::optional<String> failure = DumpResources(archive, folder)) {
            ShowMessage("Error!",
                        String("Could not create resource directory \"%1\". As a result, the resources will not be "
                               "overridden. Exception: \"%2\"")
                            .Arg(shown)
                            .Arg(*failure),
                        UI::kIconError);
            return;
        }
    }
    delegate_->SetResourceOverrideFolder(folder.Text());
}

// --- hotdraw, preset, cv, bug, crash -----------------------------------------------------------

void Manager::CommandHotdraw(const String& line)
{
    const std::vector<String> words = Words(line);
    if (words.size() == 2 && words[0] == "hotdraw") {
        // The position in this list is the mode number handed on, so `cursor` sets 2 and `on` sets
        // 3; the order must not be changed to match the help text. An unknown word changes nothing
        // and shows no message.
        const char* const modes[] = {"off", "caps", "cursor", "on"};
        for (uint8_t mode = 0; mode < 4; ++mode) {
            if (words[1] == modes[mode]) {
                UI::SetHotDrawMode(mode);
                return;
            }
        }
    } else if (words.size() == 3 && words[0] == "hotdraw" && words[1] == "textonly") {
        if (words[2] == "0")
            UI::SetOperationHighlight(false);
        else if (words[2] == "1")
            UI::SetOperationHighlight(true);
    }
}

void Manager::CommandPreset(const String& line)
{
    const std::vector<String> words = Words(line);
    if (words.empty() || words[0] != "preset")
        return;
    // Stays empty unless the word count and every word fit, so `preset status now` or `preset
    // verbose maybe` sends nothing. The flag carries on or off for `verbose` and is simply true
    // for the other two.
    std::optional<std::pair<ConsoleCommandPresetMessage, bool>> message;
    if (words.size() == 2 && words[1] == "status")
        message = {kPresetStatus, true};
    else if (words.size() == 2 && words[1] == "saveall")
        message = {kPresetSaveAll, true};
    else if (words.size() == 3 && words[1] == "verbose" && (words[2] == "on" || words[2] == "off"))
        message = {kPresetVerbose, words[2] == "on"};
    if (message)
        delegate_->SendPresetMessage(message->first, message->second);
}

void Manager::CommandCopyVersions(const String&)
{
    Util::SetClipboard(GetOwnerWindow(), std::nullopt, {}, delegate_->GetVersionText());
}

void Manager::CommandBug(const String& line)
{
    std::map<String, String> fields;
    fields[String("os")] = String("win");
    fields[String("environment")] = delegate_->GetVersionText();
    // Everything after "bug" and its blank becomes the summary: `bug Crash on load` gives `Crash
    // on load`. The delegate fills in its fields afterwards, so it can add to these three.
    fields[String("summary")] = line.Length() > 3 ? line.Mid(4) : String();
    delegate_->FillBuildInfo(fields);

    UI::Canvas* const canvas = GetCanvas();
    const std::shared_ptr<Util::ConfigFile> store = canvas != nullptr ? canvas->GetSettingsStore() : nullptr;
    // Without a canvas, a store or a configured address the site is empty and no page is opened;
    // the sole sign of that is the line on stderr.
    String site = store != nullptr ? store->GetString(kBugReportAddressValue, String("")) : String("");
    // An address that ends in several slashes loses them all, and one made of nothing but slashes
    // becomes empty and counts as not set.
    while (site.EndsWith("/"))
        site = site.Left(site.Length() - 1);
    if (site.IsEmpty()) {
        std::fprintf(stderr, "console: bug: no \"%s\" is set, so no bug report page was opened\n",
                     kBugReportAddressValue);
        return;
    }
    std::vector<String> query;
    // Names and values are encoded one by one before joining, so an ampersand or equals sign in
    // the summary cannot be taken for a separator of the query.
    for (const auto& [key, value] : fields)
        query.push_back(Util::UrlEncode(key, "+") + String("=") + Util::UrlEncode(value, "+"));
    Util::OpenURL(site + String(kBugReportPath) + String("?") + String::Join(query, "&"));
}

void Manager::CommandCrash(const String&)
{
    // A deliberate memory fault: the host's crash handling sees what a real one looks like.
    std::raise(SIGSEGV);
    // Reached when an installed signal handler returns; without it the plugin would run on after a
    // command meant to end it.
    std::abort();
}

}  // namespace ConsoleCommand
