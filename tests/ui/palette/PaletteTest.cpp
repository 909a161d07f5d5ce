#include <gtest/gtest.h>

#include "ui/palette/Palette.h"

namespace {

TEST(PaletteTest, ColorsAreFoundByNameAndCopiedWithTheFlag)
{
    UI::Palette palette;
    EXPECT_FALSE(palette.IsModified());
    EXPECT_EQ(palette.GetColor("DialogBackgroundColor"), std::nullopt);
    palette.SetColor("DialogBackgroundColor", 0xFF101010u);
    palette.SetColor("DialogBackgroundColor", 0xFF202020u);
    palette.SetModifiedFlag();

    const UI::Palette copy = palette;
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.GetColor("DialogBackgroundColor"), 0xFF202020u);
    EXPECT_EQ(copy.GetColor("dialogbackgroundcolor"), std::nullopt) << "names are case-sensitive";
}

}  // namespace
