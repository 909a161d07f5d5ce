#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/ComboButton.h"
#include "ui/core/Frame.h"

namespace UI {
namespace {

struct ComboButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    ComboButton* button = new ComboButton(&f.frame, &root, "Mode");
    std::vector<std::string> undo;
    int gestures = 0;

    ComboButtons()
    {
        root.SetBounds(0, 0, 400, 300);
        button->SetPosition(20, 30);
        button->GetUndoTextSignal().Connect(*button, [this](String& text) { undo.push_back(text.CString()); });
    }
    ~ComboButtons() override { Win::SetKeyDown(Win::VK_MENU, false); }
    void LeftClick() { button->Click(); }
    void RightClick()
    {
        const Point centre(button->GetWidth() / 2, button->GetHeight() / 2);
        button->OnRightDown(centre, 0x04);
        button->OnRightUp(centre, 0);
    }
    void AltClick()
    {
        Win::SetKeyDown(Win::VK_MENU, true);
        button->Click();
        Win::SetKeyDown(Win::VK_MENU, false);
    }
};

TEST_F(ComboButtons, ClicksStepThroughTheRangeAndWrapAtBothEnds)
{
    struct Case {
        unsigned int minimum;
        unsigned int maximum;
        unsigned int start;
        bool left;
        unsigned int expected;
    };
    const Case cases[] = {
        {0, 3, 3, true, 0}, {0, 3, 0, false, 3}, {2, 5, 2, false, 5}, {2, 5, 2, true, 3},
        {0, 3, 1, true, 2}, {0, 3, 2, false, 1}, {2, 5, 5, true, 2},  {2, 5, 0, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " from " + std::to_string(c.start) +
                     (c.left ? " left" : " right"));
        Controller::EnumParamMemory param(c.start, value_range<unsigned int>(c.minimum, c.maximum));
        button->BindParam(&param);
        c.left ? LeftClick() : RightClick();
        EXPECT_EQ(param.GetValue(), c.expected);
        button->BindParam(nullptr);
    }
}

TEST_F(ComboButtons, AltClickResetsToTheDefaultWithoutStepping)
{
    Controller::EnumParamMemory param(1u, {"Stereo", "Mono", "Wide", "Mid"});
    button->BindParam(&param);
    param.SetValue(3);
    AltClick();
    EXPECT_EQ(param.GetValue(), 1u) << "the default, not a step from 3";
    AltClick();
    EXPECT_EQ(param.GetValue(), 1u) << "at the default a second one changes nothing";
}

TEST_F(ComboButtons, TheCaptionShowsTheValuesNameAndFollowsTheParameter)
{
    Controller::EnumParamMemory param(1u, {"Stereo", "Mono", "Wide"});
    button->BindParam(&param);
    EXPECT_EQ(button->GetCaptionText(), String("Mono")) << "as soon as it is bound";
    param.SetValue(2);
    EXPECT_EQ(button->GetCaptionText(), String("Wide")) << "a change made elsewhere";
    LeftClick();
    EXPECT_EQ(button->GetCaptionText(), String("Stereo"));
    EXPECT_EQ(button->GetValueName(), String("Stereo"));

    // Bound before it is built: the caption is there from the constructor on.
    auto* bound = new ComboButton(&f.frame, &root, "Bound");
    bound->BindParam(&param);
    auto* made = new ComboButton(&f.frame, &root, "Made");
    EXPECT_TRUE(made->GetCaptionText().IsNull()) << "the private parameter has no names";
    EXPECT_EQ(bound->GetCaptionText(), String("Stereo"));
}

TEST_F(ComboButtons, UndoTextsGoOutOnlyForRealChangesWithAPrefix)
{
    Controller::EnumParamMemory param(0u, {"Stereo", "Mono", "Wide"});
    Controller::EnumParamMemory single(0u, {"Only"});
    button->BindParam(&param);
    LeftClick();
    EXPECT_TRUE(undo.empty()) << "no prefix, no text";

    button->SetStringProperty("UndoPrefix", "Mode");
    button->SetStringProperty("UndoUnits", " (width)");
    LeftClick();
    RightClick();
    AltClick();
    AltClick();
    EXPECT_EQ(undo, (std::vector<std::string>{"Mode: Wide (width)", "Mode: Mono (width)", "Mode: Stereo (width)"}))
        << "one text per change, none for the Alt-click at the default";

    undo.clear();
    button->BindParam(&single);
    LeftClick();
    RightClick();
    EXPECT_TRUE(undo.empty()) << "a range of one value never changes";
}

TEST_F(ComboButtons, UnboundItIs62By16AndClicksChangeNothing)
{
    EXPECT_EQ(button->GetBounds(), Rect(20, 81, 30, 45));
    button->SetStringProperty("UndoPrefix", "Mode");
    LeftClick();
    RightClick();
    AltClick();
    EXPECT_EQ(button->GetParam()->GetValue(), 0u);
    EXPECT_TRUE(button->GetCaptionText().IsNull());
    EXPECT_TRUE(undo.empty());
    EXPECT_EQ(button->GetTypeName(), String("PushButton"));
}

}  // namespace
}  // namespace UI
