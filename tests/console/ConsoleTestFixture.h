/*
 * Opens a host window over a canvas, puts a console manager on it and records what a command line
 * asks for, so that a test can run a line and look at the result. The delegate, the key-value
 * container and the message box script keep what reaches them in public members, which tests read
 * and change directly. The constructor opens the host before it takes the frame from it and makes
 * the manager last; the destructor starts with the manager. The tick count moves by hand, so a
 * deferred box comes up on the pass a test chooses.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "console/ConsoleCommand.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "platform/system/TickCount.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/MemoryArchive.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace ConsoleTestSupport {

using ConsoleCommand::Manager;

// A key-value container that publishes what a test puts in it.
class Published : public Controller::KeyValueCoding {
public:
    boost::any ValueForKey(const String& key) override
    {
        const auto found = values.find(key);
        return found != values.end() ? found->second : boost::any();
    }
    std::map<String, boost::any> values;
};

// The window's side of the console, as a test sees it.
class RecordingDelegate : public ConsoleCommand::Delegate {
public:
    UI::Frame* GetRootFrame() override { return frame; }
    Util::ConfigFile* GetSettings() override { return nullptr; }
    void EmitText(String& text) override { unknown.push_back(text.Bytes()); }
    void ShowPaletteEditor() override { ++paletteEditors; }
    void SetResourceOverrideFolder(const std::optional<String>& folder) override
    {
        // The list keeps nullopt and an empty string apart, while the canvas setting gets "" for
        // both. A canvas may have no such setting, hence the check before use.
        folders.push_back(folder);
        if (frame != nullptr && frame->GetCanvas()->GetResourceOverrideSetting() != nullptr)
            frame->GetCanvas()->GetResourceOverrideSetting()->SetValue(folder ? *folder : String(""));
    }
    String GetVersionText() override { return "Imager 1.0\r\nTest Host 2.0\r\nLinux\r\n"; }
    Controller::KeyValueCoding* GetRootController() override { return root; }
    void SendPresetMessage(ConsoleCommand::ConsoleCommandPresetMessage& message, bool flag) override
    {
        presets.emplace_back(static_cast<int>(message), flag);
    }
    void ShowScriptConsole() override { ++scriptConsoles; }
    void OnParametersChanged() override
    {
        ++parameterChanges;
        // Calling an empty std::function throws, so the hook is tested first. It runs after the
        // count went up and sees its own call included.
        if (onParametersChanged)
            onParametersChanged();
    }
    void FillBuildInfo(std::map<String, String>& info) override
    {
        info["build"] = "7";
        info["format"] = "VST";
        info["host"] = "Test Host";
        info["refcon"] = "-3";
        info["version"] = "1.2 beta";
    }

    UI::Frame* frame = nullptr;
    Controller::KeyValueCoding* root = nullptr;
    std::vector<std::string> unknown;
    std::vector<std::optional<String>> folders;
    std::vector<std::pair<int, bool>> presets;
    int paletteEditors = 0;
    int scriptConsoles = 0;
    int parameterChanges = 0;
    std::function<void()> onParametersChanged;
};

struct Box {
    std::string caption;
    std::string text;
    uint32_t icon = 0;
    uint32_t buttons = 0;
    Win::HWND owner = nullptr;
};

// A named canvas over a small archive, its main frame shown with a root window, the console's
// manager over a recording delegate, and every message box recorded and answered by `answer`.
class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest()
    {
        Win::ResetInputState();
        host->OpenAt(nullptr, nullptr, "Main", UI::Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(),
                     false);
        frame = host->GetFrame();
        canvas->SetMainFrame(frame);
        root = new UI::Window(frame, nullptr, "Root");
        frame->SetRootWindow(root);
        delegate.frame = frame;
        // boost::any keeps the static type it is given, and a cast back needs exactly that type.
        // Without the static_cast it would hold a Published* and a lookup for
        // Controller::KeyValueCoding* would fail.
        canvas->AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&published)));
        // The script captures this and reads `answer` when a box comes up, so a test may change it
        // between two lines. The script it replaces is kept, since this one must not outlive the
        // fixture.
        previousScript_ = Win::SetMessageBoxScript([this](const Win::MessageBoxRequest& request) {
            boxes.push_back({Win::Utf8FromUtf16(request.caption), Win::Utf8FromUtf16(request.text),
                             request.type & Win::MB_ICONMASK, request.type & Win::MB_TYPEMASK, request.owner});
            return answer;
        });
        manager = std::make_unique<Manager>(&delegate);
    }
    ~ConsoleTest() override
    {
        // The manager was given a pointer to the delegate, so it goes while the delegate, the
        // frame and the window still exist.
        manager.reset();
        Win::SetMessageBoxScript(previousScript_);
        if (auto* setting = canvas->GetResourceOverrideSetting())
            setting->SetValue(String(""));
        host->Close();
        host.reset();
        canvas.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }

    void Run(const std::string& line) { manager->ExecuteCommandLine(String(std::string(line))); }
    // The one box the line showed.
    Box Only(const std::string& line)
    {
        boxes.clear();
        Run(line);
        EXPECT_EQ(boxes.size(), 1u) << line;
        // EXPECT_EQ lets the test go on after a failure, so front() needs a filled list; with no
        // box the caller gets a blank Box.
        return boxes.empty() ? Box{} : boxes.front();
    }
    Win::HWND Owner() const { return host->GetNativeHandle(); }
    // One pass of the message loop, once a window timer of the shortest interval is due.
    void NextPass()
    {
        clock.Advance(20);
        Win::PumpMessages();
    }

    // Members are built in the order of declaration: `installed` takes `clock`, the canvas takes
    // the archive and the host takes the canvas, so none of these can move above what it is built
    // from.
    TestSupport::ManualTickCount clock{10000};
    Win::ScopedTickClock installed{clock};

    TestSupport::MemoryArchive archive{{{"UI/Images/a.png", "A-bytes"}, {"UI/Layout/Sub/b.layout", "BB"}, {"e", ""}}};
    std::unique_ptr<UI::Canvas> canvas = std::make_unique<UI::Canvas>(
        "QXCONSOLETEST", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}}, &archive.archive);
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr)};
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;
    Published published;
    RecordingDelegate delegate;
    std::unique_ptr<Manager> manager;
    std::vector<Box> boxes;
    int answer = Win::IDOK;

private:
    Win::MessageBoxScript previousScript_;
};

}  // namespace ConsoleTestSupport
