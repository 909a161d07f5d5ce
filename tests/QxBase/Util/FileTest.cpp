/*
 * Exercises the File class on real files, folders, FIFOs, a socket and a full device. A File is
 * made from a path, opened with mode bits, used and closed; the operations answer with a Result,
 * and the tests look at the error's code, text, errno and path. The codes tell which step failed:
 * 2 open, 3 read, 4 write, 5 close, 0 seek and file times. Writes can wait in a buffer, so
 * contents on disk are compared after a close or after the destructor has run.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/File.h"
#include "platform/system/LastError.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Util::File;

class FileOnDisk : public TempFolder {
protected:
    // Gives File the same absolute location that At gives the standard library, so both sides of a
    // test work on one file.
    FilePath PathOf(const std::string& name) const { return FilePath(At(name).c_str()); }
};

std::string AsText(const File::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The values that fill the placeholders %1, %2 of the message, in order, as plain strings that a
// vector can be compared with.
std::vector<std::string> Arguments(const Util::Error& error)
{
    std::vector<std::string> texts;
    for (const String& argument : error.Arguments())
        texts.push_back(argument.Bytes());
    return texts;
}

TEST(FileMode, BitsBecomeRuntimeModes)
{
    struct Case {
        uint32_t mode;
        const char* text;
        int flags;
    };
    // Read as bits: 0x02 reads, 0x04 writes, 0x08 does both and equals 0x02 with 0x04, 0x10
    // appends, 0x20 empties, 0x40 turns b into t, and 0x80 adds O_EXCL together with O_CREAT.
    // Writing alone empties the file even without 0x20. The "r+" rows carry O_CREAT, so a missing
    // file is created, which fopen with the same text would not do. Bit 0x01 in the second row
    // changes nothing.
    const Case cases[] = {
        {0x02, "rb", O_RDONLY},
        {0x03, "rb", O_RDONLY},
        {0x04, "wb", O_WRONLY | O_CREAT | O_TRUNC},
        {0x24, "wb", O_WRONLY | O_CREAT | O_TRUNC},
        {0x14, "ab", O_WRONLY | O_APPEND | O_CREAT},
        {0x10, "ab", O_WRONLY | O_APPEND | O_CREAT},
        {0x08, "r+b", O_RDWR | O_CREAT},
        {0x06, "r+b", O_RDWR | O_CREAT},
        {0x2A, "w+b", O_RDWR | O_CREAT | O_TRUNC},
        {0x18, "a+b", O_RDWR | O_APPEND | O_CREAT},
        {0x12, "a+b", O_RDWR | O_APPEND | O_CREAT},
        {0x42, "rt", O_RDONLY},
        {0x44, "wt", O_WRONLY | O_CREAT | O_TRUNC},
        {0x68, "w+t", O_RDWR | O_CREAT | O_TRUNC},
        {0x84, "wb", O_WRONLY | O_CREAT | O_TRUNC | O_EXCL},
        {0x82, "rb", O_RDONLY | O_CREAT | O_EXCL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Text and flags are checked as a pair, since they describe the same mode to two different
        // runtime calls and must not contradict each other.
        const File::RuntimeMode runtime = File::ModeStrings(c.mode);
        EXPECT_STREQ(runtime.text, c.text);
        EXPECT_EQ(runtime.flags, c.flags);
    }
}

TEST_F(FileOnDisk, OpenCreatesEmptiesOrKeepsAsTheModeSays)
{
    struct Case {
        const char* name;
        uint32_t mode;
        std::optional<std::string> before;  // nullopt: the file is missing
        bool opens;
        std::string after;
    };
    const Case cases[] = {
        {"write creates", 0x24, std::nullopt, true, ""},
        {"write empties", 0x24, "old", true, ""},
        {"read and write creates", File::OpenReadWrite, std::nullopt, true, ""},
        {"read and write keeps", File::OpenReadWrite, "old", true, "old"},
        {"read and write with truncate empties", 0x2A, "old", true, ""},
        {"append keeps", File::OpenAppend, "old", true, "old"},
        {"read keeps", File::OpenRead | File::OpenText, "old", true, "old"},
        {"exclusive creates", File::OpenWrite | File::OpenExclusive, std::nullopt, true, ""},
        {"exclusive refuses an existing file", File::OpenWrite | File::OpenExclusive, "old", false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file; removing one that is not there is no error.
        fs::remove(At("f"));
        if (c.before)
            WriteBytes("f", *c.before);
        File file(PathOf("f"));
        EXPECT_EQ(file.Open(c.mode).IsOk(), c.opens);
        EXPECT_EQ(file.IsOpen(), c.opens);
        // While open, the mode is reported with the bits exactly as passed in; a refused open
        // leaves it at 0.
        EXPECT_EQ(file.Mode(), c.opens ? c.mode : 0u);
        // Closing succeeds for the refused case too, because a file that is not open has nothing
        // to close.
        EXPECT_TRUE(file.Close().IsOk());
        // Read back only after the close. The refused exclusive open must have left "old" in
        // place.
        EXPECT_EQ(ReadBytes("f"), c.after);
    }
}

TEST_F(FileOnDisk, FailedOpenLeavesTheFileClosedWithTheRuntimeError)
{
    fs::create_directory(At("folder"));
    WriteBytes("old", "x");
    struct Case {
        std::string name;
        uint32_t mode;
        int errnoValue;
    };
    // Creating does not help in the second row: the file could be made, but the folder "missing"
    // that should hold it is not there.
    const Case cases[] = {
        {"missing", File::OpenRead, ENOENT},
        {"missing/new", File::OpenWrite, ENOENT},
        {"old", File::OpenWrite | File::OpenExclusive, EEXIST},
        // A folder is no file, although Linux would hand out a descriptor for it.
        {"folder", File::OpenRead, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so that an error left by the previous case cannot satisfy the check
        // further down.
        Win::SetLastError(0);
        File file(PathOf(c.name));
        const Util::Result<void, File::Error> opened = file.Open(c.mode);
        ASSERT_FALSE(opened.IsOk());
        EXPECT_EQ(opened.Error().Domain(), "File");
        EXPECT_EQ(opened.Error().Code(), 2);
        EXPECT_EQ(opened.Error().Description(), "Error opening file");
        EXPECT_EQ(opened.Error().Errno(), c.errnoValue);
        EXPECT_EQ(opened.Error().Path().Text().Bytes(), At(c.name));
        // The last error carries the errno number itself, not a Windows code translated from it.
        EXPECT_EQ(Win::GetLastError(), static_cast<uint32_t>(c.errnoValue));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Mode(), 0u);
    }
}

TEST_F(FileOnDisk, ErrorsNameTheNativePath)
{
    // Given with backslashes and a "..": the error shows what the system was handed.
    fs::create_directory(At("sub"));
    // The ".." cancels the first "sub", so "sub\..\sub\missing.txt" is reported as
    // "sub/missing.txt" below the root.
    File file(FilePath((Root() + "sub\\..\\sub\\missing.txt").c_str()));
    const Util::Result<void, File::Error> opened = file.Open(File::OpenRead);
    ASSERT_FALSE(opened.IsOk());
    EXPECT_EQ(opened.Error().Path().Text().Bytes(), At("sub/missing.txt"));
}

TEST_F(FileOnDisk, ClosedFileRefusesWorkButNotEmptyWork)
{
    File file(PathOf("never-opened"));
    char buffer[16] = {};

    // No bytes or no buffer means no work, and that succeeds before the file's state matters. Even
    // ten bytes with a null pointer are accepted, so success here does not tell that anything was
    // read.
    EXPECT_TRUE(file.Read(buffer, 0).IsOk());
    EXPECT_TRUE(file.Read(nullptr, 10).IsOk());
    EXPECT_TRUE(file.Write(buffer, 0).IsOk());
    EXPECT_TRUE(file.Write(nullptr, 10).IsOk());
    EXPECT_TRUE(file.Close().IsOk());

    // The calls run while the table is being filled; the loop only looks at the stored results.
    struct Case {
        const char* name;
        Util::Result<void, File::Error> result;
        int32_t code;
        const char* description;
    };
    const Case cases[] = {
        {"read", file.Read(buffer, 10), 3, "Attempt to read 10 bytes when not open"},
        {"write", file.Write(buffer, 12), 4, "Attempt to write 12 bytes when not open"},
        {"seek", file.Seek(5000), 0, "Attempt to seek to 5000 when not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.IsOk());
        EXPECT_EQ(c.result.Error().Code(), c.code);
        EXPECT_EQ(c.result.Error().Description().Bytes(), c.description);
        // The refusal comes from the state of the object and not from the runtime, so there is no
        // errno to report.
        EXPECT_FALSE(c.result.Error().Errno().has_value());
    }

    const Util::Result<File::Bytes, File::Error> all = file.ReadAll();
    ASSERT_FALSE(all.IsOk());
    EXPECT_EQ(all.Error().Code(), 3);
    // ReadAll needs the remaining size first and stops there, so its text differs from that of a
    // plain read although the code is the same.
    EXPECT_EQ(all.Error().Description(), "Could not get the number of bytes remaining");

    EXPECT_FALSE(file.Tell().has_value());
    // A closed file is not at its end, so a loop that waits for AtEnd alone would not stop on one.
    EXPECT_FALSE(file.AtEnd());
    EXPECT_FALSE(file.BytesRemaining().has_value());
}

TEST_F(FileOnDisk, ShortBinaryReadReportsTheCountObtained)
{
    WriteBytes("sixty", std::string(60, 'x'));
    File file(PathOf("sixty"));
    ASSERT_TRUE(file.Open(File::OpenRead).IsOk());

    std::vector<char> buffer(100);
    // Asking for 100 bytes from a file of 60 is a failure, not a smaller success; the count
    // obtained is found in the error's arguments.
    const Util::Result<void, File::Error> read = file.Read(buffer.data(), 100);
    ASSERT_FALSE(read.IsOk());
    EXPECT_EQ(read.Error().Code(), 3);
    // Message keeps the template with its placeholders, while Description has the arguments filled
    // in.
    EXPECT_EQ(read.Error().Message(), "Attempt to read %1 bytes, only read %2 bytes");
    EXPECT_EQ(Arguments(read.Error()), (std::vector<std::string>{"100", "60"}));
    EXPECT_EQ(read.Error().Description(), "Attempt to read 100 bytes, only read 60 bytes");
    // Just its presence is checked: reaching the end of a file is not a runtime error, so no
    // particular number can be expected.
    EXPECT_TRUE(read.Error().Errno().has_value());
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(FileOnDisk, TextModeReadsLineEndsAsTheyAre)
{
    // No line-end translation on this platform: the bytes and the count are those on disk.
    WriteBytes("lines", "a\r\nb\r\n");
    File file(PathOf("lines"));
    ASSERT_TRUE(file.Open(File::OpenRead | File::OpenText).IsOk());
    // Room for the six bytes on disk: two letters and two pairs of CR and LF. With translation
    // only four would arrive, and the read would come up short.
    char buffer[6];
    ASSERT_TRUE(file.Read(buffer, 6).IsOk());
    EXPECT_EQ(std::string(buffer, 6), "a\r\nb\r\n");
    EXPECT_EQ(file.Tell(), 6u);
}

TEST_F(FileOnDisk, ShortTextReadFailsAndZeroesTheTail)
{
    // A short read in text mode used to zero the tail and pass for a whole one; the caller must
    // learn how much really arrived.
    WriteBytes("short", "abc\r\n");
    File file(PathOf("short"));
    ASSERT_TRUE(file.Open(File::OpenRead | File::OpenText).IsOk());
    // Filled with '#', so the zeros found after the five bytes read must have been written by Read
    // itself.
    std::vector<char> buffer(10, '#');
    const Util::Result<void, File::Error> read = file.Read(buffer.data(), 10);
    ASSERT_FALSE(read.IsOk());
    EXPECT_EQ(read.Error().Code(), 3);
    EXPECT_EQ(read.Error().Description(), "Attempt to read 10 bytes, only read 5 bytes");
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string("abc\r\n") + std::string(5, '\0'));
}

TEST_F(FileOnDisk, WriteSeekAndMeasure)
{
    File file(PathOf("data"));
    // This mode creates or empties the file and allows both reading and writing, which the test
    // needs since it reads back what it wrote.
    ASSERT_TRUE(file.Open(0x2A).IsOk());
    ASSERT_TRUE(file.Write("0123456789", 10).IsOk());

    // Still in the stream's buffer: the size must count it all the same.
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.Tell(), 10u);
    EXPECT_EQ(file.BytesRemaining(), 0u);

    // Ten bytes less the position 4 leave 6. The seek also separates the write from the read,
    // which a C stream open for both requires.
    ASSERT_TRUE(file.Seek(4).IsOk());
    EXPECT_EQ(file.Tell(), 4u);
    EXPECT_EQ(file.BytesRemaining(), 6u);
    const Util::Result<File::Bytes, File::Error> rest = file.ReadAll();
    ASSERT_TRUE(rest.IsOk());
    EXPECT_EQ(AsText(rest.Value()), "456789");

    // Beyond the end nothing remains, but the seek itself is allowed.
    ASSERT_TRUE(file.Seek(25).IsOk());
    // The position 25 lies beyond the size 10; the difference must come out as 0 and not wrap
    // round to a huge unsigned number.
    EXPECT_EQ(file.BytesRemaining(), 0u);
    const Util::Result<File::Bytes, File::Error> nothing = file.ReadAll();
    ASSERT_TRUE(nothing.IsOk());
    EXPECT_TRUE(nothing.Value().empty());

    ASSERT_TRUE(file.Close().IsOk());
    // Seeking past the end did not make the file longer, since nothing was written there.
    EXPECT_EQ(ReadBytes("data"), "0123456789");
    // Closed: the size comes from the path.
    EXPECT_EQ(file.Size(), 10);
    // No path and a missing file both give no size, which differs from the size 0 of an empty
    // file.
    EXPECT_FALSE(File(FilePath()).Size().has_value());
    EXPECT_FALSE(File(PathOf("missing")).Size().has_value());
}

TEST_F(FileOnDisk, AppendWritesAtTheEnd)
{
    WriteBytes("log", "one ");
    File file(PathOf("log"));
    // No seek is needed before the write: append mode puts the new bytes behind the old ones.
    ASSERT_TRUE(file.Open(File::OpenAppend).IsOk());
    ASSERT_TRUE(file.Write("two", 3).IsOk());
    ASSERT_TRUE(file.Close().IsOk());
    EXPECT_EQ(ReadBytes("log"), "one two");
}

TEST_F(FileOnDisk, RefusedSeekAndWriteCarryTheRuntimeError)
{
    WriteBytes("ro", "abc");
    File file(PathOf("ro"));
    ASSERT_TRUE(file.Open(File::OpenRead).IsOk());

    // The largest unsigned 64-bit value fits no signed file offset, so the seek is refused with
    // EINVAL.
    const Util::Result<void, File::Error> seek = file.Seek(std::numeric_limits<uint64_t>::max());
    ASSERT_FALSE(seek.IsOk());
    EXPECT_EQ(seek.Error().Code(), 0);
    EXPECT_EQ(seek.Error().Description(), "Seek to 18446744073709551615 failed");
    EXPECT_EQ(seek.Error().Errno(), EINVAL);

    // Opened for reading only: the runtime writes nothing.
    const Util::Result<void, File::Error> write = file.Write("xyz", 3);
    ASSERT_FALSE(write.IsOk());
    EXPECT_EQ(write.Error().Code(), 4);
    EXPECT_EQ(write.Error().Description(), "Attempt to write 3 bytes, only wrote 0 bytes");
    // EBADF is the system's answer to a write on a descriptor that was opened for reading only.
    EXPECT_EQ(write.Error().Errno(), EBADF);
}

TEST(FileDevice, AFullDeviceFailsTheWriteOrTheClose)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // Small writes wait in the stream's buffer, so the device's refusal arrives at the close.
    {
        File file(FilePath("/dev/full"));
        ASSERT_TRUE(file.Open(File::OpenWrite).IsOk());
        ASSERT_TRUE(file.Write("x", 1).IsOk());
        const Util::Result<void, File::Error> closed = file.Close();
        ASSERT_FALSE(closed.IsOk());
        EXPECT_EQ(closed.Error().Code(), 5);
        EXPECT_EQ(closed.Error().Description(), "Close failed");
        EXPECT_EQ(closed.Error().Errno(), ENOSPC);
        // A failed close still ends the use of the file. The error is reported once, and closing
        // again succeeds because nothing is open any more.
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Close().IsOk());
    }
    // A write larger than the buffer reaches the device at once.
    File file(FilePath("/dev/full"));
    ASSERT_TRUE(file.Open(File::OpenWrite).IsOk());
    // 1 << 20 is 1048576 bytes, the number expected as the first argument of the error.
    const std::vector<char> block(1 << 20, 'x');
    const Util::Result<void, File::Error> write = file.Write(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_FALSE(write.IsOk());
    EXPECT_EQ(write.Error().Code(), 4);
    // The second argument, the count written, is left unchecked because it depends on how the
    // runtime splits a large write.
    EXPECT_EQ(Arguments(write.Error()).front(), "1048576");
    EXPECT_EQ(write.Error().Errno(), ENOSPC);
}

TEST_F(FileOnDisk, CloseTwiceAndDestroyWhileOpen)
{
    {
        File file(PathOf("kept"));
        ASSERT_TRUE(file.Open(File::OpenWrite).IsOk());
        ASSERT_TRUE(file.Write("kept", 4).IsOk());
    }
    // The destructor closed the file and so wrote out what was buffered.
    EXPECT_EQ(ReadBytes("kept"), "kept");

    File file(PathOf("kept"));
    ASSERT_TRUE(file.Open(File::OpenRead).IsOk());
    EXPECT_TRUE(file.Close().IsOk());
    // The second close finds nothing open and must still succeed, so callers need not keep track.
    EXPECT_TRUE(file.Close().IsOk());
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileOnDisk, Exists)
{
    WriteBytes("there", "");
    fs::create_directory(At("folder"));
    EXPECT_TRUE(File(PathOf("there")).Exists());
    // A folder exists in this sense although opening it is refused, so Exists does not promise
    // that Open will work.
    EXPECT_TRUE(File(PathOf("folder")).Exists());
    EXPECT_FALSE(File(PathOf("missing")).Exists());
    EXPECT_FALSE(File(FilePath()).Exists());
}

TEST_F(FileOnDisk, FileTimesAndModificationTime)
{
    WriteBytes("dated", "abc");
    // utimes takes the access time first and the modification time second. The two differ, so
    // values returned the wrong way round would be noticed.
    const timeval times[2] = {{1700000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimes(At("dated").c_str(), times), 0);

    const Util::Result<File::Times, File::Error> got = File(PathOf("dated")).GetFileTime();
    ASSERT_TRUE(got.IsOk());
    EXPECT_EQ(got.Value().accessed, 1700000000);
    EXPECT_EQ(got.Value().modified, 1600000000);
    EXPECT_EQ(File::ModificationTime(PathOf("dated")), 1600000000);

    const Util::Result<File::Times, File::Error> missing = File(PathOf("missing")).GetFileTime();
    ASSERT_FALSE(missing.IsOk());
    EXPECT_EQ(missing.Error().Code(), 0);
    EXPECT_EQ(missing.Error().Description(), "Error getting file time");
    // Unlike a failed open, this error carries no errno, so a caller cannot tell from it why the
    // time is missing.
    EXPECT_FALSE(missing.Error().Errno().has_value());
    EXPECT_FALSE(File::ModificationTime(PathOf("missing")).has_value());
}

TEST_F(FileOnDisk, FileTimesKeepTheLow32Bits)
{
    WriteBytes("late", "");
    // 2^32 + 5 seconds: only the low 32 bits fit.
    const timeval times[2] = {{4294967301, 0}, {4294967301, 0}};
    if (utimes(At("late").c_str(), times) != 0)
        GTEST_SKIP() << "no 64-bit file times here";
    const Util::Result<File::Times, File::Error> got = File(PathOf("late")).GetFileTime();
    ASSERT_TRUE(got.IsOk());
    EXPECT_EQ(got.Value().modified, 5);
}

TEST_F(FileOnDisk, ReadWholeFile)
{
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a".
    WriteBytes("whole", std::string("a\0b", 3));
    // The two times lie 123 seconds apart, so the time returned with the contents must be that of
    // the modification.
    const timeval times[2] = {{1600000000, 0}, {1600000123, 0}};
    ASSERT_EQ(utimes(At("whole").c_str(), times), 0);
    WriteBytes("empty", "");

    const std::optional<File::Contents> whole = File::ReadWholeFile(PathOf("whole"));
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(AsText(whole->bytes), std::string("a\0b", 3));
    EXPECT_EQ(whole->modificationTime, 1600000123);

    const std::optional<File::Contents> empty = File::ReadWholeFile(PathOf("empty"));
    // An empty file gives a value without bytes, while a missing one gives no value at all.
    // Callers have to test the optional, not the size.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->bytes.empty());

    EXPECT_FALSE(File::ReadWholeFile(PathOf("missing")).has_value());
    EXPECT_FALSE(File::ReadWholeFile(FilePath()).has_value());
}

TEST_F(FileOnDisk, ReadWholeFileOrError)
{
    WriteBytes("whole", "content");
    WriteBytes("empty", "");

    const Util::Result<File::Bytes, File::Error> whole = File::ReadWholeFileOrError(PathOf("whole"));
    ASSERT_TRUE(whole.IsOk());
    EXPECT_EQ(AsText(whole.Value()), "content");

    const Util::Result<File::Bytes, File::Error> empty = File::ReadWholeFileOrError(PathOf("empty"));
    ASSERT_TRUE(empty.IsOk());
    EXPECT_TRUE(empty.Value().empty());

    // Where ReadWholeFile gives just an empty optional, this reader keeps the reason: the open
    // failed, with ENOENT.
    const Util::Result<File::Bytes, File::Error> missing = File::ReadWholeFileOrError(PathOf("missing"));
    ASSERT_FALSE(missing.IsOk());
    EXPECT_EQ(missing.Error().Code(), 2);
    EXPECT_EQ(missing.Error().Errno(), ENOENT);
}

// What stands under a file's name without being a regular file is refused by the whole-file
// readers at once: a FIFO's open would wait for a writer (on the host's UI thread, for ever).
TEST_F(FileOnDisk, WholeFileReadersRefuseWhatIsNoRegularFileWithoutWaiting)
{
    using TestSupport::SpecialFile;
    struct Case {
        SpecialFile kind;
        const char* message;
        std::optional<int32_t> errnoValue;
    };
    // The FIFO is refused for its kind and not by a failed system call, hence its own message and
    // no errno. The other two fail in the open and report the number it set.
    const Case cases[] = {
        {SpecialFile::Fifo, "Not a regular file", std::nullopt},
        {SpecialFile::Directory, "Error opening file", EISDIR},
        // Nobody listens: the open itself is refused.
        {SpecialFile::Socket, "Error opening file", ENXIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestSupport::NameOf(c.kind));
        // A name for each kind, because the objects of earlier passes are still in the folder.
        const std::string name = std::string("special-") + TestSupport::NameOf(c.kind);
        ASSERT_TRUE(TestSupport::MakeSpecialFile(c.kind, At(name)));
        const FilePath path = PathOf(name);
        // Declared outside the lambda so that the results outlive it; the optional around the
        // Result lets it be made inside by emplace.
        std::optional<File::Contents> whole;
        std::optional<int32_t> time;
        std::optional<Util::Result<File::Bytes, File::Error>> orError;
        // One limit of ten seconds covers the three calls together. If any of them waited for a
        // partner, the assertion would end the test before the results are looked at.
        ASSERT_TRUE(TestSupport::ReturnsWithin(std::chrono::seconds(10),
                                               [&] {
                                                   whole = File::ReadWholeFile(path);
                                                   time = File::ModificationTime(path);
                                                   orError.emplace(File::ReadWholeFileOrError(path));
                                               },
                                               {At(name)}));
        EXPECT_FALSE(whole.has_value());
        EXPECT_FALSE(time.has_value());
        ASSERT_FALSE(orError->IsOk());
        EXPECT_EQ(orError->Error().Code(), 2);
        EXPECT_EQ(orError->Error().Message(), c.message);
        EXPECT_EQ(orError->Error().Errno(), c.errnoValue);
        // The error names the path in its native form, as errors from Open do.
        EXPECT_EQ(orError->Error().Path().Text(), path.NativeText());
    }
}

// Opening a FIFO waits for nobody: for reading it opens (and reads its end at once while no
// writer is there), for writing without a reader it fails.
TEST_F(FileOnDisk, OpeningAFifoNeverWaits)
{
    ASSERT_TRUE(TestSupport::MakeSpecialFile(TestSupport::SpecialFile::Fifo, At("pipe")));
    File reader(PathOf("pipe"));
    File writer(PathOf("pipe"));
    std::optional<Util::Result<void, File::Error>> written;
    std::optional<Util::Result<void, File::Error>> read;
    ASSERT_TRUE(TestSupport::ReturnsWithin(std::chrono::seconds(10),
                                           [&] {
                                               // The writer has to go first. With the reader
                                               // already open the FIFO would have a partner, and
                                               // opening it for writing would succeed instead of
                                               // failing with ENXIO.
                                               written.emplace(writer.Open(File::OpenWrite));
                                               read.emplace(reader.Open(File::OpenRead));
                                           },
                                           {At("pipe")}));
    ASSERT_FALSE(written->IsOk());
    EXPECT_EQ(written->Error().Errno(), ENXIO);
    EXPECT_FALSE(writer.IsOpen());
    ASSERT_TRUE(read->IsOk());
    char byte = 0;
    // No writer is there, so the read gets 0 of 1 bytes at once. That counts as a short read and
    // fails, and it also sets the end.
    EXPECT_FALSE(reader.Read(&byte, 1).IsOk());
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
