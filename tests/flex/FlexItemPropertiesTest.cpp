/*
 * Checks how a flex item's named properties and its Yoga style node stay in step. A value set
 * through SetProperty runs a handler that writes the Yoga style, while a setter on the item's Flex
 * facade writes the property first and lets the handler carry it on. The sync depth tells the two
 * directions apart: while it is above zero a setter goes straight to Yoga, so a handler can use
 * the same setters without looping. The tests cover registration, the conversions the handlers
 * make, the facade path and last a real layout, reading the property holder and the Yoga node
 * separately because the two may rightly differ.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flex/Flex.h"
#include "flex/FlexItemView.h"
#include "flex/View.h"
#include "tests/flex/ViewTestSupport.h"

namespace {

using Brisvel::FlexEdge;
using Brisvel::FlexEdgeValues;
using Brisvel::FlexFloat;
using Brisvel::FlexItemView;
using FlexTestSupport::MakeView;
using FlexTestSupport::NamesInOrderOfAdding;
using FlexTestSupport::Rect;
using Util::PropertyHolder;

// The unit is a plain integer, so Yoga's unscoped YGUnit enumerators pass without a cast.
constexpr FlexFloat Length(float value, int32_t unit)
{
    return FlexFloat{value, unit};
}

// Units must match first. For undefined and auto the number is then ignored, because Yoga reports
// NaN there and NaN equals nothing, not even itself. So {NaN, undefined} matches an expected {0,
// undefined}, while {0, point} does not; the 0 beside those two units in the tables below is only
// filler.
bool SameValue(YGValue actual, YGValue expected)
{
    if (actual.unit != expected.unit)
        return false;
    return expected.unit == YGUnitUndefined || expected.unit == YGUnitAuto || actual.value == expected.value;
}

// Puts number and unit into failure messages; 12 points reads "12.000000 unit 1".
std::string Text(YGValue value)
{
    return std::to_string(value.value) + " unit " + std::to_string(value.unit);
}

// Registration must fill the holder without running a handler. The name list is compared whole and
// in order, so adding, dropping or moving a property means updating it here.
TEST(FlexItemRegistration, AddsTheNineteenPropertiesLastFirstAndLeavesYogaAlone)
{
    auto item = MakeView<FlexItemView>(Rect{0, 0, 50, 50});
    // A view without the item properties, kept as the baseline for the Yoga comparisons at the
    // end.
    auto plain = MakeView<Brisvel::View>(Rect{0, 0, 50, 50});
    const PropertyHolder& holder = item->GetPropertyHolder();
    EXPECT_EQ(
        NamesInOrderOfAdding(holder),
        (std::vector<std::string>{"aspect-ratio", "max-height", "max-width", "min-height", "min-width", "height",
                                  "width", "align-self", "flex", "flex-shrink", "flex-grow", "flex-basis", "padding",
                                  "margin", "p-bottom", "p-right", "p-left", "p-top", "flex-position"}));

    struct TypeCase {
        const char* name;
        const char* typeName;
    };
    const TypeCase types[] = {
        {"flex-position", "Enum: FlexPosition"},
        {"p-top", "Flex Float"},
        {"margin", "Flex Edge Values"},
        {"flex-basis", "Optional: Float"},
        {"flex-grow", "Float"},
        {"align-self", "Enum: FlexAlignment"},
        {"max-height", "Flex Float"},
        {"aspect-ratio", "Optional: Float"},
    };
    // The result of FindProperty is dereferenced at once, so the table may hold only registered
    // names; an unknown name gives null.
    for (const TypeCase& c : types)
        EXPECT_EQ(holder.FindProperty(c.name)->second.typeName.value, String(c.typeName)) << c.name;
    EXPECT_EQ(holder.GetFloatProperty("flex-shrink"), 1.0f);
    EXPECT_EQ(holder.GetFloatProperty("flex-grow"), 0.0f);
    EXPECT_EQ(holder.GetTypedProperty<FlexFloat>("width"), FlexFloat{});
    EXPECT_EQ(holder.GetTypedProperty<FlexEdgeValues>("padding"), FlexEdgeValues{});
    EXPECT_EQ(holder.GetTypedProperty<Brisvel::FlexAlignment>("align-self"), Brisvel::FlexAlignment::Auto);
    // Two optionals are nested here: the outer one says the property exists with this type, the
    // inner one is its value. The expected result is a filled outer optional around an empty inner
    // one; a plain nullopt would mean that the property was not found.
    EXPECT_EQ(holder.GetTypedProperty<std::optional<float>>("flex"),
              std::optional<std::optional<float>>(std::optional<float>()));

    // Had a handler run, the undefined default width would have become 0 points.
    const YGNodeRef node = item->GetYogaNode();
    // Comparing with a bare view instead of fixed numbers keeps the test independent of what the
    // view's own setup writes to Yoga.
    const YGNodeRef bare = plain->GetYogaNode();
    EXPECT_TRUE(SameValue(YGNodeStyleGetWidth(node), YGNodeStyleGetWidth(bare)));
    EXPECT_TRUE(SameValue(YGNodeStyleGetMinHeight(node), YGNodeStyleGetMinHeight(bare)));
    EXPECT_TRUE(SameValue(YGNodeStyleGetMargin(node, YGEdgeAll), YGNodeStyleGetMargin(bare, YGEdgeAll)));
    EXPECT_EQ(YGNodeStyleGetFlexShrink(node), YGNodeStyleGetFlexShrink(bare));
    EXPECT_EQ(item->GetPropertySyncDepth(), 0);
}

// Setting one property writes the Yoga style its handler is for.
TEST(FlexItemHandlers, CarryEachPropertyIntoTheYogaStyle)
{
    using Get = std::function<YGValue(YGNodeRef)>;
    // An offset getter needs an edge as well as a node, so it is wrapped in a lambda; the size
    // getters already have the right signature.
    const Get left = [](YGNodeRef n) { return YGNodeStyleGetPosition(n, YGEdgeLeft); };
    const Get bottom = [](YGNodeRef n) { return YGNodeStyleGetPosition(n, YGEdgeBottom); };
    const Get width = &YGNodeStyleGetWidth;
    const Get height = &YGNodeStyleGetHeight;
    const Get minWidth = &YGNodeStyleGetMinWidth;
    const Get maxHeight = &YGNodeStyleGetMaxHeight;
    struct Case {
        const char* name;
        FlexFloat value;
        Get get;
        YGValue expected;
    };
    // Each row feeds a raw length to one handler and names what Yoga must then hold. Auto survives
    // only where it has a meaning: width 5 auto becomes auto, but p-left 7 auto and min-width 5
    // auto become 0 points. An undefined unit is read as points, so p-bottom 3 undefined gives 3
    // points. A magnitude of 1e9, of either sign, becomes undefined.
    const Case cases[] = {
        {"p-left", Length(25, YGUnitPercent), left, {25, YGUnitPercent}},
        {"p-left", Length(25, YGUnitPoint), left, {25, YGUnitPoint}},
        {"p-left", Length(7, YGUnitAuto), left, {0, YGUnitPoint}},
        {"p-left", Length(1e9f, YGUnitPoint), left, {0, YGUnitUndefined}},
        {"p-bottom", Length(3, YGUnitUndefined), bottom, {3, YGUnitPoint}},
        {"width", Length(50, YGUnitPercent), width, {50, YGUnitPercent}},
        {"width", Length(5, YGUnitAuto), width, {0, YGUnitAuto}},
        {"width", Length(0, YGUnitUndefined), width, {0, YGUnitPoint}},
        {"width", Length(1e9f, YGUnitPoint), width, {0, YGUnitUndefined}},
        {"height", Length(30, YGUnitPoint), height, {30, YGUnitPoint}},
        {"height", Length(5, YGUnitAuto), height, {0, YGUnitAuto}},
        {"min-width", Length(40, YGUnitPercent), minWidth, {40, YGUnitPercent}},
        {"min-width", Length(5, YGUnitAuto), minWidth, {0, YGUnitPoint}},
        {"max-height", Length(80, YGUnitPoint), maxHeight, {80, YGUnitPoint}},
        {"max-height", Length(-1e9f, YGUnitPoint), maxHeight, {0, YGUnitUndefined}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value.value) + " unit " +
                     std::to_string(c.value.unit));
        // A new item for each row, since several rows share a property and a style left by one
        // could satisfy the next.
        auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
        ASSERT_TRUE(item->SetProperty(c.name, c.value));
        const YGValue actual = c.get(item->GetYogaNode());
        EXPECT_TRUE(SameValue(actual, c.expected)) << Text(actual);
        EXPECT_EQ(item->GetPropertySyncDepth(), 0);
        // The conversion touches Yoga alone. After p-left is set to 7 auto, Yoga holds 0 points
        // but the property still reads 7 auto.
        EXPECT_EQ(item->GetPropertyHolder().GetTypedProperty<FlexFloat>(c.name), c.value) << "kept as it was set";
    }
}

TEST(FlexItemHandlers, OptionalFactorsAreUndefinedWhenEmpty)
{
    using Get = float (*)(YGNodeRef);
    struct Case {
        const char* name;
        Get get;
    };
    const Case cases[] = {
        {"flex", &YGNodeStyleGetFlex},
        {"aspect-ratio", &YGNodeStyleGetAspectRatio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
        // A real value goes in first, so that the NaN checked below must come from the empty
        // optional and not from an untouched node.
        ASSERT_TRUE(item->SetProperty(c.name, std::optional<float>(1.0f)));
        EXPECT_EQ(c.get(item->GetYogaNode()), 1.0f);
        EXPECT_TRUE(YGNodeIsDirty(item->GetYogaNode()));
        ASSERT_TRUE(item->SetProperty(c.name, std::optional<float>()));
        // NaN is Yoga's undefined number and compares unequal to itself, hence isnan instead of
        // EXPECT_EQ.
        EXPECT_TRUE(std::isnan(c.get(item->GetYogaNode())));
    }
    // The basis is tested apart from the table because its getter returns a value with a unit, not
    // a float. Empty must give the undefined unit, not auto and not 0 points.
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    ASSERT_TRUE(item->SetProperty("flex-basis", std::optional<float>(12.0f)));
    EXPECT_TRUE(SameValue(YGNodeStyleGetFlexBasis(item->GetYogaNode()), {12, YGUnitPoint}));
    ASSERT_TRUE(item->SetProperty("flex-basis", std::optional<float>()));
    EXPECT_TRUE(SameValue(YGNodeStyleGetFlexBasis(item->GetYogaNode()), {0, YGUnitUndefined}))
        << Text(YGNodeStyleGetFlexBasis(item->GetYogaNode()));
}

TEST(FlexItemHandlers, EnumeratedAndFactorPropertiesPassUnchanged)
{
    // One item can serve all four properties, as each lands in a different field of the Yoga
    // style.
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    const YGNodeRef node = item->GetYogaNode();
    EXPECT_TRUE(item->SetProperty("flex-position", Brisvel::FlexPosition::Absolute));
    EXPECT_TRUE(item->SetProperty("align-self", Brisvel::FlexAlignment::Center));
    EXPECT_TRUE(item->SetProperty("flex-grow", 2.5f));
    EXPECT_TRUE(item->SetProperty("flex-shrink", 0.25f));
    EXPECT_EQ(YGNodeStyleGetPositionType(node), YGPositionTypeAbsolute);
    EXPECT_EQ(YGNodeStyleGetAlignSelf(node), YGAlignCenter);
    EXPECT_EQ(YGNodeStyleGetFlexGrow(node), 2.5f);
    EXPECT_EQ(YGNodeStyleGetFlexShrink(node), 0.25f);
}

// The handlers read by name with a fallback; for the shrink factor the fallback is 0, not the
// default of 1.
TEST(FlexItemHandlers, AMissingOrMistypedShrinkReadsAsZero)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    // Moves the shrink factor to 0.5 first, so that a 0 afterwards can only come from the Apply
    // call.
    ASSERT_TRUE(item->SetProperty("flex-shrink", 0.5f));
    PropertyHolder empty;
    // Apply takes the holder separately from the view, which lets the test pass one that lacks the
    // name. The FlexShrink tag selects the handler.
    Brisvel::FlexItemProperties::Apply(*item, empty, Brisvel::FlexItemProperties::FlexShrink{});
    EXPECT_EQ(YGNodeStyleGetFlexShrink(item->GetYogaNode()), 0.0f);

    ASSERT_TRUE(item->SetProperty("flex-shrink", 0.5f));
    PropertyHolder mistyped;
    // The right name with the wrong type: neither the 3 held here nor the earlier 0.5 may come
    // through.
    mistyped.AddIntProperty("flex-shrink", "Int", 3);
    Brisvel::FlexItemProperties::Apply(*item, mistyped, Brisvel::FlexItemProperties::FlexShrink{});
    EXPECT_EQ(YGNodeStyleGetFlexShrink(item->GetYogaNode()), 0.0f);
    EXPECT_EQ(item->GetPropertySyncDepth(), 0);
}

// The direct cast relies on FlexEdge numbering its edges as YGEdge does; reordering either enum
// would make this read another edge.
YGValue MarginAt(YGNodeRef node, FlexEdge edge)
{
    return YGNodeStyleGetMargin(node, static_cast<YGEdge>(edge));
}

YGValue PaddingAt(YGNodeRef node, FlexEdge edge)
{
    return YGNodeStyleGetPadding(node, static_cast<YGEdge>(edge));
}

// The other eight entries keep their default, which the edge handlers write to Yoga as undefined.
FlexEdgeValues Only(FlexEdge edge, FlexFloat value)
{
    FlexEdgeValues values;
    values[edge] = value;
    return values;
}

TEST(FlexItemHandlers, EveryEdgeIsWrittenSoUndefinedEntriesClearTheirEdge)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    const YGNodeRef node = item->GetYogaNode();
    ASSERT_TRUE(item->SetProperty("margin", Only(FlexEdge::All, Length(8, YGUnitPoint))));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::All), {8, YGUnitPoint}));
    // Walks the reflected enum instead of a written list, so an edge added to FlexEdge is checked
    // too.
    for (const FlexEdge edge : EnumReflection<FlexEdge>::Values()) {
        if (edge != FlexEdge::All) {
            EXPECT_TRUE(SameValue(MarginAt(node, edge), {0, YGUnitUndefined})) << static_cast<int>(edge);
        }
    }
    item->Layout();
    // This reads the computed layout, not the style, so Layout has to run first. The left edge has
    // no margin of its own and takes the 8 points from the all-edges entry.
    EXPECT_FLOAT_EQ(YGNodeLayoutGetMargin(node, YGEdgeLeft), 8.0f);

    // The new value replaces all nine edges. If the handler skipped undefined entries, the old 8
    // points would stay on the all-edges entry and still apply to left, right and bottom.
    ASSERT_TRUE(item->SetProperty("margin", Only(FlexEdge::Top, Length(4, YGUnitPoint))));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::Top), {4, YGUnitPoint}));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::All), {0, YGUnitUndefined})) << "the earlier all-edges margin";

    // One value mixing four conversions: a percentage passes through, auto drops its number, and
    // both a NaN in points and a 1e9 in points end as undefined.
    FlexEdgeValues mixed;
    mixed[FlexEdge::Left] = Length(10, YGUnitPercent);
    mixed[FlexEdge::Right] = Length(1, YGUnitAuto);
    mixed[FlexEdge::Top] = Length(YGUndefined, YGUnitPoint);
    mixed[FlexEdge::Horizontal] = Length(1e9f, YGUnitPoint);
    ASSERT_TRUE(item->SetProperty("margin", mixed));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::Left), {10, YGUnitPercent}));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::Right), {0, YGUnitAuto}));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::Top), {0, YGUnitUndefined})) << "a point entry of NaN clears";
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::Horizontal), {0, YGUnitUndefined}));
}

TEST(FlexItemHandlers, AnAutoPaddingIsZeroWhereAnAutoMarginStaysAuto)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    const YGNodeRef node = item->GetYogaNode();
    // The same entry goes to both properties, so the differing results below come from the
    // handlers: padding has no auto in Yoga, margin does.
    ASSERT_TRUE(item->SetProperty("padding", Only(FlexEdge::Top, Length(3, YGUnitAuto))));
    ASSERT_TRUE(item->SetProperty("margin", Only(FlexEdge::Top, Length(3, YGUnitAuto))));
    EXPECT_TRUE(SameValue(PaddingAt(node, FlexEdge::Top), {0, YGUnitPoint}));
    EXPECT_TRUE(SameValue(MarginAt(node, FlexEdge::Top), {0, YGUnitAuto}));

    FlexEdgeValues padding;
    padding[FlexEdge::Start] = Length(5, YGUnitPercent);
    padding[FlexEdge::Vertical] = Length(6, YGUnitPoint);
    ASSERT_TRUE(item->SetProperty("padding", padding));
    EXPECT_TRUE(SameValue(PaddingAt(node, FlexEdge::Start), {5, YGUnitPercent}));
    EXPECT_TRUE(SameValue(PaddingAt(node, FlexEdge::Vertical), {6, YGUnitPoint}));
    // The second padding has no top entry, so the 0 points left by the auto value are cleared to
    // undefined, not kept.
    EXPECT_TRUE(SameValue(PaddingAt(node, FlexEdge::Top), {0, YGUnitUndefined}));
}

// The facade on a flex item writes the property; the handler writes Yoga with the depth raised.
TEST(FlexItemPropertyPath, EachItemSetterWritesItsProperty)
{
    using Set = std::function<void(Brisvel::Flex&)>;
    // The expected value is a boost::any because the properties hold different types. Its type
    // must match the stored one exactly, hence 3.0f for SetFlexGrow(3).
    struct Case {
        const char* name;
        Set set;
        boost::any expected;
    };
    const Case cases[] = {
        {"flex-position", [](Brisvel::Flex& f) { f.SetPositionType(Brisvel::FlexPosition::Absolute); },
         Brisvel::FlexPosition::Absolute},
        {"align-self", [](Brisvel::Flex& f) { f.SetAlignSelf(Brisvel::FlexAlignment::FlexEnd); },
         Brisvel::FlexAlignment::FlexEnd},
        {"flex-grow", [](Brisvel::Flex& f) { f.SetFlexGrow(3); }, 3.0f},
        {"flex-shrink", [](Brisvel::Flex& f) { f.SetFlexShrink(0.5f); }, 0.5f},
        {"p-left", [](Brisvel::Flex& f) { f.SetPosition(FlexEdge::Left, 4); }, Length(4, YGUnitPoint)},
        {"p-top", [](Brisvel::Flex& f) { f.SetPosition(FlexEdge::Top, 5); }, Length(5, YGUnitPoint)},
        {"p-right", [](Brisvel::Flex& f) { f.SetPositionPercent(FlexEdge::Right, 6); }, Length(6, YGUnitPercent)},
        {"p-bottom", [](Brisvel::Flex& f) { f.SetPositionPercent(FlexEdge::Bottom, 7); }, Length(7, YGUnitPercent)},
        {"width", [](Brisvel::Flex& f) { f.SetWidth(120); }, Length(120, YGUnitPoint)},
        {"height", [](Brisvel::Flex& f) { f.SetHeight(20); }, Length(20, YGUnitPoint)},
        {"min-width", [](Brisvel::Flex& f) { f.SetMinWidth(21); }, Length(21, YGUnitPoint)},
        {"min-height", [](Brisvel::Flex& f) { f.SetMinHeight(22); }, Length(22, YGUnitPoint)},
        {"max-width", [](Brisvel::Flex& f) { f.SetMaxWidth(23); }, Length(23, YGUnitPoint)},
        {"max-height", [](Brisvel::Flex& f) { f.SetMaxHeight(24); }, Length(24, YGUnitPoint)},
        {"margin", [](Brisvel::Flex& f) { f.SetMargin(FlexEdge::Bottom, 9); },
         Only(FlexEdge::Bottom, Length(9, YGUnitPoint))},
        {"padding", [](Brisvel::Flex& f) { f.SetPadding(FlexEdge::All, 2); },
         Only(FlexEdge::All, Length(2, YGUnitPoint))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
        int changes = 0;
        Trackable tracker;
        // Counts change signals for this property. One setter call must give exactly one; a second
        // would mean that the handler's write had gone back through the property.
        item->GetPropertyHolder().GetPropertyChangedSignal(c.name).Connect(tracker, [&] { ++changes; });
        c.set(item->GetFlex());
        EXPECT_EQ(changes, 1) << "the handler's own setter call went to Yoga, not back to the property";
        EXPECT_EQ(item->GetPropertySyncDepth(), 0);
        EXPECT_TRUE(YGNodeIsDirty(item->GetYogaNode())) << "and reached the layout";
        const boost::any& held = item->GetPropertyHolder().FindProperty(c.name)->second.value;
        // An assertion, so that a type mismatch stops the test before the by-value casts below,
        // which throw on a wrong type.
        ASSERT_EQ(held.type(), c.expected.type());
        // The pointer form of any_cast gives null on a mismatch, which lets the chain pick the
        // comparison by the type held.
        if (const auto* length = boost::any_cast<FlexFloat>(&held)) {
            EXPECT_EQ(*length, boost::any_cast<FlexFloat>(c.expected));
        } else if (const auto* edges = boost::any_cast<FlexEdgeValues>(&held)) {
            EXPECT_EQ(*edges, boost::any_cast<FlexEdgeValues>(c.expected));
        } else if (const auto* factor = boost::any_cast<float>(&held)) {
            EXPECT_EQ(*factor, boost::any_cast<float>(c.expected));
        }
    }
}

TEST(FlexItemPropertyPath, AWidthOfTheUndefinedMagnitudeIsKeptAndLaidOutAsUndefined)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    // Starts from an ordinary width, so the undefined result below shows that the second call
    // cleared the 120 points.
    item->GetFlex().SetWidth(120);
    EXPECT_TRUE(SameValue(YGNodeStyleGetWidth(item->GetYogaNode()), {120, YGUnitPoint}));
    item->GetFlex().SetWidth(1e9f);
    EXPECT_EQ(item->GetPropertyHolder().GetTypedProperty<FlexFloat>("width"), Length(1e9f, YGUnitPoint));
    EXPECT_TRUE(SameValue(YGNodeStyleGetWidth(item->GetYogaNode()), {0, YGUnitUndefined}));
}

TEST(FlexItemPropertyPath, AMarginSetterReplacesOneEdgeOfTheNine)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    FlexEdgeValues before;
    // Gives each edge a distinct value: number i + 1, in points at even indexes and percent at odd
    // ones. Index 0 is 1 point, top at index 1 is 2 percent and bottom at index 3 is 4 percent, so
    // a mixed-up edge or a lost unit shows.
    for (std::size_t i = 0; i < FlexEdgeValues::kEdgeCount; ++i)
        before.values[i] = Length(static_cast<float>(i + 1), i % 2 == 0 ? YGUnitPoint : YGUnitPercent);
    ASSERT_TRUE(item->SetProperty("margin", before));
    // The property holds all nine edges as one value, so the setter has to carry the other eight
    // over. Only bottom changes, from 4 percent to 40 points, and top still reaches Yoga as 2
    // percent.
    item->GetFlex().SetMargin(FlexEdge::Bottom, 40);
    FlexEdgeValues expected = before;
    expected[FlexEdge::Bottom] = Length(40, YGUnitPoint);
    EXPECT_EQ(item->GetPropertyHolder().GetTypedProperty<FlexEdgeValues>("margin"), expected);
    EXPECT_TRUE(SameValue(MarginAt(item->GetYogaNode(), FlexEdge::Bottom), {40, YGUnitPoint}));
    EXPECT_TRUE(SameValue(MarginAt(item->GetYogaNode(), FlexEdge::Top), {2, YGUnitPercent}));
}

TEST(FlexItemPropertyPath, EdgesWithoutOffsetPropertiesAndContainerSettersGoStraightToYoga)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    PropertyHolder& holder = item->GetPropertyHolder();
    int changes = 0;
    Trackable tracker;
    // Only these four edges have an offset property. Start and All, set below, have none, so no
    // signal may fire and the values must show up in Yoga directly.
    for (const char* name : {"p-left", "p-top", "p-right", "p-bottom"})
        holder.GetPropertyChangedSignal(name).Connect(tracker, [&] { ++changes; });
    item->GetFlex().SetPosition(FlexEdge::Start, 6);
    item->GetFlex().SetPositionPercent(FlexEdge::All, 3);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(SameValue(YGNodeStyleGetPosition(item->GetYogaNode(), YGEdgeStart), {6, YGUnitPoint}));
    EXPECT_TRUE(SameValue(YGNodeStyleGetPosition(item->GetYogaNode(), YGEdgeAll), {3, YGUnitPercent}));

    item->GetFlex().SetFlexDirection(Brisvel::FlexDirection::Column);
    EXPECT_EQ(YGNodeStyleGetFlexDirection(item->GetYogaNode()), YGFlexDirectionColumn)
        << "an item is no container: its container style is written directly";
    EXPECT_EQ(holder.FindProperty("flex-direction"), nullptr);
}

// The edge indexes nine-entry tables on both paths; a value past them must not write beyond.
TEST(FlexItemPropertyPath, AValueThatIsNoEdgeChangesNothingOnEitherPath)
{
    // One past the last valid index, the smallest value that would run off a nine-entry table.
    const auto noEdge = static_cast<FlexEdge>(FlexEdgeValues::kEdgeCount);
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    auto plain = MakeView<Brisvel::View>(Rect{0, 0, 100, 100});
    // A layout clears the node's dirty flag; without it the check in the loop could not tell an
    // earlier change from a stray write.
    plain->Layout();
    int changes = 0;
    Trackable tracker;
    for (const char* name : {"margin", "padding", "p-left", "p-top", "p-right", "p-bottom"})
        item->GetPropertyHolder().GetPropertyChangedSignal(name).Connect(tracker, [&] { ++changes; });
    // The item takes the path through the properties and the plain view the direct one to Yoga.
    // The cast gives both list elements the same pointer type.
    for (Brisvel::View* view : {static_cast<Brisvel::View*>(item.get()), plain.get()}) {
        view->GetFlex().SetMargin(noEdge, 5);
        view->GetFlex().SetPadding(noEdge, 5);
        view->GetFlex().SetPosition(noEdge, 5);
        view->GetFlex().SetPositionPercent(noEdge, 5);
        // Yoga marks a node dirty when its style changes, so a clean node shows that none of the
        // four calls reached it.
        EXPECT_FALSE(YGNodeIsDirty(view->GetYogaNode()));
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(item->GetPropertyHolder().GetTypedProperty<FlexEdgeValues>("margin"), FlexEdgeValues{});
}

TEST(FlexItemPropertyPath, InsideAGuardTheSetterWritesYogaAndLeavesThePropertyAlone)
{
    auto item = FlexTestSupport::MakeCleanView<FlexItemView>();
    {
        // Two guards show that the depth is a count, not a flag: it reads 2 inside and returns to
        // 0 only when both have gone.
        Brisvel::View::PropertySyncGuard outer(*item);
        Brisvel::View::PropertySyncGuard inner(*item);
        EXPECT_EQ(item->GetPropertySyncDepth(), 2);
        // With the depth above zero the setter behaves as it does when a handler calls it: Yoga
        // gets 70 points and the width property keeps its default.
        item->GetFlex().SetWidth(70);
    }
    EXPECT_EQ(item->GetPropertySyncDepth(), 0);
    EXPECT_TRUE(SameValue(YGNodeStyleGetWidth(item->GetYogaNode()), {70, YGUnitPoint}));
    EXPECT_EQ(item->GetPropertyHolder().GetTypedProperty<FlexFloat>("width"), FlexFloat{});
}

// In a tree: the properties lay the children out.
TEST(FlexItemPropertyPath, PropertiesSetByCodeLayTheItemOut)
{
    auto root = MakeView<Brisvel::View>(Rect{0, 0, 200, 100});
    auto first = MakeView<FlexItemView>(Rect{});
    auto second = MakeView<FlexItemView>(Rect{});
    root->InsertChild(first);
    root->InsertChild(second);
    first->GetFlex().SetWidth(50);
    first->GetFlex().SetMargin(FlexEdge::Left, 10);
    ASSERT_TRUE(second->SetProperty("flex-grow", 1.0f));
    ASSERT_TRUE(second->SetProperty("height", Length(50, YGUnitPercent)));
    root->Layout();
    // The first item starts after its margin of 10, is 50 wide and, having no height, stretches to
    // the root's 100. The second starts at 10 + 50 = 60, grows into the remaining 200 - 60 = 140
    // and takes 50 percent of 100 as its height.
    EXPECT_EQ(first->GetFrame(), (Rect{10, 0, 50, 100}));
    EXPECT_EQ(second->GetFrame(), (Rect{60, 0, 140, 50}));
}

}  // namespace
