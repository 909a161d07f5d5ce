/*
 * Exercises the bridge through which presets see a lazily loaded DSP set: capturing the saved
 * parameters and extra bytes, checking and comparing captures, and passing on change signals. Most
 * tests make a BridgeFixture, change its two elements on the UI side, capture again and compare.
 * Equals looks from its first record to its second, so the order of arguments matters and several
 * tests try both ways. The last tests set a general bridge beside the lazy one and let Synchronize
 * reload an element.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "dsp/chain/LazyDSPSetPresetInterface.h"
#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/chain/PresetDSPInterfaceBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/PresetBridge.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ElementDispatcher;
using DSP::kUISide;
using DSP::LazyLoadingDSPSet;
using Preset::PresetDSPValues;

using TestSupport::BridgeElement;
using TestSupport::BridgeFixture;
using TestSupport::TableScope;

TEST(PresetDSPSetInterface, PrepareWithAScopeMakesTheBridgeOnce)
{
    BridgeFixture f;
    auto* bridge = f.set->GetPresetInterface();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->GetLazySet(), f.set.get());
    EXPECT_EQ(bridge->GetPresetScope(), f.set->GetPresetScope());
    // A second Prepare replaces an element but not the bridge, so a pointer to the bridge stays
    // good across it, while an element pointer taken earlier may not.
    f.set->Prepare(96000.0f, 2);
    EXPECT_EQ(f.set->GetPresetInterface(), bridge);
    EXPECT_EQ(bridge->FindElement("Stereo Imager"), f.set->GetElement("Stereo Imager").get())
        << "the bridge follows the replaced element";
    EXPECT_EQ(bridge->FindElement("Nowhere"), nullptr);

    // A set without a preset scope has no bridge, so callers must be ready for null.
    BridgeFixture noScope(false);
    EXPECT_EQ(noScope.set->GetPresetInterface(), nullptr);
}

TEST(PresetDSPSetInterface, CaptureTakesSavedScopedParametersWithTheirDescriptionAndExtraBytes)
{
    BridgeFixture f;
    f.Element("Stereo Imager").SetParamValue(kUISide, "Width", 150.0f);
    f.Element("Stereo Imager").SetParamValue(kUISide, "Mode", 3u);
    // Each byte differs, so the order shows: the lowest comes first and the captured bytes are 1,
    // 2, 3, 4.
    f.Element("Global").memo = 0x04030201;
    const PresetDSPValues values = f.Capture();

    EXPECT_EQ(values.scopeEntries, (std::map<String, bool>{{"Imager", true}, {"Settings", true}}));
    // Three parameters of two elements make 6. "Zoom" is saved but lies outside the scope and
    // "Meter" is kept nowhere, so neither is captured.
    ASSERT_EQ(values.values.size(), 6u) << "Width, Bypass and Mode of both elements";
    EXPECT_FALSE(values.values.contains({"Global", "Zoom"}));
    EXPECT_FALSE(values.values.contains({"Global", "Meter"}));

    // std::get throws when the entry is of another type, so these lines also check that each
    // parameter is stored under its own kind.
    const auto& width = std::get<PresetDSPValues::FloatEntry>(values.values.at({"Stereo Imager", "Width"}));
    EXPECT_EQ(width.value, 150.0f);
    EXPECT_EQ(width.defaultValue, 100.0f);
    EXPECT_EQ(width.range.minimum, 0.0f);
    EXPECT_EQ(width.range.maximum, 200.0f);
    EXPECT_EQ(width.scopeEntry, "Imager");
    const auto& mode = std::get<PresetDSPValues::EnumEntry>(values.values.at({"Stereo Imager", "Mode"}));
    EXPECT_EQ(mode.value, 3u);
    EXPECT_EQ(mode.defaultValue, 1u);
    EXPECT_EQ(mode.range.maximum, 3u);
    const auto& bypass = std::get<PresetDSPValues::BoolEntry>(values.values.at({"Global", "Bypass"}));
    EXPECT_EQ(bypass.value, false);
    EXPECT_EQ(bypass.scopeEntry, "Settings");

    ASSERT_EQ(values.extraBytes.size(), 2u);
    const PresetDSPValues::ExtraBytesEntry& memo = values.extraBytes.at("Global");
    EXPECT_TRUE(memo.hasExtraBytes);
    EXPECT_EQ(memo.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(memo.scopeEntry, "Settings");

    EXPECT_TRUE(f.Bridge().IsValid(values));
}

// Capture reads the UI side, which is why writing the element's width member directly makes no
// difference.
TEST(PresetDSPSetInterface, OnlyPresetRelevantChangesMakeCapturesUnequal)
{
    struct Case {
        const char* what;
        std::function<void(BridgeFixture&)> change;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"nothing", [](BridgeFixture&) {}, true},
        {"saved float", [](BridgeFixture& f) { f.Element("Stereo Imager").SetParamValue(kUISide, "Width", 120.0f); },
         false},
        {"saved bool", [](BridgeFixture& f) { f.Element("Global").SetParamValue(kUISide, "Bypass", true); }, false},
        {"saved enum", [](BridgeFixture& f) { f.Element("Global").SetParamValue(kUISide, "Mode", 2u); }, false},
        {"extra bytes", [](BridgeFixture& f) { f.Element("Stereo Imager").memo = 7; }, false},
        {"parameter kept nowhere", [](BridgeFixture& f) { f.Element("Global").SetParamValue(kUISide, "Meter", 0.5f); },
         true},
        {"saved but outside the scope",
         [](BridgeFixture& f) { f.Element("Stereo Imager").SetParamValue(kUISide, "Zoom", 4.0f); }, true},
        {"DSP side only", [](BridgeFixture& f) { f.Element("Stereo Imager").width = 10.0f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case keeps one change from showing up in the next.
        BridgeFixture f;
        const PresetDSPValues before = f.Capture();
        c.change(f);
        const PresetDSPValues after = f.Capture();
        EXPECT_EQ(f.Bridge().Equals(before, after), c.equal);
        // Asked the other way round as well, since Equals is not symmetric for records that hold
        // different entries.
        EXPECT_EQ(f.Bridge().Equals(after, before), c.equal);
    }
}

TEST(PresetDSPSetInterface, AnExcludedElementLeavesNoEntryAndFailsTheCountUnlessCountsAreSkipped)
{
    BridgeFixture f;
    const PresetDSPValues full = f.Capture();
    // The second argument names an element to leave out altogether, whereas the first turns off a
    // scope entry and still captures what belongs to it. Three of the six values remain.
    const PresetDSPValues partial = f.Capture(std::nullopt, String("Global"));
    for (const auto& [key, entry] : partial.values)
        EXPECT_NE(key.element, "Global");
    EXPECT_EQ(partial.values.size(), 3u);
    EXPECT_FALSE(partial.extraBytes.contains("Global"));
    EXPECT_TRUE(partial.extraBytes.contains("Stereo Imager"));

    EXPECT_FALSE(f.Bridge().IsValid(partial));
    EXPECT_FALSE(f.Bridge().Equals(partial, full));
    // With counts skipped, a record only has to be right in what it holds. That makes the partial
    // one valid, and equal to the full one when it comes first.
    f.Bridge().SetSkipCount(true);
    EXPECT_TRUE(f.Bridge().IsValid(partial));
    EXPECT_TRUE(f.Bridge().Equals(partial, full));
    EXPECT_FALSE(f.Bridge().Equals(full, partial)) << "the full record's extra bytes of Global have no counterpart";
}

TEST(PresetDSPSetInterface, EntriesOfAScopeEntryLeftOutCompareEqualWhateverTheirValues)
{
    BridgeFixture f;
    // Marks "Imager" as false in the record's scope map. As the first argument of Equals, this
    // record then takes "Stereo Imager" out of the comparison, both its values and its extra
    // bytes.
    const PresetDSPValues withoutImager = f.Capture(String("Imager"));
    EXPECT_EQ(withoutImager.scopeEntries, (std::map<String, bool>{{"Imager", false}, {"Settings", true}}));
    EXPECT_EQ(withoutImager.values.size(), 6u) << "left-out entries are still captured";

    f.Element("Stereo Imager").SetParamValue(kUISide, "Width", 10.0f);
    f.Element("Stereo Imager").memo = 99;
    const PresetDSPValues changed = f.Capture();
    EXPECT_TRUE(f.Bridge().Equals(withoutImager, changed));
    EXPECT_FALSE(f.Bridge().Equals(changed, withoutImager)) << "only the first record's scope entries count";

    // "Settings" is still switched on in the first record, so a change in "Global" counts.
    f.Element("Global").SetParamValue(kUISide, "Bypass", true);
    EXPECT_FALSE(f.Bridge().Equals(withoutImager, f.Capture()));
}

// A damaged record must fail on either side of the comparison, not just when it comes first;
// otherwise a broken preset could pass for an unchanged one.
TEST(PresetDSPSetInterface, DamagedRecordsFailTheCheckAndTheComparison)
{
    struct Case {
        const char* what;
        std::function<void(PresetDSPValues&)> damage;
    };
    // The extra bytes of an element are four long, so 3 and 5 are both wrong. Taking one value
    // away or adding one moves the count off 6.
    const std::vector<Case> cases = {
        {"extra bytes too short", [](PresetDSPValues& v) { v.extraBytes.at("Global").bytes.resize(3); }},
        {"extra bytes too long", [](PresetDSPValues& v) { v.extraBytes.at("Stereo Imager").bytes.push_back(0); }},
        {"bytes without the extra-bytes flag",
         [](PresetDSPValues& v) { v.extraBytes.at("Global").hasExtraBytes = false; }},
        {"unknown scope entry",
         [](PresetDSPValues& v) {
             std::get<PresetDSPValues::FloatEntry>(v.values.at({"Global", "Width"})).scopeEntry = "Elsewhere";
         }},
        {"scope entry missing from the map", [](PresetDSPValues& v) { v.scopeEntries.erase("Settings"); }},
        {"a preset-relevant value missing",
         [](PresetDSPValues& v) {
             v.values.erase({"Stereo Imager", "Bypass"});
         }},
        {"a value for a parameter the set lacks",
         [](PresetDSPValues& v) {
             v.values.insert_or_assign(PresetDSPValues::Key{"Global", "Unknown"},
                                       PresetDSPValues::Entry(PresetDSPValues::FloatEntry{0.0f, 0.0f, {}, "Settings"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeFixture f;
        const PresetDSPValues intact = f.Capture();
        // The damage is done to a copy, so the intact record differs from it in that single point.
        PresetDSPValues damaged = intact;
        c.damage(damaged);
        EXPECT_FALSE(f.Bridge().IsValid(damaged));
        EXPECT_FALSE(f.Bridge().Equals(damaged, intact));
        EXPECT_FALSE(f.Bridge().Equals(intact, damaged));
    }
}

TEST(PresetDSPSetInterface, ComparisonOfCapturedValues)
{
    struct Case {
        const char* what;
        std::optional<float> a;
        std::optional<float> b;
        bool equal;
    };
    // NaN is unequal to itself, so a capture holding one does not even equal its own copy.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Floats are compared by value and without tolerance: 0.0 and -0.0 are equal although their
    // bits differ, while the very next float after 0.25 is already a difference.
    const std::vector<Case> cases = {
        {"both unset", std::nullopt, std::nullopt, true},
        {"one unset", 1.0f, std::nullopt, false},
        {"same value", 0.25f, 0.25f, true},
        {"signed zeros", 0.0f, -0.0f, true},
        {"nearby values", 0.25f, std::nextafter(0.25f, 1.0f), false},
        {"NaN never equals", nan, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeFixture f;
        PresetDSPValues a = f.Capture();
        // Copied before either value is set, so "Width" of "Global" is the only thing that can
        // differ.
        PresetDSPValues b = a;
        std::get<PresetDSPValues::FloatEntry>(a.values.at({"Global", "Width"})).value = c.a;
        std::get<PresetDSPValues::FloatEntry>(b.values.at({"Global", "Width"})).value = c.b;
        EXPECT_EQ(f.Bridge().Equals(a, b), c.equal);
    }
}

TEST(PresetDSPSetInterface, KeysMissingFromTheSecondRecordAreNotCompared)
{
    BridgeFixture f;
    PresetDSPValues a = f.Capture();
    PresetDSPValues b = a;
    std::get<PresetDSPValues::FloatEntry>(a.values.at({"Global", "Width"})).value = 5.0f;
    b.values.erase({"Global", "Width"});
    // Needed because the second record now holds five values and would fail the count before
    // anything is compared. The 5.0 in the first record then has no counterpart and is passed
    // over.
    f.Bridge().SetSkipCount(true);
    EXPECT_TRUE(f.Bridge().Equals(a, b));
}

TEST(PresetDSPSetInterface, AValueOfAnotherTypeUnderTheSameKeyIsADifference)
{
    BridgeFixture f;
    const PresetDSPValues a = f.Capture();
    PresetDSPValues b = a;
    // Replaces the float entry by an enum entry with the same number, 100. The count stays at 6
    // and the record stays valid, so only the entry's type can make the two unequal.
    b.values.insert_or_assign(PresetDSPValues::Key{"Global", "Width"},
                              PresetDSPValues::Entry(PresetDSPValues::EnumEntry{100u, 100u, {0u, 200u}, "Settings"}));
    ASSERT_TRUE(f.Bridge().IsValid(b));
    EXPECT_FALSE(f.Bridge().Equals(a, b));
}

TEST(PresetDSPSetInterface, ChangeConnectionsFollowPresetRelevantParametersAcrossReloads)
{
    BridgeFixture f;
    // The bridge does not keep this signal alive: releasing it at the end of the test is what ends
    // the connections.
    auto target = std::make_shared<Signal<>>();
    int emitted = 0;
    Trackable listener;
    target->Connect(listener, [&emitted] { ++emitted; });
    f.Bridge().ConnectChanged(target);

    // These parameters are looked up on the set by "Element.Parameter" and not taken from an
    // element, so the pointers can still be used after "Stereo Imager" has been replaced.
    auto* width = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(*f.set, "Stereo Imager.Width");
    auto* meter = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(*f.set, "Global.Meter");
    auto* zoom = Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(*f.set, "Global.Zoom");
    auto* mode = Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(*f.set, "Global.Mode");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(mode, nullptr);

    width->SetValue(50.0f);
    EXPECT_EQ(emitted, 1);
    // The default is 1, so 0 is a real change.
    mode->SetValue(0u);
    EXPECT_EQ(emitted, 2);
    meter->SetValue(0.5f);
    zoom->SetValue(2.0f);
    EXPECT_EQ(emitted, 2) << "kept nowhere or outside the scope";
    f.Bridge().GetChangedSignal().Emit();
    EXPECT_EQ(emitted, 2) << "the lazy bridge does not forward its own signal";

    // "Stereo Imager" is made anew; its values going back to the defaults are changes too.
    f.set->Prepare(44100.0f, 2);
    // How many signals a reload gives is left open; the test wants at least one and counts onward
    // from here.
    const int afterReload = emitted;
    EXPECT_GT(afterReload, 2);
    width->SetValue(60.0f);
    EXPECT_EQ(emitted, afterReload + 1);
    // A change made on the replaced element itself also arrives, so the connections have followed
    // the reload.
    f.Element("Stereo Imager").SetParamValue(kUISide, "Bypass", true);
    EXPECT_EQ(emitted, afterReload + 2);

    target.reset();
    width->SetValue(70.0f);  // the connections went with the target
    EXPECT_EQ(emitted, afterReload + 2);
}

TEST(PresetDSPSetInterface, TheGeneralBridgeFollowsTheElementsControllersAndItsOwnSignal)
{
    BridgeFixture f;
    // A second bridge over the same set and scope, owned by the test and independent of the one
    // the set made for itself.
    Preset::PresetDSPSetInterface bridge(f.set.get(), f.set->GetPresetScope());
    auto target = std::make_shared<Signal<>>();
    int emitted = 0;
    Trackable listener;
    target->Connect(listener, [&emitted] { ++emitted; });
    bridge.ConnectChanged(target);

    f.Element("Global").SetParamValue(kUISide, "Bypass", true);
    EXPECT_EQ(emitted, 1);
    f.Element("Global").SetParamValue(kUISide, "Zoom", 3.0f);
    EXPECT_EQ(emitted, 1);
    // Here the general bridge differs from the lazy one: its own signal is forwarded to the
    // target.
    bridge.GetChangedSignal().Emit();
    EXPECT_EQ(emitted, 2);

    PresetDSPValues a;
    PresetDSPValues b;
    bridge.Capture(a);
    f.Bridge().Capture(b);
    // Both kinds of bridge have to capture the same content, or a preset taken through one would
    // look changed to the other.
    EXPECT_TRUE(bridge.Equals(a, b));
}

TEST(PresetDSPSetInterface, SynchronizeLoadsWhatThePredicatesNowWant)
{
    DSPTest::TestHost host;
    // Read by reference from the load predicate, so it is declared ahead of the set and outlives
    // it.
    bool wantFull = false;
    LazyLoadingDSPSet::Setup setup;
    const auto maker = [&host](float rate, DSP::ChannelConfig config, LazyLoadingDSPSet&) {
        return std::make_shared<BridgeElement>(&host, "Snapshot", rate, config, false);
    };
    // The same maker is given twice, so both ways of loading yield the same class and only
    // GetLoadState tells them apart.
    LazyLoadingDSPSet::ElementEntry entry{"Snapshot", maker, {}, {}, maker, {}};
    entry.loadPredicate = [&wantFull](LazyLoadingDSPSet&) { return wantFull; };
    setup.entries.push_back(std::move(entry));
    // Without a scope the set would make no bridge, and Synchronize could not be reached through
    // it.
    setup.presetScopeFactory = [](LazyLoadingDSPSet&) { return std::make_unique<TableScope>(); };
    LazyLoadingDSPSet set(&host, std::move(setup));
    set.Prepare(48000.0f, 2);
    // State 2 is what Prepare leaves while the predicate says no; state 1 follows once it says
    // yes.
    ASSERT_EQ(set.GetLoadState(0), 2);

    wantFull = true;
    // Changing the variable notifies no one; this call is what makes the set ask its predicates
    // again.
    set.GetPresetInterface()->Synchronize();
    EXPECT_EQ(set.GetLoadState(0), 1);
    EXPECT_EQ(set.FindElement("Snapshot"), set.GetElement("Snapshot").get()) << "published while the host is idle";
}

}  // namespace
