/*
 * Drives the General page from outside through its buttons, boxes and parameters, and checks what
 * reaches each neighbour. The fixture redirects the registry, the program launcher and the update
 * service before it creates the plug-in, then records launches, analytics commands, opacity values
 * and host calls in its members. Tests normally set the stored values, the reply and config_
 * first, call Build, act on the page and compare the records. The order matters because the page
 * takes its starting state while it is built, and the plug-in asks for updates when it starts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/FilePath.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "ui/controllers/CommonOptionsController.h"
#include "host/HostSide.h"
#include "platform/registry/Registry.h"
#include "platform/system/Shell.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProductEditor.h"
#include "tests/support/ScratchFolder.h"
#include "tests/views/options/OptionsPageHost.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"
#include "views/options/BufferSizeDialog.h"
#include "views/options/DelayCompensationDialog.h"
#include "views/options/EnableAnalyticsCommand.h"
#include "views/options/GeneralTab.h"
#include "views/options/HostSyncViewer.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxComboControls.h"
#include "ui/styled/PelluxPushButton.h"
#include "ui/styled/PelluxSlider.h"

// The General options page over the product's instance in a sandbox registry: the update buttons
// against a loopback update service and a real companion program, the analytics opt-in, the host
// dialogs, the bound parameters and the layout.
namespace {

using Controller::CommonOptionsController;
using TestSupport::LoopbackHttpServer;
using UI::Dialog::OptionTab::BoundParam;
using UI::Dialog::OptionTab::FindBoolParam;
using UI::Dialog::OptionTab::FindEnumParam;
using UI::Dialog::OptionTab::FindFloatParam;
using UI::Dialog::OptionTab::General;
using UI::Dialog::OptionTab::GeneralTabConfig;

constexpr const char* kProductAnalyticsKey = "SOFTWARE\\Tavrion\\PelluxImager2\\Analytics";

// Arg fills %1 with the company and then %2 with the product code. Taking both from the definition
// keeps the tests on the key of the product they are built for.
String ProductKey()
{
    const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
    return String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode());
}

// Waits for a file another process writes, up to a deadline.
bool WaitForFile(const std::filesystem::path& path)
{
    // A steady clock keeps the wait at 20 seconds even if the system time changes meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Existence alone is enough, because the script renames the finished file into place.
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty list, which then fails the comparison in the
    // test.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Owns everything around the page. tab_ is a raw pointer to the one page of the moment: a test
// that builds a second one deletes the first and clears the pointer.
class GeneralTabTest : public ::testing::Test {
protected:
    GeneralTabTest()
    {
        // Has to come first: the settings below and everything the plug-in reads or writes while
        // starting must land in the fake registry.
        Registry::SetCurrentUser(registry_);
        // The instance's own check at start-up asks the loopback service too.
        Util::ConfigFile(ProductKey())
            .SetString(String(CommonOptionsController::kAddressSetting), String(server_.Url("")));
        // Records the first argument of a launch, or an empty string if there is none, and reports
        // success, so no real browser opens. The old launcher is kept and put back by the
        // destructor.
        previousLauncher_ = Win::SetProgramLauncher([this](const std::string&, const std::vector<std::string>& args) {
            opened_.push_back(args.empty() ? std::string() : args.front());
            return true;
        });
        plugin_ = std::make_unique<MainTest::ProductEditorPlugin>();
        global_ = plugin_->GetPlugin().GetTransform()->GetDSPSet().FindElement(String("Global"));
        commands_ = &page_.canvas.GetCommandManager();
        ConnectAdaptedSlot(commands_->AddCommand(String(Command::EnableAnalyticsCommand::kName)), tracker_,
                           [this](Command::CommandInvocation& invocation) {
                               // The slot gets the base type. An invocation of another type is
                               // declined with false; the right one leaves its enabled flag in
                               // posted_, so tests can check both number and order.
                               auto* enable = dynamic_cast<Command::EnableAnalyticsCommand*>(&invocation);
                               if (enable == nullptr)
                                   return false;
                               posted_.push_back(enable->enabled);
                               return true;
                           });
        // Complete defaults for a product with everything present. Tests change single fields,
        // which must happen before Build, since the page is constructed from this.
        config_.plugin = plugin_.get();
        config_.context = plugin_->GetContext();
        config_.analyticsKey = kProductAnalyticsKey;
        config_.analyticsKeyGiven = true;
        config_.productName = "Pellux Imager";
        config_.setOpacity = [this](float percent) { opacities_.push_back(percent); };
    }
    ~GeneralTabTest() override
    {
        // The page goes first, while the plug-in, the context and the Global element it was given
        // still exist. The plug-in follows before the launcher and the registry are restored, so
        // its shutdown still sees the replacements. Deleting a null tab_ is harmless.
        delete tab_;
        tab_ = nullptr;
        plugin_.reset();
        Win::SetProgramLauncher(previousLauncher_);
        Registry::SetCurrentUser(nullptr);
    }

    General& Build()
    {
        // Constructed without a parent and then placed in the frame, at the 690 by 370 size of the
        // page host.
        tab_ = new General(page_.frame(), nullptr, global_, config_);
        UI::Window::SetParent(tab_, nullptr, page_.frame());
        tab_->SetBounds(0, 0, 690, 370);
        return *tab_;
    }
    CommonOptionsController& Options() { return *plugin_->GetContext()->GetCommonOptionsController(); }
    // One answer of the update service, taken in as the poll timer would.
    void Reply(const std::string& body)
    {
        {
            // The lock ends with this block. The server's handler takes the same mutex, so holding
            // it while polling would keep the answer from being sent.
            const std::lock_guard lock(replyMutex_);
            reply_ = LoopbackHttpServer::Reply("200 OK", body);
        }
        // Each reading of the clock jumps two check intervals ahead, so a check is due however
        // recently the last one ran.
        Options().clock = [this] { return now_ += 2 * CommonOptionsController::kCheckIntervalSeconds; };
        Options().CheckForUpdates(CommonOptionsController::Edition::Top);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls by hand, as no timer runs here, and gives up after 20 seconds. The assertion below
        // then turns a lost answer into a failure.
        while (Options().IsRequesting() && std::chrono::steady_clock::now() < deadline) {
            Options().PollUpdateReply();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(Options().IsRequesting());
    }
    // The companion program: a script that writes its arguments, one a line, when it runs.
    std::filesystem::path InstallUpdateDesk()
    {
        const std::filesystem::path program = folder_.File("Update Desk");
        // The script writes to args.tmp and then moves it to args.txt. A reader waiting for
        // args.txt so never sees it half written.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << folder_.File("args.tmp").string()
                               << "\"\nmv \"" << folder_.File("args.tmp").string() << "\" \""
                               << folder_.File("args.txt").string() << "\"\n";
        // A newly written file has no execute permission; without it the script could not be
        // started.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        Desk().SetString(String(CommonOptionsController::kAppPathSetting), String(program.string()));
        return folder_.File("args.txt");
    }
    void UninstallUpdateDesk()
    {
        // Takes away both the file and the setting that points to it. std::filesystem::remove only
        // returns false for a missing file, so this also works before any install.
        std::filesystem::remove(folder_.File("Update Desk"));
        Desk().DeleteValue(String(CommonOptionsController::kAppPathSetting));
    }
    static Util::ConfigFile Desk() { return Util::ConfigFile(String(CommonOptionsController::kUpdateDeskKey)); }
    // Which of download, check now and update now show.
    std::vector<bool> UpdateButtons() const
    {
        return {tab_->GetButton(General::kDownloadButton)->IsVisible(),
                tab_->GetButton(General::kCheckUpdatesButton)->IsVisible(),
                tab_->GetButton(General::kGetUpdatesButton)->IsVisible()};
    }
    // The calls recorded since the host was last cleared. Tests clear it just before the action
    // they count.
    std::vector<Host::HostSide::Call> FlagCalls() { return plugin_->GetHost().CallsOf(HostProtocol::kHostFlag); }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    // The answer until a test sets another, which includes the check the plug-in makes while the
    // fixture is still being constructed.
    std::string reply_ = LoopbackHttpServer::Reply("200 OK", R"({"Data":{"updateAvailable":false}})");
    // The server's thread reads the reply while this one may set the next.
    std::mutex replyMutex_;
    // Declared after the reply and its mutex because the handler uses both from another thread:
    // they exist before the server starts and outlast it.
    LoopbackHttpServer server_{[this](const std::string&) {
        const std::lock_guard lock(replyMutex_);
        return reply_;
    }};
    int64_t now_ = 1'800'000'000;
    TestSupport::ScratchFolder folder_{"qx-general-tab"};
    Win::ProgramLauncher previousLauncher_;
    std::vector<std::string> opened_;
    std::vector<bool> posted_;
    std::vector<float> opacities_;
    Trackable tracker_;
    std::unique_ptr<MainTest::ProductEditorPlugin> plugin_;
    // Declared after the plug-in and so destroyed before it; the page inside is already gone by
    // then, deleted in the destructor's body.
    OptionsTest::PageHost page_{690, 370};
    Command::CommandManager* commands_ = nullptr;
    DSP::Element* global_ = nullptr;
    GeneralTabConfig config_;
    General* tab_ = nullptr;
};

TEST_F(GeneralTabTest, TheUpdateButtonsFollowTheProgramAndTheReply)
{
    struct Case {
        const char* reply;
        bool installed;
        std::vector<bool> shown;
    };
    // Exactly one button shows in each case. Without the program it is the download button,
    // whatever the reply says. With it, updateAvailable picks update now over check now; an
    // upgrade alone doesn't count as an update, and a reply without updateAvailable reads as none.
    const Case cases[] = {
        {R"({"Data":{"updateAvailable":true}})", false, {true, false, false}},
        {R"({"Data":{"updateAvailable":false,"upgradeAvailable":true}})", false, {true, false, false}},
        {R"({"Data":{"updateAvailable":true}})", true, {false, false, true}},
        {R"({"Data":{"updateAvailable":false}})", true, {false, true, false}},
        {R"({"Data":{"upgradeAvailable":true}})", true, {false, true, false}},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + (c.installed ? " installed" : " not installed"));
        if (c.installed)
            InstallUpdateDesk();
        else
            UninstallUpdateDesk();
        // Every answer refreshes the buttons by itself.
        Reply(c.reply);
        EXPECT_EQ(UpdateButtons(), c.shown);
    }
}

TEST_F(GeneralTabTest, UpdateNowStartsTheProgramOnItsUpdatePage)
{
    const std::filesystem::path written = InstallUpdateDesk();
    // The answer arrives before the page exists, so Build has to take the state from the
    // controller. The reply offers an upgrade address as well, which this button must not open.
    Reply(R"({"Data":{"updateAvailable":true,"upgradeAvailable":true,"upgradeURL":"https://example.com/up"}})");
    Build();
    ASSERT_TRUE(tab_->GetButton(General::kGetUpdatesButton)->IsVisible());
    tab_->GetButton(General::kGetUpdatesButton)->Click();
    ASSERT_TRUE(WaitForFile(written));
    // The whole argument list is compared, so an extra argument would fail too. The start doesn't
    // pass through the replaced launcher, which is why opened_ stays empty.
    EXPECT_EQ(Lines(written), (std::vector<std::string>{"--qx_startpage=update"}));
    EXPECT_TRUE(opened_.empty());
}

TEST_F(GeneralTabTest, CheckNowOpensOnlyAWebUpgradeAddress)
{
    InstallUpdateDesk();
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"\"https://example.com/upgrade\"", true},
        {"\"HTTP://example.com/upgrade\"", true},
        {"\"\"", false},
        {"\"https://\"", false},
        {"\"file:///etc/passwd\"", false},
        {"\"javascript:alert(1)\"", false},
        {"\"--help\"", false},
        {"\" https://example.com\"", false},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        opened_.clear();
        Reply(std::string(R"({"Data":{"updateAvailable":false,"upgradeAvailable":true,"upgradeURL":)") + c.address +
              "}}");
        ASSERT_TRUE(tab_->GetButton(General::kCheckUpdatesButton)->IsVisible());
        tab_->GetButton(General::kCheckUpdatesButton)->Click();
        // Reads the address back from the controller, so the check is that the launcher received
        // it unchanged, upper-case scheme included.
        const std::string address = Options().GetUpgradeAddress().value_or(String("")).Bytes();
        EXPECT_EQ(opened_, c.opened ? std::vector<std::string>{address} : std::vector<std::string>{});
        // The program is not started instead.
        EXPECT_FALSE(std::filesystem::exists(folder_.File("args.txt")));
    }
    // A reply without an address opens nothing either.
    opened_.clear();
    // Here the key is missing altogether, unlike the empty string among the cases.
    Reply(R"({"Data":{"updateAvailable":false,"upgradeAvailable":true}})");
    tab_->GetButton(General::kCheckUpdatesButton)->Click();
    EXPECT_TRUE(opened_.empty());
}

TEST_F(GeneralTabTest, WithoutTheProgramEveryUpdateButtonOpensTheDownloadPage)
{
    InstallUpdateDesk();
    Reply(R"({"Data":{"updateAvailable":true}})");
    Build();
    // Gone since the last refresh: neither button starts anything.
    UninstallUpdateDesk();
    // Clicks both buttons though only one of them can be showing; Click works on a hidden control
    // too.
    for (General::ButtonPlace place : {General::kCheckUpdatesButton, General::kGetUpdatesButton})
        tab_->GetButton(place)->Click();
    tab_->GetButton(General::kDownloadButton)->Click();
    const std::string page = CommonOptionsController::kDefaultDownloadPage;
    EXPECT_EQ(opened_, (std::vector<std::string>{page, page, page}));

    // The product setting replaces the address; an empty one opens nothing.
    Util::ConfigFile settings(ProductKey());
    // No rebuild follows, so the setting has to be read at each click. Only the first of the two
    // clicks leaves an entry: an empty setting doesn't fall back to the default page.
    settings.SetString(String(CommonOptionsController::kDownloadPageSetting), String("https://example.com/desk"));
    opened_.clear();
    tab_->GetButton(General::kDownloadButton)->Click();
    settings.SetString(String(CommonOptionsController::kDownloadPageSetting), String(""));
    tab_->GetButton(General::kDownloadButton)->Click();
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.com/desk"}));
}

TEST_F(GeneralTabTest, TheProgramAtItsDefaultPlaceCountsAsInstalled)
{
    // The default place, as the system resolves it, under a scratch working folder.
    struct WorkingFolder {
        explicit WorkingFolder(const std::filesystem::path& path) { std::filesystem::current_path(path); }
        ~WorkingFolder() { std::filesystem::current_path(before); }
        // A default member initializer runs before the constructor's body, so this holds the
        // folder from before the change.
        std::filesystem::path before = std::filesystem::current_path();
    } working(folder_.Path());
    const std::filesystem::path program(
        FilePath(String(CommonOptionsController::kDefaultUpdateDeskPath)).NativeText().Bytes());
    std::filesystem::create_directories(program.parent_path());
    // The file gets no execute permission and no path setting is written: being at the default
    // place is enough to count as installed.
    std::ofstream(program) << "#!/bin/sh\n";
    Reply(R"({"Data":{"updateAvailable":false}})");
    Build();
    EXPECT_EQ(UpdateButtons(), (std::vector<bool>{false, true, false}));
}

TEST_F(GeneralTabTest, ResetAndCancelRestoreTheSevenValuesAndTellTheHostAndTheInstance)
{
    General& tab = Build();
    auto& tooltips = *FindBoolParam(global_, General::kEnableTooltips);
    auto& opacity = *FindFloatParam(global_, General::kOpacity);
    auto& overlay = *FindBoolParam(global_, General::kShowPanelInactiveOverlay);
    auto& lowLatency = *FindBoolParam(global_, General::kEnableLowLatencyBuffers);
    auto& depth = *FindEnumParam(global_, General::kHistoryDepth);
    auto& keyboard = *FindEnumParam(global_, General::kKeyboardSupport);
    Controller::BoolParamConfigFile& analytics = *tab.GetAnalyticsOptIn();

    // The bound list in its order, the opt-in last.
    const std::vector<BoundParam> bound = tab.GetBoundParams();
    // Compares addresses, so it checks that the page binds these very parameters and in what
    // order. The cast gives the opt-in, which is of a derived type, the same pointer type as the
    // other switches.
    const std::vector<BoundParam> expected{
        &tooltips, &opacity, &overlay, &lowLatency, &depth, &keyboard, static_cast<Controller::BoolParam*>(&analytics)};
    EXPECT_EQ(bound, expected);

    // Taken while all seven values are at their defaults. Both Reset and Cancel therefore lead
    // back to the same values, by different ways.
    tab.SnapshotValues();
    tooltips.SetValue(false);
    opacity.SetValue(40.0f);
    overlay.SetValue(false);
    lowLatency.SetValue(true);
    depth.SetValue(3);
    keyboard.SetValue(2);
    analytics.SetValue(true);
    // The changes above have already sent a host flag and an analytics command. Clearing both
    // records leaves just what Reset causes.
    plugin_->GetHost().Clear();
    posted_.clear();

    tab.ResetToDefaults();
    EXPECT_TRUE(tooltips.GetValue());
    EXPECT_EQ(opacity.GetValue(), 100.0f);
    EXPECT_TRUE(overlay.GetValue());
    EXPECT_FALSE(lowLatency.GetValue());
    // Compares the names of the choices, not their indexes, so the check shows what the user would
    // read in the box.
    EXPECT_EQ(depth.GetValueName(depth.GetValue()), String("100"));
    EXPECT_EQ(keyboard.GetValueName(keyboard.GetValue()), String("Minimal"));
    EXPECT_FALSE(analytics.GetValue());
    // One command and one host flag: seven restored values must not lead to repeated messages. The
    // flag's single byte 0 means low latency off.
    EXPECT_EQ(posted_, (std::vector<bool>{false}));
    std::vector<Host::HostSide::Call> flags = FlagCalls();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].threadIndex, 1);
    EXPECT_EQ(flags[0].data, (std::vector<uint8_t>{0}));

    // Cancel writes the snapshot (all at their defaults then) over changed values.
    lowLatency.SetValue(true);
    analytics.SetValue(true);
    plugin_->GetHost().Clear();
    posted_.clear();
    // The snapshot is still valid after the Reset in between. Restoring has to tell the host and
    // the instance as Reset did, or they would go on with the cancelled values.
    tab.RestoreSnapshot();
    EXPECT_FALSE(lowLatency.GetValue());
    EXPECT_EQ(posted_, (std::vector<bool>{false}));
    flags = FlagCalls();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].threadIndex, 1);
    EXPECT_EQ(flags[0].data, (std::vector<uint8_t>{0}));
    // Outside Reset and Cancel the parameter still reports a direct change, now with the byte 1.
    lowLatency.SetValue(true);
    EXPECT_EQ(FlagCalls().back().data, (std::vector<uint8_t>{1}));
}

TEST_F(GeneralTabTest, TheOptInIsKeptWhereTheNextInstanceReadsIt)
{
    // Written before Build, because the box takes its first state from the stored value.
    Util::ConfigFile(String(kProductAnalyticsKey)).SetUInt(String(General::kAnalyticsValue), 1);
    General& tab = Build();
    UI::PelluxCheckBox& box = *tab.GetCheckBox(General::kAnalyticsBox);
    EXPECT_TRUE(box.IsChecked());
    box.Click();
    // The fallback is the opposite of the expected value, here and in the checks below. A value
    // missing from the registry would then fail instead of passing by chance.
    EXPECT_FALSE(Util::ConfigFile(String(kProductAnalyticsKey)).GetBool(String(General::kAnalyticsValue), true));
    box.Click();
    EXPECT_TRUE(Util::ConfigFile(String(kProductAnalyticsKey)).GetBool(String(General::kAnalyticsValue), false));
    EXPECT_EQ(posted_, (std::vector<bool>{false, true}));

    // A configuration without a key keeps the opt-in under the family's key.
    delete tab_;
    tab_ = nullptr;
    // analyticsKey itself stays set; the flag alone decides. The product's key holds a 1 by now,
    // so the unchecked box shows that another key is being read.
    config_.analyticsKeyGiven = false;
    General& family = Build();
    EXPECT_FALSE(family.GetCheckBox(General::kAnalyticsBox)->IsChecked());
    family.GetCheckBox(General::kAnalyticsBox)->Click();
    EXPECT_TRUE(
        Util::ConfigFile(String(General::kDefaultAnalyticsKey)).GetBool(String(General::kAnalyticsValue), false));
}

TEST_F(GeneralTabTest, AHostDialogButtonShowsAndClosesItsDialog)
{
    General& tab = Build();
    // Pairs each button with its dialog, the page's signal for the closing and the help topic that
    // page entry asks for.
    struct Case {
        General::ButtonPlace button;
        UI::Dialog::Base* dialog;
        Signal<>* forwarded;
        unsigned int topic;
    };
    const Case cases[] = {
        {General::kDelayCompensationButton, tab.GetDelayCompensationDialog(), &tab.delayCompensationClosed, 4},
        {General::kBufferSizeButton, tab.GetBufferSizeDialog(), &tab.bufferSizeClosed, 5},
        {General::kHostSyncButton, tab.GetHostSyncDialog(), &tab.hostSyncClosed, 6},
    };
    std::vector<unsigned int> topics;
    // Goes before the list it writes to.
    const Trackable listening;
    tab.helpRequested.Connect(listening, [&topics](unsigned int& topic) { topics.push_back(topic); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        ASSERT_NE(c.dialog, nullptr);
        EXPECT_FALSE(c.dialog->IsVisible());
        int closed = 0;
        // Lives for one case only, so a later case cannot call a slot whose counter has gone out
        // of scope.
        const Trackable counting;
        c.forwarded->Connect(counting, [&closed] { ++closed; });
        // The button is a toggle: the first click shows the dialog without a closing signal, the
        // second hides it and sends exactly one.
        tab.GetButton(c.button)->Click();
        EXPECT_TRUE(c.dialog->IsVisible());
        EXPECT_EQ(closed, 0);
        // Whatever topic the dialog sends, the page asks for its own.
        c.dialog->GetValueSignal().Emit(99u);
        tab.GetButton(c.button)->Click();
        EXPECT_FALSE(c.dialog->IsVisible());
        EXPECT_EQ(closed, 1);
    }
    EXPECT_EQ(topics, (std::vector<unsigned int>{4, 5, 6}));
    // The buffer viewer's capture ends with its closing.
    tab.GetButton(General::kBufferSizeButton)->Click();
    tab.GetBufferSizeDialog()->GetButtons()[0]->Click();
    EXPECT_TRUE(plugin_->IsBlockSizeCaptureOn());
    tab.GetButton(General::kBufferSizeButton)->Click();
    EXPECT_FALSE(plugin_->IsBlockSizeCaptureOn());
}

TEST_F(GeneralTabTest, TheSliderSetsTheOpacityAndTheLowLatencyBoxStaysHidden)
{
    auto& opacity = *FindFloatParam(global_, General::kOpacity);
    // Set before Build to show that the page applies the stored opacity once as it is built.
    // Comparing the whole list also catches a value applied twice.
    opacity.SetValue(70.0f);
    General& tab = Build();
    EXPECT_EQ(opacities_, (std::vector<float>{70.0f}));
    tab.GetOpacitySlider()->SetValue(50.0f);
    EXPECT_EQ(opacities_, (std::vector<float>{70.0f, 50.0f}));
    // The readout shows whole percent: 57.4 becomes 57.
    EXPECT_EQ(tab.GetOpacitySlider()->MakeReadoutText(57.4f), String("57"));

    UI::PelluxCheckBox* lowLatency = tab.GetCheckBox(General::kLowLatencyBox);
    EXPECT_FALSE(lowLatency->IsVisible());
    std::vector<UI::Window*> focus;
    tab.AppendFocusControls(focus);
    // The keyboard order is fixed and includes hidden controls such as the low-latency box, so it
    // doesn't change when an update reply shows another button.
    const std::vector<UI::Window*> order{
        tab.GetCheckBox(General::kTooltipsBox),
        tab.GetCheckBox(General::kOverlayBox),
        tab.GetOpacitySlider(),
        tab.GetButton(General::kDownloadButton),
        tab.GetButton(General::kCheckUpdatesButton),
        tab.GetButton(General::kGetUpdatesButton),
        tab.GetButton(General::kChangePresetFolderButton),
        lowLatency,
        tab.GetCheckBox(General::kAnalyticsBox),
        tab.GetComboBoxes()[0],
        tab.GetComboBoxes()[1],
        tab.GetButton(General::kHostSyncButton),
        tab.GetButton(General::kBufferSizeButton),
        tab.GetButton(General::kDelayCompensationButton),
    };
    EXPECT_EQ(focus, order);
}

TEST_F(GeneralTabTest, TheLayoutsValuesWinAndThePaletteColoursTheBoxes)
{
    General& tab = Build();
    EXPECT_EQ(tab.GetCheckBox(General::kTooltipsBox)->GetStringProperty("ToolTip"),
              std::optional<String>("Show/hide tooltips - like this one :-)."));
    EXPECT_EQ(tab.GetUpdateHeading()->GetColor(), 0xFFA5ACB2u);
    EXPECT_EQ(tab.GetHostTitle()->GetText(), String("Plug-in Host:"));
    struct Place {
        const char* name;
        UI::Rect bounds;
    };
    // Bounds read left, right, top, bottom: the first box spans 21 to 45 across and 50 to 64 down.
    // The names are those FindChild looks up, so a renamed control fails at the null check before
    // its bounds are read.
    const Place places[] = {
        {"Enable ToolTips CheckBox", {21, 45, 50, 64}},
        {"Opacity Slider", {15, 189, 245, 266}},
        {"Get Updates Button", {238, 332, 75, 94}},
        {"Keyboard Support ComboBox", {584, 683, 108, 132}},
        {"Delay Compensation Dialog Button", {477, 616, 311, 330}},
        {"Div2", {238, 437, 40, 40}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        UI::Window* window = tab.FindChild(String(p.name));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetBounds(), p.bounds);
    }
    // Looked up through the page itself, so the check follows the palette in use and doesn't fix
    // the colour values here.
    const uint32_t secondary = tab.GetPaletteColor(String("DialogSecondaryColor")).value_or(0);
    const uint32_t primary = tab.GetPaletteColor(String("TouchscreenPrimaryColor")).value_or(0);
    EXPECT_EQ(tab.GetCheckBox(General::kTooltipsBox)->GetColor(), secondary);
    EXPECT_EQ(tab.GetCheckBox(General::kLowLatencyBox)->GetColor(), primary);
    EXPECT_EQ(tab.GetOpacitySlider()->GetColor(), primary);
}

TEST_F(GeneralTabTest, MissingPartsLeaveTheirControlsOut)
{
    // Without a preset window.
    General& full = Build();
    for (const char* name : {General::kPresetFolderLabel, General::kPresetFolderDivider})
        EXPECT_FALSE(full.FindChild(String(name))->IsVisible()) << name;
    EXPECT_FALSE(full.GetButton(General::kChangePresetFolderButton)->IsVisible());
    EXPECT_FALSE(full.GetPresetFolderText()->IsVisible());
    EXPECT_TRUE(full.GetButton(General::kDelayCompensationButton)->IsVisible());
    // Build overwrites tab_, so the old page must be deleted first. The destructor would otherwise
    // see only the newest one.
    delete tab_;
    tab_ = nullptr;

    // Without a plug-in: no host dialogs, no host controls, no keyboard box, no opacity.
    config_.plugin = nullptr;
    opacities_.clear();
    General& bare = Build();
    EXPECT_EQ(bare.GetDelayCompensationDialog(), nullptr);
    EXPECT_EQ(bare.GetBufferSizeDialog(), nullptr);
    EXPECT_EQ(bare.GetHostSyncDialog(), nullptr);
    for (General::ButtonPlace place :
         {General::kDelayCompensationButton, General::kBufferSizeButton, General::kHostSyncButton})
        EXPECT_FALSE(bare.GetButton(place)->IsVisible());
    EXPECT_FALSE(bare.GetHostTitle()->IsVisible());
    EXPECT_FALSE(bare.GetComboBoxes()[1]->IsVisible());
    EXPECT_FALSE(bare.GetOpacitySlider()->IsVisible());
    EXPECT_TRUE(opacities_.empty());
    // The history depth box needs no host and stays.
    EXPECT_TRUE(bare.GetComboBoxes()[0]->IsVisible());
    plugin_->GetHost().Clear();
    // The parameter can still change, but no host flag may follow, as the page has no plug-in to
    // send it through.
    FindBoolParam(global_, General::kEnableLowLatencyBuffers)->SetValue(true);
    EXPECT_TRUE(FlagCalls().empty());
    delete tab_;
    tab_ = nullptr;

    // Without an options controller: nothing at all.
    config_.context = nullptr;
    General& empty = Build();
    EXPECT_TRUE(empty.GetChildren().empty());
    EXPECT_EQ(empty.GetAnalyticsOptIn(), nullptr);
    std::vector<UI::Window*> focus;
    empty.AppendFocusControls(focus);
    EXPECT_TRUE(focus.empty());
}

TEST_F(GeneralTabTest, PicturesWithoutTheProgramAndWithAnUpdate)
{
    Reply(R"({"Data":{"updateAvailable":true}})");
    Build();
    // Red at the left end of the button's block: the download picture's dark grey, then the update
    // picture's orange.
    const auto red = [this] { return TestSupport::PresentedPixel(page_.native(), 241, 85) >> 16 & 0xFFu; };
    page_.WritePicture("general-options-download.png");
    EXPECT_TRUE(tab_->GetButton(General::kDownloadButton)->IsVisible());
    EXPECT_LT(red(), 0x60u);
    InstallUpdateDesk();
    // Installing the program sends no reply, so nothing refreshes the buttons by itself. The
    // answer received at the start still says that there is an update.
    tab_->RefreshUpdateControls();
    page_.WritePicture("general-options-update.png");
    EXPECT_TRUE(tab_->GetButton(General::kGetUpdatesButton)->IsVisible());
    EXPECT_GT(red(), 0xA0u);
    EXPECT_GT(page_.Brightest({15, 100, 20, 38}), 0x90u) << "the \"Graphics\" heading";
}

}  // namespace
