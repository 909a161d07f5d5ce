/*
 * Binds window properties to parameters through $react(path) texts and checks that the value
 * follows its source until plain text ends the binding or either side is destroyed. The fixture
 * publishes three parameters under dsp.Imager on a canvas and gives a window properties of
 * matching and differing types. Texts go in and out through the canvas's property type registry,
 * so a test sees whether a text was taken, what the property holds and what it would be saved as.
 */
#include <memory>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/Param.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/Window.h"

namespace {

using CheckedColorParam = Controller::Param<checked_value<unsigned int>>;

// A window on a canvas whose child "dsp" publishes a few parameters, as the editor's is.
class PropertyBinding : public testing::Test {
protected:
    PropertyBinding()
    {
        // Each entry is cast to the interface pointer, because boost::any returns a value only as
        // the exact type that was stored.
        imager.SetValueForKey("Width", boost::any(static_cast<Controller::KVCObject*>(&width)));
        imager.SetValueForKey("Tint", boost::any(static_cast<Controller::KVCObject*>(&tint)));
        imager.SetValueForKey("Border", boost::any(static_cast<Controller::KVCObject*>(&border)));
        dsp.SetValueForKey("Imager", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp_imager())));
        // The first key of a path, dsp, is looked up among the canvas's children, so this has to
        // be done before any binding is read.
        ui.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        window = std::make_unique<UI::Window>(&ui.frame, nullptr, "Meter");
        window->AddFloatProperty("Level", "Float", 0.0f);
        window->AddIntProperty("Steps", "Int", 7);
        window->AddUIntProperty("Fill", "Color", 0xFF000000u);
        window->AddCheckedUIntProperty("Edge", "Checked Color", checked_value<unsigned int>());
    }

    Controller::KeyValueCodingMap& dsp_imager() { return imager; }

    // True when the text was taken; Emit is not called on the deferred signal here.
    bool Read(const char* name, const char* type, const char* text)
    {
        DeferredSignalEmit emit = ui.canvas.GetPropertyTypeRegistry().DeserializeProperty(*window, name, type, text);
        return emit.IsArmed();
    }
    // No value is returned for an unknown property or for one the registry writes no entry for, so
    // comparing with a text fails in both cases.
    std::optional<String> Written(const char* name)
    {
        String n, t, v;
        const auto* property = window->FindProperty(name);
        if (property == nullptr || !ui.canvas.GetPropertyTypeRegistry().SerializePropertyEntry(*property, n, t, v))
            return std::nullopt;
        return v;
    }

    // The tests set values inside the range 0 to 1, so that limits play no part in the results.
    Controller::FloatParamMemory width{0.25f, value_range<float>(0.0f, 1.0f)};
    Controller::EnumParamMemory tint{0xFF102030u, value_range<unsigned int>(0u, 0xFFFFFFFFu)};
    CheckedColorParam border{std::make_unique<Controller::ParamMemoryStorage<checked_value<unsigned int>>>(
        checked_value<unsigned int>(0xFF445566u))};
    Controller::KeyValueCodingMap imager, dsp;
    // Declared after the parameters and the maps, so the canvas and the window are destroyed
    // first, while the sources still exist.
    TestSupport::FrameOnCanvas ui;
    std::unique_ptr<UI::Window> window;
};

TEST_F(PropertyBinding, AFloatFollowsItsParameterAndIsSavedWithItsPath)
{
    ASSERT_TRUE(Read("Level", "Float", "$react(dsp.Imager.Width)"));
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.25f);
    // Setting the parameter is enough: the property follows at once, with no tick and no second
    // read.
    width.SetValue(0.75f);
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.75f);
    width.SetValue(0.5f);
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.5f);
    EXPECT_EQ(Written("Level"), String("$react(dsp.Imager.Width)"));

    // Plain text ends the binding: the former source reaches the property no more.
    ASSERT_TRUE(Read("Level", "Float", "0.125"));
    // The binder set it by code, so it keeps the last bound value; the text is what it is saved with.
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.5f);
    width.SetValue(0.9f);
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.5f);
    // The saved text comes from the 0.125 that was read, not from the visible 0.5, and is written
    // with six decimals.
    EXPECT_EQ(Written("Level"), String("0.125000"));
}

TEST_F(PropertyBinding, WhatCannotBindFailsAndTheValueStays)
{
    struct Case {
        const char* name;
        const char* type;
        const char* text;
    };
    // A binding needs a path that leads to a parameter, the same value type on both sides and the
    // property's own type name. Each row breaks one of these; plain and checked colours do not
    // convert in either direction.
    const Case cases[] = {
        {"Steps", "Int", "$react(dsp.Imager.Width)"},  // a float source, an int property
        {"Steps", "Int", "$react()"},
        {"Steps", "Int", "$react(nothing.Imager.Width)"},
        {"Steps", "Int", "$react(dsp.Imager.Missing)"},
        {"Edge", "Checked Color", "$react(dsp.Imager.Tint)"},  // unsigned, not checked
        {"Fill", "Color", "$react(dsp.Imager.Border)"},
        {"Level", "Int", "$react(dsp.Imager.Width)"},  // not the property's own type name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.text);
        EXPECT_FALSE(Read(c.name, c.type, c.text));
    }
    EXPECT_EQ(window->GetIntProperty("Steps"), 7);
    EXPECT_EQ(window->GetUIntProperty("Fill"), 0xFF000000u);
    EXPECT_EQ(window->GetCheckedUIntProperty("Edge"), checked_value<unsigned int>());
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.0f);
    // Had the last row left a binding behind in spite of its refusal, Level would now show 0.6.
    width.SetValue(0.6f);
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.0f);
}

TEST_F(PropertyBinding, ColoursBindToTheirOwnValueTypes)
{
    ASSERT_TRUE(Read("Fill", "Color", "$react(dsp.Imager.Tint)"));
    EXPECT_EQ(window->GetUIntProperty("Fill"), 0xFF102030u);
    ASSERT_TRUE(Read("Edge", "Checked Color", "$react(dsp.Imager.Border)"));
    EXPECT_EQ(window->GetCheckedUIntProperty("Edge"), checked_value<unsigned int>(0xFF445566u));
    // A default-constructed checked value travels through the binding like any other.
    border.SetValue(checked_value<unsigned int>());
    EXPECT_EQ(window->GetCheckedUIntProperty("Edge"), checked_value<unsigned int>());
}

TEST_F(PropertyBinding, EitherSideMayGoFirst)
{
    auto source = std::make_unique<Controller::FloatParamMemory>(0.3f, value_range<float>(0.0f, 1.0f));
    // The map holds a plain pointer and does not own the parameter. After source.reset() the key
    // must not be looked up again; Written only repeats the path's text.
    imager.SetValueForKey("Gone", boost::any(static_cast<Controller::KVCObject*>(source.get())));
    ASSERT_TRUE(Read("Level", "Float", "$react(dsp.Imager.Gone)"));
    source->SetValue(0.4f);
    source.reset();
    EXPECT_EQ(window->GetFloatProperty("Level"), 0.4f) << "the last value stays";
    EXPECT_EQ(Written("Level"), String("$react(dsp.Imager.Gone)"));

    // The property takes a new binding although the source of its former one is already destroyed.
    ASSERT_TRUE(Read("Level", "Float", "$react(dsp.Imager.Width)"));
    window.reset();
    width.SetValue(0.8f);  // reaches no freed binding
    EXPECT_EQ(width.GetValue(), 0.8f);
}

}  // namespace
