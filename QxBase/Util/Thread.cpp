#include "QxBase/Util/Thread.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "QxBase/Util/DynamicLibrary.h"

namespace Util {
namespace {

// Linux schedules ordinary threads by nice value (19 lowest, -20 highest). Raising a thread above
// its creator needs privileges, which a plug-in never has; the request then fails and the thread
// keeps what it inherited, as it should.
int NiceFor(int32_t level)
{
    switch (level) {
    case Thread::kLevelIdle:
        return 19;
    case Thread::kLevelLowest:
        return 10;
    case Thread::kLevelBelowNormal:
        return 5;
    case Thread::kLevelAboveNormal:
        return -5;
    case Thread::kLevelHighest:
        return -10;
    case Thread::kLevelTimeCritical:
        return -20;
    default:
        return 0;
    }
}

// Registration goes through the multimedia scheduler's library, which this platform lacks
// (LoadAvrt gives null): nothing is registered, so nothing is claimed.
bool JoinMultimediaClass(const char* /*taskName*/)
{
    return false;
}

// COM does not exist here; the option is kept so that threads say what they would need.
bool InitialiseCom()
{
    return false;
}
void UninitialiseCom()
{
}

// The longest prefix of at most 15 bytes that does not end inside a UTF-8 sequence.
std::string SystemThreadName(const String& name)
{
    constexpr uint32_t kMaxBytes = 15;  // the kernel's 16 bytes include the NUL
    const char* text = name.CString();
    uint32_t length = name.Length();
    if (length > kMaxBytes) {
        length = kMaxBytes;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    return std::string(text, length);
}

}  // namespace

// What one run shares with its thread. The thread holds it until its routine returns, so a run
// that was let go never reaches into an object that may be gone: it reaches its owner only while
// `owner` is set, under `mutex`.
struct Thread::Run_ {
    String name;
    Priority priority;
    bool initialiseCom;
    std::function<void()> body;  // self-contained; empty: the owner's Run

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    Thread* owner = nullptr;  // null once the owner has let go of the run
    bool finished = false;
};

namespace {

// The run whose thread this is; null on threads of others.
thread_local Thread::Run_* currentRun = nullptr;

void ReportLetGo(const String& name, uint32_t graceMs)
{
    std::fprintf(stderr, "Util::Thread: \"%s\" did not stop within %u ms; it is left to finish on its own\n",
                 name.CString(), graceMs);
}

}  // namespace

// Every thread that was let go, kept until it has ended. Its destruction, when the library
// unloads (or the process ends), waits for each of them, so that no thread runs on in code that
// is gone.
class ThreadsLetGo {
public:
    static ThreadsLetGo& Instance()
    {
        static ThreadsLetGo instance;
        return instance;
    }

    ~ThreadsLetGo()
    {
        std::vector<Entry> entries;
        {
            const std::lock_guard lock(mutex_);
            entries.swap(entries_);
        }
        for (Entry& entry : entries) {
            if (!IsFinished(*entry.run))
                std::fprintf(stderr, "Util::Thread: waiting for \"%s\" to end before the library unloads\n",
                             entry.run->name.CString());
            pthread_join(entry.handle, nullptr);
            entry.object.reset();
        }
    }

    void Adopt(pthread_t handle, std::shared_ptr<Thread::Run_> run, std::unique_ptr<Thread> object)
    {
        std::vector<Entry> ended;
        {
            const std::lock_guard lock(mutex_);
            entries_.push_back(Entry{handle, std::move(run), std::move(object)});
            ended = TakeEndedLocked();
        }
        Release(ended);
    }

    bool WaitAll(std::optional<uint32_t> timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
        for (;;) {
            std::vector<Entry> ended;
            bool none = false;
            {
                const std::lock_guard lock(mutex_);
                ended = TakeEndedLocked();
                none = entries_.empty();
            }
            Release(ended);
            if (none)
                return true;
            if (timeoutMs && std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    uint32_t CountRunning()
    {
        const std::lock_guard lock(mutex_);
        uint32_t count = 0;
        for (const Entry& entry : entries_)
            count += IsFinished(*entry.run) ? 0 : 1;
        return count;
    }

private:
    struct Entry {
        pthread_t handle;
        std::shared_ptr<Thread::Run_> run;
        // Set when a whole thread object was handed over.
        std::unique_ptr<Thread> object;
    };

    static bool IsFinished(Thread::Run_& run)
    {
        const std::lock_guard lock(run.mutex);
        return run.finished;
    }

    std::vector<Entry> TakeEndedLocked()
    {
        std::vector<Entry> ended;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (IsFinished(*it->run)) {
                ended.push_back(std::move(*it));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        return ended;
    }

    // Outside the lock: a handed-over object's destructor may take its time.
    static void Release(std::vector<Entry>& ended)
    {
        for (Entry& entry : ended) {
            pthread_join(entry.handle, nullptr);
            entry.object.reset();
        }
    }

    std::mutex mutex_;
    std::vector<Entry> entries_;
};

Thread::Thread(const String& name, Priority priority, bool initialiseCom)
    : name_(name), priority_(priority),
      lock_(std::make_unique<Atomic::CriticalSection>(String("%1 critical section").Arg(name))),
      initialiseCom_(initialiseCom)
{
    LoadAvrt();
}

Thread::~Thread()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    if (run_)
        Terminate();
    // A body that runs in this object must end before the object's memory goes.
    for (const auto& run : runsLetGo_) {
        std::unique_lock ended(run->mutex);
        if (!run->finished)
            std::fprintf(stderr, "Util::Thread: waiting for \"%s\" to end before its object goes\n", name_.CString());
        run->ended.wait(ended, [&run] { return run->finished; });
    }
}

int32_t Thread::LevelFor(Priority priority)
{
    switch (priority) {
    case Priority::Idle:
        return kLevelIdle;
    case Priority::Lowest:
        return kLevelLowest;
    case Priority::BelowNormal:
        return kLevelBelowNormal;
    case Priority::Normal:
        return kLevelNormal;
    case Priority::AboveNormal:
        return kLevelAboveNormal;
    case Priority::Highest:
        return kLevelHighest;
    case Priority::TimeCritical:
        return kLevelTimeCritical;
    case Priority::MultimediaClass:
        return kLevelTimeCritical;
    }
    return kLevelNormal;
}

void Thread::Start()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    if (run_)
        WaitLocked(std::nullopt);

    auto run = std::make_shared<Run_>();
    run->name = name_;
    run->priority = priority_;
    run->initialiseCom = initialiseCom_;
    run->body = SelfContainedBody();
    run->owner = this;

    state_.store(State::Starting);
    auto* handover = new std::shared_ptr<Run_>(run);
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &Thread::StartRoutine, handover) != 0) {
        delete handover;
        state_.store(State::Inactive);
        return;
    }
    handle_ = thread;
    run_ = std::move(run);
}

bool Thread::IsRunning()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    if (!run_)
        return false;
    if (state_.load() == State::Finished) {
        WaitLocked(std::nullopt);
        return false;
    }
    return true;
}

bool Thread::Wait(std::optional<uint32_t> timeoutMs)
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    return WaitLocked(timeoutMs);
}

bool Thread::WaitLocked(std::optional<uint32_t> timeoutMs)
{
    if (!run_)
        return true;
    {
        std::unique_lock ended(run_->mutex);
        const auto finished = [this] { return run_->finished; };
        if (!timeoutMs)
            run_->ended.wait(ended, finished);
        else if (!run_->ended.wait_for(ended, std::chrono::milliseconds(*timeoutMs), finished))
            return false;
    }
    // The routine has only its return left: the join is immediate.
    pthread_join(*handle_, nullptr);
    handle_.reset();
    run_.reset();
    state_.store(State::Inactive);
    return true;
}

void Thread::RequestStop()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    if (run_)
        run_->stop.store(true);
}

bool Thread::StopRequested()
{
    return currentRun != nullptr && currentRun->stop.load();
}

void Thread::Terminate(uint32_t graceMs)
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    if (!run_)
        return;
    run_->stop.store(true);
    if (WaitLocked(graceMs))
        return;
    ReportLetGo(name_, graceMs);
    AbandonLocked();
}

void Thread::AbandonLocked()
{
    {
        const std::lock_guard ended(run_->mutex);
        run_->owner = nullptr;
    }
    if (!run_->body)
        runsLetGo_.push_back(run_);
    ThreadsLetGo::Instance().Adopt(*handle_, std::move(run_), nullptr);
    handle_.reset();
    run_.reset();
    state_.store(State::Inactive);
}

void Thread::LetGo(std::unique_ptr<Thread> thread)
{
    if (!thread)
        return;
    // The caller hands over its only reference, so nobody else can be inside the object.
    std::optional<pthread_t> handle;
    std::shared_ptr<Run_> run;
    {
        const Atomic::CriticalSection::ScopedLock lock(*thread->lock_);
        if (!thread->run_ || thread->WaitLocked(0))
            return;  // ended already: the object goes here
        // The object is now the run's owner only: the registry joins the thread and then
        // destroys the object, whose destructor finds no run of its own left.
        handle = thread->handle_;
        run = std::move(thread->run_);
        thread->handle_.reset();
    }
    ThreadsLetGo::Instance().Adopt(*handle, std::move(run), std::move(thread));
}

bool Thread::WaitForThreadsLetGo(std::optional<uint32_t> timeoutMs)
{
    return ThreadsLetGo::Instance().WaitAll(timeoutMs);
}

uint32_t Thread::CountThreadsLetGo()
{
    return ThreadsLetGo::Instance().CountRunning();
}

void Thread::SetOSThreadName(const String& name, std::optional<uint32_t> threadId)
{
    const std::string text = SystemThreadName(name);
    if (!threadId || *threadId == static_cast<uint32_t>(gettid())) {
        pthread_setname_np(pthread_self(), text.c_str());
        return;
    }
    // Another thread of this process: the kernel takes its name from this file.
    const std::string file = "/proc/self/task/" + std::to_string(*threadId) + "/comm";
    const int descriptor = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(descriptor, text.data(), text.size());
    close(descriptor);
}

void* Thread::StartRoutine(void* argument)
{
    if (argument == nullptr)
        return reinterpret_cast<void*>(1);
    std::shared_ptr<Run_> run = std::move(*static_cast<std::shared_ptr<Run_>*>(argument));
    delete static_cast<std::shared_ptr<Run_>*>(argument);
    currentRun = run.get();

    if (!(run->priority == Priority::MultimediaClass && JoinMultimediaClass("Pro Audio"))) {
        // A refused request leaves the inherited priority; no thread fails over its priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceFor(LevelFor(run->priority)));
    }
    if (!run->name.IsEmpty())
        SetOSThreadName(run->name);
    const bool comInitialised = run->initialiseCom && InitialiseCom();

    // The owner is reached only while it holds on to the run; the body of an overridden Run is
    // the one exception, which the owner's destructor waits for.
    Thread* owner = nullptr;
    {
        const std::lock_guard lock(run->mutex);
        owner = run->owner;
        if (owner != nullptr)
            owner->state_.store(State::Running);
    }
    // No exception may end a thread: the step is over either way, and the run goes on as usual.
    const auto guarded = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    if (run->body)
        guarded(run->body);
    else if (owner != nullptr)
        guarded([owner] { owner->Run(); });
    if (comInitialised)
        UninitialiseCom();

    {
        const std::lock_guard lock(run->mutex);
        if (run->owner != nullptr) {
            guarded([&run] { run->owner->OnFinished(); });
            run->owner->state_.store(State::Finished);
        }
        run->finished = true;
        // Notified under the lock: a waiter that wakes may release the run at once.
        run->ended.notify_all();
    }
    currentRun = nullptr;
    return nullptr;
}

FunctionThread::FunctionThread(const String& name, Priority priority, std::function<void()> body)
    : Thread(name, priority), body_(std::move(body))
{
}

FunctionThread::~FunctionThread()
{
    // The run owns its own copy of the body, so a body that does not stop is simply let go.
    Terminate();
}

void FunctionThread::Run()
{
    body_();
}

}  // namespace Util
