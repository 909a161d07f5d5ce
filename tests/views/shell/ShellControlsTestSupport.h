#pragma once

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/support/ProductContextSettings.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"

namespace ShellTest {

// An initialized instance context of the given kind whose roots are the canvas's key-value
// children, as the editor attaches it.
class AttachedContext {
public:
    AttachedContext(UI::Canvas& canvas, int32_t kind = 0)
    {
        Context::PelluxContextBase::Settings settings = TestSupport::ProductContextSettings();
        settings.kind = kind;
        context = std::make_unique<Context::PelluxContextBase>(nullptr, nullptr, settings);
        context->Initialize(&root_, &store_);
        context->RegisterKeyValueRoots(&canvas);
    }
    ~AttachedContext() { context->UnregisterKeyValueRoots(); }

    Controller::Param<String>* PluginName() const
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::Param<String>>(context->GetRootMap(),
                                                                                    String("Global UI.Plugin Name"));
    }

    std::unique_ptr<Context::PelluxContextBase> context;

private:
    Util::ConfigFile store_{String("SOFTWARE/QxTest/ShellControls")};
    Controller::KeyValueCodingMap root_;
};

// What the editor's canvas knows before a layout names a window type or a font.
inline void PrepareCanvas(UI::Canvas& canvas)
{
    RegisterEditorLayers();
    canvas.InstallDefaultFonts();
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
}

}  // namespace ShellTest
