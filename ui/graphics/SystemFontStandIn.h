#pragma once

#include <cstdint>
#include <memory>

#include <ft2build.h>
#include "QxBase/Util/String.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"
#include FT_FREETYPE_H

#include "ui/graphics/FreeTypeLibrary.h"

namespace UI {

class Canvas;

// The system font renderer as this platform has it: the description's family (through the table
// of stand-in families) found by fontconfig and measured with FreeType, with the system
// renderer's metric rule. It serves where no FreeType renderer loads and while the system
// renderer is forced. UI thread only.
class SystemFontStandIn {
public:
    // [ui-thread] The renderer's process-wide service: started with the first live font that uses
    // it, stopped with the last. The counts only grow, so that tests see each start and stop.
    static void Startup();
    static void Shutdown();
    static bool IsRunning();
    static uint32_t GetStartCount();
    static uint32_t GetStopCount();

    // [ui-thread] Finds a face for the family, else for the fallback family, else for the
    // stand-in of "Arial"; the metrics stay 1 when none opens.
    SystemFontStandIn(Canvas* canvas, const FontDescription& description);
    ~SystemFontStandIn();
    SystemFontStandIn(const SystemFontStandIn&) = delete;
    SystemFontStandIn& operator=(const SystemFontStandIn&) = delete;

    // ceil(cell ascent × size ÷ em height) + 1; descent alike; height their sum, at least 1.
    int32_t GetAscent() const { return ascent_; }
    int32_t GetDescent() const { return descent_; }
    int32_t GetHeight() const { return height_; }
    bool HasFace() const { return face_ != nullptr; }
    // The file the family resolved to; empty without a face.
    const String& GetFontFile() const { return fontFile_; }

    // [ui-thread] The advance width of the text at the font's size, rounded up; 0 without a face.
    int32_t MeasureString(const String& text) const;
    // [ui-thread] Drawing comes with the system renderer of the graphics code; nothing is drawn.
    Rect DrawText(const Point& position, const String& text) const;

private:
    std::shared_ptr<FreeTypeFaceInstance> face_;
    // Our own size on the shared face: the FreeType fonts on it keep theirs.
    FT_Size sizeObject_ = nullptr;
    String fontFile_;
    float size_ = 0;
    int32_t ascent_ = 1;
    int32_t descent_ = 1;
    int32_t height_ = 1;
};

// [ui-thread] The installed face fontconfig matches for a family (a Windows family through its
// stand-in), bold and italic; empty when fontconfig has only another family to offer.
String MatchFontFamily(const String& family, bool bold, bool italic);

}  // namespace UI
