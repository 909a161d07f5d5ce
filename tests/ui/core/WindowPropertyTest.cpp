#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/ValueReporter.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace {

using UI::Cursor;
using UI::Point;
using UI::Rect;
using UI::Window;

class WindowProperties : public testing::Test, protected TestSupport::FrameOnCanvas {
protected:
    WindowProperties()
    {
        params.SetValueForKey("Bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
        params.SetValueForKey("Mute", boost::any(static_cast<Controller::KVCObject*>(&mute)));
        root.SetValueForKey("Params", boost::any(static_cast<Controller::KeyValueCoding*>(&params)));
        canvas.SetKeyValueRoot(&root);
        window.SetBounds(0, 0, 50, 50);
    }

    int SignalsOf(const char* name, const std::function<void()>& change)
    {
        int count = 0;
        auto connection = window.GetPropertyChangedSignal(name).Connect(window, [&] { ++count; });
        change();
        connection.Disconnect();
        return count;
    }

    Controller::BoolParamMemory bypass{false};
    Controller::BoolParamMemory mute{false};
    Controller::KeyValueCodingMap params;
    Controller::KeyValueCodingMap root;
    Window window{&frame, nullptr, "Window"};
};

TEST_F(WindowProperties, TypedSettersEmitAndAssignmentsOnlyOnChange)
{
    const unsigned int alpha = *window.GetUIntProperty("Alpha");
    EXPECT_EQ(SignalsOf("Alpha", [&] { EXPECT_TRUE(window.SetUIntProperty("Alpha", alpha)); }), 1);
    EXPECT_EQ(SignalsOf("SaveWidth", [&] { EXPECT_TRUE(window.AssignBoolProperty("SaveWidth", true)); }), 0);
    EXPECT_EQ(SignalsOf("SaveWidth", [&] { EXPECT_TRUE(window.AssignBoolProperty("SaveWidth", false)); }), 1);
    EXPECT_EQ(SignalsOf("Cursor", [&] { window.SetCursorShapeProperty("Cursor", Cursor::Arrow); }), 1);
}

TEST_F(WindowProperties, SettersLeaveMissingAndOtherTypedPropertiesAlone)
{
    EXPECT_FALSE(window.SetUIntProperty("Nothing", 3));
    EXPECT_FALSE(window.SetUIntProperty("ToolTip", 3));
    EXPECT_FALSE(window.SetCursorShapeProperty("Alpha", Cursor::Hand));
    EXPECT_EQ(window.GetStringProperty("ToolTip"), String(""));
    EXPECT_EQ(window.GetUIntProperty("Alpha"), 255u);
    EXPECT_TRUE(window.FindProperty("Alpha")->second.followsBaseValue) << "a refused set detaches nothing";
    EXPECT_FALSE(window.AssignBoolProperty("Nothing", true));
    EXPECT_FALSE(window.GetCheckedRectProperty("Alpha"));
    EXPECT_EQ(Window::GetAddedPropertySignal(window.AddUIntProperty("Alpha", "UInt", 1)), nullptr);
    EXPECT_EQ(boost::any_cast<String>(Window::MakeStringValue(String("x"))), String("x"));
}

TEST_F(WindowProperties, CursorTextsAreTheShapeNames)
{
    const Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    struct Case {
        const char* text;
        std::optional<Cursor::CursorShape> shape;
    };
    const Case cases[] = {
        {"Arrow", Cursor::Arrow},   {"Arrow NE-SW", Cursor::ArrowNESW},
        {"I-Beam", Cursor::IBeam},  {"Hand Grab Closed", Cursor::HandGrabClosed},
        {"Custom", Cursor::Custom}, {"arrow", std::nullopt},
        {"Arrow ", std::nullopt},   {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = registry.Deserialize("Cursor", c.text);
        ASSERT_EQ(parsed.has_value(), c.shape.has_value());
        if (c.shape) {
            EXPECT_EQ(boost::any_cast<Cursor::CursorShape>(parsed->value), *c.shape);
            EXPECT_EQ(registry.SerializeValue("Cursor", parsed->value, boost::any()), String(c.text));
        }
    }
    EXPECT_EQ(Cursor::ShapeNames().size(), Cursor::kShapeCount);
    const auto* type = registry.FindType("Cursor");
    ASSERT_NE(type, nullptr);
    const auto* names = std::get_if<Util::PropertySerializer::DesignAidEnumInfo>(&type->designAid);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->valueNames, Cursor::ShapeNames());
}

TEST_F(WindowProperties, BadTextsLeaveThePropertyAsItWas)
{
    const Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    window.SetCursorShapeProperty("Cursor", Cursor::Hand);
    window.SetColorProperty(0xFF102030u);
    struct Case {
        const char* name;
        const char* typeName;
        const char* text;
    };
    const Case cases[] = {
        {"Cursor", "Cursor", "arrow"},  {"Cursor", "Cursor", "Pointer"}, {"Color", "Color", "#12345"},
        {"Color", "Color", "12345678"}, {"Color", "Color", "GG0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DeferredSignalEmit emit = registry.DeserializeProperty(window, c.name, c.typeName, c.text);
        EXPECT_FALSE(emit.IsArmed());
    }
    EXPECT_EQ(window.GetCursorShapeProperty("Cursor"), Cursor::Hand);
    EXPECT_EQ(window.GetColor(), 0xFF102030u);
    EXPECT_EQ(window.GetCachedColor(), 0xFF102030u);
}

TEST_F(WindowProperties, ACursorPropertyFollowsABoundReporter)
{
    class ShapeSource : public Controller::ValueReporter<Cursor::CursorShape> {
    public:
        ShapeSource() : Controller::ValueReporter<Cursor::CursorShape>("Shape") {}
        Signal<Cursor::CursorShape&>& GetSignal() override { return signal_; }
        Cursor::CursorShape GetValue() const override { return shape_; }
        void Set(Cursor::CursorShape shape)
        {
            shape_ = shape;
            signal_.Emit(shape_);
        }

    private:
        Cursor::CursorShape shape_ = Cursor::Hand;
        Signal<Cursor::CursorShape&> signal_;
    } source;
    params.SetValueForKey("Shape", boost::any(static_cast<Controller::KVCObject*>(&source)));
    const Util::PropertySerializer& registry = canvas.GetPropertyTypeRegistry();
    EXPECT_TRUE(registry.CanBind("Cursor", boost::any(static_cast<Controller::KVCObject*>(&source))));
    EXPECT_FALSE(registry.CanBind("Cursor", boost::any(static_cast<Controller::KVCObject*>(&bypass))));

    registry.DeserializeProperty(window, "Cursor", "Cursor", "$react(Params.Shape)").Emit();
    EXPECT_EQ(window.GetCursorShapeProperty("Cursor"), Cursor::Hand);
    ASSERT_NE(window.GetCursorOverride(), nullptr);
    EXPECT_EQ(window.GetCursorOverride()->GetShape(), Cursor::Hand);
    source.Set(Cursor::Cross);
    EXPECT_EQ(window.GetCursorShapeProperty("Cursor"), Cursor::Cross);
    EXPECT_EQ(window.GetCursorOverride()->GetShape(), Cursor::Cross);
    EXPECT_TRUE(window.HasOwnCursor());
}

TEST_F(WindowProperties, SetCursorChangesTheOverrideOnlyWhenItDiffers)
{
    Cursor::SetSystemCursor(Cursor());
    window.SetCursor(Cursor(Cursor::Hand), false);
    ASSERT_NE(window.GetCursorOverride(), nullptr);
    EXPECT_EQ(Cursor::GetSystemCursor().GetShape(), Cursor::Arrow) << "shown only when forced";
    window.SetCursor(Cursor(Cursor::Hand), true);
    EXPECT_EQ(Cursor::GetSystemCursor().GetShape(), Cursor::Hand);

    const Cursor* const kept = window.GetCursorOverride();
    window.SetCursor(Cursor(Cursor::Hand), false);
    EXPECT_EQ(window.GetCursorOverride(), kept) << "the same cursor, not forced: nothing";
    window.SetCursor(Cursor(Cursor::Custom, "Pen"), false);
    window.SetCursor(Cursor(Cursor::Custom, "Brush"), false);
    EXPECT_EQ(window.GetCursorOverride()->GetName(), String("Brush"));

    window.SetCursorShapeProperty("Cursor", Cursor::Arrow);
    EXPECT_EQ(window.GetCursorOverride(), nullptr) << "the arrow is no override";
    EXPECT_TRUE(window.HasOwnCursor());
    window.ResetCursor();
    EXPECT_FALSE(window.HasOwnCursor());
}

TEST_F(WindowProperties, TheEnableControllerFollowsOneParameter)
{
    window.SetStringProperty("Enable/Disable Controller", "Params.Bypass");
    EXPECT_FALSE(window.IsEnabled());
    bypass.SetValue(true);
    EXPECT_TRUE(window.IsEnabled());

    window.SetBoolProperty("Invert Enable/Disable Controller", true);
    EXPECT_FALSE(window.IsEnabled()) << "inverted: a parameter at true disables";

    window.SetStringProperty("Enable/Disable Controller", "Params.Mute");
    EXPECT_TRUE(window.IsEnabled()) << "mute false, inverted";
    bypass.SetValue(false);
    bypass.SetValue(true);
    EXPECT_TRUE(window.IsEnabled()) << "the old parameter no longer reaches the window";
    mute.SetValue(true);
    EXPECT_FALSE(window.IsEnabled());
}

TEST_F(WindowProperties, AnEmptyOrUnresolvedPathUnbinds)
{
    struct Case {
        const char* path;
    };
    const Case cases[] = {{""}, {"Params.Nothing"}, {"Nowhere.Bypass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        window.SetStringProperty("Enable/Disable Controller", "Params.Bypass");
        bypass.SetValue(false);
        ASSERT_FALSE(window.IsEnabled());

        window.SetStringProperty("Enable/Disable Controller", c.path);
        EXPECT_FALSE(window.IsEnabled()) << "the flag stays as it was";
        bypass.SetValue(true);
        EXPECT_FALSE(window.IsEnabled()) << "unbound";
        window.SetEnabled(true);
        bypass.SetValue(false);
        EXPECT_TRUE(window.IsEnabled());
        window.SetEnabled(false);
    }
}

TEST_F(WindowProperties, ADetachedWindowBindsNothing)
{
    Window detached(nullptr, nullptr, "Detached");
    detached.SetStringProperty("Enable/Disable Controller", "Params.Bypass");
    EXPECT_TRUE(detached.IsEnabled());
    Window::BindEnableController(&detached, nullptr);
    EXPECT_TRUE(detached.IsEnabled());
}

TEST_F(WindowProperties, TheBindingOutlivesNoParameter)
{
    auto gone = std::make_unique<Controller::BoolParamMemory>(true);
    Window::BindEnableController(&window, gone.get());
    EXPECT_TRUE(window.IsEnabled());
    gone.reset();
    window.SetBoolProperty("Invert Enable/Disable Controller", true);
    EXPECT_TRUE(window.IsEnabled()) << "a destroyed parameter is not read";
}

TEST_F(WindowProperties, ToolTipsComeFromTheSourceWindow)
{
    Window source(&frame, nullptr, "Source");
    EXPECT_FALSE(window.HasToolTip());
    window.SetDynamicToolTip(true);
    EXPECT_TRUE(window.HasToolTip()) << "a dynamic tip with an empty text";
    window.SetDynamicToolTip(false);

    window.ClearToolTipChanged();
    window.SetStringProperty("ToolTip", "Own");
    EXPECT_TRUE(window.IsToolTipChanged());
    EXPECT_EQ(window.GetToolTipText(), String("Own"));

    window.SetToolTipSource(&source);
    EXPECT_FALSE(window.HasToolTip());
    source.SetStringProperty("ToolTip", "Theirs");
    EXPECT_TRUE(window.HasToolTip());
    EXPECT_EQ(window.GetToolTipText(), String("Theirs"));
}

TEST_F(WindowProperties, TheHelpLayoutKeyIsCopied)
{
    EXPECT_EQ(window.GetHelpLayoutKey(), std::optional<String>(String("")));
    window.SetStringProperty("HelpLayoutKey", "Help/Meter");
    EXPECT_EQ(window.GetHelpLayoutKey(), std::optional<String>(String("Help/Meter")));
}

TEST_F(WindowProperties, ColorAndAlphaAreReRead)
{
    class Probe : public Window {
    public:
        using Window::Window;
        void OnColorChanged() override { ++colorChanges; }
        void OnAlphaChanged(uint8_t inherited, int sum) override { alphaChanges.push_back({inherited, sum}); }
        int colorChanges = 0;
        std::vector<std::pair<int, int>> alphaChanges;
    };
    Window parent(&frame, nullptr, "Parent");
    parent.SetSubtreeAlpha(100);
    Probe probe(&frame, &parent, "Probe");
    probe.SetColorProperty(0xFF0000FFu);
    probe.SetColorProperty(0xFF0000FFu);
    EXPECT_EQ(probe.colorChanges, 1);
    EXPECT_EQ(probe.GetCachedColor(), 0xFF0000FFu);

    probe.SetAlpha(50);
    EXPECT_EQ(probe.GetOwnAlpha(), 50);
    EXPECT_EQ(probe.GetEffectiveAlpha(), 0);
    EXPECT_EQ(probe.alphaChanges, (std::vector<std::pair<int, int>>{{100, -105}})) << "the sum is not clamped";
}

}  // namespace
