#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo_font_face cairo_font_face_t;
struct FT_FaceRec_;

namespace Brisvel {

// A drawable face: one FreeType face and the cairo font face over it. Shared by every typeface that
// resolved to it; the FreeType face closes once cairo has let go of the last glyph cache using it.
class FontFace {
public:
    // [ui-thread] The face at `index` of a font file; null when FreeType cannot open it.
    static std::shared_ptr<const FontFace> FromFile(const std::string& path, int index);
    // [ui-thread] The first face of font bytes that stay valid for the rest of the process (the
    // resource archive's); null when FreeType cannot open them.
    static std::shared_ptr<const FontFace> FromMemory(const unsigned char* bytes, long size);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    cairo_font_face_t* CairoFace() const { return cairo_; }
    // The family the face file names itself.
    const std::string& FamilyName() const { return family_; }
    // The font's bounding box at a size, in Skia's sense: `top` the largest extent above the
    // baseline (negative), `bottom` the largest below it.
    struct BoundingBox {
        float top = 0.0f;
        float bottom = 0.0f;
    };
    BoundingBox BoundingBoxAt(float size) const;
    // [ui-thread] Whether the face has a glyph for every character of the UTF-8 text; ill-formed
    // bytes count as characters it lacks.
    bool ContainsText(std::string_view utf8) const;

private:
    FontFace(FT_FaceRec_* face, cairo_font_face_t* cairo);
    static std::shared_ptr<const FontFace> Adopt(FT_FaceRec_* face);

    FT_FaceRec_* face_;
    cairo_font_face_t* cairo_;
    std::string family_;
};

}  // namespace Brisvel
