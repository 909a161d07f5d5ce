#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Box.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The editor's classic decorations and texts as a user sees them: a host window whose root loads
// a layout of a box, a line, labels and a multi-line text, coloured from the product palette, presented headless as a
// PNG and, under an X server, inside the host's own X11 window.
namespace UI {
namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 200;

constexpr uint32_t kFrameBackground = 0xFF000000u;
constexpr uint32_t kPanelColor = 0xFF13161Au;  // "DialogBackgroundColor"
constexpr uint32_t kRuleColor = 0xFF566068u;   // "DialogForegroundColor"
constexpr uint32_t kTitleColor = 0xFFEBEBEBu;  // "TextColor"
constexpr uint32_t kValueColor = 0xFFB30000u;  // "AlertTextColor"
constexpr uint32_t kNotesColor = 0xFFA5ACB2u;  // "PelluxLightGrey"

// Frame coordinates of what the layout places (the panel at (10, 10), its children inside it).
constexpr Rect kPanel(10, 389, 10, 189);
constexpr Rect kRule(20, 379, 44, 44);
constexpr Rect kTitle(20, 219, 18, 37);
constexpr Rect kValue(260, 379, 18, 37);
constexpr Rect kNotes(20, 379, 54, 113);

const char* const kLayout =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
    "<QxCanvasLayout-1>\n"
    "  <NewChild Name=\"Panel\" Type=\"Box\" X=\"10\" Y=\"10\" Width=\"380\" Height=\"180\">\n"
    "    <Property Name=\"Rounded Corner Radius\" Type=\"Checked UInt\" Value=\"6\" />\n"
    "    <NewChild Name=\"Title\" Type=\"Text\" X=\"10\" Y=\"8\" Width=\"200\" Height=\"20\">\n"
    "      <Property Name=\"Text\" Type=\"String\" Value=\"Stereo Imager\" />\n"
    "    </NewChild>\n"
    "    <NewChild Name=\"Value\" Type=\"Text\" X=\"250\" Y=\"8\" Width=\"120\" Height=\"20\">\n"
    "      <Property Name=\"Text\" Type=\"String\" Value=\"100 %\" />\n"
    "      <Property Name=\"HAlignment\" Type=\"TextHAlignment\" Value=\"Right\" />\n"
    "    </NewChild>\n"
    "    <NewChild Name=\"Rule\" Type=\"Line\" X=\"10\" Y=\"34\" Width=\"360\" Height=\"1\" />\n"
    "    <NewChild Name=\"Notes\" Type=\"MultiText\" X=\"10\" Y=\"44\" Width=\"360\" Height=\"60\">\n"
    "      <Property Name=\"Text\" Type=\"String\" Value=\"Width of each band&#10;Spread across the field\" />\n"
    "    </NewChild>\n"
    "  </NewChild>\n"
    "</QxCanvasLayout-1>\n";

// The root the layout fills; like the product's panels it colours its children from the palette.
class PicturePanel : public Window {
public:
    explicit PicturePanel(Frame* frame) : Window(frame, nullptr, "Picture")
    {
        SetBounds(0, 0, kWidth, kHeight);
        SetLayoutKey("Picture");
    }
    void OnPaletteChanged() override
    {
        Colour("Panel", "DialogBackgroundColor");
        Colour("Panel/Rule", "DialogForegroundColor");
        Colour("Panel/Title", "TextColor");
        Colour("Panel/Value", "AlertTextColor");
        Colour("Panel/Notes", "PelluxLightGrey");
    }

private:
    void Colour(const std::string& path, const char* entry)
    {
        Window* window = this;
        std::size_t start = 0;
        while (window != nullptr && start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            window = window->FindChild(String(path.substr(start, slash - start)));
            start = slash + 1;
        }
        const std::optional<uint32_t> color = GetPaletteColor(entry);
        if (window == nullptr || !color)
            return;
        window->SetColorProperty(*color);
        window->SetAlpha(static_cast<uint8_t>(*color >> 24));
    }
};

// Straight 0xAARRGGBB pixels, row by row.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The smallest rectangle around the pixels inside `area` that differ from `ground`; empty when
    // none does.
    Rect Ink(const Rect& area, uint32_t ground) const
    {
        Rect ink(area.x2 + 1, area.x1 - 1, area.y2 + 1, area.y1 - 1);
        for (int32_t y = area.y1; y <= area.y2; ++y) {
            for (int32_t x = area.x1; x <= area.x2; ++x) {
                if (At(x, y) == ground)
                    continue;
                ink = Rect(std::min(ink.x1, x), std::max(ink.x2, x), std::min(ink.y1, y), std::max(ink.y2, y));
            }
        }
        return ink.x1 > ink.x2 ? Rect() : ink;
    }
    bool Contains(const Rect& area, uint32_t color) const
    {
        for (int32_t y = area.y1; y <= area.y2; ++y) {
            for (int32_t x = area.x1; x <= area.x2; ++x) {
                if (At(x, y) == color)
                    return true;
            }
        }
        return false;
    }
};

std::optional<Picture> ReadPng(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return std::nullopt;
    png.format = PNG_FORMAT_BGRA;
    Picture picture;
    picture.width = static_cast<int32_t>(png.width);
    picture.height = static_cast<int32_t>(png.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(png) / 4);
    if (png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr) == 0)
        return std::nullopt;
    return picture;
}

// The canvas as the component main window will set it up: the product palette installed and the
// layout widget catalogue registered before any window is made; the layouts in an archive of
// their own.
struct PictureCanvas {
    TestSupport::MemoryArchive archive{{{"UI/Layouts/Picture.layout", kLayout}}};
    Canvas canvas{"UI/Layouts"};

    PictureCanvas()
    {
        canvas.SetResourceArchive(archive.archive);
        canvas.SetPalette(std::make_shared<PelluxPalette>());
        RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    }

    // The panel in the frame, laid out from its file and coloured from the palette.
    std::unique_ptr<PicturePanel> Fill(Frame* frame)
    {
        auto root = std::make_unique<PicturePanel>(frame);
        EXPECT_TRUE(root->ReloadLayout());
        canvas.UpdatePaletteColors();
        return root;
    }
};

// What both presentations must show, checked on the picture as read back.
void ExpectThePicture(const Picture& picture, Font& font)
{
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    EXPECT_EQ(picture.At(5, 5), kFrameBackground) << "outside the panel";
    EXPECT_NE(picture.At(kPanel.x1, kPanel.y1), kPanelColor) << "the rounded corner";
    EXPECT_EQ(picture.At(kPanel.x1, 100), kPanelColor) << "the panel's left edge";
    EXPECT_EQ(picture.At(200, kPanel.y2 - 2), kPanelColor);

    EXPECT_EQ(picture.Ink(kRule, kPanelColor), kRule);
    for (const int32_t x : {kRule.x1, 200, kRule.x2})
        EXPECT_EQ(picture.At(x, kRule.y1), kRuleColor) << x;
    EXPECT_EQ(picture.At(kRule.x1 - 1, kRule.y1), kPanelColor);
    EXPECT_EQ(picture.At(kRule.x2 + 1, kRule.y1), kPanelColor);

    // Left-aligned, the title's ink starts at its label's left edge; right-aligned, the value's
    // ends at its label's right edge, the text's advance from it.
    const Rect title = picture.Ink(kTitle, kPanelColor);
    ASSERT_FALSE(title.IsEmpty());
    EXPECT_LE(title.x1, kTitle.x1 + 2);
    EXPECT_GT(title.Width(), font.GetStringWidth("Stereo Imager", 1) - 4);
    EXPECT_TRUE(picture.Contains(title, kTitleColor)) << "fully covered pixels in the text colour";

    const Rect value = picture.Ink(kValue, kPanelColor);
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_GE(value.x2, kValue.x2 - 2);
    EXPECT_GE(value.x1, kValue.x2 + 1 - font.GetStringWidth("100 %", 1) - 1);
    EXPECT_TRUE(picture.Contains(value, kValueColor));

    // The multi-line text's two lines, one line height apart, each starting at the left edge.
    const int32_t lineHeight = font.GetHeight();
    const Rect first = picture.Ink(Rect(kNotes.x1, kNotes.x2, kNotes.y1, kNotes.y1 + lineHeight - 1), kPanelColor);
    const Rect second =
        picture.Ink(Rect(kNotes.x1, kNotes.x2, kNotes.y1 + lineHeight, kNotes.y1 + 2 * lineHeight - 1), kPanelColor);
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_LE(first.x1, kNotes.x1 + 2);
    EXPECT_LE(second.x1, kNotes.x1 + 2);
    EXPECT_GT(second.Width(), first.Width()) << "\"Spread across the field\" is the wider line";
    EXPECT_TRUE(picture.Contains(first, kNotesColor));
    EXPECT_TRUE(picture.Ink(Rect(kNotes.x1, kNotes.x2, kNotes.y1 + 2 * lineHeight, kNotes.y2), kPanelColor).IsEmpty());

    // Nothing else is drawn over the panel.
    const Rect interior(kPanel.x1 + 6, kPanel.x2 - 6, kPanel.y1 + 6, kPanel.y2 - 6);
    int stray = 0;
    for (int32_t y = interior.y1; y <= interior.y2; ++y) {
        for (int32_t x = interior.x1; x <= interior.x2; ++x) {
            const Point p(x, y);
            if (!kRule.Contains(p) && !kTitle.Contains(p) && !kValue.Contains(p) && !kNotes.Contains(p) &&
                picture.At(x, y) != kPanelColor)
                ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
}

// Set QX_KEEP_PICTURES to a folder to keep the PNG for a look.
void Keep(const std::string& path, const char* name)
{
    if (const char* folder = std::getenv("QX_KEEP_PICTURES")) {
        std::error_code ignored;
        std::filesystem::copy_file(path, std::filesystem::path(folder) / name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
}

TEST(PaletteTextPicture, TheHeadlessHostWindowPresentsThePanelInThePaletteColours)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "an X server shows the host window instead";
    auto registry = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings("SOFTWARE/QxTest/PaletteTextPicture", registry);
    PictureCanvas scene;
    auto host = TestSupport::OpenPopupHostWindow(scene.canvas, settings, Rect(0, kWidth - 1, 0, kHeight - 1), 1,
                                                 kFrameBackground);
    {
        const std::unique_ptr<PicturePanel> root = scene.Fill(host->GetFrame());
        Win::PumpMessages();

        const TestSupport::ScratchFolder folder("qx-picture");
        const std::string path = folder.File("palette-text.png").string();
        ASSERT_EQ(host->WritePresentedImage(path.c_str()), std::nullopt);
        Keep(path, "palette-text.png");
        const std::optional<Picture> picture = ReadPng(path);
        ASSERT_TRUE(picture);
        ExpectThePicture(*picture, *scene.canvas.GetFont());
    }
    host.reset();
    Win::PumpMessages();
}

// Under an X server the same host window, now inside the host's X11 window, shows exactly the
// pixels its frame paints (the frame's background, then its windows): read back from the server,
// they pass the same checks.
TEST(X11PaletteTextPicture, TheHostsWindowShowsWhatTheFramePaints)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(kWidth + 40, kHeight + 40));
    const auto settle = [] { TestSupport::SettleX11(); };
    {
        auto registry = std::make_shared<TestSupport::FakeRegistry>();
        Util::ConfigFile settings("SOFTWARE/QxTest/PaletteTextPictureOnX11", registry);
        PictureCanvas scene;
        std::unique_ptr<Native::HostWindowWindows> host(static_cast<Native::HostWindowWindows*>(
            Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&scene.canvas, "Main", nullptr, &settings)));
        host->GetFrame()->SetBackground(kFrameBackground, true);
        host->GetFrame()->SetPaintEnabled(true);
        std::unique_ptr<PicturePanel> root = scene.Fill(host->GetFrame());
        host->OpenAt(parent.Handle(), nullptr, "Editor", Rect(0, kWidth - 1, 0, kHeight - 1), true,
                     Native::HostWindowOptions(), false);
        ASSERT_NE(host->GetNativeHandle(), nullptr);
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);
        settle();
        host->RequestUpdate();
        settle();

        OffscreenMemoryDrawContext painted("Picture");
        painted.Resize(Size(kWidth, kHeight), 1);
        painted.DrawRect(Rect(0, kWidth - 1, 0, kHeight - 1), DrawContext::kFill, kFrameBackground, 255);
        Window::PaintChild(painted, root.get());
        const std::shared_ptr<Native::DIBSection> expected = painted.GetDIBSection();
        ASSERT_NE(expected, nullptr);
        const std::vector<uint32_t> shown = X11Client::Capture(x, kWidth, kHeight);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth) * kHeight);
        Picture picture{kWidth, kHeight, {}};
        int differing = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t px = 0; px < kWidth; ++px) {
                const uint32_t rgb = shown[static_cast<std::size_t>(y) * kWidth + px];
                picture.pixels.push_back(0xFF000000u | rgb);
                if (rgb != (expected->pixels[static_cast<std::ptrdiff_t>(y) * expected->stride + px] & 0xFFFFFFu))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
        ExpectThePicture(picture, *scene.canvas.GetFont());
        root.reset();
        host.reset();
    }
}

}  // namespace
}  // namespace UI
