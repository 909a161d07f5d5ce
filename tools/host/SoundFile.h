#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace HostTool {

// A sound file read or written through libsndfile, with samples as floats in -1 to 1. Integer PCM
// samples are scaled by a power of two (1/32768 for 16 bits and so on) in both directions, so that
// reading a file and writing the samples back gives the same bytes; libsndfile's own float
// conversion writes with a scale one step smaller and would change every sample. Written samples
// beyond full scale are clipped.
class SoundFile {
public:
    struct Format {
        int format = 0;
        int sampleRate = 0;
        int channels = 0;
        int64_t frames = 0;
    };

    // Null, with `error` set, when the file cannot be opened for reading.
    static std::unique_ptr<SoundFile> OpenToRead(const std::string& path, std::string& error);
    // Null, with `error` set, when libsndfile cannot write that format there.
    static std::unique_ptr<SoundFile> OpenToWrite(const std::string& path, const Format& format, std::string& error);

    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    const Format& GetFormat() const { return format_; }

    // Interleaved frames; the number read (fewer only at the end of the file or on an error).
    int64_t Read(float* frames, int64_t count);
    // Interleaved frames; false when not all were written.
    bool Write(float* frames, int64_t count);
    // Finishes the file; false, with `error` set, when libsndfile reports a failure.
    bool Close(std::string& error);

private:
    SoundFile(SNDFILE* file, const Format& format);

    SNDFILE* file_;
    Format format_;
    // Samples read are multiplied by this; written ones divided (1 for float formats).
    float scale_ = 1.0f;
};

// The tool's input file: null, with one line on `err` naming the file, when it cannot be read or
// is not a stereo file, which is all the imager processes.
std::unique_ptr<SoundFile> OpenStereoToRead(const std::string& path, std::ostream& err);

}  // namespace HostTool
