/*
 * Keeps font descriptions on the heap and uses their addresses as handles. CreateFontA enters each
 * new font in a table of live ones, and GetObjectA and DeleteFont look a handle up there before
 * they touch it. One mutex guards the table and the use of its fonts.
 */
#include "platform/win/Font.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/system/LastError.h"

namespace Win {

namespace {

struct FontTable {
    std::mutex mutex;
    // A handle is dereferenced only after it was found here, so an unknown or deleted one fails
    // with an error.
    std::set<const FontObject*> live;
};

FontTable& Fonts()
{
    // Never deleted, so the table can still be used while static objects are destroyed at exit.
    static FontTable* const table = new FontTable;
    return *table;
}

}  // namespace

HFONT CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                  uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* face)
{
    const size_t length = face != nullptr ? std::strlen(face) : 0;
    // A face name that is too long is refused, not cut.
    if (length >= static_cast<size_t>(LF_FACESIZE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* font = new FontObject;
    LOGFONTA& d = font->description;
    d.lfHeight = height;
    d.lfWidth = width;
    d.lfEscapement = escapement;
    d.lfOrientation = orientation;
    d.lfWeight = weight;
    // Compared with 0 before narrowing: a flag of 256 becomes 1, where a plain cast would give 0.
    d.lfItalic = static_cast<uint8_t>(italic != 0);
    d.lfUnderline = static_cast<uint8_t>(underline != 0);
    d.lfStrikeOut = static_cast<uint8_t>(strikeOut != 0);
    d.lfCharSet = static_cast<uint8_t>(charSet);
    d.lfOutPrecision = static_cast<uint8_t>(outPrecision);
    d.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
    d.lfQuality = static_cast<uint8_t>(quality);
    d.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    if (length != 0)
        std::memcpy(d.lfFaceName, face, length);
    FontTable& table = Fonts();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.live.insert(font);
    return font;
}

int GetObjectA(HFONT font, int size, void* out)
{
    FontTable& table = Fonts();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // A larger buffer is accepted, but only the size of a LOGFONTA is written and returned. The
    // lock keeps DeleteFont from freeing the font during the copy.
    if (table.live.count(font) == 0 || out == nullptr || size < static_cast<int>(sizeof(LOGFONTA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(out, &font->description, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
}

bool DeleteFont(HFONT font)
{
    FontTable& table = Fonts();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // Erasing comes first, so a second call with the same handle fails here and does not free it
    // twice. Null is not in the table and fails too.
    if (table.live.erase(font) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    delete font;
    return true;
}

int LiveFontCount()
{
    FontTable& table = Fonts();
    const std::lock_guard<std::mutex> lock(table.mutex);
    return static_cast<int>(table.live.size());
}

}  // namespace Win
