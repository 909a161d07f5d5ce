/*
 * Checks the factory that makes windows from type names, and the canvas defaults that windows and
 * frames draw on. The factory tests fill a fresh WindowFactory through RegisterLayoutWidgetTypes,
 * create windows by name under a shared root, and look at the class, the parent and the starting
 * state of the result. They also map a window back to its registered name, which goes by its type
 * and not by the name the window was given. The remaining tests need no factory: they cover the
 * creator slots for helper windows, the fonts a canvas gets from its first frame, and the focus
 * indicator made when a host is attached.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Box.h"
#include "ui/controls/FilmStripAnimationLoop.h"
#include "ui/controls/Hyperlink.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/Text.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/Font.h"

namespace UI {
namespace {

// A Window subclass that adds nothing. RegisterLayoutWidgetTypes does not know this type, so it
// serves both for lookups that must find no name and for a registration made by hand.
class Knob : public Window {
public:
    Knob(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}
};

// Keeps the order in which the factory lists its entries, so a comparison of two results checks
// the order as well as the names.
std::vector<String> Names(const WindowFactory& factory)
{
    std::vector<String> names;
    for (const auto& entry : factory.GetTypeNames())
        names.push_back(entry.first);
    return names;
}

// The factory starts without types; a test registers what it needs. Windows made under root and
// not deleted by the test are left to root, which is destroyed before the frame.
struct Factory : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    WindowFactory factory;
    Window root{&f.frame, nullptr, "Root"};
};

// The registry is unique in both directions: a name stands for one type and a type has one name. A
// registration that breaks either rule returns false and leaves the list as it was.
TEST_F(Factory, ANameOrATypeIsRegisteredOnce)
{
    RegisterLayoutWidgetTypes(factory);
    const std::vector<String> names{"Bitmap",
                                    "Box",
                                    "CanvasSimpleSlider_Horizontal",
                                    "FilmStripAnimationLoop",
                                    "Hyperlink",
                                    "ImageSliderGroup",
                                    "LabeledMouseOverPixmapButton",
                                    "Line",
                                    "ListBox",
                                    "MouseOverPixmapButton",
                                    "MultiText",
                                    "OnOffButton",
                                    "PixmapButton",
                                    "PixmapKnob",
                                    "PushButton",
                                    "RadioButton",
                                    "ScrubText",
                                    "SimpleBannerBG",
                                    "SimpleCheckBox",
                                    "SimpleComboBox",
                                    "SimpleEdit",
                                    "SimplePushButton",
                                    "SimpleSliderGroup Horizontal",
                                    "SimpleSliderGroup Vertical",
                                    "Text",
                                    "Window"};
    EXPECT_EQ(Names(factory), names);
    EXPECT_FALSE(factory.RegisterWindowType<Knob>("Window")) << "the name is taken";
    EXPECT_FALSE(factory.RegisterWindowType<Window>("Plain Window")) << "the type has its name";
    EXPECT_EQ(Names(factory), names);
    // The refused second name has not displaced the first: the lookup by type still answers
    // Window.
    EXPECT_EQ(factory.GetRegisteredTypeName(root.GetDesignInterface()), String("Window"));
    RegisterLayoutWidgetTypes(factory);
    EXPECT_EQ(Names(factory), names) << "a second registrant run adds nothing";
    EXPECT_TRUE(factory.Contains("Box"));
    // Type names are case-sensitive.
    EXPECT_FALSE(factory.Contains("box"));
}

TEST_F(Factory, ImageButtonsAreMadeByTheirTypeNamesWithoutImages)
{
    RegisterLayoutWidgetTypes(factory);
    struct Case {
        const char* typeName;
        // The class in a dynamic_cast is fixed when the code is compiled, so the rows carry a
        // function instead of a type. The lambdas capture nothing and therefore convert to plain
        // function pointers.
        bool (*isOfClass)(Window*);
    };
    const Case cases[] = {
        {"PixmapButton", [](Window* w) { return dynamic_cast<PixmapButton*>(w) != nullptr; }},
        {"OnOffButton", [](Window* w) { return dynamic_cast<OnOffButton*>(w) != nullptr; }},
        {"MouseOverPixmapButton", [](Window* w) { return dynamic_cast<MouseOverPixmapButton*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        Quendle::DesignInterface* const made =
            factory.CreateWindow(c.typeName, &f.frame, root.GetDesignInterface(), "B");
        ASSERT_NE(made, nullptr);
        Window* const window = made->GetWindow();
        EXPECT_TRUE(c.isOfClass(window));
        EXPECT_EQ(window->GetParent(), &root);
        // The cast above would also pass for a subclass; the registered name pins down the exact
        // class.
        EXPECT_EQ(factory.GetRegisteredTypeName(made), String(c.typeName));
        // Removes the window before the next row, which makes another one with the same name under
        // the same parent.
        delete window;
    }
    // Built by its constructor and not by the factory: with no controller at hand the button falls
    // back to a parameter of its own.
    auto* const onOff = new OnOffButton(&f.frame, &root, "Switch");
    EXPECT_TRUE(onOff->IsBoundToOwnParam()) << "no controller";
    delete onOff;
}

TEST_F(Factory, TheAnimationAndTheLinkStartWithoutContent)
{
    RegisterLayoutWidgetTypes(factory);
    Quendle::DesignInterface* made = factory.CreateWindow("Hyperlink", &f.frame, root.GetDesignInterface(), "Link");
    ASSERT_NE(made, nullptr);
    auto* link = dynamic_cast<Hyperlink*>(made->GetWindow());
    ASSERT_NE(link, nullptr);
    // Null means that no text has been set, which differs from an empty text; the edit field in
    // LayoutFieldsStartEmptyAndUnbound starts with the latter.
    EXPECT_TRUE(link->GetText().IsNull());
    EXPECT_TRUE(link->GetUrl().IsNull());
    EXPECT_EQ(link->GetLinkColor(), Hyperlink::kDefaultColor);
    EXPECT_EQ(factory.GetRegisteredTypeName(made), String("Hyperlink"));
    made = factory.CreateWindow("FilmStripAnimationLoop", &f.frame, root.GetDesignInterface(), "Spinner");
    ASSERT_NE(made, nullptr);
    auto* loop = dynamic_cast<FilmStripAnimationLoop*>(made->GetWindow());
    ASSERT_NE(loop, nullptr);
    // An interval of 0 stands for no running timer.
    EXPECT_EQ(loop->GetTimerInterval(), 0u) << "no strip, no timer";
    EXPECT_EQ(factory.GetRegisteredTypeName(made), String("FilmStripAnimationLoop"));
}

TEST_F(Factory, TypeNamesOfWindowsFollowTheirClass)
{
    RegisterLayoutWidgetTypes(factory);
    // Both windows are locals, so they are destroyed at the end of the test body, while their
    // parent root still exists.
    Text text(&f.frame, &root, "Label", "Gain");
    Knob knob(&f.frame, &root, "Knob");
    EXPECT_EQ(factory.GetRegisteredTypeName(text.GetDesignInterface()), String("Text"));
    // Knob derives from Window, which is registered, yet the lookup does not fall back to the base
    // class: a type without an entry of its own has a null name.
    EXPECT_TRUE(factory.GetRegisteredTypeName(knob.GetDesignInterface()).IsNull());
    EXPECT_TRUE(factory.GetRegisteredTypeName(nullptr).IsNull());
}

TEST_F(Factory, LayoutFieldsStartEmptyAndUnbound)
{
    RegisterLayoutWidgetTypes(factory);
    Quendle::DesignInterface* const made = factory.CreateWindow("SimpleEdit", &f.frame, root.GetDesignInterface(), "N");
    ASSERT_NE(made, nullptr);
    auto* const edit = dynamic_cast<SimpleEdit*>(made->GetWindow());
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->GetText().IsNull());
    EXPECT_TRUE(edit->GetText().IsEmpty());
    EXPECT_EQ(factory.GetRegisteredTypeName(made), String("SimpleEdit"));

    Quendle::DesignInterface* const scrub = factory.CreateWindow("ScrubText", &f.frame, root.GetDesignInterface(), "S");
    ASSERT_NE(scrub, nullptr);
    auto* const text = dynamic_cast<ScrubText*>(scrub->GetWindow());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsBoundToOwnParam()) << "no parameter until a key path names one";
}

// Follows CreateWindow through its outcomes: a known type, an unknown one, a creator that ignores
// the parent, a creator that makes nothing, and a call without a parent.
TEST_F(Factory, CreateWindowMakesAChildOfTheParentMarkedAsMadeByALayout)
{
    RegisterLayoutWidgetTypes(factory);
    Quendle::DesignInterface* const made = factory.CreateWindow("Box", &f.frame, root.GetDesignInterface(), "Panel");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Box*>(made->GetWindow()), nullptr);
    EXPECT_EQ(made->GetWindow()->GetParent(), &root);
    EXPECT_EQ(made->GetName(), String("Panel"));
    EXPECT_TRUE(made->IsCreatedByLayout());
    EXPECT_EQ(factory.CreateWindow("Spectrum", &f.frame, root.GetDesignInterface(), "B"), nullptr);
    // The one child is the Box from above; the failed call has added nothing.
    EXPECT_EQ(root.GetChildren().size(), 1u) << "an unknown type makes no window";

    // A creator whose window does not attach itself to the parent.
    factory.RegisterWindowType(
        "Knob",
        [](Frame* frame, Quendle::DesignInterface*, String& name) -> Quendle::DesignInterface* {
            return (new Knob(frame, nullptr, name))->GetDesignInterface();
        },
        typeid(Knob));
    Quendle::DesignInterface* const knob = factory.CreateWindow("Knob", &f.frame, root.GetDesignInterface(), "K");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetWindow()->GetParent(), &root);
    // A type can hold one name only, so this entry is filed under int, which no widget uses. A
    // creator may return null, and CreateWindow hands that on without touching a window.
    factory.RegisterWindowType(
        "Nothing", [](Frame*, Quendle::DesignInterface*, String&) -> Quendle::DesignInterface* { return nullptr; },
        typeid(int));
    EXPECT_EQ(factory.CreateWindow("Nothing", &f.frame, nullptr, "N"), nullptr);

    // Without a parent the new window joins the end of the frame's top-level list. It is not a
    // child of root, so the test deletes it itself.
    Quendle::DesignInterface* const top = factory.CreateWindow("Text", &f.frame, nullptr, "Caption");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetWindow()->GetParent(), nullptr);
    EXPECT_EQ(f.frame.GetTopLevelWindows().back(), top->GetWindow());
    delete top->GetWindow();
}

// The setters take a named function object and leave it empty, so a caller cannot use it again
// afterwards. They return the object itself, which allows the calls to be chained.
TEST(BasicWindowCreatorsTest, SettersMoveTheFunctionInAndChain)
{
    BasicWindowCreators creators;
    int made = 0;
    BasicWindowCreators::ToolTipCreator tip = [&](Frame*, Window*) -> ToolTip* {
        ++made;
        return nullptr;
    };
    BasicWindowCreators::ScrollBarCreator scroll = [&](Frame*, Window*, const String&, Orientation) -> ScrollBar* {
        ++made;
        return nullptr;
    };
    BasicWindowCreators& chained = creators.SetToolTipCreator(tip).SetScrollBarCreator(scroll);
    EXPECT_EQ(&chained, &creators);
    EXPECT_FALSE(tip);
    EXPECT_FALSE(scroll);
    EXPECT_EQ(creators.CreateScrollBar(nullptr, nullptr, "S", kHorizontal), nullptr);
    // Both creators count into the same variable, so 1 shows that CreateScrollBar ran the scroll
    // bar slot and that storing the functions called neither.
    EXPECT_EQ(made, 1);
    // Copying the whole set, unlike the setters, leaves the source filled.
    const BasicWindowCreators copy = creators;
    EXPECT_TRUE(copy.toolTip);
    EXPECT_TRUE(creators.toolTip) << "copied, not moved";
}

// The canvas has no fonts until a frame is built on it. That frame fills the slots 0 to 2 with one
// shared Font object, which is why the pointers are compared and not just the descriptions.
TEST(CanvasFontsTest, TheFirstFrameGivesAnEmptyCanvasItsThreeFonts)
{
    Canvas canvas("UI/Layout");
    canvas.SetFocusIndicatorFactory(nullptr);
    EXPECT_FALSE(canvas.HasFonts());
    Frame first(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    Font* const font = canvas.GetFont(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(canvas.GetFont(1), font);
    EXPECT_EQ(canvas.GetFont(2), font);
    EXPECT_EQ(font->GetDescription().family, String("Arial"));
    EXPECT_EQ(font->GetDescription().size, 11.0f);
    EXPECT_GT(font->GetHeight(), 1);
    // The font pointer would change here if a second frame filled the slots again.
    Frame second(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    EXPECT_EQ(canvas.GetFont(0), font) << "a canvas with fonts keeps them";

    // Replaces slot 1 alone, with a font of its own at size 20 in place of the shared one at size
    // 11.
    canvas.CreateFont(1, FontDescription("Arial", 20));
    EXPECT_NE(canvas.GetFont(1), font);
    EXPECT_EQ(canvas.GetFont(1)->GetDescription().size, 20.0f);
    // The fallback for slot 0 is a separate font with a wider character set. It is one size
    // larger, 12 against 11, and names Arial as the family to use in its place.
    Font* const fallback = canvas.GetFallbackFont(0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetDescription().family, String("Arial Unicode MS"));
    EXPECT_EQ(fallback->GetDescription().fallbackFamily, String("Arial"));
    EXPECT_EQ(fallback->GetDescription().size, 12.0f);
}

// The indicator is made when a host is attached, from the slot the canvas holds at that moment.
// Changing the slot therefore shows at the next AttachHost.
TEST(CanvasFontsTest, TheFocusIndicatorComesFromTheCanvasCreators)
{
    Canvas canvas("UI/Layout");
    Frame frame(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    DrawContext dc;
    frame.AttachHost(&dc, &dc);
    EXPECT_NE(dynamic_cast<FocusIndicator*>(frame.GetFocus().GetFocusIndicator()), nullptr);
    // GetBasicWindowCreators gives access to the canvas's own set, not to a copy, so emptying the
    // slot here affects the frame built earlier.
    canvas.GetBasicWindowCreators().focusIndicator = nullptr;
    DrawContext other;
    // Attaching a second host also drops the indicator made for the first; the frame does not keep
    // the old one when the slot is empty.
    frame.AttachHost(&other, &other);
    EXPECT_EQ(frame.GetFocus().GetFocusIndicator(), nullptr) << "an empty slot makes none";
}

}  // namespace
}  // namespace UI
