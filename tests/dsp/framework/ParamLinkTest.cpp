/*
 * Checks links that pass a parameter's sets on to a parameter of another element, directly or
 * through a mapping, together with the flags of the triggering change. A DSP-side set reaches the
 * target at once; a UI-side edit becomes a UI-side edit of the target, which then posts its own
 * command, so both elements need a flush. Links are requested on the handle that a declaration
 * returns, and finishing registration runs them once with the initial values. Forwarded parameters
 * build on this: they take range, default and names from a child element and then drive it. The
 * last test counts allocations on the processing side.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "dsp/framework/ElementDispatcherParam.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DispatcherTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;
using DSP::ParamChangeFlags;
using DSPTest::DispatcherTestElement;

// Indexed by enum value, so it needs one entry for each value of the child's range {0, 2}.
constexpr const char* kChildModes[] = {"Off", "Low", "High"};

// Only whole strings match. Elements on one host write to the same notes, so the result is the sum
// over all of them.
size_t Count(const std::vector<std::string>& notes, const std::string& note)
{
    return static_cast<size_t>(std::count(notes.begin(), notes.end(), note));
}

// One float parameter "Value" in [0, 1] with a DSP change callback that counts.
struct FloatElement {
    // An empty linkTo leaves the element unlinked. A target must be built and registered
    // beforehand, because finishing registration here already sets it through the link.
    FloatElement(DSP::ElementHost* host, const char* name, std::optional<DSP::ElementDispatcher*> linkTo = {})
        : element(host, name)
    {
        auto handle = element.AddFloatParamWithHandler(0, "Value", {0, 1}, 0, &value, log.Callback());
        // The link has to be added between the declaration and the end of registration; one
        // requested later is dropped.
        if (linkTo)
            handle.AddFloatHandler(*linkTo, 0);
        element.FinishParamRegistration();
        log.values.clear();
    }
    DispatchInfo<float>& Record() { return *element.GetDispatchTable().GetRecord<float>(0); }

    DispatcherTestElement element;
    float value = 0.0f;
    DSPTest::ChangeLog<float> log;
};

// Keeps UI-side edits waiting as commands, so a test can look at the state before and after they
// are applied.
struct BusyHost : DSPTest::TestHost {
    BusyHost() { busy = true; }
    // Runs the commands in the order listed, all under one lock. Each element flushes for itself,
    // so a test names every element whose edits it wants applied.
    void Flush(std::initializer_list<DSP::ElementImpl*> elements)
    {
        Atomic::CriticalSection::ScopedLock lock(GetProcessingLock());
        for (DSP::ElementImpl* element : elements)
            element->FlushCommands();
    }
};

TEST(ParamLinkTest, AUIEditSetsTheTargetOnceOnEachSide)
{
    BusyHost host;
    FloatElement target(&host, "Target");
    FloatElement source(&host, "Source", &target.element);

    source.element.SetFloatParamValue(kUISide, 0, 0.75f);
    // The target took the edit as a UI-side edit and posted its own command.
    EXPECT_EQ(target.Record().GetUIValue(), 0.75f);
    EXPECT_EQ(target.Record().GetPendingUpdates(), 1);
    EXPECT_EQ(source.Record().GetPendingUpdates(), 1);
    // Both parameters are called "Value" and share the host, so one note comes from the source and
    // one from the target.
    EXPECT_EQ(Count(host.gestures, "value Value"), 2u);

    host.Flush({&source.element, &target.element});
    EXPECT_EQ(source.value, 0.75f);
    EXPECT_EQ(target.value, 0.75f);
    // The source's command applied the edit with UI-origin flags: the link did not set again.
    EXPECT_EQ(target.log.values, std::vector<float>{0.75f});
    EXPECT_EQ(target.Record().GetPendingUpdates(), 0);
}

TEST(ParamLinkTest, ADSPSideChangeReachesTheTargetAtOnceAndItsUICopyLater)
{
    DSPTest::TestHost host;
    FloatElement target(&host, "Target");
    FloatElement source(&host, "Source", &target.element);

    // Goes through the table because SetFloatParamValue has no argument for flags. {1, 0} stands
    // for a change that came from the host on the DSP side.
    source.element.GetDispatchTable().SetValue(0, kDSPSide, 0.25f, ParamChangeFlags{1, 0});
    EXPECT_EQ(target.value, 0.25f);
    EXPECT_EQ(target.Record().GetLastDSPFlags(), (ParamChangeFlags{1, 0}));
    // A DSP-side set leaves the UI copy alone; it stays at the default 0 until the target's own
    // pull.
    EXPECT_EQ(target.Record().GetUIValue(), 0.0f);
    // Cleared here so that the check below covers the pull alone.
    host.gestures.clear();
    target.element.DispatchParamChanges();
    EXPECT_EQ(target.Record().GetUIValue(), 0.25f);
    // Host-originated on the DSP side: the pull does not tell the host either.
    EXPECT_TRUE(host.gestures.empty());
}

TEST(ParamLinkTest, AHostOriginatedEditReachesTheTargetAsHostOriginated)
{
    BusyHost host;
    FloatElement target(&host, "Target");
    FloatElement source(&host, "Source", &target.element);
    host.gestures.clear();

    source.element.GetDispatchTable().SetValue(0, kUISide, 0.5f, ParamChangeFlags{1, 1});
    EXPECT_EQ(target.Record().GetUIValue(), 0.5f);
    // The same edit without host origin leaves a note for each element; here neither element
    // reports back what the host itself sent.
    EXPECT_TRUE(host.gestures.empty());
    host.Flush({&source.element, &target.element});
    EXPECT_EQ(target.Record().GetLastDSPFlags(), (ParamChangeFlags{1, 1}));
}

TEST(ParamLinkTest, AChainCarriesOneChangeAndRestoresEveryOverride)
{
    DSPTest::TestHost host;
    // Built from the end backwards, since each link needs its target to exist: a change runs from
    // A through B to C.
    FloatElement c(&host, "C");
    FloatElement b(&host, "B", &c.element);
    FloatElement a(&host, "A", &b.element);
    // An override that some outer call installed on B stays in place afterwards.
    b.element.FlagsOverride(kDSPSide) = ParamChangeFlags{0, 1};

    // B must record {1, 0} and not the {0, 1} already installed on it: the link replaces the
    // override for the length of its set and then puts the earlier one back.
    a.element.GetDispatchTable().SetValue(0, kDSPSide, 0.625f, ParamChangeFlags{1, 0});
    for (FloatElement* e : {&b, &c}) {
        EXPECT_EQ(e->value, 0.625f);
        EXPECT_EQ(e->Record().GetLastDSPFlags(), (ParamChangeFlags{1, 0}));
    }
    EXPECT_FALSE(a.element.FlagsOverride(kDSPSide).has_value());
    EXPECT_EQ(b.element.FlagsOverride(kDSPSide), (ParamChangeFlags{0, 1}));
    EXPECT_FALSE(c.element.FlagsOverride(kDSPSide).has_value());
    // A DSP-side change must leave the overrides of the UI side empty all along the chain.
    for (FloatElement* e : {&a, &b, &c})
        EXPECT_FALSE(e->element.FlagsOverride(kUISide).has_value());
}

TEST(ParamLinkTest, ListenersRunOnEverySetInTheOrderAdded)
{
    DSPTest::TestHost host;
    FloatElement first(&host, "First");
    FloatElement second(&host, "Second");
    DispatcherTestElement source(&host, "Source");
    float value = 0.0f;
    // Each call returns the handle again, so links can be chained, and the order of the calls is
    // the order in which they run.
    source.AddFloatParam(0, "Value", {0, 1}, 0, &value)
        .AddFloatHandler(&first.element, 0)
        .AddFloatHandlerFn(&second.element, 0, [&](float v) {
            // Runs after the first link, which has already passed the value on.
            EXPECT_EQ(first.value, v);
            return 1 - v;
        });
    source.FinishParamRegistration();
    // Registration passed on the default 0, mapped to 1 - 0 = 1.
    EXPECT_EQ(second.value, 1.0f);

    source.SetFloatParamValue(kDSPSide, 0, 0.25f);
    EXPECT_EQ(first.value, 0.25f);
    EXPECT_EQ(second.value, 0.75f);
    // The source keeps its value, yet its listeners run again and put the target back in step.
    first.element.SetFloatParamValue(kDSPSide, 0, 0.0f);
    source.SetFloatParamValue(kDSPSide, 0, 0.25f);
    EXPECT_EQ(first.value, 0.25f);
}

TEST(ParamLinkTest, ALinkOfAnotherKindIsNeverAttached)
{
    DSPTest::TestHost host;
    FloatElement target(&host, "Target");
    DispatcherTestElement source(&host, "Source");
    bool flag = false;
    // The parameter is a bool and the link a float one, so the request is ignored without a
    // diagnostic, unlike a link to a missing name.
    source.AddBoolParam(0, "Flag", false, &flag).AddFloatHandler(&target.element, 0);
    source.FinishParamRegistration();
    source.SetBoolParamValue(kDSPSide, 0, true);
    EXPECT_TRUE(flag);
    // An attached link would have set the target to 1 and left an entry in its log.
    EXPECT_TRUE(target.log.values.empty());
    EXPECT_TRUE(source.diagnostics.empty());
}

TEST(ParamLinkTest, MappedEnumAndBoolLinks)
{
    DSPTest::TestHost host;
    DispatcherTestElement target(&host, "Target");
    unsigned targetMode = 0;
    bool targetFlag = false;
    // One value wider than the source's {0, 4}, so that v + 1 fits for each source value, up to 4
    // + 1 = 5.
    target.AddEnumParam(0, "Mode", {0, 5}, 0, nullptr, &targetMode);
    target.AddBoolParam(1, "Flag", false, &targetFlag);
    target.FinishParamRegistration();

    DispatcherTestElement source(&host, "Source");
    unsigned mode = 0;
    bool flag = false;
    source.AddEnumParam(0, "Mode", {0, 4}, 2, nullptr, &mode).AddEnumHandlerFn(&target, 0, [](unsigned v) {
        return v + 1;
    });
    source.AddBoolParam(1, "Flag", false, &flag).AddBoolHandlerFn(&target, 1, [](bool v) { return !v; });
    source.FinishParamRegistration();
    // Registration passed the initial values on.
    EXPECT_EQ(targetMode, 3u);
    EXPECT_TRUE(targetFlag);

    struct Case {
        unsigned mode;
        bool flag;
        unsigned expectedMode;
        bool expectedFlag;
    };
    // The 9 lies above the source's top value 4, and the target ends at 5, the largest value it
    // takes, not at 10.
    const Case cases[] = {{0, true, 1, false}, {4, false, 5, true}, {9, true, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        source.SetEnumParamValue(kDSPSide, 0, c.mode);
        source.SetBoolParamValue(kDSPSide, 1, c.flag);
        EXPECT_EQ(targetMode, c.expectedMode);
        EXPECT_EQ(targetFlag, c.expectedFlag);
    }
}

TEST(ParamLinkTest, AnEmptyMappingThrowsAndRestoresTheTargetsOverride)
{
    DSPTest::TestHost host;
    FloatElement target(&host, "Target");
    DispatcherTestElement source(&host, "Source");
    float value = 0.0f;
    // The braces make an empty function. Adding it is accepted; calling it is what throws.
    source.AddFloatParam(0, "Value", {0, 1}, 0, &value).AddFloatHandlerFn(&target.element, 0, {});
    // Registration runs every link once.
    EXPECT_THROW(source.FinishParamRegistration(), boost::bad_function_call);
    // The override has to be undone while the exception passes through, or later sets of the
    // target would carry stale flags.
    EXPECT_FALSE(target.element.FlagsOverride(kDSPSide).has_value());
    EXPECT_THROW(source.SetFloatParamValue(kDSPSide, 0, 0.5f), boost::bad_function_call);
    EXPECT_FALSE(target.element.FlagsOverride(kDSPSide).has_value());
    // The mapping runs before the target is set, so a throw leaves the target's value and log
    // untouched.
    EXPECT_TRUE(target.log.values.empty());
}

TEST(ParamLinkTest, LinksByNameFindTheParameterOrAreDroppedWithADiagnostic)
{
    DSPTest::TestHost host;
    DispatcherTestElement target(&host, "Target");
    float level = 0.0f;
    bool first = false, second = false;
    target.AddFloatParam(0, "Level", {0, 1}, 0, &level);
    target.AddBoolParam(1, "First", false, &first);
    target.AddBoolParam(2, "Second", false, &second);
    target.FinishParamRegistration();

    DispatcherTestElement source(&host, "Source");
    bool on = false;
    // The good and the missing name are requested on one handle, to show that dropping one link
    // leaves the other working.
    source.AddBoolParam(0, "On", false, &on)
        .AddBoolHandlerByName(&target, "Second")
        .AddBoolHandlerByName(&target, "Missing");
    source.FinishParamRegistration();
    EXPECT_EQ(source.diagnostics, std::vector<std::string>{"Parameter link to \"Missing\" of element \"Target\" has "
                                                           "been dropped: the element has no such parameter"});
    source.SetBoolParamValue(kDSPSide, 0, true);
    EXPECT_TRUE(second);
    // "First" has the same kind as "Second" and a lower index, so this shows that the name decides
    // and not the first match by kind.
    EXPECT_FALSE(first);
    EXPECT_EQ(level, 0.0f);
}

TEST(ParamLinkTest, LinksRequestedAfterRegistrationAreDropped)
{
    DSPTest::TestHost host;
    FloatElement target(&host, "Target");
    FloatElement source(&host, "Source");
    // A handle can be made for a parameter that is already registered, but what it requests has no
    // effect.
    DSP::ElementDispatcher::ParamHandle late(&source.element, 0);
    late.AddFloatHandler(&target.element, 0).SetAttribute(2);
    source.element.SetFloatParamValue(kDSPSide, 0, 0.5f);
    EXPECT_TRUE(target.log.values.empty());
    // The attribute is ignored like the link: kind stays 0 instead of becoming 2.
    EXPECT_EQ(source.element.GetParamInfo("Value").kind, 0);
}

// ---- forwarded parameters ----

struct Child {
    explicit Child(DSP::ElementHost* host) : element(host, "Child")
    {
        // The registered defaults 100, true and 1 differ from the zeros of the members below, so a
        // default taken over from the child cannot be mistaken for an untouched variable.
        element.AddFloatParam(0, "Width", {0, 200}, 100, &width).SetName2("%").SetAttribute(1);
        element.AddBoolParam(1, "Solo", true, &solo);
        element.AddEnumParam(2, "Mode", {0, 2}, 1, kChildModes, &mode);
        element.FinishParamRegistration();
    }
    DispatcherTestElement element;
    float width = 0.0f;
    bool solo = false;
    unsigned mode = 0;
};

TEST(ParamLinkTest, AForwardedParameterMirrorsTheChildsParameter)
{
    DSPTest::TestHost host;
    Child child(&host);
    DispatcherTestElement parent(&host, "Parent");
    const auto width = parent.AddForwardedParam(0, "Band Width", &child.element, "Width");
    const auto solo = parent.AddForwardedParam(1, "Band Solo", &child.element, "Solo");
    const auto mode = parent.AddForwardedParam(2, "Band Mode", &child.element, "Mode");
    parent.FinishParamRegistration();
    // The first half of the returned pair tells the kind found in the child: 0 for a float, 1 for
    // an enum, 2 for a bool.
    EXPECT_EQ(width.first, 0);
    EXPECT_EQ(solo.first, 2);
    EXPECT_EQ(mode.first, 1);
    EXPECT_TRUE(parent.diagnostics.empty());

    EXPECT_EQ(DSP::GetElementFloatParamRange(parent, "Band Width"), value_range<float>(0, 200));
    EXPECT_EQ(DSP::GetElementFloatParamDefault(parent, "Band Width"), 100.0f);
    EXPECT_TRUE(DSP::GetElementBoolParamDefault(parent, "Band Solo"));
    EXPECT_EQ(DSP::GetElementEnumParamRange(parent, "Band Mode"), value_range<unsigned>(0, 2));
    EXPECT_EQ(DSP::GetElementEnumParamDefault(parent, "Band Mode"), 1u);
    // Text and attribute are taken over as well, not only range and default.
    EXPECT_EQ(parent.GetParamInfo("Band Width").text, "%");
    EXPECT_EQ(parent.GetParamInfo("Band Width").kind, 1);
    // boost::get on a variant throws if it holds another type, so this also checks that the
    // parameter was declared as an enum.
    const auto modes = boost::get<DSP::ElementParamEnum>(parent.FindParam("Band Mode"));
    EXPECT_EQ(modes.GetValueName(0), "Off");
    EXPECT_EQ(modes.GetValueName(2), "High");

    // DSP-side sets of the parent reach the child's variables within the call, with no flush in
    // between.
    parent.SetFloatParamValue(kDSPSide, 0, 150.0f);
    parent.SetBoolParamValue(kDSPSide, 1, false);
    parent.SetEnumParamValue(kDSPSide, 2, 2);
    EXPECT_EQ(child.width, 150.0f);
    EXPECT_FALSE(child.solo);
    EXPECT_EQ(child.mode, 2u);
}

TEST(ParamLinkTest, AForwardedEnumWithAMappingNamesAndSetsTheChildsValues)
{
    DSPTest::TestHost host;
    Child child(&host);
    DispatcherTestElement parent(&host, "Parent");
    // Works in both directions: empty on entry asks for the child's default, and the value used is
    // stored in it.
    std::optional<unsigned> defaultValue;
    // The mapping turns a parent value into a child value, so the parent's {0, 1} covers the
    // child's 1 and 2, and "Off" cannot be reached from the parent.
    parent.AddForwardedParamEnum(
        0, "Band Mode", &child.element, "Mode", [](unsigned v) { return v + 1; }, {0, 1}, defaultValue);
    parent.FinishParamRegistration();
    // No default given: the child's, written back, and the child starts at its mapping.
    EXPECT_EQ(defaultValue, 1u);
    // The child's default 1 is used as the parent's default, and the mapping then sends 1 + 1 = 2
    // to the child.
    EXPECT_EQ(child.mode, 2u);
    const auto modes = boost::get<DSP::ElementParamEnum>(parent.FindParam("Band Mode"));
    // Names follow the mapping too: parent value 0 stands for child value 1, "Low". Parent value 2
    // is outside the range and has no name.
    EXPECT_EQ(modes.GetValueName(0), "Low");
    EXPECT_EQ(modes.GetValueName(1), "High");
    EXPECT_TRUE(modes.GetValueName(2).IsNull());

    parent.SetEnumParamValue(kDSPSide, 0, 0);
    EXPECT_EQ(child.mode, 1u);
    // A UI-side edit reaches the child's UI side mapped.
    parent.SetEnumParamValue(kUISide, 0, 1);
    EXPECT_EQ(child.element.GetParamValue(kUISide, "Mode"), DSP::ElementParamValue(2u));
}

TEST(ParamLinkTest, AForwardedEnumWithoutAMappingThrows)
{
    struct Case {
        const char* what;
        value_range<unsigned> range;
        const char* const* names;
    };
    // Building names calls the mapping; with names given it throws at the end, once declared.
    const Case cases[] = {{"names built", {0, 1}, nullptr}, {"names given", {0, 1}, kChildModes}};
    // Each case gets a fresh host, child and parent, because the throw leaves this parent with its
    // registration unfinished.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSPTest::TestHost host;
        Child child(&host);
        DispatcherTestElement parent(&host, "Parent");
        std::optional<unsigned> defaultValue = 0u;
        EXPECT_THROW(
            parent.AddForwardedParamEnum(0, "Band Mode", &child.element, "Mode", {}, c.range, defaultValue, c.names),
            boost::bad_function_call);
        EXPECT_EQ(parent.GetParamInfo("Band Mode").code == 25, true);
    }
}

TEST(ParamLinkTest, ForwardedFloatAndBoolTakeTheChildsRangeAndDefaultsWhenNotGiven)
{
    struct Case {
        const char* what;
        value_range<float> range;
        std::optional<float> given;
        value_range<float> expectedRange;
        float expectedDefault;
    };
    // {1, 0} has its low end above its high end, which marks a range as not given. The first case
    // therefore ends with the child's 0 to 200 and 100, while the second keeps its own 0 to 150
    // and 40.
    const Case cases[] = {
        {"child's", {1, 0}, std::nullopt, {0, 200}, 100.0f},
        {"own", {0, 150}, 40.0f, {0, 150}, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSPTest::TestHost host;
        Child child(&host);
        DispatcherTestElement parent(&host, "Parent");
        std::optional<float> defaultValue = c.given;
        parent.AddForwardedFloatParam(0, "Band Width", &child.element, "Width", c.range, defaultValue);
        std::optional<bool> solo;
        parent.AddForwardedBoolParam(1, "Band Solo", &child.element, "Solo", solo);
        // The child follows at once, on both sides.
        EXPECT_EQ(child.width, c.expectedDefault);
        EXPECT_EQ(child.element.GetParamValue(kUISide, "Width"), DSP::ElementParamValue(c.expectedDefault));
        parent.FinishParamRegistration();
        // The caller's optional now holds the default in use: filled with 100 in the first case,
        // still 40 in the second.
        EXPECT_EQ(defaultValue, c.expectedDefault);
        EXPECT_EQ(solo, true);
        EXPECT_EQ(DSP::GetElementFloatParamRange(parent, "Band Width"), c.expectedRange);
        // Finishing registration runs the link again and must leave the child at the same value.
        EXPECT_EQ(child.width, c.expectedDefault);
    }
}

TEST(ParamLinkTest, ForwardingAParameterTheChildLacksDropsTheLink)
{
    DSPTest::TestHost host;
    Child child(&host);
    DispatcherTestElement parent(&host, "Parent");
    std::optional<float> defaultValue = 0.5f;
    parent.AddForwardedFloatParam(0, "Ghost", &child.element, "Nothing", {0, 1}, defaultValue);
    parent.FinishParamRegistration();
    EXPECT_EQ(parent.diagnostics,
              std::vector<std::string>{"Parameter \"Ghost\" forwards \"Nothing\", which element \"Child\" has not "
                                       "registered; the link has been dropped"});
    // The parameter itself stays declared and can be set; only the way to the child is gone, so
    // Width keeps its 100.
    parent.SetFloatParamValue(kDSPSide, 0, 1.0f);
    EXPECT_EQ(child.width, 100.0f);
    EXPECT_EQ(parent.GetNumParams(), 1u);
}

TEST(ParamLinkTest, QueriesOfAMissingNameOrAnotherKindAnswerEmpty)
{
    DSPTest::TestHost host;
    Child child(&host);
    const DSP::Element& e = child.element;
    struct Case {
        const char* name;
    };
    // "Nothing" is not registered at all, while "Solo" exists as a bool, so float and enum queries
    // meet another kind. Both must give the same answers.
    const Case cases[] = {{"Nothing"}, {"Solo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty answer is {1, 0}, low above high, which no range holding a value can be
        // confused with.
        EXPECT_EQ(DSP::GetElementFloatParamRange(e, c.name), value_range<float>(1, 0));
        EXPECT_EQ(DSP::GetElementFloatParamDefault(e, c.name), 0.0f);
        EXPECT_EQ(DSP::GetElementEnumParamRange(e, c.name), value_range<unsigned>(1, 0));
        EXPECT_EQ(DSP::GetElementEnumParamDefault(e, c.name), 0u);
    }
    EXPECT_FALSE(DSP::GetElementBoolParamDefault(e, "Width"));
    // The true default shows that the false for "Width" comes from the wrong kind and is not a
    // fixed answer.
    EXPECT_TRUE(DSP::GetElementBoolParamDefault(e, "Solo"));
}

// ---- the processing side allocates nothing ----

TEST(ParamLinkTest, DSPSideSetsAndCommandFlushesAllocateNothing)
{
    BusyHost host;
    FloatElement c(&host, "C");
    FloatElement b(&host, "B", &c.element);
    DispatcherTestElement a(&host, "A");
    float value = 0.0f;
    unsigned mode = 0;
    // The callback sets a second parameter of the same element, so the counted stretch includes a
    // nested set as well as a mapped link to B and a plain one from B to C.
    a.AddFloatParamWithHandler(0, "Value", {0, 1}, 0, &value, [&](float v) {
         a.SetEnumParamValue(kDSPSide, 1, v > 0.5f ? 1u : 0u);
     }).AddFloatHandlerFn(&b.element, 0, [](float v) { return v / 2; });
    a.AddEnumParam(1, "Mode", {0, 1}, 0, nullptr, &mode);
    a.FinishParamRegistration();

    // The test's own change logs must not grow while counting.
    b.log.values.reserve(16);
    // The logs store each change in a vector; with room for 16 entries they do not reallocate
    // inside the counted block.
    c.log.values.reserve(16);
    // UI-side edits post commands (allocating on the UI thread).
    a.SetFloatParamValue(kUISide, 0, 0.75f);
    b.element.SetFloatParamValue(kUISide, 0, 0.125f);
    {
        // Starts only after the UI-side edits, whose posting is allowed to allocate.
        TestSupport::AllocationCounter counter;
        host.Flush({&a, &b.element, &c.element});
        EXPECT_EQ(counter.Count(), 0u);
        // Mode drops to 0, and B and C receive 0.25 / 2 = 0.125.
        a.SetFloatParamValue(kDSPSide, 0, 0.25f);
        EXPECT_EQ(counter.Count(), 0u);
        // Host-originated flags take the same path: 1.0 is above 0.5, so Mode becomes 1, and B and
        // C receive 0.5.
        a.GetDispatchTable().SetValue(0, kDSPSide, 1.0f, ParamChangeFlags{1, 0});
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(b.value, 0.5f);
    EXPECT_EQ(c.value, 0.5f);
}

}  // namespace
