#include <gtest/gtest.h>

#include <memory>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "options/HistoryStateController.h"
#include "platform/host/HostSide.h"
#include "platform/win/Window.h"
#include "plugin/HostProtocol.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "plugin/ProductConstants.h"
#include "tests/support/InProcessInstance.h"

// The undo history's snapshots of a started instance are its state chunks: a stored entry brings
// the parameters back when it is restored, and a damaged one changes nothing.
namespace {

class PluginHistory : public ::testing::Test {
protected:
    PluginHistory()
    {
        plugin_ = PluginTest::MakeInstance(hostSide_);
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 5, 1, plugin_.get(), nullptr), 0);
    }
    Context::PelluxContextBase& Context() { return dynamic_cast<Context::PelluxContextBase&>(plugin_->GetContext()); }
    Controller::FloatParam& Width()
    {
        auto* width = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(
            Context().GetRootMap(), "dsp.Stereo Imager.Band 1 Width Percent");
        EXPECT_NE(width, nullptr);
        return *width;
    }

    Host::HostSide hostSide_;
    std::unique_ptr<Plugin> plugin_;
};

TEST_F(PluginHistory, TheInstanceIsTheHistorysDelegateAndItsSnapshotsComeBack)
{
    Controller::HistoryStateController& history = *Context().GetHistoryStateController();
    ASSERT_EQ(history.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin_.get()));
    Width().SetValue(40.0f);
    history.AppendState(String("Width 40 %"));
    Width().SetValue(-25.0f);
    history.AppendState(String("Width -25 %"));
    ASSERT_EQ(history.GetEntries().size(), 2u);
    EXPECT_EQ(history.GetEntries()[1].bytes.size(), plugin_->GetStateSize());
    EXPECT_GT(plugin_->GetStateSizeWithoutHostDefault(), 4u);
    EXPECT_EQ(plugin_->GetStateVersion(), 1u);

    EXPECT_TRUE(history.RestoreState(0));
    EXPECT_FLOAT_EQ(Width().GetValue(), 40.0f);
    EXPECT_TRUE(history.RestoreState(1));
    EXPECT_FLOAT_EQ(Width().GetValue(), -25.0f);

    std::vector<uint8_t> damaged = history.GetEntries()[0].bytes;
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(plugin_->SetState(static_cast<uint32_t>(damaged.size()), damaged.data(), 1));
    EXPECT_FLOAT_EQ(Width().GetValue(), -25.0f);
    std::vector<uint8_t> wrongSize(plugin_->GetStateSize() + 1, 0xAB);
    plugin_->GetState(static_cast<uint32_t>(wrongSize.size()), wrongSize.data());
    EXPECT_EQ(wrongSize, std::vector<uint8_t>(wrongSize.size(), 0xAB)) << "a buffer of another size stays as it was";
}

// Counts the product's custom message, as the editor's window hears it.
struct EditorWindow {
    EditorWindow()
    {
        Win::EnsureWindowClass("QxTestHistoryEditor", &Procedure);
        window = Win::CreateWindowExW(0, "QxTestHistoryEditor", u"", 0, 0, 0, 0, 0, Win::HWND_MESSAGE,
                                      Win::GetModuleHandleA(nullptr), nullptr);
    }
    ~EditorWindow() { Win::DestroyWindow(window); }
    static Win::LRESULT Procedure(Win::HWND hwnd, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        if (message == ProductConstants::AudioCustomMessage && wParam == 0 && lParam == 0)
            ++received;
        return Win::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    Win::HWND window = nullptr;
    static inline int received = 0;
};

// The history exists from the start-up selector on, with the instance as its delegate from
// construction; its first change tells the open editor once, and each opening once at most.
TEST(PluginHistoryDelegate, TheFirstChangeTellsTheOpenEditorOncePerOpening)
{
    Host::HostSide hostSide;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(hostSide);
    auto& context = dynamic_cast<Context::PelluxContextBase&>(plugin->GetContext());
    EXPECT_EQ(context.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin.get()));
    EXPECT_EQ(context.GetHistoryStateController(), nullptr) << "made by selector 5";
    ASSERT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, 5, 1, plugin.get(), nullptr), 0);
    Controller::HistoryStateController& history = *context.GetHistoryStateController();
    EXPECT_EQ(history.GetHistoryDelegate(), static_cast<Util::HistoryDelegate*>(plugin.get()));

    EditorWindow editor;
    ASSERT_NE(editor.window, nullptr);
    EditorWindow::received = 0;
    history.PushState(String("<Initial State>"), std::nullopt);
    plugin->NotifyHistoryActivity();
    Win::PumpMessages();
    EXPECT_EQ(EditorWindow::received, 0) << "no editor is open";

    plugin->SetEditorWindow(editor.window);
    history.PushState(String("Width"), history.GetCurrentEntry());
    history.PushState(String("Width"), history.GetCurrentEntry());
    plugin->NotifyHistoryActivity();
    Win::PumpMessages();
    EXPECT_EQ(EditorWindow::received, 1);

    plugin->SetEditorWindow(nullptr);
    plugin->SetEditorWindow(editor.window);
    plugin->NotifyHistoryActivity();
    plugin->NotifyHistoryActivity();
    Win::PumpMessages();
    EXPECT_EQ(EditorWindow::received, 2) << "a new opening is told again";
    plugin->SetEditorWindow(nullptr);
}

}  // namespace
