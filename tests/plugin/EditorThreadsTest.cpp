#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/HostSide.h"
#include "platform/registry/FileStore.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreText.h"
#include "platform/registry/Tree.h"
#include "platform/system/Event.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "platform/win/Window.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/plugin/HostTimer.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/ScratchFolder.h"
#include "ui/core/HostWindow.h"
#include "views/shell/MainPluginWindow.h"

// The host's calls on an instance whose editor is open, from the host's threads: what the editor
// shows from inside a call holds no lock the host's other calls need, and the instance's end
// takes the editor's windows down on the thread they belong to.
namespace {

using HostProtocol::Selector;
using PluginTest::HostTimer;
constexpr uint32_t kUI = HostProtocol::kUIThread;

int32_t Call(Plugin* instance, Selector selector, void* block)
{
    return PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), kUI, instance, block);
}

int32_t OpenEditor(Plugin* instance)
{
    HostProtocol::EditorBlock block{};
    block.operation = HostProtocol::kEditorOpen;
    return Call(instance, Selector::EditorCommand, &block);
}

// A host that waits for a condition without sleeping for it: true once it holds, false when a
// generous bound passed first (the code under test hung).
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A window of the host's inside the editor's host window: the thread its end runs on is the
// thread that took the editor's windows down.
class DestroyProbe {
public:
    explicit DestroyProbe(Win::HWND parent)
    {
        EXPECT_TRUE(Win::EnsureWindowClass("QxEditorThreadsProbe", &Proc));
        window_ = Win::CreateWindowExW(0, "QxEditorThreadsProbe", u"probe", Win::WS_CHILD, 0, 0, 10, 10, parent,
                                       nullptr, nullptr);
        EXPECT_NE(window_, nullptr);
        Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    }
    DestroyProbe(const DestroyProbe&) = delete;
    DestroyProbe& operator=(const DestroyProbe&) = delete;

    bool Destroyed() const { return destroyed_.load(); }
    std::thread::id DestroyedOn() const { return destroyedOn_; }

private:
    static Win::LRESULT Proc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        auto* self = reinterpret_cast<DestroyProbe*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA));
        if (self != nullptr && message == Win::WM_DESTROY) {
            self->destroyedOn_ = std::this_thread::get_id();
            self->destroyed_.store(true);
        }
        return Win::DefWindowProcW(window, message, wParam, lParam);
    }

    Win::HWND window_ = nullptr;
    std::thread::id destroyedOn_;
    std::atomic<bool> destroyed_{false};
};

// Selector 7 from another thread than the one the editor is open on. The windows go on their own
// thread: at once when it pumps, and when it is busy, once it pumps again (the call returns after
// a bounded wait, the instance kept until then). They were destroyed from the calling thread,
// which the window system refuses: the windows stayed, pointing at the freed editor.
TEST(EditorThreads, AnInstanceEndedFromAnotherThreadTakesItsEditorDownOnTheEditorsThread)
{
    struct Case {
        const char* name;
        // The editor's thread pumps from the start; else only once the destroy has returned.
        bool pumping;
    };
    const Case cases[] = {{"the editor's thread pumps", true}, {"the editor's thread is busy", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::HostSide host;
        Plugin* instance = nullptr;
        Win::HWND hostWindow = nullptr;
        std::unique_ptr<DestroyProbe> probe;
        std::weak_ptr<qx_signal_detail::TrackableInternals> alive;
        std::atomic<uint32_t> editorThreadId{0};
        std::thread::id editorThread;
        Win::Event opened;
        Win::Event mayPump;
        // The host's UI thread: makes the instance, opens the editor in a window of its own, and
        // pumps its messages until told to quit.
        std::thread ui([&] {
            editorThread = std::this_thread::get_id();
            instance = PluginTest::MakeInstance(host).release();
            alive = instance->GetTrackableInternals();
            if (OpenEditor(instance) == HostProtocol::kDone && instance->GetEditor() != nullptr) {
                hostWindow = instance->GetEditor()->GetHostWindow()->GetNativeHandle();
                probe = std::make_unique<DestroyProbe>(hostWindow);
            }
            editorThreadId.store(Win::GetCurrentThreadId());
            opened.Set();
            if (!c.pumping)
                mayPump.Wait();
            Win::MSG message;
            while (Win::GetMessageW(&message, nullptr, 0, 0))
                Win::DispatchMessageW(message);
        });
        opened.Wait();
        if (probe == nullptr) {
            ADD_FAILURE() << "the editor did not open";
            mayPump.Set();
            Win::PostThreadMessageW(editorThreadId.load(), Win::WM_QUIT, 0, 0);
            ui.join();
            continue;
        }

        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(Selector::Destroy), kUI, instance,
                                        nullptr),
                  HostProtocol::kDone);
        if (!c.pumping) {
            // Nothing of the instance was touched beside its busy thread.
            EXPECT_FALSE(probe->Destroyed());
            EXPECT_FALSE(alive.expired());
            mayPump.Set();
        }
        EXPECT_TRUE(WaitFor([&] { return alive.expired(); })) << "the instance never ended";
        EXPECT_TRUE(probe->Destroyed());
        EXPECT_EQ(probe->DestroyedOn(), editorThread);
        Win::PostThreadMessageW(editorThreadId.load(), Win::WM_QUIT, 0, 0);
        ui.join();
        EXPECT_FALSE(Win::IsWindow(hostWindow));
    }
}

// Selector 7 without an editor, from another thread than the one that made the instance, while
// that thread goes on pumping its messages and runs a sibling instance, which hears of the end
// (the instances of a process tell each other inside their sends): the instance ends on the
// calling thread and nothing it made or told races with the thread that made it.
TEST(EditorThreads, AnInstanceWithoutAnEditorEndsOnAnotherThreadThanTheOneThatMadeIt)
{
    Host::HostSide host;
    Plugin* instance = nullptr;
    std::unique_ptr<Plugin> sibling;
    std::weak_ptr<qx_signal_detail::TrackableInternals> alive;
    std::atomic<uint32_t> makerThreadId{0};
    Win::Event made;
    std::thread maker([&] {
        sibling = PluginTest::MakeInstance(host);
        instance = PluginTest::MakeInstance(host).release();
        alive = instance->GetTrackableInternals();
        makerThreadId.store(Win::GetCurrentThreadId());
        made.Set();
        Win::MSG message;
        while (Win::GetMessageW(&message, nullptr, 0, 0))
            Win::DispatchMessageW(message);
        sibling.reset();
    });
    made.Wait();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(Selector::Destroy), kUI, instance,
                                    nullptr),
              HostProtocol::kDone);
    EXPECT_TRUE(alive.expired()) << "ended by the time selector 7 returned";
    Win::PostThreadMessageW(makerThreadId.load(), Win::WM_QUIT, 0, 0);
    maker.join();
}

// A store in a folder of the test's, planted as the current user's; damaged when asked to.
class PlantedStore {
public:
    explicit PlantedStore(bool damaged) : folder_("qx-editor-threads")
    {
        if (damaged) {
            Registry::Tree tree;
            tree.Write("Software\\Kept", "Kept", Registry::Data{Registry::kDword, {5, 0, 0, 0}});
            std::string text = Registry::StoreText::Write(tree);
            text.insert(text.find("key \"Software\""), "value \"stray\" nonsense\n");
            std::ofstream(folder_.Path() / Registry::FileStore::kFileName, std::ios::binary) << text;
        }
        Registry::SetCurrentUser(std::make_shared<Registry::FileStore>(
            Registry::FileStore::Options{folder_.Path().string(), [](const std::string&) {}, {}}));
    }
    ~PlantedStore() { Registry::SetCurrentUser(nullptr); }
    PlantedStore(const PlantedStore&) = delete;
    PlantedStore& operator=(const PlantedStore&) = delete;

private:
    TestSupport::ScratchFolder folder_;
};

// The boxes a host's call shows: the damaged settings file's in the first editor that opens after
// the store found it, and the console's question for a line the host hands to it. They were shown
// inside the call with the UI lock held, so that every call of the host on another thread waited
// for the user; they are now shown once the call has left the lock, still before it returns, and
// the host's calls from its timer and from its other threads answer while the box is open.
TEST(EditorThreads, ABoxThatAHostsCallShowsLeavesTheInstanceToTheHostsOtherCalls)
{
    struct Case {
        const char* name;
        bool damagedStore;
        // The editor is open before the call.
        bool openFirst;
        std::function<int32_t(Plugin*)> call;
        const char* boxSays;
    };
    const Case cases[] = {
        {"the damaged settings at the opening", true, false, [](Plugin* instance) { return OpenEditor(instance); },
         "was damaged"},
        {"the console's question", false, true,
         [](Plugin* instance) {
             const std::string line = "resourcedir /nonexistent/qx-editor-threads/folder";
             HostProtocol::HostNotificationBlock block{Plugin::kNoticeEditorText, static_cast<uint32_t>(line.size()),
                                                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line.data()))};
             return Call(instance, Selector::HostNotification, &block);
         },
         "qx-editor-threads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlantedStore store(c.damagedStore);
        Host::HostSide host;
        std::unique_ptr<Plugin> instance = PluginTest::MakeInstance(host);
        if (c.openFirst) {
            ASSERT_EQ(OpenEditor(instance.get()), HostProtocol::kDone);
        }
        const auto valueAnswered = [&instance] {
            HostProtocol::ParameterValueBlock block{0, -1.0f};
            return Call(instance.get(), Selector::GetParameterValue, &block) == HostProtocol::kDone &&
                   block.value >= 0.0f;
        };
        std::u16string shown;
        std::atomic<bool> boxOpen{false};
        std::atomic<bool> otherAnswered{false};
        std::atomic<bool> otherAnsweredWhileOpen{false};
        int timerAnswers = 0;
        // The host's other thread asks once the box is open.
        std::thread other([&] {
            if (!WaitFor([&] { return boxOpen.load(); }))
                return;
            otherAnswered.store(valueAnswered());
            otherAnsweredWhileOpen.store(boxOpen.load());
        });
        {
            // The host's timer on the editor's thread asks at every tick.
            HostTimer timer([&] {
                if (boxOpen.load() && valueAnswered())
                    ++timerAnswers;
            });
            Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& request) {
                // The first box is the one asked about; the answer may bring another.
                if (shown.empty())
                    shown = request.text;
                // The user answers once both of the host's calls came back, or gives up after a
                // long while; the thread's messages are dispatched meanwhile, as the box does.
                boxOpen.store(true);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while ((!otherAnswered.load() || timerAnswers == 0) && std::chrono::steady_clock::now() < until) {
                    Win::PumpMessages();
                    std::this_thread::yield();
                }
                boxOpen.store(false);
                return Win::IDNO;
            });
            EXPECT_EQ(c.call(instance.get()), HostProtocol::kDone);
            Win::SetMessageBoxScript(nullptr);
        }
        other.join();
        EXPECT_NE(Win::Utf8FromUtf16(shown).find(c.boxSays), std::string::npos) << Win::Utf8FromUtf16(shown);
        EXPECT_TRUE(otherAnswered.load());
        EXPECT_TRUE(otherAnsweredWhileOpen.load()) << "the host's other thread waited for the user";
        EXPECT_GT(timerAnswers, 0);
        HostProtocol::EditorBlock close{};
        close.operation = HostProtocol::kEditorClose;
        EXPECT_EQ(Call(instance.get(), Selector::EditorCommand, &close), HostProtocol::kDone);
        instance.reset();
        Win::PumpMessages();
    }
}

}  // namespace
