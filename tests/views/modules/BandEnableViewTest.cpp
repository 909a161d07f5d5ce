/*
 * Tests of a BandEnableView on a fixture that sets it up through named properties, sends it clicks
 * and paints it into a text recorder. Each test then compares the signals emitted, the active
 * band, the controller's value or the recorded shapes. Bands are numbered from 1 in property
 * names, signals and GetActiveBand, but from 0 in the controller's value and in the array of
 * enable parameters. Tests that depend on 105-pixel bands or on the images must call
 * ConfigureAsLayout first, since the constructor only places the view and connects its signals.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingDrawContext.h"
#include "tests/views/modules/ModuleViewsTestSupport.h"
#include "views/modules/BandEnableView.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/styled/PelluxControls.h"

namespace UI {
namespace {

constexpr const char* kTabs = "UI/png/Panel/Equalizer/tabs/";

// The view as the equalizer panel's layout makes it: at x 53, eight bands of 105 pixels, each
// with its two images, its enable parameter and its enable button.
struct BandEnable : ::testing::Test, ModuleViewsTest::Scene {
    Window panel{&frame, nullptr, "Panel"};
    BandEnableView* view = nullptr;
    // Both signals append to this one list, as "band N" with the one-based number or as "double",
    // so a comparison with the whole list also catches an extra or misplaced signal. It grows
    // until a test clears it.
    std::vector<std::string> emitted;

    BandEnable()
    {
        panel.SetBounds(0, 0, 1000, 400);
        view = new BandEnableView(&frame, &panel, "Band Enable View");
        view->SetBounds(53, 40, 840, 26);
        view->BandClicked.Connect(tracker,
                                  [this](unsigned int band) { emitted.push_back("band " + std::to_string(band)); });
        view->BandDoubleClicked.Connect(tracker, [this] { emitted.push_back("double"); });
    }

    // The loop names images and controllers for eight bands whatever the argument is. A test that
    // later raises Num Bands alone therefore gets wider bounds but no image for the added bands.
    void ConfigureAsLayout(unsigned int bands = 8)
    {
        view->SetUIntProperty("Num Bands", bands);
        view->SetUIntProperty("Band Button Width", 105u);
        for (unsigned int band = 1; band <= 8; ++band) {
            view->SetStringProperty(String("Band %1 Active Image").Arg(band),
                                    String(kTabs) + String("band%1_tab_selected.png").Arg(band));
            view->SetStringProperty(String("Band %1 Disabled Image").Arg(band),
                                    String(kTabs) + String("band%1_tab_disabled.png").Arg(band));
            view->SetStringProperty(String("Band %1 Enable Controller").Arg(band),
                                    String("controller.Equalizer-Linked.Band %1 Enable").Arg(band));
        }
    }
    // The button is a child of the view, so its bounds are in view coordinates. Band 2's starts at
    // 1 * 105 + 8 = 113 and is 20 wide, well inside the band's columns 105 to 209, which leaves
    // room beside it for clicks on the band itself.
    PelluxOnOffButton* AddEnableButton(unsigned int band)
    {
        auto* button = new PelluxOnOffButton(&frame, view, String("Band %1 Enable Button").Arg(band), nullptr,
                                             PelluxOnOffButton::kNoIcon, true);
        button->SetBounds(static_cast<int32_t>(band - 1) * 105 + 8, 3, 20, 19);
        return button;
    }

    std::vector<std::string> Painted()
    {
        // A new recorder for each call, so the shapes are those of a single paint, in drawing
        // order.
        TestSupport::ContentRecordingDrawContext recorder;
        view->Paint(recorder);
        return recorder.shapes;
    }
    // The outline's lines alone.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const std::string& shape : Painted()) {
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test.
            if (shape.rfind("line ", 0) == 0)
                lines.push_back(shape);
        }
        return lines;
    }
    // The text has to match the recorder's format character for character. Opaque black is the
    // default because it is the colour the outline takes before a test sets a palette.
    static std::string Line(int x0, int y0, int x1, int y1, const char* colour = "#ff000000")
    {
        return "line " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," +
               std::to_string(y1) + " " + colour + " a255";
    }
};

TEST_F(BandEnable, IsAsWideAsItsBandsWhateverTheLayoutGave)
{
    struct Case {
        unsigned int bands;
        unsigned int width;
        int32_t expected;
    };
    // The expected width is the product of the two properties: 4 * 50 = 200, and 10 * 105 = 1050
    // is wider than the 1000-pixel panel, so the parent does not limit it. A zero in either
    // property gives width 0.
    const Case cases[] = {{8, 105, 840}, {4, 50, 200}, {10, 105, 1050}, {0, 105, 0}, {8, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " x " + std::to_string(c.width));
        // Back to 300 before each case, a width that no case expects, so the result must come from
        // the properties. The other three checks show that only the right edge moves.
        view->SetBounds(53, 40, 300, 26);
        view->SetUIntProperty("Num Bands", c.bands);
        view->SetUIntProperty("Band Button Width", c.width);
        EXPECT_EQ(view->GetWidth(), c.expected);
        EXPECT_EQ(view->GetBounds().x1, 53);
        EXPECT_EQ(view->GetBounds().y1, 40);
        EXPECT_EQ(view->GetHeight(), 26);
    }
}

TEST_F(BandEnable, AClickMakesTheBandUnderItActive)
{
    ConfigureAsLayout();
    struct Case {
        Point at;
        std::optional<unsigned int> band;
    };
    // The view covers columns 0 to 839 and rows 0 to 25, and the band is x / 105 + 1 in whole
    // numbers: 104 gives 1, 105 gives 2, 300 gives 3 and 839 gives 8. Row 26, column 840 and
    // column -1 each lie one pixel outside.
    const Case cases[] = {
        {Point(104, 10), 1u}, {Point(105, 10), 2u}, {Point(0, 0), 1u},    {Point(839, 25), 8u},
        {Point(300, 25), 3u}, {Point(300, 26), {}}, {Point(840, 10), {}}, {Point(-1, 10), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        emitted.clear();
        const unsigned int before = view->GetActiveBand();
        Click(*view, c.at);
        if (c.band) {
            EXPECT_EQ(emitted, std::vector<std::string>{"band " + std::to_string(*c.band)});
            EXPECT_EQ(view->GetActiveBand(), *c.band);
        } else {
            EXPECT_TRUE(emitted.empty()) << "outside the view";
            EXPECT_EQ(view->GetActiveBand(), before);
        }
    }

    // The handlers are called directly here, so the result does not depend on how a click finds a
    // view of width 0. They have to cope with a band count of zero themselves.
    view->SetUIntProperty("Num Bands", 0u);
    EXPECT_EQ(view->GetWidth(), 0);
    EXPECT_FALSE(view->OnLeftDown(Point(0, 0), Frame::kLeftButton)) << "no bands, no click";
    EXPECT_FALSE(view->OnLeftDoubleClick(Point(0, 0), Frame::kLeftButton));
}

TEST_F(BandEnable, WithAControllerTheActiveBandFollowsItsReport)
{
    ConfigureAsLayout();
    // Set before the path is bound, so the test shows that binding reads the present value instead
    // of waiting for a change. Controller value 4 is band 5.
    eq.activeBand.SetValue(checked_value<unsigned int>(4u));
    view->SetStringProperty("Active Band Controller", "controller.Equalizer-Linked.Active Band");
    ASSERT_EQ(view->GetActiveBandController(), &eq.activeBand);
    EXPECT_EQ(view->GetActiveBand(), 5u) << "the controller's value at once";

    // Column 220 is in band 3 (220 / 105 = 2), so the click writes 2 to the controller, and the
    // view's band follows from that.
    Click(*view, Point(220, 10));
    EXPECT_EQ(emitted, std::vector<std::string>{"band 3"});
    EXPECT_EQ(eq.activeBand.GetValue(), checked_value<unsigned int>(2u));
    EXPECT_EQ(view->GetActiveBand(), 3u);

    // A controller that holds the value elsewhere: the outline shows what it reports.
    eq.activeBand.AddValueFilter([](checked_value<unsigned int>& v) {
        // Column 700 is in band 7 and asks for value 6. The filter holds it to 1, so the view must
        // end on band 2 and not on the band clicked.
        v.value = std::min(v.value, 1u);
        return true;
    });
    Click(*view, Point(700, 10));
    EXPECT_EQ(eq.activeBand.GetValue(), checked_value<unsigned int>(1u));
    EXPECT_EQ(view->GetActiveBand(), 2u);

    // The second argument marks the value as not set. The 0 beside it would mean band 1 if the
    // view read it without looking at that mark.
    eq.activeBand.SetValue(checked_value<unsigned int>(0u, false));
    EXPECT_EQ(view->GetActiveBand(), 2u) << "an unset value changes nothing";

    view->SetStringProperty("Active Band Controller", "controller.Equalizer-Linked.Band 1 Enable");
    EXPECT_EQ(view->GetActiveBandController(), nullptr) << "a parameter of another kind is no controller";
    eq.activeBand.SetValue(checked_value<unsigned int>(0u));
    EXPECT_EQ(view->GetActiveBand(), 2u) << "the old controller is let go";
    Click(*view, Point(420, 10));
    EXPECT_EQ(view->GetActiveBand(), 5u) << "and clicks set the band directly again";
}

TEST_F(BandEnable, TheActiveBandIsAnOpenTab)
{
    ConfigureAsLayout();
    struct Case {
        unsigned int active;
        std::vector<std::string> lines;
    };
    // Each list is in drawing order: left edge, bottom line up to it, right edge, bottom line
    // after it, and the top last. Band 3 spans 210 to 315, and the bottom line on row 25 is left
    // out beneath it, which makes the tab look open. Band 1 has no left edge, and band 8's right
    // edge is at 834, where the bottom line ends too, not at 840.
    const Case cases[] = {
        {1, {Line(105, 0, 105, 26), Line(105, 25, 834, 25), Line(0, 0, 105, 0)}},
        {3,
         {Line(210, 0, 210, 26), Line(0, 25, 210, 25), Line(315, 0, 315, 26), Line(315, 25, 834, 25),
          Line(210, 0, 315, 0)}},
        {8, {Line(735, 0, 735, 26), Line(0, 25, 735, 25), Line(834, 0, 834, 26), Line(735, 0, 834, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        Click(*view, Point(static_cast<int32_t>(c.active - 1) * 105 + 50, 10));
        EXPECT_EQ(Lines(), c.lines);
    }

    // Band 8 is still active from the last case, and the top line is drawn last, so back() is the
    // line from 735 to 834 in the new colour.
    canvas.SetPalette(std::make_shared<PelluxPalette>());
    EXPECT_EQ(Lines().back(), Line(735, 0, 834, 0, "#ffa5acb2")) << "the palette's selected divider colour";
}

TEST_F(BandEnable, EachBandShowsTheImageOfItsEnableParameter)
{
    ConfigureAsLayout();
    view->SetIntProperty("Asset X Offset", 2);
    view->SetIntProperty("Asset Y Offset", 1);
    const auto image = [](unsigned int band, const char* state, int32_t x) {
        return "image " + std::string(kTabs) + "band" + std::to_string(band) + "_tab_" + state + ".png " +
               std::to_string(x) + ",1 a255";
    };
    std::vector<std::string> expected;
    for (unsigned int band = 1; band <= 8; ++band)
        expected.push_back(image(band, "selected", static_cast<int32_t>(band - 1) * 105 + 2));
    std::vector<std::string> shapes = Painted();
    // The images come first in a paint, so cutting to eight drops the outline's lines. Were there
    // fewer shapes, resize would pad with empty strings and the comparison would fail without
    // reading past the end.
    shapes.resize(8);
    EXPECT_EQ(shapes, expected);

    // Index 4 is band 5, whose image stands at 4 * 105 + 2 = 422 with the X offset of 2.
    eq.bandEnable[4].SetValue(false);
    expected[4] = image(5, "disabled", 422);
    shapes = Painted();
    shapes.resize(8);
    EXPECT_EQ(shapes, expected) << "band 5's disabled image at the next paint";

    view->SetStringProperty("Band 6 Enable Controller", "controller.Equalizer-Linked.Missing");
    view->SetStringProperty("Band 7 Enable Controller", "dsp.Equalizer.Processing Mode");
    EXPECT_TRUE(view->IsBandEnabled(6)) << "a path that names no bool parameter keeps the flag";
    EXPECT_TRUE(view->IsBandEnabled(7));

    view->SetUIntProperty("Num Bands", 10u);
    const std::vector<std::string> wider = Painted();
    EXPECT_EQ(std::count_if(wider.begin(), wider.end(), [](const std::string& s) { return s.rfind("image", 0) == 0; }),
              8)
        << "bands past the eighth have no image";
}

TEST_F(BandEnable, ADoubleClickOnAnEnableButtonIsTheButtons)
{
    ConfigureAsLayout();
    PelluxOnOffButton* const button = AddEnableButton(2);
    const Point onButton = button->GetBounds().TopLeft() + Point(5, 5);
    DoubleClick(*view, onButton);
    EXPECT_EQ(std::count(emitted.begin(), emitted.end(), "double"), 0);
    // Called on the view itself, so it is the view that must recognise the button's rectangle. The
    // checks count only "double", so a "band 2" entry from the presses of a double-click would not
    // fail them.
    EXPECT_TRUE(view->OnLeftDoubleClick(onButton, Frame::kLeftButton)) << "handled, and nothing emitted";
    EXPECT_EQ(std::count(emitted.begin(), emitted.end(), "double"), 0);

    emitted.clear();
    // Column 170 is in band 2 but right of the button, which ends at column 132.
    DoubleClick(*view, Point(170, 12));
    EXPECT_EQ(emitted, std::vector<std::string>{"double"}) << "elsewhere in band 2";
    EXPECT_EQ(view->GetActiveBand(), 1u) << "a double-click selects nothing";
}

TEST_F(BandEnable, AControllerThatGoesFirstIsLetGo)
{
    ConfigureAsLayout();
    auto controller = std::make_unique<ModuleViewsTest::ActiveBandParam>(
        std::make_unique<Controller::ParamMemoryStorage<checked_value<unsigned int>>>(checked_value<unsigned int>(3u)));
    // The map holds only a raw pointer, while the test's unique_ptr owns the controller. Value 3
    // makes band 4 active once the path is bound.
    eq.linked.SetValueForKey("Aux: Active Band", boost::any(controller.get()));
    view->SetStringProperty("Active Band Controller", "controller.Equalizer-Linked.Aux: Active Band");
    EXPECT_EQ(view->GetActiveBand(), 4u);
    // No property is set after this, so the view has to drop its pointer because of the
    // destruction itself. The key must then be removed before anything looks the path up again, as
    // its entry still points to the destroyed object.
    controller.reset();
    eq.linked.RemoveValueForKey("Aux: Active Band");
    EXPECT_EQ(view->GetActiveBandController(), nullptr);
    Click(*view, Point(10, 10));
    EXPECT_EQ(view->GetActiveBand(), 1u) << "clicks set the band directly";
}

}  // namespace
}  // namespace UI
