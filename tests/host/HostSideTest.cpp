#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/HostSide.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Host::HostSide;

TEST(HostSideTest, TheLatestLatencyOfEachThreadIndexIsKept)
{
    struct Report {
        int32_t magic;
        int32_t threadIndex;
        std::optional<uint32_t> samples;  // none: no data block
        int32_t result;
    };
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::optional<uint32_t> processing;
        std::optional<uint32_t> ui;
    };
    const Case cases[] = {
        {"nothing reported", {}, std::nullopt, std::nullopt},
        {"one each", {{HostProtocol::kMagic, 0, 64, 0}, {HostProtocol::kMagic, 1, 128, 0}}, 64, 128},
        {"the latest counts",
         {{HostProtocol::kMagic, 0, 64, 0}, {HostProtocol::kMagic, 0, 0, 0}, {HostProtocol::kMagic, 0, 512, 0}},
         512,
         std::nullopt},
        {"a report of 0 is a report", {{HostProtocol::kMagic, 1, 0, 0}}, std::nullopt, 0},
        {"other indices are not kept",
         {{HostProtocol::kMagic, 2, 64, 0}, {HostProtocol::kMagic, -1, 64, 0}},
         std::nullopt,
         std::nullopt},
        {"a wrong magic is refused", {{1083, 0, 64, 1}}, std::nullopt, std::nullopt},
        {"a missing block is refused", {{HostProtocol::kMagic, 0, std::nullopt, 1}}, std::nullopt, std::nullopt},
        {"the largest count", {{HostProtocol::kMagic, 0, 0xFFFFFFFFu, 0}}, 0xFFFFFFFFu, std::nullopt},
    };
    // A host that keeps no record answers the same, and its reports on the processing thread
    // allocate nothing.
    for (const bool recording : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(recording ? "recording" : "unrecorded");
            std::unique_ptr<HostSide> made =
                recording ? std::make_unique<HostSide>() : std::make_unique<HostSide>(HostSide::Unrecorded{});
            HostSide& host = *made;
            size_t allocations = 0;
            for (const Report& report : c.reports) {
                uint32_t samples = report.samples.value_or(0);
                TestSupport::AllocationCounter counter;
                EXPECT_EQ(HostSide::Callback(report.magic, HostProtocol::kHostSetLatency, report.threadIndex, &host,
                                             report.samples ? &samples : nullptr),
                          report.result);
                allocations += counter.Count();
            }
            EXPECT_EQ(host.ReportedLatency(Util::kProcessingThread), c.processing);
            EXPECT_EQ(host.ReportedLatency(Util::kUIThread), c.ui);
            EXPECT_EQ(host.ReportedLatency(2), std::nullopt);
            EXPECT_EQ(host.CallsOf(HostProtocol::kHostSetLatency).size(), recording ? c.reports.size() : 0u);
            if (!recording) {
                EXPECT_EQ(allocations, 0u);
            }
        }
    }
}

// Every parameter event reaches the listener as it came (kind, index, value), recorded or not; a
// removed listener hears nothing, and an event without its block is no event.
TEST(HostSideTest, ParameterEventsReachTheListener)
{
    struct Event {
        uint32_t kind;
        uint32_t index;
        float value;
    };
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording" : "unrecorded");
        std::unique_ptr<HostSide> made =
            recording ? std::make_unique<HostSide>() : std::make_unique<HostSide>(HostSide::Unrecorded{});
        std::vector<Event> heard;
        made->SetParameterListener([&](uint32_t kind, uint32_t index, float value) {
            heard.push_back({kind, index, value});
        });
        const Event sent[] = {{0, 3, 0.0f}, {1, 3, -42.5f}, {2, 3, -42.5f}, {1, 0, 1.0f}};
        for (Event event : sent)
            EXPECT_EQ(
                HostSide::Callback(HostProtocol::kMagic, HostProtocol::kHostParameterEvent, 1, made.get(), &event), 0);
        EXPECT_EQ(HostSide::Callback(HostProtocol::kMagic, HostProtocol::kHostParameterEvent, 1, made.get(), nullptr),
                  0);
        ASSERT_EQ(heard.size(), std::size(sent));
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].kind, sent[i].kind);
            EXPECT_EQ(heard[i].index, sent[i].index);
            EXPECT_EQ(heard[i].value, sent[i].value);
        }
        made->SetParameterListener({});
        Event late{1, 2, 5.0f};
        HostSide::Callback(HostProtocol::kMagic, HostProtocol::kHostParameterEvent, 1, made.get(), &late);
        EXPECT_EQ(heard.size(), std::size(sent));
        EXPECT_EQ(made->CallsOf(HostProtocol::kHostParameterEvent).size(), recording ? std::size(sent) + 2 : 0u);
    }
}

}  // namespace
