#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "controller/Trackable.h"

// Synchronous signals and slots.
//
// Slots run in connection order on the emitting thread. An emission that starts while the same
// signal is already delivering is queued (its arguments copied) and delivered after the running
// one, first in first out; a queued emission that points to a tracked object is dropped when the
// object died before its turn. Every slot names a tracker; a slot whose tracker is gone is skipped and
// later dropped. Nothing here locks: one signal is used by one thread at a time, as a rule the
// thread that owns the emitting object. Only tracker liveness and the making of a signal's shared
// state use atomics.
//
// A signal makes its shared state when something first connects to it (most never hear from
// anyone: a window's dozens of property signals): constructing and destroying one allocates
// nothing. Connecting the first slot allocates the state, which holds that slot inline, and
// nothing beyond the callable itself; emitting allocates nothing unless the emission has to be
// queued.

template <class... Args>
class Signal;
class Connection;
class ConnectionBlocker;

namespace qx_signal_detail {

// The signature-independent part of a slot entry: what connections and blockers work on.
struct SlotEntry {
    uint64_t id = 0;
    // Cleared by Connection::Disconnect, so a disconnected entry is expired like a dead tracker's.
    std::weak_ptr<void> tracker;
    bool blocked = false;

    bool IsConnected() const { return !tracker.expired(); }
};

template <class... Args>
struct SlotEntryOf : SlotEntry {
    boost::function<void(Args...)> callable;
};

// Lets connections and blockers reach an entry without knowing the signature.
class SignalInternalsInterface {
public:
    virtual ~SignalInternalsInterface() = default;
    // The entry with this id, live or expired, or null when none (never there, or compacted away).
    virtual SlotEntry* FindSlot(uint64_t id) = 0;
    virtual const SlotEntry* FindSlot(uint64_t id) const = 0;
};

// Slot entries in connection order: one inline entry, then blocks of 2, 4, 8 ... entries. Blocks
// are never moved or freed while the list lives, so growing the list (a slot connecting another
// slot) never moves the entry whose callable is running nor the entries a pass has yet to visit.
// Only Compact moves entries, and the signal never compacts while it delivers.
template <class Entry>
class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return (std::size_t{2} << blocks_.size()) - 1; }

    Entry& At(std::size_t index)
    {
        if (index == 0)
            return first_;
        const auto block = static_cast<std::size_t>(std::bit_width(index + 1)) - 1;
        return blocks_[block - 1][index + 1 - (std::size_t{1} << block)];
    }
    const Entry& At(std::size_t index) const { return const_cast<SlotList*>(this)->At(index); }

    void PushBack(Entry&& entry)
    {
        if (size_ == Capacity())
            blocks_.push_back(std::make_unique<Entry[]>(std::size_t{1} << (blocks_.size() + 1)));
        At(size_) = std::move(entry);
        ++size_;
    }

    // Keeps the entries for which keep() holds, in their order; the others are reset, which
    // destroys their callables (and whatever those captured) now.
    template <class Keep>
    void Compact(Keep keep)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            if (!keep(At(i)))
                continue;
            if (kept != i)
                At(kept) = std::move(At(i));
            ++kept;
        }
        for (std::size_t i = kept; i < size_; ++i)
            At(i) = Entry{};
        size_ = kept;
    }

private:
    Entry first_{};
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::size_t size_ = 0;
};

// One emission queued while a delivery runs. Type-erased, so that a signal whose argument types
// cannot be copied (or are still incomplete where the signal is declared) never names a tuple of
// them outside Emit.
struct QueuedEmission {
    virtual ~QueuedEmission() = default;
};

template <class Tuple>
struct QueuedArguments final : QueuedEmission {
    explicit QueuedArguments(Tuple copies) : arguments(std::move(copies)) {}
    Tuple arguments;
};

// What a queued emission keeps of one argument: a copy, or for a pointer to a tracked object
// (a window, a view) the pointer with a weak reference to the object's tracker, so that the
// emission waiting behind a running one (whose slots may delete that object) is dropped when the
// object died meanwhile instead of handing its slots a dangling pointer.
template <class T>
struct TrackedPointer {
    T* pointer = nullptr;
    std::weak_ptr<void> life;
};

template <class Plain>
constexpr bool IsTrackedPointer()
{
    if constexpr (std::is_pointer_v<Plain>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<Plain>>;
        if constexpr (std::is_class_v<Pointee>)
            return std::is_base_of_v<Trackable, Pointee>;
        else
            return false;
    } else {
        return false;
    }
}

template <class Plain, bool = IsTrackedPointer<Plain>()>
struct HeldArgument {
    using Type = Plain;
    static Type Hold(const Plain& value) { return value; }
    static bool Alive(const Type&) { return true; }
    static Plain& Get(Type& held) { return held; }
};

template <class Plain>
struct HeldArgument<Plain, true> {
    using Type = TrackedPointer<std::remove_pointer_t<Plain>>;
    static Type Hold(Plain value)
    {
        Type held;
        held.pointer = value;
        if (value != nullptr)
            held.life = std::weak_ptr<void>(value->GetTrackableInternals());
        return held;
    }
    // A null pointer is delivered as it was emitted.
    static bool Alive(const Type& held) { return held.pointer == nullptr || !held.life.expired(); }
    static Plain& Get(Type& held) { return held.pointer; }
};

// The emissions queued during one emission, first in first out. A signal without arguments
// queues null entries: it only needs to know how many are waiting.
class PendingEmissions {
public:
    void Push(std::unique_ptr<QueuedEmission> emission) { items_.push_back(std::move(emission)); }
    bool Empty() const { return head_ == items_.size(); }
    // Taken out before its pass, so the pass keeps it even when its slots queue further emissions.
    std::unique_ptr<QueuedEmission> PopFront()
    {
        std::unique_ptr<QueuedEmission> front = std::move(items_[head_]);
        if (++head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
        return front;
    }

private:
    std::vector<std::unique_ptr<QueuedEmission>> items_;
    std::size_t head_ = 0;
};

// How a pass hands its arguments to the slots: reference parameters as the references they are
// (slots may write through them), everything else as a reference to the one copy of the pass.
template <class A>
using PassArg = std::conditional_t<std::is_lvalue_reference_v<A>, A, const std::remove_cvref_t<A>&>;

// The shared state of a signal. It outlives the Signal object while one of its emissions runs, so
// a slot may delete the object that owns the signal.
template <class... Args>
class SignalInternals final : public SignalInternalsInterface,
                              public std::enable_shared_from_this<SignalInternals<Args...>> {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "signal arguments are passed by value or by lvalue reference");

public:
    using Callable = boost::function<void(Args...)>;

    SignalInternals() = default;
    SignalInternals(const SignalInternals&) = delete;
    SignalInternals& operator=(const SignalInternals&) = delete;

    // [any-thread, its owner's] Appends an entry and returns its id (0, 1, 2 ... never reused). Expired
    // entries are dropped first when the list is about to grow, unless a delivery is running.
    uint64_t AddSlot(std::weak_ptr<void> tracker, Callable callable)
    {
        if (!pending_ && slots_.Size() + 1 >= slots_.Capacity())
            CompactSlots();
        SlotEntryOf<Args...> entry;
        entry.id = nextId_++;
        entry.tracker = std::move(tracker);
        entry.callable = std::move(callable);
        const uint64_t id = entry.id;
        slots_.PushBack(std::move(entry));
        return id;
    }

    // [any-thread, its owner's] Delivers to every live, unblocked slot, then every emission queued meanwhile.
    // An exception from a slot leaves at once, drops the queued emissions and leaves the signal
    // idle; an empty callable raises boost::bad_function_call when its turn comes.
    void Emit(Args... arguments)
    {
        // Checked here rather than in the class, where a reference argument's class may still be
        // incomplete (a window's signal that passes the window).
        constexpr bool canQueue = (std::is_copy_constructible_v<std::remove_cvref_t<Args>> && ...);
        // Named here too: whether a pointer argument is to a tracked object needs its class.
        using Stored = std::tuple<typename HeldArgument<std::remove_cvref_t<Args>>::Type...>;
        if (pending_) {
            if constexpr (!canQueue)
                throw std::logic_error("a signal whose arguments cannot be copied was emitted from its own slot");
            else if constexpr (sizeof...(Args) == 0)
                pending_->Push(nullptr);
            else
                pending_->Push(std::make_unique<QueuedArguments<Stored>>(
                    Stored(HeldArgument<std::remove_cvref_t<Args>>::Hold(arguments)...)));
            return;
        }
        const std::shared_ptr<SignalInternals> keepAlive = this->shared_from_this();
        pending_.emplace();
        const EndEmission end{*this};
        CallSlots(arguments...);
        if constexpr (canQueue) {
            while (!pending_->Empty()) {
                const std::unique_ptr<QueuedEmission> queued = pending_->PopFront();
                if constexpr (sizeof...(Args) == 0)
                    CallSlots();
                else
                    std::apply(
                        [this](auto&... held) {
                            if ((HeldArgument<std::remove_cvref_t<Args>>::Alive(held) && ...))
                                CallSlots(HeldArgument<std::remove_cvref_t<Args>>::Get(held)...);
                        },
                        static_cast<QueuedArguments<Stored>&>(*queued).arguments);
            }
        }
    }

    // [any-thread, its owner's] Drops expired entries, keeping the order of the others. Does nothing while a
    // delivery runs: moving entries would pull them from under the running pass.
    void RemoveExpiredSlots()
    {
        if (!pending_)
            CompactSlots();
    }

    SlotEntry* FindSlot(uint64_t id) override
    {
        for (std::size_t i = 0; i < slots_.Size(); ++i) {
            if (slots_.At(i).id == id)
                return &slots_.At(i);
        }
        return nullptr;
    }
    const SlotEntry* FindSlot(uint64_t id) const override { return const_cast<SignalInternals*>(this)->FindSlot(id); }

    bool IsEmitting() const { return pending_.has_value(); }

    // The first entry, for a state that no one else has seen yet.
    SlotEntryOf<Args...>& FirstSlot() { return slots_.At(0); }

private:
    struct EndEmission {
        SignalInternals& internals;
        ~EndEmission() { internals.pending_.reset(); }
    };

    void CompactSlots()
    {
        slots_.Compact([](const SlotEntry& entry) { return entry.IsConnected(); });
    }

    // Compacts only here, at the start of a pass, when no slot of this signal is running.
    void CallSlots(PassArg<Args>... arguments)
    {
        CompactSlots();
        // Slots connected by this pass's slots wait for the next pass.
        const std::size_t count = slots_.Size();
        for (std::size_t i = 0; i < count; ++i) {
            SlotEntryOf<Args...>& entry = slots_.At(i);
            // Held for the call, so the tracked object cannot die under its own slot.
            const std::shared_ptr<void> alive = entry.tracker.lock();
            if (!alive || entry.blocked)
                continue;
            if (entry.callable.empty())
                throw boost::bad_function_call();
            entry.callable(arguments...);
        }
    }

    std::optional<PendingEmissions> pending_;
    SlotList<SlotEntryOf<Args...>> slots_;
    uint64_t nextId_ = 0;
};

template <class>
inline constexpr bool kAlwaysFalse = false;

}  // namespace qx_signal_detail

// A handle on one slot entry: a weak reference to the signal's shared state and the entry's id.
// Destroying, copying or overwriting a handle never disconnects anything.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<qx_signal_detail::SignalInternalsInterface> signal, uint64_t id)
        : signal_(std::move(signal)), id_(id)
    {
    }
    Connection(const Connection&) = default;
    Connection& operator=(const Connection&) = default;
    // Moving transfers the handle; the overwritten connection stays connected.
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;
    ~Connection() = default;

    // [any-thread, its owner's] Expires the entry at once (also for the rest of a running delivery) and
    // empties this handle. Does nothing when the signal or the entry is gone, or when called twice.
    void Disconnect();

    // [any-thread, its owner's] Disconnects the held connection, then takes over the other one.
    void Reassign(Connection&& other);

    // [any-thread, its owner's] True while the signal holds a live entry for this handle.
    bool IsConnected() const;

    uint64_t GetId() const { return id_; }

private:
    friend class ConnectionBlocker;

    // The entry, valid only until the signal's state next changes; null when gone.
    qx_signal_detail::SlotEntry* FindEntry() const;

    std::weak_ptr<qx_signal_detail::SignalInternalsInterface> signal_;
    uint64_t id_ = 0;
};

// Suppresses one slot for its own lifetime, typically while a view writes the parameter it also
// listens to. Blocks nest: only the blocker that set the block lifts it.
class ConnectionBlocker {
public:
    // [any-thread, its owner's]
    explicit ConnectionBlocker(const Connection& connection);
    ~ConnectionBlocker();
    ConnectionBlocker(const ConnectionBlocker&) = delete;
    ConnectionBlocker& operator=(const ConnectionBlocker&) = delete;

private:
    // A copy of the handle, so that reassigning the caller's connection during the block cannot
    // make this blocker unblock a different slot.
    Connection connection_;
    bool setBlock_ = false;
};

namespace qx_signal_detail {

// A connection that disconnects when it is destroyed or overwritten.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : connection_(std::move(connection)) {}  // NOLINT: implicit by design
    ScopedConnection(ScopedConnection&& other) noexcept = default;
    ScopedConnection& operator=(ScopedConnection&& other) noexcept
    {
        if (this != &other)
            connection_.Reassign(std::move(other.connection_));
        return *this;
    }
    ScopedConnection& operator=(Connection&& connection)
    {
        connection_.Reassign(std::move(connection));
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { connection_.Disconnect(); }

    void Disconnect() { connection_.Disconnect(); }
    // Hands the connection back without disconnecting it.
    Connection Release() { return std::move(connection_); }
    const Connection& Get() const { return connection_; }

private:
    Connection connection_;
};

}  // namespace qx_signal_detail

template <class... Args>
class Signal {
public:
    using Internals = qx_signal_detail::SignalInternals<Args...>;
    using Slot = typename Internals::Callable;

    Signal() = default;
    // A copy is another signal: it starts without slots; assignment keeps the target's slots.
    Signal(const Signal&) : Signal() {}
    Signal& operator=(const Signal&) { return *this; }
    ~Signal() = default;

    // [any-thread, its owner's] Connects a callable that dies with the tracker's object. The callable takes
    // the signal's arguments, or none at all (it is then called without them).
    template <class F>
    Connection Connect(const Trackable& tracker, F&& slot) const
    {
        return Add(std::weak_ptr<void>(tracker.GetTrackableInternals()), Adapt(std::forward<F>(slot)));
    }

    // [any-thread, its owner's] Connects a member function of an object that is its own tracker. Bound
    // arguments (a button index, say) come first; the signal's arguments follow when the member
    // takes them and are dropped when it does not.
    template <class C, class M, class... Bound>
    requires std::is_member_function_pointer_v<M> && std::is_base_of_v<Trackable, C> Connection
    Connect(C* object, M method, Bound&&... bound)
    const
    {
        if constexpr (sizeof...(Bound) == 0) {
            // The object and the member alone fit the callable's inline room (an empty tuple of
            // bound arguments would still take a byte and push the slot onto the heap).
            auto call = [object, method](Args... arguments) {
                if constexpr (std::is_invocable_v<M, C*, Args...>)
                    std::invoke(method, object, std::forward<Args>(arguments)...);
                else
                    std::invoke(method, object);
            };
            return Add(std::weak_ptr<void>(object->GetTrackableInternals()), Slot(std::move(call)));
        }
        auto call = [object, method,
                     boundArguments = std::make_tuple(std::forward<Bound>(bound)...)](Args... arguments) {
            std::apply(
                [&](const auto&... fixed) {
                    if constexpr (std::is_invocable_v<M, C*, decltype(fixed)..., Args...>)
                        std::invoke(method, object, fixed..., std::forward<Args>(arguments)...);
                    else
                        std::invoke(method, object, fixed...);
                },
                boundArguments);
        };
        return Add(std::weak_ptr<void>(object->GetTrackableInternals()), Slot(std::move(call)));
    }

    // [any-thread, its owner's] Same as Connect with a tracker; named for callers that keep callables apart.
    template <class F>
    Connection ConnectCallable(const Trackable& tracker, F&& slot) const
    {
        return Connect(tracker, std::forward<F>(slot));
    }

    // [any-thread, its owner's] Connects a callable that dies when the last strong reference to owner goes.
    template <class T, class F>
    Connection ConnectOwned(const std::shared_ptr<T>& owner, F&& slot) const
    {
        // The tracker only watches the control block, so a const owner is tracked as any other.
        return Add(std::weak_ptr<void>(std::const_pointer_cast<std::remove_const_t<T>>(owner)),
                   Adapt(std::forward<F>(slot)));
    }
    template <class T, class F>
    Connection ConnectOwned(const std::weak_ptr<T>& owner, F&& slot) const
    {
        return ConnectOwned(owner.lock(), std::forward<F>(slot));
    }

    // [any-thread, its owner's] Re-emits every emission on target (with target's own queuing rules) for as
    // long as target's shared state lives.
    Connection ConnectToSignal(const Signal& target) const
    {
        Internals* const forwardTo = target.EnsureInternals();
        // The pass holds the tracker (target's state) while the slot runs, so the raw pointer is safe.
        return Add(std::weak_ptr<void>(forwardTo->weak_from_this()),
                   Slot([forwardTo](Args... arguments) { forwardTo->Emit(std::forward<Args>(arguments)...); }));
    }

    // [any-thread, its owner's] A slot may destroy this Signal object; the emission still completes
    // (the state's own Emit holds the state for the whole emission). A signal that nothing ever
    // connected to has no slot to call and no state to make.
    void Emit(Args... arguments) const
    {
        if (Internals* const internals = internals_.load(std::memory_order_acquire))
            internals->Emit(std::forward<Args>(arguments)...);
    }
    void operator()(Args... arguments) const { Emit(std::forward<Args>(arguments)...); }

    // [any-thread, its owner's] The shared state, made now when nothing has connected yet.
    std::shared_ptr<Internals> GetInternals() const { return EnsureInternals()->shared_from_this(); }

private:
    Connection Add(std::weak_ptr<void> tracker, Slot slot) const
    {
        Internals* internals = internals_.load(std::memory_order_acquire);
        uint64_t id = 0;
        if (internals == nullptr) {
            // The first slot goes into the state before the state is published, so that an emitter
            // on another thread finds either no state or one whose slot is complete.
            auto made = std::make_shared<Internals>();
            id = made->AddSlot(std::move(tracker), std::move(slot));
            if (Publish(made, internals))
                return Connection(
                    std::weak_ptr<qx_signal_detail::SignalInternalsInterface>(internals->weak_from_this()), id);
            // Another thread published a state first: the slot is added to that one. Its entry
            // moved into the unpublished state, so its tracker and callable are taken back.
            auto& entry = made->FirstSlot();
            tracker = std::move(entry.tracker);
            slot = std::move(entry.callable);
        }
        id = internals->AddSlot(std::move(tracker), std::move(slot));
        return Connection(std::weak_ptr<qx_signal_detail::SignalInternalsInterface>(internals->weak_from_this()), id);
    }

    Internals* EnsureInternals() const
    {
        Internals* internals = internals_.load(std::memory_order_acquire);
        if (internals == nullptr)
            Publish(std::make_shared<Internals>(), internals);
        return internals;
    }

    // Sets the state once: true when made became it; false when another thread's state was there
    // first. Either way current ends as the published state, which lives as long as the signal.
    bool Publish(std::shared_ptr<Internals> made, Internals*& current) const
    {
        current = nullptr;
        if (!internals_.compare_exchange_strong(current, made.get(), std::memory_order_acq_rel,
                                                std::memory_order_acquire))
            return false;
        current = made.get();
        // Only the thread that published writes the owner, once; only the destructor reads it.
        owner_ = std::move(made);
        return true;
    }

    template <class F>
    static Slot Adapt(F&& slot)
    {
        using Fn = std::remove_cvref_t<F>;
        if constexpr (std::is_invocable_v<Fn&, Args...>) {
            return Slot(std::forward<F>(slot));
        } else if constexpr (std::is_invocable_v<Fn&>) {
            return Slot([call = Fn(std::forward<F>(slot))](Args...) mutable { call(); });
        } else {
            static_assert(qx_signal_detail::kAlwaysFalse<F>, "slot cannot take this signal's arguments");
        }
    }

    // Null until something connects (or asks for the state); set once, then never changed.
    mutable std::atomic<Internals*> internals_{nullptr};
    // Holds the published state for the life of the signal.
    mutable std::shared_ptr<Internals> owner_;
};

namespace qx_signal_detail {

// [any-thread, its owner's] Free-function spellings of the connect forms.
template <class... Args, class F>
Connection ConnectTracked(const Signal<Args...>& signal, const Trackable& tracker, F&& slot)
{
    return signal.Connect(tracker, std::forward<F>(slot));
}

template <class... Args, class M, class C>
requires std::is_member_function_pointer_v<M> Connection ConnectMemberTracked(const Signal<Args...>& signal, M method,
                                                                              C* object)
{
    return signal.Connect(object, method);
}

template <class F, class Tuple, std::size_t... I>
decltype(auto) InvokeWithFirst(F& function, Tuple& arguments, std::index_sequence<I...>)
{
    return function(std::get<I>(arguments)...);
}

}  // namespace qx_signal_detail

// [any-thread, its owner's] Connects a handler that answers whether it handled the emission to a signal whose
// last argument points to that answer (a named command's signal of (invocation&, bool*)). The
// handler takes all the signal's arguments or all but the flag; its result overwrites the flag.
// The slot lives as long as tracker; the connection handle is not returned.
template <class... Args, class F>
void ConnectAdaptedSlot(const Signal<Args...>& signal, const Trackable& tracker, F&& handler)
{
    static_assert(sizeof...(Args) > 0, "the signal's last argument must be a bool*");
    using Flag = std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>;
    static_assert(std::is_same_v<std::remove_cvref_t<Flag>, bool*>, "the signal's last argument must be a bool*");
    using Fn = std::remove_cvref_t<F>;

    signal.ConnectOwned(
        tracker.GetTrackableInternals(), [call = Fn(std::forward<F>(handler))](Args... arguments) mutable {
            auto all = std::forward_as_tuple(arguments...);
            bool handled;
            if constexpr (std::is_invocable_r_v<bool, Fn&, Args&...>)
                handled = call(arguments...);
            else
                handled = qx_signal_detail::InvokeWithFirst(call, all, std::make_index_sequence<sizeof...(Args) - 1>{});
            if (bool* flag = std::get<sizeof...(Args) - 1>(all))
                *flag = handled;
        });
}
