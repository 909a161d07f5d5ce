/*
 * Drives the plugin's editor through the host protocol and checks what a host would see: return
 * codes, fields written back, window sizes, callbacks and pictures. One fixture talks to an
 * instance made from the loaded library and reaches it through argument blocks; the other links
 * the plugin in, so its tests can also look at the objects behind the answers. In both, a test
 * fills a block, stores an operation number in it, dispatches it and reads the answers from the
 * same memory. Input state, the message queue, the message box script and the drawing switches
 * belong to the process, so fixtures and tests put them back after use. Windows belong to the
 * thread that opened them, which is why the tests with a second thread expect refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/GlobalSelection.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "design/Design.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/framework/ElementDispatcher.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/EditBox.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "platform/win/WindowPlacement.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/OpenCloseCycles.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Knob.h"
#include "ui/core/FileChangeChecker.h"
#include "ui/graphics/HotDraw.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

namespace {

using Host::ArgumentBlock;

constexpr HostProtocol::Selector kEditor = HostProtocol::Selector::EditorCommand;
constexpr HostProtocol::Selector kPoint = HostProtocol::Selector::FindParameterAtPoint;
constexpr HostProtocol::Selector kKey = HostProtocol::Selector::EditorKeyEvent;
constexpr HostProtocol::Selector kMouse = HostProtocol::Selector::EditorMouseEvent;
// The thread index a caller claims, not proof of the thread it runs on: one test below passes this
// same index from a second OS thread.
constexpr uint32_t kUI = HostProtocol::kUIThread;
constexpr size_t kEditorBlock = sizeof(HostProtocol::EditorBlock);

// ---- through the library a host loads ----

class LibraryEditor : public ::testing::Test {
protected:
    // Input state is reset before the instance exists, so that keys left down by an earlier test
    // cannot reach it. A failed ASSERT here skips the test's body, but gtest still runs TearDown,
    // which therefore has to cope with a null instance.
    void SetUp() override
    {
        Win::ResetInputState();
        instance_ = PluginTest::MakeLibraryInstance(host_);
        ASSERT_NE(instance_, nullptr);
    }
    void TearDown() override
    {
        if (instance_) {
            // Closes whatever the test left open. The answer is ignored, because the test may have
            // closed the editor itself or never have opened one.
            ArgumentBlock close(kEditorBlock);
            Editor(close, HostProtocol::kEditorClose);
        }
        // The instance goes first and the queue is drained after it, so that messages left over
        // from closing and destroying are handled here and not in the next test.
        instance_.reset();
        Win::PumpMessages();
    }
    // Stores the operation and leaves the block's other fields as the caller put them. The plugin
    // answers into the same block, so a caller can reuse it and read the results after the call;
    // the return value is the protocol's result code.
    int32_t Editor(ArgumentBlock& block, uint32_t operation)
    {
        block.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), operation);
        return instance_->Call(kEditor, kUI, block.Data());
    }
    // Answers 0 for an opened editor and 7 for one that is open already. The block ends with the
    // call, so a test that wants the window asks for it with kEditorGetHostWindow.
    int32_t Open()
    {
        ArgumentBlock block(kEditorBlock);
        return Editor(block, HostProtocol::kEditorOpen);
    }

    // Declared before instance_ and therefore destroyed after it: the instance is made over this
    // host side and must not outlive it.
    Host::HostSide host_;
    std::unique_ptr<Host::PluginInstance> instance_;
};

// Walks one instance through three states, no editor, open editor and closed again, and checks the
// same questions in the first two. The fields read back are mostly preset to a value that is not
// the expected one, so that a field the plugin never wrote fails.
TEST_F(LibraryEditor, OpenCloseAndTheQuestionsAnswerAsTheTableSays)
{
    EXPECT_EQ(instance_->Call(kEditor, kUI, nullptr), 5);
    ArgumentBlock block(kEditorBlock);
    // One past the highest operation number the test knows, which must be told apart from an
    // operation that ran and failed.
    EXPECT_EQ(Editor(block, HostProtocol::kEditorClear + 1), HostProtocol::kOutOfRange);

    // Without an editor: 5 answers 1, 7 answers 0, and 6 has no window.
    EXPECT_EQ(Editor(block, HostProtocol::kEditorIsMainWindow), 0);
    EXPECT_EQ(block.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, answer)), 1u);
    block.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, message), 15);
    // The 9 is a marker. Reading 0 afterwards shows that the plugin wrote the field even though
    // there was no window to take the message.
    block.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult), 9);
    EXPECT_EQ(Editor(block, HostProtocol::kEditorHostMessage), 0);
    EXPECT_EQ(block.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult)), 0u);

    ASSERT_EQ(Open(), 0);
    // A second open must report 7 and leave the first editor alone; the window query just below
    // still has to find it.
    EXPECT_EQ(Open(), 7) << "opening while open changes nothing";
    ArgumentBlock query(kEditorBlock);
    EXPECT_EQ(Editor(query, HostProtocol::kEditorGetHostWindow), 0);
    const uint64_t window = query.Get<uint64_t>(offsetof(HostProtocol::EditorBlock, hostWindow));
    EXPECT_NE(window, 0u);

    struct Message {
        uint32_t id;
        uint32_t answer;
    };
    // Messages 15, 20 and 32 are answered with 1 and 16 with 0, while the call itself returns 0
    // for all four. The preset 7 is neither answer, so both outcomes have to be written by the
    // plugin.
    for (const Message m : {Message{15, 1}, Message{20, 1}, Message{32, 1}, Message{16, 0}}) {
        SCOPED_TRACE(m.id);
        ArgumentBlock message(kEditorBlock);
        message.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, message), m.id);
        message.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult), 7);
        EXPECT_EQ(Editor(message, HostProtocol::kEditorHostMessage), 0);
        EXPECT_EQ(message.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult)), m.answer);
    }
    EXPECT_EQ(Editor(block, HostProtocol::kEditorIsMainWindow), 0);
    EXPECT_EQ(block.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, answer)), 1u);

    // 11 writes its two words; 2 to 4 touch nothing.
    ArgumentBlock words(kEditorBlock);
    // Both words start at 5 because the expected values are 0 and 1: neither can be right by
    // having been left alone.
    words.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, cleared), 5);
    words.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, answer), 5);
    EXPECT_EQ(Editor(words, HostProtocol::kEditorClear), 0);
    EXPECT_EQ(words.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, cleared)), 0u);
    EXPECT_EQ(words.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, answer)), 1u);
    for (uint32_t operation :
         {HostProtocol::kEditorAcknowledge2, HostProtocol::kEditorAcknowledge3, HostProtocol::kEditorAcknowledge4}) {
        ArgumentBlock untouched(kEditorBlock);
        // The pattern starts at byte 8 and not at 0, because Editor stores the operation in the
        // block before the call and that word could not keep the pattern. From there on the block
        // is compared in 32-bit steps up to its end.
        for (size_t offset = 8; offset < kEditorBlock; offset += 4)
            untouched.Put<uint32_t>(offset, 0xA5A5A5A5u);
        EXPECT_EQ(Editor(untouched, operation), 0);
        for (size_t offset = 8; offset < kEditorBlock; offset += 4)
            EXPECT_EQ(untouched.Get<uint32_t>(offset), 0xA5A5A5A5u) << operation << " " << offset;
    }

    ArgumentBlock close(kEditorBlock);
    EXPECT_EQ(Editor(close, HostProtocol::kEditorClose), 0);
    EXPECT_EQ(Open(), 0) << "a closed editor opens again";
}

// Asks for a size to be clamped without ever opening an editor, so the limits have to be known
// without a window.
TEST_F(LibraryEditor, SizesAreHeldToTheEditorsLimits)
{
    struct Case {
        int32_t width, height, expectedWidth, expectedHeight;
    };
    // Width and height are held separately, to 720 through 1400 and 370 through 850. The last case
    // shows it: -3 x 900 becomes 720 x 850, one axis raised and the other lowered. Sizes on a
    // limit or between the limits, such as 1000 x 600, come back unchanged.
    const Case cases[] = {
        {100, 100, 720, 370},    {720, 370, 720, 370}, {1000, 600, 1000, 600},
        {5000, 5000, 1400, 850}, {-3, 900, 720, 850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ArgumentBlock block(kEditorBlock);
        block.Put<int32_t>(offsetof(HostProtocol::EditorBlock, width), c.width);
        block.Put<int32_t>(offsetof(HostProtocol::EditorBlock, height), c.height);
        EXPECT_EQ(Editor(block, HostProtocol::kEditorClampSize), 0);
        // The clamped size replaces the requested one in the same two words.
        EXPECT_EQ(block.Get<int32_t>(offsetof(HostProtocol::EditorBlock, width)), c.expectedWidth);
        EXPECT_EQ(block.Get<int32_t>(offsetof(HostProtocol::EditorBlock, height)), c.expectedHeight);
    }
}

// The editor's windows answer only the thread that opened them. Selectors from another OS thread
// (on the UI thread's index, as a careless host calls them) touch nothing and wait for nothing: a
// press and release there once sent to the editor's thread under the UI lock and hung both. A
// close there says it did not happen, and the editor stays whole for its own thread.
TEST_F(LibraryEditor, CallsFromAnotherThreadTouchNothingAndSaySo)
{
    ASSERT_EQ(Open(), 0);
    // The start values -1 and 9 match no expected answer, so a call that was not made or a flag
    // that was not written shows up. The second thread just stores what it got, and the checks run
    // on the test's own thread after the join.
    struct Answers {
        int32_t press = -1, release = -1, key = -1, resize = -1, message = -1, close = -1;
        uint32_t pressHandled = 9, keyHandled = 9, messageResult = 9;
    } answers;
    // Passes the UI thread's index from a thread that is not the opener's, so the index alone
    // would let these calls through. The order is that of a user's session, with the close last so
    // that the calls before it meet an open editor.
    std::thread other([&] {
        ArgumentBlock mouse(sizeof(HostProtocol::MouseBlock));
        mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, x), 300);
        mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, y), 200);
        mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), 0);
        mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, handled), 9);
        answers.press = instance_->Call(kMouse, kUI, mouse.Data());
        // Read before the release is sent, since the release reuses this block and writes the same
        // flag again.
        answers.pressHandled = mouse.Get<uint32_t>(offsetof(HostProtocol::MouseBlock, handled));
        mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), 1);
        answers.release = instance_->Call(kMouse, kUI, mouse.Data());
        ArgumentBlock key(sizeof(HostProtocol::KeyBlock));
        key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, key), 'A');
        key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, handled), 9);
        answers.key = instance_->Call(kKey, kUI, key.Data());
        answers.keyHandled = key.Get<uint32_t>(offsetof(HostProtocol::KeyBlock, handled));
        ArgumentBlock resize(kEditorBlock);
        resize.Put<int32_t>(offsetof(HostProtocol::EditorBlock, width), 1000);
        resize.Put<int32_t>(offsetof(HostProtocol::EditorBlock, height), 600);
        answers.resize = Editor(resize, HostProtocol::kEditorResize);
        ArgumentBlock message(kEditorBlock);
        message.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, message), 15);
        message.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult), 9);
        answers.message = Editor(message, HostProtocol::kEditorHostMessage);
        answers.messageResult = message.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult));
        ArgumentBlock close(kEditorBlock);
        answers.close = Editor(close, HostProtocol::kEditorClose);
    });
    // The join comes before the first look at the answers, which are plain variables without any
    // locking. Had a call waited for the editor's thread, which stands here, the test would hang
    // at this point.
    other.join();
    EXPECT_EQ(answers.press, 0);
    EXPECT_EQ(answers.pressHandled, 0u);
    EXPECT_EQ(answers.release, 0);
    EXPECT_EQ(answers.key, 0);
    EXPECT_EQ(answers.keyHandled, 0u);
    EXPECT_EQ(answers.resize, 0);
    EXPECT_EQ(answers.message, 0);
    EXPECT_EQ(answers.messageResult, 0u);
    EXPECT_EQ(answers.close, 7) << "a close that did not happen is not answered as done";

    // Still open, and still the opener's: its own calls reach it and its close closes it.
    EXPECT_EQ(Open(), 7);
    ArgumentBlock query(kEditorBlock);
    EXPECT_EQ(Editor(query, HostProtocol::kEditorGetHostWindow), 0);
    EXPECT_NE(query.Get<uint64_t>(offsetof(HostProtocol::EditorBlock, hostWindow)), 0u);
    ArgumentBlock message(kEditorBlock);
    message.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, message), 15);
    EXPECT_EQ(Editor(message, HostProtocol::kEditorHostMessage), 0);
    EXPECT_EQ(message.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult)), 1u);
    ArgumentBlock close(kEditorBlock);
    EXPECT_EQ(Editor(close, HostProtocol::kEditorClose), 0);
    // Opening answers 7 while an editor is open, so the 0 here proves that the opener's close
    // really closed it.
    EXPECT_EQ(Open(), 0);
}

// An opening makes what its views need and a closing gives it back, also to a host that never
// pumps the library's UI timer: the meter shuttles that each opening posted once stayed in their
// mailboxes for good, some 60 KB a cycle. Audio runs between the calls, so that the shuttles
// travel as they do in a host. The live heap shows a cycle's leftovers within a hundred cycles
// (bench/EditorCyclesBench gives the resident set over a thousand).
TEST_F(LibraryEditor, OpeningsAndClosingsKeepTheLiveHeapFlat)
{
    // Supplies the audio blocks that are run through the instance once while the editor is open
    // and once after it has closed.
    TestSupport::SteadyAudio audio;
    // Cycles 30 to 130 are a hundred cycles. At the 60 KB a cycle named above, a leak would grow
    // to about 6 MB over them, well beyond the 1 MiB given here, while small variations of the
    // heap stay below it.
    TestSupport::ExpectFlatOverCycles("live heap", TestSupport::LiveHeapBytes, 30, 130, size_t{1024} * 1024,
                                      [&](int cycle) {
                                          // An ASSERT leaves just this lambda, which therefore has
                                          // to return void; it does not by itself end the cycles
                                          // that follow.
                                          ASSERT_EQ(Open(), 0) << cycle;
                                          ASSERT_EQ(audio.Block(*instance_), 0);
                                          ArgumentBlock close(kEditorBlock);
                                          ASSERT_EQ(Editor(close, HostProtocol::kEditorClose), 0) << cycle;
                                          ASSERT_EQ(audio.Block(*instance_), 0);
                                      });
}

// A host's numbers reach rectangle arithmetic only within the window system's range: extreme
// positions and sizes overflow nothing (the sanitizer run checks), and the frame keeps to the
// editor's limits whatever size the window got.
TEST_F(LibraryEditor, ExtremeSizesPositionsAndPointsOverflowNothing)
{
    ASSERT_EQ(Open(), 0);
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The same pair serves in turn as a size, a position, a mouse point and a queried point, which
    // is why its members have neutral names.
    struct Case {
        int32_t first, second;
    };
    // The extremes overflow in different ways. kMax - 100 is a valid position by itself, but
    // adding the smallest editor width of 720 to it would pass the end of int32_t. The last pair
    // is an ordinary size, which must still be accepted after the extreme ones.
    const Case cases[] = {{kMax, kMax}, {kMax, 600}, {0, 0}, {-5, -7}, {kMin, kMin}, {kMax - 100, kMax - 100},
                          {4000, 3000}, {1000, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        ArgumentBlock size(kEditorBlock);
        size.Put<int32_t>(offsetof(HostProtocol::EditorBlock, width), c.first);
        size.Put<int32_t>(offsetof(HostProtocol::EditorBlock, height), c.second);
        EXPECT_EQ(Editor(size, HostProtocol::kEditorResize), 0);
        ArgumentBlock place(kEditorBlock);
        // The position travels in unsigned words and the cast keeps its bits: -5 goes out as
        // 0xFFFFFFFB, which is -5 again when it is read as signed.
        place.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, firstValue), static_cast<uint32_t>(c.first));
        place.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, secondValue), static_cast<uint32_t>(c.second));
        EXPECT_EQ(Editor(place, HostProtocol::kEditorMove), 0);
        ArgumentBlock mouse(sizeof(HostProtocol::MouseBlock));
        mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, x), c.first);
        mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, y), c.second);
        mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), 0);
        EXPECT_EQ(instance_->Call(kMouse, kUI, mouse.Data()), 0);
        // The release follows its press in each round, so that the next pair does not start with a
        // button still held.
        mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), 1);
        EXPECT_EQ(instance_->Call(kMouse, kUI, mouse.Data()), 0);
        ArgumentBlock point(sizeof(HostProtocol::PointBlock));
        point.Put<int32_t>(offsetof(HostProtocol::PointBlock, x), c.first);
        point.Put<int32_t>(offsetof(HostProtocol::PointBlock, y), c.second);
        // Just the result code is checked. What lies under the point depends on the size the
        // editor has reached by then.
        EXPECT_EQ(instance_->Call(kPoint, kUI, point.Data()), 0);
    }
}

// Sends the three kinds of input twice, first with no editor and then with one. The first round
// expects the flags to be cleared from 9 to 0, which tells a host to treat the input as its own.
TEST_F(LibraryEditor, KeysMiceAndPointsWithoutAnEditorAreNotHandled)
{
    ArgumentBlock point(sizeof(HostProtocol::PointBlock));
    point.Put<uint32_t>(offsetof(HostProtocol::PointBlock, found), 9);
    EXPECT_EQ(instance_->Call(kPoint, kUI, point.Data()), 0);
    EXPECT_EQ(point.Get<uint32_t>(offsetof(HostProtocol::PointBlock, found)), 0u);
    ArgumentBlock key(sizeof(HostProtocol::KeyBlock));
    key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, handled), 9);
    EXPECT_EQ(instance_->Call(kKey, kUI, key.Data()), 0);
    EXPECT_EQ(key.Get<uint32_t>(offsetof(HostProtocol::KeyBlock, handled)), 0u);
    ArgumentBlock mouse(sizeof(HostProtocol::MouseBlock));
    mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, handled), 9);
    EXPECT_EQ(instance_->Call(kMouse, kUI, mouse.Data()), 0);
    EXPECT_EQ(mouse.Get<uint32_t>(offsetof(HostProtocol::MouseBlock, handled)), 0u);

    // With one: both answer 0 and write their flag; a point over the vectorscope is none of the
    // host's.
    ASSERT_EQ(Open(), 0);
    // A press: a move would load the pointer's shape into the library's process-long cursor table,
    // which the leak check counts as lost once the test program unloads the library.
    mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, x), 300);
    mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, y), 200);
    mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), 0);
    mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, handled), 9);
    EXPECT_EQ(instance_->Call(kMouse, kUI, mouse.Data()), 0);
    // At most 1 means that the flag was written, since it started at 9, without tying the test to
    // whether this spot or this key is handled.
    EXPECT_LE(mouse.Get<uint32_t>(offsetof(HostProtocol::MouseBlock, handled)), 1u);
    key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, kind), 0);
    key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, key), 'A');
    key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, handled), 9);
    EXPECT_EQ(instance_->Call(kKey, kUI, key.Data()), 0);
    EXPECT_LE(key.Get<uint32_t>(offsetof(HostProtocol::KeyBlock, handled)), 1u);
    point.Put<int32_t>(offsetof(HostProtocol::PointBlock, x), 300);
    point.Put<int32_t>(offsetof(HostProtocol::PointBlock, y), 200);
    EXPECT_EQ(instance_->Call(kPoint, kUI, point.Data()), 0);
    EXPECT_EQ(point.Get<uint32_t>(offsetof(HostProtocol::PointBlock, found)), 0u);
}

// The imager page's controls are flex views: the host learns the parameter under a slider or a
// button as it does under a classic control, and nothing where no host parameter is bound.
TEST_F(LibraryEditor, APointOverAFlexControlNamesItsHostParameter)
{
    ASSERT_EQ(Open(), 0);
    // The page lays itself out as it first paints, as it does in a host's window.
    ArgumentBlock paint(kEditorBlock);
    paint.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, message), 15);
    ASSERT_EQ(Editor(paint, HostProtocol::kEditorHostMessage), 0);
    // The host's list of automatable parameters. An index that comes back from a point query
    // counts in this list, so names are looked up here.
    std::vector<Host::ParameterInfo> parameters;
    ASSERT_EQ(Host::ParameterAccess(*instance_, Host::ParameterList::kAutomatable).Describe(parameters), 0);
    struct Case {
        const char* what;
        int32_t x, y;
        std::optional<std::string> name;
    };
    // The points are fixed places in the layout of an editor opened at its default size. A control
    // that moves in the layout needs new coordinates here. An empty name means that no host
    // parameter may be reported.
    const Case cases[] = {
        {"the Width slider's centre", 596, 200, "Width"},
        {"the Stereoize button", 644, 73, "Enable Stereoize"},
        {"a vectorscope mode button", 35, 75, std::nullopt},
        {"the vectorscope", 300, 200, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Host::ParameterAtPoint found = Host::FindParameterAtPoint(*instance_, kUI, c.x, c.y);
        EXPECT_EQ(found.result, 0);
        // Has to be fatal: the index is dereferenced below whenever a name is expected.
        ASSERT_EQ(found.index.has_value(), c.name.has_value());
        if (!c.name)
            continue;
        ASSERT_LT(*found.index, parameters.size());
        EXPECT_EQ(parameters[*found.index].name, *c.name);
    }

    // A press on the slider tells the host the group of the parameter it is about to change.
    const Host::ParameterAtPoint width = Host::FindParameterAtPoint(*instance_, kUI, 596, 200);
    ASSERT_TRUE(width.index);
    // Forgets earlier callbacks, so that the two notices counted below come from this press and
    // this release.
    host_.Clear();
    for (const uint32_t kind : {0u, 1u}) {
        ArgumentBlock mouse(sizeof(HostProtocol::MouseBlock));
        mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, x), 596);
        mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, y), 200);
        mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), kind);
        EXPECT_EQ(instance_->Call(kMouse, kUI, mouse.Data()), 0);
    }
    const auto notices = host_.CallsOf(HostProtocol::kHostParameterGroupNotice);
    ASSERT_EQ(notices.size(), 2u) << "press and release";
    ArgumentBlock notice(sizeof(HostProtocol::ParameterGroupNoticeBlock));
    // The host side keeps a callback's argument as raw bytes. Copied into a block, they can be
    // read field by field through offsets like any other answer. The length copied must fit both
    // the record and the block.
    std::memcpy(notice.Data(), notices[0].data.data(), 160);
    EXPECT_EQ(notice.Get<uint32_t>(offsetof(HostProtocol::ParameterGroupNoticeBlock, count)), 1u);
    // The offset is that of the first entry of the index list. With a count of 1 it is the whole
    // list, and it must equal the index that the point query gave for the same spot.
    EXPECT_EQ(notice.Get<uint32_t>(offsetof(HostProtocol::ParameterGroupNoticeBlock, indices)), *width.index);
}

// Passes a nonzero parent that is no window handle. The refusal is the same 7 as for a second
// open, and the ordinary open that follows must succeed, so the refused attempt may leave nothing
// half open behind.
TEST_F(LibraryEditor, AParentThatIsNoWindowIsRefused)
{
    ArgumentBlock block(kEditorBlock);
    block.Put<uint64_t>(offsetof(HostProtocol::EditorBlock, parentWindow), 0x1234);
    EXPECT_EQ(Editor(block, HostProtocol::kEditorOpen), 7);
    EXPECT_EQ(Open(), 0);
}

// ---- the instance linked into the test program ----

int32_t Dispatch(Plugin& plugin, HostProtocol::Selector selector, void* block)
{
    // Calls the plugin's entry directly with the UI thread's index. A test that needs another
    // index calls PluginEntry::Dispatch itself.
    return PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(selector), kUI, &plugin, block);
}

// The product's instance whose main window can be made to fail, as an expiring canvas fails it.
class FailingPlugin : public Plugin {
public:
    using Plugin::Plugin;
    // Read at each opening, so a test can make one opening fail and let the next one on the same
    // instance succeed.
    bool fail = false;

protected:
    // Throws before the base class has built anything, so the failure arises in the middle of an
    // opening, when other steps of it may already be done. The caller has to undo those and turn
    // the exception into a result code.
    UI::MainPluginWindow* MakeMainWindow(Win::HWND parent, uint32_t first, uint32_t second,
                                         const std::shared_ptr<UI::MainPluginWindowNativeState>& state) override
    {
        if (fail)
            throw std::bad_weak_ptr();
        return Plugin::MakeMainWindow(parent, first, second, state);
    }
};

// What reaches the display while it is installed (this process's window system, headless
// otherwise): every present and every one-colour fill, per window.
class DisplayRecorder {
public:
    // Entries stay in the order in which they arrived. A fill is stored as its window, then the
    // rectangle paired with the colour.
    struct Log {
        std::vector<std::pair<Win::HWND, Win::RECT>> presents;
        std::vector<std::pair<Win::HWND, std::pair<Win::RECT, uint32_t>>> fills;
    };

    // The log member is declared further down, but its initializer runs before this body does, so
    // the backend gets a valid pointer. Sharing the ownership keeps the log alive for whichever of
    // recorder and backend goes last.
    DisplayRecorder() { Win::SetDisplayBackend(new Backend(log)); }
    // Sets the process's backend to null whoever installed it, so two recorders must not overlap:
    // the first one to go would also cut off the other.
    ~DisplayRecorder() { Win::SetDisplayBackend(nullptr); }
    // A copy would take the backend away in its destructor while the original still expects to
    // record.
    DisplayRecorder(const DisplayRecorder&) = delete;
    DisplayRecorder& operator=(const DisplayRecorder&) = delete;

    // The pointer is const, the log behind it is not. A test can empty the lists between two steps
    // while the backend goes on writing to them.
    const std::shared_ptr<Log> log = std::make_shared<Log>();

private:
    class Backend final : public Win::DisplayBackend {
    public:
        explicit Backend(std::shared_ptr<Log> log) : log_(std::move(log)) {}
        void WindowCreated(Win::HWND) override {}
        void WindowDestroyed(Win::HWND) override {}
        void WindowPlaced(Win::HWND) override {}
        void TitleChanged(Win::HWND) override {}
        void CursorChanged(Win::HCURSOR) override {}
        // Keeps where something was presented and drops the pixels. Tests that need the picture
        // read it from the host window.
        bool Present(Win::HWND window, const uint32_t*, int32_t, int32_t, int32_t, const Win::RECT& part) override
        {
            log_->presents.emplace_back(window, part);
            return true;
        }
        bool Fill(Win::HWND window, uint32_t color, const Win::RECT& part) override
        {
            log_->fills.push_back({window, {part, color}});
            return true;
        }
        size_t Poll() override { return 0; }
        bool WantsPolling() const override { return false; }

    private:
        const std::shared_ptr<Log> log_;
    };
};

// Holds the plugin object itself, initialized but without an editor, so each test opens one when
// it needs it. A test may leave its editor open, since the destructor destroys the plugin without
// a close before it.
class InstanceEditor : public ::testing::Test {
protected:
    InstanceEditor()
    {
        Win::ResetInputState();
        HostProtocol::HostInfoBlock info{};
        info.formatKind = HostProtocol::kFormatVST3;
        // The plugin is handed the address of host_ for its callbacks, so host_ must stay valid
        // for as long as the plugin lives. The sample rate of 48000 matters to the test that later
        // switches to 44100.
        plugin_ = std::make_unique<FailingPlugin>(&Host::HostSide::Callback, &host_, "", info, 48000.0f, 1, false);
        ArgumentBlock start(16);
        EXPECT_EQ(Dispatch(*plugin_, HostProtocol::Selector::Initialize, start.Data()), 0);
    }
    ~InstanceEditor() override
    {
        // Destroying the plugin comes first, since it can leave messages behind. The queue is then
        // emptied, and the input state is cleared last so that a key set down by a test does not
        // carry over.
        plugin_.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }
    // Takes the protocol's struct directly instead of offsets into raw bytes. The block is changed
    // in place, so answers are read from the caller's own variable.
    int32_t Editor(HostProtocol::EditorBlock& block, uint32_t operation)
    {
        block.operation = operation;
        return Dispatch(*plugin_, kEditor, &block);
    }
    // The block starts zeroed, so the parent window is null and the editor opens without a parent.
    int32_t Open(bool track = false)
    {
        HostProtocol::EditorBlock block{};
        block.trackAllocations = track ? 1 : 0;
        return Editor(block, HostProtocol::kEditorOpen);
    }
    int32_t Close()
    {
        HostProtocol::EditorBlock block{};
        return Editor(block, HostProtocol::kEditorClose);
    }
    // Types the line into the hidden entry that Alt and a click in the frame's corner open.
    void TypeInTheCorner(const std::u16string& line)
    {
        // Alt and the typed characters are set up before the click, because the entry runs inside
        // the click's dispatch and takes its input from what was posted. The tests look at the
        // outcome as soon as this method returns.
        Win::SetKeyDown(Win::VK_MENU, true);
        for (const char16_t unit : line)
            Win::EditBox::PostKeyboardInput(Win::WM_CHAR, unit, 0);
        // Return ends the line. Without it the entry would have no reason to finish and hand over
        // its text.
        Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
        // A point at (5, 5) lies in the corner that reacts to Alt. The last member is the handled
        // flag; it starts at 0, so the 1 expected below is the plugin's answer.
        HostProtocol::MouseBlock mouse{5, 5, 0.0f, 0.0f, 2, 8 | 16, 0, 0};
        EXPECT_EQ(Dispatch(*plugin_, kMouse, &mouse), 0);
        // Releases Alt again, so that later clicks in the same test are ordinary ones.
        Win::SetKeyDown(Win::VK_MENU, false);
        EXPECT_EQ(mouse.handled, 1u);
    }
    // Looks the parameter up anew at each call by its key path, the element's name and the
    // parameter's name joined by a dot. It goes through the plugin's current DSP set, so a caller
    // should ask again after the elements were rebuilt.
    Controller::FloatParam* StereoizerDelay() const
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(&plugin_->GetTransform()->GetDSPSet(),
                                                                                 "Stereo Imager.Stereoizer Delay");
    }
    // A knob on the parameter, a top-level window of the editor's frame over everything at (x, y).
    UI::Knob* KnobAt(int32_t x, int32_t y, Controller::FloatParam* param)
    {
        // Needs an open editor, because the frame is taken from it without a check.
        UI::DSPFrame* frame = plugin_->GetEditor()->GetDSPFrame();
        auto* knob = new UI::Knob(frame, nullptr, "Probe Knob");
        // A knob measures 40 by 40, so one placed at (600, 300) reaches to about (640, 340) and
        // covers the point (610, 310) that the tests query.
        knob->SetBounds(x, y, 40, 40);
        knob->BindParam(param);
        knob->Show();
        return knob;
    }

    // Declared ahead of plugin_ so that it is destroyed later; the plugin calls back into it.
    Host::HostSide host_;
    std::unique_ptr<FailingPlugin> plugin_;
};

TEST_F(InstanceEditor, AMainWindowThatCannotBeBuiltLeavesTheInstanceAsBefore)
{
    plugin_->fail = true;
    // The 7 stands for a selection left over from before. Finding none afterwards shows that the
    // failed opening cleared it instead of never touching it.
    Util::GlobalSelection::Set(7u);
    EXPECT_EQ(Open(true), 7);
    EXPECT_EQ(plugin_->GetEditor(), nullptr);
    EXPECT_EQ(plugin_->GetEditorWindow(), nullptr);
    // Exchange puts in an empty selection and hands back the one it replaces, so this checks the
    // state and cleans up in one step.
    EXPECT_EQ(Util::GlobalSelection::Exchange(Util::GlobalSelection::None{}),
              Util::GlobalSelection::Choice(Util::GlobalSelection::None{}))
        << "the selection ends however the opening ends";
    // The UI lock is free again: another thread's UI call goes through.
    bool entered = false;
    // The attempt comes from a second thread, because a lock that its owner may enter again would
    // let this thread in even while it was still held. TryEnter makes a held lock fail the check
    // instead of hanging the test.
    std::thread other([&] {
        entered = plugin_->GetThreadController().GetUILock()->TryEnter();
        if (entered)
            plugin_->GetThreadController().GetUILock()->Leave();
    });
    other.join();
    EXPECT_TRUE(entered);

    plugin_->fail = false;
    // The same instance must open normally once the failure is switched off, so the failed attempt
    // may not leave it marked as open.
    EXPECT_EQ(Open(), 0);
    EXPECT_NE(plugin_->GetEditor(), nullptr);
}

TEST_F(InstanceEditor, ATrackedOpeningSelectsAllOnlyWhileItRunsAndRecordsItsCaller)
{
    // Seeds a selection first, so that the empty one found after the opening is the opening's
    // doing.
    Util::GlobalSelection::Set(7u);
    ASSERT_EQ(Open(true), 0);
    EXPECT_EQ(Util::GlobalSelection::Exchange(Util::GlobalSelection::None{}),
              Util::GlobalSelection::Choice(Util::GlobalSelection::None{}));
    int32_t counter = 0;
    int32_t entrySize = 0;
    uint32_t entryCount = 0;
    // The block holds the addresses of the three counters, which therefore have to live through
    // the call. The members after them start at zero, so a nonzero editorAddress was written by
    // the plugin.
    HostProtocol::AllocationLogBlock log{&counter, &entrySize, &entryCount, nullptr, 0, 0, 0};
    EXPECT_EQ(Dispatch(*plugin_, HostProtocol::Selector::AllocationLog, &log), 0);
    EXPECT_NE(log.editorAddress, 0u);
}

TEST_F(InstanceEditor, ClosingAndOpeningKeepTheCanvasAndTheHostEvent)
{
    ASSERT_EQ(Open(), 0);
    // Holding a shared pointer keeps the canvas alive across the close. Equal pointers further
    // down therefore mean the same canvas and not a new one at a reused address.
    const std::shared_ptr<UI::Canvas> canvas = plugin_->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(plugin_->GetEditorWindow(), plugin_->GetHostWindowHandle()) << "history activity reaches the editor";
    // The value is remembered and not fixed to true or false: the test asks that a close and an
    // open leave it as it was.
    const bool posted = plugin_->IsHostEventPosted();
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(plugin_->GetEditor(), nullptr);
    EXPECT_EQ(plugin_->GetEditorWindow(), nullptr);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(plugin_->GetCanvas(), canvas);
    EXPECT_EQ(plugin_->IsHostEventPosted(), posted);

    // In place: the same parent, values and canvas.
    UI::MainPluginWindow* before = plugin_->GetEditor();
    plugin_->RestorePendingState();
    EXPECT_NE(plugin_->GetEditor(), nullptr);
    EXPECT_EQ(plugin_->GetCanvas(), canvas);
    // Null is the right parent here, because Open passes none and restoring must build the editor
    // over the parent it had.
    EXPECT_EQ(plugin_->GetEditor()->GetParentWindow(), nullptr);
    static_cast<void>(before);
}

TEST_F(InstanceEditor, ARatesChangeRebuildsTheEditorOverTheNewElements)
{
    ASSERT_EQ(Open(), 0);
    // The instance was built at 48000, so 44100 is a real change and the DSP elements are rebuilt
    // while the editor is open.
    HostProtocol::SampleRateAndLayoutBlock format{44100.0f, 1};
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic,
                                    HostProtocol::ToNumber(HostProtocol::Selector::SetSampleRateAndLayout), kUI,
                                    plugin_.get(), &format),
              0);
    ASSERT_NE(plugin_->GetEditor(), nullptr);
    // A paint makes the rebuilt views read their parameters. The answer starts at 0, so the 1
    // expected below shows that the new editor took the message.
    HostProtocol::EditorBlock paint{};
    paint.message = 15;
    EXPECT_EQ(Editor(paint, HostProtocol::kEditorHostMessage), 0);
    EXPECT_EQ(paint.messageResult, 1u);
}

TEST_F(InstanceEditor, APointOverOneControlOfAHostParameterNamesIt)
{
    ASSERT_EQ(Open(), 0);
    Controller::FloatParam* delay = StereoizerDelay();
    ASSERT_NE(delay, nullptr);
    // Asks the host parameters for the index by element and parameter name, independently of the
    // point query it is compared with.
    const std::optional<uint32_t> index =
        plugin_->GetHostParameters()->FindAutomatableIndex("Stereo Imager", "Stereoizer Delay");
    ASSERT_TRUE(index);

    KnobAt(600, 300, delay);
    // The 99 fills parameterIndex and the 0 fills found, so both expected answers differ from what
    // goes in.
    HostProtocol::PointBlock point{610, 310, 99, 0};
    EXPECT_EQ(Dispatch(*plugin_, kPoint, &point), 0);
    EXPECT_EQ(point.found, 1u);
    EXPECT_EQ(point.parameterIndex, *index);

    // A second control on the same parameter under the point: the host cannot tell which.
    KnobAt(605, 305, delay);
    point = {610, 310, 99, 0};
    EXPECT_EQ(Dispatch(*plugin_, kPoint, &point), 0);
    EXPECT_EQ(point.found, 0u);
}

TEST_F(InstanceEditor, MouseEventsOverAHostParameterTellTheHostItsGroup)
{
    ASSERT_EQ(Open(), 0);
    const std::optional<uint32_t> index =
        plugin_->GetHostParameters()->FindAutomatableIndex("Stereo Imager", "Stereoizer Delay");
    ASSERT_TRUE(index);
    KnobAt(600, 300, StereoizerDelay());
    // An empty mode means that the event must not cause a notice at all.
    struct Case {
        uint32_t kind;
        uint32_t flags;
        std::optional<uint32_t> mode;
    };
    // Kinds 0 and 3 give mode 0, and kinds 1 and 4 give mode 2. Kind 6 gives mode 1 with flag 1 or
    // flag 4 and nothing without them, while kinds 2 and 5 stay silent. The table runs in order on
    // one editor, so a case added between the others also changes what comes before the next one.
    const Case cases[] = {
        {0, 0, 0u}, {3, 0, 0u},           {1, 0, 2u},           {4, 0, 2u},           {6, 1, 1u},
        {6, 4, 1u}, {6, 0, std::nullopt}, {2, 0, std::nullopt}, {5, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.flags);
        // Cleared for each case, so that the count below belongs to this one event.
        host_.Clear();
        HostProtocol::MouseBlock mouse{610, 310, 0.0f, 0.0f, c.kind, c.flags, 0, 9};
        EXPECT_EQ(Dispatch(*plugin_, kMouse, &mouse), 0);
        EXPECT_LE(mouse.handled, 1u);
        const auto notices = host_.CallsOf(HostProtocol::kHostParameterGroupNotice);
        // Fatal because the first notice is read next. An event without a mode must leave the list
        // empty.
        ASSERT_EQ(notices.size(), c.mode ? 1u : 0u);
        if (!c.mode)
            continue;
        ArgumentBlock notice(sizeof(HostProtocol::ParameterGroupNoticeBlock));
        std::memcpy(notice.Data(), notices[0].data.data(), 160);
        EXPECT_EQ(notice.Get<uint32_t>(offsetof(HostProtocol::ParameterGroupNoticeBlock, mode)), *c.mode);
        EXPECT_EQ(notice.Get<uint32_t>(offsetof(HostProtocol::ParameterGroupNoticeBlock, count)), 1u);
        EXPECT_EQ(notice.Get<uint32_t>(offsetof(HostProtocol::ParameterGroupNoticeBlock, indices)), *index);
    }
}

TEST_F(InstanceEditor, AnAltPressInTheCornerHandsTheEnteredTextToTheMainWindow)
{
    ASSERT_EQ(Open(), 0);
    std::vector<std::string> texts;
    Trackable tracker;
    // The signal passes a reference to its string, so the slot copies the bytes. Comparing the
    // whole vector below checks the text and also that the signal fired once.
    plugin_->GetEditor()->textSignal.Connect(tracker, [&](String& text) { texts.push_back(text.Bytes()); });
    TypeInTheCorner(u"fps");
    EXPECT_EQ(texts, (std::vector<std::string>{"fps"}));
}

// The host's console notification hands its text to the editor's console, as typed.
int32_t ConsoleLine(Plugin& plugin, const std::string& line)
{
    // The line travels as a byte count and an address widened to 64 bits, so the struct looks the
    // same whatever the pointer size. The string must outlive the dispatch, which it does also
    // when a caller passes a literal: the temporary lasts until the call is over.
    HostProtocol::HostNotificationBlock block{Plugin::kNoticeEditorText, static_cast<uint32_t>(line.size()),
                                              static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line.data()))};
    return PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::HostNotification),
                                 kUI, &plugin, &block);
}

TEST_F(InstanceEditor, TheHostsConsoleLinesReachTheCommands)
{
    ASSERT_EQ(Open(), 0);
    UI::MainPluginWindow* editor = plugin_->GetEditor();
    UI::Canvas* canvas = editor->GetCanvas();
    // Compares addresses: the console has to work on the very set the plugin processes with, not
    // on an equal copy.
    EXPECT_EQ(editor->GetConsoleManager()->GetDSPSet(), &plugin_->GetTransform()->GetDSPSet());

    EXPECT_EQ(ConsoleLine(*plugin_, "cv"), HostProtocol::kDone);
    EXPECT_EQ(Util::GetClipboardText(nullptr, 4096), editor->GetVersionText());

    Util::ConfigFile settings(UI::Canvas::kSettingsKey);
    // These settings outlast the process. The value is removed first, so that finding it true
    // proves the command wrote it, and removed again further down so that the machine is left
    // without it.
    settings.DeleteValue(UI::Design::kRuntimeDesignEnableValue);
    EXPECT_EQ(ConsoleLine(*plugin_, "enabledesign"), HostProtocol::kDone);
    EXPECT_TRUE(settings.GetBool(UI::Design::kRuntimeDesignEnableValue, false));
    UI::Design& design = GetDesign(*editor->GetDSPFrame());
    EXPECT_FALSE(design.IsDesignOn());
    EXPECT_EQ(ConsoleLine(*plugin_, "designaid"), HostProtocol::kDone);
    EXPECT_FALSE(design.IsDesignOn()) << "design mode follows at the next tick";
    // Ticks the canvas by hand instead of waiting for its timer. Switching off below takes the
    // same route, a request first and the change at the next tick.
    canvas->Tick();
    EXPECT_TRUE(design.IsDesignOn());
    canvas->SetDesignMode(false);
    canvas->Tick();
    EXPECT_FALSE(design.IsDesignOn());
    settings.DeleteValue(UI::Design::kRuntimeDesignEnableValue);
    settings.DeleteValue(UI::Design::kDesignAidVisibleValue);

    std::vector<Win::MessageBoxRequest> boxes;
    // The script stands in for the real box: it notes the request and answers OK at once, so the
    // test does not wait for a user.
    const Win::MessageBoxScript previous = Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& request) {
        boxes.push_back(request);
        return Win::IDOK;
    });
    EXPECT_EQ(ConsoleLine(*plugin_, "help"), HostProtocol::kDone);
    // Put back before the first ASSERT, since that may leave the test while the script still
    // refers to the local vector.
    Win::SetMessageBoxScript(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Win::Utf8FromUtf16(boxes[0].caption), "Console Commands List");
    EXPECT_EQ(boxes[0].owner, plugin_->GetHostWindowHandle());
    // Checked as well as the equality above, which would also hold if both handles were null.
    EXPECT_NE(boxes[0].owner, nullptr);
}

// The host's console lines reach the parameter commands and the profiler list on the product's
// instance: its DSP set, its profilers, boxes owned by its editor's window.
TEST_F(InstanceEditor, TheHostsConsoleSnapshotsTheProductsParamsAndListsItsProfilers)
{
    ASSERT_EQ(Open(), 0);
    std::vector<Win::MessageBoxRequest> boxes;
    const Win::MessageBoxScript previous = Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& request) {
        boxes.push_back(request);
        return Win::IDOK;
    });
    // Uses at, so that a box that never came raises an exception instead of reading past the end
    // of the vector.
    const auto caption = [&](size_t i) { return Win::Utf8FromUtf16(boxes.at(i).caption); };
    const auto text = [&](size_t i) { return Win::Utf8FromUtf16(boxes.at(i).text); };
    // The result box comes from a timer after the line's command returned.
    const auto runAndWait = [&](const char* line) {
        const size_t before = boxes.size();
        EXPECT_EQ(ConsoleLine(*plugin_, line), HostProtocol::kDone);
        EXPECT_EQ(boxes.size(), before) << line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (boxes.size() == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Win::PumpMessages();
        }
    };

    runAndWait("snapshot 11");
    const std::string table = Util::GetClipboardText(nullptr, 1 << 22).Bytes();
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The seed typed in the command, 11, has to come back in the header.
    EXPECT_EQ(table.rfind("Param snapshot\tFilter = session\tRandom seed = 11\nElement Name\t", 0), 0u);
    // Every session parameter of every element, and nothing else.
    std::set<std::pair<std::string, std::string>> expected;
    for (const auto& [key, element] : plugin_->GetTransform()->GetDSPSet().GetElements())
        for (const auto& [param, handle] : element->GetParams())
            if (boost::apply_visitor([](const auto& h) { return h.GetInfo().kind; }, handle) == 0)
                expected.emplace(element->GetName().Bytes(), param.Bytes());
    std::set<std::pair<std::string, std::string>> listed;
    std::istringstream lines(table);
    std::string line;
    // Drops the title and the column names; the work is in the condition. The counter is tested
    // first, so that the third line, the first row, is not read and lost.
    for (int skipped = 0; skipped < 2 && std::getline(lines, line); ++skipped) {
    }
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // Splits the row at tabs. std::getline yields no empty cell after a final tab, which
        // matters to the count of 13 below.
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        ASSERT_EQ(fields.size(), 13u) << line;
        EXPECT_EQ(fields[3], "param") << line;
        EXPECT_EQ(fields[9], "0") << line;
        // Cell 0 holds the element's name and cell 2 the parameter's; the type stands between
        // them, as in the row searched for below.
        listed.emplace(fields[0], fields[2]);
    }
    // Guards the comparison that follows, which two empty sets would pass.
    EXPECT_GT(expected.size(), 10u);
    EXPECT_EQ(listed, expected);
    const size_t rows = expected.size();
    EXPECT_NE(table.find("Stereo Imager\tfloat\tStereoizer Delay\tparam\t"), std::string::npos);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(caption(0), "Param Snapshot");
    EXPECT_EQ(boxes[0].owner, plugin_->GetHostWindowHandle());

    // A scramble that the product's setters keep matches its seed, also after the host's state
    // went out and came back.
    runAndWait("scramble 11");
    std::vector<uint8_t> state = PluginTest::SaveState(*plugin_);
    runAndWait("default");
    PluginTest::CallState(*plugin_, 3, &state, 2000);
    runAndWait("comptoseed 11");
    // One box for each of the four commands waited for so far: snapshot, scramble, default and
    // comptoseed.
    ASSERT_EQ(boxes.size(), 4u);
    // Both numbers are the row count, so with 40 parameters the text has to begin with "40 of 40".
    // One value that a setter or the saved state altered would lower the first number.
    const std::string matched = std::to_string(rows) + " of " + std::to_string(rows) + " params match random values";
    EXPECT_EQ(text(3).rfind(matched, 0), 0u) << text(3);

    // This box appears while the command runs, so the line is sent directly; runAndWait would fail
    // on its check that the count has not changed yet.
    EXPECT_EQ(ConsoleLine(*plugin_, "perf list"), HostProtocol::kDone);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(caption(4), "Profiler List");
    EXPECT_EQ(text(4), "These are all of the registered profilers.\n\nGlobal: Plugin\nGroup 0: Plugin");
    Win::SetMessageBoxScript(previous);
}

// The editor's hidden entry (Alt and a click in the corner) runs what is typed into it; the
// repaint highlight it switches on shows in the picture.
TEST_F(InstanceEditor, TheHiddenEntryRunsConsoleCommands)
{
    ASSERT_EQ(Open(), 0);
    UI::MainPluginWindow* editor = plugin_->GetEditor();
    auto* host = static_cast<UI::Native::HostWindowWindows*>(editor->GetHostWindow());
    // Repaints the frame, saves the presented image under the given name for a person to look at
    // and returns a copy of its pixels for comparing.
    const auto repaintAndWrite = [&](const char* name) {
        // A switch of the highlight repaints everything once without it; the pass after that
        // repaints the top-left quarter, highlighted while the highlight is on.
        UI::DSPFrame* frame = editor->GetDSPFrame();
        const int32_t width = frame->GetWidth();
        const int32_t height = frame->GetHeight();
        // The order is left, right, top, bottom with the last pixel included: a 720 x 370 frame
        // gives (0, 719, 0, 369) and then (0, 360, 0, 185). The full pass must come first, because
        // it uses up the plain repaint that follows a switch.
        for (const UI::Rect& part : {UI::Rect(0, width - 1, 0, height - 1), UI::Rect(0, width / 2, 0, height / 2)}) {
            frame->InvalidateRect(nullptr, part, false);
            // What the canvas's update message does.
            frame->Paint(true);
            Win::PumpMessages();
        }
        const UI::Native::DIBSection* shown = host->GetPresentedImage();
        EXPECT_NE(shown, nullptr);
        const std::filesystem::path png = TestSupport::PictureFolder() / name;
        EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
        std::vector<uint32_t> pixels;
        // Copies row by row, since rows lie a stride apart and that can be more than the width.
        // Whatever lies between the end of a row and the next one stays out of the comparison.
        if (shown != nullptr)
            for (int32_t y = 0; y < shown->height; ++y)
                pixels.insert(pixels.end(), shown->pixels + y * shown->stride,
                              shown->pixels + y * shown->stride + shown->width);
        return pixels;
    };
    // The vectorscope's picture and the resize overlay reach the presented image through the
    // animation service's timer, which a busy machine delays: a picture counts once it no longer
    // changes across several of the service's frames.
    const auto settledPicture = [&](const char* name) {
        std::vector<uint32_t> last = repaintAndWrite(name);
        for (int round = 0; round < 50; ++round) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (std::chrono::steady_clock::now() < until) {
                Win::PumpMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::vector<uint32_t> next = repaintAndWrite(name);
            if (next == last)
                break;
            last = std::move(next);
        }
        return last;
    };
    // Taken before the highlight is first switched on, as the reference for both comparisons
    // below.
    const std::vector<uint32_t> plain = settledPicture("editor_console_before_hotdraw.png");

    TypeInTheCorner(u"hotdraw on");
    EXPECT_EQ(UI::GetHotDrawMode(), 3);
    // Starts the highlight's colours from a fixed point, so that the picture does not depend on
    // what was drawn earlier.
    UI::SeedHotDrawColor(7);
    // One picture is enough here, because the check asks just for a difference from the reference.
    // The last comparison asks for equality and therefore waits until the picture has settled.
    const std::vector<uint32_t> highlighted = repaintAndWrite("editor_console_hotdraw_on.png");
    EXPECT_NE(highlighted, plain) << "the repainted areas show the highlight";

    TypeInTheCorner(u"hotdraw off");
    EXPECT_EQ(UI::GetHotDrawMode(), 0);
    const std::vector<uint32_t> again = settledPicture("editor_console_hotdraw_off.png");
    EXPECT_EQ(again, plain) << "the plain editor again";

    std::vector<Win::MessageBoxRequest> boxes;
    const Win::MessageBoxScript previous = Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& request) {
        boxes.push_back(request);
        return Win::IDOK;
    });
    TypeInTheCorner(u"help");
    Win::SetMessageBoxScript(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Win::Utf8FromUtf16(boxes[0].caption), "Console Commands List");
    EXPECT_EQ(boxes[0].owner, plugin_->GetHostWindowHandle());
}

TEST_F(InstanceEditor, TheDrawingSwitchesOfSelector38)
{
    // One block serves all the calls. The operation chooses which of its fields counts, so values
    // left from an earlier call do no harm.
    HostProtocol::DebugControlBlock block{};
    block.operation = HostProtocol::kDebugHotDrawMode;
    block.hotDrawMode = 3;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::DebugControl),
                                    kUI, plugin_.get(), &block),
              0);
    EXPECT_EQ(UI::GetHotDrawMode(), 3);
    block.operation = HostProtocol::kDebugTextOnly;
    block.textOnly = 1;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::DebugControl),
                                    kUI, plugin_.get(), &block),
              0);
    EXPECT_TRUE(UI::IsOperationHighlight());
    // Static, so that the address handed over as the context stays valid as long as the hook is
    // set, even past the end of this test.
    static int calls = 0;
    block.operation = HostProtocol::kDebugDrawCallback;
    // The lambda captures nothing, because the protocol takes a plain function pointer. The
    // counter therefore reaches it through drawContext.
    block.drawCallback = [](void* context, intptr_t, intptr_t) -> intptr_t {
        ++*static_cast<int*>(context);
        return 0;
    };
    block.drawContext = &calls;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::DebugControl),
                                    kUI, plugin_.get(), &block),
              0);
    // Triggers the hook without drawing anything, so the count of 1 belongs to this call.
    UI::NotifyTextDrawHook("text");
    EXPECT_EQ(calls, 1);
    block.operation = 6;
    EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, HostProtocol::ToNumber(HostProtocol::Selector::DebugControl),
                                    kUI, plugin_.get(), &block),
              6);
    // Back to the process's defaults for the tests that follow.
    UI::SetHotDrawMode(0);
    UI::SetOperationHighlight(false);
    UI::SetTextDrawHook(nullptr, nullptr);
}

// Whatever size a host gives the editor's window, the frame lays out and paints within the
// editor's tracking limits; a larger window shows the rest as its background.
TEST_F(InstanceEditor, TheFrameKeepsToTheEditorsLimitsInAnyWindow)
{
    ASSERT_EQ(Open(), 0);
    struct Case {
        int32_t width, height, frameWidth, frameHeight;
    };
    // The first two requests exceed both limits and the last falls short of both, so the frame
    // ends at 1400 x 850 twice and then at 720 x 370.
    const Case cases[] = {
        {4000, 3000, 1400, 850},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1400, 850},
        {300, 200, 720, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        HostProtocol::EditorBlock block{};
        block.width = c.width;
        block.height = c.height;
        EXPECT_EQ(Editor(block, HostProtocol::kEditorResize), 0);
        // The new size reaches the frame through window messages, so they are handled before it is
        // measured.
        Win::PumpMessages();
        const UI::Frame* frame = plugin_->GetEditor()->GetDSPFrame();
        EXPECT_EQ(frame->GetWidth(), c.frameWidth);
        EXPECT_EQ(frame->GetHeight(), c.frameHeight);
    }

    // A window larger than the limits: the whole frame shows at its largest in the corner and
    // nothing more is kept of it; the display shows the page's colour beyond it (once black, the
    // presenter's start), when the window grows and wherever a paint reaches past the frame, be it
    // the window's own or the host's forwarded one.
    const DisplayRecorder display;
    auto* host = static_cast<UI::Native::HostWindowWindows*>(plugin_->GetEditor()->GetHostWindow());
    const Win::HWND window = host->GetNativeHandle();
    HostProtocol::EditorBlock block{};
    block.width = 1700;
    block.height = 1100;
    EXPECT_EQ(Editor(block, HostProtocol::kEditorResize), 0);
    Win::PumpMessages();
    constexpr uint32_t kPage = 0x13161Au;
    const auto same = [](const Win::RECT& a, const Win::RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Looks for one fill of this window with exactly this rectangle and the page's colour. The
    // same area filled in several pieces does not count.
    const auto filled = [&](const Win::RECT& expected) {
        return std::any_of(display.log->fills.begin(), display.log->fills.end(), [&](const auto& fill) {
            return fill.first == window && same(fill.second.first, expected) && fill.second.second == kPage;
        });
    };
    Win::RECT client{};
    ASSERT_TRUE(Win::GetClientRect(window, &client));
    // Makes sure that the window really is larger than the 1400 x 850 frame, since the strips
    // checked next would otherwise be empty.
    ASSERT_GT(client.right, 1500);
    ASSERT_GT(client.bottom, 900);
    // The area beyond the frame is shaped like an L and filled as two rectangles: a strip to the
    // right, as high as the frame, and one below across the whole width.
    EXPECT_TRUE(filled({1400, 0, client.right, 850})) << "right of the frame, after the resize";
    EXPECT_TRUE(filled({0, 850, client.right, client.bottom})) << "below the frame, after the resize";

    struct PaintCase {
        const char* how;
        bool forwarded;
    };
    for (const PaintCase& paint : {PaintCase{"the window's own paint", false}, PaintCase{"the host's paint", true}}) {
        SCOPED_TRACE(paint.how);
        display.log->fills.clear();
        display.log->presents.clear();
        // Straddles the frame's corner at (1400, 850). The frame itself fills (1300, 800) to
        // (1400, 850) of it; the rest splits into (1400, 800) to (1600, 850) on the right and
        // (1300, 850) to (1600, 1000) below, the two fills expected.
        const Win::RECT part{1300, 800, 1600, 1000};
        Win::InvalidateRect(window, &part, false);
        if (paint.forwarded) {
            // Sends the paint as a host would, before the window's own queue is pumped, so the
            // area is still marked for repainting when it arrives.
            HostProtocol::EditorBlock forward{};
            forward.message = 15;
            EXPECT_EQ(Editor(forward, HostProtocol::kEditorHostMessage), 0);
        }
        Win::PumpMessages();
        EXPECT_TRUE(filled({1400, 800, 1600, 850}));
        EXPECT_TRUE(filled({1300, 850, 1600, 1000}));
        for (const auto& [to, present] : display.log->presents) {
            if (to == window) {
                // What is presented has to end at the frame's edge. Anything beyond would be
                // pixels that the presenter does not have.
                EXPECT_TRUE(present.right <= 1400 && present.bottom <= 850) << present.right << " x " << present.bottom;
            }
        }
    }

    const UI::Native::DIBSection* shown = host->GetPresentedImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 1400) << "the presenter keeps the frame's pixels, not the window's";
    EXPECT_EQ(shown->height, 850);
    const std::filesystem::path png = TestSupport::PictureFolder() / "editor_in_a_larger_window.png";
    EXPECT_EQ(host->WritePresentedImage(String(png.string())), std::nullopt);
    std::cout << "picture: " << png.string() << "\n";
}

// The host's size (sub-operation 9) is in the editor's points at any display scale: the frame
// takes it as it is, within the limits, and the editor's window in the host's is that times the
// scale.
TEST_F(InstanceEditor, AHostsSizeIsInTheEditorsPointsAtAnyScale)
{
    // A real parent window is needed, because the scale shows in the size of the editor's window
    // inside the host's.
    Win::EnsureWindowClass("QxSizeTestParent", &Win::DefWindowProcW);
    const Win::HWND parent = Win::CreateWindowExW(0, "QxSizeTestParent", u"Host", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0,
                                                  720, 370, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    struct Case {
        int32_t scale, width, height, frameWidth, frameHeight;
    };
    // At scale 2 a request for 771 x 421 gives a window of 1542 x 842 and a frame of 771 x 421, so
    // odd sizes survive the way there and back. A request for 300 x 200 gives a 600 x 400 window,
    // though the frame stays at its minimum of 720 x 370.
    const Case cases[] = {
        {1, 1000, 500, 1000, 500},  {2, 1000, 500, 1000, 500}, {2, 771, 421, 771, 421},
        {2, 4000, 3000, 1400, 850}, {2, 300, 200, 720, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at scale " << c.scale);
        HostProtocol::EditorBlock open{};
        open.parentWindow = reinterpret_cast<uint64_t>(parent);
        ASSERT_EQ(Editor(open, HostProtocol::kEditorOpen), 0);
        // Windows gives the same number to whoever registers the same name, so test and editor
        // agree on the message without sharing a constant for it.
        const uint32_t picture = Win::RegisterWindowMessageA(HostProtocol::kPictureMessageName);
        // The scale is sent as a percentage, 200 for a factor of 2, and an answer of 1 means that
        // it was taken. It has to arrive before the resize, which depends on it.
        ASSERT_EQ(Win::SendMessageW(plugin_->GetHostWindowHandle(), picture, HostProtocol::kPictureScale,
                                    static_cast<Win::LPARAM>(c.scale * 100)),
                  1);
        HostProtocol::EditorBlock block{};
        block.width = c.width;
        block.height = c.height;
        EXPECT_EQ(Editor(block, HostProtocol::kEditorResize), 0);
        Win::PumpMessages();
        const UI::Frame* frame = plugin_->GetEditor()->GetDSPFrame();
        EXPECT_EQ(frame->GetWidth(), c.frameWidth);
        EXPECT_EQ(frame->GetHeight(), c.frameHeight);
        Win::RECT client{};
        ASSERT_TRUE(Win::GetClientRect(plugin_->GetHostWindowHandle(), &client));
        // The window follows the host's request without the limits, which apply to the frame
        // inside it.
        EXPECT_EQ(client.right - client.left, c.width * c.scale);
        EXPECT_EQ(client.bottom - client.top, c.height * c.scale);
        EXPECT_EQ(Close(), 0);
    }
    // Destroyed after the last case has closed its editor, so no editor is left inside the window
    // when it goes.
    Win::DestroyWindow(parent);
}

TEST_F(InstanceEditor, AMissingHelpFileSaysSoOnTheEditorsWindow)
{
    ASSERT_EQ(Open(), 0);
    std::vector<Win::MessageBoxRequest> boxes;
    const Win::MessageBoxScript previous = Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& request) {
        boxes.push_back(request);
        return Win::IDOK;
    });
    const bool opened = plugin_->OpenHelpFile();
    // The script goes back before the skip and the ASSERT, both of which leave the test while it
    // would still refer to the local vector.
    Win::SetMessageBoxScript(previous);
    // With the file installed there is nothing missing to report, so the test counts as skipped
    // and not as passed or failed.
    if (std::filesystem::exists(plugin_->GetHelpFilePath().NativeText().Bytes()))
        GTEST_SKIP() << "a help file is installed on this machine";
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Win::Utf8FromUtf16(boxes[0].caption), "Help Not Found");
    const std::string text = Win::Utf8FromUtf16(boxes[0].text);
    const std::string expected = "The help file (" + plugin_->GetHelpFilePath().Text().Bytes() +
                                 ") was not found. Please reinstall " + plugin_->Definition().GetProductName().Bytes() +
                                 " in order to access its help file.";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(boxes[0].owner, plugin_->GetHostWindowHandle());
}

TEST_F(InstanceEditor, ATouchedFileOfTheReinstantiateListAsksTheHostForANewInstance)
{
    // Static: the timer queue's thread may still read the clock just after it is taken away.
    static TestSupport::ManualTickCount clock(5000);
    const Win::ScopedTickClock installed(clock);
    TestSupport::ScratchFolder folder;
    ASSERT_EQ(Open(), 0);
    Controller::StringParamConfigFile* setting = plugin_->GetCanvas()->GetResourceOverrideSetting();
    ASSERT_NE(setting, nullptr);
    // The setting is restored at the end, since the scratch folder exists just for this test.
    const std::string previousFolder = setting->GetValue().Bytes();

    // A folder without the list watches nothing.
    setting->SetValue(String(folder.Path().string().c_str()));
    ASSERT_NE(plugin_->GetFileWatcher(), nullptr);
    EXPECT_TRUE(plugin_->GetFileWatcher()->GetPaths().empty());

    {
        // Both streams are temporaries that close at the end of their statements, so the files are
        // complete before the folder is set. The list mixes line endings and has a blank line and
        // a name without a file; binary mode keeps these bytes as written. One path must remain.
        std::ofstream(folder.File("layout.txt")) << "one";
        std::ofstream(folder.File("reinstantiate.txt"), std::ios::binary) << "layout.txt\r\n\r\nmissing.txt\n";
    }
    // The slash at the end makes the value differ from the one set before, although it names the
    // same folder, and it has to be accepted in a folder's path.
    setting->SetValue(String((folder.Path().string() + "/").c_str()));
    ASSERT_NE(plugin_->GetFileWatcher(), nullptr);
    ASSERT_EQ(plugin_->GetFileWatcher()->GetPaths().size(), 1u) << "a missing file is never watched";

    host_.Clear();
    // Moves the time stamp on by five seconds instead of writing the file again, which could fall
    // within the file system's time resolution and leave the stamp unchanged.
    std::filesystem::last_write_time(
        folder.File("layout.txt"),
        std::filesystem::last_write_time(folder.File("layout.txt")) + std::chrono::seconds(5));
    // Makes the next check due without waiting for it. The file has to be changed before this, so
    // that the check finds the new stamp.
    clock.Advance(UI::FileChangeChecker::kIntervalMs);
    Win::PumpMessages();
    const auto requests = host_.CallsOf(HostProtocol::kHostRequest);
    ASSERT_EQ(requests.size(), 1u);
    ArgumentBlock request(sizeof(HostProtocol::HostRequestBlock));
    std::memcpy(request.Data(), requests[0].data.data(), 16);
    EXPECT_EQ(request.Get<uint32_t>(offsetof(HostProtocol::HostRequestBlock, code)), PluginCore::kReinstantiateRequest);
    setting->SetValue(String(previousFolder.c_str()));
}

}  // namespace

namespace {

TEST_F(InstanceEditor, APointAskedFromAnotherThreadFindsNothing)
{
    ASSERT_EQ(Open(), 0);
    KnobAt(600, 300, StereoizerDelay());
    // The same point over the same knob finds the parameter when asked on the UI thread, so a miss
    // here is due to the thread. The 7 shows that found is written and not just left alone.
    HostProtocol::PointBlock point{610, 310, 99, 7};
    std::thread processing([&] {
        // Names the processing thread's index truthfully, unlike the library test above, where a
        // second thread claims to be the UI thread. The call still succeeds with 0, and the
        // refusal shows just in the flag.
        EXPECT_EQ(PluginEntry::Dispatch(HostProtocol::kMagic, static_cast<int32_t>(kPoint),
                                        HostProtocol::kProcessingThread, plugin_.get(), &point),
                  0);
    });
    processing.join();
    EXPECT_EQ(point.found, 0u);
}

}  // namespace
