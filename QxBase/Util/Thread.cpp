#include "QxBase/Util/Thread.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <chrono>
#include <string>

#include "QxBase/Util/DynamicLibrary.h"

namespace Util {
namespace {

// Linux schedules ordinary threads by nice value (19 lowest, -20 highest). Raising a thread above
// its creator needs privileges, which a plug-in never has; the request then fails and the thread
// keeps what it inherited, as it should.
int NiceFor(int32_t level)
{
    switch (level) {
    case Thread::kLevelIdle: return 19;
    case Thread::kLevelLowest: return 10;
    case Thread::kLevelBelowNormal: return 5;
    case Thread::kLevelAboveNormal: return -5;
    case Thread::kLevelHighest: return -10;
    case Thread::kLevelTimeCritical: return -20;
    default: return 0;
    }
}

// Registration goes through the multimedia scheduler's library, which this platform lacks
// (LoadAvrt gives null): nothing is registered, so nothing is claimed.
bool JoinMultimediaClass(const char* /*taskName*/) { return false; }

// COM does not exist here; the option is kept so that threads say what they would need.
bool InitialiseCom() { return false; }
void UninitialiseCom() {}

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

// A killed thread's frames are abandoned without the address sanitizer seeing them return, and
// their guard zones would stay marked on the stack that the thread's last steps still use.
void ForgetAbandonedFrames()
{
#if defined(__SANITIZE_ADDRESS__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* lowest = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &lowest, &size) == 0) {
        char here = 0;
        auto* const bottom = static_cast<char*>(lowest);
        __asan_unpoison_memory_region(bottom, static_cast<std::size_t>(&here - bottom));
    }
    pthread_attr_destroy(&attributes);
#endif
}

}  // namespace

Thread::Thread(const String& name, Priority priority, bool initialiseCom)
    : name_(name),
      priority_(priority),
      lock_(std::make_unique<Atomic::CriticalSection>(String("%1 critical section").Arg(name))),
      initialiseCom_(initialiseCom)
{
    LoadAvrt();
}

Thread::~Thread()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    if (IsRunning())
        Terminate();
    ReleaseHandle();
}

int32_t Thread::LevelFor(Priority priority)
{
    switch (priority) {
    case Priority::Idle: return kLevelIdle;
    case Priority::Lowest: return kLevelLowest;
    case Priority::BelowNormal: return kLevelBelowNormal;
    case Priority::Normal: return kLevelNormal;
    case Priority::AboveNormal: return kLevelAboveNormal;
    case Priority::Highest: return kLevelHighest;
    case Priority::TimeCritical: return kLevelTimeCritical;
    case Priority::MultimediaClass: return kLevelTimeCritical;
    }
    return kLevelNormal;
}

void Thread::Start()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    const State state = state_.load();
    if (state == State::Finished)
        ReleaseHandle();
    else if (state == State::Starting || state == State::Running)
        Wait();

    terminating_.store(false);
    state_.store(State::Starting);
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &Thread::StartRoutine, this) != 0) {
        state_.store(State::Inactive);
        return;
    }
    handle_ = thread;
}

bool Thread::IsRunning()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    switch (state_.load()) {
    case State::Starting:
    case State::Running:
        return true;
    case State::Finished:
        ReleaseHandle();
        state_.store(State::Inactive);
        return false;
    case State::Inactive:
        break;
    }
    return false;
}

bool Thread::Wait(std::optional<uint32_t> timeoutMs)
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    const State state = state_.load();
    if (state == State::Inactive)
        return true;
    if (state != State::Finished) {
        std::unique_lock done(doneMutex_);
        const auto finished = [this] { return state_.load() == State::Finished; };
        if (!timeoutMs)
            done_.wait(done, finished);
        else if (!done_.wait_for(done, std::chrono::milliseconds(*timeoutMs), finished))
            return false;
    }
    ReleaseHandle();
    state_.store(State::Inactive);
    return true;
}

void Thread::Terminate()
{
    const Atomic::CriticalSection::ScopedLock lock(*lock_);
    const State state = state_.load();
    if (state == State::Inactive)
        return;
    if (state != State::Finished && handle_) {
        terminating_.store(true);
        pthread_cancel(*handle_);
    }
    ReleaseHandle();
    state_.store(State::Inactive);
}

void Thread::ReleaseHandle()
{
    if (!handle_)
        return;
    pthread_join(*handle_, nullptr);
    handle_.reset();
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

void Thread::ApplyPriority()
{
    if (priority_ == Priority::MultimediaClass && JoinMultimediaClass("Pro Audio"))
        return;
    // A refused request leaves the inherited priority; no thread fails over its priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceFor(LevelFor(priority_)));
}

void* Thread::StartRoutine(void* argument)
{
    if (argument == nullptr)
        return reinterpret_cast<void*>(1);
    auto* self = static_cast<Thread*>(argument);

    // Only the body may be killed; the bookkeeping around it always completes.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    self->ApplyPriority();
    if (!self->name_.IsEmpty())
        SetOSThreadName(self->name_);
    const bool comInitialised = self->initialiseCom_ && InitialiseCom();

    self->state_.store(State::Running);
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    // Terminate unwinds the thread through the body, and that must go on. No other exception may
    // end a thread: the step is over either way, and the run goes on as usual.
    const auto guarded = [self](auto&& step) {
        try {
            step();
        } catch (...) {
            if (self->terminating_.load()) {
                ForgetAbandonedFrames();
                throw;
            }
        }
    };
    guarded([self] { self->Run(); });
    if (comInitialised)
        UninitialiseCom();
    guarded([self] { self->OnFinished(); });
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);

    {
        const std::lock_guard done(self->doneMutex_);
        self->state_.store(State::Finished);
    }
    // The object lives until the thread is joined, which waits for this routine to return.
    self->done_.notify_all();
    return nullptr;
}

FunctionThread::FunctionThread(const String& name, Priority priority, std::function<void()> body)
    : Thread(name, priority), body_(std::move(body))
{
}

FunctionThread::~FunctionThread()
{
    // The body must not outlive its callable: end a still-running thread before body_ goes.
    if (IsRunning())
        Terminate();
}

void FunctionThread::Run() { body_(); }

}  // namespace Util
