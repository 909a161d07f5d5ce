#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Host {

// A zero-filled, 8-byte aligned block of the protocol, written and read by byte offset.
class ArgumentBlock {
public:
    // `fill` is the value of every byte at first, so that a test can see what the library left.
    explicit ArgumentBlock(size_t size, uint8_t fill = 0);

    template <typename T>
    void Put(size_t offset, T value)
    {
        Check(offset, sizeof value);
        std::memcpy(Bytes() + offset, &value, sizeof value);
    }
    template <typename T>
    T Get(size_t offset) const
    {
        Check(offset, sizeof(T));
        T value;
        std::memcpy(&value, Bytes() + offset, sizeof value);
        return value;
    }
    // Pointers are 8-byte fields.
    void PutPointer(size_t offset, const void* pointer) { Put<uint64_t>(offset, reinterpret_cast<uintptr_t>(pointer)); }

    // Copies the text into a field of `size` bytes, cut to size - 1 and NUL-terminated.
    void PutText(size_t offset, size_t size, const std::string& text);
    // The text of a field of `size` bytes, up to its first NUL (or the whole field when it has
    // none).
    std::string Text(size_t offset, size_t size) const;

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(storage_.data()); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(storage_.data()); }
    uint8_t* At(size_t offset) { return Bytes() + offset; }
    void* Data() { return storage_.data(); }
    size_t Size() const { return size_; }

private:
    // Throws std::out_of_range for a field beyond the end: a layout fault of the caller.
    void Check(size_t offset, size_t length) const;

    size_t size_;
    std::vector<uint64_t> storage_;
};

}  // namespace Host
