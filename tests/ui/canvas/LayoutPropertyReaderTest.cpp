/*
 * Reads layout texts into a window's property table and checks the resulting value, the pending
 * change signal and the text that would be saved. A read passes the holder, the serializer and the
 * style sheet along, and returns a deferred signal that is armed when the text was taken. The
 * fixture supplies a small key-value tree for bindings and a sheet with variables and classes;
 * reloading refills that sheet and lets the holder update itself. The tests weigh code, layout and
 * style against each other and follow references and bindings through reloads and saving.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/canvas/LayoutPropertyReader.h"

namespace {

using Util::PropertyHolder;
using Util::PropertySerializer;
using Util::StyleSheet;

// A window's property table on a canvas: the canvas's types, sheet and key-value root.
class LayoutWindow : public testing::Test {
protected:
    LayoutWindow()
    {
        UI::AddCanvasTypes(serializer);
        // The path dsp.Global.Global Bypass is built from its end upwards. boost::any gives back
        // only the exact type it was given, so the parameter goes in as a KVCObject pointer and
        // each map as a KeyValueCoding pointer.
        global.SetValueForKey("Global Bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
        dsp.SetValueForKey("Global", boost::any(static_cast<Controller::KeyValueCoding*>(&global)));
        root.SetValueForKey("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
        // Registered under the interface's pointer type, since a context set for the map type
        // would be a different one.
        serializer.SetContext<Controller::KeyValueCoding*>(&root);
        // Comes after the canvas types were added, as the sheet is parsed with this serializer.
        // The holder does not exist yet, which is why Reload tests for it.
        Reload(R"json({ "Variables": { "fog": "#EBEBEB", "gap": "4" },
                        "Classes": [ { "ClassName": "Panel", "Properties": [
                            { "PropertyName": "Gap", "PropertyType": "Int", "Value": "var(gap)" } ] },
                          { "ClassName": "Wide", "Properties": [
                            { "PropertyName": "Gap", "PropertyType": "Int", "Value": "12" } ] } ] })json");
        holder = std::make_unique<PropertyHolder>();
        holder->SetStyleSheet(sheet);
        // These starting values are not written back: Written lists a property only once a layout
        // text has been read for it.
        holder->AddUIntProperty("Fill", "Color", 0xFF000000u);
        holder->AddIntProperty("Gap", "Int", 0);
        holder->AddBoolProperty("Bypassed", "Bool", false);
        holder->AddCheckedUIntProperty("Border", "Checked Color", checked_value<unsigned int>(0xFF111111u));
    }

    // What the canvas does when the sheet is loaded again.
    void Reload(const char* json)
    {
        // The sheet object is refilled, not replaced, so the holder's pointer to it stays good.
        // Without the clear, a variable left out of the new text could linger.
        sheet->Clear();
        // A failed assertion leaves only this function, so the holder is not updated from a sheet
        // that did not parse.
        ASSERT_TRUE(sheet->AddPropertiesFromJSONString(json, &serializer));
        if (holder)
            holder->UpdatePropertiesFromStyleSheet();
    }

    DeferredSignalEmit Read(const char* name, const char* type, const char* text)
    {
        // The sheet goes along because the text may hold a var() reference; the serializer's own
        // DeserializeProperty, used further down, gets text that is already resolved.
        return UI::ReadLayoutProperty(*holder, serializer, sheet.get(), name, type, text);
    }

    std::vector<std::string> Written()
    {
        std::vector<PropertySerializer::SerializedProperty> records;
        serializer.SerializeProperties(*holder, records);
        std::vector<std::string> texts;
        for (const auto& r : records)
            texts.push_back(std::string(r.name.Bytes()) + "=" + r.value.Bytes());
        return texts;
    }

    // The parameter and the maps are declared before the holder, so the holder and its bindings
    // are destroyed while the parameter still exists.
    Controller::BoolParamMemory bypass{true};
    Controller::KeyValueCodingMap global, dsp, root;
    PropertySerializer serializer;
    std::shared_ptr<StyleSheet> sheet = std::make_shared<StyleSheet>();
    std::unique_ptr<PropertyHolder> holder;
};

TEST_F(LayoutWindow, AVariableReferenceIsWrittenBackAndFollowsReloads)
{
    ASSERT_TRUE(Read("Fill", "Color", "var(fog)").IsArmed());
    // Six digits carry no alpha, so #EBEBEB becomes opaque: 0xFFEBEBEB.
    EXPECT_EQ(holder->GetUIntProperty("Fill"), 0xFFEBEBEBu);
    EXPECT_EQ(Written(), std::vector<std::string>{"Fill=var(fog)"});

    Reload(R"json({ "Variables": { "fog": "#DDDDDD" }, "Classes": [] })json");
    EXPECT_EQ(holder->GetUIntProperty("Fill"), 0xFFDDDDDDu);
    EXPECT_EQ(Written(), std::vector<std::string>{"Fill=var(fog)"});

    // With the variable gone the last colour stays, and saving falls back to the plain value,
    // without a # and without the opaque alpha.
    Reload(R"json({ "Classes": [] })json");
    EXPECT_EQ(holder->GetUIntProperty("Fill"), 0xFFDDDDDDu) << "explicit: keeps its value";
    EXPECT_EQ(Written(), std::vector<std::string>{"Fill=DDDDDD"}) << "the reference is gone";
}

TEST_F(LayoutWindow, AnUnresolvableReferenceIsKeptForLater)
{
    EXPECT_FALSE(Read("Border", "Checked Color", "var(nope)").IsArmed()) << "no text is no value, not \"invalid\"";
    EXPECT_EQ(holder->GetCheckedUIntProperty("Border"), checked_value<unsigned int>(0xFF111111u));

    // The read above gave no value but did store the reference, so the reload that brings the
    // variable fills in the colour.
    Reload(R"json({ "Variables": { "nope": "123456" }, "Classes": [] })json");
    EXPECT_EQ(holder->GetCheckedUIntProperty("Border"), checked_value<unsigned int>(0xFF123456u));
}

TEST_F(LayoutWindow, ClassesFromTheLayoutApplyAndAreWrittenSimplified)
{
    ASSERT_TRUE(Read("Class", "Class", "  Panel   Wide ").IsArmed());
    // Panel resolves var(gap) to 4 and Wide gives 12. Gap itself is not saved, because its value
    // comes from the classes.
    EXPECT_EQ(holder->GetIntProperty("Gap"), 12) << "the later class wins";
    EXPECT_EQ(Written(), std::vector<std::string>{"Class=Panel Wide"});

    // A new sheet: the styled property follows, since it is neither explicit nor set by code.
    Reload(R"json({ "Classes": [ { "ClassName": "Panel", "Properties": [
                      { "PropertyName": "Gap", "PropertyType": "Int", "Value": "2" } ] } ] })json");
    // The new sheet has no class Wide, so Panel's 2 is what remains of the two classes.
    EXPECT_EQ(holder->GetIntProperty("Gap"), 2);
}

TEST_F(LayoutWindow, ClassesApplyEvenWhenTheClassValueIsRefused)
{
    // The class names take effect although the value itself is turned down and its signal stays
    // unarmed.
    EXPECT_FALSE(Read("Class", "Int", "Wide").IsArmed()) << "the declared type is Class";
    EXPECT_EQ(holder->GetIntProperty("Gap"), 12);
}

TEST_F(LayoutWindow, PrioritiesOfTheThreeSources)
{
    // Code beats layout and style; layout beats style.
    holder->SetIntProperty("Gap", 99);
    // The read is armed although the visible value stays 99: the 5 is stored beneath it and is
    // what gets saved.
    ASSERT_TRUE(Read("Gap", "Int", "5").IsArmed());
    holder->AddStyleClass("Wide");
    EXPECT_EQ(holder->GetIntProperty("Gap"), 99);
    EXPECT_EQ(Written(), std::vector<std::string>{"Gap=5"}) << "written with its base value";

    ASSERT_TRUE(Read("Fill", "Color", "102030").IsArmed());
    Reload(R"json({ "Classes": [ { "ClassName": "Wide", "Properties": [
                      { "PropertyName": "Fill", "PropertyType": "Color", "Value": "FFFFFF" } ] } ] })json");
    // The class offers white, but Fill already has a value from the layout and keeps it.
    holder->ApplyStyleClass("Wide");
    EXPECT_EQ(holder->GetUIntProperty("Fill"), 0xFF102030u);
}

TEST_F(LayoutWindow, ABindingIsReadAndWrittenBackUnchanged)
{
    // The path is split at its dots only, so a key such as "Global Bypass" may contain a space.
    ASSERT_TRUE(Read("Bypassed", "Bool", "$react(dsp.Global.Global Bypass)").IsArmed());
    EXPECT_EQ(holder->GetBoolProperty("Bypassed"), true);
    bypass.SetValue(false);
    EXPECT_EQ(holder->GetBoolProperty("Bypassed"), false);
    EXPECT_EQ(Written(), std::vector<std::string>{"Bypassed=$react(dsp.Global.Global Bypass)"});

    // A path that ends at no parameter binds nothing, and Gap keeps its starting value of 0.
    EXPECT_FALSE(Read("Gap", "Int", "$react(dsp.Global.Nothing)").IsArmed());
    EXPECT_EQ(holder->GetIntProperty("Gap"), 0);
}

TEST_F(LayoutWindow, SignalsOfOneWindowFireInDeclarationOrder)
{
    std::vector<std::string> fired;
    Trackable tracker;
    for (const char* name : {"Fill", "Gap", "Bypassed", "Border"})
        holder->GetPropertyChangedSignal(name).Connect(tracker, [&fired, name] { fired.push_back(name); });

    std::vector<DeferredSignalEmit> emits;
    // Read in the order Border, Gap, Missing, Fill, but declared as Fill, Gap, Bypassed, Border.
    // The unknown name yields an unarmed signal that is passed over, and Bypassed was not read, so
    // three names remain.
    emits.push_back(Read("Border", "Checked Color", "invalid"));
    emits.push_back(Read("Gap", "Int", "3"));
    emits.push_back(Read("Missing", "Int", "3"));
    emits.push_back(Read("Fill", "Color", "000000"));
    EXPECT_TRUE(fired.empty());
    UI::EmitInDeclarationOrder(emits);
    EXPECT_EQ(fired, (std::vector<std::string>{"Fill", "Gap", "Border"}));
}

// The property editor of the design tools drives the holder through these sequences.
TEST_F(LayoutWindow, TheDesignToolsBindUnbindAndResetThroughTheHolder)
{
    holder->AddStyleClass("Panel");
    // The 4 comes from Panel's var(gap).
    ASSERT_EQ(holder->GetIntProperty("Gap"), 4);

    // Binding to a variable: resolve, deserialise, announce, keep the reference.
    const auto bind = [this](const char* variable) {
        const String reference = StyleSheet::VariablePrefix + variable + StyleSheet::VariableSuffix;
        // The serializer sees the resolved text only, so the reference has to be stored separately
        // afterwards.
        DeferredSignalEmit emit =
            serializer.DeserializeProperty(*holder, "Gap", "Int", sheet->ResolveValue(reference).value);
        // Noted before Emit, so the answer does not depend on what emitting does to the object.
        const bool bound = emit.IsArmed();
        emit.Emit();
        if (bound)
            holder->SetPropertySourceText("Gap", reference);
        else
            holder->ClearPropertySourceText("Gap");
        return bound;
    };
    sheet->SetVariable("wide", "20");
    ASSERT_TRUE(bind("wide"));
    EXPECT_EQ(holder->GetIntProperty("Gap"), 20);
    EXPECT_EQ(Written(), std::vector<std::string>{"Gap=var(wide)"});
    sheet->SetVariable("text", "twenty");
    // "twenty" is no Int: the property keeps 20, and dropping the reference makes it save as that
    // number.
    EXPECT_FALSE(bind("text"));
    EXPECT_EQ(holder->GetIntProperty("Gap"), 20);
    EXPECT_EQ(Written(), std::vector<std::string>{"Gap=20"}) << "a failed binding drops the reference";

    // Unbinding, then resetting to the sheet.
    holder->ClearPropertySourceText("Gap");
    EXPECT_FALSE(holder->UpdatePropertyFromStyleSheet("Gap")) << "still explicit: the sheet has no say";
    // Once the flag is off the sheet may style Gap again, with Panel's 4, and the property is no
    // longer saved.
    holder->SetPropertyFlag("Gap", false);
    EXPECT_TRUE(holder->UpdatePropertyFromStyleSheet("Gap"));
    EXPECT_EQ(holder->GetIntProperty("Gap"), 4);
    EXPECT_TRUE(Written().empty());

    // Resetting a property the sheet does not style: the explicit flag is set back.
    ASSERT_TRUE(Read("Fill", "Color", "102030").IsArmed());
    holder->SetPropertyFlag("Fill", false);
    // Panel does not style Fill, so the update reports false. Without the flag set back, the
    // colour would no longer be saved.
    if (!holder->UpdatePropertyFromStyleSheet("Fill"))
        holder->SetPropertyFlag("Fill", true);
    EXPECT_EQ(Written(), std::vector<std::string>{"Fill=102030"});
}

}  // namespace
