/*
 * Builds a small product editor and checks sampled pixels, focus and the Tab order, first in a
 * popup host window and then inside an X11 parent window. PrepareEditorCanvas fills the canvas
 * with types, palette and layout, and ProductEditor::Build then makes the windows from that layout
 * plus a threshold group made in code. Both fixtures share these two steps and differ in how the
 * window opens, how Tab arrives and where pixels are read. Registration has to come before Build,
 * because the layout names its windows by type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/skin/CorvelProperFocusIndicator.h"
#include "ui/skin/CorvelThresholdSlider.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/skin/QuendleComboBox.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/styled/PelluxControls.h"

// An editor's canvas prepared as the plug-in prepares it, with the product's types and palette: a
// layout's list of presets and product combo boxes, and a threshold slider beside where its meter
// would be.
namespace {

using UI::Point;
using UI::Rect;

// The product palette's "DialogBackgroundColor".
constexpr uint32_t kBackground = 0xFF13161Au;

// The editor's layout: the windows that layouts name by the catalogue's and the product's types.
std::string EditorLayout()
{
    // Name and type are pasted in without XML escaping, so they must hold no quotes, ampersands or
    // angle brackets.
    const auto child = [](const char* name, const char* type, int x, int y, int width, int height) {
        return std::string("<NewChild Name=\"") + name + "\" Type=\"" + type + "\" X=\"" + std::to_string(x) +
               "\" Y=\"" + std::to_string(y) + "\" Width=\"" + std::to_string(width) + "\" Height=\"" +
               std::to_string(height) + "\" />";
    };
    // Build finds these windows again by exact name, so renaming one here without changing Build
    // makes it return early.
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n" +
           child("Presets ListBox", "ListBox", 10, 10, 150, 170) +
           child("Mode ComboBox", "QuendleComboBox", 175, 10, 100, 20) +
           child("Band ComboBox", "PelluxComboBox", 175, 40, 60, 20) + "</QxCanvasLayout-1>\n";
}

// What the editor-opening step does before any window exists, then the product's palette and the
// registries that the main window runs, and the archive that holds the editor's layout.
void PrepareEditorCanvas(UI::Canvas& canvas)
{
    // The type registrations must be done before Build calls LoadLayout, which can only make
    // window types that the factory knows.
    UI::RegisterEditorTypes();
    UI::InstallProductCreatorsIntoCanvas(&canvas);
    canvas.SetPalette(std::make_shared<UI::PelluxPalette>());
    UI::RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
    UI::RegisterProductWindowTypes(canvas.GetWindowFactory());
    // Opened once for the process; the images still come from the embedded archive.
    static TestSupport::MemoryArchive layouts({{"UI/Layout/Product.layout", EditorLayout()}});
    // The archive is a function-local static, so it outlives the canvas of every test that is
    // given it. Its entry name joins the canvas's "UI/Layout" folder with the "Product" that Build
    // loads.
    canvas.SetResourceArchive(layouts.archive);
}

// The editor's windows, 340 x 200 in all: the layout's, then a threshold group made in code, since
// no layout type names it.
struct ProductEditor {
    // The threshold group is given this field's address, so the editor struct must outlive the
    // windows. Both fixtures therefore reset the host explicitly, before their members are
    // destroyed.
    Controller::FloatParamMemory level{-20.0f, {-60.0f, 0.0f}, "dB"};
    UI::Window* root = nullptr;
    bool loaded = false;
    UI::ListBox* list = nullptr;
    UI::ComboBox* combo = nullptr;
    UI::PelluxComboBox* productCombo = nullptr;
    UI::CorvelThresholdSliderGroup* threshold = nullptr;

    // The pointers kept here are for lookup only; this struct deletes no window. If one of the
    // three layout children is missing or has another type, its cast gives null and the function
    // returns early, leaving threshold null and the focus chain unset.
    void Build(UI::Frame* frame)
    {
        root = new TestSupport::FilledWindow(frame, nullptr, "Main", kBackground);
        root->SetBounds(0, 0, 340, 200);
        frame->SetRootWindow(root);
        loaded = root->LoadLayout("Product");
        list = dynamic_cast<UI::ListBox*>(root->FindChild("Presets ListBox"));
        combo = dynamic_cast<Quendle::ComboBox*>(root->FindChild("Mode ComboBox"));
        productCombo = dynamic_cast<UI::PelluxComboBox*>(root->FindChild("Band ComboBox"));
        if (list == nullptr || combo == nullptr || productCombo == nullptr)
            return;
        // Forty rows in a list 170 high would fit only at about 4 units a row, so the list has to
        // scroll. The tests need that: they sample the thumb near the top of the bar and bare
        // track near its bottom.
        for (int i = 0; i < 40; ++i)
            list->InsertItem(String("Preset %1").Arg(i + 1));
        list->SelectItem(2, false);
        combo->SetItemNames({"Velvet", "Haas"});
        combo->SetSelection(0);
        productCombo->SetItemNames({"Low", "High"});
        productCombo->SetSelection(1);
        // The group spans x 250 to 330 and y 40 to 190, so it stays inside the 340 x 200 root and
        // clear of the band combo box, which ends at 175 + 60 = 235.
        threshold = new UI::CorvelThresholdSliderGroup(frame, root, "Threshold", &level, false);
        threshold->SetBounds(250, 40, 80, 150);
        threshold->SetTypedProperty(UI::CorvelThresholdSliderGroup::kReadoutFont, UI::DEFAULTFONT_SMALLER);
        // The first Tab is expected on the list and the second on the slider. The combo boxes are
        // left out of the chain, so Tab passes over them.
        frame->SetFocusChain({list, threshold->GetSlider()});
        // Runs last so that the threshold group, made after the layout, is already under the root
        // when the colours are refreshed.
        UI::Window::UpdatePaletteColors(root);
    }
    // Where the 0 dB tick is drawn, in frame coordinates.
    Point TopTick() const
    {
        // Needs a threshold group, so Build must have run to its end. ValueToPosition counts up
        // from the bottom while y grows downwards, hence the subtraction: with the group at (250,
        // 40) and 150 high, the tick is at x 273 and y 183 minus the position of 0 dB.
        const Point at = threshold->GetFramePosition();
        return Point(at.x + 23, at.y + threshold->GetHeight() - threshold->ValueToPosition(0.0f) - 7);
    }
};

class ProductControlsPicture : public ::testing::Test {
protected:
    // The X11 suite below opens the same archive, so in a run of both suites Open has to succeed a
    // second time.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    ProductControlsPicture()
    {
        PrepareEditorCanvas(canvas_);
        // Rect takes x1, x2, y1, y2 with inclusive ends, so 0 to 339 by 0 to 199 is the editor's
        // 340 x 200.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 339, 0, 199), 1);
        editor_.Build(host_->GetFrame());
        Win::PumpMessages();
    }
    ~ProductControlsPicture() override
    {
        // Members are destroyed in reverse order, which would end editor_ and its level before
        // host_. Resetting the host here closes the window while the level still exists.
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(int32_t x, int32_t y) const
    {
        // The stride counts pixels, not bytes, and the point must lie inside the image. The alpha
        // byte is forced to FF so that results compare equal to opaque colours such as
        // kBackground.
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }
    void Tab()
    {
        // The key is posted rather than handled at once, so focus moves only when the queue is
        // pumped.
        Win::PostMessageW(host_->GetNativeHandle(), Win::WM_KEYDOWN, UI::Frame::kTabKey, 0);
        Win::PumpMessages();
    }

    // Must stay declared before settings_, whose initialiser uses it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ProductControlsPicture", registry_};
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    ProductEditor editor_;
    // These are references to the editor's pointers, not copies. They are bound while the pointers
    // are still null and show what Build stores later, so editor_ must be declared before them.
    UI::ListBox*& list_ = editor_.list;
    UI::ComboBox*& combo_ = editor_.combo;
    UI::CorvelThresholdSliderGroup*& threshold_ = editor_.threshold;
};

TEST_F(ProductControlsPicture, TabShowsTheProductMarksOverTheProductBarsTicksAndLine)
{
    ASSERT_TRUE(editor_.loaded);
    // With all three layout windows found, Build has also made the threshold group, so the test
    // uses that one without a check of its own.
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(combo_, nullptr);
    ASSERT_NE(editor_.productCombo, nullptr);
    UI::Frame* frame = host_->GetFrame();
    ASSERT_NE(dynamic_cast<UI::CorvelProperFocusIndicator*>(frame->GetFocus().GetFocusIndicator()), nullptr);

    auto* bar = dynamic_cast<UI::PelluxScrollBar*>(list_->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr) << "the list's bar came from the product creator";
    const Point barAt = bar->GetFramePosition();
    // No arrows: the thumb at the top of the thin track, the track below it.
    EXPECT_EQ(Presented(barAt.x + 8, barAt.y + 8), bar->GetFillColor()) << "the thumb in the handle colour";
    EXPECT_EQ(Presented(barAt.x + 8, barAt.y + bar->GetHeight() - 8), bar->GetTrackColor());
    EXPECT_NE(Presented(barAt.x + 1, barAt.y + bar->GetHeight() - 8), bar->GetTrackColor()) << "beside the track";

    // The ticks left of the tab and the metering line across the meter's side.
    const auto& slider = static_cast<UI::CorvelThresholdSlider&>(*threshold_->GetSlider());
    // HandleRect is relative to the slider, so it is moved by the slider's frame position before
    // pixels are sampled.
    const Rect tab = slider.HandleRect().Translated(slider.GetFramePosition());
    const Point tick = editor_.TopTick();
    EXPECT_NE(Presented(tick.x, tick.y), kBackground) << "the 0 dB tick";
    // TopTick lies 23 from the group's left edge, so 22 less is the column 1 in from that edge.
    EXPECT_NE(Presented(tick.x - 22, tick.y), kBackground) << "its twin on the far side";
    const int32_t lineRow = tab.y1 + 7;
    EXPECT_NE(Presented(tab.x1 - 10, lineRow), kBackground) << "the threshold line";
    // Plain background two rows higher shows that the pixel tested before belongs to a thin line
    // and not to a filled area.
    EXPECT_EQ(Presented(tab.x1 - 10, lineRow - 2), kBackground);
    EXPECT_EQ(Presented(tab.x1 + 1, tab.y1 + 1), 0xFF17140Fu) << "inside the tab";
    EXPECT_EQ(slider.GetReadout()->GetFontId(), std::optional<unsigned int>(UI::DEFAULTFONT_SMALLER));

    const Rect listRing = list_->GetFocusRect();
    // Sampled before Tab at what will be the indicator's top left corner, since the indicator
    // reaches 2 beyond the focus rectangle on each side.
    const uint32_t before = Presented(listRing.x1 - 2, listRing.y1 - 2);
    Tab();
    UI::Window* indicator = frame->GetFocusIndicatorWindow();
    ASSERT_TRUE(indicator->IsVisible());
    EXPECT_EQ(frame->GetFocus().GetFocusWindow(), list_);
    EXPECT_EQ(indicator->GetBounds(), Rect(listRing.x1 - 2, listRing.x2 + 2, listRing.y1 - 2, listRing.y2 + 2));
    // Focus and bounds are already checked at this point; the pixel is compared only after a
    // canvas tick and another pump have let the indicator be drawn.
    canvas_.Tick();
    Win::PumpMessages();
    EXPECT_NE(Presented(listRing.x1 - 2, listRing.y1 - 2), before) << "a corner mark of the product's indicator";

    auto* popup = dynamic_cast<UI::CorvelProperComboBoxPopup*>(editor_.productCombo->GetPopup());
    ASSERT_NE(popup, nullptr) << "the product creator made the list";
    EXPECT_TRUE(popup->HasReadPalette());

    const std::filesystem::path picture = TestSupport::PictureFolder() / "ProductControlsPicture.png";
    // An empty optional means the picture was written; any value fails the test.
    ASSERT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";
}

// The same editor inside a host's X11 window; the Tab keys come from a second client.
class X11ProductControls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // The work is done here rather than in a constructor because ASSERT and GTEST_SKIP return from
    // the function. After a skip TearDown still runs, and resetting the empty host_ does nothing.
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
        // At 400 x 240 the parent is larger than the 340 x 200 editor, so it cuts nothing off.
        ASSERT_TRUE(parent_.Open(400, 240));
        PrepareEditorCanvas(canvas_);
        frame_ = new UI::Frame(&canvas_, Point(0, 0), Rect(0, 339, 0, 199));
        host_.reset(static_cast<UI::Native::HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", frame_, nullptr)));
        frame_->SetPaintEnabled(true);
        // Here the windows are built before the host opens, the reverse of the popup fixture,
        // where the host is already open.
        editor_.Build(frame_);
        host_->OpenAt(parent_.Handle(), nullptr, "Editor", Rect(0, 339, 0, 199), true, UI::Native::HostWindowOptions(),
                      false);
        ASSERT_NE(host_->GetNativeHandle(), nullptr);
        x_ = Win::X11WindowOf(host_->GetNativeHandle());
        ASSERT_NE(x_, 0u);
        TestSupport::SettleX11();
    }
    // The host window goes before its parent.
    void TearDown() override { host_.reset(); }
    // Reads the pixel from the X11 window itself instead of the host's presented image, so it
    // covers the way to the display too.
    uint32_t Pixel(int32_t x, int32_t y) const { return X11Client::PixelAt(x_, x, y) | 0xFF000000u; }

    TestSupport::X11Parent parent_;
    UI::Canvas canvas_{"UI/Layout"};
    UI::Frame* frame_ = nullptr;
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    ProductEditor editor_;
    X11Client::WindowId x_ = 0;
};

TEST_F(X11ProductControls, TheSamePixelsShowAndTheMarksFollowTabFromAnotherClient)
{
    constexpr unsigned long kKeySymTab = 0xFF09;
    ASSERT_TRUE(editor_.loaded);
    // Build makes the threshold group last, so this one check also covers the list and both combo
    // boxes.
    ASSERT_NE(editor_.threshold, nullptr) << "the layout made its windows";
    auto* bar = dynamic_cast<UI::PelluxScrollBar*>(editor_.list->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr);
    const Point barAt = bar->GetFramePosition();
    EXPECT_EQ(Pixel(barAt.x + 8, barAt.y + 8), bar->GetFillColor()) << "the thumb";
    const Point tick = editor_.TopTick();
    EXPECT_NE(Pixel(tick.x, tick.y), kBackground) << "the 0 dB tick";

    const Rect listRing = editor_.list->GetFocusRect();
    const uint32_t before = Pixel(listRing.x1 - 2, listRing.y1 - 2);
    X11Client::SendKeyPress(x_, kKeySymTab);
    TestSupport::SettleX11();
    EXPECT_EQ(frame_->GetFocus().GetFocusWindow(), editor_.list);
    canvas_.Tick();
    TestSupport::SettleX11();
    EXPECT_NE(Pixel(listRing.x1 - 2, listRing.y1 - 2), before) << "the corner mark";

    // The chain goes straight from the list to the slider.
    X11Client::SendKeyPress(x_, kKeySymTab);
    TestSupport::SettleX11();
    EXPECT_EQ(frame_->GetFocus().GetFocusWindow(), editor_.threshold->GetSlider()) << "on to the threshold";
}

}  // namespace
