/*
 * Checks the fixed-size, move-only holder that carries one callable without using the heap. The
 * static assertions settle at compile time which callables it accepts: up to 512 bytes of state,
 * and a move that cannot throw. The tests then follow held callables through moves, calls and
 * resets, using reference counts, a destruction counter and an allocation counter to show that
 * nothing is copied, destroyed twice or allocated.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "QxBase/OperationChain/TypeErasedFixedSizeContainer.h"
#include "tests/support/AllocationCounter.h"

namespace OperationChain {
namespace {

// A callable with exactly N bytes of captured state.
template <std::size_t N>
struct Payload {
    std::array<unsigned char, N> bytes{};
    // Must be set before the call, which adds every byte to the target.
    int* sum = nullptr;
    void operator()()
    {
        for (unsigned char b : bytes)
            *sum += b;
    }
};
// Without a pointer member there is no padding, so the size is exactly N, even for an odd N such
// as 513.
template <std::size_t N>
struct Bytes {
    std::array<unsigned char, N> bytes{};
    void operator()() {}
};

// Turns a refused Emplace into false instead of a compile error, so the refusal can itself be
// asserted.
template <class F>
constexpr bool kEmplaceable = requires(WorkItem item, F f)
{
    item.Emplace(std::move(f));
};

// Pins the sizes first, so the next two lines really test both sides of the limit.
static_assert(sizeof(Bytes<512>) == 512 && sizeof(Bytes<513>) == 513);
static_assert(std::is_constructible_v<WorkItem, Bytes<512>> && kEmplaceable<Bytes<512>>);
static_assert(!std::is_constructible_v<WorkItem, Bytes<513>> && !kEmplaceable<Bytes<513>>);
// A move that could throw would leave a half moved item in a queue slot.
struct ThrowingMove {
    ThrowingMove() = default;
    ThrowingMove(ThrowingMove&&) noexcept(false) {}
    void operator()() {}
};
// The type is tiny and callable, so its throwing move is what rules it out.
static_assert(!std::is_constructible_v<WorkItem, ThrowingMove>);
static_assert(!std::is_copy_constructible_v<WorkItem> && !std::is_copy_assignable_v<WorkItem>);

// Counts destructions of objects that still own their state, so moved-from shells do not count.
struct Tracked {
    int* destroyed;
    int* calls;
    bool owner = true;
    Tracked(int* d, int* c) : destroyed(d), calls(c) {}
    // Has to be noexcept, or WorkItem would refuse the type. Declaring it also removes the copy
    // constructor, so a copy would not compile.
    Tracked(Tracked&& other) noexcept : destroyed(other.destroyed), calls(other.calls) { other.owner = false; }
    ~Tracked()
    {
        if (owner)
            ++*destroyed;
    }
    void operator()() { ++*calls; }
};

TEST(WorkItemTest, HoldsCallableWithFullCapacityOfCapturedState)
{
    int sum = 0;
    Payload<504> payload;  // with the sum pointer: 512 bytes of state
    static_assert(sizeof(payload) == 512);
    payload.bytes.fill(1);
    payload.sum = &sum;
    WorkItem item(std::move(payload));
    // The 504 bytes set to 1 add up to 504 after two moves, so state lost on the way would change
    // the sum.
    WorkItem moved(std::move(item));
    moved();
    EXPECT_EQ(sum, 504);
}

TEST(WorkItemTest, MoveTransfersCapturedObjectsWithoutCopying)
{
    auto shared = std::make_shared<int>(7);
    int seen = 0;
    // Yields 7 + 2 = 9 when called: the value plus two owners, the test's pointer and the captured
    // one.
    WorkItem first([shared, &seen] { seen = *shared + static_cast<int>(shared.use_count()); });
    ASSERT_EQ(shared.use_count(), 2);

    WorkItem second(std::move(first));
    WorkItem third;
    third = std::move(second);
    EXPECT_EQ(shared.use_count(), 2) << "a move copied the captured shared_ptr";
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(second.UsedBytes(), 0u);

    third();
    EXPECT_EQ(seen, 9);
    // Resetting destroys the captured pointer, which leaves the test as sole owner.
    third.Reset();
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(WorkItemTest, HoldsMoveOnlyCallable)
{
    auto owned = std::make_unique<int>(3);
    int seen = 0;
    // The lambda owns a unique_ptr and cannot be copied, so this compiles just because the holder
    // moves.
    WorkItem item([owned = std::move(owned), &seen] { seen = *owned; });
    WorkItem moved(std::move(item));
    moved();
    EXPECT_EQ(seen, 3);
}

TEST(WorkItemTest, EveryHeldCallableIsDestroyedExactlyOnce)
{
    int destroyed = 0;
    int calls = 0;
    {
        WorkItem empty;
        empty.Reset();  // nothing held: nothing happens
        EXPECT_TRUE(empty.IsEmpty());

        // The temporary gives up ownership when moved in, so its own destruction is not counted.
        WorkItem item(Tracked(&destroyed, &calls));
        WorkItem self(Tracked(&destroyed, &calls));
        WorkItem& alias = self;
        self = std::move(alias);  // moving into itself changes nothing
        EXPECT_FALSE(self.IsEmpty());
        EXPECT_EQ(destroyed, 0);

        self = std::move(item);  // the destination's own callable goes first
        EXPECT_EQ(destroyed, 1);
        self();
        EXPECT_EQ(calls, 1);

        self = std::move(empty);  // moving from an empty item empties the destination
        EXPECT_TRUE(self.IsEmpty());
        EXPECT_EQ(destroyed, 2);
        // The item is already empty, so a further reset must not destroy anything again.
        self.Reset();
        EXPECT_EQ(destroyed, 2);

        // Destroyed by the end of the scope, which brings the count to three for three callables
        // created.
        WorkItem kept(Tracked(&destroyed, &calls));
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(WorkItemTest, TargetAnswersOnlyForTheHeldType)
{
    int destroyed = 0;
    int calls = 0;
    WorkItem item(Tracked(&destroyed, &calls));
    ASSERT_NE(item.Target<Tracked>(), nullptr);
    // Reads a field through the returned pointer to show that it leads to the stored object.
    EXPECT_EQ(item.Target<Tracked>()->calls, &calls);
    EXPECT_EQ(item.Target<Bytes<8>>(), nullptr);
    item.Reset();
    EXPECT_EQ(item.Target<Tracked>(), nullptr);
}

TEST(WorkItemTest, EmplaceMoveInvokeAndResetDoNotAllocate)
{
    auto shared = std::make_shared<int>(1);
    int calls = 0;
    // Starts after the shared integer is made. The inner scope closes before the count is read, so
    // destruction is covered too.
    TestSupport::AllocationCounter counter;
    {
        WorkItem item([shared, &calls] { calls += *shared; });
        WorkItem moved(std::move(item));
        moved();
        moved.Reset();
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace OperationChain
