/*
 * Measures, shortens and draws text for the controls by handing the work to one of two renderers:
 * FreeType is tried first, and the system renderer takes over when that one is not wanted or not
 * valid. Text goes through the canvas's translator before it reaches a renderer. Callers work in
 * logical units, while the FreeType path measures and draws in pixels of the given scale. FitText
 * measures through GetStringWidth, which puts the canvas's width cache in front of GetTextWidth.
 * Two unlocked counters follow the living fonts, and the one for system fonts decides when
 * GdiplusFont is shut down.
 */
#include "ui/graphics/Font.h"

#include <cmath>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/EditorSettings.h"
#include "ui/graphics/FreeTypeFont.h"
#include "ui/graphics/FreeTypeFontAGG.h"
#include "ui/graphics/StringWidthCache.h"
#include "ui/graphics/SystemFont.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

uint32_t liveFonts = 0;
uint32_t liveSystemFonts = 0;

int32_t RoundHalfAway(float value)
{
    return static_cast<int32_t>(std::round(value));
}

// A character starts at an ASCII byte or a UTF-8 lead byte.
bool StartsCharacter(uint8_t byte)
{
    return byte < 0x80 || byte >= 0xC0;
}

}  // namespace

Font::Font(Canvas* canvas, const FontDescription& description) : canvas_(canvas), description_(description)
{
    ++liveFonts;
    const bool forced = Util::ConfigFile(kEditorSettingsKey).GetBool(kForceSystemFontRendererSetting, false);
    if (!forced && description_.renderer == 0) {
        // The renderer writes the font file it finds into this copy, so description_ keeps what
        // the caller asked for.
        FontDescription resolved = description_;
        if (resolved.renderMode == 2)
            renderer_ = std::make_unique<FreeTypeFontAGG>(canvas_, resolved);
        else
            renderer_ = std::make_unique<FreeTypeFont>(canvas_, resolved);
        if (renderer_->IsValid()) {
            // Each cast drops its own fraction, so the height can be one more than ascent plus
            // descent: 11.98 and 3.98 become 11 and 3, while their sum of 15.96 becomes 15.
            ascent_ = static_cast<int32_t>(renderer_->GetAscent());
            descent_ = static_cast<int32_t>(renderer_->GetDescent());
            height_ = static_cast<int32_t>(renderer_->GetHeight());
        } else {
            // Dropping the invalid renderer is what lets the next test choose the system renderer.
            renderer_.reset();
        }
    }
    if (!renderer_ && systemRendererAllowed_) {
        // The flag is true each time the count rises from 0 to 1, which pairs it with the Shutdown
        // that the destructor calls when the count is back at 0.
        const bool first = ++liveSystemFonts == 1;
        systemRenderer_ = std::make_unique<GdiplusFont>(description_, first);
        ascent_ = systemRenderer_->GetAscent();
        descent_ = systemRenderer_->GetDescent();
        height_ = systemRenderer_->GetHeight();
    }
}

Font::~Font()
{
    renderer_.reset();
    if (systemRenderer_) {
        // Destroyed explicitly, because as a member it would otherwise outlive the Shutdown call
        // below.
        systemRenderer_.reset();
        if (--liveSystemFonts == 0)
            GdiplusFont::Shutdown();
    }
    --liveFonts;
}

void Font::InstallFallbackLookup()
{
    // A fallback font served by the system renderer has no FreeType renderer, so the answer for it
    // is null, just as for a missing font.
    SetFallbackRendererLookup([](Canvas& canvas, int32_t index) -> FreeTypeFont* {
        Font* const fallback = canvas.GetFallbackFont(index);
        return fallback != nullptr ? fallback->GetRenderer() : nullptr;
    });
}

uint32_t Font::GetLiveFontCount()
{
    return liveFonts;
}

uint32_t Font::GetSystemFontCount()
{
    return liveSystemFonts;
}

String Font::PrepareText(const String& text) const
{
    return canvas_ != nullptr && canvas_->HasTextCallback() ? canvas_->TranslateText(text) : text;
}

int32_t Font::GetTextWidth(const String& text, float scale)
{
    const String prepared = PrepareText(text);
    if (renderer_) {
        // The negated test also turns a NaN into 1, which the division below depends on.
        if (!(scale > 0))
            scale = 1;
        // ApplyScale works from the scale set just before it, and both must precede the measuring,
        // since glyphs are picked and loaded at that scale.
        renderer_->SetScale(scale);
        renderer_->ApplyScale();
        const String::Wide wide = prepared.ToWide();
        const std::u16string units = wide ? std::u16string(wide.get()) : std::u16string();
        std::vector<FreeTypeFont::GlyphEntry> entries;
        renderer_->GetGlyphIndices(units, entries);
        const int32_t pixels = renderer_->MeasureRun(units, entries);
        // The run is measured in device pixels and brought back rounded up, so that the width does
        // not fall short: 16 pixels at scale 1.5 are 10.67 and give 11.
        return static_cast<int32_t>(std::ceil(static_cast<float>(pixels) / scale));
    }
    if (systemRenderer_ && !prepared.IsEmpty()) {
        const String::Wide wide = prepared.ToWide();
        return systemRenderer_->MeasureString(wide ? std::u16string(wide.get()) : std::u16string());
    }
    return 0;
}

int32_t Font::GetStringWidth(const String& text, float scale)
{
    StringWidthCache* const cache = canvas_ != nullptr ? canvas_->GetStringWidthCache() : nullptr;
    // The cache is keyed by the untranslated text, so with a translator at work a stored width
    // could belong to another wording. The second test is reached only with a cache, hence with a
    // canvas.
    if (cache == nullptr || canvas_->HasTextCallback())
        return GetTextWidth(text, scale);
    // The renderer's description carries the font file it settled on, unlike description_, so the
    // key names the face that is measured. Lookup and Insert must be given the same key.
    const FontDescription& key = renderer_ ? renderer_->GetDescription() : description_;
    if (const std::optional<int32_t> width = cache->Lookup(text, key, scale))
        return *width;
    const int32_t width = GetTextWidth(text, scale);
    cache->Insert(text, key, scale, width);
    return width;
}

String Font::FitText(const String& text, int32_t maxWidth, int mode, const String& ellipsis)
{
    // A text exactly maxWidth wide does not pass here and is shortened, whereas an ellipsis or a
    // shortened form of exactly maxWidth counts as fitting.
    if (GetStringWidth(text, 1.0f) < maxWidth)
        return text;
    const String dots = ellipsis.IsNull() ? String("...") : ellipsis;
    if (maxWidth < GetStringWidth(dots, 1.0f))
        return String("");

    // The characters' byte offsets, and the end of the text after them.
    const std::string& bytes = text.Bytes();
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        if (StartsCharacter(static_cast<uint8_t>(bytes[i])))
            starts.push_back(i);
    }
    const auto count = static_cast<uint32_t>(starts.size());
    // An index equal to count gives the end of the text, so the suffix is empty while back is 0.
    const auto offset = [&](uint32_t index) {
        return index < count ? starts[index] : static_cast<uint32_t>(bytes.size());
    };
    // prefix: the first `front` characters; suffix: the last `back`.
    uint32_t front = 0;
    uint32_t back = 0;
    const auto compose = [&] {
        const uint32_t prefixEnd = offset(front);
        const uint32_t suffixStart = offset(count - back);
        return String(bytes.substr(0, prefixEnd)) + dots + String(bytes.substr(suffixStart));
    };
    const bool both = mode == 1;
    // One more pass after the last character, so that the final form is measured too.
    for (uint32_t index = 0; index <= count; ++index) {
        // The form grows until it is too wide, then steps back to one that fits. With "abcdef" in
        // mode 1, say "ab...ef" fits and "abc...def" does not: the suffix gives way first, and if
        // "abc...ef" is still too wide the prefix drops its last character too, which restores
        // "ab...ef".
        if (GetStringWidth(compose(), 1.0f) > maxWidth) {
            if (both && back > 0) {
                --back;
                if (GetStringWidth(compose(), 1.0f) <= maxWidth)
                    break;
            }
            if (front > 0)
                --front;
            break;
        }
        if (index == count)
            break;
        ++front;
        // The longer suffix would start at count - back - 1, which may not lie inside the prefix.
        // For five characters with front 3 and back 2 that is 2, so the suffix stays as it is.
        if (both && back < front && count - back - 1 >= front)
            ++back;
    }
    return compose();
}

Rect Font::DrawText(Rect& drawn, const Point& position, const String& text, uint32_t color, uint8_t alpha,
                    const Rect& layout, Native::DIBSection& target, int horizontalMode, int verticalMode,
                    const Rect& clip)
{
    const float scale = target.scale > 0 ? target.scale : 1.0f;
    // Halves go away from zero: a coordinate of 3 at scale 1.5 is 4.5 and lands on pixel 5, and -3
    // lands on -5.
    const Point at(RoundHalfAway(static_cast<float>(position.x) * scale),
                   RoundHalfAway(static_cast<float>(position.y) * scale));
    // An empty layout rectangle means "at the point alone" at every scale.
    const Rect scaledLayout = layout.IsEmpty() ? layout : layout.Scale(scale);
    const Rect scaledClip = clip.Scale(scale);
    const String prepared = PrepareText(text);
    // This is what the caller gets when nothing is drawn. It is written only after position,
    // layout and clip have been read.
    drawn = Rect(0, -1, 0, -1);
    if (renderer_) {
        renderer_->SetScale(scale);
        const Rect pixels = renderer_->DrawText(at, prepared, color, alpha, scaledClip, target, horizontalMode,
                                                verticalMode, scaledLayout);
        // The renderer reports device pixels, so the area is scaled back to logical units.
        if (!pixels.IsEmpty())
            drawn = pixels.Scale(1.0f / scale);
    } else if (systemRenderer_) {
        const Rect pixels = systemRenderer_->DrawText(at, prepared, color, alpha, scaledClip, target, horizontalMode,
                                                      verticalMode, scaledLayout);
        if (!pixels.IsEmpty())
            drawn = pixels;
    }
    return drawn;
}

Rect Font::DrawText(Rect& drawn, const Point& position, const String& text, uint32_t color, uint8_t alpha,
                    const Rect& layout, const std::shared_ptr<Native::DIBSection>& target, int horizontalMode,
                    int verticalMode, const Rect& clip)
{
    if (!target) {
        drawn = Rect(0, -1, 0, -1);
        return drawn;
    }
    return DrawText(drawn, position, text, color, alpha, layout, *target, horizontalMode, verticalMode, clip);
}

Rect Font::DrawString(const Point& at, const String& text, uint32_t colour, uint8_t alpha, const Rect& clip,
                      Native::DIBSection& section, int32_t hAlign, int32_t vAlign, const Rect& layout)
{
    // The contexts take the area from the return value alone, so a local receives DrawText's extra
    // output.
    Rect drawn;
    return DrawText(drawn, at, text, colour, alpha, layout, section, hAlign, vAlign, clip);
}

}  // namespace UI
