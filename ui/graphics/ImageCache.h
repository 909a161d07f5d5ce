#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "QxBase/Util/String.h"

namespace Util {
class ResourceArchive;
}

namespace UI {

struct DIBits;

// The process's decoded images by archive path. It knows every decoded bitmap that is still held
// anywhere (weak entries) and keeps the most recently used ones alive besides (strong entries),
// so that images of one file share one bitmap and a window that opens again does not decode
// again. Not synchronised: all loading happens on the UI thread.
class ImageCache {
public:
    // The strong references kept.
    static constexpr size_t kRecentLimit = 1500;

    // What reached the archive and the decoder, for callers that show that a hit touched neither.
    struct Counts {
        uint64_t archiveLookups = 0;
        uint64_t decodes = 0;
    };

    // [ui-thread] The process's cache, made on first use.
    static ImageCache& Instance();

    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // [ui-thread] The bitmap decoded for the name, and it becomes the most recently used. Without
    // a brightness any cached brightness is taken; with one that differs from the cached one the
    // entry is dropped. An entry whose bitmap died is dropped too. Null for every miss.
    std::shared_ptr<DIBits> Find(const String& name, std::optional<float> brightness);
    // [ui-thread] Records a decoded bitmap (an earlier entry of the name stays) as the most
    // recently used.
    void Insert(const String& name, const std::shared_ptr<DIBits>& bits, float brightness);
    // [ui-thread] Lets go of the least recently used strong references until one more fits.
    void Trim();

    // [ui-thread] Through this cache: the name's bitmap, read from the archive (its override
    // folder first when that is on) and decoded on a miss. Null when the file is missing or
    // undecodable; a missing file is looked for again on the next request.
    std::shared_ptr<DIBits> Load(Util::ResourceArchive& archive, const String& name, std::optional<float> brightness);

    const Counts& GetCounts() const { return counts_; }
    size_t RecentCount() const { return recent_.size(); }

private:
    // 64-bit FNV-1a over the text's bytes.
    struct NameHash {
        size_t operator()(const String& name) const;
    };
    struct Entry {
        std::weak_ptr<DIBits> bits;
        float brightness;
    };
    using Recent = std::list<std::pair<String, std::shared_ptr<DIBits>>>;

    void PushRecent(const String& name, const std::shared_ptr<DIBits>& bits);
    void DropRecent(const String& name);

    std::unordered_map<String, Entry, NameHash> entries_;
    // Most recently used first; one node a name.
    Recent recent_;
    std::unordered_map<String, Recent::iterator, NameHash> recentIndex_;
    Counts counts_;
};

// [ui-thread] The archive member's bitmap through the process's cache and archive; brightness
// -100..100 darkens or brightens the decoded colours, none takes whatever is cached (0 when it
// decodes).
std::shared_ptr<DIBits> LoadImageBits(const String& name, std::optional<float> brightness = std::nullopt);

}  // namespace UI
