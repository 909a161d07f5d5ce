#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/String.h"
#include "controller/Object.h"
#include "controller/Signal.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Log = std::vector<std::string>;

// An emitter that slots may delete while it emits.
struct Emitter {
    Signal<int> changed;
};

// The scene of one re-entrancy case: a heap emitter, a log and a few trackers that slots may end.
struct Scene {
    std::unique_ptr<Emitter> emitter = std::make_unique<Emitter>();
    Signal<int>& signal = emitter->changed;
    Trackable tracker;
    std::unique_ptr<Trackable> doomed = std::make_unique<Trackable>();
    Connection later;
    Connection self;
    Log log;

    // A slot named name that logs "name<argument>".
    std::function<void(int)> Logger(const std::string& name)
    {
        return [this, name](int value) { log.push_back(name + std::to_string(value)); };
    }
};

struct ReentrancyCase {
    const char* name;
    std::function<void(Scene&)> connect;
    std::vector<int> emissions;
    Log expected;
    // Emit through the shared state itself, as code holding only the state does.
    bool throughSharedState = false;
};

TEST(SignalReentrancy, NestedEmitsConnectsAndDisconnectsFollowTheQueueRules)
{
    const ReentrancyCase cases[] = {
        {"a slot's emit waits until the pass has called every slot",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 if (v == 1)
                     s.signal.Emit(2);
             });
             s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1},
         {"A1", "B1", "A2", "B2"}},
        {"three nested emits from three slots arrive in the order they were made",
         [](Scene& s) {
             for (const char* name : {"A", "B", "C"}) {
                 s.signal.Connect(s.tracker, [&s, name](int v) {
                     s.log.push_back(name + std::to_string(v));
                     if (v == 0)
                         s.signal.Emit(name[0] - 'A' + 1);
                 });
             }
         },
         {0},
         {"A0", "B0", "C0", "A1", "B1", "C1", "A2", "B2", "C2", "A3", "B3", "C3"}},
        {"an emit queued by a queued pass is delivered after it",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 if (v < 3)
                     s.signal.Emit(v + 1);
             });
         },
         {1},
         {"A1", "A2", "A3"}},
        {"a slot connected by a slot waits for the queued pass",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 if (v == 1) {
                     s.signal.Connect(s.tracker, s.Logger("N"));
                     s.signal.Emit(2);
                 }
             });
         },
         {1},
         {"A1", "A2", "N2"}},
        {"many slots connected by a slot (the list grows) leave the running pass intact",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 if (v == 1) {
                     for (int i = 0; i < 20; ++i)
                         s.signal.Connect(s.tracker, [](int) {});
                 }
             });
             s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1, 2},
         {"A1", "B1", "A2", "B2"}},
        {"a slot disconnecting a later slot stops it in this pass",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 s.later.Disconnect();
             });
             s.later = s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1, 2},
         {"A1", "A2"}},
        {"a slot disconnecting itself finishes its call and is never called again",
         [](Scene& s) {
             s.self = s.signal.Connect(s.tracker, [&s](int v) {
                 s.self.Disconnect();
                 s.log.push_back("A" + std::to_string(v));
             });
             s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1, 2},
         {"A1", "B1", "B2"}},
        {"a slot disconnecting itself before its queued emit misses that pass",
         [](Scene& s) {
             s.self = s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 s.signal.Emit(v + 1);
                 s.self.Disconnect();
             });
             s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1},
         {"A1", "B1", "B2"}},
        {"a slot ending the tracker of a later slot skips that slot",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 s.doomed.reset();
             });
             s.signal.Connect(*s.doomed, s.Logger("B"));
             s.signal.Connect(s.tracker, s.Logger("C"));
         },
         {1, 2},
         {"A1", "C1", "A2", "C2"}},
        {"a slot deleting the signal's owner: the pass and the queued emits still arrive",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 if (v == 1) {
                     s.emitter->changed.Emit(2);
                     s.emitter.reset();
                 }
             });
             s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1},
         {"A1", "B1", "A2", "B2"}},
        {"a slot deleting the signal's owner: the pass and the queued emits still arrive (emitted through the state)",
         [](Scene& s) {
             s.signal.Connect(s.tracker, [&s](int v) {
                 s.log.push_back("A" + std::to_string(v));
                 if (v == 1) {
                     s.emitter->changed.Emit(2);
                     s.emitter.reset();
                 }
             });
             s.signal.Connect(s.tracker, s.Logger("B"));
         },
         {1},
         {"A1", "B1", "A2", "B2"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.connect(scene);
        for (int value : c.emissions) {
            ASSERT_TRUE(scene.emitter);
            if (c.throughSharedState)
                scene.emitter->changed.GetInternals()->Emit(value);
            else
                scene.emitter->changed.Emit(value);
        }
        EXPECT_EQ(scene.log, c.expected);
    }
}

TEST(SignalReentrancy, ReferenceArgumentsReachTheCallerOnlyInTheFirstPass)
{
    Signal<int&> signal;
    Trackable tracker;
    std::vector<int> seenBySecond;
    signal.Connect(tracker, [&](int& v) {
        const int original = v;
        v += 10;
        if (original == 1)
            signal.Emit(v);  // queued: a copy of 11
    });
    signal.Connect(tracker, [&](int& v) { seenBySecond.push_back(v); });

    int value = 1;
    signal.Emit(value);

    // The first pass wrote the caller's variable; the queued pass wrote only its copy.
    EXPECT_EQ(value, 11);
    // The later slot of each pass saw the earlier slot's write to the same object.
    EXPECT_EQ(seenBySecond, (std::vector<int>{11, 21}));
}

TEST(SignalReentrancy, ArgumentFreeEmitsAreQueuedToo)
{
    Signal<> signal;
    Trackable tracker;
    Log log;
    int depth = 0;
    signal.Connect(tracker, [&] {
        log.push_back("A");
        if (depth++ < 2)
            signal.Emit();
    });
    signal.Connect(tracker, [&] { log.push_back("B"); });
    signal.Emit();
    EXPECT_EQ(log, (Log{"A", "B", "A", "B", "A", "B"}));
}

TEST(SignalReentrancy, ValueArgumentsAreTheSameForEverySlotOfAPass)
{
    // A slot that consumes its by-value argument must not empty it for the slots after it.
    Signal<String> signal;
    Trackable tracker;
    std::vector<std::string> seen;
    signal.Connect(tracker, [&](String text) {
        const String taken = std::move(text);
        if (taken == "first")
            signal.Emit("queued");
    });
    signal.Connect(tracker, [&](const String& text) { seen.push_back(text.CString()); });

    String first("first");
    signal.Emit(first);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "queued"}));
    EXPECT_EQ(first, "first");
}

// A tracked object that goes away as its neighbour's removal is delivered: what the removal
// slots of a frame's windows see when one of them deletes another window.
struct Node : Trackable {
    explicit Node(std::string nodeName) : name(std::move(nodeName)) {}
    std::string name;
};

TEST(SignalReentrancy, AQueuedEmissionOfAnObjectThatDiedIsDropped)
{
    struct Case {
        const char* what;
        // What the first slot does when it first hears of "a": the emissions it queues (of "a",
        // "b", a null pointer), then whether it deletes "b" and "c".
        bool queueA;
        bool queueB;
        bool queueNull;
        bool deleteB;
        bool deleteC;
        Log expected;
    };
    const Case cases[] = {
        {"a living object is delivered", false, true, false, false, false, {"a", "a", "b", "b"}},
        {"a deleted one is dropped", false, true, false, true, false, {"a", "a"}},
        {"the living one before it is delivered", true, true, false, true, false, {"a", "a", "a", "a"}},
        {"another object's death drops nothing", false, true, true, false, true, {"a", "a", "b", "b", "null", "null"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Signal<Node*> removed;
        Trackable listener;
        auto a = std::make_unique<Node>("a");
        auto b = std::make_unique<Node>("b");
        auto c2 = std::make_unique<Node>("c");
        Log log;
        bool first = true;
        // Each slot dereferences what it is handed, as a removal slot does.
        removed.Connect(listener, [&](Node* node) {
            log.push_back(node != nullptr ? node->name : "null");
            if (!first || node != a.get())
                return;
            first = false;
            if (c.queueA)
                removed.Emit(a.get());
            if (c.queueB)
                removed.Emit(b.get());
            if (c.queueNull)
                removed.Emit(nullptr);
            if (c.deleteB)
                b.reset();
            if (c.deleteC)
                c2.reset();
        });
        removed.Connect(listener, [&](Node* node) { log.push_back(node != nullptr ? node->name : "null"); });
        removed.Emit(a.get());
        EXPECT_EQ(log, c.expected);
    }
}

TEST(SignalDelivery, EmptyAndExpiredSignals)
{
    Signal<> empty;
    empty.Emit();  // no slots: nothing happens

    Signal<int> signal;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> captured = token;
    {
        Trackable tracker;
        signal.Connect(tracker, [token](int) { ++*token; });
        token.reset();
        signal.Emit(1);
        EXPECT_EQ(*captured.lock(), 1);
    }
    // The only slot's tracker is gone: it is not called, and the emission drops the entry and
    // with it the callable's captures.
    ASSERT_FALSE(captured.expired());
    signal.Emit(2);
    EXPECT_TRUE(captured.expired());
}

TEST(SignalDelivery, ConnectingIntoAFullListDropsExpiredEntriesFirst)
{
    Signal<> signal;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> captured = token;
    auto tracker = std::make_unique<Trackable>();
    signal.Connect(*tracker, [token] {});
    token.reset();
    tracker.reset();

    Trackable alive;
    int calls = 0;
    signal.Connect(alive, [&calls] { ++calls; });
    EXPECT_TRUE(captured.expired());
    signal.Emit();
    EXPECT_EQ(calls, 1);
}

TEST(SignalDelivery, ConnectionIdsCountUpAndAreNeverReused)
{
    Signal<> signal;
    Trackable tracker;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(signal.Connect(tracker, [] {}).GetId());
    Connection second = signal.Connect(tracker, [] {});
    second.Disconnect();
    signal.Emit();  // compacts the disconnected entry away
    ids.push_back(signal.Connect(tracker, [] {}).GetId());
    EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2, 4}));
}

TEST(SignalFailure, AThrowingSlotReachesTheEmitterAndDropsTheQueue)
{
    Signal<int> signal;
    Trackable tracker;
    Log log;
    signal.Connect(tracker, [&](int v) {
        log.push_back("A" + std::to_string(v));
        if (v == 1) {
            signal.Emit(99);  // queued, then discarded by the throw
            throw std::runtime_error("slot failed");
        }
    });
    signal.Connect(tracker, [&](int v) { log.push_back("B" + std::to_string(v)); });

    EXPECT_THROW(signal.Emit(1), std::runtime_error);
    EXPECT_EQ(log, (Log{"A1"}));

    log.clear();
    signal.Emit(2);  // idle again: delivered at once, to every slot
    EXPECT_EQ(log, (Log{"A2", "B2"}));
}

TEST(SignalFailure, AnEmptyCallableRaisesWhenItsTurnComes)
{
    Signal<int> signal;
    Trackable tracker;
    int before = 0;
    int after = 0;
    signal.Connect(tracker, [&](int) { ++before; });
    signal.Connect(tracker, Signal<int>::Slot());
    signal.Connect(tracker, [&](int) { ++after; });

    EXPECT_THROW(signal.Emit(1), boost::bad_function_call);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
}

TEST(SignalFailure, ArgumentsThatCannotBeCopiedAreDeliveredButNeverQueued)
{
    struct Shape {
        virtual ~Shape() = default;
        virtual int Corners() const = 0;
    };
    struct Square : Shape {
        int Corners() const override { return 4; }
    };
    Signal<const Shape&> signal;
    Trackable tracker;
    int corners = 0;
    signal.Connect(tracker, [&](const Shape& shape) {
        corners += shape.Corners();
        signal.Emit(shape);  // cannot be copied into the queue
    });
    Square square;
    EXPECT_THROW(signal.Emit(square), std::logic_error);
    EXPECT_EQ(corners, 4);
}

TEST(SignalConnection, HandlesDisconnectOnlyWhenAsked)
{
    Signal<> signal;
    Trackable tracker;
    int plain = 0, scoped = 0, moved = 0, reassigned = 0;
    {
        Connection dropped = signal.Connect(tracker, [&] { ++plain; });
    }
    {
        qx_signal_detail::ScopedConnection scope = signal.Connect(tracker, [&] { ++scoped; });
        signal.Emit();
    }
    Connection a = signal.Connect(tracker, [&] { ++moved; });
    Connection b = signal.Connect(tracker, [&] { ++reassigned; });
    a = std::move(b);                            // overwrites a's handle; its slot stays connected
    a.Reassign(signal.Connect(tracker, [] {}));  // disconnects what a held (b's slot)
    signal.Emit();

    EXPECT_EQ(plain, 2);
    EXPECT_EQ(scoped, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(reassigned, 0);
    EXPECT_TRUE(a.IsConnected());
}

TEST(SignalConnection, DisconnectingTwiceOrAfterTheSignalIsGoneDoesNothing)
{
    Trackable tracker;
    Connection connection;
    {
        Signal<> signal;
        connection = signal.Connect(tracker, [] {});
        EXPECT_TRUE(connection.IsConnected());
    }
    EXPECT_FALSE(connection.IsConnected());
    connection.Disconnect();
    connection.Disconnect();

    Connection never;
    never.Disconnect();
    EXPECT_FALSE(never.IsConnected());
}

TEST(SignalBlocker, BlocksForItsScopeAndOnlyTheSettingBlockerUnblocks)
{
    Signal<> signal;
    Trackable tracker;
    int calls = 0;
    Connection connection = signal.Connect(tracker, [&] { ++calls; });
    {
        ConnectionBlocker outer(connection);
        signal.Emit();
        {
            ConnectionBlocker inner(connection);
            signal.Emit();
        }
        signal.Emit();  // the inner blocker did not set the block, so it did not lift it
        EXPECT_EQ(calls, 0);
    }
    signal.Emit();
    EXPECT_EQ(calls, 1);

    // A blocker copes with a connection that is gone or never was.
    connection.Disconnect();
    ConnectionBlocker onGone(connection);
    ConnectionBlocker onEmpty{Connection()};
}

TEST(SignalBlocker, SuppressesFeedbackWhileTheListenerWrites)
{
    // A view listens to a value and writes it; its own write must not come back to it.
    Signal<int> valueChanged;
    Trackable view;
    Log log;
    Connection viewSlot = valueChanged.Connect(view, [&](int v) { log.push_back("view" + std::to_string(v)); });
    valueChanged.Connect(view, [&](int v) { log.push_back("other" + std::to_string(v)); });
    {
        ConnectionBlocker blocker(viewSlot);
        valueChanged.Emit(1);
    }
    valueChanged.Emit(2);
    EXPECT_EQ(log, (Log{"other1", "view2", "other2"}));
}

TEST(SignalForms, OwnedForwardedMemberAndArgumentFreeSlots)
{
    struct Receiver : Trackable {
        Log log;
        void OnValue(int v) { log.push_back("value" + std::to_string(v)); }
        void OnButton(int index, int v) { log.push_back("button" + std::to_string(index) + ":" + std::to_string(v)); }
        void OnAny() const { ++anyCalls; }
        mutable int anyCalls = 0;
    };
    Signal<int> signal;
    auto receiver = std::make_unique<Receiver>();
    signal.Connect(receiver.get(), &Receiver::OnValue);
    signal.Connect(receiver.get(), &Receiver::OnButton, 3);
    qx_signal_detail::ConnectMemberTracked(signal, &Receiver::OnAny, receiver.get());
    int argumentFree = 0;
    signal.Connect(*receiver, [&] { ++argumentFree; });

    auto owner = std::make_shared<int>(0);
    signal.ConnectOwned(owner, [&owner](int v) { *owner += v; });
    std::shared_ptr<const int> constOwner = owner;
    int constOwned = 0;
    signal.ConnectOwned(constOwner, [&constOwned] { ++constOwned; });
    constOwner.reset();

    signal.Emit(5);
    EXPECT_EQ(receiver->log, (Log{"value5", "button3:5"}));
    EXPECT_EQ(receiver->anyCalls, 1);
    EXPECT_EQ(argumentFree, 1);
    EXPECT_EQ(*owner, 5);
    EXPECT_EQ(constOwned, 1);

    receiver.reset();
    std::weak_ptr<int> ownerAlive = owner;
    owner.reset();
    signal.Emit(6);  // every slot's tracker is gone
    EXPECT_EQ(argumentFree, 1);
    EXPECT_EQ(constOwned, 1);
    EXPECT_TRUE(ownerAlive.expired());
}

TEST(SignalForms, ForwardingFollowsTheTargetsRulesAndEndsWithIt)
{
    Signal<int&> source;
    auto target = std::make_unique<Signal<int&>>();
    Trackable tracker;
    source.ConnectToSignal(*target);
    target->Connect(tracker, [](int& v) { v *= 2; });

    int value = 4;
    source.Emit(value);
    EXPECT_EQ(value, 8);  // the target's slots got the caller's variable

    Connection forward = source.ConnectToSignal(*target);
    target.reset();
    EXPECT_FALSE(forward.IsConnected());
    source.Emit(value);
    EXPECT_EQ(value, 8);
}

TEST(SignalForms, AdaptedSlotWritesTheHandlersAnswer)
{
    struct Invocation {
        String name;
    };
    Signal<Invocation&, bool*> command;
    auto owner = std::make_unique<Trackable>();
    ConnectAdaptedSlot(command, *owner, [](Invocation& i) { return i.name == "File.Help"; });

    Invocation help{"File.Help"};
    Invocation other{"Edit.Undo"};
    bool handled = false;
    command.Emit(help, &handled);
    EXPECT_TRUE(handled);
    command.Emit(other, &handled);  // the later answer overwrites the earlier one
    EXPECT_FALSE(handled);
    command.Emit(help, nullptr);  // no flag to write: only the handler runs

    owner.reset();
    handled = false;
    command.Emit(help, &handled);
    EXPECT_FALSE(handled);
}

TEST(SignalCopies, ACopiedSignalOrTrackerStartsItsOwnLife)
{
    Signal<> original;
    Trackable tracker;
    int calls = 0;
    original.Connect(tracker, [&] { ++calls; });
    Signal<> copy(original);
    copy.Emit();
    EXPECT_EQ(calls, 0);

    Trackable copiedTracker(tracker);
    int copiedCalls = 0;
    original.Connect(copiedTracker, [&] { ++copiedCalls; });
    tracker.ResetTracking();  // ends the first slot only
    original.Emit();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copiedCalls, 1);
}

TEST(SignalDelivery, TheStateAskedForBeforeTheFirstSlotIsTheOneTheSlotsJoin)
{
    Trackable tracker;
    Log log;
    Signal<int> signal;
    const auto state = signal.GetInternals();
    Connection first = signal.Connect(tracker, [&log](int v) { log.push_back("A" + std::to_string(v)); });
    EXPECT_EQ(signal.GetInternals(), state);
    state->Emit(1);
    signal.Emit(2);
    EXPECT_EQ(log, (Log{"A1", "A2"}));
    EXPECT_TRUE(first.IsConnected());
    first.Disconnect();
    signal.Emit(3);
    EXPECT_EQ(log, (Log{"A1", "A2"}));
}

TEST(SignalAllocation, EmittingAllocatesNothingUnlessItQueues)
{
    Trackable tracker;
    float sum = 0.f;
    int count = 0;

    {
        // A signal that nothing connects to (most of a window's) never makes its state.
        TestSupport::AllocationCounter counter;
        {
            Signal<int> unheard;
            unheard.Emit(1);
            Signal<int> copy(unheard);
            copy = unheard;
            copy.Emit(2);
        }
        EXPECT_EQ(counter.Count(), 0u);
    }

    Signal<float&> one;
    Signal<> none;
    Signal<int, float> several;
    {
        // The first slot lives inside the signal's state, which the first connect makes: a small
        // callable connects with that one allocation.
        TestSupport::AllocationCounter counter;
        one.Connect(tracker, [&sum](float& v) { sum += v; });
        EXPECT_EQ(counter.Count(), 1u);
    }
    struct Receiver : Trackable {
        void OnChange() {}
        void OnValue(float&) {}
    };
    Receiver receiver;
    Signal<float&> members;
    Signal<> member;
    {
        // So does a member function without bound arguments, with or without the signal's.
        TestSupport::AllocationCounter counter;
        members.Connect(&receiver, &Receiver::OnValue);
        member.Connect(&receiver, &Receiver::OnChange);
        EXPECT_EQ(counter.Count(), 2u);
    }
    none.Connect(tracker, [&count] { ++count; });
    for (int i = 0; i < 3; ++i)
        several.Connect(tracker, [&sum](int a, float b) { sum += static_cast<float>(a) + b; });

    TestSupport::AllocationCounter counter;
    float value = 1.f;
    one.Emit(value);
    none.Emit();
    several.Emit(1, 2.f);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sum, 10.f);
}

// A signal emitted on one thread while another connects its first slot: the emitter finds either
// no state (and delivers nothing) or the state with the slot complete, never one half made. The
// thread sanitizer checks the hand-over.
TEST(SignalThreads, AFirstConnectRacingAnEmitterHandsOverACompleteSlot)
{
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Signal<int> signal;
        Trackable tracker;
        std::atomic<bool> emitting{false};
        std::atomic<bool> delivered{false};
        int seen = 0;
        std::thread emitter([&] {
            emitting.store(true);
            while (!delivered.load())
                signal.Emit(round);
        });
        while (!emitting.load())
            std::this_thread::yield();
        signal.Connect(tracker, [&](int v) {
            seen = v;
            delivered.store(true);
        });
        emitter.join();
        EXPECT_EQ(seen, round);
    }
}

}  // namespace
