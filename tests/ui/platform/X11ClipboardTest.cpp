#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/Clipboard.h"
#include "platform/system/Clipboard.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/platform/X11SelectionPeer.h"

// The clipboard on an X server (scripts/test runs this program through xvfb-run): a second client
// of the test's own plays another program that pastes what the stand-in copied and copies what the
// stand-in pastes, through the CLIPBOARD selection.
namespace {

using namespace std::string_literals;
using X11SelectionPeer::Offer;
using X11SelectionPeer::Reply;

// The tests need a window to exist, not to do anything, so all messages get the default treatment.
Win::LRESULT PlainProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// A text as a failure shows it: its size and its start, not megabytes of it.
std::string Shown(const std::optional<std::string>& text)
{
    if (!text)
        return "(no text)";
    return std::to_string(text->size()) + " bytes: " + testing::PrintToString(text->substr(0, 40));
}

// The literal is split because the e after \x9F would otherwise be read as another hex digit of
// the escape. The umlaut and the sharp s exist in Latin-1 and the euro sign does not, so a
// conversion shows both outcomes; the line end must survive as CR LF.
const std::string kGreeting =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC 37.5\r\n";
// 4 MiB, 4194304 bytes. The cases that go one byte past it expect no text at all, not a shortened
// one.
constexpr size_t kReadLimit = size_t{4} << 20;

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip comes before the peer is checked, so a machine without a display reports a
        // skipped test and not a failed one.
        if (Win::GetDisplayBackend() == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(peer_.IsOpen());
        // Runs for each test in the same process, so it has to succeed for a class that is
        // registered already.
        ASSERT_TRUE(Win::EnsureWindowClass("X11ClipboardWindow", &PlainProc));
        window_ = MakeWindow();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped or failed SetUp too, and then there may be no
        // window.
        if (window_ != nullptr)
            Win::DestroyWindow(window_);
        Win::PumpMessages();
    }
    static Win::HWND MakeWindow()
    {
        return Win::CreateWindowExW(0, "X11ClipboardWindow", u"", Win::WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                    nullptr);
    }

    // The other program's request answered, while the stand-in takes its events as a pumping
    // thread does; none when no answer came (a generous limit, for a hang only).
    std::optional<Reply> Ask(const std::string& target)
    {
        peer_.Request(target);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls instead of blocking: the answer is produced on this same thread, inside
        // SyncX11Display, so a plain wait for the reply would hold up the side that has to give
        // it.
        while (std::chrono::steady_clock::now() < end) {
            Win::SyncX11Display();
            if (std::optional<Reply> reply = peer_.TakeReply())
                return reply;
        }
        return std::nullopt;
    }
    // What a paste in the stand-in reads, as UTF-8; none for no text.
    std::optional<std::string> Pasted() const
    {
        const String text = Util::GetClipboardText(window_, 8u << 20);
        // A null String means no text and an empty one means a text of no characters. The cases
        // below rely on the two staying apart.
        return text.IsNull() ? std::nullopt : std::optional<std::string>(text.Bytes());
    }

    // Built with the fixture object, before SetUp runs, so SetUp can only ask whether its
    // connection opened.
    X11SelectionPeer::Peer peer_;
    Win::HWND window_ = nullptr;
    // A format of the process's own. It travels in the same copy as a text, but the list of
    // targets for other programs must not show it.
    const uint32_t private_ = Win::RegisterClipboardFormatW(u"Tavrion_Audio_SliderValue");
};

TEST_F(X11Clipboard, ACopyIsOfferedToOtherProgramsAsEachTextTarget)
{
    // One copy carries the private block and the text together; the end of the test reads both
    // back.
    Util::SetClipboard(window_, private_, {0, 0, 0x16, 0x42}, String(kGreeting.c_str()));
    EXPECT_TRUE(peer_.AnyoneOwns());
    EXPECT_FALSE(peer_.Owns());
    struct Case {
        const char* target;
        bool refused;
        const char* type;
        std::string bytes;
        std::vector<std::string> atoms;
    };
    // TARGETS is answered with a list of atoms, so its bytes stay empty. TEXT leaves the encoding
    // to the owner, and the answer's type must name the one chosen, UTF8_STRING. In the refused
    // rows the last three fields are not looked at.
    const Case cases[] = {
        {"TARGETS", false, "ATOM", "", {"TARGETS", "UTF8_STRING", "TEXT", "STRING"}},
        {"UTF8_STRING", false, "UTF8_STRING", kGreeting, {}},
        {"TEXT", false, "UTF8_STRING", kGreeting, {}},
        // ISO Latin-1, which has no euro sign.
        {"STRING",
         false,
         "STRING",
         "Gr\xFC\xDF"
         "e ? 37.5\r\n",
         {}},
        {"image/png", true, "", "", {}},
        {"text/html", true, "", "", {}},
        {"MULTIPLE", true, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::optional<Reply> reply = Ask(c.target);
        // Must be an ASSERT, as the lines below dereference the reply.
        ASSERT_TRUE(reply) << "no answer";
        EXPECT_EQ(reply->refused, c.refused);
        if (c.refused)
            continue;
        EXPECT_EQ(reply->type, c.type);
        EXPECT_EQ(reply->bytes, c.bytes);
        EXPECT_EQ(reply->atoms, c.atoms);
        // A text this short has to come in one property, not in pieces.
        EXPECT_FALSE(reply->pieces);
    }
    // The stand-in's own paste reads its own copy, private format and all.
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Util::GetClipboardData(window_, private_, bytes, 64), 1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0x16, 0x42}));
    EXPECT_EQ(Pasted(), kGreeting);
}

TEST_F(X11Clipboard, ABitmapIsOfferedAsAPngOfItsColours)
{
    // As a frame's area is copied: 32 bits, the bottom row first, blue green red unused.
    std::vector<uint8_t> dib = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
    // Fills the header up to its 40 bytes with zeros; the pixel rows follow it directly.
    dib.resize(40, 0);
    const std::vector<uint8_t> rows = {
        0xFF, 0, 0,    0xFF, 0x30, 0x20, 0x10, 0xFF,  // bottom: blue, #102030
        0,    0, 0xFF, 0xFF, 0,    0xFF, 0,    0xFF,  // top: red, green
    };
    dib.insert(dib.end(), rows.begin(), rows.end());
    Util::SetClipboard(window_, Win::CF_DIB, dib, String());

    const std::optional<Reply> targets = Ask("TARGETS");
    ASSERT_TRUE(targets);
    // The list is compared whole, so a text target offered without a text would fail here.
    EXPECT_EQ(targets->atoms, (std::vector<std::string>{"TARGETS", "image/png"}));
    const std::optional<Reply> text = Ask("UTF8_STRING");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->refused) << "no text on the clipboard";

    const std::optional<Reply> png = Ask("image/png");
    ASSERT_TRUE(png);
    ASSERT_FALSE(png->refused);
    EXPECT_EQ(png->type, "image/png");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, png->bytes.data(), png->bytes.size()), 0);
    // The format is chosen after the begin call, which fills the image with the file's own, and
    // before PNG_IMAGE_SIZE, which computes the buffer from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    // A PNG starts with the top row, so the rows change places: red and green come first, then
    // blue and #102030. The bitmap's 0x30, 0x20, 0x10 must come back as 0x10, 0x20, 0x30.
    EXPECT_EQ(rgb, (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x10, 0x20, 0x30}));
}

TEST_F(X11Clipboard, ATextLargerThanOneRequestGoesInPieces)
{
    std::string utf8;
    std::string latin1;
    for (int i = 0; utf8.size() < (size_t{3} << 19); ++i) {
        utf8 += std::to_string(i) + " \xC3\xA9t\xC3\xA9\n";
        latin1 += std::to_string(i) + " \xE9t\xE9\n";
    }
    Util::SetClipboard(window_, std::nullopt, {}, String(utf8.c_str()));
    for (const auto& [target, expected] : {std::pair{"UTF8_STRING", utf8}, std::pair{"STRING", latin1}}) {
        SCOPED_TRACE(target);
        const std::optional<Reply> reply = Ask(target);
        ASSERT_TRUE(reply) << "the transfer did not end";
        EXPECT_FALSE(reply->refused);
        EXPECT_TRUE(reply->pieces);
        EXPECT_EQ(reply->type, target);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts in full on a
        // failure.
        EXPECT_TRUE(reply->bytes == expected)
            << "the text arrives whole and in order: " << Shown(reply->bytes) << " instead of " << Shown(expected);
    }
}

TEST_F(X11Clipboard, AnotherProgramTakesTheClipboardAndLosesItToTheNextCopy)
{
    Util::SetClipboard(window_, private_, {0, 0, 0x80, 0x3F}, "ours");
    peer_.Own({{"UTF8_STRING", "theirs \xE2\x82\xAC"}});
    // The loss reaches the stand-in with its events: what it held is on the clipboard no more.
    Win::SyncX11Display();
    std::vector<uint8_t> block;
    EXPECT_FALSE(Win::PeekClipboardData(private_, block));
    EXPECT_FALSE(Win::PeekClipboardData(Win::CF_UNICODETEXT, block));
    EXPECT_FALSE(Win::IsClipboardFormatAvailable(private_));
    // The same call that would have given the process's own text now has to fetch the peer's.
    EXPECT_EQ(Pasted(), "theirs \xE2\x82\xAC");

    Util::SetClipboard(window_, std::nullopt, {}, "ours again");
    // The new copy must have taken the selection by the time SetClipboard returns; no events are
    // pumped between.
    EXPECT_FALSE(peer_.Owns());
    const std::optional<Reply> reply = Ask("UTF8_STRING");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, "ours again");
}

TEST_F(X11Clipboard, AnotherProgramsTextIsReadAsItsAnswersAllowAndRefusedWholeOtherwise)
{
    // 2 MiB stays under kReadLimit and must arrive whole, while the next text is one byte over it.
    const std::string large(size_t{2} << 20, 'x');
    const std::string tooLarge(kReadLimit + 1, 'y');
    struct Case {
        const char* label;
        std::vector<Offer> offers;
        std::optional<std::string> text;
    };
    // The s suffix keeps the NUL inside "ab\0cd"; a plain literal would end before it. In "pieces
    // announcing too much" the text has 5 bytes and the announced size alone must lead to refusal.
    // "Pieces adding up to too much" announces 100 bytes but sends 4194305 in pieces of 262144:
    // sixteen make exactly the limit and the seventeenth, of one byte, passes it.
    const Case cases[] = {
        {"UTF-8", {{"UTF8_STRING", kGreeting}}, kGreeting},
        {"Latin-1",
         {{"STRING",
           "Gr\xFC\xDF"
           "e"}},
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"UTF-8 first", {{"STRING", "latin"}, {"UTF8_STRING", "utf-8"}}, "utf-8"},
        {"up to its terminator", {{"UTF8_STRING", "ab\0cd"s}}, "ab"},
        {"an empty text", {{"UTF8_STRING", ""}}, ""},
        {"malformed UTF-8 alone", {{"UTF8_STRING", "a\xFF\xFE"}}, std::nullopt},
        {"malformed UTF-8, then Latin-1", {{"UTF8_STRING", "\xC3"}, {"STRING", "plain"}}, "plain"},
        {"a type that is not the target's", {{"UTF8_STRING", "text", "INTEGER"}}, std::nullopt},
        {"16-bit units", {{"UTF8_STRING", "text", "", 16}}, std::nullopt},
        {"32-bit units", {{"UTF8_STRING", "text", "", 32}}, std::nullopt},
        {"no text target", {{"text/html", "<b>bold</b>"}}, std::nullopt},
        {"in pieces", {{"UTF8_STRING", large, "", 8, 100000}}, large},
        {"an empty transfer in pieces", {{"UTF8_STRING", "", "", 8, 100}}, ""},
        {"pieces announcing too much", {{"UTF8_STRING", "small", "", 8, 2, long{kReadLimit} + 1}}, std::nullopt},
        {"pieces adding up to too much", {{"UTF8_STRING", tooLarge, "", 8, 1 << 18, 100}}, std::nullopt},
        {"pieces of another type", {{"UTF8_STRING", "text", "STRING", 8, 2}}, std::nullopt},
        {"whole and too large", {{"UTF8_STRING", tooLarge}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case begins with a copy of the process's own, so a leftover of it would show as
        // "ours" or as the private format.
        Util::SetClipboard(window_, private_, {1, 2, 3, 4}, "ours");
        peer_.Own(c.offers);
        // Availability has to agree with what a paste then gives: an offer that turns out
        // malformed or too large must not be announced as text.
        EXPECT_EQ(Win::IsClipboardFormatAvailable(Win::CF_UNICODETEXT), c.text.has_value());
        const std::optional<std::string> pasted = Pasted();
        EXPECT_TRUE(pasted == c.text) << Shown(pasted) << " instead of " << Shown(c.text);
        EXPECT_FALSE(Win::IsClipboardFormatAvailable(private_));
    }
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersIsWaitedForOnceAndAskedAgainOnceItAnswered)
{
    peer_.Own({{"UTF8_STRING", "late"}}, false);
    // One bounded wait, not one for each read.
    EXPECT_EQ(Pasted(), std::nullopt);
    EXPECT_FALSE(Win::IsClipboardFormatAvailable(Win::CF_UNICODETEXT));
    // Still one request after a paste and an availability check, so the second read did not wait
    // again.
    EXPECT_EQ(peer_.Requests(), 1u);

    // Its answer comes after all, and reaches the stand-in with its events.
    peer_.AnswerLate();
    Win::SyncX11Display();
    EXPECT_EQ(Pasted(), "late");
    // How many more requests the new read takes is left open; it must just have asked anew.
    EXPECT_GT(peer_.Requests(), 1u);
}

TEST_F(X11Clipboard, NobodyHoldingTheClipboardReadsAsEmpty)
{
    // Goes through both owners first, so neither the process's old copy nor the peer's text may
    // come back once the selection has no owner.
    Util::SetClipboard(window_, private_, {1, 2, 3, 4}, "ours");
    peer_.Own({{"UTF8_STRING", "theirs"}});
    peer_.Disown();
    EXPECT_FALSE(peer_.AnyoneOwns());
    EXPECT_FALSE(Win::IsClipboardFormatAvailable(private_));
    EXPECT_EQ(Pasted(), std::nullopt);
}

// An owner must answer: without a window the stand-in's events are taken by nobody.
TEST_F(X11Clipboard, WithoutAWindowTheClipboardIsGivenUpUntilOneIsMade)
{
    Util::SetClipboard(window_, std::nullopt, {}, "kept");
    ASSERT_TRUE(peer_.AnyoneOwns());
    Win::DestroyWindow(window_);
    // Cleared at once, so TearDown does not destroy the window a second time if an assertion ends
    // the test early.
    window_ = nullptr;
    EXPECT_FALSE(peer_.AnyoneOwns()) << "no program waits for an owner that cannot answer";
    EXPECT_EQ(Pasted(), "kept") << "the process's own paste still has it";

    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    // Making a window is enough to offer the kept text again; no new copy is made.
    EXPECT_TRUE(peer_.AnyoneOwns());
    const std::optional<Reply> reply = Ask("UTF8_STRING");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, "kept");

    // Taken meanwhile by another program, it stays that program's.
    Win::DestroyWindow(window_);
    peer_.Own({{"UTF8_STRING", "theirs"}});
    window_ = MakeWindow();
    // The new window must not reclaim the selection, as the kept text is no longer the latest
    // copy.
    EXPECT_TRUE(peer_.Owns());
    EXPECT_EQ(Pasted(), "theirs");
}

// Another program's answers are outside input: mutated and cut texts, whole or in pieces, are read
// as they are or refused, never taken in part or changed.
TEST_F(X11Clipboard, MutatedAnswersAreReadAsTheyAreOrRefused)
{
    // The seed is fixed and the standard defines the generator's numbers, so a failing round comes
    // back on the next run.
    std::mt19937 random(144);
    const std::string base = kGreeting + "\xF0\x9F\x8E\xA7 \xE2\x88\x9E";
    for (int round = 0; round < 200; ++round) {
        // Keeps 0 to 26 bytes, the whole base included, and may cut in the middle of a multi-byte
        // character.
        std::string bytes = base.substr(0, random() % (base.size() + 1));
        // Overwrites up to two bytes; the check for empty also avoids a remainder by zero.
        for (unsigned flips = random() % 3; flips > 0 && !bytes.empty(); --flips)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        Offer offer{"UTF8_STRING", bytes};
        // About half the rounds send pieces of 1 to 8 bytes, which splits characters between
        // pieces.
        if (random() % 2 == 0)
            offer.piece = 1 + random() % 8;
        SCOPED_TRACE(testing::PrintToString(bytes));
        peer_.Own({offer});
        const std::optional<std::string> pasted = Pasted();
        // A refusal is accepted for any input; a text that does come back must match exactly.
        if (pasted) {
            // The text ends at the first NUL. Without one, find gives npos and substr keeps
            // everything.
            EXPECT_EQ(*pasted, bytes.substr(0, bytes.find('\0')));
        }
    }
}

}  // namespace
