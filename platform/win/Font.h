#pragma once

#include <cstdint>

#include "platform/system/LastError.h"

// Logical fonts: CreateFontA keeps the description a window's drawing code reads back with
// GetObjectA. The face name stays the Windows family name; whoever draws resolves it to a free face
// through the installed-fonts list, whose aliases ("MS Shell Dlg" to Liberation Sans and the
// others) come from the machine store's font table.
namespace Win {

struct FontObject;
using HFONT = const FontObject*;

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint32_t DEFAULT_CHARSET = 1;
constexpr uint32_t OUT_DEFAULT_PRECIS = 0;
constexpr uint32_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint32_t DEFAULT_QUALITY = 0;
constexpr uint32_t DEFAULT_PITCH = 0;
constexpr uint32_t FF_DONTCARE = 0;
constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct FontObject {
    LOGFONTA description;
};

// [any-thread] A font of the description; null with ERROR_INVALID_PARAMETER for a face name of
// LF_FACESIZE characters or more. A null face is the empty name (the system's default face).
HFONT CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                  uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* face);
// [any-thread] Copies the font's description when `size` holds it; the bytes copied, 0 for no
// live font.
int GetObjectA(HFONT font, int size, void* out);
// [any-thread] Frees the font; false for a handle that is no live font.
bool DeleteFont(HFONT font);
// [any-thread] Fonts made and not deleted, for tests of leaks.
int LiveFontCount();

}  // namespace Win
