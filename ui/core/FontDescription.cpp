#include "ui/core/FontDescription.h"

#include <bit>
#include <vector>

#include "QxBase/Util/Crc16.h"

namespace UI {
namespace {

void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

}  // namespace

uint16_t FontDescription::Hash() const
{
    std::vector<uint8_t> bytes(fontFile.Bytes().begin(), fontFile.Bytes().end());
    AppendWord(bytes, faceIndex ? static_cast<uint32_t>(*faceIndex) : 0xffffffffu);
    bytes.insert(bytes.end(), family.Bytes().begin(), family.Bytes().end());
    AppendWord(bytes, std::bit_cast<uint32_t>(size));
    for (int32_t value : {renderer, antialias, renderMode})
        AppendWord(bytes, static_cast<uint32_t>(value));
    for (bool flag : {autoHint, bold, italic, underline})
        bytes.push_back(flag ? 1 : 0);
    return Util::Crc16(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace UI
