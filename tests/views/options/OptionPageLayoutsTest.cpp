#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QxBase/Util/ResourceArchive.h"
#include "tests/support/ArchivedLayout.h"
#include "tests/views/options/OptionsPageHost.h"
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
        const std::optional<std::string> archived = TestSupport::ArchivedLayoutText(layout.name);
        ASSERT_TRUE(archived);
        const std::string& text = *archived;
        if (layout.size != nullptr) {
            EXPECT_NE(text.find(std::string("<QxCanvasLayout-1 ") + layout.size + ">"), std::string::npos);
        }
        UI::Window window(page.frame(), nullptr, String("Layout Host"));
        EXPECT_TRUE(window.LoadLayout(String(layout.name)));
        EXPECT_NE(window.FindChild(String(layout.child)), nullptr);
    }
}

}  // namespace
