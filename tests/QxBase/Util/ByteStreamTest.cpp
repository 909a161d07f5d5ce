/*
 * Drives an in-memory stream of typed values through writing, seeking, reading back and failing.
 * Most tests fill a stream, move its position with Seek, then compare extracted values or the
 * whole buffer, which Content fetches without disturbing the position. Failed reads are judged by
 * their exact message and by the position, size and destination they leave behind. The last test
 * holds the same promises against randomly damaged copies of one fixed typed sequence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "QxBase/Util/ByteStream.h"
#include "QxBase/Util/Exception.h"
#include "tests/support/StreamTestSupport.h"

namespace {

using StreamTest::Bytes;
using StreamTest::MessageOf;
using Util::ByteStream;
using Util::DataStream;
using Util::Exception::DataStreamIO;

// A literal must not slip into the bool overload.
template <typename Stream>
constexpr bool InsertsLiteral = requires(Stream& s)
{
    // A literal decays to const char*, and a pointer converts to bool without a cast, so an
    // unguarded overload set would compile this and store a truth value instead of the text.
    s.Insert("text");
};
static_assert(!InsertsLiteral<ByteStream> && !InsertsLiteral<Util::DataStream>);

// Reads the whole buffer from offset 0 and then puts the position back, so a test can call it
// between other steps. The vector is sized beforehand because ExtractBytes reads as many bytes as
// its destination holds.
Bytes Content(ByteStream& stream)
{
    const uint32_t position = stream.Position();
    Bytes bytes(stream.Size());
    stream.Seek(0);
    stream.ExtractBytes(bytes);
    stream.Seek(position);
    return bytes;
}

TEST(ByteStream, ConstructionStartsAtZeroWithDefaultSettings)
{
    const uint8_t raw[] = {1, 2, 3};
    ByteStream empty;
    ByteStream overVector{Bytes{1, 2, 3}};
    ByteStream overCopy(raw, 3);
    struct Case {
        const char* name;
        // A reference, so each case looks at the stream constructed above rather than at a copy of
        // it.
        ByteStream& stream;
        uint32_t size;
    };
    const Case cases[] = {{"empty", empty, 0}, {"over a vector", overVector, 3}, {"over a copy", overCopy, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stream.Position(), 0u);
        EXPECT_EQ(c.stream.Size(), c.size);
        EXPECT_EQ(c.stream.BytesLeft(), c.size);
        EXPECT_EQ(c.stream.AtEnd(), c.size == 0);
        EXPECT_EQ(c.stream.ByteOrder(), DataStream::Default);
        EXPECT_TRUE(c.stream.StringLengthPrefix());
    }
    EXPECT_EQ(Content(overCopy), (Bytes{1, 2, 3}));
}

TEST(ByteStream, SnapshotOfValuesRoundTrips)
{
    ByteStream stream;
    // The argument type picks the width: 4 bytes for the int, 4 for the float and 1 for the bool
    // make the 9 expected below. 0.5 has an exact binary form, so comparing it with == later is
    // sound.
    stream.Insert(7).Insert(0.5f).Insert(true);
    EXPECT_EQ(stream.Size(), 9u);
    EXPECT_TRUE(stream.AtEnd());

    stream.Seek(0);
    EXPECT_FALSE(stream.AtEnd());
    EXPECT_EQ(stream.ExtractInt(), 7);
    EXPECT_EQ(stream.ExtractFloat(), 0.5f);
    EXPECT_TRUE(stream.ExtractBool());
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.BytesLeft(), 0u);
}

TEST(ByteStream, WritesOverwriteAndGrowAtThePosition)
{
    // Past the end: the gap is zero-filled.
    ByteStream grown;
    grown.Seek(10);
    EXPECT_TRUE(grown.AtEnd());
    // With size 0 and position 10 a plain unsigned subtraction would wrap to a huge count; the
    // answer has to be 0.
    EXPECT_EQ(grown.BytesLeft(), 0u);
    grown.Insert(static_cast<short>(0x0102));
    // Seek alone adds nothing; the write at 10 creates the ten zeros. The low byte 0x02 comes
    // first because the default order is little-endian.
    EXPECT_EQ(Content(grown), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01}));

    // Inside: bytes 2 to 5 are replaced, nothing is added.
    ByteStream overwritten{Bytes{1, 2, 3, 4, 5, 6, 7, 8}};
    overwritten.Seek(2);
    overwritten.Insert(0x0D0C0B0A);
    EXPECT_EQ(overwritten.Position(), 6u);
    EXPECT_EQ(Content(overwritten), (Bytes{1, 2, 0x0A, 0x0B, 0x0C, 0x0D, 7, 8}));

    // Straddling the end: the vector grows by exactly the overhang.
    ByteStream straddled{Bytes{1, 2, 3}};
    straddled.Seek(2);
    // The count leaves out the literal's terminating NUL. Writing 3 bytes at position 2 ends at 5,
    // so a 3-byte vector gains two.
    straddled.Write(3, "xyz");
    EXPECT_EQ(Content(straddled), (Bytes{1, 2, 'x', 'y', 'z'}));
}

TEST(ByteStream, SeekTakesTheLow32BitsAndSkipWraps)
{
    ByteStream stream;
    // Dropping the bits above the low 32 leaves 5.
    stream.Seek(0x100000005ULL);
    EXPECT_EQ(stream.Position(), 5u);
    stream.Seek(0xFFFFFFFEu);
    // 0xFFFFFFFE + 4 is 0x100000002, which wraps to 2 in 32 bits.
    stream.Skip(4);
    EXPECT_EQ(stream.Position(), 2u);
}

TEST(ByteStream, FailedReadsKeepTheStateTheyPromise)
{
    // One failing read: content, start and prefix set the stream up, read makes the call, and the
    // remaining fields state what must hold afterwards.
    struct Case {
        const char* name;
        Bytes content;
        uint32_t start;
        bool prefix;
        std::function<void(ByteStream&)> read;
        std::string message;
        // Equal to start except where a text's length field was read in full before the text
        // itself failed; then it is 4, just behind that field.
        uint32_t positionAfter;
        std::function<void()> expectDestination;
    };
    // The lambdas below capture these destinations by reference. Their starting values are
    // recognisable, so a read that changes its target although it throws is noticed.
    int number = 42;
    String text = "previous";
    Bytes block(6, 0xAA);
    uint8_t raw[6] = {9, 9, 9, 9, 9, 9};
    // What a failure leaves depends on the destination: a number keeps its value, a String becomes
    // null, a vector becomes empty and a raw array stays as it was. Nine bytes read from position
    // 2 leave 7, one too few for a double. The length bytes 41 0D 03 00 are 0x00030D41 in
    // little-endian order, which is 200001.
    const Case cases[] = {
        {"int from nothing",
         {},
         0,
         true,
         [&](ByteStream& s) { s.Extract(number); },
         "Can't extract 4 bytes at position 0, total size 0",
         0,
         [&] { EXPECT_EQ(number, 42); }},
        {"double from 7 bytes", Bytes(9), 2, true, [&](ByteStream& s) { s.ExtractDouble(); },
         "Can't extract 8 bytes at position 2, total size 9", 2, [] {}},
        {"bool beyond the end", Bytes(3), 5, true, [&](ByteStream& s) { s.ExtractBool(); },
         "Can't extract 1 bytes at position 5, total size 3", 5, [] {}},
        {"text length field cut short",
         {5, 0},
         0,
         true,
         [&](ByteStream& s) { s.ExtractString(text); },
         "Can't extract 4 bytes at position 0, total size 2",
         0,
         [&] { EXPECT_TRUE(text.IsNull()); }},
        {"text shorter than its length",
         {5, 0, 0, 0, 'a', 'b', 'c'},
         0,
         true,
         [&](ByteStream& s) { s.ExtractString(text); },
         "Can't read string of length 5",
         4,
         [&] { EXPECT_TRUE(text.IsNull()); }},
        {"improbable text length",
         {0x41, 0x0D, 0x03, 0x00},
         0,
         true,
         [&](ByteStream& s) { s.ExtractString(text); },
         "Improbable string length 200001",
         4,
         [&] { EXPECT_TRUE(text.IsNull()); }},
        {"unterminated text without prefix",
         {'a', 'b', 'c'},
         0,
         false,
         [&](ByteStream& s) { s.ExtractString(text); },
         "Can't read string of length 3",
         0,
         [&] { EXPECT_TRUE(text.IsNull()); }},
        {"no text at all without prefix",
         {},
         0,
         false,
         [&](ByteStream& s) { s.ExtractString(text); },
         "Can't read string of length 0",
         0,
         [&] { EXPECT_TRUE(text.IsNull()); }},
        {"block longer than the rest",
         {1, 2, 3, 4, 5},
         1,
         true,
         [&](ByteStream& s) { s.ExtractBytes(block); },
         "Can't read 6 bytes",
         1,
         [&] { EXPECT_TRUE(block.empty()); }},
        {"raw read longer than the rest",
         {1, 2, 3, 4},
         0,
         true,
         [&](ByteStream& s) { s.Read(6, raw); },
         "Can't read 6 bytes",
         0,
         [&] { EXPECT_EQ(raw[0], 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream stream{Bytes(c.content)};
        stream.SetStringLengthPrefix(c.prefix);
        stream.Seek(c.start);
        // Several cases share this variable and a failed read leaves it null. Without the reset, a
        // later case would find it null even if its own read had not touched it.
        text = "previous";
        EXPECT_EQ(MessageOf<DataStreamIO>([&] { c.read(stream); }), c.message);
        EXPECT_EQ(stream.Position(), c.positionAfter);
        EXPECT_EQ(stream.Size(), c.content.size());
        c.expectDestination();
    }
}

TEST(ByteStream, UnterminatedTextBeyondTheLengthLimitIsImprobable)
{
    // The message expected below names 200001, not 300000, so the reported length is where the
    // limit is passed rather than the distance to the end of the data.
    ByteStream stream{Bytes(300000, 'x')};
    stream.SetStringLengthPrefix(false);
    String text;
    EXPECT_EQ(MessageOf<DataStreamIO>([&] { stream.ExtractString(text); }), "Improbable string length 200001");
    // With no length field in front nothing has been consumed, so the position stays at the start.
    EXPECT_EQ(stream.Position(), 0u);
}

TEST(ByteStream, TheThrowRecordsItsSite)
{
    ByteStream stream;
    try {
        stream.ExtractInt();
        FAIL() << "no throw";
    } catch (const DataStreamIO& exception) {
        // Only the end is compared, since the directory part of a source path depends on the
        // build.
        EXPECT_TRUE(exception.SourceFile().EndsWith("ByteStream.cpp"));
        EXPECT_GT(exception.Line(), 0);
        EXPECT_TRUE(exception.Description().EndsWith("\nDataStreamIO\n"));
    }
    // Still usable afterwards.
    stream.Insert(3);
    stream.Seek(0);
    EXPECT_EQ(stream.ExtractInt(), 3);
}

// Damaged snapshots: the same typed sequence is read back from mutated and truncated copies of
// what was written. Every read either succeeds or throws DataStreamIO, and a failed read leaves
// the destination and position as promised.
TEST(ByteStream, DamagedDataIsAnsweredWithTheStreamException)
{
    enum Kind { Int, Double, Bool, Text, Block };
    // Values lie back to back without type tags, so writing and reading must both follow this one
    // order.
    const Kind schema[] = {Int, Text, Double, Bool, Text, Block, Int, Text, Bool, Double};

    // A fixed seed repeats the same draws on each run, which lets a failing round be reproduced.
    std::mt19937 random(20240611);
    ByteStream original;
    for (const Kind kind : schema) {
        switch (kind) {
        case Int:
            original.Insert(static_cast<int>(random()));
            break;
        case Double:
            original.Insert(static_cast<double>(random()) / 7.0);
            break;
        case Bool:
            original.Insert(random() % 2 == 0);
            break;
        case Text:
            // Zero to 19 copies of one lower-case letter. No NUL can occur inside, so c_str()
            // hands over the full text.
            original.InsertString(std::string(random() % 20, 'a' + static_cast<char>(random() % 26)).c_str());
            break;
        case Block:
            original.InsertBytes(Bytes(5, 0x5A));
            break;
        }
    }
    const Bytes intact = Content(original);

    size_t failures = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes damaged = intact;
        switch (random() % 3) {
        case 0:
            // The + 1 lets the new size be anything from 0 up to the intact size.
            damaged.resize(random() % (intact.size() + 1));
            break;
        case 1:
            for (unsigned flips = 1 + random() % 4; flips > 0; --flips) {
                damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            }
            break;
        default:
            // Lengths are where the damage bites: plant large little-endian values anywhere.
            if (damaged.size() >= 4) {
                // Subtracting 3 keeps all four bytes inside: with a size of 4 the only offset is
                // 0.
                const uint32_t at = random() % (damaged.size() - 3);
                // The range reaches to both sides of 200001, so some planted lengths are rejected
                // as improbable and others merely exceed the data that is left.
                const uint32_t value = random() % 400000;
                std::memcpy(damaged.data() + at, &value, 4);
            }
            break;
        }
        // The stream gets its own copy because the size of damaged is compared once the reads are
        // over.
        ByteStream stream{Bytes(damaged)};
        // A quarter of the rounds read in the opposite order to the one written. A text length of
        // 5 then becomes 0x05000000, or 83886080.
        if (random() % 4 == 0)
            stream.SetByteOrder(DataStream::BigEndian);
        for (const Kind kind : schema) {
            const uint32_t before = stream.Position();
            // Fresh sentinels for each read; the catch block uses them to tell an untouched
            // destination from a reset one.
            int number = -5;
            double real = -5.0;
            bool flag = true;
            String text = "kept";
            Bytes block(5, 0x11);
            try {
                switch (kind) {
                case Int:
                    stream.Extract(number);
                    break;
                case Double:
                    stream.Extract(real);
                    break;
                case Bool:
                    stream.Extract(flag);
                    break;
                case Text:
                    stream.ExtractString(text);
                    EXPECT_LE(text.Length(), DataStream::MaxStringLength);
                    break;
                case Block:
                    stream.ExtractBytes(block);
                    break;
                }
                EXPECT_LE(stream.Position(), stream.Size());
            } catch (const DataStreamIO&) {
                ++failures;
                switch (kind) {
                case Int:
                    EXPECT_EQ(number, -5);
                    EXPECT_EQ(stream.Position(), before);
                    break;
                case Double:
                    EXPECT_EQ(real, -5.0);
                    EXPECT_EQ(stream.Position(), before);
                    break;
                case Bool:
                    EXPECT_TRUE(flag);
                    EXPECT_EQ(stream.Position(), before);
                    break;
                case Text:
                    EXPECT_TRUE(text.IsNull());
                    // Behind the length field when there was one, else where it was.
                    EXPECT_TRUE(stream.Position() == before + 4 || stream.Position() == before);
                    break;
                case Block:
                    EXPECT_TRUE(block.empty());
                    EXPECT_EQ(stream.Position(), before);
                    break;
                }
                // Leaves the loop over the schema, not a switch. After a failure the position no
                // longer matches the next kind, so a round counts at most one failure.
                break;
            }
        }
        // Reads, failed or not, must not resize the buffer.
        EXPECT_EQ(stream.Size(), damaged.size());
    }
    // The damage must actually have reached the failure paths.
    EXPECT_GT(failures, 1000u);
}

}  // namespace
