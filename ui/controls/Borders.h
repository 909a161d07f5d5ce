#pragma once

#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "ui/core/Geometry.h"

namespace Util {
class PropertySerializer;
}

namespace UI {

class DrawContext;
class Window;

// The border a code-drawn control paints around itself: not a window but an object its owner
// window keeps and asks to draw into its own draw context, at the owner's alpha. The owner passes
// its palette changes on through OnPaletteChanged.
class Borders {
public:
    // The values are stored in layouts and style sheets by the names of "Border Style".
    enum BorderStyle : int {
        kNone = 0,
        kOutline = 1,
        kShadowFromTop = 2,
        kShadowFromTopLeft = 3,
        kRoundedRect = 4,
        kRoundedRectShadowBottomRight = 5,
    };

    static constexpr const char* kBorderStyleTypeName = "Border Style";

    // [ui-thread] A style outside the table draws nothing; an unset rectangle is (0, 99, 0, 99). A
    // named palette entry that exists replaces the colour. Registers "Border Style" with the owner's
    // canvas when it has none yet.
    Borders(Window* owner, int style, checked_value<unsigned int> color = {}, checked_value<Rect> rect = {},
            std::optional<String> paletteName = std::nullopt);
    Borders(const Borders&) = delete;
    Borders& operator=(const Borders&) = delete;
    virtual ~Borders();

    // [ui-thread] Paints in the owner's coordinates; nothing for an unset colour or kNone.
    virtual void Draw(DrawContext& dc);
    // [ui-thread] Re-reads the named palette entry; the colour stays when the entry is missing.
    virtual void OnPaletteChanged();

    Window* GetOwner() const { return owner_; }
    const Rect& GetRect() const { return rect_; }
    // Owners set the rectangle and style before each draw as their state asks.
    void SetRect(const Rect& rect) { rect_ = rect; }
    const checked_value<unsigned int>& GetColor() const { return color_; }
    void SetColor(checked_value<unsigned int> color) { color_ = color; }
    BorderStyle GetStyle() const { return style_; }
    void SetStyle(BorderStyle style) { style_ = style; }
    const std::optional<String>& GetPaletteName() const { return paletteName_; }

    // The names of "Border Style", in value order.
    static const std::vector<String>& StyleNames();
    // [any-thread] The value whose name equals the text but for ASCII letter case; nothing else.
    static std::optional<BorderStyle> StyleFromText(const String& text);
    // [ui-thread] "Border Style" with its names, read case-insensitively, bindable by key path to
    // a reporter of BorderStyle. A name registered before keeps its first registration.
    static void RegisterBorderStyleType(Util::PropertySerializer& registry);

    // The alpha of a border line of weight w (0 to 255) for colour alpha a and owner alpha o.
    static uint8_t LineAlpha(uint8_t colorAlpha, uint8_t ownerAlpha, int weight);

private:
    void ReadPaletteColor();

    Window* owner_;
    Rect rect_;
    checked_value<unsigned int> color_;
    BorderStyle style_;
    std::optional<String> paletteName_;
};

}  // namespace UI
