/*
 * Checks the container that publishes persistent parameters under names. Binding a name creates a
 * parameter of the asked kind, and binding the name again only gives that same parameter a new
 * backing, so pointers and connections taken once stay usable while elements come and go. A null
 * backing unbinds and leaves the parameter published on its own value. The tests bind through the
 * typed methods and look the results up by key or key path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/PersistentParamsHolder.h"

namespace {

using namespace Controller;

// The parameters of one element object, as the DSP set binds them by name and kind.
// The pointer published under a key when it is exactly a T*, else null.
template <typename T>
T* Published(KeyValueCoding& container, const String& key, bool wholePath = false)
{
    const boost::any value = wholePath ? container.ValueForKeyPath(key) : container.ValueForKey(key);
    // The pointer form of any_cast returns null on a type mismatch instead of throwing, so a
    // missing key and a parameter of another kind both end up as null here.
    T* const* held = boost::any_cast<T*>(&value);
    return held ? *held : nullptr;
}

// An element owning up to three parameters. A null member stands for a parameter the element
// lacks, and its name is then neither bound nor unbound.
struct FakeElement {
    std::unique_ptr<FloatParamMemory> gain;
    std::unique_ptr<BoolParamMemory> bypass;
    std::unique_ptr<EnumParamMemory> mode;

    // Unbinding passes null under the same names, and the members decide which names those are, so
    // it has to happen while the element still owns its parameters.
    void Bind(PersistentParamsHolder& holder, bool unbind) const
    {
        if (gain)
            holder.BindFloatParam("Gain", unbind ? nullptr : gain.get());
        if (bypass)
            holder.BindBoolParam("Bypass", unbind ? nullptr : bypass.get());
        if (mode)
            holder.BindEnumParam("Mode", unbind ? nullptr : mode.get());
    }
};

TEST(PersistentParamsHolderTest, BindingANameAgainRepointsTheSameParameter)
{
    PersistentParamsHolder holder;
    FloatParamMemory first(0.25f, {0.0f, 1.0f});
    FloatParamMemory second(0.5f, {0.0f, 1.0f});

    holder.BindFloatParam("Gain", &first);
    FloatParam* const param = Published<FloatParam>(holder, "Gain");
    ASSERT_NE(param, nullptr);
    holder.BindFloatParam("Gain", &second);
    // The address must not change: whoever fetched the pointer earlier keeps using it.
    EXPECT_EQ(Published<FloatParam>(holder, "Gain"), param);
    EXPECT_EQ(param->GetValue(), 0.5f);
    // The set reaches the second backing only; the first keeps the 0.25 it was built with.
    param->SetValue(0.75f);
    EXPECT_EQ(second.GetValue(), 0.75f);
    EXPECT_EQ(first.GetValue(), 0.25f);
    EXPECT_EQ(holder.KVCObjectForKey("Gain"), static_cast<KVCObject*>(param));
}

TEST(PersistentParamsHolderTest, NamesAreWholeKeysPublishedByKind)
{
    PersistentParamsHolder holder;
    FloatParamMemory width(0.5f, {0.0f, 2.0f});
    BoolParamMemory solo(false);
    EnumParamMemory mode(1, {"A", "B"});
    // The name contains a dot, which normally separates the steps of a key path. The holder has to
    // match it as one key.
    holder.BindFloatParam("Band 1.Width", &width);
    holder.BindBoolParam("Solo", &solo);
    holder.BindEnumParam("Mode", &mode);

    EXPECT_EQ(holder.AllKeys(), (std::set<String>{"Band 1.Width", "Mode", "Solo"}));
    FloatParam* const found = KeyValueCoding::FindByKeyPath<FloatParam>(holder, "Band 1.Width");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetValue(), 0.5f);
    EXPECT_NE(holder.KVCObjectForKeyPath("Band 1.Width"), nullptr);
    EXPECT_NE(Published<BoolParam>(holder, "Solo", true), nullptr);
    EXPECT_NE(Published<EnumParam>(holder, "Mode", true), nullptr);

    // Reached from a parent container through the element's name and a dot.
    KeyValueCodingMap root;
    root.SetValueForKey("Imager", static_cast<KeyValueCoding*>(&holder));
    // The root consumes "Imager", and the rest of the path, "Band 1.Width", is looked up in the
    // holder as a whole.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatParam>(root, "Imager.Band 1.Width"), found);

    // The two halves around the dot are not keys of their own, and an empty or unknown name gives
    // an empty answer, not an error.
    for (const char* missing : {"Band 1", "Width", "", "Gain"}) {
        SCOPED_TRACE(missing);
        EXPECT_TRUE(holder.ValueForKey(missing).empty());
        EXPECT_EQ(holder.KVCObjectForKeyPath(missing), nullptr);
    }
}

TEST(PersistentParamsHolderTest, AnotherKindUnderAHeldNameChangesNothing)
{
    PersistentParamsHolder holder;
    FloatParamMemory gain(0.25f, {0.0f, 1.0f});
    BoolParamMemory flag(true);
    holder.BindFloatParam("Gain", &gain);
    holder.BindBoolParam("Gain", &flag);
    // Unbinding with the wrong kind is ignored as well; otherwise the float parameter would lose
    // its backing here.
    holder.BindBoolParam("Gain", nullptr);

    FloatParam* const param = Published<FloatParam>(holder, "Gain");
    EXPECT_EQ(param->GetValue(), 0.25f);
    // The change is made on the backing, so seeing it through the published parameter proves that
    // the connection is still there.
    gain.SetValue(0.5f);
    EXPECT_EQ(param->GetValue(), 0.5f) << "still bound to the float parameter";
    EXPECT_EQ(Published<BoolParam>(holder, "Gain"), nullptr);
}

TEST(PersistentParamsHolderTest, UnbindingKeepsTheValueUntilTheNextBinding)
{
    PersistentParamsHolder holder;
    FloatParamMemory old(0.25f, {0.0f, 1.0f});
    holder.BindFloatParam("Gain", &old);
    FloatParam* const param = Published<FloatParam>(holder, "Gain");
    Trackable tracker;
    std::vector<float> seen;
    param->GetSignal().Connect(tracker, [&](float& v) { seen.push_back(v); });

    // The value and range are copied from the old backing, so listeners notice nothing until the
    // replacement below moves the value from 0.25 to 0.5.
    holder.BindFloatParam("Gain", nullptr);
    EXPECT_EQ(param->GetValue(), 0.25f);
    EXPECT_EQ(param->GetRange(), value_range<float>(0.0f, 1.0f));
    EXPECT_TRUE(seen.empty());

    FloatParamMemory replacement(0.5f, {0.0f, 1.0f});
    holder.BindFloatParam("Gain", &replacement);
    EXPECT_EQ(seen, std::vector<float>{0.5f});

    // Unbinding a name never bound makes a parameter of that kind on its plain defaults.
    holder.BindBoolParam("Bypass", nullptr);
    holder.BindFloatParam("Level", nullptr);
    holder.BindEnumParam("Mode", nullptr);
    // Plain defaults differ by kind: true for a bool, 0 for a float and for an enum.
    EXPECT_TRUE(Published<BoolParam>(holder, "Bypass")->GetValue());
    EXPECT_EQ(Published<FloatParam>(holder, "Level")->GetValue(), 0.0f);
    EXPECT_EQ(Published<EnumParam>(holder, "Mode")->GetValue(), 0u);
}

TEST(PersistentParamsHolderTest, ReplacingTheElementKeepsEveryNameReachable)
{
    PersistentParamsHolder holder;
    auto first = std::make_unique<FakeElement>();
    first->gain = std::make_unique<FloatParamMemory>(0.25f, value_range<float>(0.0f, 1.0f));
    first->bypass = std::make_unique<BoolParamMemory>(false);
    first->mode = std::make_unique<EnumParamMemory>(2u, std::vector<String>{"A", "B", "C"});
    first->Bind(holder, false);
    FloatParam* const gain = Published<FloatParam>(holder, "Gain");
    BoolParam* const bypass = Published<BoolParam>(holder, "Bypass");
    EnumParam* const mode = Published<EnumParam>(holder, "Mode");
    // Moves the bypass away from the false it was created with, so the later check can tell the
    // last value from the initial one.
    bypass->SetValue(true);

    // The way the set replaces an element: unbind the old one's names, drop it, bind the new one,
    // which lacks the bypass parameter.
    first->Bind(holder, true);
    // The element is dropped only after the unbinding. Destroying bound parameters instead would
    // leave nothing to copy, and the gain would fall back to 0 instead of staying at 0.25.
    first.reset();
    EXPECT_EQ(gain->GetValue(), 0.25f);
    EXPECT_EQ(mode->GetValue(), 2u);
    EXPECT_EQ(mode->GetValueName(2), "C");

    FakeElement second;
    second.gain = std::make_unique<FloatParamMemory>(0.75f, value_range<float>(0.0f, 1.0f));
    second.mode = std::make_unique<EnumParamMemory>(1u, std::vector<String>{"A", "B", "C"});
    second.Bind(holder, false);
    EXPECT_EQ(gain->GetValue(), 0.75f);
    EXPECT_EQ(mode->GetValue(), 1u);
    EXPECT_TRUE(bypass->GetValue()) << "left on its own parameter with the last value it had";
    // Without a backing the parameter still accepts sets, which go to its own parameter.
    bypass->SetValue(false);
    EXPECT_FALSE(bypass->GetValue());
    EXPECT_EQ(holder.AllKeys(), (std::set<String>{"Bypass", "Gain", "Mode"}));
}

TEST(PersistentParamsHolderTest, ElementParametersMayOutliveTheHolder)
{
    FloatParamMemory gain(0.25f, {0.0f, 1.0f});
    {
        PersistentParamsHolder holder;
        holder.BindFloatParam("Gain", &gain);
    }
    // The holder and its parameter are gone, so these changes must not reach a connection left
    // behind on the element's parameter.
    gain.SetValue(0.5f);
    gain.SetRange({0.0f, 2.0f});
    EXPECT_EQ(gain.GetValue(), 0.5f);
}

}  // namespace
