/*
 * Checks the console's parameter commands in two layers: first the parser alone, which turns a
 * line into mode, filter, switches, count and seed or into an error, then whole command lines run
 * over a small DSP set. A command leaves its table on the clipboard and its summary in a message
 * box, so the later tests run a line, take the box from the next message pass and split the
 * clipboard into rows. Argument errors differ: their box is there before the command returns, and
 * clipboard and parameters stay as they were. The set is rebuilt for each test but keeps its
 * values between lines of the same test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "console/ConsoleCommand.h"
#include "console/ParamCommand.h"
#include "dsp/chain/DSPSetBase.h"
#include "tests/console/ConsoleTestFixture.h"
#include "tests/support/DispatcherTestElement.h"
#include "tests/support/MapDSPSet.h"

namespace {

using ConsoleCommand::ParamCommandArgs;
using ConsoleCommand::ParamCommandMode;
using ConsoleCommand::ParamFilter;

// --- parsing -----------------------------------------------------------------------------------

TEST(ParamCommandArgs, WordsAfterTheCommandSetFilterSwitchCountAndSeed)
{
    // Seed value expected when the line gives none. A real seed of 0 would look the same, which is
    // why hasSeed is checked next to it.
    constexpr uint32_t kNone = 0;
    struct Case {
        const char* line;
        ParamCommandMode mode;
        ParamFilter filter;
        bool nonDefault;
        uint32_t repetitions;
        std::optional<uint32_t> seed;
    };
    // Words may come in a free order and a later one of the same sort wins: "5 7" gives seed 7 and
    // "config SESSION" gives Session. Words that do not parse are passed over. The switch counts
    // for scramble and comptoseed, so "snapshot nondefault" leaves it off, and "default 3x" still
    // runs once. With leading blanks the command word is not recognised and the mode is Snapshot,
    // though "all" still sets the filter. "-1" as a seed wraps to 4294967295, while 4294967296 no
    // longer fits 32 bits and is dropped.
    const Case cases[] = {
        {"snapshot", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, std::nullopt},
        {"scramble 42", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, 42},
        {"scramble nondefault 42 all", ParamCommandMode::Scramble, ParamFilter::All, true, 1, 42},
        {"scramble NonDefault 3X", ParamCommandMode::Scramble, ParamFilter::Session, true, 3, std::nullopt},
        {"snapshot CONFIG", ParamCommandMode::Snapshot, ParamFilter::Config, false, 1, std::nullopt},
        {"snapshot config SESSION", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, std::nullopt},
        {"snapshot 5 7", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, 7},
        {"snapshot junk 12 more", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, 12},
        {"  comptodefault   all  ", ParamCommandMode::Snapshot, ParamFilter::All, false, 1, std::nullopt},
        {"comptodefault all", ParamCommandMode::CompareToDefault, ParamFilter::All, false, 1, std::nullopt},
        {"comptoseed nondefault 7", ParamCommandMode::CompareToSeed, ParamFilter::Session, true, 1, 7},
        {"default 3x", ParamCommandMode::Default, ParamFilter::Session, false, 1, std::nullopt},
        {"default nondefault", ParamCommandMode::Default, ParamFilter::Session, false, 1, std::nullopt},
        {"snapshot nondefault", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, std::nullopt},
        // A count below 1 is a word that does not parse: one repetition, not 4294967295.
        {"scramble -1x", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, std::nullopt},
        {"scramble 0x", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, std::nullopt},
        {"scramble x", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, std::nullopt},
        {"scramble ax", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, std::nullopt},
        {"scramble 1x 42", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, 42},
        {"scramble 2x 5x", ParamCommandMode::Scramble, ParamFilter::Session, false, 5, std::nullopt},
        {"scramble 1000x", ParamCommandMode::Scramble, ParamFilter::Session, false, 1000, std::nullopt},
        {"scramble 5000x 7x", ParamCommandMode::Scramble, ParamFilter::Session, false, 7, std::nullopt},
        {"scramble +12x", ParamCommandMode::Scramble, ParamFilter::Session, false, 12, std::nullopt},
        {"scramble -1", ParamCommandMode::Scramble, ParamFilter::Session, false, 1, 4294967295u},
        {"snapshot 4294967295", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, 4294967295u},
        {"snapshot 4294967296", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, std::nullopt},
        {"snapshot +8", ParamCommandMode::Snapshot, ParamFilter::Session, false, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ConsoleCommand::ParamCommandArgsResult parsed = ConsoleCommand::ParseParamCommandArgs(c.line);
        // A failed parse ends the test here, before Value() is asked of a result that holds an
        // error.
        ASSERT_TRUE(parsed);
        const ParamCommandArgs& args = parsed.Value();
        EXPECT_EQ(args.mode, c.mode);
        EXPECT_EQ(args.filter, c.filter);
        // The parser works out apply from the mode: scramble and default write to the parameters,
        // the other modes read them.
        EXPECT_EQ(args.apply, c.mode == ParamCommandMode::Scramble || c.mode == ParamCommandMode::Default);
        EXPECT_EQ(args.nonDefault, c.nonDefault);
        EXPECT_EQ(args.repetitions, c.repetitions);
        EXPECT_EQ(args.hasSeed, c.seed.has_value());
        EXPECT_EQ(args.seed, c.seed.value_or(kNone));
    }
}

TEST(ParamCommandArgs, ASeedThatCannotServeIsAnError)
{
    const std::string seedNeeded =
        "When comparing to a seed, a random seed must be given. We have a seed need that you need to feed, agreed?";
    const std::string seedGreed =
        "When scrambling params with more than one repetition, don't provide a seed. Your "
        "seed greed cannot proceed!";
    struct Case {
        const char* line;
        int32_t code;
        // A reference, so each case has to name a string that lives as long as the array; the
        // three texts are locals of this test.
        const std::string& description;
    };
    const std::string tooMany =
        "When scrambling params, ask for at most 1000 repetitions. A count so vast would hold up the host too long "
        "to last!";
    // Three rules, told apart by code. In "comptoseed 3x" the 3x is a count and no seed, so code 1
    // stays. A seed clashes with a count above one in either order. The limit of 1000 is tested
    // before that clash, so "2147483647x 42" gives 3 and not 2. 4294967297 is 2^32 + 1 and would
    // turn into a harmless-looking 1 if it were cut to 32 bits, so it has to be caught while still
    // wide.
    const Case cases[] = {
        {"comptoseed", 1, seedNeeded},
        {"comptoseed all nondefault", 1, seedNeeded},
        {"comptoseed 3x", 1, seedNeeded},
        {"scramble 3x 42", 2, seedGreed},
        {"scramble 42 3x", 2, seedGreed},
        {"scramble 1001x", 3, tooMany},
        {"scramble 2147483647x", 3, tooMany},
        {"scramble 4294967297x", 3, tooMany},
        {"scramble 99999999999999999999999x", 3, tooMany},
        {"scramble 7x 2147483647x", 3, tooMany},
        {"scramble 2147483647x 42", 3, tooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ConsoleCommand::ParamCommandArgsResult parsed = ConsoleCommand::ParseParamCommandArgs(c.line);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.Error().Domain(), "ConsoleCommand::ParseCommandParamArgsError");
        EXPECT_EQ(parsed.Error().Code(), c.code);
        EXPECT_EQ(parsed.Error().Description().Bytes(), c.description);
        EXPECT_TRUE(parsed.Error().Arguments().empty());
    }
}

// --- the commands over a DSP set ----------------------------------------------------------------

// Every storage kind and type, ranges that hold one value, and an element added out of name order.
struct Elements {
    // The host and the set come before the elements, because Add runs in the initialisers of
    // `width` and `gain` and uses both.
    DSPTest::TestHost host;
    DSPTest::MapDSPSet set;
    std::shared_ptr<DSPTest::DispatcherTestElement> width = Add("Width");
    std::shared_ptr<DSPTest::DispatcherTestElement> gain = Add("Gain");
    float amount = 0, fixed = 0, rate = 0, widthAmount = 0;
    bool on = false, locked = false;
    unsigned mode = 0, single = 0, hidden = 0;
    int suspendsBefore = 0;
    int resumesBefore = 0;

    Elements()
    {
        // Left at the default kind a parameter belongs to the session filter; kind 1 is config and
        // kind 2 shows up under no filter. That makes six session parameters, two config ones
        // (Rate and Locked) and eight under "all", with Hidden in none of them. Fixed and Single
        // have equal ends of range, which is the 2 in the expected messages.
        gain->AddFloatParam(0, "Amount", {-24, 24}, 0, &amount);
        gain->AddFloatParam(1, "Fixed", {3, 3}, 3, &fixed);
        gain->AddFloatParam(2, "Rate", {0, 2}, 1, &rate);
        gain->GetParamInfo("Rate").kind = 1;
        gain->AddBoolParam(3, "On", false, &on);
        gain->AddEnumParam(4, "Mode", {0, 4}, 2, nullptr, &mode);
        gain->AddEnumParam(5, "Single", {1, 1}, 1, nullptr, &single);
        gain->AddEnumParam(6, "Hidden", {0, 3}, 0, nullptr, &hidden);
        gain->GetParamInfo("Hidden").kind = 2;
        width->AddFloatParam(0, "Amount", {0, 100}, 50, &widthAmount);
        width->AddBoolParam(1, "Locked", true, &locked);
        width->GetParamInfo("Locked").kind = 1;
        gain->FinishParamRegistration();
        width->FinishParamRegistration();
        // Registration suspends the element once too.
        suspendsBefore = gain->suspends;
        resumesBefore = gain->resumes;
    }

    std::shared_ptr<DSPTest::DispatcherTestElement> Add(const char* name)
    {
        auto element = std::make_shared<DSPTest::DispatcherTestElement>(&host, name);
        set.elements[name] = element;
        return element;
    }
};

std::vector<std::vector<std::string>> Rows(const std::string& table)
{
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    // Splits at line breaks and then at tabs: "a\tb\n" gives one row with fields a and b, and
    // leaves start at 4, the size of the text. An empty line gives a row with one empty field.
    // Text after the last break gets no row and is reported by the check below.
    for (size_t end = table.find('\n'); end != std::string::npos; end = table.find('\n', start)) {
        std::vector<std::string> fields;
        const std::string line = table.substr(start, end - start);
        size_t from = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
            fields.push_back(line.substr(from, tab - from));
            from = tab + 1;
        }
        fields.push_back(line.substr(from));
        rows.push_back(fields);
        start = end + 1;
    }
    EXPECT_EQ(start, table.size()) << "every line ends in a line break";
    return rows;
}

// Thirteen columns, and the tests address them by index: 0 element, 2 parameter name, 9 Change?,
// 10 Equal Default?, 11 Seed Value, 12 Match Seed?. A column put in anywhere but at the end shifts
// those numbers.
constexpr const char* kHeader =
    "Element Name\tParam Type\tParam Name\tSerialization Type\tMin Value\tMax Value\tDefault "
    "Value\tOriginal Value\tNew Value\tChange?\tEqual Default?\tSeed Value\tMatch Seed?";

class ParamCommandTest : public ConsoleTestSupport::ConsoleTest {
protected:
    // The manager already exists here, but the delegate hands out `root` at the time it is asked,
    // so setting it now, or changing it in a test, still takes effect.
    ParamCommandTest() { delegate.root = &elements.set; }
    std::string Clipboard() const { return Util::GetClipboardText(nullptr, 1 << 20).Bytes(); }
    // The deferred result box of the line.
    ConsoleTestSupport::Box Result(const std::string& line)
    {
        // The box comes from a window timer, so it must not be there when the command returns and
        // must be there after one pass. Use Only for lines that fail in the parser, whose box
        // comes at once.
        boxes.clear();
        Run(line);
        EXPECT_TRUE(boxes.empty()) << line << ": shown after the command returned";
        NextPass();
        EXPECT_EQ(boxes.size(), 1u) << line;
        return boxes.empty() ? ConsoleTestSupport::Box{} : boxes.front();
    }
    std::vector<std::string> Names(const std::string& table)
    {
        std::vector<std::string> names;
        const auto rows = Rows(table);
        // Row 0 is the lead line and row 1 the header, so the parameters start at row 2.
        for (size_t i = 2; i < rows.size(); ++i)
            names.push_back(rows[i][0] + "." + rows[i][2]);
        return names;
    }

    Elements elements;
};

TEST_F(ParamCommandTest, SnapshotDescribesTheSessionParametersInElementOrderAndChangesNothing)
{
    // Without a seed in the line the command takes the current time in seconds. A second may tick
    // over while it runs, so the seed is held between two readings, ends included.
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const ConsoleTestSupport::Box box = Result("snapshot");
    const auto after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(box.caption, "Param Snapshot");
    EXPECT_EQ(box.text, "Paste into Excel to see a snapshot of params.");
    EXPECT_EQ(box.owner, Owner());

    const std::string table = Clipboard();
    const std::string lead = "Param snapshot\tFilter = session\tRandom seed = ";
    ASSERT_EQ(table.rfind(lead, 0), 0u) << table;
    // std::stoul stops at the first character that is no digit, here the line break after the
    // seed.
    const uint32_t seed = static_cast<uint32_t>(std::stoul(table.substr(lead.size())));
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    const auto rows = Rows(table);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].size(), 13u);
    EXPECT_EQ(table.substr(table.find('\n') + 1, std::string(kHeader).size()), kHeader);
    // Gain comes before Width although Width was added first, and the names within an element are
    // sorted too: Mode stands before On, which was registered ahead of it.
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Gain.Amount", "Gain.Fixed", "Gain.Mode", "Gain.On",
                                                      "Gain.Single", "Width.Amount"}));
    for (size_t i = 2; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 13u);
        EXPECT_EQ(rows[i][3], "param");
        EXPECT_EQ(rows[i][9], "0") << "Change? of " << rows[i][2];
        EXPECT_EQ(rows[i][10], "1") << "Equal Default? of " << rows[i][2];
    }
    // The seed changes with the time, so its value and match columns cannot be known beforehand;
    // they are compared with themselves and the other eleven are fixed.
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{"Gain", "float", "Amount", "param", "-24.000000", "24.000000", "0.000000",
                                        "0.000000", "0.000000", "0", "1", rows[2][11], rows[2][12]}));
    EXPECT_EQ(delegate.parameterChanges, 0);
    // Even a command that sets nothing suspends each element once and resumes it once, which
    // brings the depth back to 0.
    for (const auto& element : {elements.gain, elements.width}) {
        EXPECT_EQ(element->suspends, elements.suspendsBefore + 1);
        EXPECT_EQ(element->resumes, elements.resumesBefore + 1);
        EXPECT_EQ(element->GetSuspendDepth(), 0);
    }
}

TEST_F(ParamCommandTest, TheFilterChoosesTheStorageKindsAndTheTableUsesTheDecimalSeparator)
{
    struct Case {
        const char* line;
        const char* lead;
        std::vector<std::string> names;
    };
    // The lines give a seed, so the whole lead line is known and can be compared as it is.
    const Case cases[] = {
        {"snapshot config 1", "Param snapshot\tFilter = config\tRandom seed = 1", {"Gain.Rate", "Width.Locked"}},
        {"snapshot all 1",
         "Param snapshot\tFilter = all\tRandom seed = 1",
         {"Gain.Amount", "Gain.Fixed", "Gain.Mode", "Gain.On", "Gain.Rate", "Gain.Single", "Width.Amount",
          "Width.Locked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Result(c.line);
        const std::string table = Clipboard();
        EXPECT_EQ(table.substr(0, table.find('\n')), c.lead);
        EXPECT_EQ(Names(table), c.names);
    }

    // The separator is shared by the whole process. It is put back right after the command and
    // before the ASSERT, which would otherwise leave the test with the comma still set.
    const char previous = String::UserDecimalSeparator;
    String::UserDecimalSeparator = ',';
    Result("snapshot config 1");
    String::UserDecimalSeparator = previous;
    const auto rows = Rows(Clipboard());
    // Lead, header, Gain.Rate and Width.Locked. Row 2 is Rate with range 0 to 2 and default 1,
    // hence "0,000000" and "1,000000".
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][4], "0,000000");
    EXPECT_EQ(rows[2][6], "1,000000");
}

TEST_F(ParamCommandTest, AScrambledSetMatchesItsSeedAfterwards)
{
    struct Case {
        const char* scramble;
        const char* compare;
        const char* message;
    };
    // The comparison repeats the filter, the switch and the seed of its scramble, since the switch
    // changes which value a seed stands for. The words stand in another order in the second pair,
    // which must make no difference.
    const Case cases[] = {
        {"scramble 42", "comptoseed 42", "Scrambled params successfully. Paste into Excel for details."},
        {"scramble nondefault all 7", "comptoseed all nondefault 7",
         "Scrambled params to non-default values successfully. Paste into Excel for details."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scramble);
        const int changesBefore = delegate.parameterChanges;
        const ConsoleTestSupport::Box scrambled = Result(c.scramble);
        EXPECT_EQ(scrambled.caption, "Param Scramble");
        EXPECT_EQ(scrambled.text, c.message);
        EXPECT_EQ(delegate.parameterChanges, changesBefore + 1);
        const auto rows = Rows(Clipboard());
        for (size_t i = 2; i < rows.size(); ++i)
            EXPECT_EQ(rows[i][12], "1") << rows[i][2];

        const ConsoleTestSupport::Box compared = Result(c.compare);
        EXPECT_EQ(compared.caption, "Param Comp To Seed");
        // The table has one row per visited parameter below its two head lines, so the first pair
        // expects "6 of 6" and the second "8 of 8".
        const std::string visited = std::to_string(Rows(Clipboard()).size() - 2);
        EXPECT_EQ(compared.text, visited + " of " + visited +
                                     " params match random values for the given seed (2 have a range that only "
                                     "allows a single value, so they'll always match). Paste into Excel for details.");
        EXPECT_EQ(delegate.parameterChanges, changesBefore + 1) << "a comparison sets nothing";
    }
    EXPECT_EQ(elements.gain->GetSuspendDepth(), 0);
    EXPECT_EQ(elements.width->GetSuspendDepth(), 0);

    // With non-default set no parameter keeps its default, apart from those that have no other.
    Result("scramble nondefault all 9");
    for (const auto& row : Rows(Clipboard())) {
        // The lead line has three fields and falls out by its size; the header has thirteen and
        // falls out by its first field.
        if (row.size() == 13 && row[0] != "Element Name") {
            // || binds tighter than ?:, so both names together choose "1". Fixed and Single cannot
            // leave their one value and still equal their default.
            EXPECT_EQ(row[10], row[2] == "Fixed" || row[2] == "Single" ? "1" : "0") << row[2];
        }
    }
}

TEST_F(ParamCommandTest, ComparingToDefaultsCountsAndNamesTheFirstMismatch)
{
    const ConsoleTestSupport::Box set = Result("default all");
    EXPECT_EQ(set.caption, "Param Set Defaults");
    EXPECT_EQ(set.text, "Set params to default values successfully. Paste into Excel for details.");
    const ConsoleTestSupport::Box compared = Result("comptodefault all");
    EXPECT_EQ(compared.caption, "Param Comp To Defaults");
    EXPECT_EQ(compared.text,
              "8 of 8 params match their default values (2 have a range that only allow the default "
              "value). Paste into Excel for details.");

    Result("scramble 42");
    const std::string text = Result("comptodefault").text;
    // The count in front depends on the draws of seed 42 and is left out of the check, as is the
    // drawn value. Amount of Gain is named because it is the first parameter visited.
    EXPECT_NE(text.find(" params match their default values (2 have a range that only allow the default value). "
                        "First mismatch: Element Gain float param Amount value "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" default 0.000000.  Paste into Excel for details."), std::string::npos) << text;

    // A value changed after the scramble is the first that no longer matches its seed.
    Result("scramble 5");
    // The pointer form of boost::get gives null when the variant holds another type, so a
    // parameter that is no float fails the next line instead of being written through.
    auto* amount = boost::get<DSP::ElementParam<float>>(&elements.gain->GetParams().at("Amount"));
    ASSERT_NE(amount, nullptr);
    // 23.5 lies inside the range of -24 to 24 and has an exact float value, so it prints as
    // 23.500000. One of the six session parameters is now off its seed, which gives "5 of 6".
    amount->SetValue(DSP::kUISide, 23.5f, {0, 1});
    const std::string seed = Result("comptoseed 5").text;
    EXPECT_EQ(seed.rfind("5 of 6 params match random values for the given seed", 0), 0u) << seed;
    EXPECT_NE(seed.find("First mismatch: Element Gain float param Amount value 23.500000 seed "), std::string::npos)
        << seed;
}

TEST_F(ParamCommandTest, ArgumentErrorsAreShownAtOnceAndTouchNothing)
{
    // A marker text: if it is still there at the end, none of the failing lines wrote a table or a
    // running line.
    Util::SetClipboard(nullptr, std::nullopt, {}, "before");
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"comptoseed",
         "When comparing to a seed, a random seed must be given. We have a seed need that you need to "
         "feed, agreed?"},
        {"scramble 3x 42",
         "When scrambling params with more than one repetition, don't provide a seed. Your seed "
         "greed cannot proceed!"},
        // Billions of repetitions at about a millisecond each: answered at once instead.
        {"scramble 2147483647x",
         "When scrambling params, ask for at most 1000 repetitions. A count so vast would hold up the host too "
         "long to last!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // No message pass is run here, so a deferred box would be missed and the count of one
        // would fail. That no result is pending either shows that the command ended with the
        // error.
        const ConsoleTestSupport::Box box = Only(c.line);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, 0u);
        EXPECT_FALSE(manager->IsResultMessagePending());
    }
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(elements.gain->suspends, elements.suspendsBefore);
    EXPECT_EQ(delegate.parameterChanges, 0);
}

TEST_F(ParamCommandTest, RepetitionsRunWithTimeSeedsAndShowTheirRunningLine)
{
    struct Case {
        const char* line;
        uint32_t repetitions;
        const char* message;
    };
    const Case cases[] = {
        {"scramble 3x", 3, "Scrambled params 3 times successfully. Paste into Excel for details."},
        {"scramble nondefault 2X config", 2,
         "Scrambled params to non-default values 2 times successfully. Paste into Excel for details."},
        {"scramble -1x", 1, "Scrambled params successfully. Paste into Excel for details."},
        {"scramble 0x", 1, "Scrambled params successfully. Paste into Excel for details."},
        {"default 3x", 1, "Set params to default values successfully. Paste into Excel for details."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The clipboard holds the running line while the repetition's parameters are set.
        std::vector<std::string> running;
        // The hook runs once per repetition and copies the clipboard at that moment. It holds a
        // reference to `running`, a local of this loop pass, so it is taken off again before the
        // pass ends.
        delegate.onParametersChanged = [&] { running.push_back(Clipboard()); };
        EXPECT_EQ(Result(c.line).text, c.message);
        delegate.onParametersChanged = nullptr;
        // Fatal on purpose, as the loop below indexes `running` up to the expected number of
        // repetitions.
        ASSERT_EQ(running.size(), c.repetitions);
        const bool scramble = std::string(c.line).rfind("scramble", 0) == 0;
        const bool nonDefault = std::string(c.line).find("nondefault") != std::string::npos;
        const bool config = std::string(c.line).find("config") != std::string::npos;
        for (uint32_t r = 0; r < c.repetitions; ++r) {
            // Repetitions are counted from 1 in the text and from 0 here. The seed between lead
            // and tail depends on the time and is not compared.
            const std::string lead = "Running repetition " + std::to_string(r + 1) + " of " +
                                     std::to_string(c.repetitions) + " with random seed ";
            ASSERT_EQ(running[r].rfind(lead, 0), 0u) << running[r];
            // The digits are the numeric values of the arguments: mode 0 for scramble and 1 for
            // default, filter 0 for session and 1 for config. "set" is 1 throughout, since both
            // commands write.
            const std::string tail = std::string(" (mode = ") + (scramble ? "0" : "1") +
                                     ", set = 1, set non-default = " + (nonDefault ? "1" : "0") +
                                     ", filter = " + (config ? "1" : "0") + ")";
            EXPECT_EQ(running[r].substr(running[r].size() - tail.size()), tail);
        }
        EXPECT_EQ(Clipboard().rfind("Param snapshot\t", 0), 0u) << "the last repetition's table";
    }
}

TEST_F(ParamCommandTest, WithoutADSPSetNothingIsVisited)
{
    ConsoleTestSupport::Published notASet;
    // A braced list in a range-for needs one common type, so both entries are cast to the base
    // pointer. A null root and a root that is no DSP set must give the same outcome.
    for (Controller::KeyValueCoding* given :
         {static_cast<Controller::KeyValueCoding*>(nullptr), static_cast<Controller::KeyValueCoding*>(&notASet)}) {
        delegate.root = given;
        EXPECT_EQ(Result("comptodefault 3").text,
                  "0 of 0 params match their default values (0 have a range that "
                  "only allow the default value). Paste into Excel for details.");
        // With nothing visited the table is still written with its lead line and header, and the
        // given seed 3 still appears in it.
        EXPECT_EQ(Clipboard(), std::string("Param snapshot\tFilter = session\tRandom seed = 3\n") + kHeader + "\n");
    }
    EXPECT_EQ(elements.gain->suspends, elements.suspendsBefore);
}

}  // namespace
