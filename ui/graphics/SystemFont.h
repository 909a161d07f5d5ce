#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "QxBase/Util/String.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"

namespace UI {

namespace Native {
struct DIBSection;
}

// A face file and the index of the face inside it.
struct InstalledFaceFile {
    std::string path;
    int index = 0;
};

// [any-thread] The installed face of a family (a Windows family name by the machine's alias table,
// "sans-serif" for the platform's generic face) in that style, through fontconfig. None when no
// face of the family itself is installed: fontconfig's substitutes of other families do not count.
std::optional<InstalledFaceFile> FindInstalledFace(const std::string& family, bool bold, bool italic);

// The system text renderer of a font that has no FreeType renderer: a face found by family name
// through fontconfig (the Windows family names by the machine's alias table), or in the
// description's font file, sized in pixels with no notion of display scale. It measures and draws
// the way the platform's own text functions do: the text's cell starts at its layout box's top
// left, with the cell ascent above the baseline. UI thread only.
class GdiplusFont {
public:
    // [ui-thread] Finds and sizes the face (an unusable size falls back to 12 points, regular;
    // the description's size becomes 12) and sets the metrics; `first` starts the system's text
    // services for the process. Without a face the metrics stay 1.
    GdiplusFont(FontDescription& description, bool first);
    ~GdiplusFont();
    GdiplusFont(const GdiplusFont&) = delete;
    GdiplusFont& operator=(const GdiplusFont&) = delete;

    // [ui-thread] The text's width in pixels; 10 without a face, 0 for an empty text.
    int32_t MeasureString(const std::u16string& text);
    // [ui-thread] Draws the text placed at the point; its visible part one row down, or empty.
    Rect DrawText(Point at, const String& text, uint32_t colour, uint8_t alpha, Rect clip, Native::DIBSection& target,
                  int32_t hAlign, int32_t vAlign, Rect layout);

    bool HasFont() const { return face_ != nullptr; }
    int32_t GetAscent() const { return ascent_; }
    int32_t GetDescent() const { return descent_; }
    int32_t GetHeight() const { return height_; }
    // The file the face came from; empty without one.
    const std::string& GetFaceFile() const { return faceFile_; }

    // [any-thread] How often the process's system text services were started, and stopped: they
    // run while the first count is ahead.
    static int32_t StartCount();
    static int32_t StopCount();
    // [ui-thread] Stops the services when the last font that used them goes.
    static void Shutdown();
    // [any-thread] A measured box's left edge and width as the width in whole pixels.
    static int32_t BoundsWidth(float x, float width);

private:
    // Opens the face of the file whose family matches; false when none does.
    bool OpenFromFile(const std::string& path, int32_t style);
    bool OpenInstalled(const String& family, int32_t style);
    bool OpenFace(const std::string& path, long index, int32_t style);
    bool SizeFace(float pixels);
    // The text's advance width in pixels from the pen at 0, kerning included.
    float Advance(const std::u16string& text);

    FontDescription description_;
    FT_Face face_ = nullptr;
    std::string faceFile_;
    int32_t style_ = 0;
    float pixels_ = 0;
    int32_t ascent_ = 1;
    int32_t descent_ = 1;
    int32_t height_ = 1;
};

}  // namespace UI
