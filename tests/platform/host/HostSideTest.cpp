/*
 * Plays lists of latency reports into a fresh host object through its static callback, then reads
 * back what the host kept. Index 0 must come back as the processing thread's latency and index 1
 * as the UI thread's, with nothing kept for index 2. Refused reports still have to be counted
 * among the recorded calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/HostSide.h"

namespace {

using Host::HostSide;

TEST(HostSideTest, TheLatestLatencyOfEachThreadIndexIsKept)
{
    struct Report {
        int32_t magic;
        int32_t threadIndex;
        std::optional<uint32_t> samples;  // none: no data block
        // 0 for an accepted report and 1 for a refused one; an index outside 0 and 1 still returns
        // 0, although nothing is kept.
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
        {"one each", {{1084, 0, 64, 0}, {1084, 1, 128, 0}}, 64, 128},
        {"the latest counts", {{1084, 0, 64, 0}, {1084, 0, 0, 0}, {1084, 0, 512, 0}}, 512, std::nullopt},
        {"a report of 0 is a report", {{1084, 1, 0, 0}}, std::nullopt, 0},
        {"other indices are not kept", {{1084, 2, 64, 0}, {1084, -1, 64, 0}}, std::nullopt, std::nullopt},
        {"a wrong magic is refused", {{1083, 0, 64, 1}}, std::nullopt, std::nullopt},
        {"a missing block is refused", {{1084, 0, std::nullopt, 1}}, std::nullopt, std::nullopt},
        {"the largest count", {{1084, 0, 0xFFFFFFFFu, 0}}, 0xFFFFFFFFu, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostSide host;
        for (const Report& report : c.reports) {
            // The callback gets a null pointer for a missing block, so a report of 0 samples stays
            // distinct from no data at all.
            uint32_t samples = report.samples.value_or(0);
            EXPECT_EQ(HostSide::Callback(report.magic, HostSide::kSetLatency, report.threadIndex, &host,
                                         report.samples ? &samples : nullptr),
                      report.result);
        }
        EXPECT_EQ(host.ReportedLatency(Util::kProcessingThread), c.processing);
        EXPECT_EQ(host.ReportedLatency(Util::kUIThread), c.ui);
        EXPECT_EQ(host.ReportedLatency(2), std::nullopt);
        EXPECT_EQ(host.CallsOf(HostSide::kSetLatency).size(), c.reports.size());
    }
}

}  // namespace
