#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tools/images/Figures.h"
#include "tools/images/ImageList.h"
#include "tools/images/PngWriter.h"

namespace {

namespace fs = std::filesystem;
using ImageTool::ImageEntry;
using ImageTool::PngKind;

TEST(ImageList, ReadsEntriesAndSkipsCommentsAndBlankLines)
{
    const std::vector<ImageEntry> entries = ImageTool::ParseImageList(
        "# images\r\n"
        "\n"
        "  \"UI/png/seq/Seq BTN Track Add.png\" 12x7 rgb @2x alert #00ff80\r\n"
        "\"UI/png/a.b/c.png\" @2x 3x4 palette assistant #FFFFFF\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "UI/png/seq/Seq BTN Track Add.png");
    EXPECT_EQ(entries[0].width, 12);
    EXPECT_EQ(entries[0].height, 7);
    EXPECT_EQ(entries[0].kind, PngKind::Rgb);
    EXPECT_TRUE(entries[0].withVariant);
    EXPECT_EQ(entries[0].figure, "alert");
    EXPECT_EQ(entries[0].color, 0x00ff80u);
    EXPECT_EQ(entries[1].kind, PngKind::Palette);
    EXPECT_TRUE(entries[1].withVariant);
    EXPECT_EQ(ImageTool::VariantPath(entries[1].path), "UI/png/a.b/c@2x.png");
}

TEST(ImageList, RefusesBadLinesNamingTheLine)
{
    const char* bad[] = {
        "UI/png/a.png 1x1 rgba alert #000000",
        "\"UI/png/a.png 1x1 rgba alert #000000",
        "\"\" 1x1 rgba alert #000000",
        "\"UI/png/a\" 1x1 rgba alert #000000",
        "\"UI/png/a.png\" 0x1 rgba alert #000000",
        "\"UI/png/a.png\" 1x rgba alert #000000",
        "\"UI/png/a.png\" 5000x1 rgba alert #000000",
        "\"UI/png/a.png\" 1x1 grey alert #000000",
        "\"UI/png/a.png\" 1x1 rgba alert 000000",
        "\"UI/png/a.png\" 1x1 rgba alert #00000g",
        "\"UI/png/a.png\" 1x1 rgba alert",
        "\"UI/png/a.png\" 1x1 rgba alert #000000 more",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        try {
            ImageTool::ParseImageList(std::string("# first\n") + line + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const ImageTool::ListError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("line 2: ", 0), 0u) << error.what();
        }
    }
    EXPECT_THROW(ImageTool::ParseImageList("\"a.png\" 1x1 rgba alert #000000\n\"a.png\" 2x2 rgb alert #000000\n"),
                 ImageTool::ListError);
    // The variant's path is taken too.
    EXPECT_THROW(
        ImageTool::ParseImageList("\"a.png\" 1x1 rgba @2x alert #000000\n\"a@2x.png\" 2x2 rgb alert #000000\n"),
        ImageTool::ListError);
}

// Each figure fills its size at both scales; palette drawings keep to a palette's colours. The
// scroll bar's pieces (the step arrows on their squares, the solid track and thumb parts) and the
// radio button's faces (a ring on a square) and the framed panel of stretched dialog backgrounds
// cover their whole image, the bevel of image buttons
// rounds its corners off, the combo box's carrot spans its top row and leaves its bottom corners
// clear, the menu's arrow starts in its left corners and leaves the right ones clear, the threshold
// handle's flag covers the corners of its body's side (the left ones when it points right), the other
// figures leave the corners clear, and the bare arrow glyphs and the stroked icons cover less than
// the rest, as do the sparse marks (resize grip, busy strip, thumb wheel arrows).
TEST(ImageFigures, DrawAtTheirSizeInEveryKind)
{
    for (const std::string& figure : ImageTool::FigureNames()) {
        for (const PngKind kind : {PngKind::Rgba, PngKind::Palette, PngKind::Rgb}) {
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(figure + " at " + std::to_string(scale));
                ImageEntry entry;
                entry.path = "x.png";
                entry.width = 24;
                entry.height = 16;
                entry.kind = kind;
                entry.figure = figure;
                entry.color = 0x4a90d9;
                const ImageTool::RgbaImage image = ImageTool::DrawFigure(entry, scale);
                EXPECT_EQ(image.width, 24 * scale);
                EXPECT_EQ(image.height, 16 * scale);
                ASSERT_EQ(image.rgba.size(), size_t(24 * 16 * 4 * scale * scale));
                const bool coversAll = figure == "solid" || figure == "framed-panel" ||
                                       figure.rfind("arrow-", 0) == 0 || figure.rfind("radio-", 0) == 0;
                size_t opaque = 0;
                size_t covered = 0;
                for (size_t i = 3; i < image.rgba.size(); i += 4) {
                    opaque += image.rgba[i] == 255;
                    covered += image.rgba[i] != 0;
                }
                const bool glyph = figure.rfind("glyph-", 0) == 0;
                // The slider's frames, the line icons (the link rings, the external link, the power and solo
                // symbols, the vectorscope's mode icons) and the family radio button's rings are
                // thin anti-aliased strokes: few of their pixels are opaque.
                const bool strokes = figure.rfind("parentheses-", 0) == 0 || figure.rfind("ring-", 0) == 0 ||
                                     figure.rfind("scope-", 0) == 0 || figure == "link" || figure == "power" ||
                                     figure == "solo" || figure == "external-link";
                // The resize grip's ridges, the busy strip's rings of dots (as many frames as fit
                // this small square), the thumb wheel's two arrows, the check mark and the
                // ellipsis dots are sparse marks, and so are the glyph strips' pixel glyphs, which
                // keep their own pixel places whatever the size.
                const bool pixelGlyphs = figure.rfind("glyphs-", 0) == 0;
                // The header's names and the community pages' signs are text squeezed into this
                // small square.
                const bool marks = figure == "resize-grip" || figure == "busy-strip" || figure == "thumb-arrows" ||
                                   figure == "tick" || figure == "dots" || pixelGlyphs ||
                                   figure.rfind("name-", 0) == 0 || figure.rfind("community-", 0) == 0;
                if (marks)
                    EXPECT_GT(covered, 0u);
                else if (strokes)
                    EXPECT_GT(covered, image.rgba.size() / 4 / 16);
                else
                    EXPECT_GT(opaque, image.rgba.size() / 4 / (glyph ? 16 : 4));
                if (figure == "bevel" || figure == "fader-handle")
                    EXPECT_LT(image.rgba[3], 255);
                else if (figure == "carrot")
                    EXPECT_EQ(image.rgba[image.rgba.size() - size_t(24 * 4 * scale) + 3], 0);
                else if (figure == "dots")
                    EXPECT_EQ(image.rgba[3], 255) << "the first dot";
                else if (figure == "menu-arrow")
                    EXPECT_EQ(image.rgba[size_t(24 * 4 * scale) - 1], 0);
                else if (figure.rfind("pointer-", 0) == 0)
                    EXPECT_EQ(image.rgba[3], figure == "pointer-right" ? 255 : 0);
                else if (pixelGlyphs)
                    EXPECT_EQ(opaque, covered) << "whole pixels only";
                else
                    EXPECT_EQ(image.rgba[3], coversAll ? 255 : 0);
                EXPECT_NO_THROW(ImageTool::EncodePng(ImageTool::ToRaw(image, kind)));
            }
        }
    }
    ImageTool::ReleaseFigureFonts();
    ImageEntry unknown;
    unknown.path = "x.png";
    unknown.width = unknown.height = 4;
    unknown.figure = "nothing";
    EXPECT_THROW(ImageTool::DrawFigure(unknown, 1), ImageTool::ListError);
}

// The header's product and maker names are written out: at both scales the ink stands in separate
// letters along a baseline (the old word mark's band ran through from end to end), inside the
// image, in the list's colour.
TEST(ImageFigures, TheHeaderNamesAreLettersThatFitTheirImage)
{
    const struct {
        const char* figure;
        int width;
        int height;
        size_t letters;
    } names[] = {{"name-product", 100, 24, 10}, {"name-maker", 96, 20, 6}};
    for (const auto& n : names) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(std::string(n.figure) + " at " + std::to_string(scale));
            ImageEntry entry;
            entry.path = "x.png";
            entry.width = n.width;
            entry.height = n.height;
            entry.figure = n.figure;
            entry.color = 0xEBEBEB;
            const ImageTool::RgbaImage image = ImageTool::DrawFigure(entry, scale);
            const auto alpha = [&](int x, int y) { return image.rgba[size_t(y * image.width + x) * 4 + 3]; };
            // Runs of inked columns, split by clear ones.
            size_t runs = 0;
            bool inRun = false;
            int top = image.height;
            int bottom = -1;
            for (int x = 0; x < image.width; ++x) {
                bool inked = false;
                for (int y = 0; y < image.height; ++y) {
                    if (alpha(x, y) > 96) {
                        inked = true;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
                runs += inked && !inRun ? 1 : 0;
                inRun = inked;
            }
            EXPECT_GE(runs, n.letters);
            EXPECT_FALSE(inRun) << "the last column is clear: the text fits the width";
            EXPECT_GT(top, 0);
            EXPECT_LT(bottom, image.height - 1);
            EXPECT_GT(bottom - top, image.height / 3) << "letters, not a line";
            for (int x = 0; x < image.width; ++x) {
                for (int y = 0; y < image.height; ++y) {
                    if (alpha(x, y) == 255) {
                        const size_t i = size_t(y * image.width + x) * 4;
                        EXPECT_EQ(image.rgba[i], 0xEB);
                        EXPECT_EQ(image.rgba[i + 1], 0xEB);
                        EXPECT_EQ(image.rgba[i + 2], 0xEB);
                        x = image.width;
                        break;
                    }
                }
            }
        }
    }
    ImageTool::ReleaseFigureFonts();
}

TEST(ImageWriter, WritesEachKindAsItsColourType)
{
    ImageTool::RgbaImage image{2, 1, {10, 20, 30, 255, 40, 50, 60, 128}};
    struct Case {
        PngKind kind;
        int colorType;
        bool transparency;
    };
    for (const Case& c :
         {Case{PngKind::Rgba, 6, false}, Case{PngKind::Palette, 3, true}, Case{PngKind::Rgb, 2, false}}) {
        SCOPED_TRACE(c.colorType);
        const std::vector<uint8_t> png = ImageTool::EncodePng(ImageTool::ToRaw(image, c.kind));
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(png[24], 8);  // bit depth
        EXPECT_EQ(png[25], c.colorType);
        EXPECT_EQ(std::string(png.begin(), png.end()).find("tRNS") != std::string::npos, c.transparency);
    }
    ImageTool::RgbaImage opaque{1, 1, {1, 2, 3, 255}};
    const std::vector<uint8_t> plain = ImageTool::EncodePng(ImageTool::ToRaw(opaque, PngKind::Palette));
    EXPECT_EQ(std::string(plain.begin(), plain.end()).find("tRNS"), std::string::npos);

    ImageTool::RgbaImage many{300, 1, {}};
    for (int i = 0; i < 300; ++i)
        many.rgba.insert(many.rgba.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 255});
    EXPECT_THROW(ImageTool::ToRaw(many, PngKind::Palette), ImageTool::PngError);
    ImageTool::RawPng wrongDepth = ImageTool::ToRaw(opaque, PngKind::Rgb);
    wrongDepth.bitDepth = 4;
    EXPECT_THROW(ImageTool::EncodePng(wrongDepth), ImageTool::PngError);
}

int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The build's own list: the plain files and their listed variants at twice the size.
TEST(ImageGenerator, DrawsTheListIntoTheFolder)
{
    TestSupport::ScratchFolder folder;
    ASSERT_EQ(RunCommand(std::string(QX_IMAGE_GENERATE) + " '" + QX_IMAGE_LIST + "' '" + folder.Path().string() + "'"),
              0);
    struct Expected {
        const char* path;
        uint32_t width;
        uint8_t colorType;
    };
    const Expected expected[] = {
        {"UI/png/Assistant/Assistant.png", 20, 6},
        {"UI/png/Assistant/Assistant@2x.png", 40, 6},
        {"UI/png/Alert.png", 32, 3},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        const std::string png = Read(folder.File(e.path));
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(uint32_t(uint8_t(png[18])) << 8 | uint8_t(png[19]), e.width);
        EXPECT_EQ(uint8_t(png[25]), e.colorType);
    }
    EXPECT_TRUE(Read(folder.File("UI/png/Alert.png")).find("tRNS") != std::string::npos);
    EXPECT_FALSE(fs::exists(folder.File("UI/png/Alert@2x.png")));
}

TEST(ImageGenerator, ABadListFailsAndWritesNothingFurther)
{
    TestSupport::ScratchFolder folder;
    const fs::path list = folder.File("list.txt");
    std::ofstream(list) << "\"a.png\" 2x2 rgba alert #000000\n\"b.png\" 2x2 rgba circle #000000\n";
    const fs::path out = folder.File("out");
    EXPECT_EQ(
        RunCommand(std::string(QX_IMAGE_GENERATE) + " '" + list.string() + "' '" + out.string() + "' 2>/dev/null"), 1);
    EXPECT_FALSE(fs::exists(out / "b.png"));
    EXPECT_EQ(RunCommand(std::string(QX_IMAGE_GENERATE) + " '" + folder.File("missing").string() + "' '" +
                         out.string() + "' 2>/dev/null"),
              1);
}

}  // namespace
