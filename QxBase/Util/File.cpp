#include "QxBase/Util/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/system/LastError.h"

namespace Util {

namespace {

constexpr uint32_t kReadBits = File::OpenRead | File::OpenReadWrite;
constexpr uint32_t kWriteBits = File::OpenWrite | File::OpenReadWrite | File::OpenAppend;

// The calling thread's last error follows errno where a call failed, as the operating system's
// own calls would leave it.
int NoteErrno()
{
    const int value = errno;
    if (value != 0)
        Win::SetLastError(static_cast<uint32_t>(value));
    return value;
}

// Clears the non-blocking flag of an open descriptor; false, with errno, when it cannot.
bool Blocking(int descriptor)
{
    const int flags = fcntl(descriptor, F_GETFL);
    return flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

int32_t Low32(int64_t seconds)
{
    return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

}  // namespace

FileError::FileError(int32_t code, const char* message, FilePath path, std::optional<int32_t> errnoValue)
    : BasicError<FileError>("File", code, message), path_(std::move(path)), errno_(errnoValue)
{
}

File::File(FilePath path) : path_(std::move(path))
{
}

File::~File()
{
    (void)Close();
}

FilePath File::NativePath() const
{
    return FilePath(FilePath::Verbatim{}, path_.NativeText());
}

File::RuntimeMode File::ModeStrings(uint32_t mode)
{
    const bool reads = (mode & kReadBits) != 0;
    const bool writes = (mode & kWriteBits) != 0;
    const bool text = (mode & OpenText) != 0;
    // Binary and text flags of the target's runtime have no counterpart here: Linux streams are
    // always binary, so only the mode text tells them apart.
    RuntimeMode result{};
    if (!reads && writes) {
        if (mode & OpenAppend) {
            result = {text ? "at" : "ab", O_WRONLY | O_APPEND | O_CREAT};
        } else {
            result = {text ? "wt" : "wb", O_WRONLY | O_CREAT | O_TRUNC};
        }
    } else if (!writes) {
        result = {text ? "rt" : "rb", O_RDONLY};
    } else if (mode & OpenTruncate) {
        result = {text ? "w+t" : "w+b", O_RDWR | O_CREAT | O_TRUNC};
    } else if (mode & OpenAppend) {
        result = {text ? "a+t" : "a+b", O_RDWR | O_APPEND | O_CREAT};
    } else {
        result = {text ? "r+t" : "r+b", O_RDWR | O_CREAT};
    }
    if (mode & OpenExclusive)
        result.flags |= O_CREAT | O_EXCL;
    return result;
}

Result<void, File::Error> File::Open(uint32_t mode)
{
    if (open_)
        (void)Close();
    const RuntimeMode runtime = ModeStrings(mode);
    const String native = path_.NativeText();
    // Linux does not lock files against others, so the full sharing asked for is the default.
    // The permissions are those of any file the user creates (the umask applies).
    errno = 0;
    // The open itself never waits: a FIFO would hold it until a peer opened the other end, and the
    // caller is often the host's UI thread. Reads and writes block again as the runtime's do.
    const int descriptor = ::open(native.CString(), runtime.flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    std::FILE* stream = nullptr;
    if (descriptor >= 0) {
        struct stat status {};
        // A folder opens on Linux but never reads; the target's runtime refuses it at once.
        if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
            errno = EISDIR;
        } else if (Blocking(descriptor)) {
            stream = fdopen(descriptor, runtime.text);
        }
    }
    if (!stream) {
        const int error = NoteErrno();
        if (descriptor >= 0)
            ::close(descriptor);
        return Error(2, "Error opening file", NativePath(), error);
    }
    stream_ = stream;
    mode_ = mode;
    open_ = true;
    return {};
}

Result<void, File::Error> File::Close()
{
    std::FILE* stream = std::exchange(stream_, nullptr);
    mode_ = 0;
    open_ = false;
    if (!stream)
        return {};
    errno = 0;
    if (std::fclose(stream) != 0) {
        return Error(5, "Close failed", NativePath(), NoteErrno());
    }
    return {};
}

Result<void, File::Error> File::Read(void* buffer, uint32_t count)
{
    if (count == 0 || !buffer)
        return {};
    if (!stream_) {
        return Error(3, "Attempt to read %1 bytes when not open", NativePath()).AddArgument(count);
    }
    errno = 0;
    const size_t obtained = std::fread(buffer, 1, count, stream_);
    if (obtained == count)
        return {};
    // Judged by the bytes that reached the buffer, in text mode too: a runtime that translates line
    // ends moves the position further than it delivers, and a read that filled only part of the
    // buffer must not pass for a whole one. The unfilled tail is still zeroed in text mode, so that
    // no stale bytes follow the delivered ones.
    if (mode_ & OpenText) {
        std::memset(static_cast<uint8_t*>(buffer) + obtained, 0, count - obtained);
    }
    const int error = NoteErrno();
    return Error(3, "Attempt to read %1 bytes, only read %2 bytes", NativePath(), error)
        .AddArgument(count)
        .AddArgument(static_cast<uint32_t>(obtained));
}

Result<File::Bytes, File::Error> File::ReadAll()
{
    const std::optional<uint64_t> remaining = BytesRemaining();
    if (!remaining) {
        return Error(3, "Could not get the number of bytes remaining", NativePath());
    }
    Bytes bytes(*remaining, 0);
    // Read takes 32-bit counts; a larger file comes in pieces rather than cut short.
    uint64_t done = 0;
    while (done < bytes.size()) {
        const uint32_t piece =
            static_cast<uint32_t>(std::min<uint64_t>(bytes.size() - done, std::numeric_limits<uint32_t>::max()));
        Result<void, Error> read = Read(bytes.data() + done, piece);
        if (!read)
            return std::move(read).Error();
        done += piece;
    }
    return bytes;
}

Result<void, File::Error> File::Write(const void* data, uint32_t count)
{
    if (count == 0 || !data)
        return {};
    if (!stream_) {
        return Error(4, "Attempt to write %1 bytes when not open", NativePath()).AddArgument(count);
    }
    errno = 0;
    const size_t written = std::fwrite(data, 1, count, stream_);
    if (written == count)
        return {};
    const int error = NoteErrno();
    return Error(4, "Attempt to write %1 bytes, only wrote %2 bytes", NativePath(), error)
        .AddArgument(count)
        .AddArgument(static_cast<uint32_t>(written));
}

Result<void, File::Error> File::Seek(uint64_t position)
{
    if (!stream_) {
        return Error(0, "Attempt to seek to %1 when not open", NativePath()).AddArgument(position);
    }
    errno = 0;
    const bool representable = position <= static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    if (!representable)
        errno = EINVAL;
    if (!representable || fseeko(stream_, static_cast<off_t>(position), SEEK_SET) != 0) {
        return Error(0, "Seek to %1 failed", NativePath(), NoteErrno()).AddArgument(position);
    }
    return {};
}

std::optional<uint64_t> File::Tell() const
{
    if (!stream_)
        return std::nullopt;
    const off_t position = ftello(stream_);
    if (position < 0)
        return std::nullopt;
    return static_cast<uint64_t>(position);
}

bool File::AtEnd() const
{
    return stream_ && std::feof(stream_) != 0;
}

std::optional<int64_t> File::Size() const
{
    if (path_.IsEmpty())
        return std::nullopt;
    struct stat status {};
    if (stream_) {
        // The descriptor's status knows nothing of bytes still in the stream's buffer; without the
        // flush a file being written would report a stale size and BytesRemaining a wrong count.
        if (mode_ & kWriteBits)
            std::fflush(stream_);
        if (fstat(fileno(stream_), &status) != 0)
            return std::nullopt;
    } else if (stat(path_.NativeText().CString(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(status.st_size);
}

std::optional<uint64_t> File::BytesRemaining() const
{
    if (path_.IsEmpty() || !open_)
        return std::nullopt;
    const std::optional<int64_t> size = Size();
    const std::optional<uint64_t> position = Tell();
    if (!size || !position)
        return std::nullopt;
    const uint64_t end = static_cast<uint64_t>(*size);
    return end > *position ? end - *position : 0;
}

bool File::Exists() const
{
    return access(path_.NativeText().CString(), F_OK) == 0;
}

Result<File::Times, File::Error> File::GetFileTime() const
{
    struct stat status {};
    if (stat(path_.NativeText().CString(), &status) != 0) {
        NoteErrno();
        return Error(0, "Error getting file time", NativePath());
    }
    return Times{Low32(status.st_atime), Low32(status.st_mtime)};
}

Result<void, File::Error> File::OpenRegularForReading()
{
    if (Result<void, Error> opened = Open(OpenRead); !opened)
        return opened;
    struct stat status {};
    if (fstat(fileno(stream_), &status) == 0 && S_ISREG(status.st_mode))
        return {};
    (void)Close();
    return Error(2, "Not a regular file", NativePath());
}

std::optional<File::Contents> File::ReadWholeFile(const FilePath& path)
{
    if (path.IsEmpty())
        return std::nullopt;
    File file(path);
    if (!file.OpenRegularForReading())
        return std::nullopt;
    Result<Bytes, Error> bytes = file.ReadAll();
    if (!bytes)
        return std::nullopt;
    const Result<Times, Error> times = file.GetFileTime();
    return Contents{std::move(bytes).Value(), times ? times.Value().modified : 0};
}

std::optional<int32_t> File::ModificationTime(const FilePath& path)
{
    File file(path);
    if (!file.OpenRegularForReading())
        return std::nullopt;
    const Result<Times, Error> times = file.GetFileTime();
    if (!times)
        return std::nullopt;
    return times.Value().modified;
}

Result<File::Bytes, File::Error> File::ReadWholeFileOrError(const FilePath& path)
{
    File file(path);
    if (Result<void, Error> opened = file.OpenRegularForReading(); !opened) {
        return std::move(opened).Error();
    }
    Result<Bytes, Error> bytes = file.ReadAll();
    if (!bytes)
        return std::move(bytes).Error();
    if (Result<void, Error> closed = file.Close(); !closed) {
        return std::move(closed).Error();
    }
    return std::move(bytes).Value();
}

}  // namespace Util
