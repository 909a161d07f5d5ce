/*
 * Finds, decodes and retains bitmaps by name. Load asks Find first, and on a miss reads the
 * archive, decodes and calls Insert. Weak entries answer the lookups, while the recent list holds
 * the strong references that keep bitmaps alive. The list and its index must change together,
 * because the index stores iterators into the list.
 */
#include "ui/graphics/ImageCache.h"

#include "QxBase/Util/ResourceArchive.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/PngDecoder.h"

namespace UI {

size_t ImageCache::NameHash::operator()(const String& name) const
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name.Bytes()) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // hash where char is signed.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
}

ImageCache& ImageCache::Instance()
{
    static ImageCache cache;
    return cache;
}

std::shared_ptr<DIBits> ImageCache::Find(const String& name, std::optional<float> brightness)
{
    const auto found = entries_.find(name);
    if (found == entries_.end())
        return nullptr;
    std::shared_ptr<DIBits> bits = found->second.bits.lock();
    if (!bits) {
        // A dead entry has to go, since Insert does not replace an existing one.
        entries_.erase(found);
        return nullptr;
    }
    // With 0 cached and 20 asked for, both references are dropped and Load decodes again at 20;
    // images holding the old bitmap keep it.
    if (brightness && *brightness != found->second.brightness) {
        entries_.erase(found);
        DropRecent(name);
        return nullptr;
    }
    // The local strong reference keeps the bitmap alive while its old list node is removed.
    PushRecent(name, bits);
    return bits;
}

void ImageCache::Insert(const String& name, const std::shared_ptr<DIBits>& bits, float brightness)
{
    entries_.try_emplace(name, Entry{bits, brightness});
    PushRecent(name, bits);
}

void ImageCache::Trim()
{
    // Stops one below the limit: at 1500 nodes one goes, and the caller's push makes it 1500
    // again.
    while (recent_.size() >= kRecentLimit) {
        // The index entry goes first, because its key is read from the node that is about to be
        // popped.
        recentIndex_.erase(recent_.back().first);
        recent_.pop_back();
    }
}

void ImageCache::PushRecent(const String& name, const std::shared_ptr<DIBits>& bits)
{
    // A name keeps one node: a stale one (an empty result's, say) would otherwise outlive the index
    // that points at the newer node and take another name's place in the limit.
    if (recentIndex_.count(name) != 0)
        DropRecent(name);
    else
        Trim();
    recent_.emplace_front(name, bits);
    // List iterators stay valid while other nodes come and go, so the index can store them.
    recentIndex_[name] = recent_.begin();
}

void ImageCache::DropRecent(const String& name)
{
    const auto indexed = recentIndex_.find(name);
    if (indexed == recentIndex_.end())
        return;
    recent_.erase(indexed->second);
    recentIndex_.erase(indexed);
}

std::shared_ptr<DIBits> ImageCache::Load(Util::ResourceArchive& archive, const String& name,
                                         std::optional<float> brightness)
{
    if (std::shared_ptr<DIBits> cached = Find(name, brightness))
        return cached;
    if (name.IsEmpty())
        return nullptr;
    ++counts_.archiveLookups;
    const Util::ResourceArchive::Member member = archive.Find(name);
    if (member.data == nullptr)
        return nullptr;
    const float used = brightness.value_or(0.0f);
    ++counts_.decodes;
    std::shared_ptr<DIBits> bits = DecodePng(member.size, member.data, used);
    // A failed decode is inserted too, but its empty weak reference counts as dead in the next
    // Find, so the file is decoded again.
    Insert(name, bits, used);
    return bits;
}

std::shared_ptr<DIBits> LoadImageBits(const String& name, std::optional<float> brightness)
{
    return ImageCache::Instance().Load(Util::ResourceArchive::Instance(), name, brightness);
}

}  // namespace UI
