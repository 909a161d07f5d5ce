/*
 * Checks the two halves of dropping files: reading local paths out of a URI list, and handing
 * paths and text over through a data object. The list parser is tried on chosen lists and then on
 * thousands of randomly damaged ones, where only general properties of the result can be checked.
 * The data object test follows the global memory blocks from their making through each copy to the
 * final release, and ends with the block count it began with.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Clipboard.h"
#include "platform/win/DroppedData.h"
#include "tests/support/TextMutation.h"

namespace {

using Paths = std::optional<std::vector<std::u16string>>;
using namespace std::string_view_literals;

TEST(DroppedDataTest, UriListsGiveTheirLocalPathsOrNothing)
{
    struct Case {
        // Explicit lengths: some lists hold a raw 0.
        std::string_view list;
        // No value means that the list held no usable path; an empty vector is never expected.
        Paths paths;
    };
    // Escapes are decoded to bytes first and then read as UTF-8: %c3%A9 gives C3 A9, which is one
    // character, while %C3 alone is cut short and refused. An escape for a 0 or a slash is refused
    // too, since the decoded path would end early or name another folder.
    const Case cases[] = {
        {"file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n", std::vector<std::u16string>{u"/tmp/a.txt", u"/tmp/b c.txt"}},
        // LF alone, a comment, another scheme, "localhost", upper-case scheme and escapes.
        {"# x\nhttp://h/p\nfile://localhost/a%c3%A9\nFILE:/b", std::vector<std::u16string>{u"/a\u00E9", u"/b"}},
        {"file:///%E2%82%AC%F0%9F%98%80", std::vector<std::u16string>{u"/\u20AC\U0001F600"}},
        // An escaped line break is a file name's own character.
        {"file:///a%0Ab", std::vector<std::u16string>{u"/a\nb"}},
        {"", std::nullopt},
        {"http://h/p\r\n", std::nullopt},
        {"file://elsewhere/a", std::nullopt},
        {"file:///a%g0", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file:///a%2Fb", std::nullopt},
        {"file:///%C3", std::nullopt},
        {"file:relative", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file:///a\0b"sv, std::nullopt},
        // A malformed URI goes alone; the others of the list arrive.
        {"file:///tmp/a\0/etc/passwd\r\nfile:///tmp/b\r\n"sv, std::vector<std::u16string>{u"/tmp/b"}},
        {"file:///a\r\nfile:///b%2", std::vector<std::u16string>{u"/a"}},
        {"file:///a%00b\nfile:///c", std::vector<std::u16string>{u"/c"}},
        {"file:///a\tb\nfile:///c\x1f\nfile:///d\re\nfile:///f", std::vector<std::u16string>{u"/f"}},
        {"file:///%FF\nfile:///a%2Fb\nfile:x\nfile:///g", std::vector<std::u16string>{u"/g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.list)));
        EXPECT_EQ(Win::FilePathsOfUriList(c.list), c.paths);
    }
}

TEST(DroppedDataTest, MutatedUriListsGiveNothingOrWholeAbsolutePaths)
{
    // Starts from two good paths and one foreign scheme, so that mutations hit accepted and
    // skipped entries alike.
    const std::string valid = "file:///tmp/with%20space.txt\r\nfile://localhost/%C3%A9t%C3%A9\r\nhttp://x/y\r\n";
    // With a raw 0 and other control bytes among the characters written in.
    const std::string_view alphabet = "%/:\r\n#fileFILE0123456789abcdefgzZ\x80\xC3\xFF\0\x01\t\x1f"sv;
    // The fixed seed makes every run try the same 3000 lists, so a failure can be repeated.
    std::mt19937 random(51);
    for (int i = 0; i < 3000; ++i) {
        std::string list = valid;
        TestSupport::MutateText(list, random, alphabet);
        const Paths paths = Win::FilePathsOfUriList(list);
        if (!paths)
            continue;
        // A result without paths must come as no value, so callers need not check for an empty
        // list.
        ASSERT_FALSE(paths->empty()) << testing::PrintToString(list);
        for (const std::u16string& path : *paths) {
            ASSERT_FALSE(path.empty()) << testing::PrintToString(list);
            EXPECT_EQ(path[0], u'/') << testing::PrintToString(list);
            EXPECT_EQ(path.find(u'\0'), std::u16string::npos) << testing::PrintToString(list);
        }
    }
}

TEST(DroppedDataTest, TheDataObjectGivesCopiesOfItsBlocksAndFreesThem)
{
    const size_t before = Win::CountGlobalBlocks();
    // The object takes over both blocks. The test frees neither, and the count at the end shows
    // that the last release did.
    Win::IDataObject* data = Win::MakeDroppedDataObject({
        {Win::CF_HDROP, Win::MakeDropFilesBlock({u"/a b", u"/\u00E9"})},
        {static_cast<Win::CLIPFORMAT>(Win::CF_UNICODETEXT), Win::MakeUnicodeTextBlock(u"xyz")},
    });
    Win::FORMATETC files;
    files.cfFormat = Win::CF_HDROP;
    EXPECT_EQ(data->QueryGetData(&files), Win::S_OK);
    Win::FORMATETC other = files;
    other.cfFormat = 7;
    Win::FORMATETC stream = files;
    stream.tymed = Win::TYMED_ISTREAM;
    Win::FORMATETC icon = files;
    icon.dwAspect = 4;
    // Each of these differs from the accepted request in one field: the format, the medium or the
    // aspect.
    for (Win::FORMATETC* refused : {&other, &stream, &icon}) {
        Win::STGMEDIUM medium;
        EXPECT_EQ(data->QueryGetData(refused), Win::DV_E_FORMATETC);
        EXPECT_EQ(data->GetData(refused, &medium), Win::DV_E_FORMATETC);
    }

    // Releasing the medium frees the block it got. The second round works only if the first was
    // given a copy and not the object's own block.
    for (int twice = 0; twice < 2; ++twice) {
        Win::STGMEDIUM medium;
        ASSERT_EQ(data->GetData(&files, &medium), Win::S_OK);
        EXPECT_EQ(medium.tymed, Win::TYMED_HGLOBAL);
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        ASSERT_EQ(Win::DragQueryFileW(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0), 2u);
        char16_t path[8] = {};
        // The returned length leaves out the terminator: a slash and one letter make 2.
        EXPECT_EQ(Win::DragQueryFileW(medium.hGlobal, 1, path, 8), 2u);
        EXPECT_EQ(std::u16string(path), u"/\u00E9");
        Win::ReleaseStgMedium(&medium);
    }
    Win::FORMATETC text = files;
    text.cfFormat = static_cast<Win::CLIPFORMAT>(Win::CF_UNICODETEXT);
    Win::STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&text, &medium), Win::S_OK);
    // Three characters and the terminator, at two bytes each, make 8.
    EXPECT_EQ(Win::GlobalSize(medium.hGlobal), 8u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(Win::GlobalLock(medium.hGlobal))), u"xyz");
    Win::GlobalUnlock(medium.hGlobal);
    Win::ReleaseStgMedium(&medium);
    // Zero means this was the last reference, so the object may not be used any more.
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(Win::CountGlobalBlocks(), before);
}

}  // namespace
