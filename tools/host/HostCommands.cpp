/*
 * Turns a command line into option records, loads the plugin library and runs one of four commands
 * on it. Run reads the arguments from left to right, and the command word decides which later
 * options and file names are accepted. Nothing is loaded until the whole line has passed its
 * checks, so a usage error returns 2 without touching the library. A library that fails to load
 * returns 1, and otherwise the exit code is the command's own.
 */
#include "tools/host/HostCommands.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <utility>

#include "host/ArgumentBlock.h"
#include "host/PluginLibrary.h"
#include "host/ProductDescription.h"
#include "tools/host/CallFailures.h"
#include "tools/host/EditorCommand.h"
#include "tools/host/InstanceOptions.h"
#include "tools/host/ProcessCommand.h"

namespace HostTool {

namespace {

// The literals join into a single line without breaks, so an error with this text appended still
// takes one line on `err`.
constexpr const char* kUsage =
    "usage: pellux-host [--library PATH] describe | params [--all] [STATE OPTIONS] | process IN OUT [--block N] "
    "[--rate-check] [STATE OPTIONS] | editor [--png FILE] [--scale 1|2] [STATE OPTIONS] [IN]; STATE OPTIONS: "
    "[--load-state FILE] [--set NAME=VALUE]... [--save-state FILE]";

// A whole decimal number from 1 to kMaxBlockSize.
bool ParseBlockSize(const std::string& text, uint32_t& size)
{
    // Unsigned, so from_chars refuses "-5"; it also refuses a leading space or plus sign.
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, failure] = std::from_chars(text.data(), end, value);
    // Empty text and a number too big for 32 bits set `failure`; "512x" parses as 512 but leaves
    // `next` at the x, short of `end`.
    if (failure != std::errc() || next != end || value == 0 || value > kMaxBlockSize)
        return false;
    // Written after the checks, so a refused text leaves the caller's value as it was.
    size = value;
    return true;
}

// The variants come one per line; shown on one.
std::string OneLine(std::string text)
{
    // "A\nB" becomes "A,B"; a newline at the end would leave a trailing comma. The text is a copy,
    // so the description's own string keeps its line breaks.
    for (char& c : text) {
        if (c == '\n')
            c = ',';
    }
    return text;
}

int Describe(const Host::PluginLibrary& library, std::ostream& out, std::ostream& err)
{
    Host::ArgumentBlock record(Host::ProductDescription::kRecordSize);
    const int32_t result = Host::DescribeInto(library, "", 11, record);
    if (result != 0)
        return CallFailed("describe", result, err);
    // The record is read after a zero result, so a failed call prints nothing on `out`.
    const Host::ProductDescription d = Host::ProductDescription::FromRecord(record);
    out << "Product:          " << d.productName << "\n"
        << "Full name:        " << d.productNameWithVersion << "\n"
        << "Company:          " << d.companyFullName << " (" << d.companyName << ")\n"
        << "Product code:     " << d.productCode << "\n"
        << "Version:          " << d.versionText << " (number " << d.versionNumber << ", build " << d.buildNumber
        << ")\n"
        << "State identifier: " << d.stateIdentifier << "\n"
        << "Product number:   " << d.productNumber << "\n"
        << "Four-char codes:  " << Host::FourCCText(d.companyFourCC) << " " << Host::FourCCText(d.productFourCC) << "\n"
        << "Editor size:      " << d.editorWidth << " x " << d.editorHeight << "\n"
        << "Company names:    " << OneLine(d.companyNameVariants) << "\n"
        << "Product names:    " << OneLine(d.productNameVariants) << "\n";
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& arguments, const std::string& defaultLibrary, std::ostream& out,
        std::ostream& err)
{
    std::string libraryPath = defaultLibrary;
    std::string command;
    ProcessOptions process;
    InstanceOptions instance;
    std::vector<std::string> files;
    bool allParameters = false;
    EditorOptions editor;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A reference to this element, not to whatever `i` selects: it still names the option
        // after `++i` has moved on to its value.
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            err << "pellux-host: " << kUsage << "\n";
            return 2;
        }
        // Accepted before or after the command; when repeated, the last path wins. The next
        // argument is taken whatever it looks like, so `--library --help` names a library called
        // "--help".
        if (argument == "--library") {
            if (i + 1 >= arguments.size()) {
                err << "pellux-host: --library needs a path; " << kUsage << "\n";
                return 2;
            }
            libraryPath = arguments[++i];
        } else if (command.empty() &&
                   (argument == "describe" || argument == "params" || argument == "process" || argument == "editor")) {
            // Taken once: in `process process out.wav` the second word is the input file's name.
            // Options tied to a command must follow it, since they are matched against this
            // string.
            command = argument;
        } else if (command == "process" && argument == "--block") {
            // The bounds test comes first, so the next element is read only if there is one. A
            // good number goes straight into the options, leaving just the skip over it below.
            if (i + 1 >= arguments.size() || !ParseBlockSize(arguments[i + 1], process.blockSize)) {
                err << "pellux-host: --block needs a number of frames from 1 to " << kMaxBlockSize << "; " << kUsage
                    << "\n";
                return 2;
            }
            ++i;
        } else if ((command == "process" || command == "params" || command == "editor") &&
                   (argument == "--load-state" || argument == "--save-state")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                err << "pellux-host: " << argument << " needs a file; " << kUsage << "\n";
                return 2;
            }
            (argument == "--load-state" ? instance.loadState : instance.saveState) = arguments[++i];
        } else if ((command == "process" || command == "params" || command == "editor") && argument == "--set") {
            ParameterSetting setting;
            if (i + 1 >= arguments.size() || !ParseParameterSetting(arguments[i + 1], setting)) {
                err << "pellux-host: --set needs NAME=VALUE with a number or a choice's text for the value; " << kUsage
                    << "\n";
                return 2;
            }
            // Repeated settings are all kept, in command line order, even for the same name.
            instance.settings.push_back(setting);
            ++i;
        } else if (command == "params" && argument == "--all") {
            allParameters = true;
        } else if (command == "process" && argument == "--rate-check") {
            process.rateCheck = true;
        } else if (command == "editor" && argument == "--png") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                err << "pellux-host: --png needs a file; " << kUsage << "\n";
                return 2;
            }
            editor.png = arguments[++i];
        } else if (command == "editor" && argument == "--scale") {
            if (i + 1 >= arguments.size() || (arguments[i + 1] != "1" && arguments[i + 1] != "2")) {
                err << "pellux-host: --scale needs 1 or 2; " << kUsage << "\n";
                return 2;
            }
            editor.scale = arguments[++i] == "2" ? 2 : 1;
        } else if (command == "editor" && files.empty() && !argument.empty() && argument[0] != '-') {
            // One file for the editor, two for process; a further name, or one that starts with
            // '-', ends as an unexpected argument.
            files.push_back(argument);
        } else if (command == "process" && files.size() < 2 && !argument.empty() && argument[0] != '-') {
            files.push_back(argument);
        } else {
            err << "pellux-host: unexpected argument '" << argument << "'; " << kUsage << "\n";
            return 2;
        }
    }
    if (command.empty()) {
        err << "pellux-host: no command; " << kUsage << "\n";
        return 2;
    }
    // The indexing of files[0] and files[1] further down relies on this check.
    if (command == "process" && files.size() != 2) {
        err << "pellux-host: process needs an input and an output file; " << kUsage << "\n";
        return 2;
    }

    if (command == "editor" && !editor.png.empty()) {
        // The picture is made without a display, whatever DISPLAY names: set before the library
        // and this program first look for one.
        setenv("QX_HEADLESS", "1", 1);
    }

    std::string error;
    std::unique_ptr<Host::PluginLibrary> library = Host::PluginLibrary::Load(libraryPath, error);
    // Load reports its reason through `error`; a null pointer is the sign of failure.
    if (!library) {
        err << "pellux-host: " << error << "\n";
        return 1;
    }
    if (command == "params")
        return ParamsCommand(*library, instance, allParameters, out, err);
    if (command == "editor") {
        // Without a file the input stays empty, which the editor takes as silence.
        if (!files.empty())
            editor.input = files[0];
        editor.instance = instance;
        // A host keeps a library whose editor it has shown.
        return EditorCommand(Host::PluginLibrary::KeepUntilExit(std::move(library)), editor, out, err);
    }
    if (command == "process") {
        process.instance = instance;
        process.input = files[0];
        process.output = files[1];
        return ProcessFile(*library, process, out, err);
    }
    // Reached for `describe` alone: an empty command was refused above and the other three have
    // returned.
    return Describe(*library, out, err);
}

}  // namespace HostTool
