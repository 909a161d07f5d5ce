#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "QxBase/Util/String.h"
#include "ui/core/FontDescription.h"
#include "ui/graphics/FreeTypeLibrary.h"

namespace UI {

// The faces the fonts of one canvas have opened, shared between them while any of them holds one.
// The cache keeps weak references only: once the last font of a face goes, the face is closed and
// the next request opens the file again. UI thread only.
class FreeTypeFontFaceCache {
public:
    // Closes the face under its lock, then deletes the instance.
    struct face_deleter {
        void operator()(FreeTypeFaceInstance* instance) const;
    };

    // [ui-thread] The face of the description's fontFile at that index; null when the path is
    // empty or FreeType cannot open it. The same file under another ASCII case or with redundant
    // "." parts finds the same face.
    std::shared_ptr<FreeTypeFaceInstance> GetFace(const FontDescription& description, uint32_t faceIndex);

    // The form a font file takes in the key: lexically normal, ASCII lower case, one trailing '/'.
    static String KeyText(const String& fontFile);

private:
    struct KeyLess {
        bool operator()(const std::pair<int32_t, String>& a, const std::pair<int32_t, String>& b) const;
    };

    std::map<std::pair<int32_t, String>, std::weak_ptr<FreeTypeFaceInstance>, KeyLess> faces_;
};

}  // namespace UI
