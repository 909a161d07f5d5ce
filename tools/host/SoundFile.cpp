/*
 * Wraps a libsndfile handle so that callers exchange float samples and need not know the file's
 * encoding. The two open functions create the object, and its constructor picks the scale that
 * Read and Write then apply. Writing ends with Close, which reports errors; the destructor also
 * closes a handle still open, but drops the result. OpenStereoToRead adds the channel check and
 * the messages for the user.
 */
#include "tools/host/SoundFile.h"

#include <algorithm>
#include <cmath>

namespace HostTool {

namespace {

// Full scale of the integer PCM encodings, 0 for the others (float, compressed), which libsndfile
// converts itself.
float FullScale(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 128.0f;
    case SF_FORMAT_PCM_16:
        return 32768.0f;
    case SF_FORMAT_PCM_24:
        return 8388608.0f;
    case SF_FORMAT_PCM_32:
        return 2147483648.0f;
    default:
        return 0.0f;
    }
}

std::string Reason(SNDFILE* file)
{
    const char* text = sf_strerror(file);
    return text != nullptr ? text : "unknown error";
}

}  // namespace

SoundFile::SoundFile(SNDFILE* file, const Format& format) : file_(file), format_(format)
{
    const float fullScale = FullScale(format.format);
    if (fullScale != 0.0f) {
        // With normalisation off, libsndfile delivers integer samples at their own size, so a
        // 16-bit 16384 arrives as 16384.0 and scale_ makes it 0.5.
        sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
        scale_ = 1.0f / fullScale;
    }
}

SoundFile::~SoundFile()
{
    if (file_ != nullptr)
        sf_close(file_);
}

std::unique_ptr<SoundFile> SoundFile::OpenToRead(const std::string& path, std::string& error)
{
    // Zeroed because libsndfile wants format 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // A failed open leaves no handle; given null, sf_strerror describes the last failed
        // sf_open.
        error = Reason(nullptr);
        return nullptr;
    }
    return std::unique_ptr<SoundFile>(
        new SoundFile(file, Format{info.format, info.samplerate, info.channels, static_cast<int64_t>(info.frames)}));
}

std::unique_ptr<SoundFile> SoundFile::OpenToWrite(const std::string& path, const Format& format, std::string& error)
{
    SF_INFO info{};
    info.format = format.format;
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    if (sf_format_check(&info) == SF_FALSE) {
        error = "libsndfile cannot write this format";
        return nullptr;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = Reason(nullptr);
        return nullptr;
    }
    // The frame count starts at 0 and Write does not advance it, so GetFormat().frames is no
    // measure of what was written.
    auto sound =
        std::unique_ptr<SoundFile>(new SoundFile(file, Format{format.format, format.sampleRate, format.channels, 0}));
    // Integer samples beyond full scale would otherwise wrap around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return sound;
}

int64_t SoundFile::Read(float* frames, int64_t count)
{
    const sf_count_t read = sf_readf_float(file_, frames, count);
    if (scale_ != 1.0f) {
        const int64_t samples = read * format_.channels;
        for (int64_t i = 0; i < samples; ++i)
            frames[i] *= scale_;
    }
    return read;
}

bool SoundFile::Write(float* frames, int64_t count)
{
    if (scale_ != 1.0f) {
        // Scaled in place: the caller's samples are not used after they are written.
        const float fullScale = 1.0f / scale_;
        // In 16 bits a sample of 1.0 becomes 32768, one above the largest value, and the clipping
        // set in OpenToWrite stores it as 32767.
        const int64_t samples = count * format_.channels;
        for (int64_t i = 0; i < samples; ++i)
            frames[i] *= fullScale;
    }
    return sf_writef_float(file_, frames, count) == count;
}

bool SoundFile::Close(std::string& error)
{
    SNDFILE* file = file_;
    // Cleared first so that the destructor does not close the handle again; Read and Write must
    // not follow.
    file_ = nullptr;
    const int failure = sf_error(file);
    // Copied now, since sf_close invalidates the handle.
    const std::string reason = Reason(file);
    if (sf_close(file) != 0 || failure != SF_ERR_NO_ERROR) {
        error = reason;
        return false;
    }
    return true;
}

std::unique_ptr<SoundFile> OpenStereoToRead(const std::string& path, std::ostream& err)
{
    std::string error;
    std::unique_ptr<SoundFile> file = SoundFile::OpenToRead(path, error);
    if (!file) {
        err << "pellux-host: cannot read '" << path << "': " << error << "\n";
        return nullptr;
    }
    const int channels = file->GetFormat().channels;
    if (channels != 2) {
        err << "pellux-host: '" << path << "' has " << channels << (channels == 1 ? " channel" : " channels")
            << "; the imager processes stereo files only\n";
        return nullptr;
    }
    return file;
}

}  // namespace HostTool
