/*
 * Drives the console command manager with typed lines and checks what comes out: message boxes,
 * calls recorded by the delegate, changed parameters, settings and files on disk. The tokenizer is
 * tested on its own first; the other tests use a fixture that holds the manager, a canvas and a
 * published tree reached under `dsp.`. State carries over from one line to the next inside a test,
 * so the order of the Run calls is part of what is tested. Where a test changes process-wide
 * state, such as the decimal separator, the hotdraw mode or the program launcher, it puts it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/ResourceArchive.h"
#include "console/ConsoleCommand.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "design/Design.h"
#include "platform/system/Shell.h"
#include "platform/system/TickCount.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "platform/win/Window.h"
#include "tests/console/ConsoleTestFixture.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"
#include "ui/graphics/HotDraw.h"

namespace {

using ConsoleCommand::Manager;
using ConsoleTestSupport::Box;
using ConsoleTestSupport::ConsoleTest;
using ConsoleTestSupport::Published;
using ConsoleTestSupport::RecordingDelegate;

// --- tokenizer ---------------------------------------------------------------------------------

TEST(ConsoleTokenizer, SplitsQuotesAndEscapesAsTyped)
{
    using Words = std::vector<std::string>;
    // An empty list and no list are different results. Blank input gives zero words and `''` gives
    // one empty word, while text that cannot be split gives nullopt. That happens when a quote
    // stays open or when text is glued to a closing quote, as in `'a'b`. In `'a\'` the backslash
    // escapes the second quote, so the first is never closed. A tab does not separate words.
    const struct {
        const char* text;
        std::optional<Words> words;
    } cases[] = {
        {"", Words{}},
        {"   ", Words{}},
        {"a", Words{"a"}},
        {"  a   b  ", Words{"a", "b"}},
        {"'a b' c", Words{"a b", "c"}},
        {"\"a b\" 'c'", Words{"a b", "c"}},
        {"a\\ b c", Words{"a b", "c"}},
        {"'it\\'s' x", Words{"it's", "x"}},
        {"\"say \\\"hi\\\"\"", Words{"say \"hi\""}},
        {"a\\\\b", Words{"a\\b"}},
        {"''", Words{""}},
        {"'' x", Words{"", "x"}},
        {"a\tb", Words{"a\tb"}},
        {"'a b", std::nullopt},
        {"x \"open", std::nullopt},
        {"'a'b", std::nullopt},
        {"'a\\'", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleCommand::TokenizeArguments(c.text), c.words) << c.text;
}

// --- registry, help and dispatch ---------------------------------------------------------------

TEST_F(ConsoleTest, TheManagerRegistersTheTwentyFourCommandsAndRefusesDuplicatesAndBlanks)
{
    EXPECT_EQ(manager->GetName(), String("Console Command Manager"));
    std::vector<std::string> names;
    for (const auto& [name, command] : manager->GetCommands())
        names.push_back(name.Bytes());
    // The whole list is compared in iteration order, so adding, renaming or removing a command
    // means editing this table too.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "bug",         "comptodefault", "comptoseed",    "crash2001",     "crash2002",     "cv",
                  "default",     "designaid",     "disabledesign", "editpalette",   "enabledesign",  "get",
                  "help",        "hotdraw",       "perf",          "preset",        "preventdesign", "preventdesignoff",
                  "resourcedir", "savelayout",    "scramble",      "scriptconsole", "set",           "snapshot"}));
    // One counter serves all three actions. It must still be 0 after `cv` runs, which proves the
    // refused action did not replace the registered one, and reach 1 only through `mine`.
    int calls = 0;
    EXPECT_FALSE(manager->AddCommand("cv", "other", [&](const String&) { ++calls; }));
    // A line's command name ends at its first blank, as `mine with words` shows below, so a name
    // with a blank in it is refused at registration.
    EXPECT_FALSE(manager->AddCommand("two words", "x", [&](const String&) { ++calls; }));
    EXPECT_EQ(manager->GetCommands().count("two words"), 0u);
    EXPECT_TRUE(manager->AddCommand("mine", "x", [&](const String&) { ++calls; }));
    Run("cv");
    EXPECT_EQ(calls, 0) << "the first registration stays";
    Run("mine with words");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->GetCommands().at("hotdraw").help,
              String("Allows us to see how often we're drawing so we can avoid extra drawing. Usage: hotdraw "
                     "[on|caps|cursor|off] OR hotdraw textonly [0|1]"));
    EXPECT_EQ(manager->GetCommands().at("preset").help,
              String("preset status: Shows the current status of our preset save/load settings.\npreset saveall: "
                     "Saves all of the presets in the current preset directory using the current save settings.\n"
                     "preset verbose [on|off]: When on, we save all information in preset files, including element "
                     "name, parameter name, parameter range; even saves parameters that currently have default "
                     "values.\n"));
    const std::string perf = manager->GetCommands().at("perf").help.Bytes();
    const std::string last =
        "\nperf copylog <profiler name or index>: Copies the performance log for a profiler to the clipboard.";
    // Only the tail is compared, which pins the last usage line without repeating the whole help
    // text.
    EXPECT_EQ(perf.substr(perf.size() - last.size()), last);
    // The status text starts with a newline, so finding it at the first newline of the help means
    // it is the second line. The check above has already required at least one newline, so two
    // failed searches cannot pass as equal.
    EXPECT_EQ(perf.find("\nperf status: Show inline profiler status.\n"), perf.find('\n'));
}

TEST_F(ConsoleTest, HelpListsNamesInByteOrderAndExplainsOneCommand)
{
    // The expected list is built from the registry itself, so this checks the heading, the order
    // and the line endings; the names are pinned by the registration test.
    std::string list = "Type \"help <command>\" for more information on a command:\n";
    for (const auto& [name, command] : manager->GetCommands())
        list += name.Bytes() + "\n";
    // Everything after the first blank is taken as the name, untrimmed. `help  cv` therefore asks
    // about " cv" and `help ` about an empty name, and both get a warning, while `help` with
    // nothing after it lists the commands.
    const struct {
        const char* line;
        std::string caption;
        std::string text;
        uint32_t icon;
    } cases[] = {
        {"help", "Console Commands List", list, 0},
        {"help cv", "Console Command Help for \"cv\"",
         "Copies the plugin's version, the host's version, and the platform's version string to the clipboard, "
         "suitable for pasting into bugs.",
         0},
        {"help  cv", "Console Command Help", "\" cv\" is not a console command.", Win::MB_ICONWARNING},
        {"help ", "Console Command Help", "\"\" is not a console command.", Win::MB_ICONWARNING},
        {"help nothing", "Console Command Help", "\"nothing\" is not a console command.", Win::MB_ICONWARNING},
    };
    for (const auto& c : cases) {
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, c.caption) << c.line;
        EXPECT_EQ(box.text, c.text) << c.line;
        EXPECT_EQ(box.icon, c.icon) << c.line;
        EXPECT_EQ(box.buttons, Win::MB_OK) << c.line;
        EXPECT_EQ(box.owner, Owner()) << c.line;
    }
    // Without this, the owner comparisons above would also pass if both sides were null.
    EXPECT_NE(Owner(), nullptr);
    // An unknown name after `help` is still a handled line, so the delegate must not hear of it.
    EXPECT_TRUE(delegate.unknown.empty());
}

TEST_F(ConsoleTest, LinesThatNameNothingReachTheWindowAndCanvasActionsRun)
{
    int plain = 0;
    std::vector<std::vector<std::string>> lists;
    // The canvas is given pointers to these two locals, so they have to stay alive for as long as
    // lines are run. The pointer type held in the boost::any also matters, because a cast out of
    // it succeeds only for the exact type stored.
    ConsoleCommand::Action action = [&] { ++plain; };
    ConsoleCommand::ArgumentListAction listAction = [&](std::span<const std::string> words) {
        lists.emplace_back(words.begin(), words.end());
    };
    canvas->AddKeyValueCodingChild("act", boost::any(&action));
    canvas->AddKeyValueCodingChild("list", boost::any(&listAction));
    canvas->AddKeyValueCodingChild("HELP", boost::any(&action));
    published.values["HELP"] = boost::any(&action);

    // `HELP` does not match the `help` command, since command names are case-sensitive, and so
    // falls through to the canvas action. The count of 3 comes from `HELP`, `act` and `dsp.HELP`;
    // `list` runs once with no words and once with `a b` and `c`.
    for (const char* line : {"HELP", "act", "list", "list 'a b' c", "dsp.HELP"})
        Run(line);
    EXPECT_EQ(plain, 3) << "HELP and dsp.HELP name the action under that path";
    EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{}, {"a b", "c"}}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(delegate.unknown.empty());

    // The published tree still holds `HELP`, yet the bare word is now unknown: a name without
    // `dsp.` is not looked up there.
    canvas->RemoveKeyValueCodingChild("HELP");
    for (const char* line : {"HELP", "", "act now", "'open", "palette", "list'x'"})
        Run(line);
    // The delegate gets each line exactly as typed, the empty one included. `act now` is among
    // them because a plain action takes no arguments and is not run when some are given.
    EXPECT_EQ(delegate.unknown, (std::vector<std::string>{"HELP", "", "act now", "'open", "palette", "list'x'"}));
    EXPECT_EQ(plain, 3);
    EXPECT_TRUE(boxes.empty()) << "the manager itself reports nothing for such a line";
}

TEST_F(ConsoleTest, AnEmptyCanvasActionThrowsToTheCaller)
{
    // Calling an empty std::function throws bad_function_call. The manager lets it through to the
    // caller and does not treat the line as unknown, because the name was found.
    ConsoleCommand::Action empty;
    ConsoleCommand::ArgumentListAction emptyList;
    canvas->AddKeyValueCodingChild("empty", boost::any(&empty));
    canvas->AddKeyValueCodingChild("emptylist", boost::any(&emptyList));
    EXPECT_THROW(Run("empty"), std::bad_function_call);
    EXPECT_THROW(Run("emptylist a"), std::bad_function_call);
    EXPECT_TRUE(delegate.unknown.empty());
}

TEST_F(ConsoleTest, AResultMessageShowsAfterTheCommandAndASecondOneIsDropped)
{
    // There is room for one waiting message. The second post arrives while the first still waits,
    // so it is dropped and not queued.
    manager->PostResultMessage("First", "shown");
    manager->PostResultMessage("Second", "dropped");
    EXPECT_TRUE(boxes.empty()) << "nothing shows before the message loop runs";
    EXPECT_TRUE(manager->IsResultMessagePending());
    NextPass();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "First");
    EXPECT_EQ(boxes[0].text, "shown");
    EXPECT_EQ(boxes[0].owner, Owner());
    EXPECT_FALSE(manager->IsResultMessagePending());

    // Showing the first message freed the slot, so a new post is accepted again.
    manager->PostResultMessage("Third", "after the first");
    NextPass();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Third");

    manager->PostResultMessage("", "no title shows nothing");
    // The count stays at 2 although the text was not empty: the title alone decides whether a box
    // appears.
    NextPass();
    EXPECT_EQ(boxes.size(), 2u);

    manager->PostResultMessage("Gone", "with the manager");
    // Destroying the manager must cancel the waiting message, since the next pass of the loop
    // would otherwise act for an object that is gone. The manager is null from here on, so this
    // step has to come last.
    manager.reset();
    NextPass();
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ConsoleTest, TheDSPSetIsNullForARootThatIsNone)
{
    EXPECT_EQ(manager->GetDSPSet(), nullptr);
    // The published tree is a valid root for key paths but not a DSP set, so the answer has to be
    // null and not a pointer to the wrong type.
    delegate.root = &published;
    EXPECT_EQ(manager->GetDSPSet(), nullptr);
}

// --- set and get -------------------------------------------------------------------------------

class KeyPathCommands : public ConsoleTest {
protected:
    // Publishes the parameters as raw pointers to this fixture's members. The casts are needed
    // because boost::any remembers the static type it was given: without them the entries would
    // hold pointers to the concrete memory classes, and a lookup for KVCObject* would not match.
    KeyPathCommands()
    {
        published.values["flag"] = boost::any(static_cast<Controller::KVCObject*>(&flag));
        published.values["gain"] = boost::any(static_cast<Controller::KVCObject*>(&gain));
        published.values["mode"] = boost::any(static_cast<Controller::KVCObject*>(&mode));
        // The same parameter as `mode`, stored under a different pointer type, which changes how
        // `get` prints it. The blanks in the key also force a typed path to be quoted or escaped.
        published.values["mode by pointer"] = boost::any(static_cast<Controller::EnumParam*>(&mode));
        published.values["name"] = boost::any(static_cast<Controller::KVCObject*>(&name));
    }
    Controller::BoolParamMemory flag{false};
    // The range is what turns a typed 500 into 100 further down.
    Controller::FloatParamMemory gain{1.0f, {-100.0f, 100.0f}};
    Controller::EnumParamMemory mode{0, {"Stereo", "Mid Side", "Mono"}};
    Controller::StringParam name{std::make_unique<Controller::ParamMemoryStorage<String>>(String("start"))};
};

TEST_F(KeyPathCommands, SetChangesEachKindAndExplainsWhatItCannotUse)
{
    const std::string syntax = "Command Syntax Error";
    const std::string value = "Invalid Value Error";
    // `set` needs exactly a path and a value, `get` exactly a path; any other count, or a line
    // that cannot be split, gives the syntax error, which echoes the line unchanged, trailing
    // blank included. A number must use up its whole text and fit: `3.5x`, an empty word and
    // `1e999` are all refused.
    const struct {
        const char* line;
        std::string caption;
        std::string text;
    } errors[] = {
        {"set", syntax, "Expected something like `set dsp.processor.param 3`, got `set`"},
        {"set ", syntax, "Expected something like `set dsp.processor.param 3`, got `set `"},
        {"set dsp.gain", syntax, "Expected something like `set dsp.processor.param 3`, got `set dsp.gain`"},
        {"set dsp.gain 1 2", syntax, "Expected something like `set dsp.processor.param 3`, got `set dsp.gain 1 2`"},
        {"set dsp.gain 'open", syntax, "Expected something like `set dsp.processor.param 3`, got `set dsp.gain 'open`"},
        {"get", syntax, "Expected something like `get dsp.processor.param`, got `get`"},
        {"get a b", syntax, "Expected something like `get dsp.processor.param`, got `get a b`"},
        {"set dsp.flag 2", value,
         "dsp.flag requires a true or false value, buid I don't know whether `2` is true or false.  Try something "
         "like `true` or `false`."},
        {"set dsp.gain 3.5x", value,
         "dsp.gain requires a numeric value, but don't understand `3.5x` as a number.  Try something like `3.3` or "
         "`8`."},
        {"set dsp.gain ''", value,
         "dsp.gain requires a numeric value, but don't understand `` as a number.  Try something like `3.3` or `8`."},
        {"set dsp.gain 1e999", value,
         "dsp.gain requires a numeric value, but don't understand `1e999` as a number.  Try something like `3.3` or "
         "`8`."},
        {"set dsp.mode Wide", value,
         "`Wide` isn't an allowed value for `dsp.mode`. Possible values are `Stereo`, `Mid Side`, `Mono`"},
        {"set dsp.nothing 1", "Invalid Path Error", "I couldn't find a value to set at path `dsp.nothing`"},
        {"get dsp.nothing", "Invalid Path Error", "I couldn't find a value to get at path `dsp.nothing`"},
    };
    for (const auto& c : errors) {
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, c.caption) << c.line;
        EXPECT_EQ(box.text, c.text) << c.line;
        EXPECT_EQ(box.icon, 0u) << c.line;
        EXPECT_EQ(box.owner, Owner()) << c.line;
    }
    // Every line above failed, so the parameters must still hold the values they were constructed
    // with.
    EXPECT_FALSE(flag.GetValue());
    EXPECT_EQ(gain.GetValue(), 1.0f);
    EXPECT_EQ(mode.GetValue(), 0u);

    // Drops the boxes left by the error cases, so that the last check of this test counts only
    // those from successful sets.
    boxes.clear();
    Run("set dsp.flag YeS");
    EXPECT_TRUE(flag.GetValue());
    Run("set dsp.flag no");
    EXPECT_FALSE(flag.GetValue());
    Run("set dsp.gain -2.25");
    EXPECT_EQ(gain.GetValue(), -2.25f);
    Run("set dsp.gain 500");
    EXPECT_EQ(gain.GetValue(), 100.0f) << "the parameter's own clamp decides";
    // Choice names are compared without regard to case, and the parameter stores the index: `mid
    // side` gives 1 and `MONO` gives 2.
    Run("set dsp.mode 'mid side'");
    EXPECT_EQ(mode.GetValue(), 1u);
    Run("set dsp.mode MONO");
    EXPECT_EQ(mode.GetValue(), 2u);
    Run("set dsp.name 'two words'");
    EXPECT_EQ(name.GetValue(), String("two words"));
    // Two ways to type a path with blanks: quote all of it, or put a backslash before each blank.
    // Both reach the one `mode` parameter, so its value goes to 0 and then to 2.
    Run("set \"dsp.mode by pointer\" stereo");
    EXPECT_EQ(mode.GetValue(), 0u);
    Run("set dsp.mode\\ by\\ pointer Mono");
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_TRUE(boxes.empty()) << "a successful set shows nothing";
}

TEST_F(KeyPathCommands, SetReadsTheUsersDecimalComma)
{
    // The separator is shared by the whole process, so it is put back straight after the line has
    // run and before anything is checked; later tests then read numbers as before.
    const char saved = String::UserDecimalSeparator;
    String::UserDecimalSeparator = ',';
    Run("set dsp.gain 3,5");
    String::UserDecimalSeparator = saved;
    EXPECT_EQ(gain.GetValue(), 3.5f);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyPathCommands, GetShowsEachKindAsText)
{
    // These values differ from the constructed ones, so the output shows that `get` reads the
    // current state.
    gain.SetValue(2.5f);
    flag.SetValue(true);
    mode.SetValue(1);
    // The type a value was published under picks its text. With `mode` at 1, the KVCObject entry
    // prints the index `1`, while the EnumParam entry prints the name `Mid Side`. Floats print
    // with six decimals, so 2.5 becomes `2.500000`.
    const struct {
        const char* line;
        std::string text;
    } cases[] = {
        {"get dsp.gain", "`dsp.gain` is `2.500000`"},
        {"get dsp.flag", "`dsp.flag` is `true`"},
        {"get dsp.mode", "`dsp.mode` is `1`"},
        {"get 'dsp.mode by pointer'", "`dsp.mode by pointer` is `Mid Side`"},
        {"get dsp.name", "`dsp.name` is `start`"},
    };
    for (const auto& c : cases) {
        const Box box = Only(c.line);
        EXPECT_EQ(box.caption, "Get Value") << c.line;
        EXPECT_EQ(box.text, c.text) << c.line;
    }
}

// --- savelayout, design switches, resourcedir --------------------------------------------------

TEST_F(ConsoleTest, SaveLayoutWritesTheKeyedRootsOnlyIntoAnOverrideFolder)
{
    // The key marks a window for saving and also becomes the file name, blank included.
    root->SetLayoutKey("Main Layout");
    // A second window without a layout key, which must leave no file behind.
    auto* unkeyed = new UI::Window(frame, nullptr, "Unkeyed");
    (void)unkeyed;
    TestSupport::ScratchFolder scratch("qx-console");
    const std::string folder = scratch.Path().string() + "/";

    // No override folder is set yet, so the command does nothing and stays silent about it.
    Run("savelayout");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));

    // The folder already exists, so it is accepted without a question and no box appears.
    Run("resourcedir " + folder);
    Run("savelayout");
    EXPECT_TRUE(boxes.empty());
    std::vector<std::string> written;
    // Walks the whole tree, so a stray file in any subfolder would fail the comparison.
    // Directories are skipped because saving has to create `UI/Layout`.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
        if (entry.is_regular_file())
            written.push_back(std::filesystem::relative(entry.path(), scratch.Path()).generic_string());
    EXPECT_EQ(written, std::vector<std::string>{"UI/Layout/Main Layout.layout"});
}

TEST_F(ConsoleTest, DesignSwitchesAreWrittenAndReadByEveryFrameThatMayDesign)
{
    TestSupport::RuntimeDesignSwitches switches(false, false);
    Util::ConfigFile& store = switches.Store();
    UI::Design& design = GetDesign(*frame);

    Run("enabledesign");
    // The fallback passed to GetBool is the opposite of the expected value here and in the later
    // reads, so a value that was never written fails the check.
    EXPECT_TRUE(store.GetBool(UI::Design::kRuntimeDesignEnableValue, false));
    EXPECT_FALSE(design.IsRuntimeDesignDisabled());
    // Prevention outranks enabling: a later `enabledesign` does not lift it.
    Run("preventdesign");
    Run("enabledesign");
    EXPECT_TRUE(design.IsPreventRuntimeDesign());
    Run("designaid");
    EXPECT_TRUE(canvas->IsDesignMode());
    // The command only sets the canvas switch. Whether design is really on is settled during a
    // tick, so a tick has to come before each IsDesignOn check.
    canvas->Tick();
    EXPECT_FALSE(design.IsDesignOn()) << "prevented until preventdesignoff";
    Run("preventdesignoff");
    EXPECT_FALSE(store.GetBool(UI::Design::kPreventRuntimeDesignValue, true));
    canvas->Tick();
    EXPECT_TRUE(design.IsDesignOn());

    // While excluded, the frame keeps its old answer even though the stored switch has changed, so
    // the store and the design object disagree on purpose here.
    design.SetDesignExcluded(true);
    Run("disabledesign");
    EXPECT_FALSE(store.GetBool(UI::Design::kRuntimeDesignEnableValue, true));
    EXPECT_FALSE(design.IsRuntimeDesignDisabled()) << "an excluded frame does not re-read the switches";
    design.SetDesignExcluded(false);
    Run("designaid");
    EXPECT_TRUE(canvas->IsDesignMode()) << "designaid never clears the switch";
    EXPECT_TRUE(boxes.empty());
}

class ResourceDir : public ConsoleTest {
protected:
    // Builds the spelling used in the boxes: normalized, with one trailing separator and
    // backslashes, so `/tmp/x/dump/inner` becomes `\tmp\x\dump\inner\`. The folder must not be
    // empty, because the last character is read without a check.
    std::string Shown(const std::string& folder) const
    {
        std::string text = std::filesystem::path(folder).lexically_normal().generic_string();
        if (text.back() != '/')
            text += '/';
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    // The line, with every box answered by the reply.
    void RunAnswering(int reply, const std::string& line)
    {
        answer = reply;
        // Clearing first lets a test index the boxes from 0 for this line alone.
        boxes.clear();
        Run(line);
    }
    static std::string Read(const std::filesystem::path& path)
    {
        // Opened in binary so the bytes come back unchanged. A missing file also reads as an empty
        // string, so an expected empty file needs a separate check that it exists.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Must stay declared before `base`, which is initialized from its path.
    TestSupport::ScratchFolder scratch{"qx-console"};
    std::string base = scratch.Path().string() + "/";
};

TEST_F(ResourceDir, WithoutAnArgumentOrWithAnExistingFolderNothingIsAsked)
{
    // The delegate is told every time. A path is passed on as given, while no argument, or just a
    // trailing blank, arrives as nullopt.
    Run("resourcedir " + base);
    Run("resourcedir");
    Run("resourcedir ");
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(delegate.folders.size(), 3u);
    EXPECT_EQ(delegate.folders[0], String(std::string(base)));
    EXPECT_EQ(delegate.folders[1], std::nullopt);
    EXPECT_EQ(delegate.folders[2], std::nullopt);
}

TEST_F(ResourceDir, AMissingFolderIsMadeAndFilledOnlyAfterYes)
{
    // Both levels are missing, so answering yes has to create the parent as well.
    const std::string folder = base + "dump/inner";
    // After a no, a second box states the consequence, the delegate is not called and nothing is
    // created on disk.
    RunAnswering(Win::IDNO, "resourcedir " + folder);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Resource Directory");
    EXPECT_EQ(boxes[0].text, "The resource directory \"" + Shown(folder) +
                                 "\" does not exist. Create it and dump all resource files to it?");
    EXPECT_EQ(boxes[0].icon, Win::MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].buttons, Win::MB_YESNO);
    EXPECT_EQ(boxes[0].owner, Owner());
    EXPECT_EQ(boxes[1].caption, "Resource Directory");
    EXPECT_EQ(boxes[1].text,
              "Because the directory \"" + Shown(folder) + "\" was not created, the resources will not be overridden.");
    EXPECT_EQ(boxes[1].icon, Win::MB_ICONINFORMATION);
    EXPECT_TRUE(delegate.folders.empty());
    EXPECT_FALSE(std::filesystem::exists(folder));

    // The same line with a yes creates the folder, writes the archive members under their own
    // paths, subfolders included, and then reports the folder to the delegate.
    RunAnswering(Win::IDYES, "resourcedir " + folder);
    EXPECT_EQ(boxes.size(), 1u) << "only the question";
    EXPECT_EQ(Read(folder + "/UI/Images/a.png"), "A-bytes");
    EXPECT_EQ(Read(folder + "/UI/Layout/Sub/b.layout"), "BB");
    // Comes before the read because Read would return the same empty string if the file were
    // missing.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/e"));
    EXPECT_EQ(Read(folder + "/e"), "");
    ASSERT_EQ(delegate.folders.size(), 1u);
    // The folder was typed without a trailing slash, yet the delegate receives it with one.
    EXPECT_EQ(delegate.folders[0], String(std::string(folder + "/")));

    // The archive now reads that folder first.
    std::ofstream(folder + "/UI/Images/a.png", std::ios::binary) << "changed";
    // The stream above is a temporary that closes at the end of its statement, so the new bytes
    // are on disk before the lookup. Getting them back instead of `A-bytes` shows that the
    // override folder wins over the packed data.
    const Util::ResourceArchive::Member member = archive.archive.Find("UI/Images/a.png");
    ASSERT_NE(member.data, nullptr);
    // The size is passed explicitly because the data is a run of bytes with a length, not a
    // terminated string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "changed");
}

TEST_F(ResourceDir, AFolderThatCannotBeMadeIsReportedAndChangesNothing)
{
    // A regular file sits where a parent folder would be needed, so creating the folder below it
    // has to fail whatever rights the user has.
    std::ofstream(base + "plain") << "a file";
    const std::string folder = base + "plain/below";
    RunAnswering(Win::IDYES, "resourcedir " + folder);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Error!");
    const std::string lead = "Could not create resource directory \"" + Shown(folder) +
                             "\". As a result, the resources will not be overridden. Exception: \"";
    // The exception text depends on the platform, so only the fixed lead is compared word for
    // word.
    EXPECT_EQ(boxes[1].text.substr(0, lead.size()), lead);
    // An empty description would leave just the closing quote, a length of lead.size() + 1, so
    // anything longer means a reason was given.
    EXPECT_GT(boxes[1].text.size(), lead.size() + 1) << "the failure is described";
    EXPECT_EQ(boxes[1].text.back(), '"');
    EXPECT_EQ(boxes[1].icon, Win::MB_ICONERROR);
    EXPECT_TRUE(delegate.folders.empty());
}

// --- hotdraw, preset, cv, bug, palette, crash --------------------------------------------------

TEST_F(ConsoleTest, HotdrawAndPresetTakeOnlyTheFormsTheyKnow)
{
    // The rows run in order and build on each other. A form that is not recognized, such as
    // `textonly 2` or `caps extra`, keeps both values from the row before. The mode and the
    // text-only flag are independent: `Off` sets the mode to 0 but leaves the flag true until
    // `TextOnly 0`. Case and extra blanks do not matter.
    const struct {
        const char* line;
        uint8_t mode;
        bool textOnly;
    } hotdraw[] = {
        {"hotdraw CURSOR", 2, false}, {"hotdraw  on ", 3, false},       {"hotdraw textonly 2", 3, false},
        {"hotdraw", 3, false},        {"hotdraw textonly 1", 3, true},  {"hotdraw caps extra", 3, true},
        {"hotdraw Off", 0, true},     {"hotdraw TextOnly 0", 0, false},
    };
    for (const auto& c : hotdraw) {
        Run(c.line);
        EXPECT_EQ(UI::GetHotDrawMode(), c.mode) << c.line;
        EXPECT_EQ(UI::IsOperationHighlight(), c.textOnly) << c.line;
    }
    for (const char* line : {"preset status", "preset SaveAll", "preset verbose off", "preset  verbose  ON",
                             "preset verbose maybe", "preset", "preset status now"})
        Run(line);
    // Seven lines give four calls: status is 0, saveall is 1 and verbose is 2 with its on or off
    // flag. An unknown value, a missing word or an extra word reaches nobody.
    EXPECT_EQ(delegate.presets, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}, {2, true}}));
    Run("editpalette");
    Run("scriptconsole");
    EXPECT_EQ(delegate.paletteEditors, 1);
    EXPECT_EQ(delegate.scriptConsoles, 1);
    EXPECT_TRUE(boxes.empty());
    // Both settings are global, so they are reset for the tests that follow.
    UI::SetHotDrawMode(0);
    UI::SetOperationHighlight(false);
}

TEST_F(ConsoleTest, CvCopiesTheVersionsAndBugOpensTheReportPage)
{
    Run("cv");
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1024), String("Imager 1.0\r\nTest Host 2.0\r\nLinux\r\n"));

    std::vector<std::vector<std::string>> opened;
    // Replaces the launcher so that no browser starts and the arguments are kept. The lambda holds
    // a reference to `opened`, so the previous launcher must be put back before this function
    // returns.
    const Win::ProgramLauncher previous =
        Win::SetProgramLauncher([&](const std::string&, const std::vector<std::string>& arguments) {
            opened.push_back(arguments);
            return true;
        });
    Run("bug no address set");
    EXPECT_TRUE(opened.empty()) << "without a configured address nothing opens";

    canvas->GetSettingsStore()->SetString(Manager::kBugReportAddressValue, "https://bugs.example.test/");
    Run("bug");
    Run("bug Knob & label overlap");
    // The stored address and the launcher are undone before the checks, because a failing ASSERT
    // leaves the function at once and would skip any cleanup placed after it.
    canvas->GetSettingsStore()->DeleteValue(Manager::kBugReportAddressValue);
    Win::SetProgramLauncher(previous);
    // The environment field is the text `cv` copies, form-encoded: a blank, a carriage return and
    // a line feed each become `+`, so a line end shows as `++`, and the point in 1.0 becomes
    // `%2E`. The fields are in alphabetical order, which puts the summary just before the version.
    const std::string common =
        "https://bugs.example.test/postbug?build=7&environment=Imager+1%2E0++Test+Host+2%2E0++"
        "Linux++&format=VST&host=Test+Host&os=win&refcon=%2D3&summary=";
    ASSERT_EQ(opened.size(), 2u);
    ASSERT_FALSE(opened[0].empty());
    // A bare `bug` still sends the summary field, with nothing in it. The address is the last
    // argument given to the launcher, whatever comes before it.
    EXPECT_EQ(opened[0].back(), common + "&version=1%2E2+beta");
    EXPECT_EQ(opened[1].back(), common + "Knob+%26+label+overlap&version=1%2E2+beta");
    EXPECT_TRUE(boxes.empty());
}

using ConsoleDeathTest = ConsoleTest;

// The alias gives this suite a name ending in DeathTest, which makes googletest run it ahead of
// the ordinary suites.
TEST_F(ConsoleDeathTest, TheCrashCommandsEndTheProcess)
{
    // In this style the child process starts the test program afresh and runs only this test up to
    // the dying statement, which is more reliable than a plain fork if threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Any death: a sanitizer's fault handler turns the signal into an exit of its own.
    EXPECT_DEATH(Run("crash2001"), "");
    // This command must end by abort, so the signal is checked; the empty pattern accepts any
    // error output.
    EXPECT_EXIT(Run("crash2002"), ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
