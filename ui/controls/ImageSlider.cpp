#include "ui/controls/ImageSlider.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "controller/PropertySerializer.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/EnumPropertyType.h"
#include "ui/controls/SliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

// An image's extent along the track; 0 without an image (a missing file reads -1 x -1).
int32_t ExtentAlong(const std::shared_ptr<Image>& image, bool vertical)
{
    if (!image)
        return 0;
    const Size size = image->GetSize1x();
    return std::max(vertical ? size.height : size.width, 0);
}

}  // namespace

bool ImageSlider::RegisterTrackFillModeType(Util::PropertySerializer& registry)
{
    return RegisterCaselessEnumType<TrackFillMode>(registry, kTrackFillModeTypeName,
                                                   {String("Unipolar"), String("Bipolar")});
}

ImageSlider::ImageSlider(Frame* frame, Window* parent, const String& name) : Slider(frame, parent, name, 0)
{
    if (Canvas* const canvas = GetCanvas()) {
        RegisterSliderGroupTypes(canvas->GetPropertyTypeRegistry());
        RegisterTrackFillModeType(canvas->GetPropertyTypeRegistry());
    }
    // Each listener runs on later changes only: the constructor loads no image.
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddTypedProperty(kOrientation, kOrientationTypeName, kHorizontal), [this] {
        SetOrientation(static_cast<int>(GetTypedProperty<Orientation>(kOrientation).value_or(kHorizontal)));
        Hook();
        RestoreLayoutSize();
        Layout();
        UpdateHandleLength();
    });
    connect(AddStringProperty(kHandleImage, "Image", String("")), [this] {
        handle_ = LoadImageProperty(kHandleImage);
        UpdateHandleLength();
        InvalidateWhole();
    });
    connect(AddStringProperty(kDisabledHandleImage, "Image", String("")), [this] {
        disabledHandle_ = LoadImageProperty(kDisabledHandleImage);
        InvalidateWhole();
    });
    connect(AddUIntProperty(kHandleCenterOffset, "UInt", 0), [this] {
        centreOffset_ = GetUIntProperty(kHandleCenterOffset).value_or(0);
        InvalidateWhole();
    });
    connect(AddStringProperty(kTrackImage, "Image", String("")), [this] {
        track_ = LoadImageProperty(kTrackImage);
        InvalidateWhole();
    });
    connect(AddStringProperty(kTrackFillImage, "Image", String("")), [this] {
        fill_ = LoadImageProperty(kTrackFillImage);
        ApplyFillTint();
        InvalidateWhole();
    });
    connect(AddTypedProperty(kTrackFillMode, kTrackFillModeTypeName, TrackFillMode::Unipolar), [this] {
        fillMode_ = GetTypedProperty<TrackFillMode>(kTrackFillMode).value_or(TrackFillMode::Unipolar);
        InvalidateWhole();
    });
    connect(AddTypedProperty(kTrackOffset, "Point", Point(0, 0)), [this] {
        trackOffset_ = GetTypedProperty<Point>(kTrackOffset).value_or(Point(0, 0));
        InvalidateWhole();
    });
    connect(AddCheckedUIntProperty(kTrackFillColor, "Checked Color", checked_value<unsigned int>()), [this] {
        fillColor_ = GetCheckedUIntProperty(kTrackFillColor).value_or(checked_value<unsigned int>());
        // Clearing the colour keeps a tint already applied.
        ApplyFillTint();
        InvalidateWhole();
    });
    connect(AddUIntProperty(kReadoutFixedWidth, "UInt", kReadoutWidth), [this] {
        if (Text* readout = GetReadout())
            readout->SetWidth(static_cast<int32_t>(GetUIntProperty(kReadoutFixedWidth).value_or(kReadoutWidth)));
    });
    connect(AddBoolProperty(kOnlyHandleIsClickable, "Bool", false),
            [this] { onlyHandleClickable_ = GetBoolProperty(kOnlyHandleIsClickable).value_or(false); });
    connect(AddBoolProperty(kDrawTrackFillWhenDisabled, "Bool", false), [this] {
        drawFillWhenDisabled_ = GetBoolProperty(kDrawTrackFillWhenDisabled).value_or(false);
        InvalidateWhole();
    });

    UpdateHandleLength();
    SetDesignerMode(0);
    if (Text* readout = GetReadout()) {
        readout->SetEnabled(true);
        readout->GetDoubleClickSignal().Connect(*this, [this] { OnReadoutDoubleClicked(); });
        readout->SetDesignerMode(0);
        readout->SetAutoSize(false);
        readout->SetWidth(kReadoutWidth);
        readout->DisableSavePosition();
        readout->DisableSaveSize();
    }
}

ImageSlider::~ImageSlider()
{
    handle_.reset();
    disabledHandle_.reset();
    track_.reset();
    fill_.reset();
}

std::shared_ptr<Image> ImageSlider::LoadImageProperty(const char* property) const
{
    const String path = GetStringProperty(property).value_or(String(""));
    return path.IsEmpty() ? nullptr : Image::Create(path);
}

void ImageSlider::ApplyFillTint()
{
    if (fill_ && fillColor_.IsValid())
        fill_->SetTintColor(fillColor_.Get());
}

void ImageSlider::UpdateHandleLength()
{
    SetHandleLength(static_cast<unsigned int>(ExtentAlong(handle_, IsVertical())));
    UpdatePositionRange();
}

int32_t ImageSlider::HandleOffset() const
{
    const unsigned int range = GetRange();
    if (range == 0)
        return 0;
    const float f = static_cast<float>(GetPosition()) / static_cast<float>(range);
    if (IsVertical())
        return static_cast<int32_t>(static_cast<float>(GetHeight() - ExtentAlong(handle_, true)) * (1.0f - f));
    return static_cast<int32_t>(static_cast<float>(GetWidth() - ExtentAlong(handle_, false)) * f);
}

std::optional<ImageSlider::FillPart> ImageSlider::GetTrackFillPart() const
{
    if (!fill_)
        return std::nullopt;
    const Size size = fill_->GetSize1x();
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    const bool vertical = IsVertical();
    const int32_t extent = vertical ? size.height : size.width;
    const auto t = static_cast<uint32_t>(vertical ? trackOffset_.y : trackOffset_.x);
    const uint32_t c = centreOffset_;
    const auto o = static_cast<uint32_t>(HandleOffset());
    // The grab point in fill coordinates; unsigned, as a track offset beyond the grab offset does
    // not shift it.
    const int32_t e = std::clamp<int64_t>(t <= c ? int64_t{o} + c - t : int64_t{o}, 0, extent - 1);
    // [from, to] along the axis, and where `from` lands relative to the track offset.
    int32_t from = 0;
    int32_t to = 0;
    switch (fillMode_) {
    case TrackFillMode::Unipolar:
        from = vertical ? e : 0;
        to = vertical ? extent - 1 : e;
        break;
    case TrackFillMode::Bipolar: {
        const int32_t h = extent / 2;
        if (uint64_t{o} + c > uint64_t{t} + static_cast<uint32_t>(h)) {
            from = h;
            to = e;
        } else {
            from = e;
            to = h;
        }
        break;
    }
    default:
        return std::nullopt;
    }
    if (to < from)
        return std::nullopt;
    FillPart part;
    if (vertical) {
        part.source = Rect(0, size.width - 1, from, to);
        part.at = Point(trackOffset_.x, trackOffset_.y + from);
    } else {
        part.source = Rect(from, to, 0, size.height - 1);
        part.at = Point(trackOffset_.x + from, trackOffset_.y);
    }
    return part;
}

void ImageSlider::Paint(DrawContext& dc)
{
    Window::Paint(dc);
    if (track_)
        dc.DrawImage(*track_, trackOffset_, 255);
    if (fill_ && (IsEnabled() || drawFillWhenDisabled_)) {
        if (const std::optional<FillPart> part = GetTrackFillPart())
            dc.DrawImagePart(*fill_, part->source, part->at, GetEffectiveAlpha());
    }
    const std::shared_ptr<Image>& face = !IsEnabled() && disabledHandle_ ? disabledHandle_ : handle_;
    if (face) {
        const int32_t offset = HandleOffset();
        dc.DrawImage(*face, IsVertical() ? Point(0, offset) : Point(offset, 0), 255);
    }
}

void ImageSlider::OnEnabledChanged(bool enabled)
{
    // The slider itself keeps its alpha: the disabled handle and the hidden fill show the state.
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    readout->SetEnabled(enabled);
    readout->SetSubtreeAlpha(enabled ? 255 : kDisabledReadoutAlpha);
    InvalidateWhole();
}

bool ImageSlider::OnLeftDown(const Point& point, uint32_t modifiers)
{
    if (IsOnlyHandleClickable() && !HitsHandle(point))
        return false;
    if (GetPassShiftClicks() && ((modifiers & FrameCodes::kShift) != 0 || Native::IsShiftDown()))
        return false;
    return HandlePress(point);
}

bool ImageSlider::OnLeftDoubleClick(const Point& point, uint32_t modifiers)
{
    if (IsOnlyHandleClickable() && !HitsHandle(point))
        return false;
    return Slider::OnLeftDoubleClick(point, modifiers);
}

void ImageSlider::GetHandleExtents(int& before, int& after) const
{
    before = static_cast<int>(centreOffset_);
    after = static_cast<int>(centreOffset_);
}

int ImageSlider::PositionFromPoint(const Point& point, bool clamp) const
{
    // The point under the mouse is the handle's grab point: "Handle Center Offset" pixels into the
    // handle image from its left edge, or from its top edge on a vertical slider.
    const Rect track = GetTrackRect();
    const int64_t c = centreOffset_;
    const int64_t q = IsVertical() ? int64_t{track.y2} + 1 - point.y - (int64_t{GetHandleLength()} - c)
                                   : int64_t{point.x} - track.x1 - c;
    if (clamp)
        return static_cast<int>(std::clamp<int64_t>(q, 0, GetRange()));
    return static_cast<int>(std::clamp<int64_t>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ImageSlider::GetInlineEditPlacement(int& width, Point& centre) const
{
    width = kReadoutWidth;
    const Text* const readout = GetReadout();
    if (readout == nullptr) {
        centre = Point(0, 0);
        return;
    }
    const Point at = readout->GetFramePosition() - GetFramePosition();
    centre = Point(at.x + readout->GetWidth() / 2, at.y + readout->GetHeight() / 2);
}

void ImageSlider::PlaceReadoutVertical()
{
    Text* const readout = GetReadout();
    if (readout == nullptr)
        return;
    const Rect box = GetVerticalReadoutRect();
    const int32_t rw = readout->GetWidth();
    const int32_t rh = readout->GetHeight();
    Point at = GetFramePosition() +
               Point(box.x1 + ((box.x2 - box.x1 + 1) - rw) / 2, box.y1 + ((box.y2 - box.y1 + 1) - rh) / 2);
    if (const Window* parent = readout->GetParent())
        at = at - parent->GetFramePosition();
    readout->SetBounds(at.x, at.y, rw, rh);
}

void ImageSlider::OnReadoutDoubleClicked()
{
    const Rect box = IsVertical() ? GetVerticalReadoutRect() : GetHorizontalReadoutRect();
    Slider::OnLeftDoubleClick(Point(box.x1 + (box.x2 - box.x1 + 1) / 2, box.y1 + (box.y2 - box.y1 + 1) / 2), 0);
}

}  // namespace UI
