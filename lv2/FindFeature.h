#pragma once

#include <lv2/core/lv2.h>

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace Lv2Bridge {

// Copies what lies at `from` in this process through the kernel, which answers an address that is
// not mapped readable with a short count instead of a fault. The bytes copied; `size` where the
// kernel refuses the call itself (a sandbox that forbids it), after copying directly.
inline std::size_t CopyFromHost(void* to, const void* from, std::size_t size)
{
    const iovec local{to, size};
    const iovec remote{const_cast<void*>(from), size};
    const ssize_t copied = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (copied >= 0)
        return static_cast<std::size_t>(copied);
    if (errno == EFAULT)
        return 0;
    std::memcpy(to, from, size);
    return size;
}

// Whether the host's URI text is `wanted`. A URI is read a page's part at a time, so that text
// ending just before an unmapped page is still found.
inline bool HostUriIs(const char* uri, const char* wanted)
{
    const std::size_t length = std::strlen(wanted) + 1;
    char copy[256];
    if (length > sizeof(copy))
        return uri != nullptr && std::strcmp(uri, wanted) == 0;
    std::size_t have = 0;
    while (have < length) {
        const auto at = reinterpret_cast<uintptr_t>(uri) + have;
        const std::size_t toPageEnd = 4096 - (at % 4096);
        const std::size_t part = toPageEnd < length - have ? toPageEnd : length - have;
        if (CopyFromHost(copy + have, uri + have, part) != part)
            return false;
        have += part;
    }
    return std::memcmp(copy, wanted, length) == 0;
}

// The data of the host's feature of that URI; null when the host offers none. Some command-line
// hosts leave an entry in their array that names no feature: without a URI, or with pointers
// that were never set (the entry and its URI are read so that such a one is passed over instead
// of ending the host).
inline const void* FindFeature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        LV2_Feature entry{};
        if (CopyFromHost(&entry, *f, sizeof(entry)) != sizeof(entry) || entry.URI == nullptr)
            continue;
        if (HostUriIs(entry.URI, uri))
            return entry.data;
    }
    return nullptr;
}

}  // namespace Lv2Bridge
