#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QxBase/Util/ResourceArchive.h"
#include "platform/system/Resource.h"

namespace TestSupport {

// A resource archive built in memory the way the build links one (a directory of path, NUL, u32
// offset, u32 size, ended by an empty path, then the members), registered as a resource of a
// module of its own and opened. Reads from it touch no disk. Header-only.
class MemoryArchive {
public:
    using Members = std::vector<std::pair<std::string, std::string>>;

    explicit MemoryArchive(const Members& members)
    {
        std::size_t directorySize = 1;
        for (const auto& member : members)
            directorySize += member.first.size() + 1 + 8;
        uint32_t offset = static_cast<uint32_t>(directorySize);
        for (const auto& member : members) {
            bytes_ += member.first;
            bytes_ += '\0';
            AppendU32(offset);
            AppendU32(static_cast<uint32_t>(member.second.size()));
            offset += static_cast<uint32_t>(member.second.size());
        }
        bytes_ += '\0';
        for (const auto& member : members)
            bytes_ += member.second;
        Win::RegisterResource(this, u"QXRESEMBED", u"QxResEmbed", bytes_.data(), static_cast<uint32_t>(bytes_.size()));
        opened_ = archive.Open(this, Util::ResourceArchive::kEmbeddedName);
    }
    MemoryArchive(const MemoryArchive&) = delete;
    MemoryArchive& operator=(const MemoryArchive&) = delete;

    bool IsOpen() const { return opened_; }

    Util::ResourceArchive archive;

private:
    void AppendU32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes_ += static_cast<char>((value >> shift) & 0xFFu);
    }

    std::string bytes_;
    bool opened_ = false;
};

}  // namespace TestSupport
