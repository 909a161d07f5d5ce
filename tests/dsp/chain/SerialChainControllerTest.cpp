/*
 * Drives a controller that turns names into elements and keeps them in a manager's UI chain. A
 * name is looked up in the published map first and then handed to the factory; what is found joins
 * the chain and is reported by signal. The fixture plays both sources and records the factory
 * calls and signals, so the tests can check the resulting order along with who was asked and what
 * was announced. Orders arrive through the controller or as a byte record read by the manager, and
 * both ways must create missing modules first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controller/Trackable.h"
#include "dsp/chain/ElementChainManager.h"
#include "dsp/chain/SerialChainController.h"
#include "tests/support/ChainTestModule.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DSP::SerialChainController;
using DSPTest::ChainTestModule;
using DSPTest::OrderOf;
using DSPTest::ToStrings;
using Names = std::vector<std::string>;

// A set of elements as a DSP set holds them: some published in its map, others that its factory
// can make by name. The notes record what the controller passed on.
class SerialChainControllerTest : public ::testing::Test {
protected:
    // Also called inside a test to start again with an empty chain. It rebuilds only the manager
    // and controller; published elements, recorded names and counters stay as they are.
    void SetUp() override
    {
        // The controller was built on a reference to the manager, so it has to go before the
        // manager is replaced.
        controller.reset();
        manager = std::make_unique<DSP::ElementChainManager>(&host, 44100.0f, DSPTest::kChainStereo,
                                                             DSP::ElementChainManager::Settings{});
        controller = MakeController();
    }

    // The callbacks capture this, so the controller must not outlive the fixture. The map is
    // fetched through a callback, which is why elements published after this point are still
    // found.
    std::unique_ptr<SerialChainController> MakeController()
    {
        auto made = std::make_unique<SerialChainController>(
            *manager, [this] { return published; },
            [this](const String& name) -> std::shared_ptr<DSP::Element> {
                // Recorded before the name is checked, so requests for names the factory cannot
                // make are visible too.
                factoryCalls.emplace_back(name.CString());
                if (!makeable.contains(name.CString()))
                    return nullptr;
                return std::make_shared<ChainTestModule>(&host, name.CString());
            });
        made->chainChanged.Connect(tracker, [this] { ++chainChanges; });
        made->modulesRemoved.Connect(tracker, [this] { ++removals; });
        made->elementAdded.Connect(tracker, [this](const String& name) { added.emplace_back(name.CString()); });
        return made;
    }

    void Publish(const char* name) { published[String(name)] = std::make_shared<ChainTestModule>(&host, name); }

    DSPTest::TestHost host;
    // Declared before the controller, so that destruction in reverse order removes the controller
    // first.
    std::unique_ptr<DSP::ElementChainManager> manager;
    std::unique_ptr<SerialChainController> controller;
    SerialChainController::ElementMap published;
    std::set<std::string> makeable{"Made A", "Made B"};
    Names factoryCalls;
    Trackable tracker;
    int chainChanges = 0;
    int removals = 0;
    Names added;
};

TEST_F(SerialChainControllerTest, FindsElementsInTheSetsMapBeforeAskingTheFactory)
{
    Publish("Shown");
    struct Case {
        const char* name;
        bool found;
        Names factoryCalls;
    };
    // A published name must not reach the factory. An unknown one reaches it once and yields null.
    const Case cases[] = {
        {"Shown", true, {}},
        {"Made A", true, {"Made A"}},
        {"Nowhere", false, {"Nowhere"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factoryCalls.clear();
        const auto element = controller->GetElementByName(String(c.name));
        EXPECT_EQ(element != nullptr, c.found);
        if (element != nullptr) {
            EXPECT_EQ(element->GetName(), String(c.name));
        }
        EXPECT_EQ(factoryCalls, c.factoryCalls);
    }
    // The very instance from the map is returned, not a copy of it.
    EXPECT_EQ(controller->GetElementByName(String("Shown")), published[String("Shown")]);
}

TEST_F(SerialChainControllerTest, WorksWithoutProviderOrFactory)
{
    // Both callbacks are empty. Each lookup must then end in null instead of calling an empty
    // function, and adding by name leaves the chain empty.
    SerialChainController bare(*manager, nullptr, nullptr);
    EXPECT_EQ(bare.GetElementByName(String("Made A")), nullptr);
    bare.AddByName(String("Made A"));
    EXPECT_TRUE(OrderOf(manager->GetUIChain()).empty());
}

TEST_F(SerialChainControllerTest, AddsANamedElementOnceAndReportsIt)
{
    Publish("Shown");
    controller->AddByName(String("Shown"));
    // A repeated name changes nothing and sends no second report; neither does the unresolvable
    // one after it.
    controller->AddByName(String("Shown"));
    controller->AddByName(String("Nowhere"));
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"Shown"}));
    EXPECT_EQ(added, (Names{"Shown"}));
    // The chain's node holds the published object itself, so the chain and the map share one
    // element.
    EXPECT_EQ(manager->GetUIChain().GetNode(*manager->GetUIChain().FindNode(String("Shown"))).elements.front(),
              published[String("Shown")]);
}

TEST_F(SerialChainControllerTest, AppliesAModuleOrderCreatingWhatIsMissing)
{
    struct Case {
        const char* what;
        Names before;
        Names order;
        Names expected;
        Names addedNames;
        int removals;
    };
    // The last number counts signals, not modules: leaving out both modules still gives 1. A pure
    // reordering or a skipped unknown name gives 0, and modules already in the chain are not
    // reported as added.
    const Case cases[] = {
        {"from nothing", {}, {"Made A", "Made B"}, {"Made A", "Made B"}, {"Made A", "Made B"}, 0},
        {"reordered", {"Made A", "Made B"}, {"Made B", "Made A"}, {"Made B", "Made A"}, {}, 0},
        {"one left out", {"Made A", "Made B"}, {"Made B"}, {"Made B"}, {}, 1},
        {"all left out", {"Made A", "Made B"}, {}, {}, {}, 1},
        {"an unknown name is skipped", {"Made A"}, {"Nowhere", "Made A"}, {"Made A"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        controller->ApplyModuleOrder(ToStrings(c.before));
        // Building the starting chain has itself reported additions, so the notes are cleared
        // before the order under test.
        added.clear();
        removals = 0;
        controller->ApplyModuleOrder(ToStrings(c.order));
        EXPECT_EQ(OrderOf(manager->GetUIChain()), c.expected);
        EXPECT_EQ(added, c.addedNames);
        EXPECT_EQ(removals, c.removals);
    }
}

TEST_F(SerialChainControllerTest, ARestoredRecordCreatesItsModulesBeforeTheOrderIsApplied)
{
    Publish("Shown");
    // The manager reads the record, and the controller supplies "Made B" from the factory and
    // "Shown" from the map before the order takes effect. "Nowhere" has no source and drops out,
    // while the other two keep their places.
    manager->ReadExtraBytes(DSPTest::ChainOrderRecord({"Made B", "Shown", "Nowhere"}));
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"Made B", "Shown"}));
    EXPECT_EQ(added, (Names{"Made B", "Shown"}));

    // A module the chain has already is neither created again nor reported.
    added.clear();
    // The first record did reach the factory, so its calls must be cleared for the check below to
    // mean anything.
    factoryCalls.clear();
    manager->ReadExtraBytes(DSPTest::ChainOrderRecord({"Shown", "Made B"}));
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"Shown", "Made B"}));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(factoryCalls.empty());
}

TEST_F(SerialChainControllerTest, RemovalsMadeByTheManagerItselfAreReported)
{
    controller->ApplyModuleOrder(ToStrings({"Made A", "Made B"}));
    removals = 0;
    // Goes past the controller on purpose. Dropping "Made A" here must still raise the
    // controller's own removal signal.
    manager->SetChainOrder(ToStrings({"Made B"}));
    EXPECT_EQ(removals, 1);
}

TEST_F(SerialChainControllerTest, PassesUIChainChangesOnUnlessSuppressed)
{
    controller->AddByName(String("Made A"));
    // Only some change is required, since one addition may be announced more than once.
    EXPECT_GT(chainChanges, 0);

    controller->SetSuppressed(true);
    // Cleared after suppression starts, so that both the addition and the removal below have to
    // stay silent.
    chainChanges = 0;
    controller->AddByName(String("Made B"));
    controller->ApplyModuleOrder(ToStrings({"Made B"}));
    EXPECT_EQ(chainChanges, 0);

    controller->SetSuppressed(false);
    // Suppression hid the signals but not the changes: "Made A" has left the chain by now, so this
    // order creates it again and must be announced.
    controller->ApplyModuleOrder(ToStrings({"Made B", "Made A"}));
    EXPECT_GT(chainChanges, 0);
}

TEST_F(SerialChainControllerTest, ConnectionsToTheManagerLapseWithTheController)
{
    // From here on the manager lives without its controller, and a connection left behind would
    // call into a destroyed object.
    controller.reset();
    manager->AddElement(std::make_shared<ChainTestModule>(&host, "Late"), String());
    // Nobody is left to create "Made A", so the record can only order what the chain already has,
    // which is "Late".
    manager->ReadExtraBytes(DSPTest::ChainOrderRecord({"Made A", "Late"}));
    // Sent by hand to make sure the removal signal fires, whatever the steps above caused.
    manager->GetNodesRemovedSignal().Emit();
    EXPECT_EQ(chainChanges, 0);
    EXPECT_EQ(removals, 0);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(factoryCalls.empty());
    EXPECT_EQ(OrderOf(manager->GetUIChain()), (Names{"Late"}));
}

}  // namespace
