/*
 * Feeds damaged copies of a real font file to the font renderers and to the system font. Each
 * round cuts the file short or overwrites some early bytes, writes the result to a scratch folder,
 * and then measures and draws a short text with it. No pixels are checked: a renderer may refuse
 * the file or draw something odd, and the test passes as long as the run gets through.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FontFiles.h"
#include "tests/support/PixelMemory.h"
#include "tests/support/ScopedMachineStore.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/graphics/FreeTypeFontAGG.h"
#include "ui/graphics/SystemFont.h"

namespace UI {
namespace {

// Measures and draws with every renderer; an unusable file only makes an invalid renderer.
void UseEveryRenderer(Canvas& canvas, const std::string& path)
{
    // The 60 x 20 pixels match the clip, size and stride given to DrawRun below; a smaller buffer
    // would make those arguments untrue.
    TestSupport::PixelMemory memory(60, 20, 0xff000000);
    for (int32_t renderMode : {0, 1, 2}) {
        FontDescription description("Liberation Sans", 12);
        description.fontFile = String(path.c_str());
        description.antialias = 1;
        description.renderMode = renderMode;
        // Mode 2 has a renderer class of its own; modes 0 and 1 share the base class.
        std::unique_ptr<FreeTypeFont> font = renderMode == 2 ? std::make_unique<FreeTypeFontAGG>(&canvas, description)
                                                             : std::make_unique<FreeTypeFont>(&canvas, description);
        if (!font->IsValid())
            continue;
        std::vector<FreeTypeFont::GlyphEntry> entries;
        font->ApplyScale();
        font->GetGlyphIndices(u"Gain -3.5 dB", entries);
        font->MeasureRun(u"Gain -3.5 dB", entries);
        // Emptied so that the draw starts without the glyph entries gathered for measuring.
        entries.clear();
        font->DrawRun(Point(1, 1), "Gain -3.5 dB", 0xffffffff, 255, Rect(0, 59, 0, 19), Size(60, 20), 60, memory.data(),
                      0, 0, Rect(), entries);
    }
    FontDescription description("Liberation Sans", 12);
    description.fontFile = String(path.c_str());
    // The system font is given the same file by a separate route, so it is tried even when every
    // renderer above refused it.
    GdiplusFont system(description, false);
    system.MeasureString(u"Gain");
}

TEST(DamagedFontFileTest, TruncatedAndMutatedFilesGiveInvalidRenderersOrDrawSafely)
{
    TestSupport::ScopedMachineStore machine;
    TestSupport::ScratchFolder scratch;
    std::ifstream in(TestSupport::kLiberationSansFile, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The edits below write anywhere in the first 4096 bytes and the cut divides by the size, so a
    // missing or tiny file has to stop the test here.
    ASSERT_GT(original.size(), 10000u);
    // The fixed seed gives the same damage on every run, so a failing round can be repeated from
    // its number.
    std::mt19937 random(0x5eed);
    Canvas canvas("UI/Layout");
    for (int round = 0; round < 40; ++round) {
        std::string bytes = original;
        // Ten of the 40 rounds, numbers 0, 4, 8 and so on, cut the file to a random length, which
        // is always shorter than the original and may be 0.
        if (round % 4 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            // The table directory and the first tables, where damage reaches the most code.
            const int edits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < edits; ++e)
                bytes[random() % 4096] = static_cast<char>(random());
        }
        const std::string path = scratch.File("damaged" + std::to_string(round) + ".ttf").string();
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before a renderer opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        SCOPED_TRACE(round);
        UseEveryRenderer(canvas, path);
    }
}

}  // namespace
}  // namespace UI
