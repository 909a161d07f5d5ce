#include <gtest/gtest.h>

#include <string>

#include "QxBase/Util/ResourceArchive.h"
#include "tests/ui/options/OptionsPageHost.h"
#include "ui/core/Window.h"

namespace {

// Every layout of the options pages and the I/O meter options panel opens from the archive and
// builds children into a window.
TEST(OptionPageLayouts, EachOpensFromTheArchive)
{
    struct Layout {
        const char* name;
        const char* size;   // the root's declared size, when it declares one
        const char* child;  // one child the layout makes
    };
    const Layout layouts[] = {
        {"Layout_SpectrumOptionTab", "Width=\"690\" Height=\"370\"", "Freq Scale"},
        {"Layout_EqualizerOptionTab", "Width=\"690\" Height=\"370\"", "PERFDIV"},
        {"Layout_DynamicsOptionTab", "Width=\"680\" Height=\"370\"", "Dynamics Label"},
        {"Layout_DynamicEQOptionTab", "Width=\"690\" Height=\"370\"", "DynEQ_Gen_Label"},
        {"Layout_ExciterOptionTab", "Width=\"680\" Height=\"370\"", "Exciter Label"},
        {"Layout_IOOptionTab", "Width=\"690\" Height=\"370\"", "Readout"},
        {"Layout_IOMeterOptionsDialog", nullptr, "Meter Type ComboBox"},
        {"Layout_IOMeterOptionsDialog_ReferencingContainer", nullptr, "Show Reference Spectrum CheckBox"},
    };
    OptionsTest::PageHost page;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const Util::ResourceArchive::Member member =
            Util::ResourceArchive::Instance().Find(String("UI/Layouts/") + layout.name + ".layout");
        ASSERT_NE(member.data, nullptr);
        const std::string text(reinterpret_cast<const char*>(member.data), member.size);
        if (layout.size != nullptr) {
            EXPECT_NE(text.find(std::string("<QxCanvasLayout-1 ") + layout.size + ">"), std::string::npos);
        }
        UI::Window window(page.frame(), nullptr, String("Layout Host"));
        EXPECT_TRUE(window.LoadLayout(String(layout.name)));
        EXPECT_NE(window.FindChild(String(layout.child)), nullptr);
    }
}

}  // namespace
