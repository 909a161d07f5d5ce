/*
 * Resolves a font request to an open face by trying its family entries in order and then Arial.
 * Installed families and archive files go through one cache routine with a map for each kind. The
 * maps hold weak references, so a face lives as long as someone outside holds it, and OpenFaces
 * lists what both maps still reach. Whatever touches the maps belongs on the UI thread.
 */
#include "flex/Typeface.h"

#include <map>
#include <tuple>
#include <utility>

#include "QxBase/Util/ResourceArchive.h"
#include "flex/FontFace.h"
#include "ui/graphics/SystemFont.h"

namespace Brisvel {

namespace {

using FacePtr = std::shared_ptr<const FontFace>;

// Weak entries: a face nobody draws with any more is closed, and asked for again it is reopened.
// UI thread only, like all text drawing, so neither cache is locked.
template <typename Key>
FacePtr CachedFace(std::map<Key, std::weak_ptr<const FontFace>>& cache, const Key& key, auto make)
{
    const auto found = cache.find(key);
    if (found != cache.end()) {
        if (FacePtr live = found->second.lock())
            return live;
    }
    // An expired entry stays in place until the outcome is known: success overwrites it, failure
    // removes it. A failure is not remembered, so the next request tries again.
    FacePtr made = make();
    if (made)
        cache[key] = made;
    else if (found != cache.end())
        cache.erase(found);
    return made;
}

std::map<std::tuple<std::string, int, int>, std::weak_ptr<const FontFace>>& NamedFaces()
{
    static std::map<std::tuple<std::string, int, int>, std::weak_ptr<const FontFace>> cache;
    return cache;
}

std::map<std::string, std::weak_ptr<const FontFace>>& FileFaces()
{
    static std::map<std::string, std::weak_ptr<const FontFace>> cache;
    return cache;
}

FacePtr NamedFace(const std::string& name, int weight, int slant)
{
    return CachedFace(NamedFaces(), std::make_tuple(name, weight, slant), [&]() -> FacePtr {
        // The key holds weight and slant as given, but the lookup asks just for bold or not and
        // italic or not, so a weight of 2 finds the same file as 0 under an entry of its own.
        const auto file = UI::FindInstalledFace(name, weight == 1, slant == 1);
        return file ? FontFace::FromFile(file->path, file->index) : nullptr;
    });
}

FacePtr FileFace(const std::string& path)
{
    // The request's weight and slant do not reach this lookup: the path alone decides the face, so
    // a bold request for a file shares its entry with a normal one.
    return CachedFace(FileFaces(), path, [&]() -> FacePtr {
        const auto member = Util::ResourceArchive::Instance().Find(String(std::string(path)));
        return FontFace::FromMemory(member.data, static_cast<long>(member.size));
    });
}

void AddOpenFaces(const auto& cache, std::vector<FacePtr>& faces)
{
    for (const auto& entry : cache) {
        if (FacePtr live = entry.second.lock())
            faces.push_back(std::move(live));
    }
}

}  // namespace

std::vector<std::shared_ptr<const FontFace>> Typeface::OpenFaces()
{
    std::vector<FacePtr> faces;
    AddOpenFaces(NamedFaces(), faces);
    AddOpenFaces(FileFaces(), faces);
    return faces;
}

std::shared_ptr<const FontFace> Typeface::ResolveSkTypeface() const
{
    for (const FamilyEntry& family : families_) {
        FacePtr face;
        if (const auto* file = std::get_if<FontResourceFile>(&family))
            face = FileFace(file->path);
        else
            face = NamedFace(FamilyName(family).Bytes(), weight_, slant_);
        if (face)
            return face;
    }
    return NamedFace("Arial", kNormalWeight, kUpright);
}

Typeface::Typeface() : families_{GenericFontFamily::SansSerif}
{
}

Typeface::Typeface(FamilyEntry family, float size) : families_{std::move(family)}, size_(size)
{
}

String Typeface::FamilyName(const FamilyEntry& family)
{
    if (const auto* generic = std::get_if<GenericFontFamily>(&family)) {
        switch (*generic) {
        case GenericFontFamily::Serif:
            return "Times New Roman";
        case GenericFontFamily::FixedPitch:
            return "Courier";
        // Also taken by values outside the enum, which a cast from int can produce.
        default:
            return "Arial";
        }
    }
    if (const auto* named = std::get_if<FontFamilyName>(&family))
        return String(std::string(named->name));
    return String();
}

Typeface::Typeface(std::vector<FamilyEntry> families, float size) : families_(std::move(families)), size_(size)
{
}

}  // namespace Brisvel
