/*
 * Checks the whole way of a drop: client messages from X11DndSource reach the window's X
 * connection, become calls on a registered drop target, and the target's effects travel back as
 * status and finished replies. Both ends live in this one process, so nothing moves unless each is
 * pumped in turn, which Exchange does. The fixture registers a recording target on a plain window;
 * the last test repeats the way with the editor's host window. The tests cover good lists, refused
 * ones, the read limit, leaving, revoking and threads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Clipboard.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Ole.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/platform/X11DndSource.h"
#include "ui/canvas/Canvas.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// Drops from another program under an X server (scripts/test runs this program through
// xvfb-run): a second client of the test's own plays the XDND source over a native window with a
// registered drop target.
namespace {

using namespace std::string_literals;

// Takes what a drop brings, as the host window's drop target reads it, and answers COPY when the
// drag holds files or text.
class RecordingTarget final : public Win::IDropTarget {
public:
    Win::HRESULT QueryInterface(Win::REFIID, void** object) override
    {
        *object = nullptr;
        // Offers no other interface, so the drag has to work with the drop target pointer it was
        // registered with.
        return Win::E_NOINTERFACE;
    }
    Win::ULONG AddRef() override { return ++count; }
    // Only counts and never deletes: the target is a member of the fixture, and the count that
    // starts at 1 stands for that owner.
    Win::ULONG Release() override { return --count; }

    Win::HRESULT DragEnter(Win::IDataObject* data, Win::DWORD keyState, Win::POINT point, Win::DWORD* effect) override
    {
        ++enters;
        enterThread = Win::GetCurrentThreadId();
        keys = keyState;
        points.push_back(point);
        // The data is read here alone. DragOver and Drop answer from the flags this leaves, so it
        // must come before Answer.
        Read(data);
        *effect = Answer(*effect);
        return Win::S_OK;
    }
    Win::HRESULT DragOver(Win::DWORD, Win::POINT point, Win::DWORD* effect) override
    {
        ++overs;
        points.push_back(point);
        *effect = Answer(*effect);
        return Win::S_OK;
    }
    Win::HRESULT DragLeave() override
    {
        ++leaves;
        return Win::S_OK;
    }
    Win::HRESULT Drop(Win::IDataObject*, Win::DWORD, Win::POINT point, Win::DWORD* effect) override
    {
        ++drops;
        points.push_back(point);
        *effect = Answer(*effect);
        return Win::S_OK;
    }

    Win::ULONG count = 1;
    int enters = 0;
    uint32_t enterThread = 0;
    int overs = 0;
    int leaves = 0;
    int drops = 0;
    Win::DWORD keys = 0;
    std::vector<Win::POINT> points;
    bool hasFiles = false;
    bool hasText = false;
    std::vector<std::u16string> paths;
    std::u16string text;

private:
    Win::DWORD Answer(Win::DWORD allowed) const
    {
        // Masked with what the source allows, so a drag that does not permit copying gets no
        // effect even when its data was read.
        return hasFiles || hasText ? allowed & Win::DROPEFFECT_COPY : Win::DROPEFFECT_NONE;
    }

    // The host's way: the count, then each path's length before the path itself.
    void Read(Win::IDataObject* data)
    {
        Win::FORMATETC files;
        files.cfFormat = Win::CF_HDROP;
        Win::STGMEDIUM medium;
        if (data->QueryGetData(&files) == Win::S_OK && data->GetData(&files, &medium) == Win::S_OK) {
            hasFiles = true;
            const uint32_t n = Win::DragQueryFileW(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0);
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t length = Win::DragQueryFileW(medium.hGlobal, i, nullptr, 0);
                // The length leaves out the terminator, which the call writes as well: "/tmp/b"
                // has length 6, needs a buffer of 7, and is cut back to 6 by the count the second
                // call returns.
                std::u16string path(length + 1, u'\0');
                path.resize(Win::DragQueryFileW(medium.hGlobal, i, path.data(), length + 1));
                paths.push_back(path);
            }
            Win::ReleaseStgMedium(&medium);
        }
        Win::FORMATETC unicode;
        unicode.cfFormat = static_cast<Win::CLIPFORMAT>(Win::CF_UNICODETEXT);
        if (data->QueryGetData(&unicode) == Win::S_OK && data->GetData(&unicode, &medium) == Win::S_OK) {
            hasText = true;
            const auto* characters = static_cast<const char16_t*>(Win::GlobalLock(medium.hGlobal));
            // The block's size is in bytes and a UTF-16 unit takes two. The block includes the
            // terminator, so the text is then cut at its first zero.
            text.assign(characters, Win::GlobalSize(medium.hGlobal) / 2);
            text.resize(text.find(u'\0'));
            Win::GlobalUnlock(medium.hGlobal);
            Win::ReleaseStgMedium(&medium);
        }
    }
};

Win::LRESULT PlainProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

class X11DropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(source_.IsOpen());
        ASSERT_TRUE(Win::EnsureWindowClass("X11DropWindow", &PlainProc));
        // At 100, 100 with a size of 200 by 100, the window covers the root points the tests use,
        // such as 150, 130.
        window_ = Win::CreateWindowExW(0, "X11DropWindow", u"", Win::WS_POPUP | Win::WS_VISIBLE, 100, 100, 200, 100,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(Win::RegisterDragDrop(window_, &target_), Win::S_OK);
        x_ = Win::X11WindowOf(window_);
        ASSERT_NE(x_, 0u);
        // Settles what registering set off, so that the source finds the window ready from its own
        // connection.
        Exchange();
    }

    void TearDown() override
    {
        // Also runs after a skipped or failed SetUp, when there may be no window. The registration
        // goes before the window, and pending messages are handled before the references are
        // counted.
        if (window_ != nullptr) {
            Win::RevokeDragDrop(window_);
            Win::DestroyWindow(window_);
        }
        Win::PumpMessages();
        EXPECT_EQ(target_.count, 1u) << "every reference the drag took is given back";
    }

    // Both clients take what the other sent until nothing more comes: a few rounds cover the
    // longest exchange (enter, the data requests one type at a time, the status).
    void Exchange() { Exchange(source_); }
    // Takes the source as a parameter because several tests make a new one for each case. In each
    // round the source answers first, then the backend takes the X events, and the message pump
    // hands them to the window on this thread.
    static void Exchange(X11DndSource::Source& source)
    {
        for (int round = 0; round < 6; ++round) {
            source.Pump();
            Win::SyncX11Display();
            Win::PumpMessages();
        }
    }

    // `source` offers `bytes` as `type` alone and drops it on the window, to a fresh record; the
    // references the target holds stay counted.
    void DropOnce(X11DndSource::Source& source, const std::string& type, const std::string& bytes)
    {
        // A fresh record would put the count back to 1 while the registration still stands; the
        // releases that follow would then no longer match it and the check in TearDown would fail.
        const Win::ULONG held = target_.count;
        target_ = RecordingTarget();
        target_.count = held;
        source.Offer({{type, bytes}});
        source.Enter(x_);
        source.Position(x_, 150, 130);
        // Sent without waiting for the status, so the drop is already on its way while the
        // target's side still has to ask for the data.
        source.Drop(x_);
        Exchange(source);
    }

    X11DndSource::Source source_;
    RecordingTarget target_;
    Win::HWND window_ = nullptr;
    X11DndSource::WindowId x_ = 0;
};

TEST_F(X11DropTest, FilesAndUtf8TextReachTheDropTargetAndTheSourceHearsTheEffects)
{
    EXPECT_EQ(source_.AwareVersion(x_), 5);
    // The list holds two local files among a comment and a web address, which bring no path. The
    // text literal is split after \x9F because the following e would be read as one more hex
    // digit.
    source_.Offer({
        {"text/uri-list",
         "file:///tmp/with%20space.txt\r\n# a comment\r\nhttp://example.org/skipped\r\n"
         "file://localhost/tmp/%C3%A9t%C3%A9%E2%82%AC.wav\r\n"},
        {"text/plain;charset=utf-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
    });
    source_.Enter(x_);
    source_.Position(x_, 150, 130);
    Exchange();
    EXPECT_EQ(source_.requested, (std::vector<std::string>{"text/uri-list", "text/plain;charset=utf-8"}));
    EXPECT_EQ(target_.enters, 1);
    // XdndPosition names no button, as Position sends 0 in that field; the key state is supplied
    // on the receiving side.
    EXPECT_EQ(target_.keys, Win::MK_LBUTTON);
    EXPECT_EQ(target_.paths, (std::vector<std::u16string>{u"/tmp/with space.txt", u"/tmp/\u00E9t\u00E9\u20AC.wav"}));
    EXPECT_EQ(target_.text, u"Gr\u00FC\u00DFe \u20AC");
    EXPECT_TRUE(source_.status.accepted);
    EXPECT_EQ(source_.status.action, "XdndActionCopy");

    // The drag has already entered, so a second position arrives as DragOver and brings a second
    // status.
    source_.Position(x_, 160, 140);
    Exchange();
    EXPECT_EQ(target_.overs, 1);
    EXPECT_EQ(source_.statuses, 2);
    EXPECT_FALSE(source_.finished.received);

    source_.Drop(x_);
    Exchange();
    EXPECT_EQ(target_.drops, 1);
    // One point each for enter, over and drop. XdndDrop carries no coordinates, so the drop takes
    // those of the last position, 160, 140.
    ASSERT_EQ(target_.points.size(), 3u);
    EXPECT_EQ(target_.points[2].x, 160);
    EXPECT_EQ(target_.points[2].y, 140);
    EXPECT_TRUE(source_.finished.received);
    EXPECT_TRUE(source_.finished.accepted);
    EXPECT_EQ(source_.finished.action, "XdndActionCopy");
    EXPECT_EQ(target_.leaves, 0);
}

TEST_F(X11DropTest, MalformedOrForeignListsFailTheDropCleanly)
{
    struct Case {
        const char* name;
        std::string list;
    };
    // The s suffix on the raw 0 case keeps the bytes after the zero; a plain literal would end
    // there and test a good path instead.
    const Case cases[] = {
        {"no file URI", "http://example.org/a\r\nhttps://example.org/b\r\n"},
        {"a bad escape", "file:///tmp/b%zz.txt\r\n"},
        {"a raw 0", "file:///tmp/a\0/etc/passwd\r\n"s},
        {"a cut escape", "file:///tmp/b%4"},
        {"an escaped 0", "file:///tmp/b%00c"},
        {"bytes that are no UTF-8", "file:///tmp/%FF%FE"},
        {"another machine's file", "file://elsewhere/tmp/a.txt"},
        {"an empty list", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case starts with empty replies, so nothing from the case before
        // can satisfy the checks.
        X11DndSource::Source source;
        DropOnce(source, "text/uri-list", c.list);
        EXPECT_FALSE(target_.hasFiles);
        EXPECT_TRUE(source.status.received);
        EXPECT_FALSE(source.status.accepted);
        // Refused at the last move: the target hears a leave, as from the in-process drag.
        EXPECT_EQ(target_.drops, 0);
        EXPECT_EQ(target_.leaves, 1);
        // A refused drop is still answered with XdndFinished, so the source learns that the drag
        // is over; its action is None, which reads as empty.
        EXPECT_TRUE(source.finished.received);
        EXPECT_FALSE(source.finished.accepted);
        EXPECT_EQ(source.finished.action, "");
    }
}

// A broken URI among good ones is refused alone: the drop brings the other files.
TEST_F(X11DropTest, ABrokenUriGoesAloneAndTheOtherFilesArrive)
{
    for (const std::string& broken :
         {"file:///tmp/a\0/etc/passwd"s, "file:///tmp/b%zz.txt"s, "file:///tmp/\x01c"s, "file:///tmp/%00d"s}) {
        // Printed in escaped form, since some of these strings hold a zero or a control character.
        SCOPED_TRACE(testing::PrintToString(broken));
        X11DndSource::Source source;
        DropOnce(source, "text/uri-list", broken + "\r\nfile:///tmp/b\r\n");
        EXPECT_EQ(target_.paths, std::vector<std::u16string>{u"/tmp/b"});
        EXPECT_EQ(target_.drops, 1);
        EXPECT_TRUE(source.finished.accepted);
    }
}

// Data larger than the read takes is refused whole, never taken as far as the read went: a list
// cut after its first URI would still look like a list. A small limit stands in for the 64 MiB.
TEST_F(X11DropTest, DataLargerThanTheReadIsRefusedWhole)
{
    const std::string first = "file:///tmp/a\r\n";
    // The first line has 15 bytes, and 14 are the second line's prefix of 12 and its line end of
    // 2. That leaves 64 - 15 - 14 = 35 letters, and 15 + 12 + 35 + 2 = 64.
    const std::string padded = first + "file:///tmp/" + std::string(64 - first.size() - 14, 'b') + "\r\n";
    ASSERT_EQ(padded.size(), 64u);
    struct Case {
        const char* name;
        std::string type;
        std::string bytes;
        bool taken;
    };
    // The refused lists would parse well if cut at 64 bytes: one would lose just its last #, the
    // other would keep two whole URIs, 30 bytes, and part of a comment. Only a check of the full
    // size can refuse them.
    const Case cases[] = {
        {"a list of the limit", "text/uri-list", padded, true},
        {"a list one byte over", "text/uri-list", padded + "#", false},
        {"a list cut after a whole URI", "text/uri-list", first + first + std::string(100, '#'), false},
        {"text of the limit", "text/plain;charset=utf-8", std::string(64, 't'), true},
        {"text over it", "text/plain;charset=utf-8", std::string(65, 't'), false},
    };
    // The limit outlasts the test, so the previous value is kept and put back at the end.
    const size_t previous = Win::SetX11DropReadLimit(64);
    EXPECT_EQ(previous, size_t{64} << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X11DndSource::Source source;
        DropOnce(source, c.type, c.bytes);
        EXPECT_EQ(target_.hasFiles || target_.hasText, c.taken);
        EXPECT_EQ(target_.drops, c.taken ? 1 : 0);
        EXPECT_EQ(source.finished.accepted, c.taken);
        if (c.taken && c.type == "text/uri-list") {
            EXPECT_EQ(target_.paths.size(), 2u);
        }
    }
    Win::SetX11DropReadLimit(previous);
}

TEST_F(X11DropTest, ALeaveEndsTheDragAndARevokedWindowTakesNoMore)
{
    // Four types: the list goes in XdndTypeList; UTF8_STRING stands in for the text.
    source_.Offer({{"application/x-other", "x"}, {"text/x-moz-url", "y"}, {"image/png", "z"}, {"UTF8_STRING", "abc"}});
    // Enter names just the first three types, so the text type, the fourth, can only be found
    // through XdndTypeList.
    source_.Enter(x_);
    source_.Position(x_, 150, 130);
    Exchange();
    // The three types the target has no use for are not even requested.
    EXPECT_EQ(source_.requested, std::vector<std::string>{"UTF8_STRING"});
    EXPECT_EQ(target_.text, u"abc");
    EXPECT_TRUE(source_.status.accepted);
    source_.Leave(x_);
    Exchange();
    EXPECT_EQ(target_.leaves, 1);
    EXPECT_FALSE(source_.finished.received);

    // A drop after the leave belongs to no drag.
    source_.Drop(x_);
    Exchange();
    EXPECT_EQ(target_.drops, 0);
    EXPECT_FALSE(source_.finished.received);

    ASSERT_EQ(Win::RevokeDragDrop(window_), Win::S_OK);
    // The source reads the property over another connection, so the backend's removal has to reach
    // the server first.
    Win::SyncX11Display();
    EXPECT_EQ(source_.AwareVersion(x_), 0);
    source_.Enter(x_);
    source_.Position(x_, 150, 130);
    Exchange();
    // Both counts are still those of the first drag: the revoked window neither entered again nor
    // sent a status.
    EXPECT_EQ(target_.enters, 1);
    EXPECT_EQ(source_.statuses, 1);
    // Registers again so that TearDown finds the window as the other tests leave it.
    ASSERT_EQ(Win::RegisterDragDrop(window_, &target_), Win::S_OK);
}

TEST_F(X11DropTest, ADragPolledOnAnotherThreadReachesTheTargetOnItsWindowsThread)
{
    source_.Offer({{"text/uri-list", "file:///tmp/a"}});
    source_.Enter(x_);
    source_.Position(x_, 150, 130);
    // Another thread takes the display's events first: the drag waits for the window's thread.
    std::thread([] { Win::SyncX11Display(); }).join();
    // Only the source is pumped here, not this thread's messages, so the target must not have been
    // called nor any data requested.
    source_.Pump();
    EXPECT_EQ(target_.enters, 0);
    EXPECT_TRUE(source_.requested.empty());
    Exchange();
    EXPECT_EQ(target_.enters, 1);
    // The test's thread made the window, so the call must come here although another thread read
    // the events.
    EXPECT_EQ(target_.enterThread, Win::GetCurrentThreadId());
    EXPECT_EQ(target_.paths, std::vector<std::u16string>{u"/tmp/a"});
    source_.Leave(x_);
    Exchange();
    EXPECT_EQ(target_.leaves, 1);
}

// The editor's own host window, as it registers for file drops, gets the dropped paths from its
// drop target's usual reading.
TEST(X11HostWindowDropTest, FilesDroppedFromAnotherProgramReachTheHostWindow)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    X11DndSource::Source source;
    ASSERT_TRUE(source.IsOpen());
    UI::Canvas canvas("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindowWindows> host(static_cast<UI::Native::HostWindowWindows*>(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Target", nullptr, nullptr)));
    UI::Native::HostWindowOptions options;
    options.popup = true;
    host->OpenAt(nullptr, nullptr, "Target", UI::Rect(200, 499, 100, 299), true, options, false);
    host->EnableFileDrop();
    Trackable tracker;
    std::vector<std::vector<String>> dropped;
    // Keeps a copy of each signal's list, so that the number of signals can be checked as well as
    // the paths.
    host->FilesDropped.Connect(tracker, [&](std::vector<String>& paths) { dropped.push_back(paths); });
    const X11DndSource::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
    ASSERT_NE(x, 0u);
    // Brings the window and its drop registration to the server before the source looks for them
    // over its own connection.
    Win::SyncX11Display();
    EXPECT_EQ(source.AwareVersion(x), 5);

    source.Offer({{"text/uri-list", "file:///home/me/one%20take.wav\r\nfile:///home/me/%C3%BCber.wav\r\n"}});
    source.Enter(x);
    source.Position(x, 250, 150);
    source.Drop(x);
    // The same rounds as the fixture's Exchange, which this test, standing outside the fixture,
    // cannot call.
    for (int round = 0; round < 6; ++round) {
        source.Pump();
        Win::SyncX11Display();
        Win::PumpMessages();
    }
    // Both files come in one signal, not in one signal each.
    ASSERT_EQ(dropped.size(), 1u);
    // The host hands out UTF-8, so %C3%BC stays the two bytes C3 BC, where the recording target
    // sees one UTF-16 unit.
    EXPECT_EQ(dropped[0], (std::vector<String>{"/home/me/one take.wav",
                                               "/home/me/\xC3\xBC"
                                               "ber.wav"}));
    EXPECT_TRUE(source.status.accepted);
    EXPECT_TRUE(source.finished.accepted);
    EXPECT_EQ(source.finished.action, "XdndActionCopy");
    host.reset();
    // Handles what closing the host window left in the queue, so that no later test meets it.
    Win::PumpMessages();
}

}  // namespace
