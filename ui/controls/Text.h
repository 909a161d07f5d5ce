#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;
class Font;
struct DIBits;

// The alignment of a label's text within its width; the property type "TextHAlignment".
enum class HAlignment : int { Left = 0, Center = 1, Right = 2 };

// The single-line text label: one text in one canvas font and colour, optionally over a filled
// background and a drop shadow, aligned left, centred or right. It can size itself to its text,
// draw from a cached pre-rendered bitmap and report clicks; it is created disabled, so a caller
// that wants its mouse signals enables it. Style class "CanvasText". UI thread only.
class Text : public Window {
public:
    static constexpr const char* kHAlignmentTypeName = "TextHAlignment";

    // [ui-thread] Without a colour the text takes the frame's default text colour; with one, also
    // its alpha. A palette colour name, when given, wins over both.
    Text(Frame* frame, Window* parent, const String& name, const String& text,
         std::optional<unsigned int> fontId = std::nullopt, uint32_t designPlacement = 4,
         std::optional<Point> position = std::nullopt, std::optional<uint32_t> color = std::nullopt,
         std::optional<String> paletteColorName = std::nullopt, bool autoSize = true);
    ~Text() override;

    // [ui-thread] Sets "Text"; an equal text changes nothing.
    void SetText(String text);
    String GetText() const;

    // [ui-thread] Nothing when equal; else re-sizes, repaints and emits the font-changed signal.
    void SetFont(std::optional<unsigned int> fontId);
    std::optional<unsigned int> GetFontId() const { return fontId_; }
    // [ui-thread] The canvas font of the label's font id; null when the canvas has none.
    Font* GetTextFont() const;

    // [ui-thread]
    void SetAutoSize(bool autoSize);
    bool IsAutoSize() const { return autoSize_; }
    // [ui-thread] Sizes the label to its text (only its height with heightOnly), keeping the
    // anchor its alignment gives: the centre for Center, the right edge for Right.
    void AutoSize(bool heightOnly);

    // [ui-thread] Pre-rendered labels draw one cached bitmap instead of their glyphs.
    void SetPreRendered(bool preRendered);
    bool IsPreRendered() const { return preRendered_; }
    // The cached bitmap; null until a pre-rendered label paints a non-empty text.
    const std::shared_ptr<DIBits>& GetSnapshot() const { return snapshot_; }

    // [ui-thread] With a value: the "Background Color" property. Without: no background, while
    // the property keeps its value.
    void SetBackgroundColor(std::optional<uint32_t> color);
    std::optional<uint32_t> GetBackgroundColor() const { return backgroundColor_; }
    std::optional<uint32_t> GetDropShadowColor() const { return dropShadowColor_; }
    bool IsDropShadowEnabled() const { return dropShadowEnabled_; }
    HAlignment GetHAlignment() const { return hAlignment_; }
    const std::optional<String>& GetPaletteColorName() const { return paletteColorName_; }

    // [ui-thread] Width of the text in the label's font at the display scale; 0 without a font.
    int32_t MeasureText(const String& text) const;
    // [ui-thread] The byte index of the character boundary nearest to x (relative to the text's
    // start); nothing for an empty text.
    std::optional<unsigned int> CharIndexAtX(int32_t x) const;
    // [ui-thread] The text when narrower than the width, else its longest start that fits followed
    // by "…"; empty when not even "…" fits. Never cuts inside a character.
    String ElideToWidth(const String& text, int32_t width) const;
    // [ui-thread] The text in its colour as an alpha mask of size x scale pixels; with a shadow
    // colour, over a copy of it at three quarters of the text's alpha (exact at full opacity).
    static std::shared_ptr<DIBits> RenderText(const String& text, Font& font, Size size, uint32_t color,
                                              std::optional<uint32_t> shadowColor, float scale);

    // [ui-thread] Moves the label so that its vertical centre is at y; an odd height puts the
    // extra row below the centre.
    void SetCenterY(int32_t y);

    Signal<>& GetMouseDownSignal() { return mouseDownSignal_; }
    Signal<>& GetDoubleClickSignal() { return doubleClickSignal_; }
    // The point in frame coordinates and the event's flags.
    Signal<Point&, unsigned int>& GetRightMouseDownSignal() { return rightMouseDownSignal_; }
    Signal<>& GetFontChangedSignal() { return fontChangedSignal_; }

    void Paint(DrawContext& dc) override;
    // Not a container to assistive clients, yet the designer looks into its children.
    ControlKind GetControlKind() const override { return ControlKind::kControl; }
    AccessibleRole GetAccessibleRole() const override { return AccessibleRole::kStaticText; }
    String GetAccessibleName() const override { return WithoutSuffix(GetName(), " Label"); }
    String GetAccessibleValueText() const override { return GetText(); }
    bool TakesTypedText() const override { return true; }
    void OnColorChanged() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    void OnPaletteChanged() override;
    void OnDisplayScaleChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;

private:
    void RegisterHAlignmentProperty();
    void OnTextPropertyChanged();
    void OnHAlignmentPropertyChanged();
    void ApplyPaletteColor();
    float DisplayScale() const;
    // The x of content w wide within the label's width, by the alignment.
    int32_t AlignedX(int32_t contentWidth) const;
    void DropSnapshot()
    {
        snapshot_.reset();
        shadowSnapshot_.reset();
    }

    String text_;
    std::optional<unsigned int> fontId_;
    std::optional<String> paletteColorName_;
    bool autoSize_;
    bool preRendered_ = false;
    HAlignment hAlignment_ = HAlignment::Left;
    bool dropShadowEnabled_ = true;
    std::optional<uint32_t> dropShadowColor_;
    std::optional<uint32_t> backgroundColor_;
    std::shared_ptr<DIBits> snapshot_;
    std::shared_ptr<DIBits> shadowSnapshot_;
    Signal<> mouseDownSignal_;
    Signal<> doubleClickSignal_;
    Signal<Point&, unsigned int> rightMouseDownSignal_;
    Signal<> fontChangedSignal_;
};

}  // namespace UI
