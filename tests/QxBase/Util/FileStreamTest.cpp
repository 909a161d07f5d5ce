/*
 * Runs a file-backed data stream against real files and checks what it reports when opening,
 * reading, writing or seeking fails. A failure arrives as DataStreamIO, whose message joins what
 * the stream was doing with the error text of the underlying File. The fixture holds a folder and
 * one path; Store puts raw bytes there, a stream reads them, and MessageOf hands back the text of
 * the exception. The last test damages a well-formed file at random and expects either success or
 * that exception.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "QxBase/Util/Exception.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FileStream.h"
#include "tests/support/StreamTestSupport.h"

namespace {

using StreamTest::Bytes;
using StreamTest::MessageOf;
using Util::File;
using Util::FileStream;
using Util::Exception::DataStreamIO;

class FileStreamTest : public testing::Test {
protected:
    // Replaces the whole content. The local ofstream closes on return, so the bytes are in the
    // file before a test opens its stream on it.
    void Store(const Bytes& bytes)
    {
        std::ofstream file(path.Text().CString(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    StreamTest::TempFolder folder;
    // Has to stay below folder: members are initialised in the order they are declared, and this
    // one asks folder for its location.
    FilePath path{folder.File("stringCache.dat").string().c_str()};
};

TEST_F(FileStreamTest, OpeningAMissingFileThrowsWithTheFileError)
{
    // The expected ending is taken from File itself, so the test checks how the two texts are
    // joined and not how File words its error.
    File probe(path);
    const std::string description = probe.Open(File::OpenRead).Error().Description().Bytes();
    EXPECT_EQ(MessageOf<DataStreamIO>([&] { FileStream stream(path, File::OpenRead); }),
              "Can't open file: " + description);
    // A failed open for reading must not leave an empty file behind.
    EXPECT_FALSE(File(path).Exists());
}

TEST_F(FileStreamTest, PositionSizeAndEndFollowTheFile)
{
    Store(Bytes(10, 0));
    FileStream stream(path, File::OpenRead);
    EXPECT_EQ(stream.Size(), 10u);
    // A double takes 8 of the 10 bytes; the short further down takes the last 2.
    stream.ExtractDouble();
    EXPECT_EQ(stream.Position(), 8u);
    EXPECT_EQ(stream.BytesLeft(), 2u);
    EXPECT_FALSE(stream.AtEnd());

    // Reading the last bytes exactly does not set the end yet; running into it does.
    stream.ExtractShort();
    EXPECT_FALSE(stream.AtEnd());
    // The message names the value the destination holds at the time of the failure, hence the q in
    // it.
    char c = 'q';
    EXPECT_EQ(MessageOf<DataStreamIO>([&] { stream.Extract(c); }),
              "Can't extract q: Attempt to read 1 bytes, only read 0 bytes");
    EXPECT_EQ(c, 'q');
    EXPECT_TRUE(stream.AtEnd());

    // Still usable; a seek clears the end.
    stream.Seek(2);
    EXPECT_FALSE(stream.AtEnd());
    // Four bytes from offset 2 lead to 6, and skipping two more leads to 8.
    EXPECT_EQ(stream.ExtractInt(), 0);
    stream.Skip(2);
    EXPECT_EQ(stream.Position(), 8u);
}

TEST_F(FileStreamTest, FailedExtractsNameTheValueAndTheFileError)
{
    struct Case {
        const char* name;
        Bytes content;
        std::function<void(FileStream&)> read;
        std::string message;
        std::function<void()> expectDestination;
    };
    // These destinations are shared by the cases through reference captures. Their starting values
    // turn up in the messages, and a failed extract that changed one would be caught by the check
    // after it.
    int number = -7;
    float real = 0.5f;
    String text = "previous";
    Bytes block(6, 0xAA);
    uint8_t raw[6] = {9, 9, 9, 9, 9, 9};
    // Numbers are stored with the low byte first: 41 0D 03 00 is 0x00030D41, or 200001, which is
    // refused as a length before any character is read. With the length 3 and two characters
    // present, the message counts the characters and not the length field.
    const Case cases[] = {
        {"int keeps its value",
         {1, 2},
         [&](FileStream& s) { s.Extract(number); },
         "Can't extract -7: Attempt to read 4 bytes, only read 2 bytes",
         [&] { EXPECT_EQ(number, -7); }},
        {"float keeps its value",
         {},
         [&](FileStream& s) { s.Extract(real); },
         "Can't extract " + String::Number(0.5).Bytes() + ": Attempt to read 4 bytes, only read 0 bytes",
         [&] { EXPECT_EQ(real, 0.5f); }},
        {"getter",
         {1},
         [&](FileStream& s) { s.ExtractUInt64(); },
         "Can't extract 0: Attempt to read 8 bytes, only read 1 bytes",
         [] {}},
        {"bool",
         {},
         [&](FileStream& s) {
             // The flag starts as true, yet the message says 0: the value named is not the flag's
             // own.
             bool flag = true;
             s.Extract(flag);
         },
         "Can't extract 0: Attempt to read 1 bytes, only read 0 bytes",
         [] {}},
        {"text length field",
         {3},
         [&](FileStream& s) { s.ExtractString(text); },
         "Can't extract 0: Attempt to read 4 bytes, only read 1 bytes",
         [&] { EXPECT_EQ(text, "previous"); }},
        {"text shorter than its length",
         {3, 0, 0, 0, 'a', 'b'},
         [&](FileStream& s) { s.ExtractString(text); },
         "Can't extract string: Attempt to read 3 bytes, only read 2 bytes",
         [&] { EXPECT_EQ(text, "previous"); }},
        {"improbable text length",
         {0x41, 0x0D, 0x03, 0x00, 'x'},
         [&](FileStream& s) { s.ExtractString(text); },
         "Improbable string length 200001",
         [&] { EXPECT_EQ(text, "previous"); }},
        {"unterminated text without prefix",
         {'a', 'b'},
         [&](FileStream& s) {
             // Without a length the text is read byte by byte up to its terminator, so the error
             // speaks of a single missing byte, the one after "ab".
             s.SetStringLengthPrefix(false);
             s.ExtractString(text);
         },
         "Can't extract string: Attempt to read 1 bytes, only read 0 bytes",
         [&] { EXPECT_EQ(text, "previous"); }},
        {"block keeps its size",
         {1, 2, 3, 4},
         [&](FileStream& s) { s.ExtractBytes(block); },
         "Can't extract 6 bytes: Attempt to read 6 bytes, only read 4 bytes",
         [&] {
             // A block is less protected than a number or a text: its size stays, but the four
             // bytes that did arrive have already overwritten its start.
             EXPECT_EQ(block.size(), 6u);
             EXPECT_EQ(block[0], 1);
         }},
        {"raw read",
         {1},
         [&](FileStream& s) { s.Read(6, raw); },
         "Can't read 6 bytes: Attempt to read 6 bytes, only read 1 bytes",
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.content);
        FileStream stream(path, File::OpenRead);
        EXPECT_EQ(MessageOf<DataStreamIO>([&] { c.read(stream); }), c.message);
        // Runs after the exception was caught, so it sees what the failed read left behind.
        c.expectDestination();
    }
}

TEST_F(FileStreamTest, FailedWritesNameTheValueAndTheFileError)
{
    // Opening for reading needs an existing file, even if it is empty.
    Store({});
    // A file opened for reading refuses every write.
    FileStream stream(path, File::OpenRead);
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* message;
    };
    const uint8_t raw[2] = {1, 2};
    // With the prefix on, the length goes first, so "abc" fails on its 4-byte length field and the
    // message names 3. Without it the text itself is tried, and a%0b is four characters.
    const Case cases[] = {
        {"int", [&] { stream.Insert(5); }, "Can't insert 5: Attempt to write 4 bytes, only wrote 0 bytes"},
        {"char as a text", [&] { stream.Insert('z'); }, "Can't insert z: Attempt to write 1 bytes, only wrote 0 bytes"},
        {"text length field", [&] { stream.InsertString("abc"); },
         "Can't insert 3: Attempt to write 4 bytes, only wrote 0 bytes"},
        // Placeholders inside the text stay as they are.
        {"text without prefix",
         [&] {
             stream.SetStringLengthPrefix(false);
             stream.InsertString("a%0b");
             stream.SetStringLengthPrefix(true);
         },
         "Can't insert a%0b: Attempt to write 4 bytes, only wrote 0 bytes"},
        {"block",
         [&] {
             stream.InsertBytes({1, 2, 3});
         },
         "Can't insert 3 bytes: Attempt to write 3 bytes, only wrote 0 bytes"},
        {"raw", [&] { stream.Write(2, raw); }, "Can't write 2 bytes: Attempt to write 2 bytes, only wrote 0 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf<DataStreamIO>(c.write), c.message);
    }
    // None of the refused writes may have left a byte in the file.
    EXPECT_EQ(stream.Size(), 0u);
}

TEST_F(FileStreamTest, ARefusedSeekThrows)
{
    Store({1, 2, 3});
    FileStream stream(path, File::OpenRead);
    const auto message = MessageOf<DataStreamIO>([&] { stream.Seek(UINT64_MAX); });
    ASSERT_TRUE(message);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test; the rest of the message is the system's own text.
    EXPECT_EQ(message->rfind("Can't seek to 18446744073709551615: ", 0), 0u) << *message;
}

TEST_F(FileStreamTest, DestructorClosesSoTheWritesReachTheFile)
{
    {
        FileStream stream(path, File::OpenWrite);
        stream.SetByteOrder(Util::DataStream::LittleEndian);
        stream.InsertString("stringCache.dat").Insert(0x34134132u);
    }
    FileStream stream(path, File::OpenRead);
    // A 4-byte length, 15 characters without a terminator, and a 4-byte number.
    EXPECT_EQ(stream.Size(), 4u + 15u + 4u);
    String text;
    stream.ExtractString(text);
    EXPECT_EQ(text, "stringCache.dat");
    EXPECT_EQ(stream.ExtractUInt(), 0x34134132u);
}

// A damaged cache file: every extract either succeeds or throws DataStreamIO, and a failed one
// leaves the number or text it was reading into as it was.
TEST_F(FileStreamTest, DamagedFilesAreAnsweredWithTheStreamException)
{
    {
        // Layout: two 4-byte numbers, then six pairs of text and float. The texts have 1 + 5 * 7 =
        // 36 characters, which makes 8 + 6 * 8 + 36 = 92 bytes.
        FileStream stream(path, File::OpenWrite);
        stream.Insert(0x34134132u).Insert(4);
        for (int i = 0; i < 6; ++i)
            stream.InsertString(String::Number(i * 1234567)).Insert(static_cast<float>(i) * 1.5f);
    }
    const std::optional<File::Contents> contents = File::ReadWholeFile(path);
    ASSERT_TRUE(contents);
    const Bytes intact = contents->bytes;

    // A fixed seed, so each run damages the file in the same ways and a failure can be repeated.
    std::mt19937 random(1122);
    size_t failures = 0;
    for (int round = 0; round < 2000; ++round) {
        Bytes damaged = intact;
        // About half the rounds cut the file to between 0 bytes and its full length; the others
        // keep the length and change one to three places.
        if (random() % 2 == 0) {
            damaged.resize(random() % (intact.size() + 1));
        } else {
            for (unsigned flips = 1 + random() % 3; flips > 0; --flips) {
                const size_t at = random() % damaged.size();
                if (random() % 2 == 0 && at + 4 <= damaged.size()) {
                    // Small lengths, and lengths around the limit where the checks change.
                    const uint32_t length = random() % 16 != 0 ? random() % 64 : 199990 + random() % 20;
                    // Copied bytewise because the offset need not be aligned. One length in
                    // sixteen falls between 199990 and 200009.
                    std::memcpy(damaged.data() + at, &length, 4);
                } else {
                    damaged[at] = static_cast<uint8_t>(random());
                }
            }
        }
        Store(damaged);
        FileStream stream(path, File::OpenRead);
        // An exception of another type passes both handlers and fails the test.
        try {
            unsigned magic = 1;
            int version = 2;
            stream.Extract(magic).Extract(version);
            for (int i = 0; i < 6; ++i) {
                String text = "kept";
                float width = -1.0f;
                try {
                    stream.ExtractString(text);
                    EXPECT_LE(text.Length(), Util::DataStream::MaxStringLength);
                    stream.Extract(width);
                } catch (const DataStreamIO&) {
                    EXPECT_TRUE(text == "kept" || width == -1.0f);
                    // Passed on so that the outer handler ends the round; each damaged file counts
                    // as one failure at most.
                    throw;
                }
            }
        } catch (const DataStreamIO&) {
            ++failures;
        }
    }
    // Reading consumes the whole intact file, so any cut short of its full length must fail. That
    // alone gives about 1000 failures in 2000 rounds; far fewer would mean the damage is not
    // reaching the checks.
    EXPECT_GT(failures, 500u);
}

}  // namespace
