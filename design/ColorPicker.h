#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class Box;
class Canvas;
class RGBASlider;
class SimplePushButton;
class Text;

namespace Native {
class HostWindow;
}

// The design tools' colour chooser, as far as the palette editor needs it: a preview of the
// current colour with its text, one slider per channel (red, green, blue, alpha), a row of swatch
// colours to click, and "Accept" and "Cancel". Every change the user makes is reported at once on
// colorChanged; the owner decides what the two buttons mean. UI thread only.
class ColorPicker : public Window {
public:
    // (colour, count): the picker shows the colours in this order and ignores the counts.
    using Swatches = std::vector<std::pair<uint32_t, int>>;

    static constexpr int32_t kWidth = 340;
    static constexpr int32_t kHeight = 200;
    static constexpr int32_t kSwatchSize = 14;
    static constexpr int32_t kSwatchesPerRow = 20;
    static constexpr int32_t kSwatchRows = 3;

    // [ui-thread]
    ColorPicker(Frame* frame, Window* parent, const Swatches& swatches);

    // [ui-thread] Builds a hidden "ColorPicker Host Window" titled "Choose Color" whose frame's
    // root "ColorPicker Frame" holds the picker. Accept, Cancel and a close request of the window
    // hide it (a close request does not destroy it). The outputs stay null when no host window
    // can be made.
    static void ShowInHostWindow(Canvas* canvas, const Swatches& swatches, std::unique_ptr<Native::HostWindow>& host,
                                 ColorPicker*& picker);

    // [any-thread] The colour of the screen pixel, opaque; opaque black where it cannot be read.
    static uint32_t ReadScreenPixel(const Point& screen);

    // [ui-thread] Makes the colour current without emitting colorChanged.
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return color_; }
    const Swatches& GetSwatches() const { return swatches_; }
    RGBASlider* GetChannelSlider(int channel) const { return sliders_[static_cast<size_t>(channel)]; }
    // The swatch's rectangle in the picker; empty for an index past the shown swatches.
    Rect GetSwatchRect(size_t index) const;

    Signal<uint32_t> colorChanged;
    Signal<> accepted;
    Signal<> rejected;

    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    String GetTypeName() const override { return "ColorPicker"; }

private:
    // The user's change: shown, then reported.
    void ChangeColor(uint32_t color);
    void ShowColor();

    Swatches swatches_;
    uint32_t color_ = 0xFF000000u;
    std::array<RGBASlider*, 4> sliders_{};
    Box* preview_ = nullptr;
    Text* colorText_ = nullptr;
    SimplePushButton* accept_ = nullptr;
    SimplePushButton* cancel_ = nullptr;
};

}  // namespace UI
