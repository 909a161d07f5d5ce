/*
 * Asks the loaded library to describe its product and pins down the record byte by byte: numbers,
 * texts with their terminators, and the gaps between fields. The record is filled with a marker
 * before the call, so whatever the library does not write stays visible. Two tests build the
 * argument block by hand to reach the refusal of a null record and the termination of the option
 * text, and the last one reads the record through the host's own parser.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/ArgumentBlock.h"
#include "host/ProductDescription.h"
#include "protocol/HostProtocol.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using Host::ArgumentBlock;
using HostProtocol::Selector;

// Not zero on purpose: many expected numbers are 0, and over a zeroed record they would match even
// if nothing had been written.
constexpr uint8_t kFill = 0xAB;

// Dereferences the library unchecked, so the tests assert that it is loaded before they call this.
// The code comes back through the reference because the return value is the record.
ArgumentBlock Describe(int32_t formatKind, int32_t& result)
{
    ArgumentBlock record(Host::ProductDescription::kRecordSize, kFill);
    result = Host::DescribeInto(*PluginTest::LoadedLibrary(), "", formatKind, record);
    return record;
}

TEST(DescriptionRecordTest, NumbersLandAtTheirOffsets)
{
    ASSERT_NE(PluginTest::LoadedLibrary(), nullptr);
    int32_t result = -1;
    const ArgumentBlock record = Describe(11, result);
    ASSERT_EQ(result, 0);
    struct Case {
        size_t offset;
        uint32_t expected;
    };
    // Each value is compared as a full 32 bits, which also checks the width of the write: a single
    // byte written as 1 would leave the fill above it and read as 0xABABAB01.
    const Case cases[] = {
        {1024, 2000},       {1028, 46},         {1032, 6851294},    {1036, 1},          {1040, 1},
        {1044, 0},          {1048, 0},          {1052, 0},          {1056, 0},          {1060, 0},
        {1064, 0},          {1068, 1},          {1072, 1},          {1076, 1},          {1080, 0},
        {1132, 0},          {1136, 1},          {1140, 0},          {1144, 20200},      {1148, 1},
        {1156, 1},          {1160, 1},          {1164, 720},        {1168, 370},        {2196, 0},
        {2316, 0x50585137}, {2320, 32768},      {3348, 0x54617672}, {6424, 0x50585137}, {6428, 512},
        {6432, 0},          {6436, 0},          {6440, 1},          {6444, 0},          {6472, 0},
        {6476, 0},          {6536, 0},          {6548, 1},          {6680, 0x61756678}, {6684, 0x54617672},
        {6688, 0x50585137}, {6756, 0x54617672}, {6760, 0x50585137}, {6764, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(record.Get<uint32_t>(c.offset), c.expected);
    }
}

TEST(DescriptionRecordTest, TextsLandAtTheirOffsetsWithTheirTerminator)
{
    ASSERT_NE(PluginTest::LoadedLibrary(), nullptr);
    int32_t result = -1;
    const ArgumentBlock record = Describe(11, result);
    ASSERT_EQ(result, 0);
    struct Case {
        size_t offset;
        size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {0, 64, "Tavrion"},
        {64, 256, "Tavrion, Inc."},
        {320, 256, "com.tavrion"},
        {576, 64, "PELLUXZYQK"},
        {640, 64, "Pellux Imager"},
        {704, 256, "Pellux Imager 2"},
        {960, 64, "2.0.0"},
        {1172, 1024, ""},
        {2200, 64, "PELLUXZYQK"},
        {2324, 1024, "Tavrion, Inc.\nTavrion Inc\nTavrion\nTavr\nQx"},
        {3352, 1024, "Pellux Imager 2\nPelluxImager2\nPlxImg2\nPlxI2"},
        {4376, 1024, ""},
        {6552, 64, ""},
        {6616, 64, "Pellux Imager 2"},
        {6692, 64, "Pellux Imager 2"},
        {6768, 1024, "/Pellux/ZyImager/plugin/build/x64/Debug_QxPelluxZyImager/QxPelluxZyImager.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(record.Text(c.offset, c.size), c.expected);
        // For "2.0.0" at 960 the text takes bytes 960 to 964, the terminator is at 965 and the
        // fill starts again at 966.
        EXPECT_EQ(record.Get<uint8_t>(c.offset + c.expected.size()), 0u);
        // The field's remaining bytes are the host's.
        if (c.expected.size() + 1 < c.size) {
            // Reached only when a byte is left behind the terminator; otherwise this read would
            // land in whatever follows the field.
            EXPECT_EQ(record.Get<uint8_t>(c.offset + c.expected.size() + 1), kFill);
        }
    }
}

TEST(DescriptionRecordTest, BytesOutsideTheFieldsStayAsTheHostGaveThem)
{
    ASSERT_NE(PluginTest::LoadedLibrary(), nullptr);
    int32_t result = -1;
    const ArgumentBlock record = Describe(11, result);
    ASSERT_EQ(result, 0);
    // Picked at the edges of fields as well as between them: 1152 follows the four-byte number at
    // 1148, 2264 is the first byte after the 64-byte text at 2200, and 6423 is the last before the
    // number at 6424.
    const size_t gaps[] = {1152, 1153, 1154, 1155, 2264, 2315, 5400, 6000, 6423, 6540, 6544};
    for (size_t offset : gaps) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(record.Get<uint8_t>(offset), kFill);
    }
}

TEST(DescriptionRecordTest, ANullRecordIsRefused)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    ArgumentBlock block(1040);
    // The block itself is present, so the 5 comes from the record pointer inside it.
    block.PutPointer(1032, nullptr);
    EXPECT_EQ(library->Call(ToNumber(Selector::Describe), Util::kProcessingThread, nullptr, block.Data()), 5);
}

TEST(DescriptionRecordTest, TheOptionTextIsTerminatedForTheHost)
{
    const Host::PluginLibrary* library = PluginTest::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    ArgumentBlock record(Host::ProductDescription::kRecordSize);
    // The fill leaves the 1024-byte option text without any terminator. The library writes into
    // the host's block here: byte 1023 becomes zero, which costs the last character, and byte 1022
    // keeps its 'L'.
    ArgumentBlock block(1040, 'L');
    // Must be set after the fill, which would otherwise be taken for the format number.
    block.Put<int32_t>(1024, 11);
    block.PutPointer(1032, record.Data());
    EXPECT_EQ(library->Call(ToNumber(Selector::Describe), Util::kProcessingThread, nullptr, block.Data()), 0);
    EXPECT_EQ(block.Get<uint8_t>(1023), 0u);
    EXPECT_EQ(block.Get<uint8_t>(1022), 'L');
}

TEST(DescriptionRecordTest, TheHostReadsTheProduct)
{
    ASSERT_NE(PluginTest::LoadedLibrary(), nullptr);
    int32_t result = -1;
    // The record is parsed before the result is checked, so the fields of d mean something only
    // once the assertion below has passed.
    const Host::ProductDescription d = Host::ProductDescription::FromRecord(Describe(2, result));
    ASSERT_EQ(result, 0);
    EXPECT_EQ(d.productNameWithVersion, "Pellux Imager 2");
    EXPECT_EQ(d.versionText, "2.0.0");
    EXPECT_EQ(Host::FourCCText(d.productFourCC), "PXQ7");
    EXPECT_EQ(Host::FourCCText(d.companyFourCC), "Tavr");
    EXPECT_EQ(d.editorWidth, 720);
    EXPECT_EQ(d.editorHeight, 370);
}

}  // namespace
