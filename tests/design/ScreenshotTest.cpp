/*
 * Takes pictures of the designed frame and checks them pixel by pixel, both as a DIB on the
 * clipboard and as a saved PNG. The fixture covers a 400 x 300 frame with a pattern whose colour
 * at a point is given by PatternAt(), so a copied pixel can be compared by its frame coordinates.
 * The save dialog and the overwrite question are answered by scripts that must be set before the
 * call that opens them. Results come back through the clipboard, a scratch folder and two stored
 * settings, which the fixture deletes before and after a test so that none sees another's values.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "design/Screenshot.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/MessageBox.h"
#include "tests/design/DesignScene.h"
#include "tests/design/PatternWindow.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/SavedPicture.h"
#include "tests/support/ScratchFolder.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/PngDecoder.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using DesignTest::DesignScene;
using UI::Rect;

// Alpha is in the top byte, so this is opaque yellow, the colour expected just outside a selected
// box.
constexpr uint32_t kYellow = 0xFFFFFF00u;

using DesignTest::PatternAt;
using Pattern = DesignTest::PatternWindow;

// Reads a little-endian number by going from its last byte down to its first, so the bytes 28 01
// 00 00 (hex) give 0x128. The range is not checked: at + count must lie within the bytes, and
// count may be at most 4.
uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// Each byte becomes one UTF-16 unit, which is right for ASCII text alone; names and folders passed
// here must keep to that.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class FrameCapture : public DesignScene {
protected:
    // The pattern covers the root completely, and the first Paint() puts it on the surface that
    // FramePixel() reads.
    FrameCapture()
    {
        ForgetShots();
        root->SetBounds(0, 0, 400, 300);
        pattern = new Pattern(frame, root, "Pattern");
        pattern->SetBounds(0, 0, 400, 300);
        Paint();
    }
    // The scripts capture this, so they have to be removed before the fixture is gone.
    ~FrameCapture() override
    {
        Win::SetFileDialogScript(nullptr);
        Win::SetMessageBoxScript(nullptr);
        ForgetShots();
    }
    static void ForgetShots()
    {
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        settings.DeleteValue("LastScreenShotFilename");
        settings.DeleteValue("LastScreenShotFolder");
    }
    // Opens the settings anew on each call, and "(none)" tells a missing value from an empty one.
    static String Stored(const char* name)
    {
        return Util::ConfigFile(UI::Canvas::kSettingsKey).GetString(name, String("(none)"));
    }
    // Marks the whole frame as invalid first, so the picture does not depend on which parts were
    // dirty before.
    void Paint()
    {
        frame->InvalidateRect(nullptr, frame->GetRect(), false);
        frame->Paint(true);
    }
    // Takes surface pixels, not scaled frame units. The stride counts pixels, not bytes, as it
    // indexes the pixel array directly.
    uint32_t FramePixel(int32_t x, int32_t y) const
    {
        const auto section = dynamic_cast<UI::BaseMemoryDrawContext*>(frame->GetDrawContext())->GetDIBSection();
        return section->pixels[y * section->stride + x];
    }
    // The result stays empty when the clipboard has no DIB to give, which the empty-area check
    // relies on.
    std::vector<uint8_t> CopiedDib() const
    {
        std::vector<uint8_t> bytes;
        Util::GetClipboardData(nullptr, Win::CF_DIB, bytes, 1u << 26);
        return bytes;
    }
    // The user saves under that name in the folder; every dialog's proposal is kept.
    void SaveAs(const std::filesystem::path& folder, const std::string& name)
    {
        // Runs later, when the dialog opens, so folder and name are captured by value. The
        // proposals are read first, because the calls after them replace the dialog's folder and
        // name.
        Win::SetFileDialogScript([this, folder, name](Win::FileDialog& dialog) {
            proposedFolder = dialog.GetFolder();
            proposedName = dialog.GetFileName();
            dialog.OpenFolder(Wide(folder.string()));
            dialog.SetFileName(Wide(name));
            dialog.PressOk();
        });
    }
    void AnswerOverwrite(int button)
    {
        // Stays in force for later questions until another script replaces it, and the requests
        // pile up in the order asked.
        Win::SetMessageBoxScript([this, button](const Win::MessageBoxRequest& request) {
            questions.push_back(request);
            return button;
        });
    }

    Pattern* pattern = nullptr;
    TestSupport::ScratchFolder shots{"qx-shots"};
    std::u16string proposedFolder;
    std::u16string proposedName;
    std::vector<Win::MessageBoxRequest> questions;
};

TEST_F(FrameCapture, TheClipboardGetsABottomUpDibOfTheAreaCutToTheSurface)
{
    struct Case {
        const char* name;
        std::optional<Rect> area;
        Rect copied;
    };
    // Rect takes x1, x2, y1, y2 with both ends included, so Rect(10, 12, 20, 21) is 3 wide and 2
    // high. What is copied is the area's overlap with the 400 x 300 surface: 380 to 409 by 290 to
    // 309 leaves 20 x 10 pixels.
    const Case cases[] = {
        {"a 3 x 2 area", Rect(10, 12, 20, 21), Rect(10, 12, 20, 21)},
        {"no capture area: the whole frame", std::nullopt, Rect(0, 399, 0, 299)},
        {"10 pixels past the right and bottom edges", Rect(380, 409, 290, 309), Rect(380, 399, 290, 299)},
        {"before the left and top edges", Rect(-5, 2, -3, 1), Rect(0, 2, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design().SetCaptureArea(c.area);
        frame->CopyAreaToClipboard();
        const std::vector<uint8_t> dib = CopiedDib();
        const auto width = static_cast<uint32_t>(c.copied.Width());
        const auto height = static_cast<uint32_t>(c.copied.Height());
        // A 40-byte header and 4 bytes a pixel, with no row padding: 3 x 2 gives 64 bytes. A wrong
        // size must stop the test here, as the reads below are unchecked.
        ASSERT_EQ(dib.size(), 40 + width * height * 4);
        // Pairs of byte offset and expected 4-byte value in the bitmap header. The positive height
        // at offset 8 is what makes the DIB bottom-up.
        const uint32_t header[][2] = {{0, 40},  {4, width}, {8, height}, {20, width * height * 4},
                                      {24, 72}, {28, 72},   {32, 0},     {36, 0}};
        for (const auto& [at, expected] : header)
            EXPECT_EQ(Little(dib, at, 4), expected) << "at " << at;
        // Planes and bits per pixel are 2-byte fields, so they stay out of the table above; the
        // zero at 16 means uncompressed.
        EXPECT_EQ(Little(dib, 12, 2), 1u);
        EXPECT_EQ(Little(dib, 14, 2), 32u);
        EXPECT_EQ(Little(dib, 16, 4), 0u);
        // Row r of the DIB is the area's row from the bottom.
        for (uint32_t r = 0; r < height; r += std::max(1u, height / 3)) {
            // Samples in steps of a third, but at least 1, since a zero step would never end: a
            // width of 400 is read at 0, 133, 266 and 399.
            for (uint32_t x = 0; x < width; x += std::max(1u, width / 3)) {
                const int32_t frameX = c.copied.x1 + static_cast<int32_t>(x);
                const int32_t frameY = c.copied.y2 - static_cast<int32_t>(r);
                EXPECT_EQ(Little(dib, 40 + (r * width + x) * 4, 4), PatternAt(frameX, frameY))
                    << frameX << ", " << frameY;
            }
        }
    }
    EXPECT_EQ(Design().GetCaptureArea(), std::optional<Rect>(Rect(-5, 2, -3, 1))) << "the area stays set";
    // x2 is one less than x1, which makes the width 0.
    Design().SetCaptureArea(Rect(5, 4, 0, 9));
    // Replaces the DIB left by the loop, which would otherwise look like the result of the next
    // copy.
    Util::SetClipboard(nullptr, 0xC123u, {1}, String(""));
    frame->CopyAreaToClipboard();
    EXPECT_TRUE(CopiedDib().empty()) << "an empty area copies nothing";
}

TEST_F(FrameCapture, ADesignedFrameIsCopiedWithoutItsSelectionAndShowsItAgainAfter)
{
    DesignOn();
    UI::Window* const box = Child(root, "box", 20, 20, 40, 30);
    box->SetBounds(20, 20, 40, 30);
    Design().AddToSelection(E(box));
    Paint();
    // (40, 19) is one pixel above the box's top edge at 20. Without this check the copy could pass
    // simply because no selection was drawn.
    ASSERT_EQ(FramePixel(40, 19), kYellow) << "the selection frame shows";
    Design().SetCaptureArea(Rect(0, 99, 0, 99));
    frame->CopyAreaToClipboard();
    const std::vector<uint8_t> dib = CopiedDib();
    ASSERT_EQ(dib.size(), 40u + 100 * 100 * 4);
    // (40, 19) is row 99 - 19 = 80 from the bottom.
    EXPECT_EQ(Little(dib, 40 + (80 * 100 + 40) * 4, 4), PatternAt(40, 19));
    EXPECT_FALSE(Design().IsDesignExcluded());
    EXPECT_TRUE(Design().IsDesignOn());
    EXPECT_TRUE(Design().HasSelection());
    // No Paint() comes in between, so the copy itself has to bring the selection back to the
    // surface.
    EXPECT_EQ(FramePixel(40, 19), kYellow) << "and shows again";
}

TEST_F(FrameCapture, AnExportTakesTheChosenNameAddsPngUnlessExactAndRemembersItsFolder)
{
    struct Case {
        const char* typed;
        const char* saved;
    };
    // The ending is compared with its case: "b.Png" does not count as ".png" and gets a second
    // ending.
    const Case cases[] = {{"a.png", "a.png"}, {"b.Png", "b.Png.png"}, {"c.PNG", "c.PNG.png"}, {"d", "d.png"}};
    const std::filesystem::path folder = shots.Path() / "sub";
    std::filesystem::create_directory(folder);
    Design().SetCaptureArea(Rect(10, 29, 5, 14));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The detour through ".." must not reach the stored folder, which is expected in its short
        // form.
        SaveAs(shots.Path() / "sub" / ".." / "sub", c.typed);
        UI::SaveScreenshot(frame);
        ASSERT_TRUE(std::filesystem::exists(folder / c.saved));
        EXPECT_EQ(Stored("LastScreenShotFilename"), String(c.saved));
        // The stored folder ends in a separator and uses backslashes throughout, whatever the file
        // system's own separator is.
        std::string expectedFolder = folder.string() + "/";
        std::replace(expectedFolder.begin(), expectedFolder.end(), '/', '\\');
        EXPECT_EQ(Stored("LastScreenShotFolder"), String(expectedFolder.c_str()));
    }
    EXPECT_TRUE(questions.empty());
    // The next dialog proposes the last name in the last folder, which '\' separators do not hide.
    SaveAs(folder, "e.png");
    UI::SaveScreenshot(frame);
    EXPECT_EQ(proposedName, u"d.png");
    EXPECT_EQ(proposedFolder, Wide(folder.string()));

    // The saved picture is the area, opaque, as the frame shows it.
    const std::shared_ptr<UI::DIBits> bits = TestSupport::ReadPicture(folder / "e.png");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->width, 20);
    EXPECT_EQ(bits->height, 10);
    EXPECT_FALSE(bits->hasAlpha);
    // Picture pixel (0, 0) is frame pixel (10, 5), the area's top left corner.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(bits->pixels[y * bits->stride + x], PatternAt(10 + x, 5 + y)) << x << ", " << y;
}

TEST_F(FrameCapture, ReplacingAFileNeedsAYesAndANoChangesNothing)
{
    const std::filesystem::path target = shots.Path() / "old.png";
    // The temporary stream closes at the end of this statement, so the 3 bytes are on disk before
    // the export looks.
    std::ofstream(target) << "old";
    Util::ConfigFile settings{UI::Canvas::kSettingsKey};
    // Known earlier values, so that a No which stored anything would show.
    settings.SetString("LastScreenShotFilename", String("before.png"));
    settings.SetString("LastScreenShotFolder", String("\\before\\"));
    SaveAs(shots.Path(), "old.png");
    AnswerOverwrite(Win::IDNO);
    UI::SaveScreenshot(frame);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, u"Confirm Overwrite");
    EXPECT_EQ(questions[0].text, u"The file old.png already exists, are you sure you want to overwrite it?");
    EXPECT_EQ(questions[0].type & Win::MB_DEFMASK, Win::MB_DEFBUTTON2) << "No is the default";
    EXPECT_EQ(std::filesystem::file_size(target), 3u);
    EXPECT_EQ(Stored("LastScreenShotFilename"), String("before.png"));
    EXPECT_EQ(Stored("LastScreenShotFolder"), String("\\before\\"));

    AnswerOverwrite(Win::IDYES);
    UI::SaveScreenshot(frame);
    EXPECT_GT(std::filesystem::file_size(target), 3u);
    EXPECT_EQ(Stored("LastScreenShotFilename"), String("old.png"));

    // A cancelled dialog does nothing.
    Win::SetFileDialogScript([](Win::FileDialog& dialog) { dialog.Cancel(); });
    // Deleted first, because the value is already "old.png" and a store by the cancelled dialog
    // could go unnoticed.
    settings.DeleteValue("LastScreenShotFilename");
    UI::SaveScreenshot(frame);
    EXPECT_EQ(Stored("LastScreenShotFilename"), String("(none)"));
}

TEST_F(FrameCapture, AnEmptyAreaStoresTheChoiceAndWritesNoFile)
{
    Design().SetCaptureArea(Rect(10, 9, 0, 5));
    SaveAs(shots.Path(), "empty.png");
    UI::SaveScreenshot(frame);
    // The name is remembered as soon as the dialog is accepted, even though no picture follows.
    EXPECT_EQ(Stored("LastScreenShotFilename"), String("empty.png"));
    EXPECT_FALSE(std::filesystem::exists(shots.Path() / "empty.png"));
    EXPECT_TRUE(std::filesystem::is_empty(shots.Path()));
}

TEST_F(FrameCapture, AtDisplayScaleTwoTheCaptureIsTheScaledAreaCutToTheSurface)
{
    EXPECT_EQ(UI::CaptureFrameArea(nullptr, Rect(0, 9, 0, 9)), nullptr);
    EXPECT_EQ(UI::CaptureFrameArea(frame, Rect(3, 2, 0, 9)), nullptr) << "an empty area";
    dynamic_cast<UI::Native::HostWindowWindows*>(main.get())->SetDisplayScale(2.0f);
    Paint();
    // The same 400 x 300 pixels now hold a frame of half the size.
    const int32_t width = frame->GetWidth();
    const int32_t height = frame->GetHeight();
    ASSERT_EQ(width, 200);
    // The area is in frame units and doubles on the surface: rows 0 to 9 become 0 to 19, which is
    // why the height is 20.
    const std::shared_ptr<UI::DIBits> captured = UI::CaptureFrameArea(frame, Rect(width - 10, width + 9, 0, 9));
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->width, 20) << "380 to 419, cut at 399";
    ASSERT_EQ(captured->height, 20);
    EXPECT_EQ(captured->scale, 2.0f);
    // 20 x 20 is 400 pixels; the top byte of each must be fully opaque.
    for (int32_t i = 0; i < 400; ++i)
        ASSERT_EQ(captured->pixels[i] >> 24, 0xFFu);

    // 195 to 209 becomes 390 to 419 and is cut at 399, and 145 to 159 becomes 290 to 319 and is
    // cut at 299, leaving 10 x 10.
    Design().SetCaptureArea(Rect(width - 5, width + 9, height - 5, height + 9));
    SaveAs(shots.Path(), "scaled.png");
    UI::SaveScreenshot(frame);
    const std::shared_ptr<UI::DIBits> bits = TestSupport::ReadPicture(shots.Path() / "scaled.png");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->width, 10);
    EXPECT_EQ(bits->height, 10);
}

}  // namespace
