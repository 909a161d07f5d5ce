#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dsp/chain/ParamTable.h"
#include "dsp/framework/ElementDispatcherParam.h"
#include "tests/support/DispatcherTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;

// An element with a table that registers nothing, as the chain manager has.
class EmptyTableElement : public DSPTest::DispatcherTestElement {
public:
    explicit EmptyTableElement(DSP::ElementHost* host) : DispatcherTestElement(host, "Empty") { RegisterParams(*this); }
    static std::vector<DSP::ParamTableRow<EmptyTableElement>> BuildParamTable() { return {}; }
};

// The element whose parameters the table elements link to.
struct LinkTarget {
    explicit LinkTarget(DSP::ElementHost* host) : element(host, "Target")
    {
        element.AddFloatParam(0, "Level", {0, 10}, 0, &level);
        element.AddFloatParam(1, "Mirror", {0, 10}, 0, &mirror);
        element.AddEnumParam(2, "Choice", {0, 4}, 0, nullptr, &choice);
        element.FinishParamRegistration();
    }
    DSPTest::DispatcherTestElement element;
    float level = 0.0f;
    float mirror = 0.0f;
    unsigned choice = 0;
};

class TableElement : public DSPTest::DispatcherTestElement {
public:
    TableElement(DSP::ElementHost* host, DSP::ElementDispatcher* target)
        : DispatcherTestElement(host, "Table"), target_(target)
    {
        RegisterParams(*this);
    }

    static std::vector<DSP::ParamTableRow<TableElement>> BuildParamTable()
    {
        ++builds;
        using Self = TableElement;
        const auto target = [](Self& self) { return self.target_; };
        DSP::EnumRow<Self> mode;
        mode.name = "Mode";
        mode.value = [](Self& self) { return &self.mode; };
        mode.handlers = {{target, String("Choice"), [](unsigned v) { return v * 2; }}};
        mode.defaultValue = 1;
        mode.range = {0, 2};
        mode.valueNames = {"Slow", "Fast"};  // one short: the third value stays unnamed
        mode.attribute = 2;

        DSP::BoolRow<Self> active;
        active.name = "Active";
        active.value = [](Self& self) { return &self.active; };
        active.onDSPChange = [](Self& self, bool v) { self.actives.push_back(v); };
        active.defaultValue = true;

        DSP::FloatRow<Self> amount;
        amount.name = "Amount";
        // No variable of its own: the dispatcher keeps one.
        amount.handlers = {{target, String("Level"), std::nullopt},
                           {target, 1u, std::nullopt},
                           {target, String("Missing"), std::nullopt}};
        amount.defaultValue = 2.5f;
        amount.range = {0, 10};
        amount.name2 = "dB";
        amount.flag = true;
        amount.attribute2 = 7;
        return {mode, active, amount};
    }

    static inline std::atomic<int> builds{0};
    unsigned mode = 99;
    bool active = false;
    std::vector<bool> actives;

private:
    DSP::ElementDispatcher* target_;
};

TEST(ParamTableTest, AnEmptyTableStillFinishesRegistration)
{
    DSPTest::TestHost host;
    EmptyTableElement element(&host);
    EXPECT_EQ(element.GetNumParams(), 0u);
    EXPECT_TRUE(element.IsParamRegistrationFinished());
    EXPECT_TRUE(element.diagnostics.empty());
}

TEST(ParamTableTest, RowsAreRegisteredAtTheirPositions)
{
    DSPTest::TestHost host;
    LinkTarget target(&host);
    TableElement element(&host, &target.element);
    struct Case {
        const char* name;
        unsigned index;
        int which;
    };
    const Case cases[] = {{"Mode", 0, 2}, {"Active", 1, 1}, {"Amount", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(element.GetParamIndex(c.name), c.index);
        EXPECT_EQ(element.GetParamName(c.index), c.name);
        EXPECT_EQ(element.FindParam(c.name).which(), c.which);
    }
    EXPECT_EQ(element.GetNumParams(), 3u);
    // Own variables and callbacks, bound to the element.
    EXPECT_EQ(element.mode, 1u);
    EXPECT_TRUE(element.active);
    EXPECT_EQ(element.actives, std::vector<bool>{true});
    element.SetBoolParamValue(kDSPSide, 1, false);
    EXPECT_EQ(element.actives, (std::vector<bool>{true, false}));
}

TEST(ParamTableTest, AFloatRowWithoutAVariableHoldsItsDefault)
{
    DSPTest::TestHost host;
    LinkTarget target(&host);
    TableElement element(&host, &target.element);
    EXPECT_EQ(element.GetParamValue(kDSPSide, "Amount"), DSP::ElementParamValue(2.5f));
    EXPECT_EQ(element.GetParamValue(kUISide, "Amount"), DSP::ElementParamValue(2.5f));
}

TEST(ParamTableTest, RowFieldsReachTheParameterInfo)
{
    DSPTest::TestHost host;
    LinkTarget target(&host);
    TableElement element(&host, &target.element);
    const DSP::ElementParamInfo& amount = element.GetParamInfo("Amount");
    EXPECT_EQ(amount.text, "dB");
    EXPECT_TRUE(amount.flag);
    EXPECT_EQ(amount.code, 7);
    EXPECT_EQ(amount.kind, 0);
    const DSP::ElementParamInfo& mode = element.GetParamInfo("Mode");
    EXPECT_EQ(mode.kind, 2);
    EXPECT_FALSE(mode.flag);
    EXPECT_EQ(mode.code, 25);
    EXPECT_TRUE(mode.text.IsNull());

    const auto names = boost::get<DSP::ElementParamEnum>(element.FindParam("Mode"));
    EXPECT_EQ(names.GetValueName(0), "Slow");
    EXPECT_EQ(names.GetValueName(1), "Fast");
    EXPECT_TRUE(names.GetValueName(2).IsNull());
}

TEST(ParamTableTest, HandlersByNameAndByIndexLinkAndUnknownNamesAreDropped)
{
    DSPTest::TestHost host;
    LinkTarget target(&host);
    TableElement element(&host, &target.element);
    EXPECT_EQ(DSP::ResolveParamRef(String("Mirror"), target.element), DSP::ResolveParamRef(1u, target.element));
    EXPECT_EQ(DSP::ResolveParamRef(String("Missing"), target.element), DSP::ElementDispatcher::kNoParamIndex);
    EXPECT_EQ(element.diagnostics, std::vector<std::string>{"Parameter link from \"Amount\" to \"Missing\" of element "
                                                            "\"Target\" has been dropped: the element has no such "
                                                            "parameter"});
    // Registration passed the initial values on.
    EXPECT_EQ(target.level, 2.5f);
    EXPECT_EQ(target.mirror, 2.5f);
    EXPECT_EQ(target.choice, 2u);

    element.SetFloatParamValue(kDSPSide, 2, 4.0f);
    element.SetEnumParamValue(kDSPSide, 0, 2);
    EXPECT_EQ(target.level, 4.0f);
    EXPECT_EQ(target.mirror, 4.0f);
    EXPECT_EQ(target.choice, 4u);
}

TEST(ParamTableTest, TheTableIsBuiltOncePerProcess)
{
    DSPTest::TestHost host;
    LinkTarget target(&host);
    TableElement first(&host, &target.element);
    const int builds = TableElement::builds;
    EXPECT_GE(builds, 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { EXPECT_EQ(DSP::GetParamTable<TableElement>().size(), 3u); });
    for (std::thread& thread : threads)
        thread.join();
    TableElement second(&host, &target.element);
    EXPECT_EQ(TableElement::builds, builds);
}

class BrokenHandlerElement : public DSPTest::DispatcherTestElement {
public:
    explicit BrokenHandlerElement(DSP::ElementHost* host) : DispatcherTestElement(host, "Broken")
    {
        RegisterParams(*this);
    }
    static std::vector<DSP::ParamTableRow<BrokenHandlerElement>> BuildParamTable()
    {
        DSP::FloatRow<BrokenHandlerElement> row;
        row.name = "Value";
        row.range = {0, 1};
        row.handlers = {{{}, 0u, std::nullopt}};  // no target selector
        return {row};
    }
};

class BrokenSourceElement : public DSPTest::DispatcherTestElement {
public:
    explicit BrokenSourceElement(DSP::ElementHost* host) : DispatcherTestElement(host, "Broken")
    {
        RegisterParams(*this);
    }
    static std::vector<DSP::ParamTableRow<BrokenSourceElement>> BuildParamTable()
    {
        DSP::BoolRow<BrokenSourceElement> row;
        row.name = "Value";
        row.value = boost::function<bool*(BrokenSourceElement&)>();  // a source without its function
        return {row};
    }
};

TEST(ParamTableTest, EmptyFunctionsInARowRaise)
{
    DSPTest::TestHost host;
    EXPECT_THROW(BrokenHandlerElement{&host}, boost::bad_function_call);
    EXPECT_THROW(BrokenSourceElement{&host}, boost::bad_function_call);
}

}  // namespace
