#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "QxBase/Util/GlobalSelection.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/ProbeTransform.h"

namespace {

namespace Selection = Util::GlobalSelection;

// Exchange is the selection's only reader: take it and put it straight back.
Selection::Choice Current()
{
    const Selection::Choice current = Selection::Exchange(Selection::None{});
    Selection::Set(current);
    return current;
}

// The host's end, noting what was selected at each call the instance makes.
struct SeenCall {
    int32_t selector;
    Selection::Choice selection;
};
std::mutex seenLock;
std::vector<SeenCall> seen;

int32_t ObservingCallback(int32_t magic, int32_t selector, int32_t threadIndex, void* hostHandle, void* data)
{
    {
        const std::lock_guard lock(seenLock);
        seen.push_back({selector, Current()});
    }
    return Host::HostSide::Callback(magic, selector, threadIndex, hostHandle, data);
}

std::vector<Selection::Choice> SelectionsAt(int32_t selector)
{
    const std::lock_guard lock(seenLock);
    std::vector<Selection::Choice> found;
    for (const SeenCall& call : seen)
        if (call.selector == selector)
            found.push_back(call.selection);
    return found;
}

class PluginSelectionTest : public ::testing::Test {
protected:
    PluginSelectionTest()
    {
        const std::lock_guard lock(seenLock);
        seen.clear();
    }
    ~PluginSelectionTest() override { Selection::Set(Selection::None{}); }

    std::unique_ptr<Plugin> Make(bool trackAllocations)
    {
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        return std::make_unique<Plugin>(&ObservingCallback, &host_, "", info, 48000.0f, 2, trackAllocations);
    }

    static uint64_t CreationAddress(Plugin& plugin)
    {
        int32_t counter = 0;
        int32_t entrySize = 0;
        uint32_t entryCount = 0;
        HostProtocol::AllocationLogBlock block{&counter, &entrySize, &entryCount, nullptr, 0, 0, 0};
        EXPECT_EQ(
            PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::AllocationLog),
                                  HostProtocol::kUIThread, &plugin, &block),
            0);
        return block.creationAddress;
    }

    Host::HostSide host_;
};

// A tracked construction selects everything while it runs (the host's name query comes from the
// middle of it) and keeps where it was called from; every construction ends with nothing selected.
TEST_F(PluginSelectionTest, ATrackedConstructionSelectsAllUntilItEnds)
{
    struct Case {
        bool track;
        Selection::Choice before;
        Selection::Choice during;
    };
    const Case cases[] = {
        {true, Selection::None{}, Selection::All{}},
        {false, Selection::None{}, Selection::None{}},
        {false, uint32_t{7}, uint32_t{7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        {
            const std::lock_guard lock(seenLock);
            seen.clear();
        }
        Selection::Set(c.before);
        const std::unique_ptr<Plugin> plugin = Make(c.track);
        EXPECT_EQ(SelectionsAt(HostProtocol::kHostGetName), std::vector<Selection::Choice>{c.during});
        EXPECT_EQ(Current(), Selection::Choice(Selection::None{}));
        if (c.track)
            EXPECT_NE(CreationAddress(*plugin), 0u);
        else
            EXPECT_EQ(CreationAddress(*plugin), 0u);
    }
}

// An element's latency change reported at once is told to the host with nothing selected, and
// what was selected before is back afterwards.
TEST_F(PluginSelectionTest, ALatencyReportSelectsNoneForItsLength)
{
    std::unique_ptr<Plugin> plugin = Make(false);
    auto transform = std::make_unique<PluginTest::ProbeTransform>(*plugin);
    PluginTest::ProbeElement& element = transform->Add("First", 64);
    plugin->ReplaceTransform(std::move(transform));
    {
        const std::lock_guard lock(seenLock);
        seen.clear();
    }

    Selection::Set(Selection::All{});
    element.latency = 10;
    plugin->NotifyLatencyChanged(0);
    const std::vector<Selection::Choice> reports = SelectionsAt(HostProtocol::kHostSetLatency);
    ASSERT_FALSE(reports.empty());
    for (const Selection::Choice& selection : reports)
        EXPECT_EQ(selection, Selection::Choice(Selection::None{}));
    EXPECT_EQ(Current(), Selection::Choice(Selection::All{}));
}

}  // namespace
