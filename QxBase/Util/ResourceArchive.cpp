#include "QxBase/Util/ResourceArchive.h"

#include <cstdio>
#include <cstring>

#include "QxBase/Util/File.h"
#include "QxBase/Util/LittleEndian.h"

namespace Util {

namespace {

// The resource type that the library's archive is linked under.
constexpr char16_t kResourceType[] = u"QXRESEMBED";

}  // namespace

ResourceArchive& ResourceArchive::Instance()
{
    static ResourceArchive archive;
    return archive;
}

// The archive is built together with the library, but a directory that runs past the end of the
// resource or points a member outside it is refused rather than trusted: it would hand out
// pointers beyond the mapped bytes.
bool ResourceArchive::ParseDirectory(const uint8_t* base, uint32_t length, Directory& directory)
{
    uint32_t cursor = 0;
    while (true) {
        if (cursor >= length)
            return false;
        if (base[cursor] == 0)
            return true;
        const void* nul = std::memchr(base + cursor, 0, length - cursor);
        if (!nul)
            return false;
        const uint32_t pathLength = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - (base + cursor));
        String path(std::string(reinterpret_cast<const char*>(base + cursor), pathLength));
        cursor += pathLength + 1;
        if (length - cursor < 8)
            return false;
        const Entry entry{LittleEndian::Read<uint32_t>(base + cursor), LittleEndian::Read<uint32_t>(base + cursor + 4)};
        cursor += 8;
        if (static_cast<uint64_t>(entry.offset) + entry.size > length)
            return false;
        // A later entry for the same path replaces the earlier one.
        directory[std::move(path)] = entry;
    }
}

bool ResourceArchive::Open(Win::ModuleHandle module, const String& name)
{
    if (base_.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> guard(openLock_);
    if (base_.load(std::memory_order_relaxed))
        return true;

    const String::Wide wideName = name.ToWide();
    if (!wideName)
        return false;
    const Win::ResourceHandle resource = Win::FindResourceW(module, wideName.get(), kResourceType);
    if (!resource)
        return false;
    const Win::ResourceDataHandle loaded = Win::LoadResource(module, resource);
    if (!loaded)
        return false;
    const auto* data = static_cast<const uint8_t*>(Win::LockResource(loaded));
    if (!data)
        return false;

    Directory directory;
    if (!ParseDirectory(data, Win::SizeofResource(module, resource), directory))
        return false;
    directory_ = std::move(directory);
    base_.store(data, std::memory_order_release);
    return true;
}

ResourceArchive::Member ResourceArchive::Find(const String& path)
{
    if (path.IsEmpty())
        return {};
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool found = false;
    if (OverrideEnabled()) {
        found = FindInOverrideFolder(path, data, size);
    }
    if (!found) {
        found = FindEmbedded(path, data, size);
    }
    if (!found || !data)
        return {};
    return {data, size};
}

bool ResourceArchive::FindEmbedded(const String& path, const uint8_t*& data, uint32_t& size) const
{
    const uint8_t* base = base_.load(std::memory_order_acquire);
    if (!base)
        return false;
    const auto it = directory_.find(path);
    if (it == directory_.end())
        return false;
    data = base + it->second.offset;
    size = it->second.size;
    return true;
}

bool ResourceArchive::FindInOverrideFolder(const String& path, const uint8_t*& data, uint32_t& size)
{
    std::lock_guard<std::mutex> guard(overrideLock_);
    if (!OverrideEnabled() || overrideFolder_.IsEmpty() || !overrideFolder_.DirectoryExists()) {
        return FindEmbedded(path, data, size);
    }

    const FilePath file(overrideFolder_.Text() + path);
    // Versions are answered by pointer; an empty one answers nothing so the linked member is used.
    auto answer = [&](const std::vector<uint8_t>& bytes) {
        if (bytes.empty())
            return false;
        data = bytes.data();
        size = static_cast<uint32_t>(bytes.size());
        return true;
    };

    auto cached = overrideCache_.find(file.Text());
    if (cached == overrideCache_.end()) {
        if (!File(file).Exists())
            return false;
        auto read = ReadOverrideFile(file);
        if (!read)
            return false;
        Versions& versions = overrideCache_[file.Text()];
        return answer(versions.emplace(read->modificationTime, std::move(read->bytes)).first->second);
    }

    Versions& versions = cached->second;
    const int32_t now = File::ModificationTime(file).value_or(0);
    if (const auto version = versions.find(now); version != versions.end()) {
        return answer(version->second);
    }
    auto read = ReadOverrideFile(file);
    if (!read)
        return false;
    // A read that reports a time already held keeps the held bytes: pointers to them are out.
    return answer(versions.emplace(read->modificationTime, std::move(read->bytes)).first->second);
}

std::optional<File::Contents> ResourceArchive::ReadOverrideFile(const FilePath& file)
{
    std::optional<File::Contents> read = File::ReadWholeFile(file);
    if (read) {
        unreadableReported_.erase(file.Text());
        return read;
    }
    // Members are asked for at every paint of what shows them: one line for each file that
    // stops being readable, not one for each look-up.
    if (unreadableReported_.insert(file.Text()).second) {
        const Result<File::Bytes, File::Error> again = File::ReadWholeFileOrError(file);
        String reason("it changed while being read");
        if (!again) {
            reason = again.Error().Description();
            if (const std::optional<int32_t> number = again.Error().Errno())
                reason += String(": ") + String(std::strerror(*number));
        }
        std::fprintf(stderr,
                     "Util::ResourceArchive: the override file %s cannot be read (%s); the linked member is used\n",
                     file.NativeText().CString(), reason.CString());
    }
    return std::nullopt;
}

void ResourceArchive::SetOverrideFolder(const String& text)
{
    std::lock_guard<std::mutex> guard(overrideLock_);
    overrideFolder_ = FilePath::FromDirectoryText(text);
    overrideEnabled_.store(true, std::memory_order_release);
}

FilePath ResourceArchive::OverrideFolder() const
{
    std::lock_guard<std::mutex> guard(overrideLock_);
    return overrideFolder_;
}

bool ResourceArchive::OverrideEnabled() const
{
    return overrideEnabled_.load(std::memory_order_acquire);
}

std::vector<String> ResourceArchive::AllPaths() const
{
    std::vector<String> paths;
    if (!base_.load(std::memory_order_acquire))
        return paths;
    paths.reserve(directory_.size());
    for (const auto& [path, entry] : directory_) {
        paths.push_back(path);
    }
    return paths;
}

}  // namespace Util
