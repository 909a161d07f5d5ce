#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "QxBase/Util/Error.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/Result.h"
#include "QxBase/Util/String.h"

namespace Util {

// The error of every file and directory result (domain "File"); callers name it Util::File::Error.
// It is a class of its own, outside File, only so that FilePath's directory operations can declare
// their results before File is complete. The path is the text that was handed to the operating
// system; the errno is there when the C runtime gave one.
class FileError : public BasicError<FileError> {
public:
    FileError(int32_t code, const char* message, FilePath path, std::optional<int32_t> errnoValue = std::nullopt);

    const FilePath& Path() const { return path_; }
    std::optional<int32_t> Errno() const { return errno_; }

private:
    FilePath path_;
    std::optional<int32_t> errno_;
};

// One file on disk, opened through the C runtime. Every failure comes back as a File::Error inside
// the result; nothing throws. Used by one thread at a time; it has no lock.
class File {
public:
    using Error = FileError;
    using Bytes = std::vector<uint8_t>;

    // Bits of the mode given to Open. 0x01 means nothing. OpenReadWrite counts as both a read and a
    // write bit.
    enum OpenMode : uint32_t {
        OpenRead = 0x02,
        OpenWrite = 0x04,
        OpenReadWrite = 0x08,
        OpenAppend = 0x10,
        // Only with read and write: empty the file first.
        OpenTruncate = 0x20,
        // On this platform the runtime translates no line ends; text mode reads the bytes as they are.
        OpenText = 0x40,
        // Create, and fail when the file exists.
        OpenExclusive = 0x80,
    };

    // The runtime's view of a mode: the stream mode text ("r", "w+b", "at" ...) and the flags of
    // the descriptor open (O_RDONLY, O_CREAT ...).
    struct RuntimeMode {
        const char* text;
        int flags;
    };

    // Seconds since 1970, the low 32 bits of the system's 64-bit times.
    struct Times {
        int32_t accessed = 0;
        int32_t modified = 0;
    };

    // What ReadWholeFile hands back.
    struct Contents {
        Bytes bytes;
        int32_t modificationTime = 0;
    };

    // [any-thread] Closed; nothing touches the disk.
    explicit File(FilePath path);
    // Closes the file when open; a close error is dropped.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // [any-thread] The mode bits as the runtime sees them.
    static RuntimeMode ModeStrings(uint32_t mode);

    // [any-thread] Meant for a closed file; opening an open one closes it first. A failed open
    // leaves the file closed (code 2, with errno). The open never waits for another process (a
    // FIFO without a writer opens at once for reading, and fails for writing without a reader).
    Result<void, Error> Open(uint32_t mode);
    // [any-thread] Always ends closed; closing a closed file succeeds (code 5, with errno).
    Result<void, Error> Close();
    // [any-thread] All of count bytes or an error (code 3). A count of 0 or a null buffer reads
    // nothing and succeeds, open or not. On a short read the error carries the count that really
    // reached the buffer; in text mode the unfilled tail is zeroed.
    Result<void, Error> Read(void* buffer, uint32_t count);
    // [any-thread] Everything from the position to the end (code 3 when that cannot be measured).
    Result<Bytes, Error> ReadAll();
    // [any-thread] All of count bytes or an error (code 4). A count of 0 or null data writes
    // nothing and succeeds, open or not.
    Result<void, Error> Write(const void* data, uint32_t count);
    // [any-thread] To an absolute position from the start (code 0).
    Result<void, Error> Seek(uint64_t position);

    // [any-thread] The current position; nothing while closed or when it cannot be told.
    std::optional<uint64_t> Tell() const;
    // [any-thread] The stream's end-of-file indicator: set once a read has run into the end, cleared
    // by Seek. False while closed.
    bool AtEnd() const;
    // [any-thread] In bytes; nothing for an empty path or when the status cannot be had. For an open
    // file, writes still buffered in the stream are counted.
    std::optional<int64_t> Size() const;
    // [any-thread] Size minus position (0 beyond the end); nothing unless open with a known size and
    // position.
    std::optional<uint64_t> BytesRemaining() const;
    // [any-thread] Whether anything exists under the path; opens nothing.
    bool Exists() const;
    // [any-thread] Access and modification time of the path (code 0, without errno).
    Result<Times, Error> GetFileTime() const;

    const FilePath& Path() const { return path_; }
    bool IsOpen() const { return open_; }
    // The bits of the last successful open; 0 while closed.
    uint32_t Mode() const { return mode_; }

    // The three whole-file readers take regular files only: a FIFO, a socket or a device under a
    // resource's name is refused at once ("Not a regular file", code 2), never waited on or read
    // without end.

    // [any-thread] The whole file and its modification time (0 when that cannot be had); nothing on
    // any failure.
    static std::optional<Contents> ReadWholeFile(const FilePath& path);
    // [any-thread] Nothing when the file cannot be opened for reading or its time cannot be had.
    static std::optional<int32_t> ModificationTime(const FilePath& path);
    // [any-thread] The whole file, or the error of the step that failed (open, read or close).
    static Result<Bytes, Error> ReadWholeFileOrError(const FilePath& path);

private:
    // Opens for reading (mode 2) and keeps the file open only when it is a regular one.
    Result<void, Error> OpenRegularForReading();

    // The path as handed to the operating system, for errors.
    FilePath NativePath() const;

    FilePath path_;
    std::FILE* stream_ = nullptr;
    uint32_t mode_ = 0;
    bool open_ = false;
};

}  // namespace Util
