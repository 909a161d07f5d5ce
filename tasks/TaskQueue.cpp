#include "tasks/TaskQueue.h"

#include <functional>
#include <utility>

#include "platform/system/ThreadPool.h"

namespace Util {

struct TaskQueue::Environment {
    Win::ThreadPoolCleanupGroup group;
};

TaskQueue::TaskQueue(bool usePool) : usePool_(usePool)
{
}

TaskQueue::~TaskQueue()
{
    if (Environment* const environment = environment_.load()) {
        environment->group.CloseMembers(true);
        delete environment;
    }
}

TaskQueue::Environment& TaskQueue::GetEnvironment()
{
    Environment* current = environment_.load();
    if (current != nullptr)
        return *current;
    auto* made = new Environment;
    if (environment_.compare_exchange_strong(current, made))
        return *made;
    delete made;  // another thread installed one first; ours has no members yet
    return *current;
}

void TaskQueue::Submit(boost::function<void()> callable)
{
    // An empty callable would only fail on a pool thread, where nobody could be told.
    if (usePool_ && !callable.empty()) {
        std::function<void()> work = [callable]() { callable(); };
        if (GetEnvironment().group.Submit(std::move(work)))
            return;
    }
    callable();
}

void TaskQueue::WaitForSubmitted()
{
    if (Environment* const environment = environment_.load())
        environment->group.CloseMembers(false);
}

}  // namespace Util
