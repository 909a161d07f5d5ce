#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "ui/controllers/CommonOptionsController.h"
#include "platform/registry/Registry.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SteppedTimers.h"
#include "tests/support/TextMutation.h"

// The once-a-day update check against a loopback server: the rate limit, the request it sends,
// what each kind of reply leaves behind, and the companion application's place.
namespace {

using Controller::CommonOptionsController;
using TestSupport::LoopbackHttpServer;

constexpr const char* kKey = "SOFTWARE/Tavrion/PELLUXZYQK";
constexpr const char* kServiceKey = "Q7mWk2RzP9vLc4XsT8nHb3YdF6jGa1UeN5oKw0Ip";
constexpr int64_t kNow = 1'800'000'000;

class UpdateCheck : public ::testing::Test {
protected:
    UpdateCheck() : server_([this](const std::string&) { return reply_; }), settings_(String(kKey), registry_) {}

    // A controller on the settings, its service at the loopback server unless told otherwise.
    std::unique_ptr<CommonOptionsController> Make(std::optional<std::string> address = std::nullopt)
    {
        CommonOptionsController::UpdateService service;
        service.baseAddress = String(address.value_or(server_.Url("")));
        service.serviceKey = String(kServiceKey);
        auto controller = std::make_unique<CommonOptionsController>(&settings_, service);
        controller->clock = [this] { return now_; };
        controller->requestClock = &requestClock_;
        controller->UpdateInfoChanged.Connect(tracker_, [this] { ++emitted_; });
        return controller;
    }

    // Ticks the poll timer, giving the request thread real time between ticks, until the
    // controller is idle again; then lets the posted release run.
    void RunUntilIdle(CommonOptionsController& controller)
    {
        for (int tick = 0; tick < 1000 && controller.IsRequesting(); ++tick) {
            TestSupport::RunTimersFor(timerClock_, CommonOptionsController::kPollIntervalMs, 250);
            if (controller.IsRequesting())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Win::PumpMessages();
    }

    std::optional<uint32_t> StoredTime() const
    {
        std::vector<String> names;
        settings_.ValueNames(names, String());
        for (const String& name : names) {
            if (name == String("LastUpdateCheckTime"))
                return settings_.GetUInt(name, 0);
        }
        return std::nullopt;
    }

    std::string reply_ = LoopbackHttpServer::Reply("200 OK", R"({"Data":{"updateAvailable":true}})");
    TestSupport::ManualTickCount timerClock_{1000};
    // Times the request's time-out; still unless a test moves it.
    TestSupport::ManualTickCount requestClock_{0};
    Win::ScopedTickClock installed_{timerClock_};
    LoopbackHttpServer server_;
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_;
    int64_t now_ = kNow;
    int emitted_ = 0;
    Trackable tracker_;
};

TEST_F(UpdateCheck, AsksAtMostOnceADay)
{
    struct Case {
        const char* what;
        std::optional<int64_t> stored;
        bool asks;
    };
    const Case cases[] = {
        {"never asked", std::nullopt, true},
        {"exactly a day ago", kNow - 86400, false},
        {"a day and a second ago", kNow - 86401, true},
        {"a stored time in the future", kNow + 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings_.DeleteValue(String("LastUpdateCheckTime"));
        if (c.stored)
            settings_.SetUInt(String("LastUpdateCheckTime"), static_cast<uint32_t>(*c.stored));
        auto controller = Make();
        controller->CheckForUpdates(CommonOptionsController::Edition::Top);
        EXPECT_EQ(controller->IsRequesting(), c.asks);
        EXPECT_EQ(controller->HasPollTimer(), c.asks);
        RunUntilIdle(*controller);
    }
    EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(UpdateCheck, TheRequestNamesTheProductEditionAndVersionAndCarriesTheKey)
{
    struct Case {
        const char* magic;
        CommonOptionsController::Edition edition;
        const char* path;
    };
    const Case cases[] = {
        {nullptr, CommonOptionsController::Edition::Top, "/public/updates/v1/PELLUX9KRN/9/0/3/"},
        {"beta", CommonOptionsController::Edition::Top, "/beta/updates/v1/PELLUX9KRN/9/0/3/"},
        {nullptr, CommonOptionsController::Edition::Middle, "/public/updates/v1/PELLUX9JEX/9/0/3/"},
        {nullptr, CommonOptionsController::Edition::Lowest, "/public/updates/v1/PELLUX9QRB/9/0/3/"},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        settings_.DeleteValue(String("LastUpdateCheckTime"));
        if (c.magic != nullptr)
            settings_.SetString(String("api magic"), String(c.magic));
        else
            settings_.DeleteValue(String("api magic"));
        auto controller = Make();
        controller->CheckForUpdates(c.edition);
        ASSERT_TRUE(server_.WaitForRequests(++seen));
        const std::string request = server_.Requests().back();
        EXPECT_EQ(request.rfind(std::string("GET ") + c.path + " HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find(std::string("\r\nx-api-key: ") + kServiceKey + "\r\n"), std::string::npos) << request;
        RunUntilIdle(*controller);
    }
}

// The store names the service on a machine where it exists; without any address nobody is asked.
TEST_F(UpdateCheck, TheSettingsNameTheServiceAndItsKey)
{
    settings_.SetString(String("Update Service Address"), String(server_.Url("")));
    settings_.SetString(String("Update Service Key"), String("other-key"));
    auto controller = Make(std::string());
    controller->CheckForUpdates(CommonOptionsController::Edition::Top);
    ASSERT_TRUE(server_.WaitForRequests(1));
    EXPECT_NE(server_.Requests()[0].find("\r\nx-api-key: other-key\r\n"), std::string::npos);
    RunUntilIdle(*controller);

    settings_.DeleteValue(String("Update Service Address"));
    settings_.DeleteValue(String("LastUpdateCheckTime"));
    auto unnamed = Make(std::string());
    unnamed->CheckForUpdates(CommonOptionsController::Edition::Top);
    EXPECT_FALSE(unnamed->IsRequesting());
}

TEST_F(UpdateCheck, EachReplyLeavesWhatTheTableSays)
{
    struct Case {
        const char* what;
        std::string reply;
        std::optional<bool> update;
        std::optional<bool> upgrade;
        std::optional<std::string> address;
        bool taken;
    };
    const auto ok = [](const std::string& body) { return LoopbackHttpServer::Reply("200 OK", body); };
    const Case cases[] = {
        {"update", ok(R"({"Data":{"updateAvailable":true}})"), true, std::nullopt, std::nullopt, true},
        {"wrong type", ok(R"({"Data":{"updateAvailable":"yes","upgradeAvailable":false}})"), std::nullopt, false,
         std::nullopt, true},
        {"no object", ok(R"({"Data":5,"note":"updateAvailable"})"), std::nullopt, std::nullopt, std::nullopt, true},
        {"upgrade offer",
         ok(R"(/* offer */ {"Data":{"updateAvailable":false,"upgradeAvailable":true,"upgradeURL":"https://x/up"}})"),
         false, true, std::string("https://x/up"), true},
        {"not json", ok("updateAvailable: maybe"), std::nullopt, std::nullopt, std::nullopt, true},
        {"error page", ok("<html>Service unavailable</html>"), std::nullopt, std::nullopt, std::nullopt, false},
        {"error status", LoopbackHttpServer::Reply("500 Internal Server Error", R"({"Data":{"updateAvailable":true}})"),
         std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings_.DeleteValue(String("LastUpdateCheckTime"));
        emitted_ = 0;
        reply_ = c.reply;
        auto controller = Make();
        controller->CheckForUpdates(CommonOptionsController::Edition::Top);
        ASSERT_TRUE(controller->IsRequesting());
        RunUntilIdle(*controller);
        EXPECT_FALSE(controller->IsRequesting());
        EXPECT_FALSE(controller->HasPollTimer());
        EXPECT_EQ(controller->GetUpdateAvailable(), c.update);
        EXPECT_EQ(controller->GetUpgradeAvailable(), c.upgrade);
        EXPECT_EQ(controller->GetUpgradeAddress().has_value(), c.address.has_value());
        if (c.address && controller->GetUpgradeAddress()) {
            EXPECT_EQ(controller->GetUpgradeAddress()->Bytes(), *c.address);
        }
        EXPECT_EQ(emitted_, c.taken ? 1 : 0);
        EXPECT_EQ(StoredTime(), c.taken ? std::optional<uint32_t>(static_cast<uint32_t>(kNow)) : std::nullopt);
    }
}

// A later reply overwrites only what it carries with the right type.
TEST_F(UpdateCheck, ALaterReplyKeepsWhatItDoesNotCarry)
{
    auto controller = Make();
    controller->CheckForUpdates(CommonOptionsController::Edition::Top);
    RunUntilIdle(*controller);
    ASSERT_EQ(controller->GetUpdateAvailable(), true);
    reply_ = LoopbackHttpServer::Reply("200 OK", R"({"Data":{"updateAvailable":"yes","upgradeAvailable":false}})");
    now_ += 86401;
    controller->CheckForUpdates(CommonOptionsController::Edition::Top);
    RunUntilIdle(*controller);
    EXPECT_EQ(controller->GetUpdateAvailable(), true);
    EXPECT_EQ(controller->GetUpgradeAvailable(), false);
    EXPECT_EQ(emitted_, 2);
}

TEST_F(UpdateCheck, ATimeOutOrARefusedConnectionChangesNothing)
{
    {
        SCOPED_TRACE("time-out");
        server_.HoldReplies();
        auto controller = Make();
        controller->CheckForUpdates(CommonOptionsController::Edition::Top);
        ASSERT_TRUE(server_.WaitForRequests(1));
        TestSupport::RunTimersFor(timerClock_, CommonOptionsController::kPollIntervalMs, 250);
        EXPECT_TRUE(controller->IsRequesting()) << "2000 ms have not passed";
        requestClock_.Advance(2001);
        for (int tick = 0; tick < 4 && controller->IsRequesting(); ++tick)
            TestSupport::RunTimersFor(timerClock_, CommonOptionsController::kPollIntervalMs, 250);
        Win::PumpMessages();
        EXPECT_FALSE(controller->IsRequesting());
        EXPECT_FALSE(controller->HasPollTimer());
        server_.ReleaseReplies();
        EXPECT_EQ(controller->GetUpdateAvailable(), std::nullopt);
    }
    {
        SCOPED_TRACE("refused");
        auto controller = Make("http://127.0.0.1:" + std::to_string(TestSupport::ClosedPort()));
        controller->CheckForUpdates(CommonOptionsController::Edition::Top);
        RunUntilIdle(*controller);
        EXPECT_FALSE(controller->IsRequesting());
        EXPECT_EQ(controller->GetUpdateAvailable(), std::nullopt);
    }
    EXPECT_EQ(emitted_, 0);
    EXPECT_EQ(StoredTime(), std::nullopt) << "the next instance asks again";
}

TEST_F(UpdateCheck, ATickWithoutARequestOnlyGoesIdle)
{
    auto controller = Make();
    controller->PollUpdateReply();
    EXPECT_FALSE(controller->HasPollTimer());
    EXPECT_EQ(emitted_, 0);
    EXPECT_EQ(StoredTime(), std::nullopt) << "the registry is not touched";
}

// Destroying a controller in the middle of a request stops it; no tick comes afterwards.
TEST_F(UpdateCheck, AControllerGoesWithItsRunningRequest)
{
    server_.HoldReplies();
    auto controller = Make();
    controller->CheckForUpdates(CommonOptionsController::Edition::Top);
    ASSERT_TRUE(server_.WaitForRequests(1));
    controller.reset();
    TestSupport::RunTimersFor(timerClock_, 3000, 250);
    server_.ReleaseReplies();
    EXPECT_EQ(emitted_, 0);
}

TEST(UpdateDesk, TheConfiguredPathOrTheDefaultOne)
{
    auto registry = std::make_shared<TestSupport::FakeRegistry>();
    Registry::SetCurrentUser(registry);
    TestSupport::ScratchFolder folder("qx-update-desk");
    const std::string installed = folder.File("Update Desk.exe").string();
    std::ofstream(installed) << "program";
    struct Case {
        std::optional<std::string> appPath;
        bool found;
        std::string path;
    };
    const Case cases[] = {
        {std::nullopt, false, CommonOptionsController::kDefaultUpdateDeskPath},
        {folder.File("missing.exe").string(), false, CommonOptionsController::kDefaultUpdateDeskPath},
        {installed, true, installed},
    };
    CommonOptionsController controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appPath.value_or("none"));
        Util::ConfigFile desk(String(CommonOptionsController::kUpdateDeskKey));
        if (c.appPath)
            desk.SetString(String("AppPath"), String(c.appPath->c_str()));
        EXPECT_EQ(controller.LocateUpdateDesk(), c.found);
        EXPECT_EQ(controller.GetUpdateDeskPath().Bytes(), c.path);
    }
    Registry::SetCurrentUser(nullptr);
}

// Damaged replies of every kind: nothing crashes, the controller is idle after each, and an answer
// changes only through a reply that names it.
TEST_F(UpdateCheck, RandomlyDamagedRepliesChangeOnlyWhatTheyName)
{
    const std::string seeds[] = {
        R"({"Data":{"updateAvailable":true,"upgradeAvailable":false,"upgradeURL":"https://x/u"}})",
        R"({"Data":{"updateAvailable":false}, "other": [1, 2, {"a": null}]})",
        R"(// comment
{"Data":{"upgradeAvailable":true,"updateAvailable":true}})",
    };
    std::mt19937 random(95);
    auto controller = Make();
    int taken = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string body = seeds[random() % std::size(seeds)];
        TestSupport::MutateText(body, random, R"({}[]":,truefalsnl0123456789 updateAvailable)", 6);
        reply_ = LoopbackHttpServer::Reply("200 OK", body);
        const auto update = controller->GetUpdateAvailable();
        const auto upgrade = controller->GetUpgradeAvailable();
        const auto address = controller->GetUpgradeAddress();
        const int before = emitted_;
        now_ += 86401;
        controller->CheckForUpdates(CommonOptionsController::Edition::Top);
        RunUntilIdle(*controller);
        ASSERT_FALSE(controller->IsRequesting()) << body;
        const bool named = body.find("updateAvailable") != std::string::npos;
        EXPECT_EQ(emitted_ - before, named ? 1 : 0) << body;
        taken += emitted_ - before;
        if (controller->GetUpdateAvailable() != update) {
            EXPECT_TRUE(named) << body;
        }
        if (controller->GetUpgradeAvailable() != upgrade) {
            EXPECT_TRUE(named && body.find("upgradeAvailable") != std::string::npos) << body;
        }
        if (controller->GetUpgradeAddress() != address) {
            EXPECT_TRUE(named && body.find("upgradeURL") != std::string::npos &&
                        body.find(controller->GetUpgradeAddress()->Bytes()) != std::string::npos)
                << body;
        }
    }
    EXPECT_GT(taken, 100) << "the mutations leave most replies readable enough";
}

}  // namespace
