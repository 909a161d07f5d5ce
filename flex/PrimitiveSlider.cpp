#include "flex/PrimitiveSlider.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "flex/ControlMixins.h"
#include "ui/core/Window.h"

namespace Brisvel::Primitive {

struct Slider::State {
    float value = 0.0f;
    int fillDirection = Unipolar;
    std::optional<Callbacks> callbacks;
    Point grabOffset;
    bool pressed = false;
    std::weak_ptr<View> focusTarget;
    float sensitivity = 0.4f;
    float length = 50.0f;
    float angle = 0.0f;
    std::optional<DrawnTrack> drawnTrack;
    std::optional<ImageTrack> imageTrack;
    std::optional<DrawnHandle> drawnHandle;
    std::optional<ImageHandle> imageHandle;
};

namespace {

float Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

Point Minus(Point a, Point b)
{
    return Point{a.x - b.x, a.y - b.y};
}

void SetSource(cairo_t* canvas, uint32_t argb)
{
    cairo_set_source_rgba(canvas, (argb >> 16 & 0xFFu) / 255.0, (argb >> 8 & 0xFFu) / 255.0, (argb & 0xFFu) / 255.0,
                          (argb >> 24 & 0xFFu) / 255.0);
}

void Line(cairo_t* canvas, Point from, Point to)
{
    cairo_move_to(canvas, from.x, from.y);
    cairo_line_to(canvas, to.x, to.y);
    cairo_stroke(canvas);
}

// Rotates the canvas by the track angle about a point; screen y points down, so a
// counter-clockwise angle turns by its negative.
void RotateAbout(cairo_t* canvas, float angle, double cx, double cy)
{
    cairo_translate(canvas, cx, cy);
    cairo_rotate(canvas, -static_cast<double>(angle));
    cairo_translate(canvas, -cx, -cy);
}

// A nine-patch stretches over the whole rectangle; any other image keeps the size `natural` and
// is centred in it.
void PlaceImage(DrawContext& context, const Image& image, const View::Rect& rect, float naturalWidth,
                float naturalHeight)
{
    const View::Rect source{0.0f, 0.0f, image.nominalWidth, image.nominalHeight};
    if (image.centerInsets) {
        context.DrawImage(image, source, rect);
        return;
    }
    context.DrawImage(image, source,
                      View::Rect{rect.x + (rect.width - naturalWidth) / 2.0f,
                                 rect.y + (rect.height - naturalHeight) / 2.0f, naturalWidth, naturalHeight});
}

}  // namespace

Slider::Slider(const Rect& frame) : View(frame), state_(std::make_unique<State>())
{
    GetBackingWindow()->SetWantsHoverMoves(true);
    Remeasure();
}

Slider::~Slider() = default;

float Slider::GetValue() const
{
    return state_->value;
}
float Slider::GetLength() const
{
    return state_->length;
}
float Slider::GetAngle() const
{
    return state_->angle;
}
float Slider::GetSensitivity() const
{
    return state_->sensitivity;
}
int Slider::GetFillDirection() const
{
    return state_->fillDirection;
}
bool Slider::IsPressed() const
{
    return state_->pressed;
}
const std::optional<Slider::DrawnTrack>& Slider::GetDrawnTrack() const
{
    return state_->drawnTrack;
}
const std::optional<Slider::ImageTrack>& Slider::GetImageTrack() const
{
    return state_->imageTrack;
}
const std::optional<Slider::DrawnHandle>& Slider::GetDrawnHandle() const
{
    return state_->drawnHandle;
}
const std::optional<Slider::ImageHandle>& Slider::GetImageHandle() const
{
    return state_->imageHandle;
}

void Slider::SetValue(float value)
{
    state_->value = value;
    Invalidate();
}

void Slider::SetLength(float length)
{
    state_->length = length;
    Remeasure();
    Invalidate();
}

void Slider::SetAngle(float radians)
{
    // Written so that a NaN ends at 0 rather than staying in the geometry.
    state_->angle = radians > 0.0f ? std::min(radians, kTwoPi) : 0.0f;
    Remeasure();
    Invalidate();
}

namespace {

// One of the two kinds, or neither: the kind not given is dropped.
template <typename Drawn, typename FromImages, typename Variant>
void StoreEither(const std::optional<Variant>& given, std::optional<Drawn>& drawn, std::optional<FromImages>& images)
{
    drawn.reset();
    images.reset();
    if (!given)
        return;
    if (const Drawn* asDrawn = boost::get<Drawn>(&*given))
        drawn = *asDrawn;
    else
        images = boost::get<FromImages>(*given);
}

}  // namespace

void Slider::SetTrack(const std::optional<Track>& track)
{
    StoreEither(track, state_->drawnTrack, state_->imageTrack);
    Remeasure();
    Invalidate();
}

void Slider::SetHandle(const std::optional<Handle>& handle)
{
    StoreEither(handle, state_->drawnHandle, state_->imageHandle);
    Remeasure();
    Invalidate();
}

void Slider::SetCallbacks(Callbacks callbacks)
{
    state_->callbacks = std::move(callbacks);
}

void Slider::SetSensitivity(float sensitivity)
{
    state_->sensitivity = sensitivity;
}

void Slider::SetFillDirection(int direction)
{
    state_->fillDirection = direction;
}

Slider::TrackGeometry Slider::Geometry() const
{
    const State& state = *state_;
    float radius = 0.0f;
    if (state.drawnHandle)
        radius = state.drawnHandle->size / 2.0f;
    else if (state.imageHandle)
        radius = std::max(state.imageHandle->image.nominalWidth, state.imageHandle->image.nominalHeight) / 2.0f;
    return TrackGeometry{state.length, state.angle, radius};
}

void Slider::Remeasure()
{
    const TrackGeometry g = Geometry();
    intrinsicSize_.width = 2.0f * g.radius + std::fabs(g.length * std::cos(g.angle));
    intrinsicSize_.height = 2.0f * g.radius + std::fabs(g.length * std::sin(g.angle));
    MarkMeasuredNodeDirty(*this);
    if (const std::shared_ptr<View> parent = GetParent().lock())
        parent->SetNeedsLayout();
}

Point Slider::PositionAt(float t) const
{
    const TrackGeometry g = Geometry();
    const float dx = g.length * std::cos(g.angle);
    const float dy = g.length * std::sin(g.angle);
    const float offX = g.angle >= kHalfPi && g.angle < kThreeHalvesPi ? std::fabs(dx) : 0.0f;
    const float offY = g.angle < kPi ? std::fabs(dy) : 0.0f;
    return Point{g.radius + offX + t * dx, g.radius + offY - t * dy};
}

Point Slider::ProjectOntoTrack(Point point) const
{
    const TrackGeometry g = Geometry();
    if (g.angle == 0.0f || g.angle == kPi)
        return Point{point.x, g.radius};
    if (g.angle == kHalfPi || g.angle == kThreeHalvesPi)
        return Point{g.radius, point.y};
    const Point start = PositionAt(0.0f);
    const Point direction = Minus(PositionAt(1.0f), start);
    const float squared = Dot(direction, direction);
    if (squared == 0.0f)
        return start;
    const float t = Dot(Minus(point, start), direction) / squared;
    return Point{start.x + t * direction.x, start.y + t * direction.y};
}

float Slider::ValueAt(Point point) const
{
    const float length = state_->length;
    if (length == 0.0f)
        return std::nanf("");
    const Point start = PositionAt(0.0f);
    return Dot(Minus(point, start), Minus(PositionAt(1.0f), start)) / (length * length);
}

bool Slider::HitTest(Point point)
{
    const float radius = Geometry().radius;
    const Point off = Minus(point, ProjectOntoTrack(point));
    return Dot(off, off) <= radius * radius;
}

void Slider::SetValueFromInteraction(float value)
{
    // Nothing downstream can place a handle or round an index from a NaN.
    if (std::isnan(value))
        return;
    const float clamped = value < 0.0f ? 0.0f : std::min(value, 1.0f);
    if (state_->callbacks) {
        if (state_->callbacks->onValueChanged)
            state_->callbacks->onValueChanged(clamped);
        return;
    }
    SetValue(clamped);
}

void Slider::Reset()
{
    if (state_->callbacks) {
        if (state_->callbacks->onReset)
            state_->callbacks->onReset();
        return;
    }
    SetValue(0.0f);
}

void Slider::FocusTarget()
{
    const std::shared_ptr<View> target = state_->focusTarget.lock();
    if (!target)
        return;
    UI::Window* window = target->GetBackingWindow();
    if (window == nullptr || !window->IsVisible() || !window->IsEnabled() || window->GetFrame() == nullptr)
        return;
    window->RequestFocus();
}

Point Slider::OriginInRoot() const
{
    Point origin;
    const View* at = this;
    std::shared_ptr<View> parent = GetParent().lock();
    while (parent) {
        origin.x += at->GetFrame().x;
        origin.y += at->GetFrame().y;
        at = parent.get();
        parent = parent->GetParent().lock();
    }
    return origin;
}

void Slider::OnMouseDown(MouseCompositeEvent& event)
{
    if ((event.modifiers & ModifierEvent::kAlt) != 0 || event.clickCount == 2) {
        Reset();
        return;
    }
    const Point p = event.location;
    if (state_->callbacks && state_->callbacks->onBeginGesture)
        state_->callbacks->onBeginGesture();
    const Point o = OriginInRoot();
    const Point q = ProjectOntoTrack(Minus(p, o));
    state_->grabOffset = Minus(q, p);
    state_->pressed = true;
    // The pressed colour or picture shows at once, also when the press leaves the value as it is.
    Invalidate();
    SetValueFromInteraction(ValueAt(q));
}

void Slider::OnMouseMove(MouseCompositeEvent& event)
{
    if (!state_->pressed || event.button != MouseEvent::kLeftButton)
        return;
    const Point moved{event.location.x + state_->grabOffset.x, event.location.y + state_->grabOffset.y};
    SetValueFromInteraction(ValueAt(ProjectOntoTrack(moved)));
}

void Slider::OnMouseUp(MouseCompositeEvent&)
{
    state_->pressed = false;
    // Also after a reset click, which began no gesture: the owner's end is harmless then.
    if (state_->callbacks && state_->callbacks->onEndGesture)
        state_->callbacks->onEndGesture();
    Invalidate();
    FocusTarget();
}

void Slider::OnScroll(ScrollCompositeEvent& event)
{
    const uint32_t modifiers = event.modifiers;
    float delta = event.deltaY;
    if ((modifiers & ModifierEvent::kShift) != 0 && std::fabs(event.deltaX) > std::fabs(delta))
        delta = event.deltaX;
    // A notch comes as 120; smaller deltas are those of smooth-scrolling devices.
    float step = (std::fabs(delta) > 60.0f ? delta / 10.0f : delta) * 0.0005f / state_->sensitivity;
    if ((modifiers & ModifierEvent::kShift) != 0)
        step *= 2.0f;
    if ((modifiers & (ModifierEvent::kControl | ModifierEvent::kWindowsKey)) != 0)
        step *= 0.1f;
    SetValueFromInteraction(state_->value + step);
    FocusTarget();
}

void Slider::OnParentWillChange(std::shared_ptr<View>)
{
    state_->focusTarget.reset();
}

void Slider::OnParentChanged()
{
    const std::shared_ptr<View> parent = GetParent().lock();
    if (parent && dynamic_cast<CanFocus*>(parent.get()) != nullptr)
        state_->focusTarget = parent;
}

void Slider::Draw(const Rect& bounds, DrawContext& context)
{
    auto* const quendle = dynamic_cast<Quendle::DrawContext*>(&context);
    if (quendle != nullptr)
        quendle->antiAlias = true;
    const float globalAlpha = quendle != nullptr ? quendle->globalAlpha : 1.0f;
    const State& state = *state_;
    cairo_t* const canvas = context.GetCanvas();

    if (state.drawnTrack && canvas != nullptr) {
        const DrawnTrack& track = *state.drawnTrack;
        cairo_save(canvas);
        cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_line_cap(canvas, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(canvas, track.width);
        const uint32_t trackColor = track.trackColor.ToARGB(globalAlpha);
        const uint32_t fillColor = track.fillColor.ToARGB(globalAlpha);
        if (state.fillDirection == Unipolar) {
            SetSource(canvas, trackColor);
            Line(canvas, PositionAt(0.0f), PositionAt(1.0f));
            SetSource(canvas, fillColor);
            Line(canvas, PositionAt(0.0f), PositionAt(state.value));
        } else if (state.fillDirection == Bipolar) {
            SetSource(canvas, trackColor);
            Line(canvas, PositionAt(0.5f), PositionAt(1.0f));
            Line(canvas, PositionAt(0.5f), PositionAt(0.0f));
            SetSource(canvas, fillColor);
            Line(canvas, PositionAt(0.5f), PositionAt(state.value));
        }
        cairo_restore(canvas);
    }
    if (state.imageTrack && canvas != nullptr)
        DrawTrackImages(canvas, context, bounds);
    if (state.drawnHandle) {
        const DrawnHandle& handle = *state.drawnHandle;
        if (quendle != nullptr)
            quendle->fillColor = state.pressed && handle.pressedColor ? *handle.pressedColor : handle.color;
        const float radius = Geometry().radius;
        const Point at = PositionAt(state.value);
        context.FillOval(Rect{at.x - radius, at.y - radius, 2.0f * radius, 2.0f * radius});
    }
    if (state.imageHandle && canvas != nullptr)
        DrawHandleImage(canvas, context);
}

void Slider::DrawTrackImages(cairo_t* canvas, DrawContext& context, const Rect& bounds) const
{
    const ImageTrack& track = *state_->imageTrack;
    const TrackGeometry g = Geometry();
    const float height = track.background.nominalHeight;
    const Rect rect{g.radius, g.radius, g.length, height};
    const double cx = bounds.x + bounds.width / 2.0;
    const double cy = bounds.y + bounds.height / 2.0;
    cairo_save(canvas);
    cairo_translate(canvas, cx - (g.length / 2.0 + g.radius), cy - (height / 2.0 + g.radius));
    RotateAbout(canvas, g.angle, g.length / 2.0 + g.radius, height / 2.0 + g.radius);
    PlaceImage(context, track.background, rect, track.background.nominalWidth, height);
    cairo_rectangle(canvas, g.radius, g.radius, state_->value * g.length, height);
    cairo_clip(canvas);
    PlaceImage(context, track.fill, rect, track.background.nominalWidth, height);
    cairo_restore(canvas);
}

void Slider::DrawHandleImage(cairo_t* canvas, DrawContext& context) const
{
    const ImageHandle& handle = *state_->imageHandle;
    const Image& image = state_->pressed && handle.pressedImage ? *handle.pressedImage : handle.image;
    const float radius = Geometry().radius;
    const Point at = PositionAt(state_->value);
    cairo_save(canvas);
    cairo_translate(canvas, at.x - radius, at.y - radius);
    RotateAbout(canvas, Geometry().angle, radius, radius);
    context.DrawImage(image, Point{radius - image.nominalWidth / 2.0f, radius - image.nominalHeight / 2.0f});
    cairo_restore(canvas);
}

}  // namespace Brisvel::Primitive
