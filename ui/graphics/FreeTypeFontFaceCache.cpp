/*
 * Hands out FreeType faces keyed by face index and folded path, so that fonts naming the same file
 * share one instance. GetFace tries the weak reference in the map first, and on a miss opens the
 * file through the locked process library and wraps the face with the process's FreeType lock.
 * When the last holder lets go, face_deleter closes the face under that same lock.
 */
#include "ui/graphics/FreeTypeFontFaceCache.h"

#include <string>

#include "QxBase/Util/FilePath.h"

namespace UI {

void FreeTypeFontFaceCache::face_deleter::operator()(FreeTypeFaceInstance* instance) const
{
    {
        // The inner scope releases the lock before the instance that the handle was made from is
        // deleted.
        FreeTypeFaceHandle face(*instance);
        FT_Done_Face(*face);
    }
    delete instance;
}

String FreeTypeFontFaceCache::KeyText(const String& fontFile)
{
    // For comparison only: "/Fonts/./A.TTF" becomes "/fonts/a.ttf/".
    std::string text = FilePath::AsDirectory(FilePath(fontFile).LexicallyNormal()).Bytes();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return String(std::move(text));
}

bool FreeTypeFontFaceCache::KeyLess::operator()(const std::pair<int32_t, String>& a,
                                                const std::pair<int32_t, String>& b) const
{
    if (a.first != b.first)
        return a.first < b.first;
    return a.second.Bytes() < b.second.Bytes();
}

std::shared_ptr<FreeTypeFaceInstance> FreeTypeFontFaceCache::GetFace(const FontDescription& description,
                                                                     uint32_t faceIndex)
{
    if (description.fontFile.IsEmpty())
        return nullptr;
    const std::pair<int32_t, String> key{static_cast<int32_t>(faceIndex), KeyText(description.fontFile)};
    // An expired entry falls through and is overwritten below.
    if (auto found = faces_.find(key); found != faces_.end())
        if (std::shared_ptr<FreeTypeFaceInstance> face = found->second.lock())
            return face;

    // Opens the path as the description spells it, not the lower-cased key, which a case-sensitive
    // file system might not find.
    const std::string path = FilePath(description.fontFile).NativeText().Bytes();
    FT_Face face = nullptr;
    {
        FreeTypeLibraryHandle library(FreeTypeLibrary());
        if (library->Library() == nullptr)
            return nullptr;
        FT_Open_Args arguments{};
        arguments.flags = FT_OPEN_PATHNAME;
        arguments.pathname = const_cast<FT_String*>(path.c_str());
        if (FT_Open_Face(library->Library(), &arguments, static_cast<FT_Long>(faceIndex), &face) != 0)
            return nullptr;
    }
    std::shared_ptr<FreeTypeFaceInstance> shared(new FreeTypeFaceInstance(&FreeTypeCriticalSection(), face),
                                                 face_deleter());
    faces_[key] = shared;
    return shared;
}

}  // namespace UI
