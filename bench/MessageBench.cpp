/*
 * Times four loops that each push kMessages messages to the handler Count and stop once they have
 * gone through. Two go through the window's own queue and two through PlainQueue, whose messages
 * are handed to Count by a direct call. All four share the global counter, which is set to zero at
 * the start of each iteration and then raised by Count on the pumping thread, so in the threaded
 * runs it needs no lock. The window must outlive the posting and the pumping, so it is destroyed
 * after the timed loop.
 */
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/win/Window.h"

// What the window system costs per message: 100,000 messages posted to a hidden window and pumped
// through its procedure, on one thread (post them all, then pump) and across two (a second thread
// posts while the window's thread pumps). The reference beside each is the least such a queue can
// cost: the same messages through a mutex-guarded deque and a condition variable.

namespace {

constexpr int kMessages = 100000;
constexpr const char* kClass = "QxMessageBench";

int received = 0;

Win::LRESULT Count(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    // Other messages the window gets go to the default procedure, so they don't disturb the count.
    if (message == Win::WM_USER) {
        ++received;
        return 0;
    }
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

Win::HWND MakeWindow()
{
    Win::WNDCLASSEXA info;
    // The class is registered once per process; later calls find it and go straight to creating a
    // window.
    if (!Win::GetClassInfoExA(nullptr, kClass, &info)) {
        info = Win::WNDCLASSEXA{};
        info.cbSize = sizeof info;
        info.lpfnWndProc = &Count;
        info.lpszClassName = kClass;
        Win::RegisterClassExA(info);
    }
    return Win::CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, Win::HWND_MESSAGE, nullptr, nullptr);
}

// The reference queue.
struct PlainQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Win::MSG> messages;

    void Post(const Win::MSG& message)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(message);
        wake.notify_one();
    }
    // Waits for one message when `wait` is set; false when none came.
    bool Take(Win::MSG& message, bool wait)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping and after each wake, so a message posted earlier
        // or a spurious wake does no harm. Without `wait`, an empty queue falls through to the
        // test below.
        if (wait)
            wake.wait(lock, [&] { return !messages.empty(); });
        if (messages.empty())
            return false;
        message = messages.front();
        messages.pop_front();
        return true;
    }
};

void BM_PostThenPumpOnOneThread(benchmark::State& state)
{
    Win::HWND window = MakeWindow();
    for (auto _ : state) {
        received = 0;
        for (int i = 0; i < kMessages; ++i)
            Win::PostMessageW(window, Win::WM_USER, static_cast<Win::WPARAM>(i), 0);
        Win::PumpMessages();
        benchmark::DoNotOptimize(received);
    }
    if (received != kMessages)
        state.SkipWithError("messages were lost");
    // Ten iterations count as 1,000,000 items, which makes the reported rate one per message.
    state.SetItemsProcessed(state.iterations() * kMessages);
    Win::DestroyWindow(window);
}
BENCHMARK(BM_PostThenPumpOnOneThread)->Unit(benchmark::kMillisecond);

void BM_Reference_PostThenTakeOnOneThread(benchmark::State& state)
{
    PlainQueue queue;
    Win::HWND window = MakeWindow();
    for (auto _ : state) {
        received = 0;
        for (int i = 0; i < kMessages; ++i)
            queue.Post(Win::MSG{window, Win::WM_USER, static_cast<Win::WPARAM>(i), 0, 0});
        Win::MSG message;
        // Must not wait: nothing posts any more, so a waiting Take would block for good after the
        // last message.
        while (queue.Take(message, false))
            Count(message.hwnd, message.message, message.wParam, message.lParam);
        benchmark::DoNotOptimize(received);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    Win::DestroyWindow(window);
}
BENCHMARK(BM_Reference_PostThenTakeOnOneThread)->Unit(benchmark::kMillisecond);

void BM_PostAcrossTwoThreads(benchmark::State& state)
{
    Win::HWND window = MakeWindow();
    for (auto _ : state) {
        received = 0;
        std::thread poster([&] {
            for (int i = 0; i < kMessages; ++i)
                Win::PostMessageW(window, Win::WM_USER, static_cast<Win::WPARAM>(i), 0);
        });
        Win::MSG message;
        // The count is tested first, so after message 100,000 the loop ends without another
        // GetMessageW, which would wait for a message that never comes.
        while (received < kMessages && Win::GetMessageW(&message, nullptr, 0, 0))
            Win::DispatchMessageW(message);
        // A std::thread still joinable when destroyed ends the program.
        poster.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    Win::DestroyWindow(window);
}
// Wall time, because the default CPU time of the main thread would leave out the poster's work and
// the waiting.
BENCHMARK(BM_PostAcrossTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_PostAcrossTwoThreads(benchmark::State& state)
{
    Win::HWND window = MakeWindow();
    for (auto _ : state) {
        received = 0;
        // Declared before the thread that refers to it and joined below, so it outlives the last
        // Post.
        PlainQueue queue;
        std::thread poster([&] {
            for (int i = 0; i < kMessages; ++i)
                queue.Post(Win::MSG{window, Win::WM_USER, static_cast<Win::WPARAM>(i), 0, 0});
        });
        Win::MSG message;
        while (received < kMessages && queue.Take(message, true))
            Count(message.hwnd, message.message, message.wParam, message.lParam);
        poster.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    Win::DestroyWindow(window);
}
BENCHMARK(BM_Reference_PostAcrossTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
