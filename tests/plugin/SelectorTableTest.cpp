/*
 * Checks the selector table from several sides: rows against their own fields, rows against lists
 * of selectors written out below, thread rules against sample indices, and the wording of the
 * protocol header against the rows. The tests that walk kSelectors trace the row they are at, so a
 * failure names it. The header test parses text at run time and then looks up each row's number in
 * what it found. A last test compares format and channel names with the library's. The tests share
 * no state and need no order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/layouts/ChannelConfig.h"
#include "plugin/PluginCore.h"
#include "plugin/SelectorTable.h"

namespace {

using namespace HostProtocol;

bool HasCheck(const SelectorRow& row, Check check)
{
    return std::find(row.checks.begin(), row.checks.end(), check) != row.checks.end();
}

TEST(SelectorTableTest, EveryRowIsNamedAndSaysWhatItDoes)
{
    std::set<std::string> names;
    for (const SelectorRow& row : kSelectors) {
        SCOPED_TRACE(ToNumber(row.selector));
        // Both pointers are turned into std::string further down, which is undefined for null, so
        // a null has to end the test here.
        ASSERT_NE(row.name, nullptr);
        ASSERT_NE(row.contract, nullptr);
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " names two selectors";
        const std::string contract = row.contract;
        EXPECT_FALSE(contract.empty());
        EXPECT_EQ(contract.back(), '.') << "a contract is one sentence";
        // Compares addresses: the lookup must hand back the table's own row. If two rows shared a
        // number, the lookup could match only one of them and the other would fail here.
        EXPECT_EQ(FindSelector(ToNumber(row.selector)), &row);
    }
    EXPECT_EQ(FindSelector(kSelectorCount), nullptr);
    EXPECT_EQ(FindSelector(0xFFFFFFFFu), nullptr);
}

// A row's checks, thread rule and lock must agree: a lock of one thread only on a selector that
// refuses the other, a thread check exactly where the rule tests the index.
TEST(SelectorTableTest, ChecksThreadRuleAndLockAgree)
{
    for (const SelectorRow& row : kSelectors) {
        SCOPED_TRACE(row.name);
        EXPECT_GE(row.checks.count, 1u);
        // Compares two booleans, so it fails both ways: for a thread check on a row open to any
        // index, and for a restricted row that lacks the check.
        EXPECT_EQ(HasCheck(row, Check::Thread), row.thread != ThreadRule::Any);
        EXPECT_FALSE(HasCheck(row, Check::Block) && HasCheck(row, Check::BlockInside));
        EXPECT_EQ(row.lock == Lock::Processing, row.thread == ThreadRule::Processing);
        EXPECT_EQ(row.lock == Lock::UI, row.thread == ThreadRule::UI);
        // This holds in one direction only: a row open to any index may also take no lock, as
        // Describe does. The same goes for the next rule, since DebugControl takes either thread
        // and no lock.
        if (row.lock == Lock::OfAnyIndex) {
            EXPECT_EQ(row.thread, ThreadRule::Any);
        }
        if (row.lock == Lock::OfIndex || row.lock == Lock::OfIndexProcessingFirst) {
            EXPECT_EQ(row.thread, ThreadRule::Either);
        }
        // A block tested inside the lock needs a lock to be inside of.
        if (HasCheck(row, Check::BlockInside)) {
            EXPECT_NE(row.lock, Lock::None);
        }
        // Only the two selectors without an instance skip the instance check, and every other
        // selector tests the instance first.
        const bool withoutInstance = row.selector == Selector::Describe || row.selector == Selector::Create;
        // For Describe, withoutInstance is true, so its first check must be something other than
        // Instance.
        EXPECT_EQ(row.checks.checks[0] == Check::Instance, !withoutInstance);
    }
}

// Which selectors keep to one thread, which take any index, and which take the processing lock
// first from the UI thread.
TEST(SelectorTableTest, TheThreadRulesOfTheProtocol)
{
    using S = Selector;
    // A selector in none of the first three sets is expected to take either thread, so a new
    // selector with another rule must be listed here.
    const std::set<S> processingOnly = {S::ResetProcessing, S::ProcessBlock, S::ProcessSecondaryBlock};
    const std::set<S> uiOnly = {S::EditorCommand, S::EditorKeyEvent, S::EditorMouseEvent, S::StateChunk,
                                S::ImportTransformData};
    const std::set<S> anyIndex = {S::Describe,          S::Create,          S::Destroy,          S::TransformQuery,
                                  S::TransformSetValue, S::TransformNotify, S::TransformRequest, S::HostSignal};
    const std::set<S> processingFirst = {S::SetSampleRateAndLayout, S::RecalculateLatency, S::SetProcessingActive};
    const std::set<S> noLock = {S::Describe, S::Create, S::Destroy, S::DebugControl, S::Acknowledge39, S::HostSignal};
    for (const SelectorRow& row : kSelectors) {
        SCOPED_TRACE(row.name);
        ThreadRule expected = ThreadRule::Either;
        if (processingOnly.count(row.selector) != 0)
            expected = ThreadRule::Processing;
        else if (uiOnly.count(row.selector) != 0)
            expected = ThreadRule::UI;
        else if (anyIndex.count(row.selector) != 0)
            expected = ThreadRule::Any;
        EXPECT_EQ(row.thread, expected);
        // TransformQuery shows how the tests combine: it takes any index and is missing from
        // noLock, so of the locks named in this file only OfAnyIndex passes both this test and the
        // one before.
        EXPECT_EQ(row.lock == Lock::OfIndexProcessingFirst, processingFirst.count(row.selector) != 0);
        EXPECT_EQ(row.lock == Lock::None, noLock.count(row.selector) != 0);
    }
}

TEST(SelectorTableTest, ThreadRulesAdmitTheirIndices)
{
    struct Case {
        ThreadRule rule;
        std::vector<uint32_t> allowed;
        std::vector<uint32_t> refused;
    };
    // kHostThreadCount stands for an index just past the valid ones. Any admits even 0xFFFFFFFF,
    // so passing that rule does not prove that an index names one of the two threads.
    const Case cases[] = {
        {ThreadRule::Either, {Util::kProcessingThread, Util::kUIThread}, {Util::kHostThreadCount, 7, 0xFFFFFFFFu}},
        {ThreadRule::Processing, {Util::kProcessingThread}, {Util::kUIThread, Util::kHostThreadCount}},
        {ThreadRule::UI, {Util::kUIThread}, {Util::kProcessingThread, Util::kHostThreadCount}},
        {ThreadRule::Any, {Util::kProcessingThread, Util::kUIThread, Util::kHostThreadCount, 0xFFFFFFFFu}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule));
        for (const uint32_t index : c.allowed) {
            EXPECT_TRUE(IsThreadAllowed(c.rule, index)) << index;
        }
        for (const uint32_t index : c.refused) {
            EXPECT_FALSE(IsThreadAllowed(c.rule, index)) << index;
        }
    }
}

// The thread and lock comments beside the selectors of protocol/HostProtocol.h, which a host's
// developer reads, say what the table does: one line per selector, `Name = number,  // [tag] lock`.
TEST(SelectorTableTest, TheProtocolHeaderSaysEachSelectorsThreadAndLock)
{
    std::ifstream file(QX_PROTOCOL_HEADER);
    ASSERT_TRUE(file.good()) << QX_PROTOCOL_HEADER;
    std::stringstream text;
    text << file.rdbuf();
    const std::string header = text.str();
    const size_t begin = header.find("enum class Selector : uint32_t {");
    ASSERT_NE(begin, std::string::npos);
    const size_t end = header.find("};", begin);
    ASSERT_NE(end, std::string::npos);

    const std::map<ThreadRule, std::string> threads = {
        {ThreadRule::Either, "[ui-thread or processing-thread]"},
        {ThreadRule::Processing, "[processing-thread]"},
        {ThreadRule::UI, "[ui-thread]"},
        {ThreadRule::Any, "[any-thread]"},
    };
    const std::map<Lock, std::string> locks = {
        {Lock::None, "no lock"},
        {Lock::OfIndex, "under the caller's lock"},
        {Lock::OfIndexProcessingFirst, "under the processing lock, then the caller's"},
        {Lock::OfAnyIndex, "under the UI lock on the UI index, else the processing lock"},
        {Lock::Processing, "under the processing lock"},
        {Lock::UI, "under the UI lock"},
    };
    // Number to what its line says after it.
    std::map<uint32_t, std::string> said;
    std::istringstream body(header.substr(begin, end - begin));
    for (std::string line; std::getline(body, line);) {
        // An entry's line: four spaces, its name, " = ", its number, a comma, then what it says.
        const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
        // rfind with position 0 tests the prefix only. The fifth character must belong to a name,
        // which drops comment lines and deeper indentation; the size is tested before line[4] is
        // read.
        if (line.rfind("    ", 0) != 0 || line.size() < 5 || !word(line[4]))
            continue;
        size_t at = 4;
        while (at < line.size() && word(line[at]))
            ++at;
        if (line.compare(at, 3, " = ") != 0)
            continue;
        at += 3;
        const size_t digits = at;
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) != 0)
            ++at;
        // Traced for the line "    Foo = 12,  // x": the name ends at 7, the digits start at 10,
        // the comma is at 12 and the text starts at 15. A hexadecimal number or a last entry
        // without its comma is skipped.
        if (at == digits || at >= line.size() || line[at] != ',')
            continue;
        const uint32_t number = static_cast<uint32_t>(std::stoul(line.substr(digits, at - digits)));
        // An entry without text is still stored, as an empty string, so it counts as present and
        // then fails on its wording.
        const size_t comment = line.find_first_not_of(" \t", at + 1);
        EXPECT_TRUE(said.emplace(number, comment == std::string::npos ? std::string() : line.substr(comment)).second)
            << number;
    }
    // A wrong count reveals entries that the parser skipped as well as numbers that no selector
    // has.
    EXPECT_EQ(said.size(), kSelectorCount);
    for (const SelectorRow& row : kSelectors) {
        SCOPED_TRACE(row.name);
        const auto found = said.find(ToNumber(row.selector));
        ASSERT_NE(found, said.end());
        // The map's at throws for a rule or lock that has no phrase above, so a new value cannot
        // pass unnoticed.
        EXPECT_EQ(found->second, "// " + threads.at(row.thread) + " " + locks.at(row.lock));
    }
}

// The format kinds and channel codes that the protocol header names are the numbers the library
// gives those names to.
TEST(SelectorTableTest, TheProtocolHeaderNamesFormatsAndChannelsAsTheLibraryDoes)
{
    // The kind count is tried as a kind too: it lies outside the named kinds and must give the
    // question mark.
    const struct {
        int32_t kind;
        const char* name;
    } formats[] = {
        {kFormatStandalone, "SA"},     {kFormatDirectX, "DX"},
        {kFormatVST, "VST"},           {kFormatRTAS, "DPM-RT"},
        {kFormatAudioSuite, "DPM-AS"}, {kFormatTDM, "TDM"},
        {kFormatAAXNative, "AAX-RT"},  {kFormatAAXAudioSuite, "AAX-AS"},
        {kFormatAAXTI, "AAX-TI"},      {kFormatAudioUnit, "AU"},
        {kFormatMAS, "MAS"},           {kFormatVST3, "VST3"},
        {kFormatKindCount, "?"},
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.kind);
        EXPECT_EQ(PluginCore::GetFormatName(format.kind), String(format.name));
    }
    const struct {
        int32_t code;
        const char* name;
        unsigned channels;
    } channels[] = {
        {kChannelMono, "Mono", 1},
        {kChannelStereo, "Stereo", 2},
        {kChannelMidSide, "Mid-Side", 2},
    };
    for (const auto& channel : channels) {
        SCOPED_TRACE(channel.name);
        EXPECT_EQ(DSP::GetChannelConfigName(channel.code), String(channel.name));
        EXPECT_EQ(DSP::GetChannelCount(channel.code), channel.channels);
    }
}

}  // namespace
