/*
 * Every access by offset goes through one bounds test against the requested size, while the bytes
 * sit in whole 64-bit words for alignment.
 */
#include "host/ArgumentBlock.h"

#include <algorithm>
#include <stdexcept>

namespace Host {

// Rounds up to whole words: 13 bytes take two words (16 bytes), yet size_ stays 13 and is what
// Check compares with.
ArgumentBlock::ArgumentBlock(size_t size, uint8_t fill) : size_(size), storage_((size + 7) / 8)
{
    std::memset(storage_.data(), fill, storage_.size() * sizeof(uint64_t));
}

void ArgumentBlock::PutText(size_t offset, size_t size, const std::string& text)
{
    if (size == 0)
        return;
    Check(offset, size);
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(Bytes() + offset, text.data(), length);
    Bytes()[offset + length] = 0;
}

std::string ArgumentBlock::Text(size_t offset, size_t size) const
{
    Check(offset, size);
    const char* begin = reinterpret_cast<const char*>(Bytes() + offset);
    const void* end = std::memchr(begin, 0, size);
    return std::string(begin, end ? static_cast<const char*>(end) : begin + size);
}

void ArgumentBlock::Check(size_t offset, size_t length) const
{
    // Subtracting only after the first test keeps a huge offset from wrapping around.
    if (offset > size_ || length > size_ - offset)
        throw std::out_of_range("argument block field outside the block");
}

}  // namespace Host
