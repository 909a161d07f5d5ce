/*
 * Checks which control classes the product supplies, by two routes. The ProductCreators tests call
 * the creators that a canvas holds after InstallProductCreatorsIntoCanvas, and also look at the
 * framework's set and the full product set. The ProductTypes tests fill a WindowFactory through
 * RegisterProductWindowTypes and make windows by type name. On both routes the install or
 * registration has to come before a window is made, since it decides which class the window gets.
 */
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Knob.h"
#include "ui/controls/SimpleScrollBar.h"
#include "ui/controls/Splitter.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"
#include "ui/skin/CorvelProperFocusIndicator.h"
#include "ui/skin/CorvelSplitter.h"
#include "ui/palette/Palette.h"
#include "ui/skin/QuendleComboBox.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/styled/PelluxControls.h"
#include "ui/styled/VFSnapKnob.h"

namespace UI {
namespace {

// True for T and for classes derived from it, and false for null, which dynamic_cast passes
// through. Tests that need the exact class compare typeid instead. The parameter is a plain Window
// pointer, so the instantiations share one function pointer type and fit into a table.
template <typename T>
bool Is(const Window* window)
{
    return dynamic_cast<const T*>(window) != nullptr;
}

struct ProductCreators : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    // Runs after f is built, so the fixture's own frame exists before the product creators are in
    // its canvas.
    ProductCreators()
    {
        RegisterEditorTypes();
        InstallProductCreatorsIntoCanvas(&f.canvas);
    }
};

TEST_F(ProductCreators, TheCanvasTakesThreeProductCreatorsAndKeepsTheFrameworkOthers)
{
    // The install replaces the creators of the focus indicator, the scroll bar and the combo box
    // popup. Those are checked first, then the ones it leaves alone.
    const BasicWindowCreators& own = f.canvas.GetBasicWindowCreators();
    const BasicWindowCreators& framework = DefaultBasicWindowCreators();

    std::unique_ptr<FocusIndicatorBase> focus(own.focusIndicator(&f.frame, nullptr));
    EXPECT_NE(dynamic_cast<CorvelProperFocusIndicator*>(focus.get()), nullptr);
    std::unique_ptr<ScrollBar> bar(own.CreateScrollBar(&f.frame, nullptr, "Bar", kVertical));
    EXPECT_TRUE(Is<PelluxScrollBar>(bar.get()));
    ComboBox box(&f.frame, nullptr, "Box");
    EXPECT_TRUE(Is<CorvelProperComboBoxPopup>(box.GetPopup()));

    // The others are the framework's: the same classes as its own set makes.
    std::unique_ptr<Window> push(own.pushButton(&f.frame, nullptr, "P", "Go", ""));
    std::unique_ptr<Window> frameworkPush(framework.pushButton(&f.frame, nullptr, "P", "Go", ""));
    // Compares exact classes: Is would also accept a product class derived from the framework's.
    EXPECT_EQ(typeid(*push), typeid(*frameworkPush));
    std::unique_ptr<Window> check(own.checkBox(&f.frame, nullptr, "C", "Check"));
    EXPECT_EQ(typeid(*check), typeid(SimpleCheckBox));
    std::unique_ptr<Window> tip(own.toolTip(&f.frame, nullptr));
    EXPECT_EQ(typeid(*tip), typeid(SimpleToolTip));
    std::unique_ptr<Window> splitter(own.splitter(&f.frame, nullptr, "S", kHorizontal, false));
    EXPECT_EQ(typeid(*splitter), typeid(SimpleSplitter));
    std::unique_ptr<Window> combo(own.comboBox(&f.frame, nullptr, "B", "Label", nullptr));
    EXPECT_EQ(typeid(*combo), typeid(ComboBox));
    // A creator can be empty, as edit is below, so this one is tested before it is called.
    ASSERT_TRUE(own.sliderGroup);
    std::unique_ptr<Window> group(own.sliderGroup(&f.frame, nullptr, "G", "Label", kVertical, nullptr));
    std::unique_ptr<Window> frameworkGroup(framework.sliderGroup(&f.frame, nullptr, "G", "Label", kVertical, nullptr));
    EXPECT_EQ(typeid(*group), typeid(*frameworkGroup)) << "not the product's slider group";
    EXPECT_FALSE(own.edit);
}

TEST_F(ProductCreators, TheProductSetMakesTheProductClasses)
{
    const BasicWindowCreators& product = ProductControlFactories();
    std::vector<std::unique_ptr<Window>> made;
    // Takes ownership at once and returns the raw pointer for the check. The windows live until
    // the test ends and are destroyed before the fixture's frame.
    const auto keep = [&made](Window* window) {
        made.emplace_back(window);
        return window;
    };
    EXPECT_TRUE(Is<CorvelToolTip>(keep(product.toolTip(&f.frame, nullptr))));
    auto* push = keep(product.pushButton(&f.frame, nullptr, "P", "Go", "Label"));
    ASSERT_TRUE(Is<PelluxPushButton>(push));
    // The static_cast is valid because the ASSERT above has fixed the class. The caption comes
    // from the fourth argument of the creator, not from the fifth.
    EXPECT_EQ(static_cast<PelluxPushButton*>(push)->GetCaptionText(), String("Go"));
    EXPECT_TRUE(Is<CorvelProperComboBox>(keep(product.comboBox(&f.frame, nullptr, "B", "Label", nullptr))));
    EXPECT_TRUE(Is<PelluxCheckBox>(keep(product.checkBox(&f.frame, nullptr, "C", "Label"))));
    auto* edit = keep(product.edit(&f.frame, nullptr, "E", "Text"));
    ASSERT_TRUE(Is<CorvelEditBox>(edit));
    EXPECT_EQ(static_cast<CorvelEditBox*>(edit)->GetOption(), 0);
    EXPECT_TRUE(Is<PelluxSliderGroup>(keep(product.sliderGroup(&f.frame, nullptr, "G", "Label", kVertical, nullptr))));
    EXPECT_TRUE(Is<CorvelSplitter>(keep(product.splitter(&f.frame, nullptr, "S", kHorizontal, false))));
}

TEST_F(ProductCreators, APopupHasReadItsPaletteAndFollowsThePointerWithoutAButton)
{
    // Has to come before the box is made: the popup has already read its palette when GetPopup
    // returns it, with no paint in between.
    f.canvas.GetPalette()->SetColor(CorvelProperComboBoxPopup::kFillEntry, 0xFF123456u);
    // Every combo box makes its list through the canvas's creator, in its own popup host window.
    ComboBox box(&f.frame, nullptr, "Box");
    auto* popup = dynamic_cast<CorvelProperComboBoxPopup*>(box.GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetHostWindow(), box.GetPopupHostWindow());
    EXPECT_TRUE(popup->HasReadPalette());
    EXPECT_EQ(popup->GetFillColor(), 0xFF123456u);
    EXPECT_EQ(popup->GetBorderColor(), 0u) << "an entry the palette lacks reads as 0";
    EXPECT_TRUE(popup->WantsHoverMoves());
}

TEST_F(ProductCreators, AProductSplitterStaysOnePixelHigh)
{
    // A vertical one: the framework fixes its height, the product narrows that to one pixel.
    std::unique_ptr<Splitter> splitter(ProductControlFactories().splitter(&f.frame, nullptr, "S", kVertical, true));
    EXPECT_EQ(splitter->GetHeight(), 1);
    // The requested height of 30 is dropped. Rect holds left, right, top and bottom with inclusive
    // edges, so x runs from 5 to 5 + 120 - 1 = 124, and a single row puts top and bottom both at
    // 7.
    splitter->SetBounds(5, 7, 120, 30);
    EXPECT_EQ(splitter->GetBounds(), Rect(5, 124, 7, 7)) << "position and width change, the height does not";
}

TEST_F(ProductCreators, EachCanvasOwnsItsCopiesAndOutlivesAnother)
{
    // This second canvas gets its own install and is then destroyed. Creators owned by it but used
    // by the fixture's canvas would be gone when the scroll bar is made below. The install with
    // null in between must simply return.
    auto other = std::make_unique<Canvas>("UI/Layouts");
    InstallProductCreatorsIntoCanvas(other.get());
    InstallProductCreatorsIntoCanvas(nullptr);
    other.reset();
    std::unique_ptr<ScrollBar> bar(
        f.canvas.GetBasicWindowCreators().CreateScrollBar(&f.frame, nullptr, "Bar", kHorizontal));
    EXPECT_TRUE(Is<PelluxScrollBar>(bar.get()));

    // Building the product set again leaves a canvas's copies as they are.
    InstallProductControlFactories();
    std::unique_ptr<FocusIndicatorBase> focus(f.canvas.GetBasicWindowCreators().focusIndicator(&f.frame, nullptr));
    EXPECT_NE(dynamic_cast<CorvelProperFocusIndicator*>(focus.get()), nullptr);
}

TEST_F(ProductCreators, EveryFrameAttachedToItsHostMakesTheProductFocusIndicator)
{
    TestSupport::FrameOnCanvas withIndicator(true);
    InstallProductCreatorsIntoCanvas(&withIndicator.canvas);
    // Built after the install, so that AttachHost takes the indicator from the canvas's product
    // creator.
    Frame frame(&withIndicator.canvas, Point(0, 0), Rect(0, 99, 0, 99));
    DrawContext dc;
    frame.AttachHost(&dc, &dc);
    EXPECT_NE(dynamic_cast<CorvelProperFocusIndicator*>(frame.GetFocus().GetFocusIndicator()), nullptr);
}

struct ProductTypes : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    WindowFactory factory;

    // Opens the archive once for the whole suite, since some of these controls have their images
    // as soon as they are made.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    // The window made for the type, owned by the caller; null when none was made.
    std::unique_ptr<Window> Make(const char* typeName, Window* parent = nullptr)
    {
        // The factory returns the design interface, not the window; GetWindow leads to the window,
        // which the unique_ptr then deletes. A caller that passes a parent must also call
        // SetOwnedByParent(false), so that the window does not have two owners.
        Quendle::DesignInterface* const design =
            factory.CreateWindow(typeName, &f.frame, parent != nullptr ? parent->GetDesignInterface() : nullptr, "W");
        return std::unique_ptr<Window>(design != nullptr ? design->GetWindow() : nullptr);
    }
};

TEST_F(ProductTypes, EachNameMakesItsClass)
{
    RegisterProductWindowTypes(factory);
    struct Case {
        const char* typeName;
        bool (*is)(const Window*);
    };
    // Lists each registered name once, which the size check after the loop relies on: a new
    // product type needs a row here. A row is tested both ways, from name to class and from the
    // window back to its name.
    const Case cases[] = {
        {"Edit", &Is<Edit>},
        {"PelluxCheckBox", &Is<PelluxCheckBox>},
        {"PelluxComboBox", &Is<PelluxComboBox>},
        {"PelluxComboButton", &Is<PelluxComboButton>},
        {"PelluxPushButon", &Is<PelluxPushButton>},
        {"PelluxSlider", &Is<PelluxSlider>},
        {"PelluxSliderGroup", &Is<PelluxSliderGroup>},
        {"PelluxThresholdGroup", &Is<PelluxThresholdGroup>},
        {"PelluxOnOffButton", &Is<PelluxOnOffButton>},
        {"VFSnapKnob", &Is<VFSnapKnob>},
        {"QuendleComboBox", &Is<Quendle::ComboBox>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        const std::unique_ptr<Window> window = Make(c.typeName);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(c.is(window.get()));
        EXPECT_EQ(factory.GetRegisteredTypeName(window->GetDesignInterface()), String(c.typeName));
    }
    EXPECT_EQ(factory.GetTypeNames().size(), std::size(cases));
    // The registered key ends in Buton with one t. The spelling with two makes no window, so Make
    // returns null.
    EXPECT_EQ(Make("PelluxPushButton"), nullptr) << "only the product's own spelling is registered";
}

TEST_F(ProductTypes, TheDefaultArgumentsAreTheProductsOwn)
{
    RegisterProductWindowTypes(factory);
    const std::unique_ptr<Window> threshold = Make("PelluxThresholdGroup");
    const ThresholdGroup::Settings& settings = static_cast<PelluxThresholdGroup&>(*threshold).GetSettings();
    EXPECT_EQ(settings.LeftParam, nullptr);
    EXPECT_EQ(settings.RightParam, nullptr);
    EXPECT_EQ(settings.MeterSource1, nullptr);
    // One comparison covers all five flags. The expected vector stands in parentheses because the
    // preprocessor would otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(std::vector<bool>({settings.SingleColumn, settings.CreateSliders, settings.HasLeftSlider,
                                 settings.HasSecondLeftSlider, settings.HasRightSlider}),
              (std::vector<bool>{false, false, true, true, true}))
        << "the group clears CreateSliders to make its own";
    const std::unique_ptr<Window> onOff = Make("PelluxOnOffButton");
    EXPECT_EQ(static_cast<PelluxOnOffButton&>(*onOff).GetIconType(), PelluxOnOffButton::kNoIcon);
    EXPECT_EQ(onOff->GetBoolProperty(OnOffButton::kDrawColorOverlay), true) << "layouts switch it off";
    const std::unique_ptr<Window> combo = Make("PelluxComboBox");
    // The family's own arrow, set up before the box is shown.
    const std::shared_ptr<Image>& arrow = static_cast<PelluxComboBox&>(*combo).GetDropArrowImage();
    // Nothing has shown or painted the box yet, so the arrow must have been set while it was made.
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetName(), String(PelluxComboBox::kDropDownArrowImage));
    EXPECT_EQ(arrow->GetSize1x(), Size(11, 7));
}

TEST_F(ProductTypes, ASnapKnobWithoutParentHasNoParentAndItsKnobChild)
{
    RegisterProductWindowTypes(factory);
    // Calls the factory directly because Make drops the design interface, which this test compares
    // with the knob's own.
    Quendle::DesignInterface* const design = factory.CreateWindow("VFSnapKnob", &f.frame, nullptr, "Knob");
    ASSERT_NE(design, nullptr);
    std::unique_ptr<Window> window(design->GetWindow());
    auto* knob = dynamic_cast<VFSnapKnob*>(window.get());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(design, knob->GetDesignInterface());
    EXPECT_EQ(knob->GetParent(), nullptr);
    ASSERT_NE(knob->GetKnob(), nullptr);
    EXPECT_EQ(knob->GetKnob()->GetParent(), knob);
    EXPECT_EQ(knob->GetText(), String(""));
}

TEST_F(ProductTypes, TheComboButtonHasItsImageBeforeItsFirstPaint)
{
    RegisterProductWindowTypes(factory);
    Window parent(&f.frame, nullptr, "Parent");
    const std::unique_ptr<Window> window = Make("PelluxComboButton", &parent);
    // The unique_ptr deletes the window, so the parent must not. The window is also declared after
    // the parent and therefore goes first.
    window->SetOwnedByParent(false);
    auto& button = static_cast<PelluxComboButton&>(*window);
    EXPECT_EQ(button.GetParent(), &parent);
    // No paint has run, so making the button must have been enough to set the image.
    EXPECT_EQ(button.buttonImage, LoadImageBits("UI/png/combo_button_ellipsis.png", 0.0f));
}

TEST_F(ProductTypes, ASecondRunAndANameTakenBeforeChangeNothing)
{
    // Registered first, so that the product's registration meets a name already in use and has to
    // leave it alone.
    ASSERT_TRUE(factory.RegisterWindowType<Knob>("Edit"));
    RegisterProductWindowTypes(factory);
    const std::unique_ptr<Window> edit = Make("Edit");
    EXPECT_TRUE(Is<Knob>(edit.get())) << "the earlier registry owns the name";

    std::vector<String> before;
    for (const auto& entry : factory.GetTypeNames())
        before.push_back(entry.first);
    RegisterProductWindowTypes(factory);
    std::vector<String> after;
    for (const auto& entry : factory.GetTypeNames())
        after.push_back(entry.first);
    // Both lists keep the factory's order, so a name added, lost or moved by the second run fails
    // here. The slider check then shows that a product name still makes its class.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Is<PelluxSlider>(Make("PelluxSlider").get()));
}

}  // namespace
}  // namespace UI
