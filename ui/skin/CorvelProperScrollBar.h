#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/controls/ScrollBar.h"

namespace UI {

struct DIBits;

// The product's scroll bar: 16 pixels thick, a 16-pixel arrow button at each end with an image
// arrow in the palette's arrow colour, and a handle with three grip lines, all in the palette's
// scroll-bar colours ("Handle Color" and "Track Color" override two of them).
class CorvelProperScrollBar : public ScrollBar {
public:
    static constexpr int32_t kThickness = 16;
    static constexpr int32_t kMinimumHandleLength = 9;
    static constexpr const char* kHandleColor = "Handle Color";
    static constexpr const char* kTrackColor = "Track Color";

    // [ui-thread]
    CorvelProperScrollBar(Frame* frame, Window* parent, const String& name, Orientation orientation);
    ~CorvelProperScrollBar() override;

    // The archive paths of the two arrows: up and down, or left and right.
    static String ArrowImagePath(Orientation orientation, bool second);

    Rect GetDecreaseButtonRect() const override;
    Rect GetIncreaseButtonRect() const override;
    Rect GetTrackRect() const override;
    int32_t GetMinimumThumbLength(int32_t, int32_t, double) const override { return kMinimumHandleLength; }

    void Paint(DrawContext& dc) override;
    // [ui-thread] Reads the four colours, except a handle or track colour given through its
    // property, and recolours the bar's own copies of the arrows.
    void OnPaletteChanged() override;

    // What the bar paints with: an override where a subclass set one, else the plain colour.
    uint32_t GetFillColor() const { return fillOverride.value_or(fill_); }
    uint32_t GetArrowColor() const { return arrowOverride.value_or(arrow_); }
    uint32_t GetOutlineColor() const { return outlineOverride.value_or(outline_); }
    uint32_t GetTrackColor() const { return trackOverride.value_or(track_); }
    // The bar's arrow bitmaps: private copies, never the image cache's.
    const std::shared_ptr<DIBits>& GetArrowBits(bool second) const { return second ? secondArrow_ : firstArrow_; }

    // [ui-thread] Colour overrides for views that fix a bar's look whatever the style says; each
    // repaints the bar, and the arrow colour also recolours the arrows.
    void SetFillColorOverride(std::optional<uint32_t> color);
    void SetArrowColorOverride(std::optional<uint32_t> color);
    void SetOutlineColorOverride(std::optional<uint32_t> color);
    void SetTrackColorOverride(std::optional<uint32_t> color);

protected:
    std::optional<uint32_t> fillOverride;
    std::optional<uint32_t> arrowOverride;
    std::optional<uint32_t> outlineOverride;
    std::optional<uint32_t> trackOverride;

private:
    // The colour's alpha scaled by the window's effective alpha, rounded to nearest.
    uint8_t AlphaOf(uint32_t color) const;

    uint32_t fill_ = 0;
    uint32_t arrow_ = 0;
    uint32_t outline_ = 0;
    uint32_t track_ = 0;
    // "Handle Color" and "Track Color" once a style class, a layout or code set them; until then
    // the two follow the palette.
    std::optional<uint32_t> givenFill_;
    std::optional<uint32_t> givenTrack_;
    std::shared_ptr<DIBits> firstArrow_;
    std::shared_ptr<DIBits> secondArrow_;
};

}  // namespace UI
