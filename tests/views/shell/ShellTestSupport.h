#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "flex/PropertyTypeRegistry.h"
#include "platform/system/TickCount.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "tests/support/ProductContextSettings.h"
#include "tests/support/ScriptedEditorPlugin.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/EditorTypes.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "views/meters/ThresholdMeter.h"
#include "views/shell/EditorPlugin.h"

namespace ShellTest {

// [ui-thread] The registrations the product runs before it builds an editor (the editor core's, the
// flex views' and the meters'), for scenes that build a main window themselves.
inline void RegisterEditorLayers()
{
    UI::RegisterEditorTypes();
    Brisvel::RegisterFlexTypes();
    UI::RegisterMeterTypes();
}

// The plug-in as the editor sees it, with a scripted host.
using FakePlugin = TestSupport::ScriptedEditorPlugin;

// A clock the test moves by hand.
class ManualClock : public Win::TickCount {
public:
    uint32_t Now() const override { return now; }
    uint32_t now = 1000;
};

// A plain top-level native window, as a host's parent window is; owned by `owner` when given.
inline Win::HWND MakeNativeWindow(Win::HWND parent, uint32_t style, int32_t width = 900, int32_t height = 600)
{
    Win::EnsureWindowClass("QxShellTestWindow", &Win::DefWindowProcW);
    return Win::CreateWindowExW(0, "QxShellTestWindow", u"", style | Win::WS_VISIBLE, 0, 0, width, height, parent,
                                Win::GetModuleHandleA(nullptr), nullptr);
}

// A classic window that fills itself with one colour.
class SwatchWindow : public UI::Window {
public:
    SwatchWindow(UI::Frame* frame, UI::Window* parent, const String& name, uint32_t color, int32_t width,
                 int32_t height)
        : UI::Window(frame, parent, name), color_(color)
    {
        SetBounds(0, 0, width, height);
    }
    void Paint(UI::DrawContext& dc) override
    {
        dc.FillRect(UI::Rect(0, GetWidth() - 1, 0, GetHeight() - 1), UI::DrawContext::kFill, color_, 255);
        UI::Window::Paint(dc);
    }

private:
    uint32_t color_;
};

}  // namespace ShellTest
