#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

namespace UI {
namespace {

// A control that notes what its view tells it.
template <typename T>
class ViewWindow : public Window, public ParamView<T> {
public:
    ViewWindow(Frame* frame, Window* parent, typename ParamView<T>::P* param = nullptr)
        : Window(frame, parent, "View"), ParamView<T>(this, param)
    {
    }
    void OnParamReplaced() override { ++replaced; }
    void OnParamValueChanged(T value) override { values.push_back(value); }

    int replaced = 0;
    std::vector<T> values;
};

// A float parameter whose gesture hooks are counted.
class GestureParam : public Controller::FloatParamMemory {
public:
    GestureParam() : Controller::FloatParamMemory(0.5f, value_range<float>(0.0f, 1.0f)) {}
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

struct ParamViews : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::KeyValueCodingMap dsp;
    Controller::BoolParamMemory bypass{false};
    GestureParam width;
    Controller::EnumParamMemory mode{1, std::vector<String>{"A", "B", "C"}};

    ParamViews()
    {
        dsp.SetValueForKey("Bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
        dsp.SetValueForKey("Width", boost::any(static_cast<Controller::KVCObject*>(&width)));
        dsp.SetValueForKey("Mode", boost::any(static_cast<Controller::EnumParam*>(&mode)));
        f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    }
};

TEST_F(ParamViews, UnboundViewsWorkOnAPrivateValue)
{
    ViewWindow<float> level(&f.frame, &root);
    ViewWindow<unsigned int> choice(&f.frame, &root);
    ViewWindow<bool> toggle(&f.frame, &root);
    EXPECT_TRUE(level.IsBoundToOwnParam());
    EXPECT_EQ(level.GetParam()->GetValue(), 0.0f);
    level.GetParam()->SetValue(2.0f);
    EXPECT_EQ(level.GetParam()->GetValue(), 1.0f) << "the private range is 0 to 1";
    choice.GetParam()->SetValue(3);
    EXPECT_EQ(choice.GetParam()->GetValue(), 0u) << "a single index";
    EXPECT_FALSE(toggle.GetParam()->GetValue());
    EXPECT_EQ(level.values, std::vector<float>{1.0f});

    // Binding null twice gives a fresh private value at its default each time.
    level.SetParam(nullptr);
    EXPECT_EQ(level.GetParam()->GetValue(), 0.0f);
}

TEST_F(ParamViews, AKeyPathBindsOnlyAParameterOfTheViewsClass)
{
    ViewWindow<float> level(&f.frame, &root);
    ViewWindow<bool> toggle(&f.frame, &root);
    ViewWindow<unsigned int> choice(&f.frame, &root);
    struct Case {
        const char* path;
        bool bindsFloat, bindsBool, bindsEnum;
    };
    const Case cases[] = {
        {"dsp.Bypass", false, true, false},
        {"dsp.Width", true, false, false},
        {"dsp.Mode", false, false, true},  // published as a plain pointer
        {"dsp.Missing", false, false, false},
        {"nothing.Width", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        level.BindParam(nullptr);
        toggle.BindParam(nullptr);
        choice.BindParam(nullptr);
        for (Window* window :
             {static_cast<Window*>(&level), static_cast<Window*>(&toggle), static_cast<Window*>(&choice)})
            window->SetStringProperty("Controller Key Path", c.path);
        EXPECT_EQ(level.GetParam() == &width, c.bindsFloat);
        EXPECT_EQ(toggle.GetParam() == &bypass, c.bindsBool);
        EXPECT_EQ(choice.GetParam() == &mode, c.bindsEnum);
        EXPECT_EQ(level.IsBoundToOwnParam(), !c.bindsFloat) << "what is not bound keeps the earlier binding";
    }

    // An empty path keeps an outside binding too.
    level.SetStringProperty("Controller Key Path", "dsp.Width");
    level.SetStringProperty("Controller Key Path", "");
    EXPECT_EQ(level.GetParam(), &width);
}

TEST_F(ParamViews, BindParamClearsTheKeyPathAndTheBindingStays)
{
    ViewWindow<bool> toggle(&f.frame, &root);
    toggle.SetStringProperty("Controller Key Path", "dsp.Bypass");
    Controller::BoolParamMemory other(true);
    toggle.BindParam(&other);
    EXPECT_EQ(toggle.GetParam(), &other);
    const std::optional<String> path = toggle.GetStringProperty("Controller Key Path");
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->IsNull());
    EXPECT_EQ(toggle.values.back(), true) << "the new value is shown at once";
}

TEST_F(ParamViews, ValuesReachTheControlOnlyInsideAFrame)
{
    ViewWindow<bool> toggle(&f.frame, nullptr, &bypass);
    Window::SetFrame(&toggle, nullptr);
    toggle.values.clear();
    bypass.SetValue(true);
    EXPECT_TRUE(toggle.values.empty());
    Window::SetFrame(&toggle, &f.frame);
    EXPECT_EQ(toggle.values, std::vector<bool>{true}) << "the current value, once";
    bypass.SetValue(false);
    EXPECT_EQ(toggle.values, (std::vector<bool>{true, false}));
}

TEST_F(ParamViews, ARebindOrTheEndOfTheControlEndsAnOpenGesture)
{
    {
        ViewWindow<float> level(&f.frame, &root, &width);
        level.BeginParamChange();
        EXPECT_EQ(width.begins, 1);
        EXPECT_TRUE(width.IsChanging());
        level.SetParam(nullptr);
        EXPECT_EQ(width.ends, 1);
        EXPECT_FALSE(width.IsChanging());

        level.BindParam(&width);
        level.BeginParamChange();
        level.BeginParamChange();
        EXPECT_EQ(width.begins, 3);
        EXPECT_EQ(width.ends, 2) << "the older gesture ends after the new one began";
    }
    EXPECT_EQ(width.ends, 3);
    EXPECT_FALSE(width.IsChanging());
}

TEST_F(ParamViews, AControlThatOutlivesItsParameterFallsBackToItsOwn)
{
    ViewWindow<float> level(&f.frame, &root);
    {
        GestureParam doomed;
        level.BindParam(&doomed);
        level.BeginParamChange();
        level.values.clear();
    }
    EXPECT_TRUE(level.IsBoundToOwnParam());
    EXPECT_FALSE(level.IsParamChanging());
    EXPECT_EQ(level.values, std::vector<float>{0.0f}) << "the private value is shown";
    level.GetParam()->SetValue(0.25f);
    EXPECT_EQ(level.GetParam()->GetValue(), 0.25f);
}

TEST_F(ParamViews, APrefixRenamesTheKeyPathPropertyAndKeepsTheOldOne)
{
    ViewWindow<bool> toggle(&f.frame, &root);
    toggle.SetPropertyPrefix("X ");
    EXPECT_EQ(toggle.GetKeyPathPropertyName(), String("X Controller Key Path"));
    EXPECT_TRUE(toggle.GetStringProperty("X Controller Key Path").has_value());
    EXPECT_TRUE(toggle.GetStringProperty("Controller Key Path").has_value());

    // Either property binds through the current name's value.
    toggle.SetStringProperty("X Controller Key Path", "dsp.Bypass");
    EXPECT_EQ(toggle.GetParam(), &bypass);
}

TEST_F(ParamViews, TheKeyPathFilterAcceptsOnlyTheViewsClass)
{
    EXPECT_TRUE(ParamView<bool>::AcceptsKeyPathValue(boost::any(static_cast<Controller::KVCObject*>(&bypass))));
    EXPECT_FALSE(ParamView<float>::AcceptsKeyPathValue(boost::any(static_cast<Controller::KVCObject*>(&bypass))));
    EXPECT_TRUE(ParamView<unsigned int>::AcceptsKeyPathValue(boost::any(static_cast<Controller::EnumParam*>(&mode))));
    EXPECT_FALSE(ParamView<unsigned int>::AcceptsKeyPathValue(boost::any(42)));
}

TEST_F(ParamViews, NotifyParamChangedRunsBothHooksOutsideAFrameToo)
{
    ViewWindow<unsigned int> choice(&f.frame, nullptr, &mode);
    Window::SetFrame(&choice, nullptr);
    choice.replaced = 0;
    choice.values.clear();
    choice.NotifyParamChanged();
    EXPECT_EQ(choice.replaced, 1);
    EXPECT_EQ(choice.values, std::vector<unsigned int>{1u});
}

}  // namespace
}  // namespace UI
