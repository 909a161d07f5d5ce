#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;

// A filled or outlined, optionally rounded rectangle behind its children, in its "Color" and
// "Alpha" or in a palette entry's colour. It can swallow the clicks and wheel turns over it so
// that the windows behind it never see them. Classes built on it may draw it themselves instead.
class Box : public Window {
public:
    static constexpr int kFilled = 0;
    static constexpr int kOutlined = 1;

    // (dc, rectangle, colour, fill): paints one layer of a box that does not draw plainly.
    using CustomDrawing = std::function<void(DrawContext&, const Rect&, uint32_t, bool)>;

    // [ui-thread] An outline-only argument other than 0 frames the rectangle. A named palette
    // entry that exists gives "Color" and "Alpha", else a set colour gives both; without bounds the
    // box keeps its position at 100 x 100.
    Box(Frame* frame, Window* parent, const String& name, int outlineOnly = kFilled,
        checked_value<unsigned int> color = {}, checked_value<Rect> bounds = {},
        std::optional<String> paletteName = std::nullopt);

    void Paint(DrawContext& dc) override;
    String GetTypeName() const override { return "Box"; }
    void OnColorChanged() override;
    void OnPaletteChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnRightUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheel(const Point& point, float dx, float dy, uint32_t modifiers) override;

    int GetMode() const { return filled_ ? kFilled : kOutlined; }
    bool IsFilled() const { return filled_; }
    // [ui-thread] Filled, or framed when false; repaints.
    void SetFilled(bool filled)
    {
        filled_ = filled;
        InvalidateWhole();
    }
    const std::optional<String>& GetPaletteName() const { return paletteName_; }
    const checked_value<unsigned int>& GetCornerRadius() const { return cornerRadius_; }
    bool BlocksClicks() const { return blockClicks_; }
    bool BlocksWheel() const { return blockWheel_; }

    // [any-thread] Each of R, G and B becomes round(255 (c / 255)^g), g = 1.4 - 0.8 (b + 100) / 200,
    // so -100 darkens and 100 brightens; alpha stays and an unset colour stays unset.
    static checked_value<unsigned int> AdjustBrightness(checked_value<unsigned int> color, float brightness);

protected:
    // For the classes that draw the box themselves: plain drawing off hands the custom colours to
    // the drawing function instead of filling in "Color".
    void SetPlainDrawing(bool plain);
    bool IsPlainDrawing() const { return plainDrawing_; }
    void SetCustomDrawing(CustomDrawing drawing) { customDrawing_ = std::move(drawing); }
    void SetCustomFillColor(checked_value<unsigned int> color) { customFillColor_ = color; }
    void SetCustomBorderColor(checked_value<unsigned int> color) { customBorderColor_ = color; }
    void SetCustomBorderThickness(int thickness) { customBorderThickness_ = thickness; }
    // The custom colours go through AdjustBrightness while a brightness is set.
    void SetBrightness(std::optional<float> brightness) { brightness_ = brightness; }
    // In the parent's coordinates; limits what is painted to a part of the box.
    void SetDrawingArea(checked_value<Rect> area) { drawingArea_ = area; }
    // The rectangle a paint covers, in the box's coordinates.
    Rect GetPaintRect() const;

private:
    void ApplyPaletteColor();
    void OnCornerRadiusChanged();
    void OnBlockMouseClicksChanged();
    void OnBlockMouseWheelChanged();

    checked_value<unsigned int> customFillColor_;
    checked_value<unsigned int> customBorderColor_;
    int customBorderThickness_ = 0;
    CustomDrawing customDrawing_;
    std::optional<float> brightness_;
    bool filled_;
    bool plainDrawing_ = true;
    checked_value<Rect> drawingArea_;
    std::optional<String> paletteName_;
    checked_value<unsigned int> cornerRadius_;
    bool blockClicks_ = false;
    bool blockWheel_ = false;
};

// A one-pixel line from the window's top-left pixel to its bottom-right one, in its "Color" and
// "Alpha" or in a palette entry's colour: a window one pixel high draws a horizontal line, one
// pixel wide a vertical one. It takes no input.
class Line : public Window {
public:
    // [ui-thread] A set colour gives "Color" only, leaving "Alpha"; a named palette entry that
    // exists gives both. Without bounds the line lies at (0, 0), 100 x 100.
    Line(Frame* frame, Window* parent, const String& name, checked_value<Rect> bounds = {},
         checked_value<unsigned int> color = {}, std::optional<String> paletteName = std::nullopt);

    void Paint(DrawContext& dc) override;
    void OnPaletteChanged() override;
    const std::optional<String>& GetPaletteName() const { return paletteName_; }

private:
    void ApplyPaletteColor();

    std::optional<String> paletteName_;
};

}  // namespace UI
