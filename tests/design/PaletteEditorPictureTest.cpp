/*
 * Opens the palette editor through a canvas, edits one colour and compares what the windows show
 * with what the palette and the settings store hold. The first fixture posts window messages,
 * moves a hand-driven clock and reads the presented images; the second needs an X display and
 * reads pixels back through a second X client. Input goes through a queue, so an effect can be
 * checked after the helpers have pumped it or the X server has settled. Both fixtures put a fake
 * registry in place before the canvas is built and tear down in the order window, canvas,
 * registry. The pictures written on the way are there to be looked at and are not compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ResourceArchive.h"
#include "design/ColorPicker.h"
#include "design/ColorPickerGradient.h"
#include "platform/registry/Registry.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/ScreenPixel.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "design/PaletteEditor.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PNGWriter.h"

// The palette editor as a designer reaches it: opened by the canvas over a main window whose panel
// takes its colour from the palette, driven by posted clicks and a drag on the picker, and seen in
// the images the three windows present.
namespace {

using UI::Rect;

// Passed to the main window as its background; it shows wherever the panel does not cover the
// window.
constexpr uint32_t kBackground = 0xFF102030u;

// Packs a point given relative to a window into the client coordinates a mouse message carries: a
// window at (20, 40) with offset (80, 9) gives (100, 49). No display scale is applied, so the
// tests post their clicks while the window is still at scale 1.
Win::LPARAM At(const UI::Window& window, int32_t dx, int32_t dy)
{
    const UI::Point p = window.GetFramePosition();
    return Win::MAKELPARAM(p.x + dx, p.y + dy);
}

// Reads one pixel of the image a host last presented. The alpha byte is forced to 0xFF on every
// pixel read, so a return of 0 can mean nothing but a missing image or a point past the right or
// bottom edge. Coordinates are expected to start at zero. Expected colours need the same forced
// alpha before they are compared.
uint32_t Presented(const UI::Native::HostWindow* host, int32_t x, int32_t y)
{
    const auto* windows = dynamic_cast<const UI::Native::HostWindowWindows*>(host);
    const UI::Native::DIBSection* image = windows != nullptr ? windows->GetPresentedImage() : nullptr;
    if (image == nullptr || x >= image->width || y >= image->height)
        return 0;
    // Rows lie stride pixels apart, which need not equal the width, so the row offset is taken
    // from stride.
    return image->pixels[y * image->stride + x] | 0xFF000000u;
}

// The assertions here end this helper and not the calling test: a picture that can't be written
// fails the test, but its later checks still run.
void WritePicture(UI::Native::HostWindow* host, const char* name)
{
    auto* windows = dynamic_cast<UI::Native::HostWindowWindows*>(host);
    ASSERT_NE(windows, nullptr);
    const std::filesystem::path png = TestSupport::PictureFolder() / name;
    // The returned optional carries a value on failure, so an empty one is the success case.
    ASSERT_EQ(windows->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

// What the X server shows of the host window, read back by the second client.
void WriteX11Picture(UI::Native::HostWindow* host, const char* name)
{
    const X11Client::WindowId id = Win::X11WindowOf(host->GetNativeHandle());
    const Rect client = host->GetClientRect();
    const auto width = static_cast<int32_t>(client.Width());
    const auto height = static_cast<int32_t>(client.Height());
    // The capture is one flat run of pixels, row after row, without padding between the rows.
    const std::vector<uint32_t> shown = X11Client::Capture(id, width, height);
    // Guards the loop below, which indexes the capture up to width * height - 1; a failed or short
    // capture must not get that far.
    ASSERT_EQ(shown.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    UI::Native::DIBSection image;
    image.Create(UI::Size(width, height), 1.0f);
    ASSERT_NE(image.pixels, nullptr);
    for (int32_t y = 0; y < height; ++y) {
        // The two buffers are indexed differently: the image by its stride, the capture by the
        // plain width. The capture's alpha byte is not relied on, so each pixel is made opaque
        // before it is written.
        for (int32_t x = 0; x < width; ++x)
            image.pixels[y * image.stride + x] = 0xFF000000u | shown[static_cast<size_t>(y * width + x)];
    }
    const std::filesystem::path png = TestSupport::PictureFolder() / name;
    ASSERT_EQ(UI::Native::WritePNG(image, String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

// Sets up a main window with a panel whose fill is named by a palette entry rather than given as a
// number, so a changed entry becomes visible there once the window repaints. The editor is left
// for each test to open.
class PaletteEditorPicture : public ::testing::Test {
protected:
    PaletteEditorPicture()
    {
        Win::ResetInputState();
        // Has to come before the canvas is built: a canvas with a name keeps its settings in the
        // current user's registry, and the test later reads the saved palette back from registry_.
        Registry::SetCurrentUser(registry_);
        canvas_ = std::make_unique<UI::Canvas>("QXPALPICTURE", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}},
                                               &archive_);
        canvas_->SetPalette(std::make_shared<UI::PelluxPalette>());
        // A Rect takes left, right, top, bottom with both ends included, so this client area is
        // 300 x 200 pixels.
        main_ = TestSupport::OpenPopupHostWindow(*canvas_, settings_, Rect(0, 299, 0, 199), 1, kBackground);
        auto* const root = new UI::Window(main_->GetFrame(), nullptr, "Main");
        main_->GetFrame()->SetRootWindow(root);
        // Covers x 20 to 219 and y 20 to 119 of the main window. The tests sample (100, 80), which
        // is inside the panel and well below the caption that starts 10 pixels from its top.
        panel_ = new UI::Box(main_->GetFrame(), root, "Panel", UI::Box::kFilled, {}, Rect(20, 219, 20, 119),
                             String("DialogBackgroundColor"));
        new UI::Text(main_->GetFrame(), panel_, "Caption", "Dialog background", std::nullopt, 4, UI::Point(10, 10),
                     0xFF000000u);
        canvas_->SetMainFrame(main_->GetFrame());
        // Lets the first paint happen, so that an image is there before a test reads a pixel.
        Win::PumpMessages();
    }
    // The window goes before the canvas it was created on, and the messages left by both are
    // pumped while the fake registry is still the current one.
    ~PaletteEditorPicture() override
    {
        main_.reset();
        canvas_.reset();
        Win::PumpMessages();
        Registry::SetCurrentUser(nullptr);
        Win::ResetInputState();
    }

    // Pumps right after posting, so when this returns the message has been handled and its effects
    // can be checked.
    static void Post(UI::Native::HostWindow* host, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        Win::PostMessageW(host->GetNativeHandle(), message, wParam, lParam);
        Win::PumpMessages();
    }
    // The button state in a mouse message tells what is held after the event, which is why the
    // press carries MK_LBUTTON and the release carries 0.
    static void Click(UI::Native::HostWindow* host, const UI::Window& window, int32_t dx, int32_t dy)
    {
        Post(host, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(window, dx, dy));
        Post(host, Win::WM_LBUTTONUP, 0, At(window, dx, dy));
    }
    // Moves time on by exactly one refresh interval. The order matters: the clock first so that
    // the timer is due, then the timer queue, then the pump for the messages and paints that the
    // timer caused.
    void Tick()
    {
        clock_.Advance(UI::PaletteEditor::kRefreshIntervalMs);
        Win::FlushTimerQueue();
        Win::PumpMessages();
    }

    TestSupport::ManualTickCount clock_{5000};
    // Refers to clock_, so it is declared after it and is gone before the clock is destroyed.
    Win::ScopedTickClock installed_{clock_};
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{UI::Canvas::kSettingsKey, registry_};
    // The canvas gets a pointer to this archive, so it is declared before canvas_ and outlives it.
    Util::ResourceArchive archive_;
    std::unique_ptr<UI::Canvas> canvas_;
    std::unique_ptr<UI::Native::HostWindowWindows> main_;
    UI::Box* panel_ = nullptr;
};

TEST_F(PaletteEditorPicture, APickerDragRecoloursTheMainWindowWithinOneTickAndSaveKeepsIt)
{
    const uint32_t original = canvas_->GetPalette()->GetColor("DialogBackgroundColor").value();
    // The palette value is made opaque here because Presented reports each pixel with full alpha.
    EXPECT_EQ(Presented(main_.get(), 100, 80), original | 0xFF000000u);

    ASSERT_TRUE(canvas_->ShowPaletteEditor(nullptr));
    UI::Native::HostWindow* const editorHost = canvas_->GetPaletteEditorHostWindow();
    // The editor is itself the root window of its host's frame, so the cast also proves which
    // window the canvas opened.
    auto* const editor = dynamic_cast<UI::PaletteEditor*>(editorHost->GetFrame()->GetRootWindow());
    ASSERT_NE(editor, nullptr);
    UI::Native::HostWindow* const pickerHost = editor->GetColorPickerHostWindow();
    ASSERT_NE(pickerHost, nullptr);
    EXPECT_GT(editor->GetList()->GetItemCount(), 200u);

    editor->GetSearchField()->SetText("DialogBackground");
    // Setting the text does not filter by itself; the commit signal runs the search. Narrowing the
    // list of more than 200 rows brings the wanted row into view, which the posted click below
    // needs because it aims at real coordinates.
    editor->GetSearchField()->editCommitted.Emit();
    const std::optional<uint32_t> index = editor->GetList()->FindItem("DialogBackgroundColor");
    ASSERT_TRUE(index);
    Click(editorHost, *editor->GetList()->GetItem(*index), 80, 9);
    ASSERT_TRUE(editor->IsRowSelected("DialogBackgroundColor"));
    Click(editorHost, *editor->FindChild("Color Set PushButton"), 30, 10);
    ASSERT_TRUE(pickerHost->IsVisible());
    UI::ColorPicker* const picker = editor->GetColorPicker();
    // Selecting the row has already handed its colour to the picker; opening the picker must not
    // alter it.
    EXPECT_EQ(picker->GetColor(), original);

    // The red slider, shown in "Sliders", dragged from its left end to its right end.
    picker->GetControlModeComboBox()->CommitSelection(UI::ColorPicker::kSliders);
    Win::PumpMessages();
    UI::RGBASlider* const red = picker->GetChannelSlider(0);
    Post(pickerHost, Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, At(*red, 0, 9));
    Post(pickerHost, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, At(*red, red->GetWidth() / 2, 9));
    // Goes 30 pixels past the slider's right end. The drag has to stay with the slider out there
    // and stop at the top value, 255.
    Post(pickerHost, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, At(*red, red->GetWidth() + 30, 9));
    Post(pickerHost, Win::WM_LBUTTONUP, 0, At(*red, red->GetWidth() + 30, 9));
    // The mask clears the red byte and the OR sets it to 0xFF: an original of 0xFF203040 would
    // become 0xFFFF3040. Alpha, green and blue have to come through the drag unchanged.
    const uint32_t edited = (original & 0xFF00FFFFu) | 0x00FF0000u;
    EXPECT_EQ(picker->GetColor(), edited);
    EXPECT_EQ(canvas_->GetPalette()->GetColor("DialogBackgroundColor"), edited);

    // The main window shows the palette's new colour at the editor's next tick, not before.
    EXPECT_EQ(Presented(main_.get(), 100, 80), original | 0xFF000000u);
    Tick();
    EXPECT_EQ(Presented(main_.get(), 100, 80), edited | 0xFF000000u);
    // Point (3, 3) lies in the margin left of and above the list, where nothing but the editor's
    // own background is painted.
    EXPECT_EQ(Presented(editorHost, 3, 3), UI::PaletteEditor::kBackground);

    WritePicture(editorHost, "palette-editor.png");
    WritePicture(pickerHost, "palette-editor-picker.png");
    WritePicture(main_.get(), "palette-editor-main.png");

    // Save goes to the settings store; after another edit, Load brings the saved colour back.
    Click(editorHost, *editor->FindChild("Save PushButton"), 30, 10);
    // A second ConfigFile over the same registry, so the checks read what was really stored and
    // not something the editor keeps in memory.
    const Util::ConfigFile store(UI::Canvas::kSettingsKey, registry_);
    EXPECT_TRUE(store.GetBool("Palette/CustomPaletteEnable", false));
    // Red is 0xFF after the drag and is therefore spelled out; the lower 16 bits supply green and
    // blue as four hex digits. An opaque colour is stored without an alpha suffix.
    EXPECT_EQ(store.GetString("Palette/Color.DialogBackgroundColor", ""),
              String("#FF%1").Arg((edited & 0xFFFFu), 16, 4));
    uint32_t black = 0xFF000000u;
    // Stands for a change by the user in the picker. The row is still selected, so the palette
    // turns black and the Load that follows has something to undo.
    picker->UserColorChanged.Emit(black);
    Click(editorHost, *editor->FindChild("Load PushButton"), 30, 10);
    EXPECT_EQ(canvas_->GetPalette()->GetColor("DialogBackgroundColor"), edited);
    // No Tick comes between the click and this check, so the repaint must have been caused by Load
    // itself.
    EXPECT_EQ(Presented(main_.get(), 100, 80), edited | 0xFF000000u) << "Load refreshes at once";
    // The index is looked up afresh after the load, so the check doesn't depend on rows keeping
    // their place.
    const std::optional<uint32_t> loadedRow = editor->GetList()->FindItem("DialogBackgroundColor");
    ASSERT_TRUE(loadedRow);
    EXPECT_EQ(editor->GetList()->GetItem(*loadedRow)->GetShownText(),
              String("DialogBackgroundColor: 0x%1").Arg(edited & 0xFFFFFFu, 16, 6))
        << "the row shows what was loaded";

    // Colour and alpha rows together: swatches beside the colours, value cells in the alpha rows.
    editor->GetSearchField()->SetText("Dialog");
    editor->GetSearchField()->editCommitted.Emit();
    Win::PumpMessages();
    const std::optional<uint32_t> alphaRow = editor->GetList()->FindItem("DialogTextAlpha");
    ASSERT_TRUE(alphaRow);
    ASSERT_NE(editor->GetList()->GetItem(*alphaRow)->GetValueCell().window, nullptr);
    WritePicture(editorHost, "palette-editor-dialog.png");
}

// The picker's window as the palette editor shows it, in both display modes, at display scale 1
// and 2 (the window twice as many pixels for the same 400 x 300 picker).
TEST_F(PaletteEditorPicture, ThePickerShowsItsFieldOrItsSlidersAtBothScales)
{
    ASSERT_TRUE(canvas_->ShowPaletteEditor(nullptr));
    UI::Native::HostWindow* const editorHost = canvas_->GetPaletteEditorHostWindow();
    auto* const editor = dynamic_cast<UI::PaletteEditor*>(editorHost->GetFrame()->GetRootWindow());
    ASSERT_NE(editor, nullptr);
    editor->GetSearchField()->SetText("DialogBackground");
    editor->GetSearchField()->editCommitted.Emit();
    editor->GetList()->ClickItem(*editor->GetList()->FindItem("DialogBackgroundColor"));
    // Clicks while the window is still at scale 1, as the click helper does no scaling.
    Click(editorHost, *editor->FindChild("Color Set PushButton"), 30, 10);
    auto* const pickerHost = dynamic_cast<UI::Native::HostWindowWindows*>(editor->GetColorPickerHostWindow());
    ASSERT_NE(pickerHost, nullptr);
    ASSERT_TRUE(pickerHost->IsVisible());
    UI::ColorPicker* const picker = editor->GetColorPicker();
    // Alpha 0xC0 lets about a quarter of the checkerboard through, so the swatch check below looks
    // at a real blend.
    picker->SetColor(0xC04080E0u);

    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        if (scale != 1.0f) {
            const Rect outer = pickerHost->GetWindowRect();
            const Rect client = pickerHost->GetClientRect();
            // What the window frame adds around the client area. It is added back after scaling,
            // so that the client area alone doubles, from 400 x 300 to 800 x 600 pixels, and the
            // frame keeps its size.
            const int32_t frameWidth = static_cast<int32_t>(outer.Width() - client.Width());
            const int32_t frameHeight = static_cast<int32_t>(outer.Height() - client.Height());
            pickerHost->SetBounds(outer.x1, outer.y1,
                                  static_cast<int32_t>(UI::ColorPicker::kWidth * scale) + frameWidth,
                                  static_cast<int32_t>(UI::ColorPicker::kHeight * scale) + frameHeight);
            pickerHost->SetDisplayScale(scale);
        }
        for (const unsigned int mode : {UI::ColorPicker::kGradient, UI::ColorPicker::kSliders}) {
            picker->GetControlModeComboBox()->CommitSelection(mode);
            Win::PumpMessages();
            // Layout units stay the same at both scales; it is the pixel image that grows, as the
            // width check further down shows.
            EXPECT_EQ(picker->GetWidth(), UI::ColorPicker::kWidth);
            EXPECT_EQ(picker->GetHeight(), UI::ColorPicker::kHeight);
            // Fetched after the pump in every round, so that it is the image of the mode just
            // chosen.
            const UI::Native::DIBSection* const image = pickerHost->GetPresentedImage();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width, static_cast<int32_t>(UI::ColorPicker::kWidth * scale));
            // The swatch: the colour over the checkerboard, never the bare checker grey.
            const UI::Point box = picker->GetColorBox()->GetFramePosition();
            // Turns a point in picker units into a pixel of the scaled image: (10, 20) is pixel
            // (10, 20) at scale 1 and (20, 40) at scale 2. Alpha is forced as in Presented.
            const auto presented = [&](int32_t x, int32_t y) {
                return image
                           ->pixels[static_cast<int32_t>(y * scale) * image->stride + static_cast<int32_t>(x * scale)] |
                       0xFF000000u;
            };
            EXPECT_NE(presented(box.x + 1, box.y + 1), 0xFF646464u);
            // The field's top-right corner: the full colour of the hue; the sliders hide the field.
            const UI::Point field = picker->GetField()->GetFramePosition();
            // The last column of the field, 20 units down. The same point is sampled in both
            // modes: it shows the gradient in one and the bare background in the other, which
            // proves that the sliders mode really hides the field.
            const uint32_t corner = presented(field.x + picker->GetField()->GetWidth() - 1, field.y + 20);
            if (mode == UI::ColorPicker::kGradient)
                EXPECT_NE(corner, UI::ColorPicker::kBackgroundColor);
            else
                EXPECT_EQ(corner, UI::ColorPicker::kBackgroundColor);
            // Gives four files, from color-picker-gradient-x1.png to color-picker-sliders-x2.png.
            // The temporary string behind c_str() lives until the end of this statement, which
            // covers the whole call.
            WritePicture(pickerHost, String("color-picker-%1-x%2.png")
                                         .Arg(mode == UI::ColorPicker::kGradient ? "gradient" : "sliders")
                                         .Arg(static_cast<int32_t>(scale))
                                         .Bytes()
                                         .c_str());
        }
    }
}

// Under X11: the editor and its picker are X11 windows of their own, and a grab drag that a second
// client sends reads the screen where the pointer is, over a host's window painted in one colour.
class X11PaletteEditor : public ::testing::Test {
protected:
    // Opaque on purpose: a grabbed pixel is stored with full alpha, so the palette entry can be
    // compared with this value directly.
    static constexpr uint32_t kPainted = 0xFF3366CCu;
    // Above the editor's default place at (100, 100).
    static constexpr int32_t kStripHeight = 90;

    void SetUp() override
    {
        // Comes first, so that without a display nothing else is built. TearDown still runs after
        // a skip; its resets do nothing on pointers that were never set.
        if (!parent_.Open(800, kStripHeight))
            GTEST_SKIP() << "no X display";
        Registry::SetCurrentUser(registry_);
        canvas_ =
            std::make_unique<UI::Canvas>("QXPALX11", 2000, "UI/Layout", UI::LayoutCacheSettings{false, {}}, &archive_);
        canvas_->SetPalette(std::make_shared<UI::PelluxPalette>());
        main_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas_.get(), "Main", nullptr, nullptr)));
        // Fills the whole strip, x 0 to 799 and y 0 to 89, so that each screen point in it has the
        // painted colour.
        auto* const root = new UI::Box(main_->GetFrame(), nullptr, "Painted", UI::Box::kFilled, kPainted,
                                       Rect(0, 799, 0, kStripHeight - 1));
        main_->GetFrame()->SetRootWindow(root);
        main_->GetFrame()->SetPaintEnabled(true);
        main_->OpenAt(parent_.Handle(), nullptr, "Main", Rect(0, 799, 0, kStripHeight - 1), true,
                      UI::Native::HostWindowOptions(), false);
        canvas_->SetMainFrame(main_->GetFrame());
        TestSupport::SettleX11(3);
    }
    // Same order as in the other fixture: the window, then its canvas, then the fake registry.
    void TearDown() override
    {
        main_.reset();
        canvas_.reset();
        Win::PumpMessages();
        Registry::SetCurrentUser(nullptr);
    }

    // The main window is opened inside this parent, so the parent is declared first and destroyed
    // last.
    TestSupport::X11Parent parent_;
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ResourceArchive archive_;
    std::unique_ptr<UI::Canvas> canvas_;
    std::unique_ptr<UI::Native::HostWindowWindows> main_;
};

TEST_F(X11PaletteEditor, AGrabDragOverTheScreenSetsTheSelectedEntriesToThePixel)
{
    uint32_t onScreen = 0;
    // Checks the ground for the drag: the screen must really show the strip at (300, 40). A screen
    // pixel comes without alpha, hence the masked comparison with 0x3366CC.
    ASSERT_TRUE(Win::GetScreenPixel(300, 40, &onScreen));
    ASSERT_EQ(onScreen, kPainted & 0xFFFFFFu) << "the root window shows the host's painted window";

    ASSERT_TRUE(canvas_->ShowPaletteEditor(nullptr));
    UI::Native::HostWindow* const editorHost = canvas_->GetPaletteEditorHostWindow();
    auto* const editor = dynamic_cast<UI::PaletteEditor*>(editorHost->GetFrame()->GetRootWindow());
    ASSERT_NE(editor, nullptr);
    const X11Client::WindowId editorId = Win::X11WindowOf(editorHost->GetNativeHandle());
    ASSERT_NE(editorId, 0u);
    editor->GetSearchField()->SetText("DialogBackground");
    editor->GetSearchField()->editCommitted.Emit();
    editor->GetList()->ClickItem(*editor->GetList()->FindItem("DialogBackgroundColor"));
    editor->EditSelectedColor();
    const X11Client::WindowId pickerId = Win::X11WindowOf(editor->GetColorPickerHostWindow()->GetNativeHandle());
    ASSERT_NE(pickerId, 0u);
    // Different ids prove that the picker is not drawn inside the editor's window.
    EXPECT_NE(pickerId, editorId);
    TestSupport::SettleX11(3);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(pickerId, attributes));
    EXPECT_TRUE(attributes.viewable);
    EXPECT_EQ(attributes.width, UI::ColorPicker::kWidth);
    // The picker's own window shows the picker: its grey, and the red channel's gradient.
    const std::vector<uint32_t> pickerShown = X11Client::Capture(pickerId, attributes.width, attributes.height);
    ASSERT_EQ(pickerShown.size(), static_cast<size_t>(attributes.width) * static_cast<size_t>(attributes.height));
    // Pixel (3, 3) of the flat capture sits at index 3 * width + 3. Captured pixels have no alpha,
    // so the expected grey is masked too.
    EXPECT_EQ(pickerShown[3 * static_cast<size_t>(attributes.width) + 3], UI::PaletteEditor::kBackground & 0xFFFFFFu);
    WriteX11Picture(editor->GetColorPickerHostWindow(), "x11-palette-editor-picker.png");

    // Press on "Grab color", move over the painted strip, release.
    const UI::Window& grab = *editor->FindChild("Color Grab PushButton");
    const UI::Point at = grab.GetFramePosition();
    // Only the press is sent here. The button acts on the press and not on the release, so the
    // drag is already running while the mouse button is held.
    X11Client::SendButton(editorId, true, 1, at.x + 20, at.y + 10, 0, 0);
    TestSupport::SettleX11(2);
    ASSERT_EQ(editor->GetEyedropperMode(), UI::PaletteEditor::Grab);
    // The two pairs name one point, relative to the editor and to the screen: with the editor at
    // (100, 100), (200, -60) is (300, 40). The point lies above the editor, so the editor must go
    // on receiving motion outside its own window.
    X11Client::SendMotion(editorId, 200, -60, 300, 40);
    TestSupport::SettleX11(2);
    EXPECT_EQ(canvas_->GetPalette()->GetColor("DialogBackgroundColor"), kPainted);
    EXPECT_EQ(editor->GetColorPicker()->GetColor(), kPainted);
    EXPECT_EQ(dynamic_cast<UI::Text*>(editor->FindChild("Eyedropper Color Text"))->GetText(), String("0x3366CC"));
    TestSupport::SettleX11(2);
    WriteX11Picture(editorHost, "x11-palette-editor.png");
    // Releases at the point of the last motion; the release ends the grab mode.
    X11Client::SendButton(editorId, false, 1, 200, -60, 300, 40);
    TestSupport::SettleX11(2);
    EXPECT_EQ(editor->GetEyedropperMode(), UI::PaletteEditor::None);
}

}  // namespace
