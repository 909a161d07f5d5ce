/*
 * Feeds the base dynamics curve with zoom ranges, labels, images and colours, and turns mouse
 * input into joint selection and knee changes. The constructor makes the zoom buttons and
 * properties, Setup applies the starting zoom, and OnLayoutLoaded makes the knee handles and zoom
 * background, so other methods test those three for null. selectedJoint_ counts only while
 * jointSelected_ is true, and kneeDragJoint_ only while kneeDragActive_ is. Presses, drags, wheel
 * turns and zoom changes place the handles through SelectJoint, which derives them from the
 * joint's bounds and knee value. OnMouseEnter shows the hover controls; OnMouseLeave and disabling
 * hide them through EndHover.
 */
#include "views/modules/PelluxDynamicsCurveBase.h"

#include <cmath>
#include <utility>

#include "controller/ParamTypes.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/PixmapButton.h"
#include "ui/core/FrameCodes.h"
#include "ui/core/FrameInput.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

// One zoom step: the low end in dB, used for both axes, and the label texts running from that end
// up to 0.
struct ZoomLevel {
    float minimum;
    const char* labels[PelluxDynamicsCurveBase::kScaleLabelCount];
};

// Indexed by zoom number, so the order of rows is the order of zooming in. Labels are a quarter of
// the range apart: row 2 starts at -64 and steps by 16. A row fewer than kZoomLevelCount would
// still compile and leave null label pointers.
constexpr ZoomLevel kZoomLevels[PelluxDynamicsCurveBase::kZoomLevelCount] = {
    {-128.0f, {"-128", "-96", "-64", "-32", "0"}}, {-96.0f, {"-96", "-72", "-48", "-24", "0"}},
    {-64.0f, {"-64", "-48", "-32", "-16", "0"}},   {-32.0f, {"-32", "-24", "-16", "-8", "0"}},
    {-16.0f, {"-16", "-12", "-8", "-4", "0"}},     {-8.0f, {"-8", "-6", "-4", "-2", "0"}},
};
// Label places along an axis, one for each text in a ZoomLevel row. The outer two are pulled in to
// 0.03 and 0.97 instead of 0 and 1, which keeps them off the very ends.
constexpr float kLabelPositions[PelluxDynamicsCurveBase::kScaleLabelCount] = {0.03f, 0.25f, 0.5f, 0.75f, 0.97f};

constexpr const char* kImagePath = "UI/png/Panel/Dynamics/DynamicsCurve/";

String CurveImage(const char* file)
{
    return String(kImagePath) + String(file);
}

// An empty path gives a null image without asking Image::Create, so a zoom image property may be
// left blank.
std::shared_ptr<Image> LoadImage(const String& path)
{
    return path.IsEmpty() ? nullptr : Image::Create(path);
}

}  // namespace

PelluxDynamicsCurveBase::PelluxDynamicsCurveBase(Frame* frame, Window* parent, const String& name)
    : DynamicsCurveBase(frame, parent, name)
{
    curveFillColor_ = kDefaultCurveFillColor;
    // The OR forces the alpha byte to opaque. With no palette entry the result is 0xFF000000,
    // opaque black.
    curveLineColor_ = GetPaletteColor("SliderReadoutColor").value_or(0) | 0xFF000000u;
    // The flag is kept beside the colour because no colour value by itself could mean that none
    // was given.
    if (const std::optional<uint32_t> disabled = GetPaletteColor("DisabledButtonColor")) {
        disabledLineColor_ = *disabled;
        hasDisabledLineColor_ = true;
    }
    gridLinesShown_ = false;
    scaleTextsShown_ = true;
    scaleTextsInside_ = true;
    // The new zoom number is ignored, as the handler works from the current selection and bounds.
    ZoomChanged.Connect(*this, [this](unsigned int) { OnZoomChanged(); });

    // The buttons have to exist before the zoom image properties below, whose change handlers call
    // SetImages on them.
    zoomInButton_ = new PixmapButton(frame, this, "Zoom In Button");
    zoomInButton_->GetClickedSignal().Connect(*this, [this] { StepZoom(true); });
    zoomOutButton_ = new PixmapButton(frame, this, "Zoom Out Button");
    zoomOutButton_->GetClickedSignal().Connect(*this, [this] { StepZoom(false); });

    // Connects effect to the change signal of a property just added; without a signal the property
    // simply has no handler. Connecting does not run effect, so callers that need a starting value
    // read it themselves.
    const auto on = [this](const PropertyHandle& added, auto effect) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, std::move(effect));
    };
    // Registers an image path property and mirrors it into member. A null member means the path is
    // read by name when needed. The handler keeps the property pointer after this call, so the
    // name must be a literal or another string that lives as long as the program. A change only
    // updates the stored path; bitmaps take it at the next refresh or layout load.
    const auto image = [this, &on](const char* property, const String& path, String* member) {
        on(AddStringProperty(property, "Image", path), [this, property, member] {
            if (member != nullptr)
                *member = GetStringProperty(property).value_or(String());
        });
        if (member != nullptr)
            *member = GetStringProperty(property).value_or(String());
    };
    image(kJointDefaultImage, CurveImage("dyn_small_node_band_1.png"), &jointDefaultImage_);
    // Not mirrored, because JointDefaultImage looks it up by name according to the enabled state.
    image(kJointDefaultDisabledImage, CurveImage("dyn_small_node_disabled.png"), nullptr);
    image(kDefaultNodeAvailableImage, CurveImage("dyn_curve_node_blank_band_1_available.png"), nullptr);
    image(kDefaultNodeSelectedImage, CurveImage("dyn_curve_node_blank_band_1_selected.png"), nullptr);
    image("Node Left Knee Handle", CurveImage("dyn_knee_left_band_1.png"), &leftKneeHandleImage_);
    image("Node Right Knee Handle", CurveImage("dyn_knee_right_band_1.png"), &rightKneeHandleImage_);

    // Each zoom image is loaded once at registration and again on every change; the buttons take
    // the active and clicked ones as their released and pressed faces.
    struct ZoomImage {
        const char* property;
        const char* path;
        std::shared_ptr<Image> PelluxDynamicsCurveBase::*member;
        bool zoomIn;
    };
    const ZoomImage zoomImages[] = {
        {"Zoom In Active Image", "UI/png/seq/Seq BTN Track Add.png", &PelluxDynamicsCurveBase::zoomInActiveImage_,
         true},
        {"Zoom In Clicked Image", "UI/png/seq/Seq BTN Track Add.png", &PelluxDynamicsCurveBase::zoomInClickedImage_,
         true},
        {"Zoom In Disabled Image", "", &PelluxDynamicsCurveBase::zoomInDisabledImage_, true},
        {"Zoom Out Active Image", "UI/png/seq/Seq BTN Track Delete.png", &PelluxDynamicsCurveBase::zoomOutActiveImage_,
         false},
        {"Zoom Out Clicked Image", "UI/png/seq/Seq BTN Track Delete.png",
         &PelluxDynamicsCurveBase::zoomOutClickedImage_, false},
        {"Zoom Out Disabled Image", "", &PelluxDynamicsCurveBase::zoomOutDisabledImage_, false},
    };
    for (const ZoomImage& z : zoomImages) {
        // The handler outlives both z and the zoomImages array, so it captures these copies by
        // value and no reference to the row.
        const String property(z.property);
        const auto member = z.member;
        const bool zoomIn = z.zoomIn;
        on(AddStringProperty(property, "Image", String(z.path)), [this, property, member, zoomIn] {
            this->*member = LoadImage(GetStringProperty(property).value_or(String()));
            if (zoomIn)
                zoomInButton_->SetImages(zoomInActiveImage_, zoomInClickedImage_);
            else
                zoomOutButton_->SetImages(zoomOutActiveImage_, zoomOutClickedImage_);
        });
        // This first load fills only the member; the buttons get their faces in OnLayoutLoaded.
        this->*member = LoadImage(GetStringProperty(property).value_or(String()));
    }
    image("Zoom Buttons Background Image", CurveImage("dyn_curve_zoom_background_normal.png"), &zoomBackgroundImage_);

    on(AddUIntProperty("Curve Fill Color", "Color", kDefaultCurveFillColor), [this] {
        curveFillColor_ = GetUIntProperty("Curve Fill Color").value_or(kDefaultCurveFillColor);
        InvalidateWhole();
    });
    on(AddUIntProperty("Curve Line Color", "Color", curveLineColor_), [this] {
        // Falls back on the colour in use, so an unreadable property leaves the line as it was.
        curveLineColor_ = GetUIntProperty("Curve Line Color").value_or(curveLineColor_);
        InvalidateWhole();
    });
    on(AddUIntProperty("Curve Line Disabled Color", "Color", disabledLineColor_), [this] {
        disabledLineColor_ = GetUIntProperty("Curve Line Disabled Color").value_or(disabledLineColor_);
        // Setting the property counts as having a disabled colour, even if the palette offered
        // none.
        hasDisabledLineColor_ = true;
        InvalidateWhole();
    });
    // Negative values become 0, so -3 starts at the widest zoom. The handler only stores the
    // number and Setup applies it.
    on(AddIntProperty("Initial Scale", "Int", 0),
       [this] { initialScale_ = static_cast<uint32_t>(std::max(GetIntProperty("Initial Scale").value_or(0), 0)); });
}

PelluxDynamicsCurveBase::~PelluxDynamicsCurveBase() = default;

void PelluxDynamicsCurveBase::Setup()
{
    DynamicsCurveBase::Setup();
    SetZoom(initialScale_);
}

// Joints are made as Bitmaps, which lets RefreshJointImages cast the children it finds and
// exchange their pictures.
Window* PelluxDynamicsCurveBase::CreateJoint(const String& name)
{
    return new Bitmap(GetFrame(), this, name, jointDefaultImage_, Point(0, 0));
}

// Zoom 3 with label 1 gives "-24". Either index out of range gives an empty string instead of
// reading past the table.
String PelluxDynamicsCurveBase::GetHorizontalScaleText(unsigned int zoom, unsigned int label) const
{
    if (zoom >= kZoomLevelCount || label >= kScaleLabelCount)
        return String();
    return String(kZoomLevels[zoom].labels[label]);
}

// Both axes share one table, so a label index stands for the same level across and up.
String PelluxDynamicsCurveBase::GetVerticalScaleText(unsigned int zoom, unsigned int label) const
{
    return GetHorizontalScaleText(zoom, label);
}

// An unknown label gets position 0, the same value as the start of the axis, so callers cannot
// tell it from a valid place.
float PelluxDynamicsCurveBase::GetScalePosition(unsigned int label) const
{
    return label < kScaleLabelCount ? kLabelPositions[label] : 0.0f;
}

// Zoom 5 gives -8. An unknown zoom gives 0, which equals the maximum and so leaves a range of zero
// width.
float PelluxDynamicsCurveBase::GetHorizontalMin(unsigned int zoom) const
{
    return zoom < kZoomLevelCount ? kZoomLevels[zoom].minimum : 0.0f;
}

// The top stays at 0 dB for every zoom; zooming moves only the low end.
float PelluxDynamicsCurveBase::GetHorizontalMax(unsigned int) const
{
    return 0.0f;
}

float PelluxDynamicsCurveBase::GetVerticalMin(unsigned int zoom) const
{
    return GetHorizontalMin(zoom);
}

float PelluxDynamicsCurveBase::GetVerticalMax(unsigned int) const
{
    return 0.0f;
}

// The handles sit at pixel positions taken from the joint's bounds, so they are placed again after
// a zoom. Without a selected joint that has a knee there is nothing to move.
void PelluxDynamicsCurveBase::OnZoomChanged()
{
    if (jointSelected_ && HasKnee(selectedJoint_))
        SelectJoint(selectedJoint_);
    InvalidateWhole();
}

// Replaces one bitmap that belongs to the layout. previous may be null on the first load; on a
// later load it is deleted first, so copies don't pile up under the same name. The caller must
// store the result over the old pointer, which is dangling from then on. The bitmap starts hidden
// until a hover or a selection shows it.
Bitmap* PelluxDynamicsCurveBase::MakeLayoutBitmap(Bitmap* previous, const char* name, const String& image)
{
    delete previous;
    auto* bitmap = new Bitmap(GetFrame(), this, name);
    bitmap->SetImage(image);
    bitmap->Hide();
    return bitmap;
}

void PelluxDynamicsCurveBase::OnLayoutLoaded()
{
    UpdateGeometry();
    // On a first load the knee handles are still null here and are skipped; they receive their
    // images when they are made below.
    RefreshJointImages();
    // Calls the base version directly, to start in the same state as after a hover has ended.
    DynamicsCurveBase::OnHide();
    zoomInButton_->SetImages(zoomInActiveImage_, zoomInClickedImage_);
    zoomInButton_->Hide();
    zoomOutButton_->SetImages(zoomOutActiveImage_, zoomOutClickedImage_);
    zoomOutButton_->Hide();
    leftKneeHandle_ = MakeLayoutBitmap(leftKneeHandle_, "Left Knee Handle", leftKneeHandleImage_);
    rightKneeHandle_ = MakeLayoutBitmap(rightKneeHandle_, "Right Knee Handle", rightKneeHandleImage_);
    zoomBackground_ = MakeLayoutBitmap(zoomBackground_, "Zoom Button Background Image", zoomBackgroundImage_);
    // The width and height are read after MakeLayoutBitmap has set the image; only the position is
    // fixed.
    zoomBackground_->SetBounds(kZoomBackgroundX, kZoomBackgroundY, zoomBackground_->GetWidth(),
                               zoomBackground_->GetHeight());
}

String PelluxDynamicsCurveBase::JointDefaultImage() const
{
    return GetStringProperty(IsEnabled() ? kJointDefaultImage : kJointDefaultDisabledImage).value_or(String());
}

// Puts the resting image on the joints and the stored images on the handles. A child that is
// missing, or is not a Bitmap, casts to null and is passed over.
void PelluxDynamicsCurveBase::RefreshJointImages()
{
    const String image = JointDefaultImage();
    for (unsigned int i = 0; i < GetJointCount(); ++i) {
        if (auto* joint = dynamic_cast<Bitmap*>(FindChild(String("Joint %1").Arg(i))))
            joint->SetImage(image);
    }
    if (leftKneeHandle_ != nullptr)
        leftKneeHandle_->SetImage(leftKneeHandleImage_);
    if (rightKneeHandle_ != nullptr)
        rightKneeHandle_->SetImage(rightKneeHandleImage_);
}

// Gives one joint the selected image and the others the available one. For joint 1 of three,
// joints 0 and 2 become available; with no joint all three do. Only pictures change here, not the
// selection fields.
void PelluxDynamicsCurveBase::ShowJointSelection(std::optional<unsigned int> joint)
{
    for (unsigned int i = 0; i < GetJointCount(); ++i)
        SetJointImage(i, joint && *joint == i ? GetJointSelectedImage(i) : GetJointAvailableImage(i));
}

// Exchanges a joint's picture while keeping its centre, as the images can differ in size. A joint
// with x1 = 100 and width 10 has its centre at 105; a 16 pixel image then starts at 97.
void PelluxDynamicsCurveBase::SetJointImage(unsigned int joint, const String& image)
{
    Bitmap* const window = GetJointWindow(joint);
    if (window == nullptr)
        return;
    const Rect& before = window->GetBounds();
    // The centre must be worked out before SetImage, since the width and height are read anew
    // afterwards.
    const int32_t cx = before.x1 + window->GetWidth() / 2;
    const int32_t cy = before.y1 + window->GetHeight() / 2;
    window->SetImage(image);
    window->SetBounds(cx - window->GetWidth() / 2, cy - window->GetHeight() / 2, window->GetWidth(),
                      window->GetHeight());
}

// Only places the handles; the callers keep jointSelected_ and selectedJoint_ themselves. With a
// knee of 10 and a scale of 1.7 the reach is 17 pixels. A joint from x1 = 100 to x2 = 110 then has
// the left handle ending at 82 and the right one starting at 128. A joint without a window hides
// both handles, the same as no joint.
void PelluxDynamicsCurveBase::SelectJoint(std::optional<unsigned int> joint)
{
    Window* const jointWindow = joint ? GetJointWindow(*joint) : nullptr;
    if (!joint || jointWindow == nullptr) {
        if (leftKneeHandle_ != nullptr)
            leftKneeHandle_->Hide();
        if (rightKneeHandle_ != nullptr)
            rightKneeHandle_->Hide();
        return;
    }
    const Rect& b = jointWindow->GetBounds();
    const Controller::FloatParam* const knee = GetKneeParam(*joint);
    // An unbound knee counts as 0, which puts the handles right beside the joint.
    const float reach = (knee != nullptr ? knee->GetValue() : 0.0f) * kneeScale_;
    // Bounds include their last pixel, hence the + 1: y1 = 50 and y2 = 59 make a height of 10 and
    // a middle of 55.
    const int32_t mid = b.y1 + (b.y2 - b.y1 + 1) / 2;
    if (leftKneeHandle_ != nullptr) {
        const int32_t w = leftKneeHandle_->GetWidth();
        const int32_t h = leftKneeHandle_->GetHeight();
        const auto right = static_cast<int32_t>(std::trunc(static_cast<float>(b.x1) - 1.0f - reach));
        // right is the handle's last pixel, so the left edge lies w - 1 before it: 82 with a width
        // of 8 gives 75.
        leftKneeHandle_->SetBounds(right - (w - 1), mid - h / 2, w, h);
        leftKneeHandle_->Show();
    }
    if (rightKneeHandle_ != nullptr) {
        const int32_t w = rightKneeHandle_->GetWidth();
        const int32_t h = rightKneeHandle_->GetHeight();
        const auto left = static_cast<int32_t>(std::trunc(static_cast<float>(b.x2) + 1.0f + reach));
        rightKneeHandle_->SetBounds(left, mid - h / 2, w, h);
        rightKneeHandle_->Show();
    }
}

void PelluxDynamicsCurveBase::Paint(DrawContext& dc)
{
    Window* const selected = jointSelected_ ? GetJointWindow(selectedJoint_) : nullptr;
    // The guides are drawn before the base paints, so that the curve lies over them. Each of the
    // four lines stops at the joint's edge and leaves the joint itself clear.
    if (selected != nullptr) {
        const Rect& b = selected->GetBounds();
        const int32_t cx = b.x1 + (b.x2 - b.x1 + 1) / 2;
        const int32_t cy = b.y1 + (b.y2 - b.y1 + 1) / 2;
        const int32_t w = GetWidth();
        const int32_t h = GetHeight();
        dc.DrawLine(Point(cx, 0), Point(cx, b.y1), kGuideColor, false, kGuideAlpha, 1.0f);
        dc.DrawLine(Point(cx, b.y2), Point(cx, h), kGuideColor, false, kGuideAlpha, 1.0f);
        dc.DrawLine(Point(0, cy), Point(b.x1, cy), kGuideColor, false, kGuideAlpha, 1.0f);
        dc.DrawLine(Point(b.x2, cy), Point(w, cy), kGuideColor, false, kGuideAlpha, 1.0f);
    }
    DynamicsCurveBase::Paint(dc);
    // The bars join the joint to its handles, so they are drawn only while both handles are
    // visible, and after the base so that they lie on top.
    if (selected != nullptr && HasKnee(selectedJoint_) && leftKneeHandle_ != nullptr && rightKneeHandle_ != nullptr &&
        leftKneeHandle_->IsVisible() && rightKneeHandle_->IsVisible())
        DrawKneeBars(dc, selectedJoint_);
    if (zoomAreaShown_ && zoomBackground_ != nullptr) {
        const Rect& z = zoomBackground_->GetBounds();
        dc.DrawLine(Point(z.x1, z.y1), Point(z.x2, z.y1), kGuideColor, false, kGuideAlpha, 1.0f);
        dc.DrawLine(Point(z.x1, z.y1), Point(z.x1, z.y2), kGuideColor, false, kGuideAlpha, 1.0f);
        dc.DrawLine(Point(z.x1, z.y2), Point(z.x2, z.y2), kGuideColor, false, kGuideAlpha, 1.0f);
        dc.DrawLine(Point(z.x2, z.y1), Point(z.x2, z.y2), kGuideColor, false, kGuideAlpha, 1.0f);
    }
}

// Draws a bar three pixels high on each side of the joint, using the same reach as SelectJoint;
// the two formulas must change together. With x1 = 100 and a reach of 17 the left bar ends at 81,
// one pixel beyond the handle's inner edge at 82.
void PelluxDynamicsCurveBase::DrawKneeBars(DrawContext& dc, unsigned int joint)
{
    Window* const window = GetJointWindow(joint);
    if (window == nullptr)
        return;
    const Rect& b = window->GetBounds();
    const Controller::FloatParam* const knee = GetKneeParam(joint);
    const float reach = (knee != nullptr ? knee->GetValue() : 0.0f) * kneeScale_;
    const int32_t mid = b.y1 + (b.y2 - b.y1 + 1) / 2;
    const auto leftEnd = static_cast<int32_t>(std::trunc(static_cast<float>(b.x1) - 2.0f - reach));
    const auto rightEnd = static_cast<int32_t>(std::trunc(static_cast<float>(b.x2) + 2.0f + reach));
    for (const int32_t y : {mid - 1, mid, mid + 1}) {
        // The alpha byte is masked off because DrawLine takes the opacity as an argument of its
        // own, 255 here.
        const uint32_t colour = y == mid ? (curveFillColor_ & 0x00FFFFFFu) : kKneeBarEdgeColor;
        dc.DrawLine(Point(b.x1 + 1, y), Point(leftEnd, y), colour, false, 255, 1.0f);
        dc.DrawLine(Point(b.x2 - 1, y), Point(rightEnd, y), colour, false, 255, 1.0f);
    }
}

void PelluxDynamicsCurveBase::OnMouseEnter(const Point&, uint32_t)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    // While another window holds the mouse capture, as during a drag begun there, passing over the
    // curve shows nothing.
    if (input != nullptr && input->GetCaptureWindow() != nullptr && input->GetCaptureWindow() != this)
        return;
    DynamicsCurveBase::OnShow();
    zoomAreaShown_ = true;
    for (Window* control : {static_cast<Window*>(zoomBackground_), static_cast<Window*>(zoomInButton_),
                            static_cast<Window*>(zoomOutButton_)}) {
        if (control == nullptr)
            continue;
        control->Show();
        Window::PlaceAbove(control, nullptr);
    }
    // The selection outlives a hover: EndHover resets the pictures but leaves the selection fields
    // alone, so the selected image and the handles come back here.
    if (jointSelected_) {
        ShowJointSelection(selectedJoint_);
        SelectJoint(HasKnee(selectedJoint_) ? std::optional<unsigned int>(selectedJoint_) : std::nullopt);
    } else {
        ShowJointSelection(std::nullopt);
        SelectJoint(std::nullopt);
    }
    InvalidateWhole();
}

void PelluxDynamicsCurveBase::OnMouseLeave(const Point&, uint32_t)
{
    EndHover();
}

// Takes the curve back to its resting look. It doesn't clear the selection, which OnMouseEnter
// needs to restore the view.
void PelluxDynamicsCurveBase::EndHover()
{
    DynamicsCurveBase::OnHide();
    zoomAreaShown_ = false;
    for (Window* control : {static_cast<Window*>(zoomBackground_), static_cast<Window*>(zoomInButton_),
                            static_cast<Window*>(zoomOutButton_), static_cast<Window*>(leftKneeHandle_),
                            static_cast<Window*>(rightKneeHandle_)}) {
        if (control != nullptr)
            control->Hide();
    }
    // The path is looked up once for the whole loop; it depends on whether the window is enabled.
    const String image = JointDefaultImage();
    for (unsigned int i = 0; i < GetJointCount(); ++i)
        SetJointImage(i, image);
    InvalidateWhole();
}

bool PelluxDynamicsCurveBase::OnLeftDown(const Point& point, uint32_t modifiers)
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    // The handles are tested before the joints, and a hit returns before the selection is cleared,
    // as the drag needs the joint to stay selected. The capture keeps moves coming here when the
    // cursor leaves the window.
    if (jointSelected_ && HasKnee(selectedJoint_) && input != nullptr) {
        for (const Bitmap* handle : {leftKneeHandle_, rightKneeHandle_}) {
            if (handle != nullptr && handle->IsVisible() && handle->GetBounds().Contains(point)) {
                input->SetMouseCapture(this);
                kneeDragJoint_ = selectedJoint_;
                kneeDragActive_ = true;
                return true;
            }
        }
    }
    // Cleared before the search for a joint, so a press on empty ground deselects.
    jointSelected_ = false;
    selectedJoint_ = 0;
    const bool alt = Native::IsAltDown();
    if (const std::optional<unsigned int> joint = FindJointAt()) {
        ShowJointSelection(*joint);
        selectedJoint_ = *joint;
        jointSelected_ = true;
        if (HasKnee(*joint)) {
            // The reset comes before SelectJoint, which reads the knee value to place the handles.
            if (alt)
                ResetJoint(*joint);
            SelectJoint(*joint);
        } else {
            SelectJoint(std::nullopt);
        }
    } else {
        ShowJointSelection(std::nullopt);
        SelectJoint(std::nullopt);
    }
    // Returns without the base's press, so resetting the curve does not also begin a drag.
    if (alt && IsCursorNearCurve()) {
        ResetCurveValue();
        return true;
    }
    InvalidateWhole();
    // The base's press: the cursor, Ctrl's zoom step and the drag.
    return DynamicsCurveBase::OnLeftDown(point, modifiers);
}

bool PelluxDynamicsCurveBase::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (kneeDragActive_ && leftKneeHandle_ != nullptr && rightKneeHandle_ != nullptr) {
        Controller::FloatParam* const knee = GetKneeParam(kneeDragJoint_);
        const Rect& l = leftKneeHandle_->GetBounds();
        const Rect& r = rightKneeHandle_->GetBounds();
        const int32_t x = point.x;
        if (knee != nullptr) {
            // The knee moves by a step of 1.0 per move event, whatever the distance. With the
            // right handle ending at 135, a cursor at 140 widens the knee by 1 and its handle goes
            // about 1.7 pixels outwards.
            bool changed = true;
            if (x > r.x2 || x < l.x1)
                knee->SetValue(knee->GetValue() + 1.0f);
            else if (x < r.x1 || x > l.x2)
                knee->SetValue(knee->GetValue() - 1.0f);
            else
                changed = false;
            // Placing the handles again makes the next move compare with their new bounds, so they
            // follow the cursor step by step.
            if (changed)
                SelectJoint(kneeDragJoint_);
        }
    }
    return DynamicsCurveBase::OnMouseMove(point, modifiers);
}

// Builds the text from the prefix property, the knee's name and its present value, so it must be
// called after the value has changed. An unbound knee sends nothing.
void PelluxDynamicsCurveBase::PostKneeUndoText(unsigned int joint)
{
    const Controller::FloatParam* const knee = GetKneeParam(joint);
    if (knee == nullptr)
        return;
    String text = GetStringProperty("UndoPrefix").value_or(String()) +
                  String(" %1: %2").Arg(GetKneeName(joint)).Arg(String::Number(double{knee->GetValue()}, 1u));
    GetUndoTextSignal().Emit(text);
}

bool PelluxDynamicsCurveBase::OnLeftUp(const Point& point, uint32_t modifiers)
{
    // One undo text covers the whole drag, as the moves post none. It is sent before
    // kneeDragJoint_ is cleared, because it needs the joint.
    if (kneeDragActive_) {
        if (FrameInput* const input = FrameInput::Of(GetFrame()))
            input->ReleaseMouseCapture(this);
        PostKneeUndoText(kneeDragJoint_);
        kneeDragJoint_ = 0;
        kneeDragActive_ = false;
    }
    return DynamicsCurveBase::OnLeftUp(point, modifiers);
}

bool PelluxDynamicsCurveBase::OnLeftDoubleClick(const Point&, uint32_t)
{
    // A joint takes precedence over the curve: even if ResetJoint returns false, the curve value
    // is left alone.
    if (const std::optional<unsigned int> joint = FindJointAt())
        return ResetJoint(*joint);
    if (IsCursorNearCurve()) {
        ResetCurveValue();
        return true;
    }
    return false;
}

bool PelluxDynamicsCurveBase::OnMouseWheelDelta(const Point&, int delta, uint32_t modifiers)
{
    // Turns the delta into notches: 120 units give a step of 1, and 60 give 0.5. With Ctrl held
    // these become 0.1 and 0.05.
    float d = static_cast<float>(delta) / FrameCodes::kWheelNotch;
    if (d == 0.0f)
        return true;
    if (!jointSelected_ || !HasKnee(selectedJoint_))
        return false;
    if ((modifiers & FrameCodes::kCtrl) != 0)
        d *= 0.1f;
    Controller::FloatParam* const knee = GetKneeParam(selectedJoint_);
    if (knee == nullptr)
        return false;
    const value_range<float> range = knee->GetRange();
    const float value = knee->GetValue();
    // Refuses only the direction that would leave the range, so at the maximum a downward turn
    // still works. A refused turn posts no undo text.
    if ((d < 0.0f && value == range.minimum) || (d > 0.0f && value == range.maximum))
        return false;
    knee->SetValue(value + d);
    PostKneeUndoText(selectedJoint_);
    SelectJoint(selectedJoint_);
    return true;
}

void PelluxDynamicsCurveBase::OnEnabledChanged(bool enabled)
{
    // The base goes first, because the images chosen below depend on the enabled state.
    DynamicsCurveBase::OnEnabledChanged(enabled);
    if (enabled) {
        RefreshJointImages();
        FrameInput* const input = FrameInput::Of(GetFrame());
        // If the mouse is already over the curve when it is enabled, the hover state is entered by
        // hand instead of waiting for the mouse to leave and return.
        if (input != nullptr && input->GetMouseOverSet().count(this) != 0)
            OnMouseEnter(Point(0, 0), 0);
    } else {
        EndHover();
        meterColumn_ = 0;
    }
}

}  // namespace UI
