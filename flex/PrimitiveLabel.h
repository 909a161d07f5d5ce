#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <yoga/Yoga.h>

#include "QxBase/Util/String.h"
#include "flex/Color.h"
#include "flex/DrawContext.h"
#include "flex/FlexEnums.h"
#include "flex/SkiaDrawContext.h"
#include "flex/Typeface.h"
#include "flex/View.h"
#include "flex/YogaLeaf.h"

namespace Brisvel::Primitive {

// One line of text in one typeface and colour: it tells the flex layout its intrinsic size and its
// baseline, and shortens the text with "…" at drawing time when a truncation mode is set and the
// frame is narrower than the text. The text part of buttons and sliders, and the base of the edit
// text.
class Label : public View,
              public HasParameterizedIntrinsicSize<Label>,
              public HasBaseline<Label>,
              public DrawsWithSkia {
public:
    // The single character U+2026 (three UTF-8 bytes).
    static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

    // Alignment 0 left, 1 centre, 2 right; the truncation mode is written here by the owner and
    // takes effect at the next draw.
    struct TextRecord {
        Label* owner = nullptr;
        Typeface typeface;
        String text;
        int alignment = 1;
        Color color{0.0f, 0.0f, 0.0f, 1.0f};
        std::optional<TextTruncationMode> truncation;
    };

    // The width of a UTF-8 text in some font.
    using Measure = std::function<float(const std::string&)>;

    // [ui-thread] Made shared and set up.
    static std::shared_ptr<Label> Create(const Rect& frame);

    // [ui-thread] Centred, opaque black, the default typeface, never truncated, no text.
    explicit Label(const Rect& frame);
    ~Label() override;

    // [ui-thread] The text on its baseline at the alignment, shortened when the record says so.
    void Draw(const Rect& bounds, DrawContext& context) override;

    // [ui-thread] A new text measures anew: the node is dirtied and the label and its parent lay
    // out at the next paint; the frame itself is left to the layout.
    void SetText(const String& text);
    // [ui-thread] Repaints only: the size does not depend on the colour.
    void SetTextColor(const Color& color);
    // [ui-thread] In a parent, the layout measures anew; without one, the label takes its new
    // intrinsic size at once, since no layout would give it one.
    void SetTypeface(const Typeface& typeface);

    const TextRecord& GetTextRecord() const { return record_; }
    TextRecord& GetTextRecord() { return record_; }
    const String& GetText() const { return record_.text; }

    // [ui-thread] The whole text's advance and the font's bounding-box height, each rounded up to a
    // whole unit; also with a truncation mode, which only shortens what is drawn. An empty text is
    // 0 wide and one line high.
    TextSize IntrinsicSize();
    // [ui-thread] The advance of another text in the label's typeface, rounded up as above.
    float TextWidth(const std::string& text);
    // [ui-thread] The baseline that centres the font's bounding box in the height.
    float Baseline(float height);
    YGSize MeasureForYoga(float, float);

    // [ui-thread] The text shortened to the width: whole when it fits, empty when not even the
    // ellipsis does, else as many whole UTF-8 characters as fit kept at the start (EllipsizeEnd),
    // at the end (EllipsizeBeginning) or at both, the start first (EllipsizeCenter), around it.
    static std::string TruncateText(const std::string& text, float width, const Measure& measure,
                                    TextTruncationMode mode, std::string_view ellipsis = kEllipsis);

private:
    // Dirties the measured node and tells the parent to lay out again.
    void MarkLayoutDirty();
    // The typeface's face, kept while the typeface stays: faces are cached weakly, and a label
    // measured at every layout would otherwise open its font file again each time.
    std::shared_ptr<const FontFace> ResolveFace();

    TextRecord record_;
    std::shared_ptr<const FontFace> face_;
    Typeface faceTypeface_;
};

}  // namespace Brisvel::Primitive
