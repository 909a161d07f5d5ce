#pragma once

#include <memory>
#include <utility>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/Slider.h"
#include "ui/core/Geometry.h"

namespace UI {

class Image;

// The I/O panel's gain fader: a classic slider whose handle is a bitmap, drawn over a track that
// the window behind it paints. The position is in pixels, 0 with the handle's bottom row on the
// slider's bottom row and the range with its top row on row 0; the panel maps it to decibels.
// A Shift press asks for the value before the last change, a middle press or a double press for
// the default. [ui-thread] throughout.
class IOSlider : public Slider {
public:
    static constexpr const char* kHandleImage = "UI/png/Hardware_IOSlider.png";
    static constexpr const char* kGainMatchHandleImage = "UI/png/Hardware_IOSlider_GainMatch.png";

    // [ui-thread] Vertical; its readout stays hidden, the panel shows the gain elsewhere.
    IOSlider(Frame* frame, Window* parent, const String& name);
    ~IOSlider() override;

    // A press with Shift, or a double press with it: the panel restores the previous gain.
    Signal<> ShiftPressed;
    // A middle press, or a double press without Shift: the panel resets the gain.
    Signal<> SecondaryPressed;
    // A gain in dB that a caller hands the slider's owner.
    Signal<float> ValueChanged;

    // [ui-thread] Loads the handle; a vertical slider narrower than the handle widens to it (a
    // horizontal one lower than it grows to its height). The range follows at once.
    void SetHandleImage(const String& name);
    // [ui-thread] -100 .. 100, 0 unchanged; a new brightness decodes the handle again at the next
    // paint. Repaints in every case.
    void SetHandleBrightness(float brightness);
    // The decibels the ends of the track stand for.
    void SetScaleRange(float low, float high) { scaleRange_ = {low, high}; }
    std::pair<float, float> GetScaleRange() const { return scaleRange_; }

    const String& GetHandleImageName() const { return handleImageName_; }
    const std::shared_ptr<Image>& GetHandleImage() const { return handleImage_; }
    const Rect& GetImageRect() const { return imageRect_; }
    // The handle as the last paint or layout placed it, in slider coordinates.
    const Rect& GetHandleImageRect() const { return handleRect_; }
    float GetWheelRemainder() const { return wheelRemainder_; }
    const Point& GetLastMousePoint() const { return lastPoint_; }

    String GetTypeName() const override { return "IOSlider"; }
    void Paint(DrawContext& dc) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;
    void UpdatePositionRange() override;
    void GetHandleExtents(int& before, int& after) const override;
    int PositionFromPoint(const Point& point, bool clamp) const override;
    void PlaceReadoutVertical() override {}
    void PlaceReadoutHorizontal() override {}

private:
    // Half the handle along the track, rounded down.
    int HandleHalfExtent() const;
    void PlaceHandle();

    Rect handleRect_;
    Rect imageRect_;
    std::shared_ptr<Image> handleImage_;
    String handleImageName_;
    Point lastPoint_;
    float wheelRemainder_ = 0.0f;
    std::pair<float, float> scaleRange_{-20.0f, 10.0f};
};

}  // namespace UI
