#include "QxBase/Util/Base64.h"

#include <array>
#include <string>

namespace Util {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
        entry = kNotInAlphabet;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

String Base64Encode(uint32_t count, const uint8_t* bytes)
{
    std::string text;
    if (bytes == nullptr)
        count = 0;
    text.reserve(4 * ((static_cast<std::size_t>(count) + 2) / 3));
    uint32_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const uint32_t left = count - i;
    if (left > 0) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (left == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return String(std::move(text));
}

void Base64Decode(const String& text, std::vector<uint8_t>& output)
{
    const std::string& bytes = text.Bytes();
    // Every kept group of three bytes takes four characters, so this bound is never exceeded.
    output.assign(bytes.size() / 4 * 3, 0);
    std::size_t written = 0;

    uint32_t values[4] = {};
    unsigned collected = 0;
    unsigned padding = 0;

    // Ends a group that padding cut short: each '=' stands in for one missing value, and the group
    // counts only when that makes four. The padding count says how many of the three bytes are real.
    auto closePaddedGroup = [&] {
        if (collected > 0 && padding >= 4 - collected) {
            for (unsigned k = collected; k < 4; ++k)
                values[k] = 0;
            const uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
            const uint8_t decoded[3] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                        static_cast<uint8_t>(group)};
            const unsigned keep = padding >= 3 ? 0 : 3 - padding;
            for (unsigned k = 0; k < keep; ++k)
                output[written++] = decoded[k];
        }
        collected = 0;
    };

    for (const char c : bytes) {
        if (c == '=') {
            ++padding;
            continue;
        }
        const int8_t value = kDecodeTable[static_cast<uint8_t>(c)];
        if (value == kNotInAlphabet)
            continue;
        // Padding before this character closed the group before it, so that "TQ==TQ==" is two
        // groups of one byte each rather than one group of three.
        if (padding > 0)
            closePaddedGroup();
        padding = 0;
        values[collected++] = static_cast<uint32_t>(value);
        if (collected == 4) {
            const uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
            output[written++] = static_cast<uint8_t>(group >> 16);
            output[written++] = static_cast<uint8_t>(group >> 8);
            output[written++] = static_cast<uint8_t>(group);
            collected = 0;
        }
    }
    // A last group of two or three values without '=' is dropped.
    if (padding > 0)
        closePaddedGroup();
    output.resize(written);
}

std::vector<uint8_t> Base64DecodeToBytes(const String& text)
{
    std::vector<uint8_t> output;
    Base64Decode(text, output);
    return output;
}

}  // namespace Util
