/*
 * Loads one in-memory layout into real host windows and checks the pixels that come out. The first
 * fixture opens a popup host, adds labels made in code and reads the host's presented image, which
 * is also written out as a PNG to look at. The second puts the host inside an X11 parent and reads
 * pixels back from the server, and is skipped where there is no display. In both, messages or the
 * server have to be worked through before pixels are read. Text is judged by whether pixels differ
 * from the colour behind it, so the tests do not depend on exact glyph shapes.
 */
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/graphics/Font.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using UI::Rect;

// The box and line colours are repeated as text in the layout below, so a change here has to be
// made there too.
constexpr uint32_t kBackground = 0xFF13161Au;
constexpr uint32_t kBoxColor = 0xFF2A3038u;
constexpr uint32_t kLineColor = 0xFF566068u;
constexpr uint32_t kLabelBackground = 0xFF803020u;

std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" + body + "</QxCanvasLayout-1>\n";
}

// The value goes into the attribute as it is, without XML escaping, so it must not contain quotes,
// ampersands or angle brackets.
std::string Property(const char* name, const char* type, const std::string& value)
{
    return std::string("<Property Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />";
}

// A box, a line, a title label and a multi-line text.
TestSupport::MemoryArchive::Members LabelsLayout()
{
    // The path has to fit the canvas's folder, UI/Layouts, plus the name Labels that the tests
    // load. The title has no width or height and so takes the size of its text. The help text
    // carries a raw line feed inside its attribute, and the check for a separate last line depends
    // on that surviving the parser.
    return {{"UI/Layouts/Labels.layout",
             Document("<NewChild Name=\"Panel Box\" Type=\"Box\" X=\"10\" Y=\"10\" "
                      "Width=\"300\" Height=\"180\">" +
                      Property("Color", "Color", "2A3038") +
                      "</NewChild>"
                      "<NewChild Name=\"Rule Line\" Type=\"Line\" X=\"20\" Y=\"40\" "
                      "Width=\"280\" Height=\"1\">" +
                      Property("Color", "Color", "566068") +
                      "</NewChild>"
                      "<NewChild Name=\"Title\" Type=\"Text\" X=\"20\" Y=\"18\">" +
                      Property("Text", "String", "Stereo Width") + Property("Color", "Color", "FFD040") +
                      Property("Drop Shadow Color", "Color", "000000") +
                      "</NewChild>"
                      "<NewChild Name=\"Help\" Type=\"MultiText\" X=\"20\" Y=\"120\" "
                      "Width=\"130\" Height=\"60\">" +
                      Property("Text", "String", "Widens each band on its own\nMono") +
                      Property("Color", "Color", "A0E0A0") + "</NewChild>")}};
}

// A host window whose frame loads a layout of a box, a line, labels and a multi-line text, with a
// palette on its canvas; the labels take their colour from it.
class TextPicture : public ::testing::Test {
protected:
    // Widget types, palette and archive are all set on the canvas before the host opens and before
    // a test loads the layout that needs them.
    TextPicture()
    {
        UI::RegisterLayoutWidgetTypes(canvas_.GetWindowFactory());
        palette_->SetColor("LabelColor", 0xFFE0E4E8u);
        canvas_.SetPalette(palette_);
        canvas_.SetResourceArchive(archive_.archive);
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 319, 0, 199), 1, kBackground);
    }
    ~TextPicture() override
    {
        // The host is dropped by hand, ahead of the members, so that messages left over from
        // closing it are handled while the canvas still exists.
        host_.reset();
        Win::PumpMessages();
    }

    UI::Frame& frame() { return *host_->GetFrame(); }
    // Alpha is forced to full so that a pixel can be compared with the opaque colours above
    // whatever its top byte holds. The coordinates are not checked, and the host must already have
    // presented an image.
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }
    // Whether any pixel of the rectangle (frame coordinates) differs from the colour.
    bool Inked(const Rect& r, uint32_t plain) const
    {
        // Both ends are included. A rectangle whose right lies left of its left edge has no pixels
        // and counts as not inked.
        for (int32_t y = r.y1; y <= r.y2; ++y) {
            for (int32_t x = r.x1; x <= r.x2; ++x) {
                if (Presented(x, y) != plain)
                    return true;
            }
        }
        return false;
    }

    // The order of these members matters: the registry is handed to the settings, the archive and
    // palette to the canvas, and the host is declared last so that it is destroyed before
    // everything it was opened with.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/TextPicture", registry_};
    TestSupport::MemoryArchive archive_{LabelsLayout()};
    UI::Canvas canvas_{"UI/Layouts"};
    std::shared_ptr<UI::Palette> palette_ = std::make_shared<UI::Palette>();
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
};

TEST_F(TextPicture, LabelsAndAMultiLineTextShowWhereTheyWereAsked)
{
    // Lives on the stack, so it is gone before the fixture's destructor drops the host and its
    // frame.
    UI::Window main(&frame(), nullptr, "Main");
    main.SetBounds(0, 0, 320, 200);
    ASSERT_TRUE(main.LoadLayout("Labels"));
    auto* title = dynamic_cast<UI::Text*>(main.FindChild("Title"));
    auto* help = dynamic_cast<UI::MultiText*>(main.FindChild("Help"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(help, nullptr);

    // Labels in code: one per alignment in a fixed width, a background, an elided one.
    const char* alignments[] = {"Left", "Center", "Right"};
    UI::Text* aligned[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The explicit colour is left empty and a palette name is given instead, so the colour
        // checked later can come from the palette alone. Rows are 18 apart and 16 high, so the
        // labels do not overlap.
        aligned[i] = new UI::Text(&frame(), &main, String("Aligned %1").Arg(i), "Gain", std::nullopt, 4,
                                  UI::Point(20, 50 + i * 18), std::nullopt, String("LabelColor"), false);
        aligned[i]->SetSize(120, 16);
        // The alignment is given as text through the property registry, so the three names are
        // tested as well as their effect.
        canvas_.GetPropertyTypeRegistry()
            .DeserializeProperty(*aligned[i], "HAlignment", UI::Text::kHAlignmentTypeName, alignments[i])
            .Emit();
        aligned[i]->SetBackgroundColor(kLabelBackground);
    }
    auto* elided = new UI::Text(&frame(), &main, "Elided", "", std::nullopt, 4, UI::Point(170, 50), 0xFFFFFFFFu,
                                std::nullopt, false);
    elided->SetSize(80, 16);
    // The label is created empty and elides the text itself, so the cut is measured by the same
    // object that will show it.
    elided->SetText(elided->ElideToWidth("A label far too long for its place", 80));
    auto* preRendered =
        new UI::Text(&frame(), &main, "Pre-rendered", "Pre-rendered", std::nullopt, 4, UI::Point(170, 80), 0xFF80C0FFu);
    preRendered->SetPreRendered(true);
    // Lets the pending paints run. Without this the image read below might not contain the labels
    // just added.
    Win::PumpMessages();

    const std::filesystem::path png = TestSupport::PictureFolder() / "text-labels.png";
    ASSERT_EQ(host_->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";

    // The palette's and the layout's colours.
    EXPECT_EQ(Presented(5, 5), kBackground);
    // The box covers 10 to 309 by 10 to 189, and this point is inside it but away from its other
    // content. The point on the line is likewise clear of the labels.
    EXPECT_EQ(Presented(305, 185), kBoxColor);
    EXPECT_EQ(Presented(200, 40), kLineColor);
    EXPECT_EQ(aligned[0]->GetColor(), 0xFFE0E4E8u) << "from the palette";

    // The title at its layout place and in its layout colour, auto-sized to its text.
    EXPECT_EQ(title->GetColor(), 0xFFFFD040u);
    EXPECT_EQ(title->GetBounds().x1, 20);
    EXPECT_EQ(title->GetWidth(), title->MeasureText("Stereo Width"));
    EXPECT_TRUE(Inked(title->GetFrameRect(), kBoxColor));
    // The strip starts two columns past the title and ends at row 30, above the line at row 40, so
    // any ink in it would be the title's.
    EXPECT_FALSE(Inked(Rect(title->GetFrameRect().x2 + 2, 300, 18, 30), kBoxColor)) << "nothing right of it";

    // Alignment within the 120 wide labels: ink starts near 0, (120 - w) / 2 and 120 - w.
    const int32_t w = aligned[0]->MeasureText("Gain");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(alignments[i]);
        const Rect r = aligned[i]->GetFrameRect();
        // If the text were 30 wide, the three starts would be 0, 45 and 90.
        const int32_t start = i == 0 ? 0 : i == 1 ? (120 - w) / 2 : 120 - w;
        // Probes a spot that must be bare background: three columns before the text when there is
        // room, otherwise the last column. With a width of 30 those are columns 119, 42 and 87.
        EXPECT_EQ(Presented(r.x1 + (start > 4 ? start - 3 : 119), r.y1 + 1), kLabelBackground | 0xFF000000u);
        EXPECT_TRUE(Inked(Rect(r.x1 + start, r.x1 + start + w - 1, r.y1, r.y2), kLabelBackground));
        // The left label has nothing before its text to check. For the others the range stops at
        // start - 2, which leaves the column next to the text untested.
        if (start > 4) {
            EXPECT_FALSE(Inked(Rect(r.x1, r.x1 + start - 2, r.y1, r.y2), kLabelBackground));
        }
    }

    // The elided label ends in its ellipsis within its width.
    EXPECT_TRUE(elided->GetText().Bytes().ends_with("\xE2\x80\xA6"));
    EXPECT_LE(elided->MeasureText(elided->GetText()), 80);
    EXPECT_TRUE(Inked(elided->GetFrameRect(), kBoxColor));
    EXPECT_NE(preRendered->GetSnapshot(), nullptr);
    EXPECT_TRUE(Inked(preRendered->GetFrameRect(), kBoxColor));

    // Two lines of the multi-line text: the first wrapped, a third after the line feed.
    ASSERT_GE(help->GetLines().size(), 3u);
    const int32_t lh = help->GetLines()[0]->GetHeight();
    for (std::size_t h = 0; h < help->GetLines().size(); ++h) {
        const UI::Text& line = *help->GetLines()[h];
        // Line bounds are relative to the multi-line text, so line h must sit at h times the
        // height of the first line, with no gap between lines. The ink check uses frame
        // coordinates instead.
        EXPECT_EQ(line.GetBounds().y1, static_cast<int32_t>(h) * lh);
        EXPECT_LE(line.GetWidth(), 130);
        EXPECT_TRUE(Inked(line.GetFrameRect(), kBoxColor)) << h;
    }
    EXPECT_EQ(help->GetLines().back()->GetText(), String("Mono"));
    EXPECT_EQ(help->GetLines()[0]->GetColor(), 0xFFA0E0A0u);
}

}  // namespace

namespace {

// The same layout in a host window inside the host's X11 window: the server shows its pixels.
class X11TextPicture : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    // Resetting a host that was never created does nothing.
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(parent_.Open(400, 300));
        UI::RegisterLayoutWidgetTypes(canvas_.GetWindowFactory());
        canvas_.SetResourceArchive(archive_.archive);
        // The smart pointer takes over the window the factory returns. The cast names the concrete
        // type so that its own members can be called.
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)));
    }
    // The host window goes before its parent.
    void TearDown() override { host_.reset(); }
    static void Settle() { TestSupport::SettleX11(); }

    TestSupport::MemoryArchive archive_{LabelsLayout()};
    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
};

TEST_F(X11TextPicture, TheLayoutsLabelsShowInARealWindow)
{
    UI::Frame& frame = *host_->GetFrame();
    // Unlike in the popup test, this window is allocated with new and becomes the frame's root
    // window, and the test does not delete it.
    auto* main = new UI::Window(&frame, nullptr, "Main");
    main->SetBounds(0, 0, 320, 200);
    ASSERT_TRUE(main->LoadLayout("Labels"));
    frame.SetRootWindow(main);
    frame.SetBackground(kBackground, true);
    frame.SetPaintEnabled(true);
    host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 319, 0, 199), true, UI::Native::HostWindowOptions(),
                  false);
    ASSERT_NE(host_->GetNativeHandle(), nullptr);
    const X11Client::WindowId x = Win::X11WindowOf(host_->GetNativeHandle());
    ASSERT_NE(x, 0u);
    // The first wait lets the new window settle on the server, then a repaint is requested, and
    // the second wait lets its pixels arrive. Reading sooner could return what was there before
    // the paint.
    Settle();
    host_->RequestUpdate();
    Settle();

    // Pixels from the server are compared as plain 24-bit colour, so the alpha byte is masked off
    // the constants.
    const uint32_t box = kBoxColor & 0xFFFFFFu;
    EXPECT_EQ(X11Client::PixelAt(x, 5, 5), kBackground & 0xFFFFFFu);
    EXPECT_EQ(X11Client::PixelAt(x, 305, 185), box);
    EXPECT_EQ(X11Client::PixelAt(x, 200, 40), kLineColor & 0xFFFFFFu);
    const UI::Window* title = main->FindChild("Title");
    ASSERT_NE(title, nullptr);
    const Rect r = title->GetFrameRect();
    int inked = 0;
    for (int32_t py = r.y1; py <= r.y2; ++py) {
        for (int32_t px = r.x1; px <= r.x2; ++px)
            inked += X11Client::PixelAt(x, px, py) != box ? 1 : 0;
    }
    // Asks for more than a few differing pixels, so a stray one cannot pass for text.
    EXPECT_GT(inked, 20) << "the title's glyphs";
    EXPECT_EQ(X11Client::PixelAt(x, r.x2 + 5, r.y1 + 5), box);
}

}  // namespace
