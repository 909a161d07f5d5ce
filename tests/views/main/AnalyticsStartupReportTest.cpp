/*
 * Runs AnalyticsStartupReport against an in-memory registry in two tests: one checks how the
 * installer type is named, the other what gets posted. InstallerType turns stored edition codes
 * into a display name or nothing; Post takes that optional name and sends its events through the
 * canvas's "Post Event" command, where a slot records them. The name is handed from one call to
 * the other by the caller, so a missing name simply means one event fewer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "tests/support/FakeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "views/main/AnalyticsStartupReport.h"

namespace {

using UI::AnalyticsStartupReport;

constexpr const char* kProductKey = "SOFTWARE\\Tavrion\\PelluxImager2\\Analytics";
constexpr const char* kSuiteKey = "SOFTWARE\\Tavrion\\PelluxSuite9\\Analytics";

// The edition the product's installer wrote, and what a sibling bundle's installer wrote under its
// own key.
TEST(AnalyticsStartupReportTest, TheInstallerTypeComesFromTheEditionOrItsBundle)
{
    struct Case {
        const char* installed;
        const char* bundle;
        std::optional<std::string> expected;
    };
    // The bundle counts only when it matches the edition: PX9-STD with PXS9-STD gives the suite's
    // name, while PX9-STD with PXS9-ADV stays "Pellux 9 Standard". PXI2-FREE ignores the bundle.
    // Codes are case-sensitive, so "px9-std" names nothing.
    const Case cases[] = {
        {nullptr, nullptr, std::nullopt},
        {"None", nullptr, std::nullopt},
        {"PXI2-FREE", nullptr, "Pellux Imager 2 Free"},
        {"PXI2-FREE", "PXS9-STD", "Pellux Imager 2 Free"},
        {"PX9-STD", nullptr, "Pellux 9 Standard"},
        {"PX9-STD", "PXS9-STD", "Pellux Suite 9 Standard"},
        {"PX9-STD", "PXS9-ADV", "Pellux 9 Standard"},
        {"PX9-ADV", "PXS9-ADV", "Pellux Suite 9 Advanced"},
        {"px9-std", nullptr, std::nullopt},
        {"Something Else", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installed ? c.installed : "(none)") + " / " + (c.bundle ? c.bundle : "(none)"));
        auto store = std::make_shared<TestSupport::FakeRegistry>();
        // InstallerType is given the product's settings alone, so the sibling's value must sit in
        // the same store under its own key for it to be found from there.
        Util::ConfigFile settings(String(kProductKey), store);
        if (c.installed != nullptr)
            settings.SetString(String("InstallerType"), String(c.installed));
        if (c.bundle != nullptr)
            Util::ConfigFile(String(kSuiteKey), store).SetString(String("InstallerType"), String(c.bundle));
        const std::optional<String> type = AnalyticsStartupReport::InstallerType(settings);
        EXPECT_EQ(type ? std::optional<std::string>(type->Bytes()) : std::nullopt, c.expected);
    }
}

TEST(AnalyticsStartupReportTest, TheEventsArePostedThroughTheCanvasCommandToGoOutAtOnce)
{
    UI::Canvas canvas("UI/Layouts");
    Trackable tracker;
    std::vector<std::string> actions;
    std::vector<bool> immediate;
    std::vector<std::string> products;
    ConnectAdaptedSlot(canvas.GetCommandManager().AddCommand(String("Post Event")), tracker,
                       [&](Command::CommandInvocation& invocation) {
                           // The slot sees the invocation by its base type. Another kind under the
                           // same name is declined with false and leaves the three lists
                           // untouched.
                           auto* post = dynamic_cast<Command::PostEventCommand*>(&invocation);
                           if (post == nullptr)
                               return false;
                           actions.push_back(post->event.Action().Bytes());
                           immediate.push_back(post->immediate);
                           // The number passed to Post arrives as text in custom dimension 1, so
                           // 20200 is expected as "20200".
                           products.push_back(post->event.CustomDimensions().at(1).Bytes());
                           EXPECT_TRUE(post->event.IsValid());
                           return true;
                       });
    auto store = std::make_shared<TestSupport::FakeRegistry>();
    // The store stays empty here: the installer type in the events comes from Post's argument, not
    // from these settings.
    const Util::ConfigFile settings(String(kProductKey), store);
    AnalyticsStartupReport::Post(settings, String("Pellux Imager 2 Free"), &canvas, 20200);
    EXPECT_EQ(actions,
              (std::vector<std::string>{"Installer Type", "Processor Count", "Physical Memory", "Desktop Size"}));
    EXPECT_EQ(immediate, std::vector<bool>(4, true));
    EXPECT_EQ(products, std::vector<std::string>(4, "20200"));
    actions.clear();
    AnalyticsStartupReport::Post(settings, std::nullopt, &canvas, 20200);
    EXPECT_EQ(actions.size(), 3u) << "no installer type, no event for it";
    // With no canvas there is nothing to post through; the call only has to return.
    AnalyticsStartupReport::Post(settings, std::nullopt, nullptr, 20200);
}

}  // namespace
