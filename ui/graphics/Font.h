#pragma once

#include <cstdint>
#include <memory>

#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "controller/Trackable.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace Native {
struct DIBSection;
}

class Canvas;
class FreeTypeFont;
class GdiplusFont;

// The font every classic control measures and draws text with, made by the canvas and kept there
// under a font id. Its renderer is chosen once, when it is made: a FreeType renderer when one
// loads and the system renderer is neither forced by the "ForceSystemFontRenderer" setting nor
// asked for by the description, otherwise the system renderer. UI thread only.
class Font : private boost::noncopyable, public Trackable, public StringDrawer {
public:
    // [ui-thread] Reads the setting, makes the renderer and takes its metrics.
    Font(Canvas* canvas, const FontDescription& description);
    virtual ~Font();

    // 0: draws the text at the position (logical units) into the target at its scale; the
    // drawn area in logical units, also into `drawn`.
    virtual Rect DrawText(Rect& drawn, const Point& position, const String& text, uint32_t color, uint8_t alpha,
                          const Rect& layout, Native::DIBSection& target, int horizontalMode, int verticalMode,
                          const Rect& clip);
    // 1: the same through a holder of the target; nothing is drawn without one.
    virtual Rect DrawText(Rect& drawn, const Point& position, const String& text, uint32_t color, uint8_t alpha,
                          const Rect& layout, const std::shared_ptr<Native::DIBSection>& target, int horizontalMode,
                          int verticalMode, const Rect& clip);
    // 3: the width in logical units at the display scale, measured every time.
    virtual int32_t GetTextWidth(const String& text, float scale);

    // [ui-thread] What the draw contexts' text operations call: DrawText's slot 0 in the order
    // the contexts pass their arguments.
    Rect DrawString(const Point& at, const String& text, uint32_t colour, uint8_t alpha, const Rect& clip,
                    Native::DIBSection& section, int32_t hAlign, int32_t vAlign, const Rect& layout) override;

    // [ui-thread] The width controls measure with: through the canvas's width cache unless it is
    // off or a translator is active.
    int32_t GetStringWidth(const String& text, float scale);
    // [ui-thread] The text when it is narrower than maxWidth; otherwise its start (mode 1: its
    // start and end) around the ellipsis ("..." when none is given), shortened to fit; an empty
    // text when not even the ellipsis fits. A multi-byte character is never split.
    String FitText(const String& text, int32_t maxWidth, int mode, const String& ellipsis = String());
    // [ui-thread] The text as it is drawn: through the canvas's translator when one is active.
    String PrepareText(const String& text) const;

    Canvas* GetCanvas() const { return canvas_; }
    const FontDescription& GetDescription() const { return description_; }
    int32_t GetAscent() const { return ascent_; }
    int32_t GetDescent() const { return descent_; }
    int32_t GetHeight() const { return height_; }
    // Null while the system renderer serves.
    FreeTypeFont* GetRenderer() const { return renderer_.get(); }
    bool UsesSystemRenderer() const { return systemRenderer_ != nullptr; }
    // Null while a FreeType renderer serves.
    GdiplusFont* GetSystemRenderer() const { return systemRenderer_.get(); }

    // [ui-thread] How many fonts live, and how many of them use the system renderer.
    static uint32_t GetLiveFontCount();
    static uint32_t GetSystemFontCount();
    // [ui-thread] Lets the FreeType renderers find glyphs in the canvas's fallback fonts; the
    // editor's registration (RegisterEditorTypes) installs it.
    static void InstallFallbackLookup();

private:
    Canvas* canvas_;
    FontDescription description_;
    int32_t ascent_ = 1;
    int32_t descent_ = 1;
    int32_t height_ = 1;
    std::unique_ptr<FreeTypeFont> renderer_;
    bool systemRendererAllowed_ = true;
    std::unique_ptr<GdiplusFont> systemRenderer_;
};

}  // namespace UI
