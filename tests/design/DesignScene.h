#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/String.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "tests/support/RuntimeDesignSwitches.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"
#include "ui/core/WindowDesignInterface.h"

namespace DesignTest {

using Element = Quendle::DesignInterface;

// The modifier keys held while a key is pressed.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// A named canvas (so with a settings store) whose main window, shown at (100, 100) with a 400 x 300
// frame, holds a root window; the developer's switch "RuntimeDesignEnable" is on. The tools'
// stored geometries are forgotten before and after.
class DesignScene : public ::testing::Test {
protected:
    DesignScene()
    {
        ForgetGeometries();
        Win::ResetInputState();
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        // A 400 x 300 client area at (100, 100).
        const UI::Rect place = UI::Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(
            UI::Rect(100, 499, 100, 399), false, UI::Native::HostWindowOptions(), "Main");
        main->OpenAt(nullptr, nullptr, "Main", place, true, UI::Native::HostWindowOptions(), false);
        frame = main->GetFrame();
        canvas->SetMainFrame(frame);
        root = new UI::Window(frame, nullptr, "Root");
        frame->SetRootWindow(root);
        frame->SetPaintEnabled(true);
    }
    ~DesignScene() override
    {
        main->Close();
        main.reset();
        canvas.reset();
        Win::PumpMessages();
        ForgetGeometries();
        Win::ResetInputState();
    }

    static void ForgetGeometries()
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        for (const char* window : {UI::DesignAid::kHostWindowName, UI::DesignAid::kWindowMakerHostName,
                                   UI::DesignAid::kWindowTreeHostName, UI::DesignAid::kPropertyEditorHostName}) {
            for (const char* value : {"Geometry", "Maximized", "FullScreen"})
                settings.DeleteValue(
                    String("%1/%2.%3").Arg(UI::Native::HostWindow::kGeometryKey).Arg(window).Arg(value));
        }
        for (const char* value : {UI::Design::kDesignAidVisibleValue, UI::DesignAid::kPropertyEditorVisibleValue,
                                  UI::DesignAid::kSnapToGuidesValue, UI::DesignAid::kGuideImageOpacityValue,
                                  "ResourceOverridePath.QXDESIGNTEST"})
            settings.DeleteValue(value);
    }

    UI::Design& Design() { return GetDesign(*frame); }
    void DesignOn()
    {
        canvas->SetDesignMode(true);
        canvas->Tick();
    }
    void DesignOff()
    {
        canvas->SetDesignMode(false);
        canvas->Tick();
    }
    UI::DesignAid* Aid() const { return canvas->GetDesignAid().get(); }
    // A plain window of the main frame at the bounds (parent coordinates).
    UI::Window* Child(UI::Window* parent, const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        auto* const window = new UI::Window(frame, parent, name);
        window->SetBounds(x, y, width, height);
        return window;
    }
    static Element* E(UI::Window* window) { return window->GetDesignInterface(); }

    // A key press as the frame gets it from its native window; whether the frame took it.
    bool Press(uint32_t key, Modifiers held = {}, bool repeat = false)
    {
        Win::SetKeyDown(Win::VK_CONTROL, held.ctrl);
        Win::SetKeyDown(Win::VK_SHIFT, held.shift);
        Win::SetKeyDown(Win::VK_MENU, held.alt);
        const bool taken = frame->HandleKey(UI::Frame::kKeyDown, key, 0, 0, repeat);
        for (const int modifier : {Win::VK_CONTROL, Win::VK_SHIFT, Win::VK_MENU})
            Win::SetKeyDown(modifier, false);
        return taken;
    }
    // What the user types into the next inline text field: the characters, then Enter; Esc alone
    // for none.
    static void TypeInline(const std::optional<std::string>& text)
    {
        if (!text) {
            Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_ESCAPE, 0);
            return;
        }
        for (const char c : *text)
            Win::EditBox::PostKeyboardInput(Win::WM_CHAR, static_cast<Win::WPARAM>(c), 0);
        Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    }
    String Message() const { return Aid() != nullptr ? Aid()->GetMessageText()->GetText() : String(""); }

    TestSupport::RuntimeDesignSwitches switches;
    Util::ResourceArchive archive;
    std::unique_ptr<UI::Canvas> canvas =
        std::make_unique<UI::Canvas>("QXDESIGNTEST", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}}, &archive);
    std::unique_ptr<UI::Native::HostWindow> main{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr)};
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;
};

}  // namespace DesignTest
