/*
 * Opens each listed image through UI::Image::Create and compares its size at scale 1, and at scale
 * 2 where it has a variant, with the sizes the table gives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"

namespace {

// Every image the I/O area names comes from the archive in the size its windows rely on, with
// its twice-as-large variant where a control shows it at display scale 2.
TEST(IOResources, EachImageOpensFromTheArchive)
{
    struct Case {
        std::string path;
        int32_t width, height;
        bool variant;
    };
    std::vector<Case> cases = {
        {"UI/png/Hardware_IOSlider.png", 18, 43, true},
        {"UI/png/Hardware_IOSlider_GainMatch.png", 18, 43, true},
        {"UI/png/IOPanel_Scanlines.png", 11, 600, false},
        {"UI/png/BG_IOTop.png", 220, 25, false},
        {"UI/png/IO/io-settings.png", 32, 20, true},
        {"UI/png/IO/io-settings-active.png", 32, 20, true},
    };
    const struct {
        const char* name;
        int32_t width;
    } auditioning[] = {{"bypass-sm", 59}, {"gain-match-sm", 30}, {"mono-lg", 90}};
    // Three names in two states add six cases to the six above, each 30 high and with a variant.
    for (const auto& a : auditioning)
        for (const char* state : {".png", "-active.png"})
            cases.push_back({std::string("UI/png/Auditioning/imager/") + a.name + state, a.width, 30, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::shared_ptr<UI::Image> image = UI::Image::Create(String(c.path.c_str()));
        EXPECT_EQ(image->GetSize1x().width, c.width);
        EXPECT_EQ(image->GetSize1x().height, c.height);
        const std::shared_ptr<UI::DIBits> twice = image->GetBits(2.0f);
        // Checked for both answers: an image without a variant must give null at scale 2. The
        // assertion stops the test on a mismatch, so twice is not null when its size is read; 18
        // by 43 has to come back as 36 by 86.
        ASSERT_EQ(twice != nullptr, c.variant);
        if (c.variant) {
            EXPECT_EQ(twice->width, 2 * c.width);
            EXPECT_EQ(twice->height, 2 * c.height);
        }
    }
}

}  // namespace
