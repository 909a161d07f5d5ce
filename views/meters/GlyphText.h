#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {

struct DIBits;
class Font;
class Image;

// A short numeric text ("-12.5", "+0.3", "-Inf", "(3)") painted from pre-tinted glyph cells, one
// tinted bitmap per colour, rather than laid out through a font at paint time. The cells come
// from a glyph strip of fixed cell rectangles, or from a font that renders the glyphs once. The
// window's height follows the glyphs. [ui-thread] throughout.
class GlyphText : public Window {
public:
    // The glyphs, in cell order: "0" to "9", "I", "n", "f", ".", "-", "(", ")", "+".
    static constexpr int kGlyphCount = 18;
    // What GlyphIndex answers for a byte that has no glyph.
    static constexpr int kNoGlyph = 18;

    // Without a strip the font renders the cells (and the given cells do not matter). An empty
    // colour list becomes the single colour 00000000, an index beyond the list 0.
    GlyphText(Frame* frame, Window* parent, const String& name, const std::shared_ptr<DIBits>& strip,
              std::vector<Rect> cells, std::vector<uint32_t> colours, int colourIndex, Font* font);
    ~GlyphText() override;

    // Repaints unless both the text and the index (when given) are what they were; an index not
    // below the number of tinted bitmaps becomes 0.
    void SetText(const String& text, std::optional<uint32_t> colourIndex = std::nullopt);
    void SetClickable(bool clickable) { clickable_ = clickable; }
    // Rebuilds the cells (font texts) and the tinted bitmaps for the frame's display scale.
    void Render();

    void Paint(DrawContext& dc) override;
    void OnDisplayScaleChanged() override { Render(); }
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;

    // The glyph of a text byte; "," draws as ".", anything else without a glyph is kNoGlyph.
    static int GlyphIndex(char byte);
    // The width the text's glyphs cover: the cells' widths less the last cell's spacing column.
    int32_t GetExtent(const String& text) const;

    Signal<>& GetPressSignal() { return pressSignal_; }
    Signal<>& GetDoublePressSignal() { return doublePressSignal_; }
    const String& GetText() const { return text_; }
    uint32_t GetColourIndex() const { return colourIndex_; }
    const std::vector<uint32_t>& GetColours() const { return colours_; }
    const std::vector<Rect>& GetCells() const { return cells_; }
    const std::vector<std::shared_ptr<DIBits>>& GetTintedBitmaps() const { return tinted_; }
    Font* GetFont() const { return font_; }
    bool IsClickable() const { return clickable_; }
    float GetRenderScale() const { return renderScale_; }
    // How often Render ran, for the tests and benches that check renders are not repeated.
    uint32_t GetRenderCount() const { return renderCount_; }

private:
    void RenderStrip(float scale);
    void RenderFont(float scale);
    float CurrentScale() const;

    Signal<> pressSignal_;
    Signal<> doublePressSignal_;
    bool clickable_ = false;
    std::vector<Rect> cells_;
    std::vector<uint32_t> colours_;
    uint32_t colourIndex_ = 0;
    Font* font_ = nullptr;
    std::shared_ptr<Image> strip_;
    std::vector<std::shared_ptr<DIBits>> tinted_;
    float renderScale_ = 1.0f;
    String text_;
    uint32_t renderCount_ = 0;
};

// The I/O panel's glyph text: variant 0 the Small strip, 1 the Smallest, any other the font.
class IOPanelGlyphText : public GlyphText {
public:
    enum Variant : int { kSmall = 0, kSmallest = 1 };
    static constexpr const char* kSmallStrip = "UI/png/IOPanelGlyphsSmall.png";
    static constexpr const char* kSmallestStrip = "UI/png/IOPanelGlyphsSmallest.png";

    IOPanelGlyphText(Frame* frame, Window* parent, const String& name, std::vector<uint32_t> colours, int variant,
                     Font* font);

    // The strip's cells of a variant (18 rectangles), empty for the font variants.
    static std::vector<Rect> StripCells(int variant);
};

}  // namespace UI
