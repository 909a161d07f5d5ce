/*
 * Writes a chain of named entries to bytes in two layouts and parses it back, also from each
 * shortened copy of those bytes. Size gives the exact buffer length that Write then fills, and
 * Parse returns the entries that are complete and drops a cut one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dsp/chain/ChainRecord.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DSP::ChainRecord::Entry;
using DSP::ChainRecord::Layout;
namespace ChainRecord = DSP::ChainRecord;

std::vector<Entry> Entries()
{
    // One entry lacks a label and the other has one, so the labelled layout has to write both
    // values of its flag byte.
    return {{String("Ab"), std::nullopt}, {String("C"), String("L")}};
}

// One table for both layouts: the bytes written, and how each truncation of them reads back.
TEST(ChainRecordTest, BothLayoutsWriteTheirBytesAndReadBackWholeEntriesOnly)
{
    // In the names layout "Ab" takes four length bytes plus two characters, so one entry reads
    // back from length 6 and both at 11. The labelled layout puts a flag byte in front, which
    // moves these points to 7 and 18.
    struct Case {
        Layout layout;
        Bytes bytes;
        // The entries that each prefix of `bytes` parses to, by prefix length.
        std::vector<size_t> entriesAtLength;
    };
    const Case cases[] = {
        {Layout::Names, {2, 0, 0, 0, 'A', 'b', 1, 0, 0, 0, 'C'}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2}},
        {Layout::Labelled,
         {0, 2, 0, 0, 0, 'A', 'b', 1, 1, 0, 0, 0, 'C', 1, 0, 0, 0, 'L'},
         {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout == Layout::Names ? "names" : "labelled");
        ASSERT_EQ(ChainRecord::Size(Entries(), c.layout), c.bytes.size());
        // The filler makes a byte that Write leaves untouched show up in the comparison.
        Bytes written(c.bytes.size(), 0xEE);
        ChainRecord::Write(Entries(), c.layout, written);
        EXPECT_EQ(written, c.bytes);

        for (size_t length = 0; length <= c.bytes.size(); ++length) {
            SCOPED_TRACE(length);
            const std::vector<Entry> parsed = ChainRecord::Parse(std::span(c.bytes.data(), length), c.layout);
            ASSERT_EQ(parsed.size(), c.entriesAtLength[length]);
            if (!parsed.empty()) {
                EXPECT_EQ(std::string(parsed[0].name.CString()), "Ab");
            }
        }
        const std::vector<Entry> whole = ChainRecord::Parse(c.bytes, c.layout);
        ASSERT_EQ(whole.size(), 2u);
        // The names layout does not store labels, so the "L" of the second entry is lost on the
        // way.
        EXPECT_EQ(whole[1].label.has_value(), c.layout == Layout::Labelled);
    }
}

TEST(ChainRecordTest, AnEmptyChainIsTheOneEmptyChainByteAndReadsAsNoEntry)
{
    for (const Layout layout : {Layout::Names, Layout::Labelled}) {
        ASSERT_EQ(ChainRecord::Size({}, layout), 1u);
        Bytes written(1, 0);
        ChainRecord::Write({}, layout, written);
        EXPECT_EQ(written, Bytes{ChainRecord::kEmptyChainByte});
        EXPECT_TRUE(ChainRecord::Parse(written, layout).empty());
    }
}

}  // namespace
