#include "flex/FontFace.h"

#include <cairo-ft.h>

#include "ui/graphics/FreeTypeLibrary.h"

namespace Brisvel {

namespace {

const cairo_user_data_key_t kFaceKey{};

void CloseFace(void* face)
{
    UI::FreeTypeLibraryHandle library(UI::FreeTypeLibrary());
    FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

std::shared_ptr<const FontFace> FontFace::FromFile(const std::string& path, int index)
{
    FT_Face face = nullptr;
    {
        UI::FreeTypeLibraryHandle library(UI::FreeTypeLibrary());
        if (library->Library() == nullptr || FT_New_Face(library->Library(), path.c_str(), index, &face) != 0)
            return nullptr;
    }
    return Adopt(face);
}

std::shared_ptr<const FontFace> FontFace::FromMemory(const unsigned char* bytes, long size)
{
    if (bytes == nullptr || size <= 0)
        return nullptr;
    FT_Face face = nullptr;
    {
        UI::FreeTypeLibraryHandle library(UI::FreeTypeLibrary());
        if (library->Library() == nullptr || FT_New_Memory_Face(library->Library(), bytes, size, 0, &face) != 0)
            return nullptr;
    }
    return Adopt(face);
}

std::shared_ptr<const FontFace> FontFace::Adopt(FT_Face face)
{
    cairo_font_face_t* cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
    // cairo may keep the face in its glyph caches past our last reference: it closes the FreeType
    // face itself when it drops the font face.
    if (cairo_font_face_status(cairo) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cairo, &kFaceKey, face, CloseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairo);
        CloseFace(face);
        return nullptr;
    }
    return std::shared_ptr<const FontFace>(new FontFace(face, cairo));
}

FontFace::FontFace(FT_Face face, cairo_font_face_t* cairo)
    : face_(face), cairo_(cairo), family_(face->family_name != nullptr ? face->family_name : "")
{
}

FontFace::~FontFace()
{
    cairo_font_face_destroy(cairo_);
}

FontFace::BoundingBox FontFace::BoundingBoxAt(float size) const
{
    // The box of every glyph of the face, from its header; a bitmap face has none in font units
    // and answers by its ascender and descender instead.
    if (FT_IS_SCALABLE(face_) && face_->units_per_EM != 0) {
        const float scale = size / static_cast<float>(face_->units_per_EM);
        return {-static_cast<float>(face_->bbox.yMax) * scale, -static_cast<float>(face_->bbox.yMin) * scale};
    }
    if (face_->size != nullptr && face_->size->metrics.y_ppem != 0) {
        const float scale = size / static_cast<float>(face_->size->metrics.y_ppem) / 64.0f;
        return {-static_cast<float>(face_->size->metrics.ascender) * scale,
                -static_cast<float>(face_->size->metrics.descender) * scale};
    }
    return {-size, 0.0f};
}

bool FontFace::ContainsText(std::string_view utf8) const
{
    // Decoded in place: a label's text is checked on every paint, and a paint allocates nothing.
    UI::FreeTypeLibraryHandle library(UI::FreeTypeLibrary());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80                   ? 1
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
        if (length == 0 || i + length > utf8.size())
            return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            return false;
        if (FT_Get_Char_Index(face_, code) == 0)
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

}  // namespace Brisvel
