/*
 * Pins down the byte encoding of DataStream by running the same typed tests over a memory stream
 * and a file stream. MemoryStreams and FileStreams offer the same pair of operations: one runs a
 * write action and returns the bytes it produced, the other runs a read action over given bytes.
 * Both apply the byte order and the string prefix setting before the action starts. Neither
 * setting is recorded in the stream, so writer and reader have to agree on them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "QxBase/Util/ByteStream.h"
#include "QxBase/Util/DataStream.h"
#include "QxBase/Util/Exception.h"
#include "QxBase/Util/FileStream.h"
#include "tests/support/StreamTestSupport.h"

// The encoding is shared by every implementation, so each case here runs over memory and over a
// file: both must write the same bytes and read them back.
namespace {

using StreamTest::Bytes;
using StreamTest::BytesOf;
using StreamTest::MessageOf;
using Util::DataStream;
using StreamAction = std::function<void(DataStream&)>;

// Leaving out the second member keeps the length prefix on, so {order} means that byte order with
// prefixed strings.
struct Settings {
    DataStream::Endianness order = DataStream::Default;
    bool prefix = true;
};

// Has to run before the first insert or extract, since the settings decide how the values that
// follow are encoded.
void Apply(DataStream& stream, Settings settings)
{
    stream.SetByteOrder(settings.order);
    stream.SetStringLengthPrefix(settings.prefix);
}

// The same two member functions as FileStreams, with no common base: the typed tests call them by
// name through a template parameter.
struct MemoryStreams {
    Bytes Written(Settings settings, const StreamAction& write)
    {
        Util::ByteStream stream;
        Apply(stream, settings);
        write(stream);
        Bytes bytes(stream.Size());
        // After writing, the position is at the end, so the stream must be rewound before its
        // contents can be extracted.
        stream.Seek(0);
        // The vector's size decides how many bytes are read, which is why it is sized from Size()
        // beforehand.
        stream.ExtractBytes(bytes);
        return bytes;
    }

    void ReadFrom(const Bytes& bytes, Settings settings, const StreamAction& read)
    {
        Util::ByteStream stream{Bytes(bytes)};
        Apply(stream, settings);
        read(stream);
    }
};

struct FileStreams {
    StreamTest::TempFolder folder;
    // Depends on folder, so it must stay declared after it.
    FilePath path{folder.File("stream.bin").string().c_str()};

    Bytes Written(Settings settings, const StreamAction& write)
    {
        {
            // The inner block ends the stream before the file is opened again below, so that
            // everything written has reached it.
            Util::FileStream stream(path, Util::File::OpenWrite);
            Apply(stream, settings);
            write(stream);
        }
        // Read with the standard library and not with FileStream, so a mistake made alike in
        // writing and reading cannot cancel itself out. istreambuf_iterator takes raw characters,
        // where istream_iterator would skip whitespace bytes such as 0x0A.
        std::ifstream file(path.Text().CString(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    void ReadFrom(const Bytes& bytes, Settings settings, const StreamAction& read)
    {
        {
            // Truncation matters because path is reused within a test: a shorter input would
            // otherwise keep the tail of the longer one before it. The block closes the file
            // before FileStream opens it.
            std::ofstream file(path.Text().CString(), std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        Util::FileStream stream(path, Util::File::OpenRead);
        Apply(stream, settings);
        read(stream);
    }
};

// The tests reach streams through this->, because the base class depends on the template parameter
// and a plain name would not be looked up in it.
template <typename Streams>
class DataStreamEncoding : public testing::Test {
protected:
    Streams streams;
};

using Implementations = testing::Types<MemoryStreams, FileStreams>;
// Instantiates each typed test once for memory and once for files.
TYPED_TEST_SUITE(DataStreamEncoding, Implementations);

// The value's type is hidden inside the two actions, so cases of different number types fit in one
// array.
struct NumberCase {
    const char* name;
    StreamAction insert;
    // Reads the value twice, once by reference and once through its getter.
    StreamAction expectValueTwice;
    Bytes little;
    Bytes big;
};

// T is deduced from both the value and the getter's return type, and the two must agree exactly.
// Hence the suffixes and casts in the table: 0x34134132ULL pairs with ExtractULong, which returns
// unsigned long long although the value takes only four bytes in the stream.
template <typename T>
NumberCase Number(const char* name, T value, T (DataStream::*getter)(), Bytes little, Bytes big)
{
    return {name, [value](DataStream& s) { s.Insert(value); },
            [value, getter](DataStream& s) {
                T byReference{};
                s.Extract(byReference);
                EXPECT_EQ(byReference, value);
                EXPECT_EQ((s.*getter)(), value);
            },
            std::move(little), std::move(big)};
}

TYPED_TEST(DataStreamEncoding, NumbersInBothByteOrders)
{
    // Examples: -2.5 has the bits C004000000000000, so little-endian order ends in 04 C0.
    // -0x01020304 is FEFDFCFC in two's complement, giving FC FC FD FE. One-byte types look the
    // same in both orders.
    const NumberCase cases[] = {
        Number("double", -2.5, &DataStream::ExtractDouble, {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
               {0xC0, 0x04, 0, 0, 0, 0, 0, 0}),
        Number("float", 1.0f, &DataStream::ExtractFloat, {0x00, 0x00, 0x80, 0x3F}, {0x3F, 0x80, 0x00, 0x00}),
        Number("unsigned long", 0x34134132ULL, &DataStream::ExtractULong, {0x32, 0x41, 0x13, 0x34},
               {0x34, 0x13, 0x41, 0x32}),
        Number("long", -2LL, &DataStream::ExtractLong, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE}),
        Number("unsigned 64", uint64_t{0x0102030405060708}, &DataStream::ExtractUInt64, {8, 7, 6, 5, 4, 3, 2, 1},
               {1, 2, 3, 4, 5, 6, 7, 8}),
        Number("signed 64", int64_t{-0x0102030405060708}, &DataStream::ExtractInt64,
               {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE}, {0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF8}),
        Number("unsigned int", 0x34134132u, &DataStream::ExtractUInt, {0x32, 0x41, 0x13, 0x34},
               {0x34, 0x13, 0x41, 0x32}),
        Number("int", -0x01020304, &DataStream::ExtractInt, {0xFC, 0xFC, 0xFD, 0xFE}, {0xFE, 0xFD, 0xFC, 0xFC}),
        Number("unsigned short", static_cast<unsigned short>(0x0102), &DataStream::ExtractUShort, {0x02, 0x01},
               {0x01, 0x02}),
        Number("short", static_cast<short>(-2), &DataStream::ExtractShort, {0xFE, 0xFF}, {0xFF, 0xFE}),
        Number("unsigned char", static_cast<unsigned char>(0xAB), &DataStream::ExtractUChar, {0xAB}, {0xAB}),
        Number("signed char", static_cast<signed char>(-1), &DataStream::ExtractSChar, {0xFF}, {0xFF}),
        Number("char", 'x', &DataStream::ExtractChar, {0x78}, {0x78}),
        Number("bool true", true, &DataStream::ExtractBool, {0x01}, {0x01}),
        Number("bool false", false, &DataStream::ExtractBool, {0x00}, {0x00}),
    };
    // Any order above 1 swaps like BigEndian.
    const DataStream::Endianness orders[] = {DataStream::Default, DataStream::LittleEndian, DataStream::BigEndian,
                                             static_cast<DataStream::Endianness>(7)};
    for (const NumberCase& c : cases) {
        for (const DataStream::Endianness order : orders) {
            SCOPED_TRACE(std::string(c.name) + ", order " + std::to_string(order));
            // Default writes little-endian, like LittleEndian itself; only larger values select
            // the big-endian column.
            const Bytes& expected = order > DataStream::LittleEndian ? c.big : c.little;
            EXPECT_EQ(this->streams.Written({order}, c.insert), expected);

            // The encoding is doubled because the read action extracts the value twice. The
            // position check then shows that each read took exactly its own bytes.
            Bytes twice = expected;
            twice.insert(twice.end(), expected.begin(), expected.end());
            this->streams.ReadFrom(twice, {order}, [&](DataStream& s) {
                c.expectValueTwice(s);
                EXPECT_EQ(s.Position(), twice.size());
            });
        }
    }
}

TYPED_TEST(DataStreamEncoding, AnyNonZeroByteIsTrue)
{
    this->streams.ReadFrom({0x00, 0x01, 0x02, 0xFF}, {}, [](DataStream& s) {
        EXPECT_FALSE(s.ExtractBool());
        EXPECT_TRUE(s.ExtractBool());
        EXPECT_TRUE(s.ExtractBool());
        // Starts as false, so that only the extraction can make the check below pass.
        bool byReference = false;
        s.Extract(byReference);
        EXPECT_TRUE(byReference);
    });
}

// With a prefix, the text is a four-byte length in the chosen byte order followed by its bytes,
// with no terminator. The length counts bytes, not characters: the two-byte UTF-8 letter has
// length 2. Null and empty texts encode alike, so a reader cannot tell them apart.
TYPED_TEST(DataStreamEncoding, Texts)
{
    const Bytes name = BytesOf("stringCache.dat");
    const auto concat = [](Bytes head, const Bytes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* name;
        String text;
        Settings settings;
        Bytes expected;
    };
    const Case cases[] = {
        {"length in little-endian order", "stringCache.dat", {DataStream::LittleEndian}, concat({15, 0, 0, 0}, name)},
        {"length in big-endian order, bytes as they are",
         "stringCache.dat",
         {DataStream::BigEndian},
         concat({0, 0, 0, 15}, name)},
        {"UTF-8 bytes", "\xC3\xA9", {}, {2, 0, 0, 0, 0xC3, 0xA9}},
        {"null", String(), {}, {0, 0, 0, 0}},
        {"empty", "", {}, {0, 0, 0, 0}},
        // Without a length the reader needs the terminator to find the text's end.
        {"no prefix", "stringCache.dat", {DataStream::BigEndian, false}, concat(name, {0})},
        {"no prefix, empty", "", {DataStream::Default, false}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(this->streams.Written(c.settings, [&](DataStream& s) { s.InsertString(c.text); }), c.expected);
        this->streams.ReadFrom(c.expected, c.settings, [&](DataStream& s) {
            // Filled beforehand, so an empty text has to overwrite the old contents and not merely
            // leave them.
            String read = "previous";
            s.ExtractString(read);
            EXPECT_EQ(read, c.text);
            // Empty texts come back null.
            EXPECT_EQ(read.IsNull(), c.text.IsEmpty());
            EXPECT_EQ(s.Position(), c.expected.size());
        });
    }
}

// The null text is a lone terminator, which is the second of the two zeros after ab. Reading 5 at
// the end shows that each extraction stops right behind its own terminator.
TYPED_TEST(DataStreamEncoding, TextsWithoutPrefixReadBackWhatWasWritten)
{
    const Settings noPrefix{DataStream::LittleEndian, false};
    const Bytes bytes = this->streams.Written(
        noPrefix, [](DataStream& s) { s.InsertString("ab").InsertString(String()).InsertString("cde").Insert(5); });
    EXPECT_EQ(bytes, (Bytes{'a', 'b', 0, 0, 'c', 'd', 'e', 0, 5, 0, 0, 0}));
    this->streams.ReadFrom(bytes, noPrefix, [](DataStream& s) {
        String first, second = "previous", third;
        s.ExtractString(first).ExtractString(second).ExtractString(third);
        EXPECT_EQ(first, "ab");
        EXPECT_TRUE(second.IsNull());
        EXPECT_EQ(third, "cde");
        EXPECT_EQ(s.ExtractInt(), 5);
    });
}

// The length says three bytes and all three are consumed, but the text ends at the NUL inside
// them. If reading stopped at the NUL as well, the next int would start at b and not give 7.
TYPED_TEST(DataStreamEncoding, ANulEndsTheTextButNotItsBytes)
{
    this->streams.ReadFrom({3, 0, 0, 0, 'a', 0, 'b', 7, 0, 0, 0}, {}, [](DataStream& s) {
        String text;
        s.ExtractString(text);
        EXPECT_EQ(text.Bytes(), "a");
        EXPECT_EQ(s.ExtractInt(), 7);
    });
}

// The limit is inclusive: 200000 is accepted and 200001 is refused.
TYPED_TEST(DataStreamEncoding, TextLengthLimit)
{
    // Builds a little-endian length followed by that many letters; 200000 is 0x00030D40, so the
    // stream starts 40 0D 03 00. The body is always complete, so the refusal comes from the length
    // itself and not from running out of data.
    const auto withLength = [](uint32_t length) {
        Bytes bytes{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
                    static_cast<uint8_t>(length >> 24)};
        bytes.resize(4 + length, 'x');
        return bytes;
    };
    this->streams.ReadFrom(withLength(200000), {}, [](DataStream& s) {
        String text;
        s.ExtractString(text);
        EXPECT_EQ(text.Length(), 200000u);
    });
    this->streams.ReadFrom(withLength(200001), {}, [](DataStream& s) {
        String text;
        EXPECT_EQ(MessageOf<Util::Exception::DataStreamIO>([&] { s.ExtractString(text); }),
                  "Improbable string length 200001");
        // Nothing after the length field is read.
        EXPECT_EQ(s.Position(), 4u);
    });
}

// Blocks carry no length of their own, so the reader must know how many bytes to ask for. A count
// of zero is valid and may come with a null pointer.
TYPED_TEST(DataStreamEncoding, BlocksAndRawBytesIgnoreTheByteOrder)
{
    const Settings big{DataStream::BigEndian};
    const Bytes bytes = this->streams.Written(big, [](DataStream& s) {
        s.InsertBytes({1, 2, 3}).InsertBytes({});
        const uint8_t raw[] = {4, 5};
        s.Write(2, raw);
        s.Write(0, nullptr);
    });
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4, 5}));
    this->streams.ReadFrom(bytes, big, [](DataStream& s) {
        // The sizes set here are the read counts: three bytes for block and nothing for none.
        Bytes block(3), none;
        s.ExtractBytes(block).ExtractBytes(none);
        EXPECT_EQ(block, (Bytes{1, 2, 3}));
        uint8_t raw[2] = {};
        s.Read(0, nullptr);
        s.Read(2, raw);
        EXPECT_EQ(raw[0], 4);
        EXPECT_EQ(raw[1], 5);
    });
}

TYPED_TEST(DataStreamEncoding, ChainedValues)
{
    const Settings little{DataStream::LittleEndian};
    const Bytes bytes =
        this->streams.Written(little, [](DataStream& s) { s.Insert(1).InsertString("ab").Insert(false); });
    EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0}));
    this->streams.ReadFrom(bytes, little, [](DataStream& s) {
        // The starting values differ from the ones expected, so an extraction that does nothing is
        // noticed.
        int number = 0;
        String text;
        bool flag = true;
        s.Extract(number).ExtractString(text).Extract(flag);
        EXPECT_EQ(number, 1);
        EXPECT_EQ(text, "ab");
        EXPECT_FALSE(flag);
    });
}

TYPED_TEST(DataStreamEncoding, LongValuesBeyond32BitsAreRefused)
{
    // The long pair is 4 bytes in the stream; writing only the low half would corrupt the value.
    const Bytes bytes = this->streams.Written({}, [](DataStream& s) {
        // Both values lie one step outside the range, just above the unsigned 32-bit maximum and
        // just below the signed minimum.
        EXPECT_TRUE(MessageOf<Util::Exception::DataStreamIO>([&] { s.Insert(0x100000000ULL); }));
        EXPECT_TRUE(MessageOf<Util::Exception::DataStreamIO>([&] { s.Insert(-0x80000001LL); }));
        // The outermost values that still fit.
        s.Insert(0xFFFFFFFFULL).Insert(-0x80000000LL);
    });
    // Just these two values, eight bytes in all: the refused ones must throw before they put
    // anything into the stream.
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}));
}

TYPED_TEST(DataStreamEncoding, SkipMovesFromThePosition)
{
    // Parentheses make 20 zero bytes; braces would make a single byte of value 20. Seeking to 10
    // and skipping 4 lands on 14, which leaves 6.
    this->streams.ReadFrom(Bytes(20), {}, [](DataStream& s) {
        s.Seek(10);
        s.Skip(4);
        EXPECT_EQ(s.Position(), 14u);
        EXPECT_EQ(s.BytesLeft(), 6u);
    });
}

}  // namespace
