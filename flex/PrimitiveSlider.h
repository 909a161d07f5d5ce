#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <boost/variant.hpp>

#include "flex/Color.h"
#include "flex/DrawContext.h"
#include "flex/EventListeners.h"
#include "flex/Image.h"
#include "flex/SkiaDrawContext.h"
#include "flex/View.h"
#include "flex/ViewListeners.h"
#include "flex/YogaLeaf.h"

namespace Brisvel::Primitive {

// A straight track of some length at any angle with a handle at a normalised value (0 at the
// track's start, 1 at its end), drawn as lines and a circle or with images, with an optional fill
// from the start or from the middle to the handle. It knows no parameter: drags, clicks, double
// clicks and wheel turns become calls of the owner's callbacks, and without callbacks it keeps the
// value itself. Its size is the box around the rotated track and the handle.
class Slider : public View,
               public ViewHierarchyListener,
               public MouseListener,
               public ScrollListener,
               public HasIntrinsicSize<Slider>,
               public DrawsWithSkia {
public:
    struct DrawnTrack {
        Color trackColor;
        Color fillColor;
        float width = 0.0f;
    };
    struct ImageTrack {
        Image background;
        Image fill;
    };
    struct DrawnHandle {
        Color color;
        std::optional<Color> pressedColor;
        // The circle's diameter.
        float size = 0.0f;
    };
    struct ImageHandle {
        Image image;
        std::optional<Image> pressedImage;
    };
    using Track = boost::variant<DrawnTrack, ImageTrack>;
    using Handle = boost::variant<DrawnHandle, ImageHandle>;

    struct Callbacks {
        std::function<void()> onBeginGesture;
        std::function<void(float)> onValueChanged;
        std::function<void()> onReset;
        std::function<void()> onEndGesture;
    };

    enum FillDirection : int { Unipolar = 0, Bipolar = 1 };

    // (length, angle, handle radius)
    struct TrackGeometry {
        float length = 0.0f;
        float angle = 0.0f;
        float radius = 0.0f;
    };

    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kHalfPi = 1.5707964f;
    static constexpr float kPi = 3.1415927f;
    static constexpr float kThreeHalvesPi = 4.712389f;

    // [ui-thread] Length 50, angle 0, no track, no handle, wheel sensitivity 0.4; the backing window
    // hears the pointer's moves while no button is down.
    explicit Slider(const Rect& frame);
    ~Slider() override;

    // [ui-thread] Track, then fill, then handle.
    void Draw(const Rect& bounds, DrawContext& context) override;

    // [ui-thread] Not clamped: a value outside 0..1 draws the handle beyond the track's ends.
    void SetValue(float value);
    // [ui-thread] Each of these re-measures and repaints.
    void SetLength(float length);
    // Clamped to 0..2π.
    void SetAngle(float radians);
    void SetTrack(const std::optional<Track>& track);
    void SetHandle(const std::optional<Handle>& handle);
    // [ui-thread] Once installed, interactions only call them and never store a value here.
    void SetCallbacks(Callbacks callbacks);
    void SetSensitivity(float sensitivity);
    void SetFillDirection(int direction);

    float GetValue() const;
    float GetLength() const;
    float GetAngle() const;
    float GetSensitivity() const;
    int GetFillDirection() const;
    bool IsPressed() const;
    const std::optional<DrawnTrack>& GetDrawnTrack() const;
    const std::optional<ImageTrack>& GetImageTrack() const;
    const std::optional<DrawnHandle>& GetDrawnHandle() const;
    const std::optional<ImageHandle>& GetImageHandle() const;

    TrackGeometry Geometry() const;
    // The track's point at fraction t, in the view's coordinates.
    Point PositionAt(float t) const;
    // The foot of the perpendicular from the point to the track's line.
    Point ProjectOntoTrack(Point point) const;
    // The fraction of a point on the track's line, not clamped; not a number for a track of
    // length 0, which has no direction.
    float ValueAt(Point point) const;

    // [ui-thread] Within the handle's radius of the track's line, beyond its ends too.
    bool HitTest(Point point) override;
    // [ui-thread] Alt or a double click resets; otherwise a gesture begins and the handle jumps
    // to the projected point.
    void OnMouseDown(MouseCompositeEvent& event) override;
    void OnMouseUp(MouseCompositeEvent& event) override;
    void OnMouseMove(MouseCompositeEvent& event) override;
    // [ui-thread] A step without a gesture: Shift coarser, Control or the Windows key finer.
    void OnScroll(ScrollCompositeEvent& event) override;

    void OnParentWillChange(std::shared_ptr<View> parent) override;
    void OnParentChanged() override;

private:
    struct State;

    void Remeasure();
    // Clamped to 0..1; a value that is not a number is dropped.
    void SetValueFromInteraction(float value);
    void Reset();
    void FocusTarget();
    // Where the view's origin lies among its ancestors' frames.
    Point OriginInRoot() const;
    void DrawTrackImages(cairo_t* canvas, DrawContext& context, const Rect& bounds) const;
    void DrawHandleImage(cairo_t* canvas, DrawContext& context) const;

    std::unique_ptr<State> state_;
};

}  // namespace Brisvel::Primitive
