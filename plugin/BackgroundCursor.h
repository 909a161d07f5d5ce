#pragma once

#include <cstdint>

// Paces the zero-frame calls that keep elements outside the running chain applying their
// commands: over any run of blocks each element is visited about once per kFramesPerVisit frames,
// round robin in element-map order, whatever the block size.
class BackgroundCursor {
public:
    static constexpr int64_t kFramesPerVisit = 81920;

    // The elements to visit for one block: `count` of them in map order from index `first`,
    // wrapping from the last to the first. count 0: none.
    struct Visit {
        int first = 0;
        int count = 0;
    };

    // [processing-thread] The visit for a block of `frames` over `elementCount` elements; moves the
    // cursor on. Never allocates.
    Visit Advance(int elementCount, uint32_t frames);
    // [processing-thread] Advance when it would answer no visit without looking at the elements (a
    // small block that the budget still covers): true then, with the budget moved on as Advance
    // moves it. False, and nothing changed, when a visit may be due.
    bool PassWithoutVisit(int elementCount, uint32_t frames);

    int Position() const { return position_; }
    int Budget() const { return budget_; }

private:
    Visit RoundRobin(int elementCount, int count);

    int position_ = 0;
    // Frames still to go before the next single visit of a small block.
    int budget_ = 0;
};
