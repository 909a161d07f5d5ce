#include "flex/FontFace.h"

#include <cairo-ft.h>

#include "platform/win/Utf8.h"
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
        if (library->library == nullptr || FT_New_Face(library->library, path.c_str(), index, &face) != 0)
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
        if (library->library == nullptr || FT_New_Memory_Face(library->library, bytes, size, 0, &face) != 0)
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

bool FontFace::ContainsText(std::string_view utf8) const
{
    bool valid = true;
    const std::u16string text = Win::Utf16FromUtf8(utf8, &valid);
    if (!valid)
        return false;
    UI::FreeTypeLibraryHandle library(UI::FreeTypeLibrary());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (FT_Get_Char_Index(face_, code) == 0)
            return false;
    }
    return true;
}

}  // namespace Brisvel
