/*
 * Checks how two fixed texts and an optional number of further ones travel through a flat byte
 * block. Blocks are built by hand and compared whole with what the element writes, or fed to it
 * and read back through its getters. The tests share a fixture that ties one element to a counter
 * of its restore signal. The layout under test is one 1024-byte field per text, in order, so text
 * n starts at n * 1024 and the block size depends on the count given at construction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "controller/Trackable.h"
#include "dsp/chain/PresetState.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PresetState::PresetState;

std::vector<uint8_t> Block(size_t size, uint8_t fill = 0)
{
    return std::vector<uint8_t>(size, fill);
}

// Copies only the characters, without a terminator. There is no range check, so offset plus text
// length must stay within the block.
void Put(std::vector<uint8_t>& block, size_t offset, const std::string& text)
{
    std::memcpy(block.data() + offset, text.data(), text.size());
}

// One element with a counter of its restore signal. The host is declared first because the element
// is given its address; the tracker comes after the element and is therefore destroyed before it.
struct Fixture {
    explicit Fixture(unsigned further = 0) : element(&host, 48000.0f, 2, further)
    {
        element.TextsRestoredSignal.Connect(tracker, [this] { ++restored; });
    }
    DSPTest::TestHost host;
    PresetState element;
    Trackable tracker;
    int restored = 0;
};

TEST(PresetState, IsAParameterlessElementThatKeepsItsSetUp)
{
    Fixture f;
    EXPECT_EQ(f.element.GetName(), String("PresetState"));
    EXPECT_EQ(f.element.GetNumParams(), 0u);
    EXPECT_TRUE(f.element.GetParams().empty());
    EXPECT_TRUE(f.element.AcceptsSetup(96000.0f, 1));
    // Without further texts the element still has a 2048-byte block, yet reports no extra bytes
    // here while nothing has been set. Unset texts are null, which differs from empty.
    EXPECT_FALSE(f.element.HasExtraBytes());
    EXPECT_TRUE(f.element.GetFirstText().IsNull());
    EXPECT_TRUE(f.element.GetSecondText().IsNull());
}

TEST(PresetState, BlockHasOneKilobyteFieldPerText)
{
    struct Case {
        unsigned further;
        unsigned expected;
    };
    // The size is 2048 + 1024 * further, so three further texts give 2048 + 3072 = 5120.
    const Case cases[] = {{0, 2048}, {1, 3072}, {3, 5120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.further);
        Fixture f(c.further);
        EXPECT_EQ(f.element.GetExtraBytesSize(), c.expected);
        EXPECT_EQ(f.element.GetFurtherTexts().size(), c.further);
    }
}

TEST(PresetState, WritesEachTextZeroPaddedIntoItsField)
{
    Fixture f(1);
    f.element.SetFirstText("Vocal bus");
    f.element.SetSecondText("Wide, 120 %");
    f.element.SetFurtherText(0, "\xC3\xA9t\xC3\xA9");
    // With one further text the only valid index is 0. Index 1 has to be ignored, so this text
    // must appear nowhere in the block.
    f.element.SetFurtherText(1, "past the count");
    // Filled with 0xAB so that the comparison also proves the padding is written; in a zeroed
    // buffer a skipped byte would go unnoticed.
    std::vector<uint8_t> written = Block(3072, 0xAB);
    f.element.WriteExtraBytes(written);

    std::vector<uint8_t> expected = Block(3072);
    Put(expected, 0, "Vocal bus");
    Put(expected, 1024, "Wide, 120 %");
    Put(expected, 2048, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(written, expected);
}

TEST(PresetState, LongTextsKeepRoomForTheTerminatingZero)
{
    struct Case {
        size_t length;
        size_t stored;
    };
    // A field stores at most 1023 bytes, which leaves its last byte for the zero. 1023 still fits
    // whole, while 1024 and 1500 are both cut to 1023.
    const Case cases[] = {{0, 0}, {1, 1}, {1022, 1022}, {1023, 1023}, {1024, 1023}, {1500, 1023}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Fixture f;
        std::string text(c.length, 'a');
        // A running alphabet instead of one repeated letter, so a text stored at a shifted
        // position would not compare equal.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        f.element.SetFirstText(String(std::string(text)));
        f.element.SetSecondText("second");
        std::vector<uint8_t> block = Block(2048, 0xAB);
        f.element.WriteExtraBytes(block);

        std::vector<uint8_t> expected = Block(2048);
        Put(expected, 0, text.substr(0, c.stored));
        Put(expected, 1024, "second");
        EXPECT_EQ(block, expected);
        // Offset 1023 is the last byte of the first field. Were it not zero, a long first text
        // would run on into the second.
        EXPECT_EQ(block[1023], 0);

        Fixture reader;
        reader.element.ReadExtraBytes(block);
        EXPECT_EQ(std::string(reader.element.GetFirstText().CString()), text.substr(0, c.stored));
        EXPECT_EQ(std::string(reader.element.GetSecondText().CString()), "second");
    }
}

TEST(PresetState, AFieldWithoutZeroIsReadUpToItsLastByteButOne)
{
    Fixture f;
    // No zero anywhere in the block, so only the field limit can stop the reader. Both texts must
    // end after 1023 bytes.
    std::vector<uint8_t> block = Block(2048, 'x');
    f.element.ReadExtraBytes(block);
    EXPECT_EQ(f.element.GetFirstText().Length(), 1023u);
    EXPECT_EQ(f.element.GetSecondText().Length(), 1023u);
    EXPECT_EQ(std::string(f.element.GetFirstText().CString()), std::string(1023, 'x'));
}

TEST(PresetState, ReadingAnAllZeroBlockGivesEmptyTextsAndOneSignal)
{
    Fixture f(2);
    f.element.SetFirstText("before");
    // 4096 bytes are the four fields of an element with two further texts. Reading replaces
    // "before" with an empty text and signals once for the whole block, not once per text.
    f.element.ReadExtraBytes(Block(4096));
    EXPECT_EQ(f.restored, 1);
    for (const String* text : {&f.element.GetFirstText(), &f.element.GetSecondText(), &f.element.GetFurtherTexts()[0],
                               &f.element.GetFurtherTexts()[1]}) {
        // A text read from a block is empty but no longer null, so a restored empty text can be
        // told from one that was never set.
        EXPECT_FALSE(text->IsNull());
        EXPECT_TRUE(text->IsEmpty());
    }
}

TEST(PresetState, FurtherTextsRoundTripThroughTheirOwnFields)
{
    Fixture f(2);
    std::vector<uint8_t> block = Block(4096);
    Put(block, 0, "one");
    Put(block, 1024, "two");
    Put(block, 2048, "three");
    Put(block, 3072, "four");
    f.element.ReadExtraBytes(block);
    // An ASSERT, because the next lines index the list and must not run if it is shorter.
    ASSERT_EQ(f.element.GetFurtherTexts().size(), 2u);
    EXPECT_EQ(std::string(f.element.GetFurtherTexts()[0].CString()), "three");
    EXPECT_EQ(std::string(f.element.GetFurtherTexts()[1].CString()), "four");

    std::vector<uint8_t> again = Block(4096, 0xAB);
    f.element.WriteExtraBytes(again);
    EXPECT_EQ(again, block);
}

TEST(PresetState, BlocksOfAnyOtherSizeAreNeitherReadNorWritten)
{
    // The expected size here is 2048. Its direct neighbours are refused, and so is 4096, which
    // would suit an element with two further texts: the size must match exactly.
    for (size_t size : {size_t{0}, size_t{1}, size_t{2047}, size_t{2049}, size_t{4096}}) {
        SCOPED_TRACE(size);
        Fixture f;
        f.element.SetFirstText("kept");
        // The default is enabled so that the default block has something to write; leaving the
        // buffer untouched is then due to its size alone.
        f.element.SetDefaultFirstText("default", true);

        std::vector<uint8_t> incoming = Block(size, 'y');
        f.element.ReadExtraBytes(incoming);
        EXPECT_EQ(f.restored, 0);
        EXPECT_EQ(std::string(f.element.GetFirstText().CString()), "kept");
        EXPECT_TRUE(f.element.GetSecondText().IsNull());

        std::vector<uint8_t> outgoing = Block(size, 0xAB);
        f.element.WriteExtraBytes(outgoing);
        EXPECT_EQ(outgoing, Block(size, 0xAB));
        f.element.WriteDefaultExtraBytes(outgoing);
        EXPECT_EQ(outgoing, Block(size, 0xAB));
    }
}

TEST(PresetState, DefaultBlockCarriesTheDefaultFirstTextOnlyWhenEnabled)
{
    struct Case {
        bool use;
        const char* expected;
    };
    // The current texts must not leak into the default block. When disabled the block is all zero;
    // when enabled only the first field is filled.
    const Case cases[] = {{false, ""}, {true, "Init"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        Fixture f;
        f.element.SetFirstText("current");
        f.element.SetSecondText("current too");
        f.element.SetDefaultFirstText("Init", c.use);
        std::vector<uint8_t> block = Block(2048, 0xAB);
        f.element.WriteDefaultExtraBytes(block);
        std::vector<uint8_t> expected = Block(2048);
        Put(expected, 0, c.expected);
        EXPECT_EQ(block, expected);
    }
}

TEST(PresetState, RandomBlocksGiveTextsThatFitTheirFields)
{
    std::mt19937 random(1234);
    // The distribution works on int because the standard does not allow uint8_t as its type.
    // Setting the lowest bit below keeps each byte non-zero, so the zero placed afterwards is the
    // only one.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> zeroAt(0, 1100);
    Fixture f;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> block(2048);
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(byte(random) | 1);
        // Positions 0 to 1023 fall in the first field and 1024 to 1100 in the second, so both
        // fields get rounds with an early end and rounds without a zero.
        const int zero = zeroAt(random);
        if (zero < 2048)
            block[zero] = 0;
        f.element.ReadExtraBytes(block);
        ASSERT_LE(f.element.GetFirstText().Length(), 1023u);
        ASSERT_LE(f.element.GetSecondText().Length(), 1023u);
        // A zero at 300 gives a length of 300. From 1023 on the first text is cut at 1023, which
        // the limit above covers.
        if (zero < 1023) {
            ASSERT_EQ(f.element.GetFirstText().Length(), static_cast<uint32_t>(zero));
        }
        ASSERT_EQ(
            std::memcmp(f.element.GetSecondText().CString(), block.data() + 1024, f.element.GetSecondText().Length()),
            0);
    }
    // The same element is reused for all rounds, so this also shows one signal per successful
    // read.
    EXPECT_EQ(f.restored, 2000);
}

}  // namespace
