#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "ui/controls/Slider.h"

namespace Util {
class PropertySerializer;
}

namespace UI {

class DrawContext;
class Image;

// A slider drawn wholly from images: a track, a fill that shows the value (from the track's start,
// or from its middle for bipolar values) and a handle, with an optional handle image for the
// disabled state. The handle's grab point lies "Handle Center Offset" pixels into the handle
// image, and the mouse holds the handle there. With "Only Handle Is Clickable" a press beside the
// handle falls through. The readout is the base slider's, 36 pixels wide; double-clicking it edits
// the value in place. No image is loaded until its property is set.
class ImageSlider : public Slider {
public:
    enum class TrackFillMode : int { Unipolar = 0, Bipolar = 1 };

    static constexpr const char* kTrackFillModeTypeName = "Track Fill Mode";
    static constexpr const char* kOrientation = "Orientation";
    static constexpr const char* kHandleImage = "Handle Image";
    static constexpr const char* kDisabledHandleImage = "Disabled Handle Image";
    static constexpr const char* kHandleCenterOffset = "Handle Center Offset";
    static constexpr const char* kTrackImage = "Track Image";
    static constexpr const char* kTrackFillImage = "Track Fill Image";
    static constexpr const char* kTrackFillMode = "Track Fill Mode";
    static constexpr const char* kTrackOffset = "Track Offset";
    static constexpr const char* kTrackFillColor = "Track Fill Color";
    static constexpr const char* kReadoutFixedWidth = "Readout Fixed Width";
    static constexpr const char* kOnlyHandleIsClickable = "Only Handle Is Clickable";
    static constexpr const char* kDrawTrackFillWhenDisabled = "Draw Track Fill When Disabled";
    static constexpr int32_t kReadoutWidth = 36;
    static constexpr uint8_t kDisabledReadoutAlpha = 90;

    // [ui-thread]
    ImageSlider(Frame* frame, Window* parent, const String& name);
    ~ImageSlider() override;

    // [ui-thread] "Unipolar" and "Bipolar", read without regard to ASCII case; false when the
    // registry knows the type already.
    static bool RegisterTrackFillModeType(Util::PropertySerializer& registry);

    // [ui-thread] The handle length becomes the handle image's extent along the track (0
    // without one), and the position range follows.
    void UpdateHandleLength();
    // Where the handle image is drawn along the track: 0 at the left (horizontal) or the top
    // (vertical) when the slider is no longer than its handle.
    int32_t HandleOffset() const;
    // [ui-thread] Opens the inline value entry as a double click at the readout's centre would.
    void OnReadoutDoubleClicked();

    const std::shared_ptr<Image>& GetHandleImage() const { return handle_; }
    const std::shared_ptr<Image>& GetDisabledHandleImage() const { return disabledHandle_; }
    const std::shared_ptr<Image>& GetTrackImage() const { return track_; }
    const std::shared_ptr<Image>& GetTrackFillImage() const { return fill_; }
    TrackFillMode GetTrackFillMode() const { return fillMode_; }
    unsigned int GetHandleCenterOffset() const { return centreOffset_; }
    const Point& GetTrackOffset() const { return trackOffset_; }
    // The source rectangle and destination of the fill for the current state; none when no fill
    // is drawn.
    struct FillPart {
        Rect source;
        Point at;
    };
    std::optional<FillPart> GetTrackFillPart() const;

    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    // The group's orientation turns the slider through this hook: the handle length follows.
    void Hook() override { UpdateHandleLength(); }
    void GetHandleExtents(int& before, int& after) const override;
    int PositionFromPoint(const Point& point, bool clamp) const override;
    void GetInlineEditPlacement(int& width, Point& centre) const override;
    void PlaceReadoutVertical() override;
    // Not dimmed when disabled, in a group either: the disabled handle and the hidden fill show it.
    uint8_t GetDisabledAlpha() const override { return 255; }

private:
    std::shared_ptr<Image> LoadImageProperty(const char* property) const;
    bool IsOnlyHandleClickable() const { return onlyHandleClickable_.value_or(false); }
    void ApplyFillTint();

    std::shared_ptr<Image> handle_;
    std::shared_ptr<Image> disabledHandle_;
    std::shared_ptr<Image> track_;
    std::shared_ptr<Image> fill_;
    Point trackOffset_{0, 0};
    unsigned int centreOffset_ = 0;
    TrackFillMode fillMode_ = TrackFillMode::Unipolar;
    checked_value<unsigned int> fillColor_;
    std::optional<bool> onlyHandleClickable_;
    bool drawFillWhenDisabled_ = false;
};

}  // namespace UI
