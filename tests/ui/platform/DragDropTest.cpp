/*
 * Exercises drag and drop in both directions through the OLE interfaces. Incoming drags call the
 * host's drop target directly, with a data object whose raw blocks the tests write byte by byte,
 * malformed ones included; the drop then goes to an accepting window or, for files, to the host's
 * signals. Outgoing drags run the real drag loop on mouse messages posted beforehand. Two further
 * tests hold the product's own data object to the COM rules on enumeration, ownership and error
 * codes. A count of live global memory blocks shows whether each block was freed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/system/Clipboard.h"
#include "platform/win/Ole.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameDropTargets.h"
#include "ui/core/Window.h"
#include "ui/platform/DragDrop.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using UI::Point;
using UI::Rect;
using UI::Native::HostWindowWindows;
using Bytes = std::vector<uint8_t>;

// Another program's data object: raw blocks by format, as that program wrote them.
class RawDataObject final : public Win::IDataObject {
public:
    std::map<Win::CLIPFORMAT, Bytes> blocks;

    // COM rules: a supported interface is returned with one more reference, an unknown one as null
    // with an error.
    Win::HRESULT QueryInterface(Win::REFIID iid, void** object) override
    {
        *object = iid == Win::IID_IUnknown || iid == Win::IID_IDataObject ? this : nullptr;
        if (*object == nullptr)
            return Win::E_NOINTERFACE;
        AddRef();
        return Win::S_OK;
    }
    Win::ULONG AddRef() override { return ++count; }
    Win::ULONG Release() override { return --count; }
    // Each call allocates a fresh copy, which the receiver has to free, so the map's own bytes
    // stay the same for later reads.
    Win::HRESULT GetData(Win::FORMATETC* format, Win::STGMEDIUM* medium) override
    {
        const auto found = blocks.find(format->cfFormat);
        if (found == blocks.end())
            return Win::DV_E_FORMATETC;
        medium->tymed = Win::TYMED_HGLOBAL;
        medium->hGlobal = Win::GlobalAlloc(Win::GMEM_FIXED, found->second.size());
        // An empty block is still handed over, but not copied: an empty vector's data may be null,
        // which memcpy does not allow even for a length of 0.
        if (!found->second.empty())
            std::memcpy(Win::GlobalLock(medium->hGlobal), found->second.data(), found->second.size());
        return Win::S_OK;
    }
    Win::HRESULT GetDataHere(Win::FORMATETC*, Win::STGMEDIUM*) override { return Win::E_NOTIMPL; }
    Win::HRESULT QueryGetData(Win::FORMATETC* format) override
    {
        return blocks.count(format->cfFormat) != 0 ? Win::S_OK : Win::DV_E_FORMATETC;
    }
    Win::HRESULT GetCanonicalFormatEtc(Win::FORMATETC*, Win::FORMATETC*) override { return Win::E_NOTIMPL; }
    Win::HRESULT SetData(Win::FORMATETC*, Win::STGMEDIUM*, bool) override { return Win::E_NOTIMPL; }
    Win::HRESULT EnumFormatEtc(Win::DWORD, Win::IEnumFORMATETC**) override { return Win::E_NOTIMPL; }
    Win::HRESULT DAdvise(Win::FORMATETC*, Win::DWORD, Win::IUnknown*, Win::DWORD*) override { return Win::E_NOTIMPL; }
    Win::HRESULT DUnadvise(Win::DWORD) override { return Win::E_NOTIMPL; }
    Win::HRESULT EnumDAdvise(Win::IUnknown**) override { return Win::E_NOTIMPL; }

    // Starts at 1 for the test that owns the object. The object lives on the stack and Release
    // never deletes it, so a count back at 1 proves that every reference taken by the drag was
    // returned.
    Win::ULONG count = 1;
};

// Appends the text as UTF-16 with the low byte first and a closing 0: "a" becomes 61 00 00 00.
void PutWide(Bytes& block, const std::u16string& text)
{
    for (char16_t c : text) {
        block.push_back(static_cast<uint8_t>(c & 0xFF));
        block.push_back(static_cast<uint8_t>(c >> 8));
    }
    block.push_back(0);
    block.push_back(0);
}

// A file manager's CF_HDROP block: the 20-byte header, each path and its 0, one more 0.
Bytes FileList(const std::vector<std::u16string>& paths)
{
    // Byte 16 is 1 for paths in UTF-16; the test with 8-bit paths writes the same header with a 0
    // there.
    Bytes block = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (const std::u16string& path : paths)
        PutWide(block, path);
    // The closing 0 is a whole UTF-16 unit, so two bytes. With no paths the block is the header
    // and this alone, 22 bytes.
    block.push_back(0);
    block.push_back(0);
    return block;
}

// Builds an 8-byte length, low byte first, followed by filler. The length claimed and the real
// size are separate arguments so that they can disagree: (3, 11) is a correct block of three
// bytes, while (100, 50) claims 100 where only 42 follow.
Bytes ByteBlock(uint64_t claimed, size_t size)
{
    Bytes block(size, 0xAB);
    // Stops at the end of the block, so that a size below 8 gives a length cut short and no write
    // past the vector.
    for (int i = 0; i < 8 && static_cast<size_t>(i) < size; ++i)
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(claimed >> (8 * i));
    return block;
}

uint16_t FormatOf(const char* name)
{
    return static_cast<uint16_t>(UI::Native::RegisterDataTypeFormat(name));
}

// A window that accepts named types, logs the drag calls and takes drops of "Preset".
class DropWindow : public UI::Window {
public:
    DropWindow(UI::Frame* frame, const String& name) : UI::Window(frame, nullptr, name) {}
    uint32_t OnDragEnter(const Point& point, UI::Native::DragInfo& drag) override
    {
        log.push_back("enter " + std::to_string(point.x) + "," + std::to_string(point.y));
        // The base class's answer is passed on, so the tests see the effect a window offers by
        // default.
        return UI::Window::OnDragEnter(point, drag);
    }
    uint32_t OnDragOver(const Point&, UI::Native::DragInfo&) override
    {
        log.push_back("over");
        // A link differs from the copy that the host answers for files, which tells the tests who
        // decided the effect.
        return Win::DROPEFFECT_LINK;
    }
    void OnDragLeave() override { log.push_back("leave"); }
    bool OnDrop(const Point&, UI::Native::DragInfo& drag) override
    {
        log.push_back("drop");
        // The data is copied into members because the description belongs to the drag, while the
        // tests look at the result after it.
        drag.GetString("String", text);
        drag.GetBytes("Preset", preset);
        presetSize = drag.GetDataSize("Preset");
        return true;
    }
    std::vector<std::string> log;
    String text;
    // Both members start with values that no drop in these tests produces, so a read that appended
    // or wrote nothing would show.
    Bytes preset{1, 2, 3};
    uint64_t presetSize = 99;
};

// A borderless host window at (200, 100) of 300 x 200 that takes file drops.
class DragDropTest : public ::testing::Test {
protected:
    DragDropTest()
    {
        // The rectangle is left, right, top and bottom with inclusive ends: 200 to 499 is 300 wide
        // and 100 to 299 is 200 high.
        host_ = Open("Target", Rect(200, 499, 100, 299));
        host_->EnableFileDrop();
        host_->FilesDropped.Connect(tracker_, [this](std::vector<String>& paths) { dropped_.push_back(paths); });
        host_->FileDragOver.Connect(tracker_, [this](Point& point) { over_.push_back(point); });
        host_->FileDragLeft.Connect(tracker_, [this] { ++left_; });
    }
    ~DragDropTest() override
    {
        // Closed here and not left to the member destructors: those run in reverse order and would
        // destroy the tracker and the lists used by the signals before the host.
        host_.reset();
        Win::PumpMessages();
    }

    std::unique_ptr<HostWindowWindows> Open(const String& name, const Rect& rect)
    {
        UI::Native::HostWindowOptions options;
        options.popup = true;
        // The factory returns a plain pointer to the base type; the cast relies on it making
        // windows of this kind, and the unique pointer takes the ownership.
        std::unique_ptr<HostWindowWindows> host(static_cast<HostWindowWindows*>(
            UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, name, nullptr, &settings_)));
        host->OpenAt(nullptr, nullptr, name, rect, true, options, false);
        // The messages caused by opening are handled before the window is handed out, ahead of
        // those that a drag test posts.
        Win::PumpMessages();
        return host;
    }

    Win::IDropTarget* Target() const { return host_->GetDropTarget(); }
    // Drop targets are called with screen coordinates, so the host's corner is added: client (5,
    // 6) is screen (205, 106).
    static Win::POINT Screen(int32_t x, int32_t y) { return Win::POINT{200 + x, 100 + y}; }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/DragDrop", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<HostWindowWindows> host_;
    Trackable tracker_;
    std::vector<std::vector<String>> dropped_;
    std::vector<Point> over_;
    int left_ = 0;
};

TEST(DataTypeFormats, TheTwoFixedNamesHaveTheirFormatsAndOthersAreRegisteredByExactName)
{
    // 13 and 15 are the system's own numbers for Unicode text and file lists; these two names map
    // to them without a registration.
    EXPECT_EQ(UI::Native::RegisterDataTypeFormat("String"), 13u);
    EXPECT_EQ(UI::Native::RegisterDataTypeFormat("FilePaths"), 15u);
    const uint32_t lower = UI::Native::RegisterDataTypeFormat("string");
    EXPECT_GE(lower, Win::kFirstPrivateFormat) << "another case is a type of its own";
    // Registering a name again gives the same number, which is what lets a source and a target
    // agree on it.
    EXPECT_EQ(UI::Native::RegisterDataTypeFormat("string"), lower);
    EXPECT_NE(UI::Native::RegisterDataTypeFormat("Preset"), lower);
    EXPECT_GE(UI::Native::RegisterDataTypeFormat(""), Win::kFirstPrivateFormat) << "the prefix alone";
}

TEST_F(DragDropTest, TwoFilesOverNoAcceptingWindowAreCopiedAndDroppedInOrder)
{
    RawDataObject data;
    data.blocks[Win::CF_HDROP] = FileList({u"/home/me/one.wav", u"/home/me/two.wav"});
    // The effect goes in as what the source allows and comes out as what the target chose, so it
    // has to be filled again before each call.
    Win::DWORD effect = Win::DROPEFFECT_COPY | Win::DROPEFFECT_MOVE;
    EXPECT_EQ(Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(5, 6), &effect), Win::S_OK);
    EXPECT_EQ(effect, Win::DROPEFFECT_COPY);
    effect = Win::DROPEFFECT_COPY | Win::DROPEFFECT_MOVE;
    EXPECT_EQ(Target()->DragOver(Win::MK_LBUTTON, Screen(10, 20), &effect), Win::S_OK);
    EXPECT_EQ(effect, Win::DROPEFFECT_COPY);
    // Only the DragOver is reported as a move; the enter before it adds no point.
    ASSERT_EQ(over_.size(), 1u);
    EXPECT_EQ(over_[0], Point(10, 20)) << "the client point";
    effect = Win::DROPEFFECT_COPY;
    EXPECT_EQ(Target()->Drop(&data, 0, Screen(10, 20), &effect), Win::S_OK);
    ASSERT_EQ(dropped_.size(), 1u);
    EXPECT_EQ(dropped_[0], (std::vector<String>{"/home/me/one.wav", "/home/me/two.wav"}));
    EXPECT_EQ(data.count, 1u) << "the drag's reference went with its description";
}

TEST_F(DragDropTest, AFrameThatTakesNoInputRefusesTheDropAndEmitsNothing)
{
    RawDataObject data;
    data.blocks[Win::CF_HDROP] = FileList({u"/a.wav", u"/b.wav"});
    Win::DWORD effect = Win::DROPEFFECT_COPY;
    Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(1, 1), &effect);
    // The input is blocked after the enter, so the drop itself has to check it and cannot rely on
    // what the enter found.
    host_->GetFrame()->BlockInput();
    effect = Win::DROPEFFECT_COPY;
    EXPECT_EQ(Target()->Drop(&data, 0, Screen(1, 1), &effect), Win::S_OK);
    // A refusal is not an error: the call succeeds and the effect says that nothing was taken.
    EXPECT_EQ(effect, Win::DROPEFFECT_NONE);
    EXPECT_TRUE(dropped_.empty());
    Target()->DragLeave();
}

TEST_F(DragDropTest, LongAndEightBitPathsArriveWholeAndABrokenListFailsTheDrop)
{
    // A slash and 299 letters make 300 characters, more than the 260 of MAX_PATH, so a fixed
    // buffer of that size would cut the path.
    const std::u16string longPath = u"/" + std::u16string(299, u'x');
    Bytes narrow = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (char c : std::string("/tmp/n.wav"))
        narrow.push_back(static_cast<uint8_t>(c));
    // With 8-bit characters each 0 is one byte: the first ends the path, the second the list.
    narrow.insert(narrow.end(), {0, 0});
    Bytes unterminated = FileList({u"/a.wav"});
    // Takes away the last four bytes, which are the 0 of the path and the 0 of the list, two bytes
    // each.
    unterminated.resize(unterminated.size() - 4);
    // A case with no paths is one whose drop must fail without emitting anything, not even a
    // partial list.
    struct Case {
        const char* name;
        Bytes block;
        Win::HRESULT result;
        std::vector<String> paths;
    };
    const Case cases[] = {
        {"300 characters", FileList({longPath}), Win::S_OK, {String::FromWide(longPath.c_str())}},
        {"8-bit paths", narrow, Win::S_OK, {"/tmp/n.wav"}},
        {"no terminator", unterminated, Win::E_FAIL, {}},
        {"no path", FileList({}), Win::E_FAIL, {}},
        {"header cut", Bytes(12, 0), Win::E_FAIL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise carry over the drop of the case
        // before.
        dropped_.clear();
        RawDataObject data;
        data.blocks[Win::CF_HDROP] = c.block;
        Win::DWORD effect = Win::DROPEFFECT_COPY;
        Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(1, 1), &effect);
        EXPECT_EQ(Target()->Drop(&data, 0, Screen(1, 1), &effect), c.result);
        if (c.paths.empty()) {
            EXPECT_TRUE(dropped_.empty());
        } else {
            ASSERT_EQ(dropped_.size(), 1u);
            EXPECT_EQ(dropped_[0], c.paths);
        }
        Target()->DragLeave();
    }
}

TEST_F(DragDropTest, ADragOfNothingAcceptedHasNoDescriptionAndLeavesQuietly)
{
    RawDataObject data;
    data.blocks[FormatOf("Unknown")] = ByteBlock(0, 8);
    Win::DWORD effect = Win::DROPEFFECT_COPY;
    EXPECT_EQ(Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(1, 1), &effect), Win::S_OK);
    EXPECT_EQ(effect, Win::DROPEFFECT_NONE);
    // With neither files nor a type that a window accepts, no description is kept, so the later
    // leave has nothing to report to the host.
    EXPECT_EQ(host_->GetDropTarget()->GetCurrentDrag(), nullptr);
    EXPECT_EQ(Target()->DragLeave(), Win::S_OK);
    EXPECT_EQ(left_, 0);
    // A missing data object or a missing effect pointer is answered with an error code before
    // anything is read through it.
    EXPECT_EQ(Target()->DragEnter(nullptr, 0, Screen(1, 1), &effect), Win::E_POINTER);
    EXPECT_EQ(Target()->DragOver(0, Screen(1, 1), nullptr), Win::E_POINTER);
    EXPECT_EQ(Target()->Drop(&data, 0, Screen(1, 1), nullptr), Win::E_POINTER);
}

TEST_F(DragDropTest, AnAcceptingWindowGetsTheDragAndItsLeaveInsteadOfTheHost)
{
    DropWindow window(host_->GetFrame(), "Drop");
    // The window covers 50 to 149 both ways, so (60, 70) lies inside it and (5, 5) outside.
    window.SetBounds(50, 50, 100, 100);
    window.AddPublishedEntry(false, "Preset");
    // Called after the entry is added, so that the frame takes up the type "Preset" for this
    // window.
    host_->GetFrame()->UpdateDropTypes(&window);
    RawDataObject data;
    data.blocks[FormatOf("Preset")] = ByteBlock(3, 11);
    // The same drag carries files as well, which gives the host something to accept once the
    // pointer is outside the window.
    data.blocks[Win::CF_HDROP] = FileList({u"/a.wav"});
    Win::DWORD effect = Win::DROPEFFECT_COPY;
    Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(60, 70), &effect);
    EXPECT_EQ(effect, Win::DROPEFFECT_COPY) << "the window's default offer";
    effect = Win::DROPEFFECT_COPY;
    Target()->DragOver(Win::MK_LBUTTON, Screen(61, 70), &effect);
    // The window's link comes back although the source allowed only a copy: its answer is passed
    // on unmasked.
    EXPECT_EQ(effect, Win::DROPEFFECT_LINK);
    effect = Win::DROPEFFECT_COPY;
    Target()->DragOver(Win::MK_LBUTTON, Screen(5, 5), &effect);
    EXPECT_EQ(effect, Win::DROPEFFECT_COPY) << "outside it the host takes the files";
    EXPECT_EQ(over_.size(), 1u);
    Target()->DragOver(Win::MK_LBUTTON, Screen(60, 60), &effect);
    Target()->DragLeave();
    // Entering through DragEnter logs only the enter, while coming back in through a DragOver logs
    // an enter and an over. Moving out and ending the drag each give one leave.
    EXPECT_EQ(window.log, (std::vector<std::string>{"enter 60,70", "over", "leave", "enter 60,60", "over", "leave"}));
    // The window had the drag when it ended, so the host's own leave signal stays silent.
    EXPECT_EQ(left_, 0);
    EXPECT_EQ(host_->GetFrame()->GetDropTargets().GetDropWindow(), nullptr);

    window.log.clear();
    effect = Win::DROPEFFECT_COPY;
    Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(60, 70), &effect);
    EXPECT_EQ(Target()->Drop(&data, 0, Screen(60, 70), &effect), Win::S_OK);
    // A drop ends the drag by itself; no leave follows it.
    EXPECT_EQ(window.log, (std::vector<std::string>{"enter 60,70", "drop"}));
    EXPECT_EQ(window.preset, (Bytes{0xAB, 0xAB, 0xAB}));
    EXPECT_EQ(window.presetSize, 3u);
    EXPECT_TRUE(dropped_.empty()) << "the window took the drop";
}

// Reads of one block each, as another program left it.
TEST_F(DragDropTest, MalformedBlocksReadAsFailuresAndTextsAreCutToWholeCharacters)
{
    // The size is what GetDataSize must report, 0 for a malformed block and for the text cases;
    // the bool is the result of GetBytes; a null text means that the characters are not checked.
    struct Case {
        const char* name;
        const char* type;
        Bytes block;
        uint64_t size;
        bool bytes;
        const char* text;
    };
    // Bytes(5, 0) cannot even hold the 8-byte length. Seven bytes of text are three whole UTF-16
    // units and a half one, so "abc" is kept and the lone 'd' dropped. A missing terminator or an
    // empty block is no error for a text.
    const Case cases[] = {
        {"claims 100 in 50", "Preset", ByteBlock(100, 50), 0, false, nullptr},
        {"shorter than its length", "Preset", Bytes(5, 0), 0, false, nullptr},
        {"exact", "Preset", ByteBlock(2, 10), 2, true, nullptr},
        {"odd text of 7 bytes", "String", {'a', 0, 'b', 0, 'c', 0, 'd'}, 0, false, "abc"},
        {"empty text block", "String", {}, 0, false, ""},
        {"text without terminator", "String", {'h', 0, 'i', 0}, 0, false, "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawDataObject data;
        data.blocks[FormatOf(c.type)] = c.block;
        UI::Native::Win32DragInfo drag(&data, Win::DROPEFFECT_COPY, {c.type});
        EXPECT_EQ(drag.GetDataSize(c.type), c.size);
        Bytes vector;
        EXPECT_EQ(drag.GetBytes(c.type, vector), c.bytes);
        uint8_t fixed[2] = {};
        // The read into a fixed buffer succeeds only for the case whose length is exactly the
        // buffer's two bytes.
        EXPECT_EQ(drag.GetBytes(c.type, fixed, sizeof(fixed)), c.bytes && c.size == 2);
        String text;
        // A "Preset" block can also be read as text, even where its length is wrong, so success is
        // expected for it too.
        EXPECT_EQ(drag.GetString(c.type, text), c.text != nullptr || std::string(c.type) == "Preset");
        if (c.text != nullptr) {
            EXPECT_EQ(text, String(c.text));
        }
    }
}

// Random bytes in every block a drop reads: an answer, never a crash or a read past a block.
TEST_F(DragDropTest, MutatedBlocksAreAnsweredWithoutACrash)
{
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(51);
    // One well-formed block of each kind, so that the edits start close to valid input: a file
    // list, a byte item and a text.
    const Bytes seeds[] = {FileList({u"/a/b.wav", u"/c.wav"}), ByteBlock(4, 12), {'x', 0, 'y', 0, 0, 0}};
    for (int round = 0; round < 2000; ++round) {
        Bytes block = seeds[round % 3];
        const int edits = 1 + static_cast<int>(random() % 4);
        // Stops once the block is empty, because the remainder by a size of 0 is undefined.
        for (int e = 0; e < edits && !block.empty(); ++e) {
            switch (random() % 3) {
            case 0:
                block[random() % block.size()] = static_cast<uint8_t>(random());
                break;
            case 1:
                // The + 1 lets the new size be anything from 0 to the present one; in the
                // insertion below it allows a place after the last byte.
                block.resize(random() % (block.size() + 1));
                break;
            default:
                block.insert(block.begin() + static_cast<std::ptrdiff_t>(random() % (block.size() + 1)),
                             static_cast<uint8_t>(random()));
                break;
            }
        }
        RawDataObject data;
        // The same bytes go under all three formats, so each reader also meets blocks shaped for
        // another.
        data.blocks[Win::CF_HDROP] = block;
        data.blocks[FormatOf("Preset")] = block;
        data.blocks[Win::CF_UNICODETEXT] = block;
        UI::Native::Win32DragInfo drag(&data, Win::DROPEFFECT_COPY, {});
        Bytes bytes;
        if (drag.GetBytes("Preset", bytes)) {
            // True only when the 8-byte length and the payload fit in the block: for 12 bytes a
            // payload of 4 gives 12 against 12, while 5 would give 13 against 12.
            EXPECT_EQ(bytes.size() + 8, std::min<size_t>(block.size(), bytes.size() + 8));
        }
        String text;
        drag.GetString("String", text);
        Win::DWORD effect = Win::DROPEFFECT_COPY;
        Target()->DragEnter(&data, Win::MK_LBUTTON, Screen(1, 1), &effect);
        const Win::HRESULT result = Target()->Drop(&data, 0, Screen(1, 1), &effect);
        // Whatever the bytes, a drop either succeeds or fails as a whole; no other code is
        // expected.
        EXPECT_TRUE(result == Win::S_OK || result == Win::E_FAIL);
        Target()->DragLeave();
    }
    // Every list that got through is checked at the end: an empty string closes a file list, so it
    // must never arrive as a path.
    for (const std::vector<String>& paths : dropped_) {
        for (const String& path : paths)
            EXPECT_FALSE(path.IsEmpty());
    }
}

TEST(DataObjectTest, TheEnumeratorListsEachFormatOnceAndAClonePicksUpWhereItWas)
{
    Util::COM_ptr<UI::Native::DataObject> data(new UI::Native::DataObject);
    data->AddBlock("String", UI::Native::MakeTextBlock("text"));
    data->AddBlock("Preset", UI::Native::MakeByteBlock({}));
    Util::COM_ptr<Win::IEnumFORMATETC> formats;
    // Only the formats that can be read are enumerated; those that could be set are not offered.
    EXPECT_EQ(data->EnumFormatEtc(Win::DATADIR_SET, formats.Receive()), Win::E_NOTIMPL);
    EXPECT_EQ(data->EnumFormatEtc(Win::DATADIR_GET, nullptr), Win::E_INVALIDARG);
    ASSERT_EQ(data->EnumFormatEtc(Win::DATADIR_GET, formats.Receive()), Win::S_OK);
    Win::FORMATETC got[3];
    // Starts at a count that no call here can return, so a value left unwritten would show.
    Win::ULONG fetched = 9;
    EXPECT_EQ(formats->Next(1, got, &fetched), Win::S_OK);
    EXPECT_EQ(got[0].cfFormat, Win::CF_UNICODETEXT);
    Util::COM_ptr<Win::IEnumFORMATETC> clone;
    ASSERT_EQ(formats->Clone(clone.Receive()), Win::S_OK);
    // Three are asked for and one is left: the call hands over that one and says with S_FALSE that
    // it fell short.
    EXPECT_EQ(clone->Next(3, got, &fetched), Win::S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, FormatOf("Preset")) << "the clone continues at the second";
    EXPECT_EQ(clone->Next(1, got, &fetched), Win::S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // The original still stands at the second format, whatever its clone has read, so skipping
    // five runs past the end.
    EXPECT_EQ(formats->Skip(5), Win::S_FALSE);
    formats->Reset();
    EXPECT_EQ(formats->Next(2, got, &fetched), Win::S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(formats->Clone(nullptr), Win::E_INVALIDARG);

    // An empty byte item is a block holding the length 0; the text one is UTF-16 with its 0.
    Win::FORMATETC preset = UI::Native::FormatOf("Preset");
    Win::STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&preset, &medium), Win::S_OK);
    EXPECT_EQ(Win::GlobalSize(medium.hGlobal), 8u);
    // Each medium received belongs to the caller and is released before the variable is used
    // again.
    Win::ReleaseStgMedium(&medium);
    Win::FORMATETC text = UI::Native::FormatOf("String");
    ASSERT_EQ(data->GetData(&text, &medium), Win::S_OK);
    // Four characters and the 0 are five UTF-16 units, so 10 bytes; the comparison below covers
    // the terminator too.
    ASSERT_EQ(Win::GlobalSize(medium.hGlobal), 10u);
    EXPECT_EQ(std::memcmp(Win::GlobalLock(medium.hGlobal), u"text", 10), 0);
    Win::GlobalUnlock(medium.hGlobal);
    Win::ReleaseStgMedium(&medium);
    Win::FORMATETC other = UI::Native::FormatOf("Other");
    EXPECT_EQ(data->GetData(&other, &medium), Win::DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&other), Win::DV_E_FORMATETC);
    EXPECT_EQ(data->DAdvise(nullptr, 0, nullptr, nullptr), Win::OLE_E_ADVISENOTSUPPORTED);
}

TEST(DataObjectTest, SetDataReplacesAndReleasesTheOldMediumAndInterfacesAreChecked)
{
    // The count covers every global block alive, so only differences from this starting value mean
    // anything.
    const size_t before = Win::CountGlobalBlocks();
    {
        Util::COM_ptr<UI::Native::DataObject> data(new UI::Native::DataObject);
        data->AddBlock("String", UI::Native::MakeTextBlock("old"));
        Win::FORMATETC format = UI::Native::FormatOf("String");
        Win::STGMEDIUM medium;
        medium.tymed = Win::TYMED_HGLOBAL;
        medium.hGlobal = UI::Native::MakeTextBlock("new");
        // Without the release flag the medium would stay the caller's, and that is refused. The
        // block is therefore still ours and can be offered again below, this time with its
        // ownership.
        EXPECT_EQ(data->SetData(&format, &medium, false), Win::E_NOTIMPL);
        EXPECT_EQ(data->SetData(&format, &medium, true), Win::S_OK);
        EXPECT_EQ(Win::CountGlobalBlocks(), before + 1) << "the old block is gone";
        UI::Native::Win32DragInfo drag(data.Get(), Win::DROPEFFECT_COPY, {"String"});
        String text;
        EXPECT_TRUE(drag.GetString("String", text));
        EXPECT_EQ(text, String("new"));

        // Starts non-null, so that the check after the failed query proves that the pointer was
        // cleared.
        void* object = &format;
        EXPECT_EQ(data->QueryInterface(Win::IID_IDropTarget, &object), Win::E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(data->QueryInterface(Win::IID_IDataObject, nullptr), Win::E_POINTER);
    }
    // Counted after the inner scope, where the data object and the description have gone and must
    // have freed the replaced block too.
    EXPECT_EQ(Win::CountGlobalBlocks(), before);
}

// Drags out of one host window into another, through the drag loop on posted mouse messages.
TEST_F(DragDropTest, AnOutgoingDragReachesTheWindowUnderThePointerAndEscapeCancelsOne)
{
    const std::unique_ptr<HostWindowWindows> source = Open("Source", Rect(0, 99, 0, 79));
    DropWindow window(host_->GetFrame(), "Drop");
    window.SetBounds(0, 0, 300, 200);
    window.AddPublishedEntry(false, "String");
    window.AddPublishedEntry(false, "Preset");
    host_->GetFrame()->UpdateDropTypes(&window);
    UI::Native::DragSourceData description;
    // The items are functions that produce the data. The accented letter is two bytes in UTF-8 and
    // one unit in UTF-16, so the text has to survive a conversion each way.
    description.texts["String"] = [] { return String("h\xC3\xA9llo"); };
    description.bytes["Preset"] = [](Bytes& bytes) { bytes = {7, 8}; };
    const size_t blocks = Win::CountGlobalBlocks();

    const Win::HWND target = host_->GetNativeHandle();
    // Posted before the drag starts, because DoDragDrop runs its own message loop and returns only
    // when the drag has ended; the button-up is what ends it.
    Win::PostMessageW(target, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, Win::MAKELPARAM(20, 30));
    Win::PostMessageW(target, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, Win::MAKELPARAM(25, 30));
    Win::PostMessageW(target, Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(25, 30));
    source->DoDragDrop(description);
    // The first move becomes the enter and only the second an over.
    EXPECT_EQ(window.log, (std::vector<std::string>{"enter 20,30", "over", "drop"}));
    EXPECT_EQ(window.text, String("h\xC3\xA9llo"));
    EXPECT_EQ(window.preset, (Bytes{7, 8}));
    EXPECT_EQ(Win::CountGlobalBlocks(), blocks) << "every block went with its drag";

    window.log.clear();
    Win::PostMessageW(target, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, Win::MAKELPARAM(20, 30));
    // 0x1B is the virtual key code of Escape.
    Win::PostMessageW(target, Win::WM_KEYDOWN, 0x1B, 0);
    Win::PostMessageW(target, Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(25, 30));
    source->DoDragDrop(description);
    // The button-up behind the Escape must not turn into a drop: the drag has ended with the leave
    // by then, and the pump below clears what is still queued.
    EXPECT_EQ(window.log, (std::vector<std::string>{"enter 20,30", "leave"}));
    Win::PumpMessages();
}

TEST_F(DragDropTest, AFileDraggedOutArrivesAsItsPathAndAClosedWindowTakesNoMoreDrops)
{
    const std::unique_ptr<HostWindowWindows> source = Open("Source", Rect(0, 99, 0, 79));
    // Taken while the window is open, because the check after the close still needs the handle.
    const Win::HWND target = host_->GetNativeHandle();
    Win::PostMessageW(target, Win::WM_MOUSEMOVE, Win::MK_LBUTTON, Win::MAKELPARAM(20, 30));
    Win::PostMessageW(target, Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(20, 30));
    source->DragFile("/home/me/take.wav");
    ASSERT_EQ(dropped_.size(), 1u);
    // No window of the frame accepts the drag, so the path arrives through the host's own signal
    // for dropped files.
    EXPECT_EQ(dropped_[0], (std::vector<String>{"/home/me/take.wav"}));

    host_->Close();
    EXPECT_EQ(Win::RevokeDragDrop(target), Win::DRAGDROP_E_NOTREGISTERED) << "revoked with its window";
}

}  // namespace
