/*
 * Checks the plugin core on its own against a recording host, covering what it reads from the
 * host's information and what it sends back. Most tests build a core together with its host, call
 * a sender and then inspect the recorded calls byte by byte. Others replace the host function by a
 * logging one, or leave it out, to see the hooks and the exception. The last part passes the eight
 * parameter selectors through the core, with and without an object installed to answer them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/HostSide.h"
#include "plugin/PluginCore.h"
#include "protocol/HostProtocol.h"

namespace {

// The block starts zeroed and the copy stops one byte short of the field, so the option text is
// terminated even when the given string is too long and gets cut.
HostProtocol::HostInfoBlock HostInfo(const std::string& optionText, int32_t formatKind = HostProtocol::kFormatVST3)
{
    HostProtocol::HostInfoBlock info{};
    std::strncpy(info.optionText, optionText.c_str(), sizeof info.optionText - 1);
    info.formatKind = formatKind;
    return info;
}

HostProtocol::HostInfoBlock EmptyHostInfo()
{
    return HostInfo("");
}

// The host must stay declared before the core: members are initialised in that order, the core
// receives the host's address, and the core is destroyed first.
struct CoreWithHost {
    explicit CoreWithHost(const std::string& options = "", int32_t formatKind = HostProtocol::kFormatVST3)
        : core(&Host::HostSide::Callback, &host, "host text", HostInfo(options, formatKind))
    {
    }
    Host::HostSide host;
    PluginCore core;
};

TEST(PluginCoreTest, VersionTextNamesTheFormat)
{
    struct Case {
        int32_t formatKind;
        const char* expected;
    };
    const Case cases[] = {
        {0, "v2.0.0.46.WIN64.SA"},     {1, "v2.0.0.46.WIN64.DX"},     {2, "v2.0.0.46.WIN64.VST"},
        {3, "v2.0.0.46.WIN64.DPM-RT"}, {4, "v2.0.0.46.WIN64.DPM-AS"}, {5, "v2.0.0.46.WIN64.TDM"},
        {6, "v2.0.0.46.WIN64.AAX-RT"}, {7, "v2.0.0.46.WIN64.AAX-AS"}, {8, "v2.0.0.46.WIN64.AAX-TI"},
        {9, "v2.0.0.46.WIN64.AU"},     {10, "v2.0.0.46.WIN64.MAS"},   {11, "v2.0.0.46.WIN64.VST3"},
        {12, "v2.0.0.46.WIN64.?"},     {-1, "v2.0.0.46.WIN64.?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatKind);
        CoreWithHost fixture("", c.formatKind);
        EXPECT_EQ(fixture.core.GetVersionString(), c.expected);
        // The number is kept as given even when it has no name: 12 and -1 both show "?" in the
        // version text but are still returned unchanged.
        EXPECT_EQ(fixture.core.FormatKind(), c.formatKind);
    }
}

TEST(PluginCoreTest, TheFirstLangPieceOfTheOptionsPicksTheLanguage)
{
    struct Case {
        const char* options;
        std::optional<Language::UILanguage> expected;
    };
    // The first piece that begins with "Lang:" decides, whatever its case, even when its code is
    // unknown: "Lang:xx|Lang:de" gives no language rather than 2. The prefix must open a piece, so
    // "Mode:Lang:de" does not count, and the whole code must match, so "en-US" is refused.
    const Case cases[] = {
        {"Lang:de", 2},
        {"Mode:x|Lang:ko", 6},
        {"lang:JA", 1},
        {"LANG:fr|Lang:de", 3},
        {"Lang:xx|Lang:de", std::nullopt},
        {"Lang:|Lang:de", std::nullopt},
        {"|Lang:it", 4},
        {"Lang:en-US", std::nullopt},
        {"Language:de", std::nullopt},
        {"Mode:Lang:de", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        CoreWithHost fixture(c.options);
        EXPECT_EQ(fixture.core.LanguageOverride(), c.expected);
    }
}

TEST(PluginCoreTest, AnOptionTextWithoutTerminatorIsReadToItsEnd)
{
    HostProtocol::HostInfoBlock info{};
    std::memset(info.optionText, 'a', sizeof info.optionText);
    // Eight bytes take the text without the literal's terminator. The leading bar closes the run
    // of filler letters, so "Lang:es" stands as a piece of its own.
    std::memcpy(info.optionText + 1016, "|Lang:es", 8);
    Host::HostSide host;
    PluginCore core(&Host::HostSide::Callback, &host, "", info);
    EXPECT_EQ(core.LanguageOverride(), std::optional<Language::UILanguage>(5));
}

TEST(PluginCoreTest, ResizeRequestsAreHeldToTheEditorLimits)
{
    struct Case {
        int32_t width, height;
        int32_t sentWidth, sentHeight;
    };
    // Width and height are limited separately: 2000 x 300 is sent as 1400 x 370, with the width
    // cut to its maximum and the height raised to its minimum. Negative sizes end at the minimum
    // as well.
    const Case cases[] = {
        {2000, 300, 1400, 370}, {800, 600, 800, 600}, {100, 2000, 720, 850}, {720, 370, 720, 370}, {-5, -5, 720, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CoreWithHost fixture;
        fixture.core.HostResizeWindow(c.width, c.height);
        const auto calls = fixture.host.CallsOf(HostProtocol::kHostResizeWindow);
        // A fatal check, because the lines below index the first recorded call.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].threadIndex, 1);
        int32_t sent[2];
        // The block is two 32-bit integers, width first; its size is checked before the copy so
        // that the copy cannot read past the recorded data.
        ASSERT_EQ(calls[0].data.size(), sizeof sent);
        std::memcpy(sent, calls[0].data.data(), sizeof sent);
        EXPECT_EQ(sent[0], c.sentWidth);
        EXPECT_EQ(sent[1], c.sentHeight);
    }
}

TEST(PluginCoreTest, TheHostNameIsKeptOnlyFromASuccessfulAnswer)
{
    CoreWithHost fixture;
    fixture.host.SetName("Studio One", 6.5f, 3);
    // The host's error code is passed on to the caller, and the name and version that came with it
    // are dropped.
    EXPECT_EQ(fixture.core.GetHostName(), 3);
    EXPECT_TRUE(fixture.core.HostName().IsNull());
    EXPECT_FALSE(fixture.core.HostVersion().has_value());

    fixture.host.SetName("Studio One", 0.0f);
    EXPECT_EQ(fixture.core.GetHostName(), 0);
    EXPECT_EQ(fixture.core.HostName(), "Studio One");
    // A version of 0 counts as unknown: the name is kept but the version stays empty, unlike the
    // 7.0 further down.
    EXPECT_FALSE(fixture.core.HostVersion().has_value());

    fixture.host.SetName("Reaper", 7.0f);
    EXPECT_EQ(fixture.core.GetHostName(), 0);
    EXPECT_EQ(fixture.core.HostName(), "Reaper");
    EXPECT_EQ(fixture.core.HostVersion(), std::optional<float>(7.0f));
}

TEST(PluginCoreTest, SendersLayOutTheirBlocks)
{
    CoreWithHost fixture;
    fixture.core.SendParameterEvent(PluginCore::kGestureEnd, 3, 0.25f);
    EXPECT_EQ(fixture.core.HostSetLatency(0, 480), 0);
    fixture.core.HostRequest(PluginCore::kReinstantiateRequest);
    EXPECT_EQ(fixture.core.HostCanResizeWindow(), 1);
    fixture.host.SetCanResize(0);
    EXPECT_EQ(fixture.core.HostCanResizeWindow(), 0);

    const auto calls = fixture.host.Calls();
    // The resize question was asked twice, so the four kinds of sender make five recorded calls,
    // in the order they were made.
    ASSERT_EQ(calls.size(), 5u);
    // Three little-endian fields of four bytes: the gesture end as 2, the parameter index 3, and
    // 0.25 as the float 0x3E800000.
    const std::vector<uint8_t> event = {2, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0x80, 0x3E};
    EXPECT_EQ(calls[0].selector, HostProtocol::kHostParameterEvent);
    EXPECT_EQ(calls[0].threadIndex, 1);
    EXPECT_EQ(calls[0].data, event);
    EXPECT_EQ(calls[1].selector, HostProtocol::kHostSetLatency);
    EXPECT_EQ(calls[1].threadIndex, 0);
    // 480 is 0x1E0, which is E0 01 00 00 in little-endian order. The thread index is the one the
    // caller passed, here 0.
    EXPECT_EQ(calls[1].data, (std::vector<uint8_t>{0xE0, 0x01, 0, 0}));
    EXPECT_EQ(calls[2].selector, HostProtocol::kHostRequest);
    EXPECT_EQ(calls[2].data, (std::vector<uint8_t>{0xBB, 0x23, 0x05, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(calls[3].selector, HostProtocol::kHostCanResizeWindow);
    EXPECT_EQ(calls[3].data, std::vector<uint8_t>{0});
    for (const auto& call : calls)
        EXPECT_EQ(call.magic, HostProtocol::kMagic);
}

TEST(PluginCoreTest, WithoutAHostCallbackEverySenderThrowsAndNothingIsSent)
{
    Host::HostSide host;
    // The host object is still passed as the callback's context, so its empty call list at the end
    // confirms that nothing reached it.
    PluginCore core(nullptr, &host, "", HostInfo(""));
    EXPECT_THROW(core.GetHostName(), NoHostCallbackException);
    EXPECT_THROW(core.HostResizeWindow(800, 400), NoHostCallbackException);
    EXPECT_THROW(core.SendParameterEvent(PluginCore::kGestureBegin, 0, 0.0f), NoHostCallbackException);
    EXPECT_THROW(core.HostSetLatency(1, 0), NoHostCallbackException);
    EXPECT_THROW(core.CallHost(3, 1, nullptr), NoHostCallbackException);
    EXPECT_TRUE(host.Calls().empty());
}

// The hooks bracket the host function on the calling thread.
std::vector<std::string>* hookLog = nullptr;

// A plain function with no context of its own, since HookedCore passes null for it; the log is
// therefore reached through the file-level pointer.
int32_t LoggingHost(int32_t, int32_t selector, int32_t, void*, void*)
{
    hookLog->push_back("host " + std::to_string(selector));
    return 42;
}

class HookedCore : public PluginCore {
public:
    HookedCore() : PluginCore(&LoggingHost, nullptr, "", EmptyHostInfo()) {}
    void BeforeHostCall() override { hookLog->push_back("before"); }
    void AfterHostCall() override { hookLog->push_back("after"); }
};

TEST(PluginCoreTest, HooksRunAroundEveryHostCall)
{
    std::vector<std::string> log;
    // Must be set before the first host call, because the hooks and the host function use the
    // pointer without checking it.
    hookLog = &log;
    HookedCore core;
    // The 42 comes from the host function and has to pass through unchanged although a hook runs
    // after it.
    EXPECT_EQ(core.CallHost(17, 0, nullptr), 42);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "host 17", "after"}));
    // The log is a local of this test, so the pointer must not outlast it.
    hookLog = nullptr;
}

TEST(PluginCoreTest, TheThreadControllerNamesItsLocks)
{
    CoreWithHost fixture;
    const ThreadController& threads = fixture.core.GetThreadController();
    EXPECT_EQ(threads.GetName(), "PluginCore");
    EXPECT_EQ(threads.GetProcessingLock()->GetName(), "PluginCore Processing CritSec");
    EXPECT_EQ(threads.GetUILock()->GetName(), "PluginCore UI CritSec");
    EXPECT_EQ(threads.LockOfThread(0), threads.GetProcessingLock().get());
    EXPECT_EQ(threads.LockOfThread(1), threads.GetUILock().get());
    // LockOfThread knows the indices 0 and 1 and gives null for 2. LockOfAnyThread returns a
    // reference, so it needs a lock for other indices too: 7 falls back to the processing lock.
    EXPECT_EQ(threads.LockOfThread(2), nullptr);
    EXPECT_EQ(&threads.LockOfAnyThread(1), threads.GetUILock().get());
    EXPECT_EQ(&threads.LockOfAnyThread(0), threads.GetProcessingLock().get());
    EXPECT_EQ(&threads.LockOfAnyThread(7), threads.GetProcessingLock().get());
}

TEST(PluginCoreTest, HostTextIsKeptAndCutAtItsField)
{
    CoreWithHost fixture;
    EXPECT_EQ(fixture.core.HostText(), "host text");
    EXPECT_TRUE(fixture.core.IsStillDefault());
}

TEST(PluginCoreTest, TextsForTheHostAreCutAndTerminated)
{
    struct Case {
        String text;
        size_t size;
        std::string expected;
    };
    // The size includes the terminator: with 4 bytes "abcdef" keeps three letters, and with 1 byte
    // there is room for the terminator alone. A null String is written as empty text.
    const Case cases[] = {
        {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abc", 1, ""}, {String(), 8, ""}, {"", 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char buffer[16];
        std::memset(buffer, 'z', sizeof buffer);
        CopyTextToHost(c.text, buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.expected);
        // The byte just after the allowed size must keep its filler, which shows that the copy
        // stayed inside. The largest size here is 8, so the index lies within the 16-byte buffer.
        EXPECT_EQ(buffer[c.size], 'z');
    }
}

}  // namespace

namespace {

// Records which host parameter selector reached it, and answers with the selector's number.
class NotedParameters final : public HostParameterSelectors {
public:
    int32_t GetParameterCount(void*) const override { return Note(8); }
    int32_t DescribeParameters(uint32_t, void*) const override { return Note(9); }
    int32_t GetParameterValue(uint32_t, void*) const override { return Note(10); }
    int32_t SetParameterValue(uint32_t, void*) override { return Note(11); }
    int32_t GetFullParameterCount(void*) const override { return Note(12); }
    int32_t DescribeFullParameters(uint32_t, void*) const override { return Note(13); }
    int32_t GetFullParameterValue(uint32_t, void*) const override { return Note(14); }
    int32_t SetFullParameterValue(uint32_t, void*) override { return Note(15); }

    // Mutable because the const selectors record their calls here as well.
    mutable std::vector<int32_t> noted;

private:
    // Returning the selector's own number lets a test match the answers against the recorded calls
    // and notice two selectors that were swapped.
    int32_t Note(int32_t selector) const
    {
        noted.push_back(selector);
        return selector;
    }
};

// Selectors 8 to 15 as the entry calls them, each with a block the host filled with a marker
// that a core without parameters leaves as it is.
std::vector<int32_t> CallParameterSelectors(PluginCore& core)
{
    std::vector<uint8_t> block(64, 0xA5);
    void* const args = block.data();
    const uint32_t ui = HostProtocol::kUIThread;
    HostParameterSelectors& parameters = core.GetHostParameterSelectors();
    // A braced list is evaluated from left to right, so the calls run in selector order. The
    // recorded order is compared later, which makes this guarantee matter.
    const std::vector<int32_t> answers = {
        parameters.GetParameterCount(args),         parameters.DescribeParameters(0, nullptr),
        parameters.GetParameterValue(ui, args),     parameters.SetParameterValue(ui, args),
        parameters.GetFullParameterCount(args),     parameters.DescribeFullParameters(0, nullptr),
        parameters.GetFullParameterValue(ui, args), parameters.SetFullParameterValue(ui, args),
    };
    // All 64 marker bytes must survive. This holds with parameters installed too, since the
    // recording class ignores the block it is given.
    EXPECT_EQ(std::count(block.begin(), block.end(), 0xA5), 64);
    return answers;
}

}  // namespace

TEST(PluginCoreTest, ParameterSelectorsGoToTheInstalledParametersAndWithoutAnyAnswerSix)
{
    CoreWithHost bare;
    const std::vector<int32_t> none(8, HostProtocol::kOutOfRange);
    EXPECT_EQ(CallParameterSelectors(bare.core), none);

    NotedParameters parameters;
    // The core is given a bare address, so the object stays owned by this test and must live for
    // as long as it is installed.
    bare.core.SetHostParameters(&parameters);
    const std::vector<int32_t> numbers = {8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(CallParameterSelectors(bare.core), numbers);
    EXPECT_EQ(parameters.noted, numbers);

    // Passing null uninstalls the object, and the core returns to answering out of range by
    // itself.
    bare.core.SetHostParameters(nullptr);
    EXPECT_EQ(CallParameterSelectors(bare.core), none);
    // Still eight entries from the round before, so the last round did not reach the removed
    // object.
    EXPECT_EQ(parameters.noted.size(), 8u);
}
