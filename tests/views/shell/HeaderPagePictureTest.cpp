/*
 * Builds the editor's shell with a header toolbar and a bypassed module page, paints it in memory
 * and checks single pixels and positions in the result. The toolbar gets its controls from an
 * archived layout, and the page gets its dimming overlay from the two bypass parameters. Overlays
 * are drawn through a fallback platform that belongs to the test, so it has to be connected before
 * painting, ticked between two presents and disconnected at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/SerializedParamsHolder.h"
#include "flex/Flex.h"
#include "flex/FlexWindow.h"
#include "flex/Pane.h"
#include "tests/views/shell/ShellControlsTestSupport.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/PelluxModuleView.h"
#include "views/shell/PluginShell.h"
#include "views/shell/ShellControlsShared.h"
#include "ui/styled/PelluxPushButton.h"

namespace {

using Rect = Brisvel::View::Rect;

class Page : public UI::PelluxModuleView {
public:
    using UI::PelluxModuleView::PelluxModuleView;
    int32_t GetModuleType() const override { return 2; }
};

// The editor's shell as the component main window fills it: the toolbar in the header's slot and
// a module page in the main pane, the page bypassed.
class HeaderPagePicture : public ShellTest::FlexHost {
protected:
    HeaderPagePicture() : FlexHost(1130.0f, 550.0f)
    {
        ShellTest::PrepareCanvas(*canvas_);
        attached_ = std::make_unique<ShellTest::AttachedContext>(*canvas_);
        // The module's own bypass is on and the global one is off, so the overlay that appears is
        // due to the module alone.
        module_.AddBoolParam(String("Bypass"), true);
        global_.AddBoolParam(String("Global Bypass"), false);
    }
    ~HeaderPagePicture() override
    {
        // The views go while the context and both parameter holders still exist. The toolbar was
        // given a raw pointer to the context and the page was bound to the holders by address, so
        // those must outlive them.
        window_.reset();
        shell_.reset();
        toolbar_.reset();
        page_.reset();
    }

    std::unique_ptr<ShellTest::AttachedContext> attached_;
    Controller::SerializedParamsHolder module_{"Stereo Imager"};
    Controller::SerializedParamsHolder global_{"Global"};
    std::shared_ptr<Brisvel::PluginShell> shell_;
    std::shared_ptr<Quendle::View<UI::ShellControlsShared>> toolbar_;
    std::shared_ptr<Page> page_;
};

TEST_F(HeaderPagePicture, TheToolbarSitsInTheHeaderAndTheBypassedPageUnderItsOverlay)
{
    shell_ = std::make_shared<Brisvel::PluginShell>(Rect{0.0f, 0.0f, 1130.0f, 550.0f});
    shell_->Setup();
    window_->SetRootView(shell_);
    toolbar_ = Quendle::MakeView<UI::ShellControlsShared>(*canvas_, String(""), attached_->context.get());
    // The toolbar takes the free space along the header's main axis and has a fixed height of 50.
    toolbar_->GetFlex().SetFlexGrow(1.0f);
    toolbar_->GetFlex().SetHeight(50.0f);
    shell_->GetHeaderContentView()->InsertChild(toolbar_);
    page_ = std::make_shared<Page>(Rect{0.0f, 0.0f, 100.0f, 100.0f});
    page_->Setup();
    page_->GetFlex().SetFlexGrow(1.0f);
    shell_->GetMainPane()->InsertChild(page_);
    page_->BindBypassOverlay(&module_, &global_);

    // The pixels are read back from memory, so the host must be drawing through the memory
    // context. The fallback overlays paint into that same context.
    auto* memory = dynamic_cast<UI::MemoryDrawContext*>(host_->GetDrawContext());
    ASSERT_NE(memory, nullptr);
    UI::Native::LumavaneFallbackImpl overlays(30.0f, *memory, *host_);
    frame().GetOverlays().SetOverlayPlatform(&overlays);
    // This first pass places the toolbar and the page in the frame, before the layout is loaded
    // and arranged.
    Present();
    UI::ShellControlsShared* toolbar = toolbar_->GetWindow();
    ASSERT_TRUE(toolbar->LoadLayout(String("HeaderControls_Component")));
    toolbar->Layout();
    toolbar->SetPresetReadoutText(String("Default"));
    Present();
    // The tick moves the overlays on, and the Present after it brings their result into the
    // picture that is checked.
    overlays.Tick();
    Present();

    // The help button keeps 9 columns to the toolbar's right edge; its picture is the grey block.
    const UI::Rect help = toolbar->GetHelpButton()->GetFrameRect();
    EXPECT_EQ(toolbar->GetFrameRect().x2 - help.x2, 9);
    EXPECT_EQ(Presented(help.x1 + 3, help.y1 + 4), 0xFF566068u) << std::hex << Presented(help.x1 + 3, help.y1 + 4);

    // The page's content pane (13161A) under 80 % of 13161A stays 13161A, within rounding.
    const Rect page = page_->GetFrame();
    // The page was made 100 wide, so a greater width proves that flex grow has stretched it.
    ASSERT_GT(page.width, 100.0f);
    const auto inside = static_cast<int32_t>(page.x + page.width / 2.0f);
    const auto middle = static_cast<int32_t>(shell_->GetMainPane()->GetFrame().height / 2.0f) + 36;
    const uint32_t shown = Presented(inside, middle);
    // Each 8-bit channel is compared by itself, because a difference of 1 in red would be 65536 in
    // the whole number. For red, 0x13 is 19, and 0.2 * 19 + 0.8 * 19 gives 19 again, with 1
    // allowed for rounding.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((shown >> shift) & 0xFF), static_cast<int>((0x13161Au >> shift) & 0xFF), 1)
            << std::hex << shown;
    Write("header-and-bypassed-page.png");
    // The overlay platform is a local object and the frame outlives it, so the frame must let go
    // of it before the test returns.
    frame().GetOverlays().SetOverlayPlatform(nullptr);
}

}  // namespace
