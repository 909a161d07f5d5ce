/*
 * Moves a pulse timer through its cycle with a hand-set clock and checks what its clients are
 * told. The expected cycle is 500 ms apiece of phase 1 opaque, phase 2 fading out, phase 3 clear
 * and phase 4 fading in. Run sets the clock and then ticks the frame's animator, which drives the
 * timer; the timer calls back into Client, which logs the pulses for the tests to compare with the
 * timer's own getters.
 */
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/TickCount.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/WindowAnimator.h"

namespace UI {
namespace {

struct Pulse {
    int state;
    int alpha;
    bool operator==(const Pulse&) const = default;
};

class Client : public PulseOverlayTimerClient {
public:
    void OnPulse(int state, uint8_t alpha) override { pulses.push_back({state, alpha}); }
    void OnPulseTimerDestroyed(PulseOverlayTimer* timer) override { gone.push_back(timer); }
    // The pair -1, -1 stands for nothing heard yet and equals no pulse the tests expect.
    Pulse Last() const { return pulses.empty() ? Pulse{-1, -1} : pulses.back(); }
    std::vector<Pulse> pulses;
    std::vector<PulseOverlayTimer*> gone;
};

struct PulseTimer : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    TestSupport::ManualTickCount clock{1000};
    // Declared after clock, so it is destroyed first and never outlives the clock it refers to.
    Win::ScopedTickClock installed{clock};
    PulseOverlayTimer* timer = new PulseOverlayTimer(&f.frame, nullptr, "MainPluginWindow Pulse Overlay Timer");
    uint32_t elapsed = 0;

    // Moves the animator's clock in steps of at most 50 ms.
    void Run(uint32_t milliseconds)
    {
        // The last step takes the remainder: 120 ms would run as 50, 50 and 20. elapsed carries
        // over between calls, so successive runs add up on one time line.
        for (uint32_t done = 0; done < milliseconds;) {
            const uint32_t step = std::min<uint32_t>(50, milliseconds - done);
            done += step;
            elapsed += step;
            // The clock has to move before the tick, or the animator would still see the previous
            // time.
            clock.Set(1000 + elapsed);
            f.frame.GetWindowAnimator().Tick();
        }
    }
};

TEST_F(PulseTimer, EachPhaseLastsHalfASecondAndACycleTwo)
{
    Client client;
    timer->AddClient(&client, false);
    EXPECT_EQ(timer->GetPhase(), 1);
    struct Step {
        uint32_t after;
        int phase;
        int alpha;
    };
    // The running totals are 450, 500, 750, 1000, 1500, 1750, 2000 and 2500 ms. Half way through a
    // fade the alpha is 127.5, expected as 128.
    const Step steps[] = {
        {450, 1, 255}, {50, 2, 255},  {250, 2, 128}, {250, 3, 0},
        {500, 4, 0},   {250, 4, 128}, {250, 1, 255}, {500, 2, 255},
    };
    for (const Step& step : steps) {
        Run(step.after);
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(timer->GetPhase(), step.phase);
        EXPECT_EQ(timer->GetOverlayAlpha(&client), step.alpha);
        EXPECT_EQ(client.Last(), (Pulse{step.phase, step.alpha}));
    }
}

TEST_F(PulseTimer, TheFirstClientMayStartClear)
{
    Client client;
    timer->AddClient(&client, true);
    EXPECT_EQ(timer->GetPhase(), 3);
    // The pulse is already there before the first tick, so AddClient itself reports the starting
    // state.
    EXPECT_EQ(client.Last(), (Pulse{3, 0}));
    Run(500);
    EXPECT_EQ(timer->GetPhase(), 4);
}

TEST_F(PulseTimer, AddingAClientTwiceKeepsOneEntryAndTheCycle)
{
    Client client;
    timer->AddClient(&client, false);
    Run(600);
    ASSERT_EQ(timer->GetPhase(), 2);
    timer->AddClient(&client, true);
    EXPECT_EQ(timer->GetClientCount(), 1u);
    EXPECT_EQ(timer->GetPhase(), 2);
    EXPECT_EQ(timer->GetPulseState(&client), 2) << "not made late by the second add";
}

TEST_F(PulseTimer, RemovingTheLastClientDuringAFadeStopsIt)
{
    Client client;
    timer->AddClient(&client, false);
    // 750 ms is the middle of the fade-out, where the alpha is about 128, so the zeros below come
    // from the removal.
    Run(750);
    ASSERT_EQ(timer->GetPhase(), 2);
    timer->RemoveClient(&client);
    EXPECT_EQ(timer->GetPhase(), 0);
    EXPECT_EQ(timer->GetOverlayAlpha(&client), 0);
    EXPECT_EQ(timer->GetPulseState(&client), 0);
    // Counted after the removal, so that a pulse sent by RemoveClient itself would not matter.
    const std::size_t heard = client.pulses.size();
    Run(2000);
    EXPECT_EQ(timer->GetPhase(), 0) << "the cancelled phase does not start the next";
    EXPECT_EQ(client.pulses.size(), heard);
    EXPECT_EQ(f.frame.GetWindowAnimator().GetAnimationCount(), 0u);
}

TEST_F(PulseTimer, ALateClientShowsOpaqueUntilTheNextFadeOut)
{
    Client first;
    Client late;
    timer->AddClient(&first, false);
    // 1100 ms falls in the clear phase, 1000 to 1500. The runs below reach 1750, in the fade-in,
    // and 2500, where the next fade-out begins.
    Run(1100);
    ASSERT_EQ(timer->GetPhase(), 3);
    timer->AddClient(&late, false);
    EXPECT_EQ(timer->GetPulseState(&late), 1);
    EXPECT_EQ(timer->GetOverlayAlpha(&late), 255);
    Run(650);
    ASSERT_EQ(timer->GetPhase(), 4);
    EXPECT_EQ(late.Last(), (Pulse{1, 255}));
    EXPECT_EQ(first.Last().state, 4);
    Run(750);
    ASSERT_EQ(timer->GetPhase(), 2);
    EXPECT_EQ(timer->GetPulseState(&late), 2);
    EXPECT_EQ(late.Last(), first.Last()) << "in step from the fade-out on";
}

// Whichever side goes first, the other is left with no pointer to it.
TEST_F(PulseTimer, AClientAndItsTimerMayGoInEitherOrder)
{
    auto client = std::make_unique<Client>();
    Client other;
    timer->AddClient(client.get(), false);
    timer->AddClient(&other, false);
    client.reset();
    EXPECT_EQ(timer->GetClientCount(), 1u);
    // The timer still pulses here, so an entry left for the destroyed client would be called.
    Run(600);
    EXPECT_EQ(other.Last().state, 2);

    // The member is nulled along with the delete, so the fixture keeps no dangling pointer.
    delete std::exchange(timer, nullptr);
    EXPECT_EQ(other.gone.size(), 1u);
    Run(2000);
    // `other` leaves no timer behind when it goes at the end of the test.
}

}  // namespace
}  // namespace UI
