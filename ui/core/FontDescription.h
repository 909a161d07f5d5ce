#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"

namespace UI {

// What a font to create looks like. The FreeType renderer resolves an empty fontFile and writes
// the file it found back into the description it was given.
struct FontDescription {
    FontDescription() = default;
    FontDescription(const String& familyName, float pixels) : family(familyName), size(pixels) {}

    String fontFile;
    std::optional<int32_t> faceIndex;
    String family;
    String fallbackFamily;
    float size = 0;  // pixels at display scale 1
    // For the AGG renderer only; a negative emboldening thickens only glyphs of fallback fonts.
    float emboldening = 0;
    float skew = 0;
    float letterSpacing = 0;  // pixels
    float spacingFactor = 0;
    int32_t renderer = 0;  // 0: a FreeType renderer may serve; otherwise the system renderer
    int32_t antialias = 0;
    int32_t renderMode = 0;  // 0 mono-hinted, mixed by size; 1 and 3 anti-aliased; 2 the AGG renderer
    bool autoHint = false;
    bool kerning = true;
    bool reservedFlag = false;  // carried and stored by the text-width cache; no renderer reads it
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // [any-thread] A 16-bit CRC over the fields that change how the text looks in pixels; it keys
    // rendered strings in memory only, never anything stored.
    uint16_t Hash() const;
};

}  // namespace UI
