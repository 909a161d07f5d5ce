/*
 * Checks how a parameter record keeps a UI copy and a DSP copy of one value in step. A Set on the
 * UI side runs the listeners, stores the clamped value, emits it and posts a command, and the DSP
 * variable follows when the commands are flushed. A Set on the DSP side writes the variable at
 * once, and the UI copy follows at the next DispatchParamChanges. Most tests use a Fixture with a
 * float, an unsigned and a bool record, a Journal that notes calls in order, and a test host that
 * collects reported changes and tracked commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "dsp/framework/DispatchTable.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamTestElement.h"

namespace {

using DSP::kDSPSide;
using DSP::kUISide;
using DSP::ParamChangeFlags;

// What one record did, in order: listener calls, DSP callbacks, deliveries, emissions.
struct Journal {
    std::vector<std::string> lines;
    Trackable tracker;

    template <typename T>
    void Watch(DispatchInfo<T>& record, const char* tag)
    {
        // Both lambdas hold the address of this journal, so it has to stay in place for as long as
        // the record may call them.
        record.AddSetListener([this, tag](unsigned int side, T value, ParamChangeFlags flags) {
            Note(tag, "listen", side, value, flags);
        });
        // The signal hands over a value alone. The 9 marks that no side was given, and the default
        // flags print as 01.
        record.GetValueSignal()->Connect(tracker, [this, tag](T value) { Note(tag, "emit", 9, value, {}); });
    }
    template <typename T>
    void Note(const char* tag, const char* what, unsigned int side, T value, ParamChangeFlags flags)
    {
        // Values of any kind are written as doubles with six decimals, so 0.5 reads 0.500000. The
        // two flag fields stand side by side: 01 is hostOrigin 0 and originSide 1.
        lines.push_back(std::string(tag) + " " + what + " side=" + std::to_string(side) +
                        " value=" + std::to_string(static_cast<double>(value)) +
                        " flags=" + std::to_string(flags.hostOrigin) + std::to_string(flags.originSide));
    }
};

struct Fixture {
    // Members are built in the order they are declared, and this order matters: the element needs
    // the host, the Add calls need the variables and the element, and the record references need
    // the indices.
    DSPTest::TestHost host;
    float gain = 0.5f;
    unsigned int mode = 2;
    bool on = false;
    DSPTest::ParamTestElement element{&host};
    // The records get the indices 0, 1 and 2. The number after the range does not overwrite the
    // variable: gain stays 0.5 and mode stays 2.
    unsigned int gainIndex = element.AddFloat("Gain", &gain, {0, 1}, 0);
    unsigned int modeIndex = element.AddEnum("Mode", &mode, {1, 4}, 1, nullptr);
    unsigned int onIndex = element.AddBool("On", &on, false);
    DispatchInfo<float>& gainRecord = element.GetRecord<float>(gainIndex);
    DispatchInfo<unsigned int>& modeRecord = element.GetRecord<unsigned int>(modeIndex);
    DispatchInfo<bool>& onRecord = element.GetRecord<bool>(onIndex);
    Journal journal;

    // The start of a block on the processing side.
    void Flush()
    {
        // The lock is held for the whole flush and released at the end of the scope.
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        element.FlushCommands();
    }
};

TEST(DispatchInfoTest, UISetClampsStoresPostsEmitsAndReports)
{
    struct Case {
        float value;
        float stored;
    };
    // The range is 0 to 1, and infinity is clamped like any other large number. No stored value
    // equals the initial 0.5, so each case counts as a change.
    const Case cases[] = {{1.5f, 1.0f}, {-3.0f, 0.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixture f;
        f.journal.Watch(f.gainRecord, "gain");
        // Set before the change, so that the posted command stays queued until Flush and the two
        // copies can be seen apart.
        f.host.busy = true;
        EXPECT_TRUE(f.gainRecord.Set(kUISide, c.value, {0, 1}));
        EXPECT_EQ(f.gainRecord.GetUIValue(), c.stored);
        EXPECT_EQ(f.gain, 0.5f) << "the DSP copy waits for the command";
        EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 1);
        ASSERT_EQ(f.host.GetTrackedCommands().size(), 1u);
        // The listener comes before the emission, and both already get the clamped value: 1.5
        // arrives as 1.
        EXPECT_EQ(f.journal.lines, (std::vector<std::string>{
                                       "gain listen side=1 value=" + std::to_string(double(c.stored)) + " flags=01",
                                       "gain emit side=9 value=" + std::to_string(double(c.stored)) + " flags=01",
                                   }));
        EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"value Gain"}));

        f.Flush();
        // Running the command writes the DSP variable, takes the pending count back to zero and
        // leaves the flags of the Set on the record.
        EXPECT_EQ(f.gain, c.stored);
        EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 0);
        EXPECT_EQ(f.gainRecord.GetLastDSPFlags(), (ParamChangeFlags{0, 1}));
    }
}

TEST(DispatchInfoTest, ClampPerType)
{
    Fixture f;
    struct Case {
        unsigned int value;
        unsigned int stored;
    };
    // The range is 1 to 4. The largest unsigned number has to end at 4, which a comparison as
    // signed numbers would turn into 1.
    const Case cases[] = {{0, 1}, {5, 4}, {3, 3}, {0xFFFFFFFFu, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // On the DSP side the variable is written within the call, so no flush is needed before
        // reading it.
        f.modeRecord.Set(kDSPSide, c.value, {0, 0});
        EXPECT_EQ(f.mode, c.stored);
    }
    bool forced = false;
    DispatchInfo<bool> alwaysOn(&forced, {true, true}, &f.element);
    // The false is clamped to true first and compared afterwards; the variable was false, so this
    // counts as a change.
    EXPECT_TRUE(alwaysOn.Set(kDSPSide, false, {0, 0}));
    EXPECT_TRUE(forced) << "a bool range of one value holds the value there";
}

TEST(DispatchInfoTest, UnchangedUISetOnlyReachesTheListeners)
{
    Fixture f;
    f.journal.Watch(f.gainRecord, "gain");
    f.host.busy = true;
    // The value equals the current one, so the listener hears it but nothing is emitted, posted or
    // counted as pending.
    EXPECT_FALSE(f.gainRecord.Set(kUISide, 0.5f, {0, 1}));
    EXPECT_EQ(f.journal.lines, (std::vector<std::string>{"gain listen side=1 value=0.500000 flags=01"}));
    EXPECT_TRUE(f.host.GetTrackedCommands().empty());
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 0);
    // A value that clamps onto the current one is unchanged too.
    EXPECT_TRUE(f.gainRecord.Set(kUISide, 7.0f, {0, 1}));
    f.journal.lines.clear();
    f.host.gestures.clear();
    // The command for the 7 is still queued, so the size is compared with this number instead of
    // zero.
    const unsigned long tracked = f.host.GetTrackedCommands().size();
    EXPECT_FALSE(f.gainRecord.Set(kUISide, 3.0f, {0, 1}));
    EXPECT_EQ(f.journal.lines, (std::vector<std::string>{"gain listen side=1 value=1.000000 flags=01"}));
    EXPECT_TRUE(f.host.gestures.empty());
    EXPECT_EQ(f.host.GetTrackedCommands().size(), tracked);
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 1);
}

TEST(DispatchInfoTest, NaNIsRefusedOnEverySide)
{
    Fixture f;
    f.journal.Watch(f.gainRecord, "gain");
    f.host.busy = true;
    // NaN is unequal to everything, itself included, so a stored NaN would make each later
    // comparison look like a change. It has to be refused before that.
    EXPECT_FALSE(f.gainRecord.Set(kUISide, NAN, {0, 1}));
    EXPECT_FALSE(f.gainRecord.Set(kDSPSide, NAN, {0, 0}));
    // This call does not clamp, so it needs its own refusal.
    f.gainRecord.UpdateUIValue(NAN);
    EXPECT_EQ(f.gainRecord.GetUIValue(), 0.5f);
    EXPECT_EQ(f.gain, 0.5f);
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 0);
    EXPECT_TRUE(f.host.GetTrackedCommands().empty());
    // Here not even the listeners are called, unlike for a value that is merely unchanged.
    EXPECT_TRUE(f.journal.lines.empty());
    EXPECT_TRUE(f.host.gestures.empty());
}

TEST(DispatchInfoTest, HostOriginIsNotReportedBack)
{
    Fixture f;
    f.host.busy = true;
    // The first flag marks a change that came from the host. It holds back the report to the host
    // and nothing else.
    EXPECT_TRUE(f.gainRecord.Set(kUISide, 0.75f, {1, 1}));
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 1) << "posted as usual";
    EXPECT_TRUE(f.host.gestures.empty());
    f.Flush();
    EXPECT_EQ(f.gain, 0.75f);

    // The same on the DSP side: the host's own automation on the processing thread.
    EXPECT_TRUE(f.gainRecord.Set(kDSPSide, 0.25f, {1, 0}));
    // The mark given to the DSP-side Set still counts when the value is copied to the UI later, so
    // this pass makes no report either.
    f.element.DispatchParamChanges();
    EXPECT_EQ(f.gainRecord.GetUIValue(), 0.25f);
    EXPECT_TRUE(f.host.gestures.empty());
}

TEST(DispatchInfoTest, DSPSideSetReachesTheUIOnlyAtTheNextPass)
{
    std::vector<float> changes;
    DSPTest::TestHost host;
    float gain = 0.5f;
    DSPTest::ParamTestElement element{&host};
    // Built without the Fixture because the DSP callback has to be given when the parameter is
    // added.
    const unsigned int index = element.AddFloat("Gain", &gain, {0, 1}, 0, {},
                                                [&](float value, ParamChangeFlags) { changes.push_back(value); });
    DispatchInfo<float>& record = element.GetRecord<float>(index);
    Journal journal;
    journal.Watch(record, "gain");
    std::vector<bool> hook;
    element.onParamsChanged = [&](bool changed) { hook.push_back(changed); };

    EXPECT_TRUE(record.Set(kDSPSide, 0.125f, {0, 0}));
    // Setting the same value again returns false and skips the callback, yet the listener hears it
    // a second time.
    EXPECT_FALSE(record.Set(kDSPSide, 0.125f, {0, 0}));
    EXPECT_EQ(gain, 0.125f);
    EXPECT_EQ(changes, (std::vector<float>{0.125f})) << "the callback runs once, only for the change";
    EXPECT_EQ(record.GetUIValue(), 0.5f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"gain listen side=0 value=0.125000 flags=00",
                                                       "gain listen side=0 value=0.125000 flags=00"}));
    EXPECT_TRUE(host.gestures.empty());

    journal.lines.clear();
    // The pass copies the variable to the UI and emits it. The change did not come from the host,
    // so it is reported there, and the hook gets true because something changed.
    element.DispatchParamChanges();
    EXPECT_EQ(record.GetUIValue(), 0.125f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"gain emit side=9 value=0.125000 flags=01"}));
    EXPECT_EQ(host.gestures, (std::vector<std::string>{"value Gain"}));
    EXPECT_EQ(hook, (std::vector<bool>{true}));

    // Nothing new: one more pass copies and announces nothing.
    element.DispatchParamChanges();
    EXPECT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(hook, (std::vector<bool>{true, false}));
}

TEST(DispatchInfoTest, PendingCommandsKeepThePullAway)
{
    Fixture f;
    f.host.busy = true;
    f.gainRecord.Set(kUISide, 0.75f, {0, 1});
    f.gainRecord.Set(kUISide, 0.25f, {0, 1});
    // One is added for each posted command, so both have to run before the record counts as
    // settled.
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 2);
    // The DSP variable still holds 0.5 here. Copying it now would undo the user's 0.25 on the UI
    // side until the commands had run.
    f.element.DispatchParamChanges();
    EXPECT_EQ(f.gainRecord.GetUIValue(), 0.25f) << "the older DSP value never comes back while commands fly";

    f.Flush();
    EXPECT_EQ(f.gain, 0.25f);
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 0);
    // Removes the reports of the two Sets, so that what appears afterwards can only come from the
    // pass.
    f.host.gestures.clear();
    f.element.DispatchParamChanges();
    EXPECT_TRUE(f.host.gestures.empty()) << "the two copies agree: nothing to pull";
}

TEST(DispatchInfoTest, UIDeliveryOverrideReplacesTheCommand)
{
    DSPTest::TestHost host;
    host.busy = true;
    float gain = 0.0f;
    std::vector<std::pair<float, ParamChangeFlags>> delivered;
    DSPTest::ParamTestElement element{&host};
    const unsigned int index = element.AddFloat(
        "Gain", &gain, {0, 1}, 0, {}, {}, [&](float v, ParamChangeFlags flags) { delivered.emplace_back(v, flags); });
    DispatchInfo<float>& record = element.GetRecord<float>(index);
    // The override gets the value and the flags as given, including the host mark.
    EXPECT_TRUE(record.Set(kUISide, 0.5f, {1, 1}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, 0.5f);
    EXPECT_EQ(delivered[0].second, (ParamChangeFlags{1, 1}));
    EXPECT_EQ(record.GetUIValue(), 0.5f);
    // Without a command nothing would ever lower the count again, so it must not be raised.
    EXPECT_EQ(record.GetPendingUpdates(), 0);
    EXPECT_TRUE(host.GetTrackedCommands().empty());

    // The element may still post itself, by index.
    EXPECT_TRUE(element.GetTable().PostValue(index, 0.5f, {0, 1}));
    EXPECT_EQ(record.GetPendingUpdates(), 1);
}

TEST(DispatchInfoTest, ListenersRunInOrderAndAnEmptyOneStopsTheSet)
{
    Fixture f;
    std::vector<int> order;
    f.gainRecord.AddSetListener([&](unsigned int, float, ParamChangeFlags) { order.push_back(1); });
    // An empty listener is accepted here and fails only when a Set reaches it.
    f.gainRecord.AddSetListener({});
    f.gainRecord.AddSetListener([&](unsigned int, float, ParamChangeFlags) { order.push_back(3); });
    // The throw comes while the listeners run, before the value is stored, so the UI copy stays at
    // 0.5 and the third listener is not reached.
    EXPECT_THROW(f.gainRecord.Set(kUISide, 0.75f, {0, 1}), boost::bad_function_call);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(f.gainRecord.GetUIValue(), 0.5f);
    // The initial value walks the same list in the same order and stops at the same place.
    EXPECT_THROW(f.gainRecord.ApplyInitialValue(), boost::bad_function_call);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
}

TEST(DispatchInfoTest, InitialValueRunsCallbackThenListenersWithTheVariableAsItIs)
{
    DSPTest::TestHost host;
    float gain = 0.25f;
    std::vector<std::string> calls;
    DSPTest::ParamTestElement element{&host};
    const unsigned int index = element.AddFloat("Gain", &gain, {0, 1}, 0, {}, [&](float v, ParamChangeFlags flags) {
        calls.push_back("dsp " + std::to_string(v) + " " + std::to_string(flags.originSide));
    });
    DispatchInfo<float>& record = element.GetRecord<float>(index);
    record.AddSetListener([&](unsigned int side, float v, ParamChangeFlags) {
        calls.push_back("first " + std::to_string(side) + " " + std::to_string(v));
        // Changes the variable between two listeners, to show whether the next one gets a fresh
        // reading or the value from the start.
        gain = 0.75f;
    });
    record.AddSetListener([&](unsigned int side, float v, ParamChangeFlags) {
        calls.push_back("second " + std::to_string(side) + " " + std::to_string(v));
    });
    Journal journal;
    journal.Watch(record, "gain");
    journal.lines.clear();
    element.GetTable().ApplyInitialValues();
    // The callback and the first listener get 0.25. The variable is read again for the second
    // listener, which therefore gets 0.75.
    EXPECT_EQ(calls, (std::vector<std::string>{"dsp 0.250000 0", "first 0 0.250000", "second 0 0.750000"}));
    EXPECT_EQ(journal.lines.size(), 1u) << "only the watching listener; nothing is emitted";
    // The UI copy keeps the value from when the parameter was added; applying initial values does
    // not refresh it.
    EXPECT_EQ(record.GetUIValue(), 0.25f);
    EXPECT_TRUE(host.gestures.empty());
}

TEST(DispatchInfoTest, UpdateUIValueShowsWithoutPosting)
{
    Fixture f;
    f.journal.Watch(f.gainRecord, "gain");
    f.host.busy = true;
    f.element.GetTable().UpdateUIValue(f.gainIndex, 3.0f);
    EXPECT_EQ(f.gainRecord.GetUIValue(), 3.0f) << "not clamped";
    EXPECT_EQ(f.gain, 0.5f);
    EXPECT_TRUE(f.host.GetTrackedCommands().empty());
    // There is an emission but no listener line, since this path shows a value without going
    // through Set.
    EXPECT_EQ(f.journal.lines, (std::vector<std::string>{"gain emit side=9 value=3.000000 flags=01"}));
    EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"value Gain"}));
    // The value is already shown, so it is not emitted again.
    f.element.GetTable().UpdateUIValue(f.gainIndex, 3.0f);
    EXPECT_EQ(f.journal.lines.size(), 1u);
    f.element.GetTable().UpdateUIValue(f.gainIndex, true);  // another kind: nothing
    EXPECT_EQ(f.gainRecord.GetUIValue(), 3.0f);
}

TEST(DispatchInfoTest, WriteDSPValueDirectIsForBoolRecordsOnly)
{
    Fixture f;
    f.journal.Watch(f.onRecord, "on");
    DSP::DispatchTable& table = f.element.GetTable();
    // Writes the bool variable and nothing else: no listener runs, and the UI copy stays false.
    table.WriteDSPValueDirect(f.onIndex, true);
    EXPECT_TRUE(f.on);
    EXPECT_TRUE(f.journal.lines.empty());
    EXPECT_FALSE(f.onRecord.GetUIValue());
    // A record of another kind and an index past the end are both ignored. The false sent to index
    // 99 must not reach the bool record either.
    table.WriteDSPValueDirect(f.gainIndex, true);
    table.WriteDSPValueDirect(99, false);
    EXPECT_EQ(f.gain, 0.5f);
    EXPECT_TRUE(f.on);
}

TEST(DispatchInfoTest, ByIndexOperationsCheckIndexAndKind)
{
    Fixture f;
    f.host.busy = true;
    DSP::DispatchTable& table = f.element.GetTable();
    struct Case {
        const char* what;
        unsigned int index;
        DSP::ElementParamValue value;
        bool accepted;
    };
    // The type of the literal decides the kind, hence 1u and 2.0f. Kinds have to match exactly,
    // with no conversion between them. Index 3 is the first one past the three records.
    const Case cases[] = {
        {"bool on a float record", f.gainIndex, true, false},
        {"unsigned on a float record", f.gainIndex, 1u, false},
        {"float on an unsigned record", f.modeIndex, 2.0f, false},
        {"past the end", 3, 0.25f, false},
        {"float on a float record", f.gainIndex, 0.25f, true},
        {"unsigned on an unsigned record", f.modeIndex, 3u, true},
        {"bool on a bool record", f.onIndex, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = f.host.GetTrackedCommands().size();
        EXPECT_EQ(table.SetValue(c.index, kUISide, c.value, {0, 1}), c.accepted);
        EXPECT_EQ(table.PostValue(c.index, c.value, {0, 1}), c.accepted);
        // An accepted case posts twice, once through SetValue, whose value differs from the
        // current one, and once through PostValue. A refused case posts nothing.
        EXPECT_EQ(f.host.GetTrackedCommands().size(), before + (c.accepted ? 2 : 0));
        if (c.accepted) {
            EXPECT_EQ(table.ReadValue(c.index, kUISide), c.value);
        }
    }
    // Nothing was flushed, so the DSP side still reads the starting values while the UI side has
    // moved on.
    EXPECT_EQ(table.ReadValue(f.gainIndex, kDSPSide), DSP::ElementParamValue(0.5f));
    EXPECT_EQ(table.ReadValue(f.modeIndex, kDSPSide), DSP::ElementParamValue(2u));
    // The typed lookup gives null both for a record of another kind and for an index past the end.
    EXPECT_EQ(table.GetRecord<bool>(f.gainIndex), nullptr);
    EXPECT_EQ(table.GetRecord<float>(3), nullptr);
    EXPECT_EQ(table.GetRecordBase(3), nullptr);
}

TEST(DispatchInfoTest, PublishRunsForEveryRecordWhenTheHookThrows)
{
    Fixture f;
    f.gainRecord.Set(kDSPSide, 0.25f, {0, 0});
    f.modeRecord.Set(kDSPSide, 4u, {0, 0});
    // The hook throws in the middle of the pass, which must not cost any record its publication.
    f.element.onParamsChanged = [](bool) { throw std::runtime_error("hook"); };
    EXPECT_THROW(f.element.DispatchParamChanges(), std::runtime_error);
    // Both changes were reported in index order and their marks cleared by the time the exception
    // arrives.
    EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"value Gain", "value Mode"}));
    EXPECT_FALSE(f.gainRecord.IsChangedOnDSP());
    EXPECT_FALSE(f.modeRecord.IsChangedOnDSP());
}

TEST(DispatchInfoTest, ProcessingSideAllocatesNothingAndUISideOnlyTheCommand)
{
    // Without a host notifier, so that only the dispatch itself is counted.
    DSPTest::TestHost host;
    host.busy = true;
    float gain = 0.0f;
    DSPTest::PlainElement element{&host};
    DSP::DispatchTable table{&element};
    const unsigned int index = table.Register<float>(&gain, {0, 1});
    DispatchInfo<float>& record = *table.GetRecord<float>(index);
    // Does what the Fixture's Flush does, for the plain element used here.
    const auto flush = [&] {
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        element.FlushCommands();
    };
    // One round first, so that the host's list of tracked commands has its room.
    record.Set(kUISide, 0.1f, {0, 1});
    flush();
    element.DrainCommands();

    // Both counts start at a number their check would reject, so a count that is never assigned
    // cannot pass. They are read while the counter is alive and checked after it is gone.
    std::size_t posting = 0;
    {
        TestSupport::AllocationCounter counter;
        record.Set(kUISide, 0.2f, {0, 1});
        posting = counter.Count();
    }
    EXPECT_EQ(posting, 1u) << "the command and nothing else";

    std::size_t processing = 1;
    {
        Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
        // Created after the lock is taken, so that locking is not part of the count.
        TestSupport::AllocationCounter counter;
        element.FlushCommands();
        // The flush has just written 0.2, so 0.3 is a real change and takes the whole DSP-side
        // path.
        record.Set(kDSPSide, 0.3f, {1, 0});
        // The record is a float, so this write is ignored; the refusal must not allocate either.
        table.WriteDSPValueDirect(index, true);
        processing = counter.Count();
    }
    EXPECT_EQ(processing, 0u);
    EXPECT_EQ(gain, 0.3f);
    // The flushed command is still to be cleared away; after this the host tracks none.
    element.DrainCommands();
    EXPECT_TRUE(host.GetTrackedCommands().empty());
}

}  // namespace
