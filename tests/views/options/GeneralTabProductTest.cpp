/*
 * Runs one scenario on a real editor window. The fixture makes a parent window and the product
 * instance; the test opens the editor in it, builds the page, works its controls and reads the
 * effect on the other side. The steps build on each other: the opt-in box is clicked three times
 * and must be on when Reset comes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analytics/AnalyticsManager.h"
#include "host/HostSide.h"
#include "platform/win/Window.h"
#include "tests/views/options/ProductGeneralPage.h"
#include "views/options/GeneralTab.h"
#include "views/shell/MainPluginWindow.h"
#include "ui/styled/PelluxCheckBox.h"
#include "ui/styled/PelluxSlider.h"

// The General page on the product's own editor, opened through the exported entry: the opt-in
// reaches the instance's analytics, a Reset reaches the host, the slider the editor's window.
namespace {

using UI::Dialog::OptionTab::General;

class GeneralTabProduct : public ::testing::Test {
protected:
    GeneralTabProduct()
    {
        Win::EnsureWindowClass("QxGeneralTabParent", &Win::DefWindowProcW);
        parent_ = Win::CreateWindowExW(0, "QxGeneralTabParent", u"Host", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 720,
                                       370, nullptr, nullptr, nullptr);
    }
    ~GeneralTabProduct() override
    {
        // The editor lives in the parent window, so the product goes first. Pumping afterwards
        // handles the messages that destroying the window has queued.
        product_.reset();
        Win::DestroyWindow(parent_);
        Win::PumpMessages();
    }

    Win::HWND parent_ = nullptr;
    std::unique_ptr<OptionsTest::ProductGeneralPage> product_ = std::make_unique<OptionsTest::ProductGeneralPage>();
};

TEST_F(GeneralTabProduct, TheOptInTheResetAndTheSliderReachTheInstanceTheHostAndTheWindow)
{
    ASSERT_TRUE(product_->started);
    ASSERT_TRUE(product_->OpenEditor(parent_));
    Plugin& plugin = *product_->plugin;
    UI::MainPluginWindow& editor = *plugin.GetEditor();
    General& page = product_->OpenPage();
    // Building applies the current opacity once.
    EXPECT_EQ(editor.GetOpacity(), 255u);

    UI::PelluxCheckBox& analytics = *page.GetCheckBox(General::kAnalyticsBox);
    ASSERT_FALSE(analytics.IsChecked());
    analytics.Click();
    EXPECT_TRUE(plugin.GetAnalytics().IsEnabled());
    // The fallback is false, so a value that was never written would fail the check.
    EXPECT_TRUE(Util::ConfigFile(plugin.GetEditorProductDefinition().analyticsSettingsKey)
                    .GetBool(String(General::kAnalyticsValue), false));
    analytics.Click();
    EXPECT_FALSE(plugin.GetAnalytics().IsEnabled());

    page.GetOpacitySlider()->SetValue(50.0f);
    // 50 percent of 255 is 127.5, rounded up to 128.
    EXPECT_EQ(editor.GetOpacity(), 128u);

    // The low-latency choice made elsewhere (the page's box never shows), then the page's Reset.
    UI::Dialog::OptionTab::FindBoolParam(product_->plugin->GetTransform()->GetDSPSet().FindElement(String("Global")),
                                         General::kEnableLowLatencyBuffers)
        ->SetValue(true);
    // The third click turns the opt-in on again, so Reset has something to turn off.
    analytics.Click();
    // Drops the call caused by the change above; the one counted below comes from Reset alone.
    product_->host.Clear();
    page.ResetToDefaults();
    const std::vector<Host::HostSide::Call> flags = product_->host.CallsOf(HostProtocol::kHostFlag);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].threadIndex, 1);
    EXPECT_EQ(flags[0].data, (std::vector<uint8_t>{0}));
    EXPECT_FALSE(plugin.GetAnalytics().IsEnabled());
    EXPECT_EQ(editor.GetOpacity(), 255u);
}

}  // namespace
