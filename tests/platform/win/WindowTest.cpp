/*
 * Checks the window layer in namespace Win by calling its functions and comparing their results,
 * the last error and the messages that windows receive. The windows use a procedure that writes to
 * one journal shared by all threads, and a test takes the journal's entries and compares them with
 * the order it expects. Window handles made through the fixture are kept so that they can be
 * destroyed before their class is unregistered. Tests that depend on timers install a manual clock
 * before setting the timer, so that it falls due only when the test advances the clock. Tests with
 * several threads wait on promises, atomics or the count of queued messages instead of sleeping
 * for a guessed time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/LastError.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "tests/support/ManualTickCount.h"

namespace {

using namespace Win;

// What the windows of the test class were told, in order, from every thread.
struct Journal {
    // Some tests create windows on other threads, whose procedures then add entries from there
    // while the main thread may be adding or taking.
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(HWND window, const std::string& what)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The window is written as its handle modulo 10000, without leading zeros: a handle of
        // 120007 becomes "7". WindowTest::Id shortens handles in the same way, and the two must
        // stay alike or no expected entry would match.
        entries.push_back(std::to_string(reinterpret_cast<uintptr_t>(window) % 10000) + " " + what);
    }
    // Hands over the entries and leaves the journal empty. Tests also call it and ignore the
    // result, to drop the messages of creation or destruction before the part they check.
    std::vector<std::string> Take()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(entries, {});
    }
};
Journal journal;

// A message without a case is written as its decimal number, so tests expect
// std::to_string(WM_USER + 1) for a message of their own. A message given a name here changes the
// text that expectations must contain.
std::string Name(uint32_t message)
{
    switch (message) {
    case WM_NCCREATE:
        return "nccreate";
    case WM_CREATE:
        return "create";
    case WM_DESTROY:
        return "destroy";
    case WM_NCDESTROY:
        return "ncdestroy";
    case WM_TIMER:
        return "timer";
    case WM_ENABLE:
        return "enable";
    case WM_SETFOCUS:
        return "setfocus";
    case WM_KILLFOCUS:
        return "killfocus";
    case WM_ACTIVATE:
        return "activate";
    case WM_CAPTURECHANGED:
        return "capturechanged";
    default:
        return std::to_string(message);
    }
}

// Records everything but the messages of geometry and captions, answers WM_USER + n with n and WM_USER with the
// calling thread's id.
LRESULT RecordingProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // These return before the journal is touched and do not reach DefWindowProcW either, so
    // expected lists need not name them.
    if (message == WM_MOVE || message == WM_SIZE || message == WM_SHOWWINDOW || message == WM_NCACTIVATE)
        return 0;
    // wParam is written only where it tells entries apart: the timer's id, as in "timer 5", or the
    // number a test posted with its message. An activation is therefore just "activate", whatever
    // its wParam.
    journal.Add(window,
                Name(message) + (message == WM_TIMER || message >= WM_USER ? " " + std::to_string(wParam) : ""));
    // The thread id shows where the procedure ran, which lets a cross-thread send prove that the
    // window's own thread handled it.
    if (message == WM_USER)
        return static_cast<LRESULT>(GetCurrentThreadId());
    // WM_USER + 7 answers 7. The answer is never zero here, so tests can read a zero as "not
    // answered by this procedure".
    if (message > WM_USER)
        return static_cast<LRESULT>(message - WM_USER);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each test gets a newly registered class, an empty journal and reset input. A window created
// without Make has to be added to made_ or destroyed by the test itself.
class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* kClass = "QxWindowTestClass";

    void SetUp() override
    {
        WNDCLASSEXA info;
        info.cbSize = sizeof info;
        info.lpfnWndProc = &RecordingProc;
        info.hInstance = GetModuleHandleA(nullptr);
        info.lpszClassName = kClass;
        ASSERT_NE(RegisterClassExA(info), 0);
        // The journal is global, and the previous test's TearDown added the destruction of its
        // windows after that test had last looked.
        journal.Take();
        // Key state outlasts a test: the key test ends with Control and right Shift held and Caps
        // Lock on, which would break the checks of released keys elsewhere.
        ResetInputState();
    }

    void TearDown() override
    {
        // The result is not checked because the list may hold windows that are gone already,
        // destroyed by the test or along with their parent. For those the call just fails with
        // ERROR_INVALID_WINDOW_HANDLE.
        for (HWND window : made_)
            DestroyWindow(window);
        PumpMessages();
        // Unregistering fails while a window of the class lives, so this also catches a window
        // that a test created outside Make and left behind.
        EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
        // One monitor test leaves two monitors behind and another leaves none. The next test
        // starts with a single one again, whose work area lacks the bottom 40 rows.
        SetMonitors({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}});
    }

    // Without arguments this makes a message-only window; a null parent makes a top-level one. The
    // rectangle gives edges, which are turned into a position and a size: {10, 20, 226, 159}
    // becomes 216 by 139 at (10, 20). For a child the position is relative to its parent. A failed
    // creation returns null and is not remembered.
    HWND Make(HWND parent = HWND_MESSAGE, uint32_t style = 0, RECT rect = {})
    {
        HWND window = CreateWindowExW(0, kClass, u"test", style, rect.left, rect.top, rect.right - rect.left,
                                      rect.bottom - rect.top, parent, GetModuleHandleA(nullptr), nullptr);
        if (window != nullptr)
            made_.push_back(window);
        return window;
    }

    static std::string Id(HWND window) { return std::to_string(reinterpret_cast<uintptr_t>(window) % 10000); }

    // Kept in order of creation, so a parent comes before its children.
    std::vector<HWND> made_;
};

TEST_F(WindowTest, ClassesAreRegisteredOncePerModuleAndNameAndKeptWhileTheirWindowsLive)
{
    WNDCLASSEXA again;
    again.cbSize = sizeof again;
    again.lpfnWndProc = &DefWindowProcW;
    again.hInstance = GetModuleHandleA(nullptr);
    // The same name in lower case must count as taken: class names are compared without regard to
    // case.
    again.lpszClassName = "qxwindowtestclass";
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSEXA found;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), kClass, &found));
    // The refused second registration must not have replaced the procedure of the first.
    EXPECT_EQ(found.lpfnWndProc, &RecordingProc);
    EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), "QxNoSuchClass", &found));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);

    // One living window is enough to keep the class registered. TearDown destroys it and can then
    // unregister the class.
    HWND window = Make();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    EXPECT_EQ(CreateWindowExW(0, "QxNoSuchClass", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, AWindowIsCreatedAndDestroyedWithItsChildrenInThePlatformsOrder)
{
    HWND top = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100});
    HWND child = Make(top, WS_CHILD, RECT{0, 0, 20, 10});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    // Destruction is nested: the parent hears "destroy" before its child, but "ncdestroy" only
    // after the child has finished both of its messages.
    const std::vector<std::string> expected = {
        Id(top) + " nccreate", Id(top) + " create",    Id(child) + " nccreate",  Id(child) + " create",
        Id(top) + " destroy",  Id(child) + " destroy", Id(child) + " ncdestroy", Id(top) + " ncdestroy",
    };
    EXPECT_EQ(journal.Take(), expected);
    // The handle is no longer valid after the first call, so destroying it again fails instead of
    // repeating the messages.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, UserDataTellsAFailureFromAPreviousZeroByTheLastError)
{
    HWND window = Make();
    // The call returns the previous value, so a 0 may mean failure or a value that was 0. Only a
    // last error cleared beforehand tells them apart: here it stays 0, while the same result after
    // the window's destruction comes with an error.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 7), 42);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 7);
    DestroyWindow(window);
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, APostToADestroyedWindowFailsWithThePlatformsError)
{
    HWND window = Make();
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 1, 0));
    DestroyWindow(window);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, WM_USER + 1, 2, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A send to a window that is gone returns 0, where the recording procedure would have answered
    // 3.
    EXPECT_EQ(SendMessageW(window, WM_USER + 3, 0, 0), 0);
    // The message posted before it went went with it.
    journal.Take();
    EXPECT_EQ(PumpMessages(), 0u);
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(WindowTest, SentMessagesGoFirstAndTimerMessagesOnlyWhileNothingElseWaits)
{
    TestSupport::ManualTickCount clock(1000);
    // Installed before the timer is set, so that its interval counts from the manual clock's 1000.
    // Being declared after the clock, it is also destroyed before it.
    const ScopedTickClock installed(clock);
    HWND window = Make();
    ASSERT_EQ(SetTimer(window, 5, 100), 5u);
    journal.Take();
    // The timer was set at 1000 for 100 ticks, so it falls due now, at 1100, before either message
    // is posted.
    clock.Advance(100);
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 2, 0));
    MSG message;
    // The timer is due, but posted messages wait.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    DispatchMessageW(message);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 2);
    DispatchMessageW(message);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 5u);
    DispatchMessageW(message);
    // Once per interval.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    // Taken at 1100, the timer is next due at 1200: nothing comes at 1199, and one message comes
    // with the next tick.
    clock.Advance(99);
    EXPECT_EQ(PumpMessages(), 0u);
    clock.Advance(1);
    EXPECT_EQ(PumpMessages(), 1u);
    EXPECT_TRUE(KillTimer(window, 5));
    // Five intervals pass, but a killed timer produces no more messages.
    clock.Advance(500);
    EXPECT_EQ(PumpMessages(), 0u);
    const std::vector<std::string> expected = {Id(window) + " " + std::to_string(WM_USER + 1) + " 1",
                                               Id(window) + " " + std::to_string(WM_USER + 2) + " 2",
                                               Id(window) + " timer 5", Id(window) + " timer 5"};
    EXPECT_EQ(journal.Take(), expected);
}

TEST_F(WindowTest, TheQueuePumpRunsTheThreadsCallbackTimersToo)
{
    TestSupport::ManualTickCount clock(0);
    const ScopedTickClock installed(clock);
    int runs = 0;
    const uint32_t timer = Win::SetTimer(50, [&] { ++runs; });
    clock.Advance(50);
    // The run of a callback timer counts as one handled item, like a message. A second pump at the
    // same tick finds it no longer due.
    EXPECT_EQ(PumpMessages(), 1u);
    EXPECT_EQ(PumpMessages(), 0u);
    EXPECT_EQ(runs, 1);
    Win::KillTimer(timer);
}

// A loop that waits between pumps: a message already waiting or a due timer ends the wait at once,
// a message from another thread ends it when it comes, a slack lets a due timer wait that long,
// and with nothing to wait for the wait lasts its bound. (The long bounds only say it did not
// hang.)
TEST_F(WindowTest, ALoopsWaitEndsForAMessageOrADueTimer)
{
    using Clock = std::chrono::steady_clock;
    TestSupport::ManualTickCount clock(0);
    const ScopedTickClock installed(clock);
    // Measures a wait in real time, while timers fall due by the manual clock. Waiting therefore
    // never brings a timer nearer; only Advance does.
    const auto waited = [](uint32_t maxMs, uint32_t slackMs) {
        const Clock::time_point start = Clock::now();
        WaitMessageOrTimer(maxMs, slackMs);
        return Clock::now() - start;
    };
    // Half the 60000 ms bound given to the waits that should end early, so staying below it shows
    // that something woke them, even on a slow machine.
    const auto hung = std::chrono::seconds(30);

    EXPECT_GE(waited(20, 0), std::chrono::milliseconds(20)) << "nothing to wait for";

    const uint32_t timer = Win::SetTimer(50, [] {});
    clock.Advance(30);
    // 30 of the timer's 50 ticks have passed, so the wait must last its full bound of 20 ms.
    EXPECT_GE(waited(20, 0), std::chrono::milliseconds(20)) << "the timer is 20 ticks away still";
    clock.Advance(20);
    EXPECT_LT(waited(60000, 0), hung) << "the timer is due";
    EXPECT_GE(waited(60000, 15), std::chrono::milliseconds(15)) << "a due timer waits out the slack";
    // Takes the due timer, which would otherwise end the following waits by itself and hide
    // whether a message does.
    EXPECT_EQ(PumpMessages(), 1u);
    Win::KillTimer(timer);

    EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
    EXPECT_LT(waited(60000, 0), hung) << "a message waits already";
    EXPECT_EQ(PumpMessages(), 1u);

    const uint32_t self = GetCurrentThreadId();
    // The post may come before the wait begins or during it; both must end the wait.
    std::thread poster([self] { EXPECT_TRUE(PostThreadMessageW(self, WM_USER, 0, 0)); });
    EXPECT_LT(waited(60000, 0), hung) << "a message from another thread";
    poster.join();
    // The wait only reports the message and leaves it queued for the pump.
    EXPECT_EQ(CountQueuedMessages(self), 1u);
    EXPECT_EQ(PumpMessages(), 1u);
}

// Background work posted in shares, as an inbox of calls from other threads drains: each share
// posts the next one while work is left.
int sharesLeft = 0;
// Handles one share and posts the next while the count stays above zero: with 3 left, it runs
// three times and posts twice. Everything else goes to RecordingProc, so timers and posted
// messages show up in the same journal as the shares.
LRESULT ReschedulingProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 9) {
        journal.Add(window, "share");
        if (--sharesLeft > 0)
            PostLowPriorityMessageW(window, WM_USER + 9, 0, 0);
        return 0;
    }
    return RecordingProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, LowPriorityWorkYieldsToInputPaintsAndTimersAndTakesOneShareAPump)
{
    TestSupport::ManualTickCount clock(1000);
    const ScopedTickClock installed(clock);
    ASSERT_TRUE(EnsureWindowClass("QxReschedulingClass", &ReschedulingProc));
    // The window has a class of its own, so it cannot come from Make and is added to made_ by hand
    // for TearDown.
    const HWND window = CreateWindowExW(0, "QxReschedulingClass", u"work", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    made_.push_back(window);
    ASSERT_EQ(SetTimer(window, 5, 100), 5u);
    journal.Take();

    // A message loop takes it only when nothing else waits: posted input first, then the timer
    // that fell due, then input that came meanwhile, and only then the work.
    sharesLeft = 1000000;
    // Posted before the other message and yet expected last, so the order of posting cannot
    // explain the result. The count of a million is far more than the few shares this test runs,
    // so the work does not run out.
    ASSERT_TRUE(PostLowPriorityMessageW(window, WM_USER + 9, 0, 0));
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 1, 0));
    clock.Advance(100);
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        MSG message;
        ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        DispatchMessageW(message);
        // The second message taken is the timer's. Input posted at this point, long after the
        // work, must still go ahead of it.
        if (i == 1) {
            ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 2, 0));
        }
    }
    const std::vector<std::string> looped = {
        Id(window) + " " + std::to_string(WM_USER + 1) + " 1", Id(window) + " timer 5",
        Id(window) + " " + std::to_string(WM_USER + 2) + " 2", Id(window) + " share"};
    EXPECT_EQ(journal.Take(), looped);

    // Work that never runs out costs each pump one share, and the pump returns: the thread's
    // timers run between the shares.
    for (int pump = 0; pump < 3; ++pump) {
        clock.Advance(100);
        // The two are the timer and one share. The share posts its successor during the pump, and
        // that one must wait for the next pump, or a million shares would run here.
        EXPECT_EQ(PumpMessages(), 2u);
        const std::vector<std::string> pumped = {Id(window) + " timer 5", Id(window) + " share"};
        EXPECT_EQ(journal.Take(), pumped);
    }
    // The successor posted by the last share is still waiting.
    EXPECT_EQ(CountQueuedMessages(GetCurrentThreadId()), 1u);
    // A window that goes takes its waiting work with it.
    DestroyWindow(window);
    journal.Take();
    EXPECT_EQ(PumpMessages(), 0u);
    EXPECT_EQ(CountQueuedMessages(GetCurrentThreadId()), 0u);
}

TEST_F(WindowTest, ACrossThreadSendIsAnsweredWhenTheTargetPumps)
{
    HWND window = Make();
    std::promise<LRESULT> answer;
    std::future<LRESULT> answered = answer.get_future();
    // The send blocks its thread until the window's thread answers, so it needs a thread of its
    // own while this one looks at the queue.
    std::thread sender([&] { answer.set_value(SendMessageW(window, WM_USER, 0, 0)); });
    // Not before this thread pumps: the sender waits in its queue, which this thread sees.
    while (CountQueuedMessages(GetCurrentThreadId()) == 0)
        std::this_thread::yield();
    // Being queued is not being answered: the future must still be empty before the pump.
    EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // The pump handles the sent message but does not count it, so 0 here does not mean that
    // nothing ran.
    EXPECT_EQ(PumpMessages(), 0u);
    EXPECT_EQ(answered.get(), static_cast<LRESULT>(GetCurrentThreadId()));
    sender.join();
}

TEST_F(WindowTest, TwoThreadsThatSendToEachOtherBothGetTheirAnswers)
{
    HWND here = Make();
    // Null until the other thread has made its window; the main thread waits for it before
    // sending.
    std::atomic<HWND> there{nullptr};
    std::promise<void> finish;
    std::shared_future<void> finished = finish.get_future().share();
    std::atomic<LRESULT> theirAnswer{0};
    std::thread other([&] {
        HWND own = CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr);
        there.store(own);
        // Sends to the main thread while the main thread sends to it.
        theirAnswer.store(SendMessageW(here, WM_USER + 7, 0, 0));
        // Keeps pumping until told to stop, because the main thread's send may arrive after this
        // thread's own send has returned.
        while (finished.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            PumpMessages();
        // The window must be destroyed here, since a thread may not destroy another thread's
        // window.
        DestroyWindow(own);
    });
    while (there.load() == nullptr)
        std::this_thread::yield();
    // Both threads may be inside a send at once. Each must handle what is sent to it while it
    // waits, or neither would return.
    EXPECT_EQ(SendMessageW(there.load(), WM_USER + 9, 0, 0), 9);
    // Theirs is handled while we wait for ours, or when we pump after.
    while (theirAnswer.load() == 0)
        PumpMessages();
    // Set only after both answers are in; from then on the other thread pumps no more.
    finish.set_value();
    other.join();
    EXPECT_EQ(theirAnswer.load(), 7);
}

TEST_F(WindowTest, AnEndedThreadTakesItsWindowsAndAnswersWhatWasSentToIt)
{
    std::promise<HWND> made;
    std::promise<void> release;
    std::thread owner([&] {
        made.set_value(CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr));
        // Waits without pumping, so the message sent to its window stays unanswered until the
        // thread ends.
        release.get_future().wait();
    });
    HWND window = made.get_future().get();
    std::promise<LRESULT> answer;
    std::thread sender([&] { answer.set_value(SendMessageW(window, WM_USER + 5, 0, 0)); });
    // The message must be in the owner's queue before the owner is released. Otherwise the send
    // might reach a window that is already gone, which is a different case.
    while (CountQueuedMessages(GetWindowThreadProcessId(window)) == 0)
        std::this_thread::yield();
    release.set_value();
    owner.join();
    // 0 and not 5: the sender is let go without the window's procedure having handled the message.
    EXPECT_EQ(answer.get_future().get(), 0);
    sender.join();
    EXPECT_FALSE(IsWindow(window));
    // Its destruction ran on its own thread before it ended.
    const std::vector<std::string> entries = journal.Take();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), Id(window) + " ncdestroy");
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
}

TEST_F(WindowTest, DestroyingAWindowOfAnotherThreadIsRefused)
{
    HWND window = Make();
    // The error is read on the thread that made the call, because the last error is kept per
    // thread.
    std::thread([&] {
        EXPECT_FALSE(DestroyWindow(window));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }).join();
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowTest, ThreadWindowsAreListedFrontToBackWithoutChildrenOrMessageOnlyWindows)
{
    HWND first = Make(nullptr, WS_POPUP);
    HWND second = Make(nullptr, WS_POPUP);
    Make(first, WS_CHILD);
    Make();
    std::vector<HWND> listed;
    EXPECT_TRUE(EnumThreadWindows(GetCurrentThreadId(), [&](HWND window) {
        listed.push_back(window);
        return true;
    }));
    // The window made last lies in front. The child and the message-only window made after it are
    // left out.
    EXPECT_EQ(listed, (std::vector<HWND>{second, first}));
    // A thread without windows gives false, not an empty success.
    std::thread([&] { EXPECT_FALSE(EnumThreadWindows(GetCurrentThreadId(), [](HWND) { return true; })); }).join();

    journal.Take();
    // The result tells whether the window was disabled before the call: false at first, then true
    // twice.
    EXPECT_FALSE(EnableWindow(first, false));
    EXPECT_FALSE(IsWindowEnabled(first));
    EXPECT_TRUE(EnableWindow(first, false));
    EXPECT_TRUE(EnableWindow(first, true));
    EXPECT_TRUE(IsWindowEnabled(first));
    // Three calls but two entries: disabling a window that is disabled already sends nothing.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{Id(first) + " enable", Id(first) + " enable"}));
}

TEST_F(WindowTest, FocusActivationAndCaptureMoveWithTheirMessages)
{
    HWND a = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    HWND b = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    journal.Take();
    EXPECT_EQ(SetActiveWindow(a), nullptr);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetForegroundWindow(), a);
    // The previous focus is still null, so activating the window did not give it the focus.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    // Releasing tells the window that loses the capture, just as another window's taking it does.
    // That is the second "capturechanged" below.
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    const std::vector<std::string> expected = {
        Id(a) + " activate", Id(a) + " setfocus",       Id(a) + " killfocus",
        Id(b) + " setfocus", Id(a) + " capturechanged", Id(b) + " capturechanged",
    };
    EXPECT_EQ(journal.Take(), expected);
    DestroyWindow(b);
    // Destroying the window with the focus leaves no window focused; it does not return to the one
    // before.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, KeysAndTheCursorAreWhatTheUserLastDid)
{
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    SetKeyDown(VK_CONTROL, true);
    // A negative state means that the key is down. Pressing the right Shift must also show under
    // the general VK_SHIFT.
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    SetKeyDown(VK_RSHIFT, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // Caps Lock toggles on its press and stays on after the release.
    SetKeyDown(VK_CAPITAL, true);
    SetKeyDown(VK_CAPITAL, false);
    // Exactly 1: toggled on, and not held down.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    ASSERT_TRUE(SetCursorPos(15, -3));
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor, (POINT{15, -3}));
}

TEST_F(WindowTest, TakenInputSetsTheModifierKeysItWasPostedWith)
{
    // A display's input read in one go: Shift held over a Tab, let go before the Up. Each key's
    // handler must see Shift as it was with its key, not as the last one left it.
    HWND window = Make(nullptr, WS_POPUP);
    ASSERT_NE(window, nullptr);
    SetKeyDown(VK_LSHIFT, true);
    ASSERT_TRUE(PostInputMessageW(window, WM_KEYDOWN, VK_TAB, 0));
    SetKeyDown(VK_LSHIFT, false);
    ASSERT_TRUE(PostInputMessageW(window, WM_KEYDOWN, VK_UP, 0));
    ASSERT_TRUE(PostMessageW(window, WM_USER, 0, 0));
    // Looks at the next message, then takes it, and returns the key of a WM_KEYDOWN or 0 for
    // another message.
    const auto take = [] {
        MSG message;
        // Looking leaves the keys alone; taking sets them.
        EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        return message.message == WM_KEYDOWN ? message.wParam : 0;
    };
    // Both keys are still queued, so this is the state that the user left last.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "let go";
    EXPECT_EQ(take(), static_cast<WPARAM>(VK_TAB));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "held with the Tab";
    EXPECT_EQ(take(), static_cast<WPARAM>(VK_UP));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "let go before the Up";
    // A message that is not input leaves the keys as the user has them.
    SetKeyDown(VK_LSHIFT, true);
    // The plain message was posted while Shift was up, yet Shift stays down after it is taken:
    // only input carries its modifier keys along.
    EXPECT_EQ(take(), WPARAM{0});
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, TheFrameOfAStyleIsAddedAndTheClientAreaIsWhatIsLeft)
{
    struct Case {
        uint32_t style;
        uint32_t exStyle;
        bool menu;
        RECT expected;
    };
    // The plain popup has no frame and the border adds 1 on each side. The caption style adds 3 at
    // the sides and bottom and 26 at the top; a thick frame adds 5 more all round, giving 8 and
    // 31. In the last row the menu flag changes nothing, because a child has no menu bar.
    const Case cases[] = {
        {WS_POPUP, 0, false, RECT{100, 100, 300, 200}},
        {WS_POPUP | WS_BORDER, 0, false, RECT{99, 99, 301, 201}},
        {WS_POPUPWINDOW | WS_DLGFRAME, 0, false, RECT{97, 74, 303, 203}},
        {WS_POPUPWINDOW | WS_DLGFRAME | WS_THICKFRAME, 0, false, RECT{92, 69, 308, 208}},
        {WS_POPUPWINDOW | WS_DLGFRAME, WS_EX_TOOLWINDOW, true, RECT{97, 60, 303, 203}},
        {WS_CHILD | WS_CAPTION, 0, true, RECT{97, 74, 303, 203}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        RECT rect{100, 100, 300, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&rect, c.style, c.menu, c.exStyle));
        EXPECT_EQ(rect, c.expected);
    }
    // The outer size is 216 by 139. Taking off 8 on each side, 31 at the top and 8 at the bottom
    // leaves 200 by 100, with its origin at (10 + 8, 20 + 31).
    HWND window = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{10, 20, 226, 159});
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
    POINT origin;
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin, (POINT{18, 51}));
}

TEST_F(WindowTest, MaximisingFillsTheWorkAreaAndRestoringGivesTheRectangleBack)
{
    SetMonitors(
        {{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}, {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}}});
    HWND window = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{2000, 100, 2400, 400});
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(window));
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    // The window lies on the second monitor and must fill that one, not the primary.
    EXPECT_EQ(rect, (RECT{1920, 0, 3200, 1024}));
    ASSERT_TRUE(GetRestoredRect(window, &rect));
    EXPECT_EQ(rect, (RECT{2000, 100, 2400, 400}));
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window));
    // Restoring the minimised window gives its plain rectangle at once, not the maximised state it
    // had before.
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(IsZoomed(window));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect, (RECT{2000, 100, 2400, 400}));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(WindowTest, TheMonitorOfARectangleIsTheOneThatHoldsMostOfItOrTheNearest)
{
    SetMonitors(
        {{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}, {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1000}}});
    struct Case {
        RECT rect;
        uint32_t flags;
        int expected;  // 0 none, else the monitor's number
    };
    // The first rectangle has 120 columns on the first monitor and 180 on the second; the second
    // has 220 and 30. The others touch no monitor, so the flag decides: none, the nearest or the
    // primary.
    const Case cases[] = {
        {RECT{1800, 10, 2100, 50}, MONITOR_DEFAULTTONULL, 2},
        {RECT{1700, 10, 1950, 50}, MONITOR_DEFAULTTONULL, 1},
        {RECT{5000, 0, 5100, 10}, MONITOR_DEFAULTTONULL, 0},
        {RECT{5000, 0, 5100, 10}, MONITOR_DEFAULTTONEAREST, 2},
        {RECT{5000, 0, 5100, 10}, MONITOR_DEFAULTTOPRIMARY, 1},
        {RECT{-900, -50, -800, -10}, MONITOR_DEFAULTTONEAREST, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.left);
        const HMONITOR monitor = MonitorFromRect(c.rect, c.flags);
        if (c.expected == 0) {
            EXPECT_EQ(monitor, nullptr);
            continue;
        }
        MONITORINFO info;
        ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
        EXPECT_EQ(info.primary, c.expected == 1);
        // The two work areas end at different heights, so this value tells which monitor was
        // found.
        EXPECT_EQ(info.rcWork.bottom, c.expected == 1 ? 1040 : 1000);
    }
    // Without monitors even the nearest one is null.
    SetMonitors({});
    EXPECT_EQ(MonitorFromRect(RECT{0, 0, 10, 10}, MONITOR_DEFAULTTONEAREST), nullptr);
}

TEST_F(WindowTest, ThePointFindsTheFrontmostVisibleWindowAndItsDeepestChild)
{
    HWND back = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND front = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{50, 50, 150, 150});
    // The position is relative to the front window at (50, 50), so the child covers the screen
    // from (60, 60) to (70, 70).
    HWND child = Make(front, WS_CHILD | WS_VISIBLE, RECT{10, 10, 20, 20});
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), back);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), child);
    EXPECT_EQ(WindowFromPoint(POINT{55, 55}), front);
    EXPECT_EQ(WindowFromPoint(POINT{500, 500}), nullptr);
    // The zeros are ignored because of the two flags; only the order changes. The raised window
    // then hides the other one's child at (60, 60), until it is hidden itself.
    ASSERT_TRUE(SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), back);
    ShowWindow(back, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), child);
}

TEST_F(WindowTest, ThePointPassesThroughADisabledChildToTheWindowBeneathIt)
{
    // An editor window with a disabled overlay over most of it, made last so that it lies on top
    // (as the OpenGL overlay lies over the host window), a control that the overlay's corner
    // covers, a window beneath the overlay, and a disabled top-level window (a modal's owner).
    HWND editor = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    HWND control = Make(editor, WS_CHILD | WS_VISIBLE, RECT{150, 60, 190, 90});
    HWND lower = Make(editor, WS_CHILD | WS_VISIBLE, RECT{40, 40, 60, 60});
    HWND overlay = Make(editor, WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{0, 0, 160, 70});
    HWND inner = Make(overlay, WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30});
    HWND owner = Make(nullptr, WS_POPUP | WS_VISIBLE | WS_DISABLED, RECT{300, 0, 400, 100});
    struct Case {
        POINT point;
        HWND disabled;  // the overlay disabled
        HWND enabled;   // the overlay enabled
        const char* what;
    };
    // At (155, 65) the overlay, which ends at (160, 70), covers the corner of the control that
    // starts at (150, 60). The point (15, 15) shows that a window inside a disabled overlay is
    // passed over although it is enabled itself.
    const Case cases[] = {
        {POINT{5, 5}, editor, overlay, "the overlay alone over its parent"},
        {POINT{15, 15}, editor, inner, "a window inside the overlay goes with it"},
        {POINT{50, 50}, lower, overlay, "a sibling beneath the overlay"},
        {POINT{155, 65}, control, overlay, "a control the overlay covers in part"},
        {POINT{180, 80}, control, control, "the control outside the overlay"},
        {POINT{350, 50}, owner, owner, "a disabled top-level window still takes the point"},
    };
    for (const bool enabled : {false, true}) {
        // The overlay is made disabled, and the second round enables it to show that only this
        // flag changes the answers.
        EnableWindow(overlay, enabled);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (enabled ? ", overlay enabled" : ", overlay disabled"));
            EXPECT_EQ(WindowFromPoint(c.point), enabled ? c.enabled : c.disabled);
        }
    }
}

TEST_F(WindowTest, TheTitleIsCutToTheCallersRoom)
{
    HWND window = Make(nullptr, WS_POPUP);
    ASSERT_TRUE(SetWindowTextW(window, u"Stereo"));
    char16_t text[4];
    // The room of 4 units includes the terminating zero, so 3 characters of "Stereo" fit, and the
    // result counts those copied.
    EXPECT_EQ(GetWindowTextW(window, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Ste");
}

}  // namespace
