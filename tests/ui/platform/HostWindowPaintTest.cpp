/*
 * Follows a paint from a window's invalidation through the host's queued update message to the
 * presented image, the overlay uploads and the PNG written from that image. The fixture keeps a
 * small host window open, and the tests read single pixels back or look at what a recording
 * overlay platform was given. A request just queues a message, so a test pumps messages before it
 * looks at a result. Rectangles are written x1, x2, y1, y2 with both ends included, while
 * SetBounds takes a corner and a size.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/RecordingOverlayPlatform.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayWindow.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PNGWriter.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using TestSupport::CallLog;
using TestSupport::ProbeWindow;
using UI::Point;
using UI::Rect;
using UI::Window;
using UI::Native::HostWindowWindows;

// Pixels are 32-bit values with alpha in the top byte, then red, green and blue.
constexpr uint32_t kBackground = 0xFF203040u;
constexpr uint32_t kRed = 0xFFFF0000u;

// Red over the background.
class PaintedWindow : public TestSupport::FilledWindow {
public:
    PaintedWindow(UI::Frame* frame, Window* parent, const String& name)
        : TestSupport::FilledWindow(frame, parent, name, kRed)
    {
    }
};

// A borderless 100 x 80 host window, open and painted once.
class HostWindowPainting : public ::testing::Test {
protected:
    HostWindowPainting()
    {
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 99, 0, 79), 1, kBackground);
    }
    ~HostWindowPainting() override
    {
        // The host goes first, while the canvas and settings it was opened with still exist; the
        // pump then clears what is left in the queue, so that no message waits for the next test.
        host_.reset();
        Win::PumpMessages();
    }

    UI::Frame& frame() { return *host_->GetFrame(); }
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        // The stride counts pixels, not bytes, because it indexes an array of 32-bit values.
        return image->pixels[y * image->stride + x];
    }

    // Declared before the settings, whose initialiser takes it; members are built in the order of
    // their declaration.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/HostWindowPaint", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    // Outlives the host window's frame, which a test may give it.
    TestSupport::RecordingOverlayPlatform platform;
    std::unique_ptr<HostWindowWindows> host_;
};

TEST_F(HostWindowPainting, AnInvalidationReachesTheUpdateRequestAndThePresentedImage)
{
    ASSERT_EQ(frame().GetRect(), Rect(0, 99, 0, 79));
    ASSERT_NE(host_->GetPresentedImage(), nullptr) << "attaching the frame asked for a paint";
    EXPECT_EQ(host_->GetPresentedImage()->width, 100);
    EXPECT_EQ(Presented(99, 79), kBackground);

    PaintedWindow window(&frame(), nullptr, "W");
    window.SetBounds(10, 10, 20, 20);
    // SetBounds has already asked for an update, so this is the second request before the one
    // message is handled.
    window.InvalidateWhole();
    EXPECT_EQ(Win::PumpMessages(), 1u) << "two requests, one message";
    EXPECT_EQ(window.paints, 1);
    EXPECT_EQ(Presented(15, 15), kRed);
    EXPECT_EQ(Presented(5, 5), kBackground);

    // One paint was counted before, so a total of 3 is the pass asked for here plus one more asked
    // for from inside it. The last pump handles nothing, which shows that the repainting comes to
    // an end.
    window.duringPaint = [&] { window.InvalidateWhole(); };
    window.InvalidateWhole();
    Win::PumpMessages();
    EXPECT_EQ(window.paints, 3) << "an invalidation while painting asks for one more pass";
    EXPECT_EQ(Win::PumpMessages(), 0u);
}

TEST_F(HostWindowPainting, AWindowInAnOverlayWithoutALayerRequestsNothing)
{
    Window plain(&frame(), nullptr, "Plain");
    TestSupport::HostedWindow stray(&frame(), &plain);
    // Handles what building the two windows may have queued, so that the zero below speaks for
    // SetBounds alone.
    Win::PumpMessages();
    stray.SetBounds(0, 0, 10, 10);
    EXPECT_EQ(Win::PumpMessages(), 0u);
}

TEST_F(HostWindowPainting, TheHostLearnsEachDropFormatOnce)
{
    // Both windows get their formats while they have no frame, so the host hears of them when
    // SetParent brings the windows into its frame.
    Window first(nullptr, nullptr, "First");
    first.AddPublishedEntry(false, "text");
    Window second(nullptr, nullptr, "Second");
    second.AddPublishedEntry(false, "text");
    second.AddPublishedEntry(true, "wav");
    Window::SetParent(&first, nullptr, &frame());
    Window::SetParent(&second, nullptr, &frame());
    using Formats = std::set<std::pair<bool, String>>;
    EXPECT_EQ(host_->GetDropFormats(), (Formats{{false, "text"}, {true, "wav"}}));

    // Emptying the host's set by hand makes a republish visible: if adding the next window told
    // the host again, the two formats would be back.
    host_->SetDropFormats({});
    Window none(&frame(), nullptr, "None");
    EXPECT_TRUE(host_->GetDropFormats().empty()) << "a window without formats does not republish";
    // Removing the second window does republish. The wav entry goes with it, but text stays
    // because the first window still publishes it.
    Window::SetFrame(&second, nullptr);
    EXPECT_EQ(host_->GetDropFormats(), (Formats{{false, "text"}}));
}

TEST_F(HostWindowPainting, ANewDisplayScaleRelaysOutChildrenFirstAndUploadsTheWholeBackground)
{
    CallLog log;
    ProbeWindow parent(&frame(), nullptr, "P", &log);
    ProbeWindow first(&frame(), &parent, "C1", &log);
    ProbeWindow second(&frame(), &parent, "C2", &log);
    ProbeWindow grandchild(&frame(), &first, "G", &log);
    // The new platform gets one whole background at the old scale. Clearing the log after that
    // pump leaves just the lines that the scale change causes.
    frame().GetOverlays().SetOverlayPlatform(&platform);
    Win::PumpMessages();
    ASSERT_EQ(platform.backgrounds.size(), 1u);
    log.clear();

    host_->SetDisplayScale(2.0f);
    // The host keeps its 100 x 80 pixels, so at scale 2 the frame has 50 x 40 units.
    EXPECT_EQ(frame().GetRect(), Rect(0, 49, 0, 39));
    Win::PumpMessages();
    CallLog relayout;
    for (const std::string& line : log) {
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // a prefix; paints and other entries are left out.
        if (line.rfind("scale", 0) == 0 || line.rfind("layout", 0) == 0)
            relayout.push_back(line);
    }
    // Siblings come last to first, and each window follows its own children: C2, then G before C1,
    // then P.
    EXPECT_EQ(relayout, (CallLog{"scale C2", "layout C2", "scale G", "layout G", "scale C1", "layout C1", "scale P",
                                 "layout P"}));
    ASSERT_EQ(platform.backgrounds.size(), 2u);
    EXPECT_EQ(platform.Background(1).width, 100);
    EXPECT_EQ(platform.Background(1).scale, 2.0f);
    EXPECT_EQ(host_->GetPresentedImage()->width, 100);
}

TEST_F(HostWindowPainting, OverlayPatchesLandAtTheirScaledPlaceRoundedHalfAway)
{
    frame().GetOverlays().SetOverlayPlatform(&platform);
    host_->SetDisplayScale(1.5f);
    UI::OverlayWindow overlay(&frame(), nullptr, "Overlay");
    overlay.SetBounds(10, 10, 20, 10);
    PaintedWindow inside(&frame(), &overlay, "Inside");
    inside.SetBounds(3, 1, 4, 3);
    Win::PumpMessages();
    // The first pump uploads the overlay whole, 20 units at 1.5 making 30 pixels. After that,
    // repainting the window inside sends a patch and no second whole image.
    const auto* log = platform.LogOf(frame().GetOverlays().FindOverlayRecord(&overlay)->overlay.get());
    ASSERT_EQ(log->WholeImages().size(), 1u);
    EXPECT_EQ(log->WholeImages()[0]->width, 30);

    inside.InvalidateWhole();
    Win::PumpMessages();
    ASSERT_EQ(log->partials.size(), 1u);
    ASSERT_EQ(log->partials[0].pieces.size(), 1u);
    const Lumavane::PartialPixelBuffer& patch = log->partials[0].pieces[0];
    // The place is relative to the overlay, so the overlay's own corner at 10, 10 does not count:
    // 4.5 becomes 5 and 1.5 becomes 2. The width of 4 units is 6 pixels.
    EXPECT_EQ(patch.destination.x, 5) << "3 x 1.5";
    EXPECT_EQ(patch.destination.y, 2) << "1 x 1.5";
    EXPECT_EQ(patch.size.width, 6);
    EXPECT_EQ(patch.pixels[0], kRed);
}

// Gives each test a folder of its own, so that a file left behind shows up when the folder's
// entries are counted.
class PresentedImageFiles : public HostWindowPainting {
protected:
    TestSupport::ScratchFolder folder_{"qx-png"};
};

TEST_F(PresentedImageFiles, ThePNGReadBackEqualsTheBitmap)
{
    PaintedWindow window(&frame(), nullptr, "W");
    window.SetBounds(10, 20, 30, 5);
    Win::PumpMessages();
    const std::string path = (folder_.Path() / "frame.png").string();
    EXPECT_EQ(host_->WritePresentedImage(path.c_str()), std::nullopt);

    png_image png{};
    // libpng's simplified reader needs the version set before the header is read, and the output
    // format chosen between that and the final read.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0);
    png.format = PNG_FORMAT_BGRA;
    // The size macro counts bytes, and four of them make a pixel. Blue, green, red, alpha in
    // memory is the bitmap's own 32-bit value on a little-endian machine.
    std::vector<uint32_t> read(PNG_IMAGE_SIZE(png) / 4);
    ASSERT_NE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr), 0);
    const UI::Native::DIBSection& image = *host_->GetPresentedImage();
    EXPECT_EQ(png.width, 100u);
    EXPECT_EQ(png.height, 80u);
    // The bitmap is compared as one run of 8000 pixels, which holds because its rows follow one
    // another without padding.
    EXPECT_EQ(read, std::vector<uint32_t>(image.pixels, image.pixels + 100 * 80));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1) << "no temporary left";
}

TEST_F(PresentedImageFiles, AFailedWriteIsAnErrorAndLeavesNoFile)
{
    // The folder in between does not exist, so the file cannot be created. The optional result
    // carries the error text, and an empty one means success.
    const std::string missing = (folder_.Path() / "missing" / "frame.png").string();
    const std::optional<String> error = host_->WritePresentedImage(missing.c_str());
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->CString()).find("frame.png"), std::string::npos) << error->CString();
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
    EXPECT_EQ(Presented(0, 0), kBackground) << "the presented image stays";

    const std::string kept = (folder_.Path() / "kept.png").string();
    ASSERT_EQ(host_->WritePresentedImage(kept.c_str()), std::nullopt);
    const auto size = std::filesystem::file_size(kept);
    // A bitmap without pixels is refused before the target is opened for writing, so the good file
    // written above keeps its size.
    UI::Native::DIBSection empty;
    EXPECT_TRUE(UI::Native::WritePNG(empty, kept.c_str()));
    EXPECT_EQ(std::filesystem::file_size(kept), size) << "an older file is not touched";
    EXPECT_TRUE(UI::Native::WritePNG(*host_->GetPresentedImage(), ""));

    // This host is never opened and so has no image. Writing must report that as an error rather
    // than read through a null image.
    HostWindowWindows never(&canvas_, "Never", nullptr, nullptr);
    EXPECT_TRUE(never.WritePresentedImage(kept.c_str())) << "nothing presented yet";
}

}  // namespace
