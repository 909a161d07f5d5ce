/*
 * Turns sample data into RIFF wave bytes and back. FloatStereo packs two float vectors into a
 * Wave, Write puts a Wave behind a 44-byte header, Read walks a file's chunks into a Wave, and
 * ReadFloatChannel picks one channel out of what Read returns. The data vector holds raw
 * little-endian file bytes, so tag and bits decide how they are to be read.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

// Wave files as the host tests write and read them, independently of the host's own reader and
// writer.
namespace HostTest::WaveFile {

inline constexpr uint16_t kPcm = 1;
inline constexpr uint16_t kFloat = 3;

// A RIFF wave file as the tests write and read it, independently of the host's own reader.
struct Wave {
    uint16_t tag = kPcm;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<uint8_t> data;

    // With the defaults a frame is 2 * (16 / 8) = 4 bytes, so 400 bytes make 100 frames; a partial
    // last frame is not counted. Channels must not be 0 nor bits below 8, as their product is the
    // divisor.
    size_t Frames() const { return data.size() / (channels * (bits / 8u)); }
};

// Appends the low byte first: value 0x0102 with size 2 gives 02 01. Size may be at most 4, the
// width of the shifted value.
inline void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The caller must have checked that at + size lies within bytes. The cast before the shift keeps a
// top byte of 0x80 or more out of a signed int's sign bit.
inline uint32_t GetLE(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return value;
}

inline void Write(const std::filesystem::path& path, const Wave& wave)
{
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    // Counts everything after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    PutLE(bytes, static_cast<uint32_t>(36 + wave.data.size()), 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(bytes, 16, 4);
    PutLE(bytes, wave.tag, 2);
    PutLE(bytes, wave.channels, 2);
    PutLE(bytes, wave.rate, 4);
    const uint32_t frameBytes = wave.channels * (wave.bits / 8u);
    PutLE(bytes, wave.rate * frameBytes, 4);
    PutLE(bytes, frameBytes, 2);
    PutLE(bytes, wave.bits, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLE(bytes, static_cast<uint32_t>(wave.data.size()), 4);
    bytes.insert(bytes.end(), wave.data.begin(), wave.data.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The format and samples of a wave file; other chunks (a writer's peak chunk, for one) are skipped.
inline std::optional<Wave> Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and fails the size check below.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Wave wave;
    bool format = false, data = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = GetLE(bytes, at + 4, 4);
        const size_t body = at + 8;
        // Refusing a chunk that runs past the end keeps the reads below within bytes.
        if (body + size > bytes.size())
            return std::nullopt;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wave.tag = static_cast<uint16_t>(GetLE(bytes, body, 2));
            // The extensible form names the encoding in its sub-format.
            if (wave.tag == 0xFFFE && size >= 26)
                wave.tag = static_cast<uint16_t>(GetLE(bytes, body + 24, 2));
            wave.channels = static_cast<uint16_t>(GetLE(bytes, body + 2, 2));
            wave.rate = GetLE(bytes, body + 4, 4);
            wave.bits = static_cast<uint16_t>(GetLE(bytes, body + 14, 2));
            format = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            wave.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                             bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
            data = true;
        }
        // Chunks start at even offsets and the pad byte is not part of size: a 5-byte body at 20
        // is followed by a chunk at 26.
        at = body + size + (size & 1);
    }
    if (!format || !data)
        return std::nullopt;
    return wave;
}

// Two channels of 32-bit float samples, interleaved.
inline Wave FloatStereo(const std::vector<float>& left, const std::vector<float>& right, uint32_t rate)
{
    Wave wave{kFloat, 2, rate, 32, {}};
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        for (float value : {left[i], right[i]}) {
            uint32_t raw;
            std::memcpy(&raw, &value, sizeof raw);
            PutLE(wave.data, raw, 4);
        }
    }
    return wave;
}

// One channel (0 left, 1 right) of a 32-bit float stereo file; none for any other file.
inline std::optional<std::vector<float>> ReadFloatChannel(const std::filesystem::path& path, int channel)
{
    const std::optional<Wave> wave = Read(path);
    if (!wave || wave->tag != kFloat || wave->bits != 32 || wave->channels != 2 || channel < 0 || channel > 1)
        return std::nullopt;
    std::vector<float> samples;
    // A stereo frame is 8 bytes, so channel 1 is read at 4, 12, 20 and so on.
    for (size_t at = 4 * static_cast<size_t>(channel); at + 4 <= wave->data.size(); at += 8) {
        const uint32_t raw = GetLE(wave->data, at, 4);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        samples.push_back(value);
    }
    return samples;
}

}  // namespace HostTest::WaveFile
