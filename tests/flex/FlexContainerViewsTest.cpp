#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "flex/Flex.h"
#include "flex/FlexView.h"
#include "flex/LayoutContainer.h"
#include "flex/PropertyTypeRegistry.h"
#include "tests/flex/ViewTestSupport.h"
#include "ui/canvas/CanvasPropertyTypes.h"

namespace {

using Brisvel::FlexAlignment;
using Brisvel::FlexDirection;
using Brisvel::FlexItemView;
using Brisvel::FlexView;
using Brisvel::JustifyContent;
using Brisvel::LayoutContainer;
using FlexTestSupport::MakeView;
using FlexTestSupport::NamesInOrderOfAdding;
using FlexTestSupport::Rect;
using Util::PropertyHolder;

TEST(FlexContainerRegistration, EachLevelAddsItsListAfterTheLevelBelow)
{
    auto container = MakeView<LayoutContainer>(Rect{0, 0, 100, 100});
    const std::vector<std::string> names = NamesInOrderOfAdding(container->GetPropertyHolder());
    ASSERT_EQ(names.size(), 19u + 6u + 1u);
    EXPECT_EQ(names[0], "aspect-ratio");
    EXPECT_EQ(names[18], "flex-position");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 19, names.end()),
              (std::vector<std::string>{"overflow", "align-content", "align-items", "justify-content", "flex-wrap",
                                        "flex-direction", "FlexEnabled"}));
    const PropertyHolder& holder = container->GetPropertyHolder();
    EXPECT_EQ(holder.FindProperty("justify-content")->second.typeName.value, String("Enum: JustifyContent"));
    EXPECT_EQ(holder.FindProperty("overflow")->second.typeName.value, String("Enum: Overflow"));
    EXPECT_EQ(holder.FindProperty("FlexEnabled")->second.typeName.value, String("Bool"));
    EXPECT_EQ(holder.GetTypedProperty<FlexDirection>("flex-direction"), FlexDirection::Row);
    EXPECT_EQ(holder.GetTypedProperty<Brisvel::FlexWrap>("flex-wrap"), Brisvel::FlexWrap::Nowrap);
    EXPECT_EQ(holder.GetTypedProperty<FlexAlignment>("align-items"), FlexAlignment::Stretch);
    EXPECT_EQ(holder.GetTypedProperty<FlexAlignment>("align-content"), FlexAlignment::Stretch);
    EXPECT_EQ(holder.GetTypedProperty<Brisvel::Overflow>("overflow"), Brisvel::Overflow::Visible);
    EXPECT_EQ(holder.GetBoolProperty("FlexEnabled"), true);

    // The defaults are the node's initial style, so nothing needed applying.
    const YGNodeRef node = container->GetYogaNode();
    EXPECT_EQ(YGNodeStyleGetFlexDirection(node), YGFlexDirectionRow);
    EXPECT_EQ(YGNodeStyleGetJustifyContent(node), YGJustifyFlexStart);
    EXPECT_EQ(YGNodeStyleGetAlignItems(node), YGAlignStretch);
    EXPECT_EQ(YGNodeStyleGetAlignContent(node), YGAlignStretch);
    EXPECT_EQ(YGNodeStyleGetFlexWrap(node), YGWrapNoWrap);
    EXPECT_EQ(YGNodeStyleGetOverflow(node), YGOverflowVisible);
}

TEST(FlexContainerHandlers, WriteTheStyleAndDirtyTheLayoutOnlyForANewValue)
{
    struct Case {
        const char* name;
        std::function<bool(FlexView&, bool)> set;  // true: the current value; false: another
        std::function<bool(YGNodeRef)> changed;
    };
    const Case cases[] = {
        {"flex-direction",
         [](FlexView& v, bool same) {
             return v.SetProperty("flex-direction", same ? FlexDirection::Row : FlexDirection::Column);
         },
         [](YGNodeRef n) { return YGNodeStyleGetFlexDirection(n) == YGFlexDirectionColumn; }},
        {"flex-wrap",
         [](FlexView& v, bool same) {
             return v.SetProperty("flex-wrap", same ? Brisvel::FlexWrap::Nowrap : Brisvel::FlexWrap::Wrap);
         },
         [](YGNodeRef n) { return YGNodeStyleGetFlexWrap(n) == YGWrapWrap; }},
        {"justify-content",
         [](FlexView& v, bool same) {
             return v.SetProperty("justify-content", same ? JustifyContent::FlexStart : JustifyContent::SpaceAround);
         },
         [](YGNodeRef n) { return YGNodeStyleGetJustifyContent(n) == YGJustifySpaceAround; }},
        {"align-items",
         [](FlexView& v, bool same) {
             return v.SetProperty("align-items", same ? FlexAlignment::Stretch : FlexAlignment::Center);
         },
         [](YGNodeRef n) { return YGNodeStyleGetAlignItems(n) == YGAlignCenter; }},
        {"align-content",
         [](FlexView& v, bool same) {
             return v.SetProperty("align-content", same ? FlexAlignment::Stretch : FlexAlignment::FlexEnd);
         },
         [](YGNodeRef n) { return YGNodeStyleGetAlignContent(n) == YGAlignFlexEnd; }},
        {"overflow",
         [](FlexView& v, bool same) {
             return v.SetProperty("overflow", same ? Brisvel::Overflow::Visible : Brisvel::Overflow::Scroll);
         },
         [](YGNodeRef n) { return YGNodeStyleGetOverflow(n) == YGOverflowScroll; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = FlexTestSupport::MakeCleanView<FlexView>();
        const YGNodeRef node = container->GetYogaNode();
        int changes = 0;
        Trackable tracker;
        container->GetPropertyHolder().GetPropertyChangedSignal(c.name).Connect(tracker, [&] { ++changes; });
        ASSERT_TRUE(c.set(*container, true));
        EXPECT_EQ(changes, 1) << "the property was written";
        EXPECT_FALSE(YGNodeIsDirty(node)) << "but the layout keeps its value";
        ASSERT_TRUE(c.set(*container, false));
        EXPECT_TRUE(c.changed(node));
        EXPECT_TRUE(YGNodeIsDirty(node));
        EXPECT_EQ(container->GetPropertySyncDepth(), 0);
    }
}

TEST(FlexContainerPropertyPath, ContainerSettersWriteTheirProperties)
{
    auto container = FlexTestSupport::MakeCleanView<FlexView>();
    Brisvel::Flex& flex = container->GetFlex();
    const PropertyHolder& holder = container->GetPropertyHolder();
    flex.SetFlexDirection(FlexDirection::ColumnReverse);
    flex.SetJustifyContent(JustifyContent::SpaceEvenly);
    flex.SetAlignItems(FlexAlignment::Baseline);
    flex.SetAlignContent(FlexAlignment::SpaceBetween);
    EXPECT_EQ(holder.GetTypedProperty<FlexDirection>("flex-direction"), FlexDirection::ColumnReverse);
    EXPECT_EQ(holder.GetTypedProperty<JustifyContent>("justify-content"), JustifyContent::SpaceEvenly);
    EXPECT_EQ(holder.GetTypedProperty<FlexAlignment>("align-items"), FlexAlignment::Baseline);
    EXPECT_EQ(holder.GetTypedProperty<FlexAlignment>("align-content"), FlexAlignment::SpaceBetween);
    const YGNodeRef node = container->GetYogaNode();
    EXPECT_EQ(YGNodeStyleGetFlexDirection(node), YGFlexDirectionColumnReverse);
    EXPECT_EQ(YGNodeStyleGetJustifyContent(node), YGJustifySpaceEvenly);
    EXPECT_EQ(YGNodeStyleGetAlignItems(node), YGAlignBaseline);
    EXPECT_EQ(YGNodeStyleGetAlignContent(node), YGAlignSpaceBetween);

    flex.SetWidth(80);
    EXPECT_EQ(holder.GetTypedProperty<Brisvel::FlexFloat>("width"), Brisvel::FlexFloat::Points(80))
        << "a container is an item too";
}

TEST(LayoutContainerFlexEnabled, SwitchesTheChildrenOutOfTheLayoutAndBack)
{
    auto container = MakeView<LayoutContainer>(Rect{0, 0, 200, 100});
    auto first = MakeView<FlexItemView>(Rect{});
    auto second = MakeView<FlexItemView>(Rect{});
    container->InsertChild(first);
    container->InsertChild(second);
    first->GetFlex().SetWidth(40);
    second->GetFlex().SetWidth(60);
    container->Layout();
    const YGNodeRef node = container->GetYogaNode();
    ASSERT_EQ(YGNodeGetChildCount(node), 2u);
    EXPECT_EQ(second->GetFrame(), (Rect{40, 0, 60, 100}));

    ASSERT_TRUE(container->SetProperty("FlexEnabled", false));
    EXPECT_FALSE(container->IsFlexEnabled());
    EXPECT_EQ(YGNodeGetChildCount(node), 0u);
    second->ModifyFrame([](Rect& frame) { frame = Rect{5, 5, 10, 10}; });
    first->GetFlex().SetWidth(90);
    container->Layout();
    EXPECT_EQ(second->GetFrame(), (Rect{5, 5, 10, 10})) << "the owner's frame stays while the layout is off";
    EXPECT_EQ(container->GetPropertySyncDepth(), 0);

    ASSERT_TRUE(container->SetProperty("FlexEnabled", true));
    EXPECT_TRUE(container->IsFlexEnabled());
    ASSERT_EQ(YGNodeGetChildCount(node), 2u);
    EXPECT_EQ(YGNodeGetChild(node, 0), first->GetYogaNode()) << "in their order";
    container->Layout();
    EXPECT_EQ(first->GetFrame(), (Rect{0, 0, 90, 100}));
    EXPECT_EQ(second->GetFrame(), (Rect{90, 0, 60, 100}));
}

// A style sheet on a canvas's serializer, which knows the classic types and the flex table's.
class StyledContainers : public testing::Test {
protected:
    StyledContainers()
    {
        UI::AddCanvasTypes(serializer);
        Brisvel::RegisterFlexTypes();
        Brisvel::RegisterPropertyTypesWithCanvas(serializer);
        const char* json = R"({ "Classes": [
            { "ClassName": "centred", "Properties": [
                { "PropertyName": "justify-content", "PropertyType": "Enum: JustifyContent", "Value": "Center" } ] },
            { "ClassName": "spread", "Properties": [
                { "PropertyName": "justify-content", "PropertyType": "Enum: JustifyContent", "Value": "spacebetween" } ] },
            { "ClassName": "growing", "Properties": [
                { "PropertyName": "flex-grow", "PropertyType": "Float", "Value": "1" } ] },
            { "ClassName": "loose", "Properties": [
                { "PropertyName": "FlexEnabled", "PropertyType": "Bool", "Value": "false" } ] }
        ] })";
        EXPECT_TRUE(sheet->AddPropertiesFromJSONString(json, &serializer));
    }

    // A row of two 40 x 20 items in a 200 x 100 container.
    void Build()
    {
        container = MakeView<LayoutContainer>(Rect{0, 0, 200, 100});
        for (auto* item : {&first, &second}) {
            *item = MakeView<FlexItemView>(Rect{});
            (*item)->GetFlex().SetWidth(40);
            (*item)->GetFlex().SetHeight(20);
            container->InsertChild(*item);
        }
        container->GetPropertyHolder().SetStyleSheet(sheet);
        first->GetPropertyHolder().SetStyleSheet(sheet);
    }

    Util::PropertySerializer serializer;
    std::shared_ptr<Util::StyleSheet> sheet = std::make_shared<Util::StyleSheet>();
    std::shared_ptr<LayoutContainer> container;
    std::shared_ptr<FlexItemView> first;
    std::shared_ptr<FlexItemView> second;
};

TEST_F(StyledContainers, AClassSettingJustifyContentReachesTheLayout)
{
    Build();
    container->Layout();
    ASSERT_EQ(second->GetFrame(), (Rect{40, 0, 40, 20}));

    struct Case {
        const char* classes;
        float firstX;
        float secondX;
    };
    const Case cases[] = {
        {"centred", 60, 100},
        {"spread", 0, 160},
        {"spread centred", 60, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        ASSERT_TRUE(container->GetPropertyHolder().SetClassList(PropertyHolder::kClassPropertyName, String(c.classes)));
        container->Layout();
        EXPECT_EQ(first->GetFrame().x, c.firstX);
        EXPECT_EQ(second->GetFrame().x, c.secondX);
    }
}

TEST_F(StyledContainers, ClassesSetItemAndSwitchPropertiesThatHaveATextForm)
{
    Build();
    ASSERT_TRUE(first->GetPropertyHolder().SetClassList(PropertyHolder::kClassPropertyName, String("growing")));
    EXPECT_EQ(first->GetPropertyHolder().GetFloatProperty("flex-grow"), 1.0f);
    container->Layout();
    EXPECT_EQ(first->GetFrame(), (Rect{0, 0, 160, 20}));

    ASSERT_TRUE(container->GetPropertyHolder().SetClassList(PropertyHolder::kClassPropertyName, String("loose")));
    EXPECT_FALSE(container->IsFlexEnabled());
}

}  // namespace
