#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/win/Clipboard.h"
#include "platform/win/DroppedData.h"
#include "tests/support/TextMutation.h"

namespace {

using Paths = std::optional<std::vector<std::u16string>>;

TEST(DroppedDataTest, UriListsGiveTheirLocalPathsOrNothing)
{
    struct Case {
        const char* list;
        Paths paths;
    };
    const Case cases[] = {
        {"file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n", std::vector<std::u16string>{u"/tmp/a.txt", u"/tmp/b c.txt"}},
        // LF alone, a comment, another scheme, "localhost", upper-case scheme and escapes.
        {"# x\nhttp://h/p\nfile://localhost/a%c3%A9\nFILE:/b", std::vector<std::u16string>{u"/a\u00E9", u"/b"}},
        {"file:///%E2%82%AC%F0%9F%98%80", std::vector<std::u16string>{u"/\u20AC\U0001F600"}},
        {"", std::nullopt},
        {"http://h/p\r\n", std::nullopt},
        {"file://elsewhere/a", std::nullopt},
        {"file:///a\r\nfile:///b%2", std::nullopt},
        {"file:///a%g0", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file:///a%2Fb", std::nullopt},
        {"file:///%C3", std::nullopt},
        {"file:relative", std::nullopt},
        {"file://localhost", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(Win::FilePathsOfUriList(c.list), c.paths);
    }
}

TEST(DroppedDataTest, MutatedUriListsGiveNothingOrWholeAbsolutePaths)
{
    const std::string valid = "file:///tmp/with%20space.txt\r\nfile://localhost/%C3%A9t%C3%A9\r\nhttp://x/y\r\n";
    std::mt19937 random(51);
    for (int i = 0; i < 3000; ++i) {
        std::string list = valid;
        TestSupport::MutateText(list, random, "%/:\r\n#fileFILE0123456789abcdefgzZ\x80\xC3\xFF");
        const Paths paths = Win::FilePathsOfUriList(list);
        if (!paths)
            continue;
        ASSERT_FALSE(paths->empty()) << list;
        for (const std::u16string& path : *paths) {
            ASSERT_FALSE(path.empty()) << list;
            EXPECT_EQ(path[0], u'/') << list;
            EXPECT_EQ(path.find(u'\0'), std::u16string::npos) << list;
        }
    }
}

TEST(DroppedDataTest, TheDataObjectGivesCopiesOfItsBlocksAndFreesThem)
{
    const size_t before = Win::CountGlobalBlocks();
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
    for (Win::FORMATETC* refused : {&other, &stream, &icon}) {
        Win::STGMEDIUM medium;
        EXPECT_EQ(data->QueryGetData(refused), Win::DV_E_FORMATETC);
        EXPECT_EQ(data->GetData(refused, &medium), Win::DV_E_FORMATETC);
    }

    for (int twice = 0; twice < 2; ++twice) {
        Win::STGMEDIUM medium;
        ASSERT_EQ(data->GetData(&files, &medium), Win::S_OK);
        EXPECT_EQ(medium.tymed, Win::TYMED_HGLOBAL);
        ASSERT_EQ(Win::DragQueryFileW(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0), 2u);
        char16_t path[8] = {};
        EXPECT_EQ(Win::DragQueryFileW(medium.hGlobal, 1, path, 8), 2u);
        EXPECT_EQ(std::u16string(path), u"/\u00E9");
        Win::ReleaseStgMedium(&medium);
    }
    Win::FORMATETC text = files;
    text.cfFormat = static_cast<Win::CLIPFORMAT>(Win::CF_UNICODETEXT);
    Win::STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&text, &medium), Win::S_OK);
    EXPECT_EQ(Win::GlobalSize(medium.hGlobal), 8u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(Win::GlobalLock(medium.hGlobal))), u"xyz");
    Win::GlobalUnlock(medium.hGlobal);
    Win::ReleaseStgMedium(&medium);
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(Win::CountGlobalBlocks(), before);
}

}  // namespace
