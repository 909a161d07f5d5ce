#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dsp/framework/Element.h"

namespace {

class Host : public DSP::ElementHost {
public:
    bool busy = false;
    DSP::ProcessingLock lock;
    std::vector<DSP::DSPCommand*> tracked;
    int untracks = 0;

    bool IsBusy() override { return busy; }
    DSP::ProcessingLock& GetProcessingLock() override { return lock; }
    void TrackCommand(DSP::Element*, DSP::DSPCommand* command) override { tracked.push_back(command); }
    void UntrackCommand(DSP::Element*, DSP::DSPCommand* command) override
    {
        ++untracks;
        tracked.erase(std::find(tracked.begin(), tracked.end(), command));
    }
    void BeginParamGesture(DSP::Element*, const String&) override {}
    void EndParamGesture(DSP::Element*, const String&) override {}
    void NotifyParamValueChanged(DSP::Element*, const String&) override {}
};

// Notes both steps; `rounds` is how many times Execute keeps it pending.
class Noting : public DSP::DSPCommand {
public:
    Noting(std::string name, std::vector<std::string>& log, int rounds = 0)
        : name_(std::move(name)), log_(log), rounds_(rounds)
    {
    }
    ~Noting() override { log_.push_back(name_ + " deleted"); }
    bool ExecuteLocked() override
    {
        log_.push_back(name_ + " locked");
        return true;
    }
    bool Execute() override
    {
        log_.push_back(name_ + " done");
        return rounds_-- > 0;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    int rounds_;
};

using Log = std::vector<std::string>;

TEST(ElementTest, LockedStepsRunInPostingOrder)
{
    Host host;
    DSP::Element element(&host);
    Log log;
    host.busy = true;
    element.PostCommand(new Noting("a", log));
    EXPECT_TRUE(log.empty()) << "a busy host only queues";
    host.busy = false;
    element.PostCommand(new Noting("b", log));
    // b got the lock and flushed a's locked step first; b completed at once, a waits for a drain.
    EXPECT_EQ(log, (Log{"a locked", "b locked", "b done", "b deleted"}));
    element.DrainCommands();
    EXPECT_EQ(log, (Log{"a locked", "b locked", "b done", "b deleted", "a done", "a deleted"}));
    EXPECT_TRUE(host.tracked.empty());
    EXPECT_EQ(host.untracks, 2);
}

TEST(ElementTest, PendingCommandCirculatesAndCancelledOneIsDroppedUnrun)
{
    Host host;
    DSP::Element element(&host);
    Log log;
    host.busy = true;
    element.PostCommand(new Noting("shuttle", log, 1));
    auto* cancelled = new Noting("cancelled", log);
    element.PostCommand(cancelled);
    for (int block = 0; block < 2; ++block) {
        {
            std::lock_guard<DSP::ProcessingLock> lock(host.lock);
            element.FlushCommands();
        }
        if (block == 0)
            cancelled->Cancel();
        element.DrainCommands();
    }
    EXPECT_EQ(log, (Log{"shuttle locked", "cancelled locked", "shuttle done", "cancelled deleted", "shuttle locked",
                        "shuttle done", "shuttle deleted"}));
    EXPECT_TRUE(host.tracked.empty());
}

TEST(ElementTest, DestroyingTheElementDeletesQueuedCommandsUnrun)
{
    Host host;
    Log log;
    {
        DSP::Element element(&host);
        host.busy = true;
        element.PostCommand(new Noting("queued", log));
        element.PostCommand(new Noting("flushed", log));
        std::lock_guard<DSP::ProcessingLock> lock(host.lock);
        element.FlushCommands();
        element.PostCommand(new Noting("late", log));
    }
    EXPECT_EQ(log, (Log{"queued locked", "flushed locked", "late deleted", "queued deleted", "flushed deleted"}));
    EXPECT_TRUE(host.tracked.empty());
}

}  // namespace
