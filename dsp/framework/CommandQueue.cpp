/*
 * Takes a free slot first and adds a block only when there is none; the probe's flag, shared by
 * all queues, blocks just that growth.
 */
#include "dsp/framework/CommandQueue.h"

#include <atomic>

namespace DSP {
namespace {
std::atomic<bool> g_growthRefused{false};
}  // namespace

bool CommandQueue::Push(DSPCommand* command)
{
    if (queue_.try_enqueue(command))
        return true;
    if (g_growthRefused.load(std::memory_order_relaxed))
        return false;
    return queue_.enqueue(command);
}

namespace CommandQueueProbe {
void SetGrowthRefused(bool refused)
{
    g_growthRefused.store(refused, std::memory_order_relaxed);
}
}  // namespace CommandQueueProbe

}  // namespace DSP
