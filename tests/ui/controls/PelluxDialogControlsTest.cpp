#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/MultiText.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"
#include "ui/palette/Palette.h"
#include "ui/styled/PelluxControls.h"

namespace UI {
namespace {

constexpr uint32_t kGrey = 0xC0313A42u;
constexpr uint32_t kBase = 0xFFEBEBEBu;
constexpr uint32_t kLabelText = 0xFFB0B8C0u;
constexpr const char* kOk = "UI/png/Dialog/commonButtons/ok.png";
constexpr const char* kOkActive = "UI/png/Dialog/commonButtons/ok_active.png";
// Two 20 x 20 pictures of the archive.
constexpr const char* kNormal = "UI/png/Buttons/Pixmap/Normal.png";
constexpr const char* kDisabled = "UI/png/Buttons/Pixmap/Disabled.png";

// A root on a canvas with the product palette entries the dialog controls read.
struct DialogControls : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    std::shared_ptr<Palette> palette = std::make_shared<Palette>();
    Window root{&f.frame, nullptr, "Root"};

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    DialogControls()
    {
        palette->SetColor("DialogGreyButtons", kGrey);
        palette->SetColor("BaseColor", kBase);
        palette->SetColor("LabelTextColor", kLabelText);
        f.canvas.SetPalette(palette);
        f.canvas.InstallDefaultFonts();
        root.SetBounds(0, 0, 400, 300);
    }
    static std::vector<std::string> Shapes(Window& window)
    {
        TestSupport::ContentRecordingDrawContext dc;
        window.Paint(dc);
        return dc.shapes;
    }
    static std::string Picture(const char* path, int x = 0, int y = 0, int alpha = 255)
    {
        return "image " + std::string(path) + " " + std::to_string(x) + "," + std::to_string(y) + " a" +
               std::to_string(alpha);
    }
};

using PelluxPushButtons = DialogControls;

TEST_F(PelluxPushButtons, ACommonTypeFixesThePicturesSize)
{
    struct Case {
        int type;
        int stored;
        Size size;
    };
    const Case cases[] = {
        {PelluxPushButton::kOk, 1, {70, 30}},     {PelluxPushButton::kCancel, 2, {70, 30}},
        {PelluxPushButton::kHelp, 4, {30, 30}},   {PelluxPushButton::kDontSave, 5, {80, 30}},
        {PelluxPushButton::kDelete, 7, {80, 30}}, {PelluxPushButton::kKeep, 8, {70, 30}},
        {PelluxPushButton::kNone, 0, {200, 60}},  {9, 0, {200, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PelluxPushButton button(&f.frame, &root, "Button", String(""), c.type);
        EXPECT_EQ(button.GetCommonType(), c.stored);
        button.SetBounds(10, 10, 200, 60);
        // A common button's size is its picture's: later bounds move it only.
        EXPECT_EQ(Size(button.GetWidth(), button.GetHeight()), c.size);
        EXPECT_EQ(button.GetBoolProperty(Button::kExecuteOnEnter), true);
        if (c.stored == 0) {
            EXPECT_EQ(button.GetNormalImage(), nullptr) << "no picture: a type above 8 is ignored";
            continue;
        }
        ASSERT_NE(button.GetPressedImage(), nullptr);
        EXPECT_EQ(button.GetPressedImage()->GetName(), String(PelluxPushButton::PressedImagePath(c.type)));
        EXPECT_EQ(button.GetPressedImage()->GetSize1x(), c.size);
    }
}

TEST_F(PelluxPushButtons, TheOkButtonShowsItsActivePictureWhilePressed)
{
    PelluxPushButton ok(&f.frame, &root, "OK", String(""), PelluxPushButton::kOk);
    EXPECT_EQ(Shapes(ok), std::vector<std::string>{Picture(kOk)});
    ASSERT_TRUE(ok.OnLeftDown(Point(35, 15), Frame::kLeftButton));
    EXPECT_EQ(Shapes(ok), std::vector<std::string>{Picture(kOkActive)});
    ok.OnLeftUp(Point(35, 15), 0);
    EXPECT_EQ(Shapes(ok), std::vector<std::string>{Picture(kOk)});
    ok.SetKeyPressed(true);
    EXPECT_EQ(Shapes(ok), std::vector<std::string>{Picture(kOkActive)}) << "Enter held on the focused button";
}

TEST_F(PelluxPushButtons, WithoutPicturesItIsAGreyPillWithItsCaptionCentred)
{
    PelluxPushButton apply(&f.frame, &root, "Apply", String("Apply"), 0);
    apply.SetBounds(0, 0, 80, 30);
    apply.SetUIntProperty(PelluxPushButton::kEdgeRadius, 15);
    const std::vector<std::string> shapes = Shapes(apply);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], "round fill r15 0,79 0,29 #c0313a42 a192");
    EXPECT_EQ(shapes[1],
              "text \"Apply\" " + std::string(Rect(0, 79, 0, 29).ToString().CString()) + " align 11 #ffebebeb a255");

    // "Fill Color" recolours both states.
    apply.SetUIntProperty(PushButton::kFillColor, 0xFF204060u);
    EXPECT_EQ(Shapes(apply)[0], "round fill r15 0,79 0,29 #ff204060 a255");
}

TEST_F(PelluxPushButtons, ACaptionOfTwoLinesIsTwoCentredLinesALineHeightApart)
{
    PelluxPushButton button(&f.frame, &root, "Detect", String("Detect\nTrue Peaks"), 0);
    button.SetBounds(0, 0, 80, 40);
    Font* const font = f.canvas.GetFont(0);
    ASSERT_NE(font, nullptr);
    const int32_t half = font->GetHeight() / 2;
    const std::vector<std::string> shapes = Shapes(button);
    ASSERT_EQ(shapes.size(), 3u);
    const auto line = [](const char* text, int32_t dy) {
        return "text \"" + std::string(text) + "\" " + std::string(Rect(0, 79, dy, 39 + dy).ToString().CString()) +
               " align 11 #ffebebeb a255";
    };
    EXPECT_EQ(shapes[1], line("Detect", -half));
    EXPECT_EQ(shapes[2], line("True Peaks", half));
}

TEST_F(PelluxPushButtons, DisabledItShowsTheDisabledPictureUnfadedAndEnabledTheNormalOneAgain)
{
    PelluxPushButton button(&f.frame, &root, "Bypass", String(""), 0);
    button.SetStringProperty(PelluxPushButton::kBitsNormal, kNormal);
    button.SetStringProperty(PelluxPushButton::kBitsDisabled, kDisabled);
    // The layout's order: the disabled picture comes last, and an enabled button still shows its
    // normal one.
    EXPECT_EQ(Size(button.GetWidth(), button.GetHeight()), Size(20, 20));
    EXPECT_EQ(Shapes(button), std::vector<std::string>{Picture(kNormal)});
    button.SetEnabled(false);
    EXPECT_EQ(button.GetEffectiveAlpha(), 255);
    EXPECT_EQ(Shapes(button), std::vector<std::string>{Picture(kDisabled)});
    button.SetEnabled(true);
    EXPECT_EQ(Shapes(button), std::vector<std::string>{Picture(kNormal)});

    // An empty name brings the common type's pictures back; a type-0 button keeps its own.
    button.SetStringProperty(PelluxPushButton::kBitsNormal, String(""));
    EXPECT_EQ(button.GetNormalImage()->GetName(), String(kNormal));
}

TEST_F(PelluxPushButtons, DisabledAlphaReplacesTheBasesFade)
{
    PelluxPushButton plain(&f.frame, &root, "Plain", String("Plain"), 0);
    plain.SetEnabled(false);
    EXPECT_EQ(plain.GetSubtreeAlpha(), 135);
    plain.SetUIntProperty(PelluxPushButton::kDisabledAlphaProperty, 200);
    EXPECT_EQ(plain.GetSubtreeAlpha(), 200) << "at once while disabled";
    plain.SetEnabled(true);
    plain.SetEnabled(false);
    EXPECT_EQ(plain.GetSubtreeAlpha(), 200);
}

TEST_F(PelluxPushButtons, ItsUndoTextNamesTheUndoValue)
{
    PelluxPushButton reset(&f.frame, &root, "Reset", String(""), PelluxPushButton::kReset);
    std::vector<String> undo;
    reset.GetUndoTextSignal().Connect(root, [&undo](String& text) { undo.push_back(text); });
    reset.SetStringProperty("UndoPrefix", "Meters");
    reset.SetStringProperty(PelluxPushButton::kUndoValue, "Reset");
    EXPECT_TRUE(reset.Click());
    EXPECT_EQ(undo, std::vector<String>{"Meters: Reset"});
}

using PelluxCheckBoxes = DialogControls;

TEST_F(PelluxCheckBoxes, ALayoutMadeBoxIs25By15WhateverItsBounds)
{
    WindowFactory factory;
    RegisterProductWindowTypes(factory);
    Quendle::DesignInterface* made =
        factory.CreateWindow("PelluxCheckBox", &f.frame, root.GetDesignInterface(), "Peak");
    ASSERT_NE(made, nullptr);
    auto* box = dynamic_cast<PelluxCheckBox*>(made->GetWindow());
    ASSERT_NE(box, nullptr);
    box->SetBounds(40, 50, 120, 30);
    EXPECT_EQ(box->GetBounds(), Rect(40, 64, 50, 64));
    EXPECT_FALSE(box->IsGrey());
    EXPECT_EQ(box->GetBoxImage()->GetName(), String(PelluxCheckBox::kBoxImage));
}

TEST_F(PelluxCheckBoxes, TheMarkShowsForTheShownStateAndTheBoxAlways)
{
    Controller::BoolParamMemory hold{false};
    struct Case {
        bool inverted;
        bool value;
        bool marked;
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inverted) + " " + std::to_string(c.value));
        PelluxCheckBoxOptions options;
        options.inverted = c.inverted;
        PelluxCheckBox box(&f.frame, &root, "Hold", String(""), &hold, options, 1);
        hold.SetValue(c.value);
        std::vector<std::string> expected{Picture(PelluxCheckBox::kGreyBoxImage)};
        if (c.marked)
            expected.push_back(Picture(PelluxCheckBox::kCheckMarkImage, 2, 2));
        EXPECT_EQ(Shapes(box), expected);
    }
}

TEST_F(PelluxCheckBoxes, ATwoLineLabelIsTwoLinesHighAndFitsItsWidestLine)
{
    PelluxCheckBox one(&f.frame, &root, "One", String("Detect"), nullptr, {}, 0);
    PelluxCheckBox two(&f.frame, &root, "Two", String("Detect\nTrue Peaks"), nullptr, {}, 0);
    ASSERT_TRUE(one.GetLabelWindow() != nullptr && two.GetLabelWindow() != nullptr);
    // The lines stand closer than a line's own height, but well below each other.
    EXPECT_GT(two.GetLabelWindow()->GetHeight(), one.GetLabelWindow()->GetHeight() * 3 / 2);
    EXPECT_GT(two.GetLabelWindow()->GetWidth(), one.GetLabelWindow()->GetWidth()) << "\"True Peaks\" is wider";
    EXPECT_EQ(Size(two.GetWidth(), two.GetHeight()), Size(25, 15)) << "the label never widens the box";
}

TEST_F(PelluxCheckBoxes, TheCheckedOverlayColourRecoloursTheLabelOnlyWhenItChanges)
{
    Controller::BoolParamMemory hold{true};
    PelluxCheckBox box(&f.frame, &root, "Hold", String("Hold"), &hold, {}, 0);
    EXPECT_EQ(box.GetUIntProperty(PelluxCheckBox::kCheckedOverlayColor), kLabelText) << "the palette's default";
    box.SetBoolProperty(PelluxCheckBox::kUseAutoLabelColor, true);
    MultiText& label = *box.GetLabelWindow();
    box.SetUIntProperty(PelluxCheckBox::kCheckedOverlayColor, 0xFF20C060u);
    EXPECT_EQ(label.GetColor(), 0xFF20C060u);
    label.SetColorProperty(0xFF010203u);
    box.SetUIntProperty(PelluxCheckBox::kCheckedOverlayColor, 0xFF20C060u);
    EXPECT_EQ(label.GetColor(), 0xFF010203u) << "the same value does nothing";
    box.SetUIntProperty(PelluxCheckBox::kCheckedOverlayColor, 0xFFC02060u);
    EXPECT_EQ(label.GetColor(), 0xFFC02060u);
}

TEST_F(PelluxCheckBoxes, APaletteChangeMovesTheLabelAndKeepsTheColours)
{
    PelluxCheckBox box(&f.frame, &root, "Hold", String("Hold"), nullptr, {}, 0);
    const uint32_t own = box.GetColor();
    palette->SetInt("CheckBoxLabelYOffsetInt", 3);
    palette->SetColor("ButtonFillColor", 0xFF123456u);
    box.OnPaletteChanged();
    EXPECT_EQ(box.GetIntProperty(CorvelProperCheckBox::kLabelYOffset), 3);
    EXPECT_EQ(box.GetLabelOffset().y, 3);
    EXPECT_EQ(box.GetColor(), own);
}

using PelluxCombos = DialogControls;

struct PelluxComboBoxes : DialogControls {
    Controller::EnumParamMemory scale{1u, {"Linear", "Log", "Mel"}};
    PelluxComboBox box{&f.frame, &root, "Scale", String(""), &scale};
    PelluxComboBoxes()
    {
        palette->SetColor("ComboBoxOutlineColor", 0xFF8A949Cu);
        palette->SetColor("ComboBoxFillColor", 0xFF2A2F36u);
        palette->SetColor("ComboBoxTextColor", 0xFFEBEBEBu);
        palette->SetColor("ComboBoxButtonMarkingColor", 0xFFFFFFFFu);
        palette->SetAlpha("ComboBoxButtonPressedAlpha", 255);
        box.OnPaletteChanged();
        box.SetBounds(0, 0, 120, 20);
    }
    std::string Arrow(const Point& at) const { return Picture(PelluxComboBox::kDropDownArrowImage, at.x, at.y, 255); }
};

TEST_F(PelluxComboBoxes, ADisabledBoxStillShowsItsItem)
{
    box.SetEnabled(false);
    const std::vector<std::string> shapes = Shapes(box);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.back().rfind("drawtext \"Log\"", 0), 0u) << shapes.back();
}

TEST_F(PelluxComboBoxes, CornerRadiusRoundsFieldAndButtonButNotTheOutline)
{
    const Rect& drop = box.GetDropButtonRect();
    const std::string grown = std::to_string(drop.x1 - 1) + "," + std::to_string(drop.x2 + 1) + " " +
                              std::to_string(drop.y1 - 1) + "," + std::to_string(drop.y2 + 1);
    const auto corners = [](const std::string& shape) { return shape.substr(0, shape.find(" #")); };
    for (unsigned int radius : {2u, 0u}) {
        SCOPED_TRACE(radius);
        box.SetUIntProperty(PelluxComboBox::kCornerRadius, radius);
        const std::vector<std::string> shapes = Shapes(box);
        ASSERT_GE(shapes.size(), 4u);
        const std::string r = std::to_string(radius);
        EXPECT_EQ(corners(shapes[0]), "round frame r2 0,119 0,19");
        EXPECT_EQ(corners(shapes[1]), "round fill r" + r + " 1,118 1,18");
        EXPECT_EQ(corners(shapes[2]), "round frame r" + r + " " + grown);
    }
}

TEST_F(PelluxComboBoxes, ButtonOffsetMovesTheArrowFromTheButtonsCentre)
{
    const Rect& drop = box.GetDropButtonRect();
    const Point centred(drop.x1 + (drop.x2 - drop.x1 + 1) / 2 - 11 / 2, drop.y1 + (drop.y2 - drop.y1 + 1) / 2 - 7 / 2);
    EXPECT_EQ(Shapes(box)[3], Arrow(centred + Point(-6, 1))) << "the default offset";
    box.SetTypedProperty(PelluxComboBox::kButtonOffset, Point(-10, 2));
    EXPECT_EQ(Shapes(box)[3], Arrow(centred + Point(-10, 2)));
    EXPECT_EQ(box.GetDropArrowImage()->GetTintColor(), 0xFFFFFFFFu) << "in the marking colour";
}

TEST_F(PelluxCombos, TheComboButtonDrawsItsDotsAtTheRightEnd)
{
    WindowFactory factory;
    RegisterProductWindowTypes(factory);
    Quendle::DesignInterface* made =
        factory.CreateWindow("PelluxComboButton", &f.frame, root.GetDesignInterface(), "Mode");
    ASSERT_NE(made, nullptr);
    auto& button = dynamic_cast<PelluxComboButton&>(*made->GetWindow());
    palette->SetColor("ComboButtonFillNormalColor", 0xFF34404Cu);
    palette->SetColor("ComboButtonFillPressedColor", 0xFFE0A020u);
    button.OnPaletteChanged();
    ASSERT_EQ(Size(button.GetWidth(), button.GetHeight()), Size(62, 16));
    const std::vector<std::string> shapes = Shapes(button);
    ASSERT_EQ(shapes.size(), 2u) << "no caption without a named value";
    EXPECT_EQ(shapes[0], "round fill r2 0,61 0,15 #ff34404c a255");
    EXPECT_EQ(shapes[1], "bits 7x1 53,14 a255");
    button.SetPressed(true);
    EXPECT_EQ(Shapes(button)[0], "round fill r2 0,61 0,15 #ffe0a020 a255");
}

using PelluxScrollBars = DialogControls;

TEST_F(PelluxScrollBars, TheTrackIsCentredAcrossTheBarAndMarginShortensIt)
{
    struct Case {
        unsigned int margin;
        int32_t position;
        const char* track;
        const char* thumb;
    };
    // 100 pixels high, a range of 0..300 with a page of 100: the thumb is a quarter of the track.
    const Case cases[] = {
        {0, 0, "round fill r3 4,11 0,99 #ff303840 a255", "round fill r3 4,11 0,24 #ffa0a8b0 a255"},
        {0, 300, "round fill r3 4,11 0,99 #ff303840 a255", "round fill r3 4,11 75,99 #ffa0a8b0 a255"},
        {4, 0, "round fill r3 4,11 4,95 #ff303840 a255", "round fill r3 4,11 4,26 #ffa0a8b0 a255"},
        {4, 300, "round fill r3 4,11 4,95 #ff303840 a255", "round fill r3 4,11 73,95 #ffa0a8b0 a255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.margin) + " at " + std::to_string(c.position));
        PelluxScrollBar bar(&f.frame, &root, "List Vertical ScrollBar", kVertical);
        bar.SetUIntProperty(CorvelProperScrollBar::kTrackColor, 0xFF303840u);
        bar.SetUIntProperty(CorvelProperScrollBar::kHandleColor, 0xFFA0A8B0u);
        bar.SetBounds(0, 0, 16, 100);
        bar.SetUIntProperty(PelluxScrollBar::kMargin, c.margin);
        bar.SetRange(0, 300, c.position, 100);
        EXPECT_EQ(bar.GetDesignerMode(), 0u);
        EXPECT_EQ(Shapes(bar), (std::vector<std::string>{c.track, c.thumb}));
    }
}

TEST_F(PelluxScrollBars, AHorizontalBarLiesAlongItsWidthAndAnEmptyRangeDrawsNothing)
{
    PelluxScrollBar bar(&f.frame, &root, "List Horizontal ScrollBar", kHorizontal);
    bar.SetBounds(0, 0, 200, 16);
    bar.SetUIntProperty(PelluxScrollBar::kSize, 6);
    bar.SetRange(0, 100, 0, 100);
    const std::vector<std::string> shapes = Shapes(bar);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].substr(0, shapes[0].find(" #")), "round fill r3 0,199 5,10");
    bar.SetRange(0, -1, 0, 100);
    EXPECT_TRUE(Shapes(bar).empty()) << "content that fits";
}

using PelluxListBoxes = DialogControls;

TEST_F(PelluxListBoxes, ItsColoursAreTheConstructionsOrTheLayoutsThroughPaletteChanges)
{
    palette->SetColor("ListBoxBorderColor", 0xFF404850u);
    palette->SetColor("ListBoxItemTextColor", 0xFFC8C8C8u);
    palette->SetColor("ListBoxItemSelectedTextColor", 0xFFFFFFFFu);
    palette->SetColor("ListBoxItemSelectedFillColor", 0xFF2D7DD2u);
    palette->SetColor("ListBoxItemHighlightedFillColor", 0xFF30343Au);
    PelluxListBox list(&f.frame, &root, "Presets");
    list.InsertItem("Wide");
    EXPECT_EQ(list.GetFontId(), static_cast<int>(DEFAULTFONT_LARGER));
    EXPECT_EQ(list.GetDesignerMode(), 0u);
    EXPECT_EQ(list.GetUIntProperty(PelluxListBox::kSelectedFillColor), 0xFF2D7DD2u) << "the palette's, as default";

    list.SetUIntProperty(PelluxListBox::kSelectedFillColor, 0x00000000u);
    palette->SetColor("ListBoxItemTextColor", 0xFF00FF00u);
    palette->SetColor("ListBoxItemSelectedFillColor", 0xFFFF0000u);
    palette->SetColor("ListBoxBorderColor", 0xFFFFFFFFu);
    Window::UpdatePaletteColors(&root);
    const ListBoxItemColors& colors = list.GetItemColors();
    EXPECT_EQ(colors.selectedFill, 0x00000000u) << "invisible, still";
    EXPECT_EQ(colors.text, 0xFFC8C8C8u) << "the construction's";
    EXPECT_EQ(list.GetItem(0)->GetColors().selectedFill, 0x00000000u);
    EXPECT_EQ(list.GetColor(), 0xFF404850u) << "the border keeps the construction's too";
}

}  // namespace
}  // namespace UI
