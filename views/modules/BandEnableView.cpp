/*
 * Shows a row of equally wide bands with an image for each state, outlines the active band like an
 * open tab and turns clicks into band selections. Key-path properties bind it to parameters, whose
 * signals update the stored state and request a repaint. Bands count from 1 in properties, clicks
 * and activeBand_, but from 0 in enabled_ and in the controller's value. With a controller bound,
 * a click sets the controller's value and the new band comes back through its signal; without one
 * the view sets it itself.
 */
#include "views/modules/BandEnableView.h"

#include <algorithm>
#include <cstdint>

#include "controller/KeyValueCoding.h"
#include "controller/Param.h"
#include "controller/ParamTypes.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Image.h"

namespace UI {

namespace {

String BandProperty(const char* pattern, unsigned int band)
{
    return String(pattern).Arg(band);
}

}  // namespace

BandEnableView::BandEnableView(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    SetDesignerMode(0);
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* changed = GetAddedPropertySignal(added))
            changed->Connect(*this, handler);
    };
    connect(AddIntProperty("Asset X Offset", "Int", 0),
            [this] { assetX_ = GetIntProperty("Asset X Offset").value_or(0); });
    connect(AddIntProperty("Asset Y Offset", "Int", 0),
            [this] { assetY_ = GetIntProperty("Asset Y Offset").value_or(0); });
    connect(AddUIntProperty("Num Bands", "UInt", 0u), [this] {
        bandCount_ = GetUIntProperty("Num Bands").value_or(0u);
        Resize();
    });
    connect(AddUIntProperty("Band Button Width", "UInt", kDefaultBandWidth), [this] {
        bandWidth_ = GetUIntProperty("Band Button Width").value_or(kDefaultBandWidth);
        Resize();
    });
    // Images and enable switches exist for the first kImageBands bands only; bands beyond that can
    // still be clicked and outlined.
    for (unsigned int band = 1; band <= kImageBands; ++band) {
        AddStringProperty(BandProperty("Band %1 Active Image", band), "Image", String());
        AddStringProperty(BandProperty("Band %1 Disabled Image", band), "Image", String());
        connect(AddStringProperty(BandProperty("Band %1 Enable Controller", band), "KeyPath", String()),
                [this, band] { OnBandEnableControllerChanged(band); });
    }
    connect(AddStringProperty("Active Band Controller", "KeyPath", String("")),
            [this] { OnActiveBandControllerChanged(); });
    // A style sheet may have given other values than the defaults, which announces nothing.
    assetX_ = GetIntProperty("Asset X Offset").value_or(0);
    assetY_ = GetIntProperty("Asset Y Offset").value_or(0);
    bandCount_ = GetUIntProperty("Num Bands").value_or(0u);
    bandWidth_ = GetUIntProperty("Band Button Width").value_or(kDefaultBandWidth);
}

BandEnableView::~BandEnableView()
{
    controllerConnection_.Disconnect();
    currentImage_.reset();
}

// Takes a band counted from 1; 0 and bands without a stored state count as disabled.
bool BandEnableView::IsBandEnabled(unsigned int band) const
{
    return band >= 1 && band <= enabled_.size() && enabled_[band - 1];
}

void BandEnableView::Resize()
{
    // Multiplied in 64 bits: 70000 bands of 70000 pixels give 4900000000, which would wrap in 32
    // bits and is capped at INT32_MAX instead.
    const int64_t width = int64_t{bandCount_} * bandWidth_;
    SetBounds(GetBounds().x1, GetBounds().y1, static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)), GetHeight());
}

void BandEnableView::OnBandEnableControllerChanged(unsigned int band)
{
    const std::optional<String> path = GetStringProperty(BandProperty("Band %1 Enable Controller", band));
    // An empty path, a missing frame or a parameter that is not found leaves the stored state and
    // earlier connections as they are.
    if (!path || path->IsEmpty() || GetFrame() == nullptr || band < 1 || band > kImageBands)
        return;
    auto* const param = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(*GetFrameKeys(), *path);
    if (param == nullptr)
        return;
    // The signal reports only later changes, so the present value is copied first.
    enabled_[band - 1] = param->GetValue();
    // Kept for as long as the view and the parameter live: a later path adds its parameter.
    param->GetSignal().Connect(*this, [this, band](bool& value) {
        enabled_[band - 1] = value;
        InvalidateWhole();
    });
    InvalidateWhole();
}

void BandEnableView::OnActiveBandControllerChanged()
{
    const String path = GetStringProperty("Active Band Controller").value_or(String(""));
    controller_ = GetFrame() != nullptr
                      ? Controller::KeyValueCoding::FindByKeyPath<ActiveBandController>(*GetFrameKeys(), path)
                      : nullptr;
    // Without this the former controller would go on moving the active band next to the new one. A
    // path that leads nowhere keeps the band shown last.
    controllerConnection_.Disconnect();
    if (controller_ == nullptr)
        return;
    controllerConnection_ = controller_->GetSignal().Connect(
        *this, [this](checked_value<unsigned int>& value) { ApplyControllerValue(value); });
    // A controller that goes before the view is let go: clicks then set the band directly.
    controller_->GetDestroyedSignal().Connect(*this, [this, gone = controller_] {
        // The destroyed handler of a former controller stays connected after the path changes, so
        // it must not clear the pointer to its successor.
        if (controller_ == gone)
            controller_ = nullptr;
    });
    ApplyControllerValue(controller_->GetValue());
}

void BandEnableView::ApplyControllerValue(const checked_value<unsigned int>& value)
{
    // An invalid value keeps the current band; a valid 0 selects band 1.
    if (!value.IsValid())
        return;
    activeBand_ = value.Get() + 1;
    InvalidateWhole();
}

std::optional<unsigned int> BandEnableView::BandAt(const Point& point) const
{
    // Turns away negative positions before the unsigned conversion and a width of zero before the
    // division.
    if (point.y < 0 || point.y >= GetHeight() || point.x < 0 || bandWidth_ == 0)
        return std::nullopt;
    // With bands 40 pixels wide, x = 85 gives 85 / 40 + 1 = 3.
    const auto band = static_cast<uint64_t>(point.x) / bandWidth_ + 1;
    if (band > bandCount_)
        return std::nullopt;
    return static_cast<unsigned int>(band);
}

bool BandEnableView::OnLeftDown(const Point& point, uint32_t)
{
    const std::optional<unsigned int> band = BandAt(point);
    if (!band)
        return false;
    // Listeners run before the selection changes, so at that point activeBand_ still holds the
    // former band.
    BandClicked.Emit(*band);
    if (controller_ == nullptr)
        activeBand_ = *band;
    else
        controller_->SetValue(checked_value<unsigned int>(*band - 1));
    InvalidateWhole();
    return true;
}

bool BandEnableView::OnLeftDoubleClick(const Point& point, uint32_t)
{
    const std::optional<unsigned int> band = BandAt(point);
    if (!band)
        return false;
    // The enable buttons sit inside their bands: a double-click on one is the button's.
    for (unsigned int n = 1; n <= *band; ++n) {
        // A band need not have a button. Going through the lower bands too catches a button that
        // reaches beyond its own band.
        const Window* const button = FindChild(BandProperty("Band %1 Enable Button", n));
        if (button != nullptr && button->GetBounds().Contains(point))
            return true;
    }
    BandDoubleClicked.Emit();
    return true;
}

void BandEnableView::Paint(DrawContext& dc)
{
    const uint32_t line = GetPaletteColor(kLineColorEntry).value_or(kLineColorWithoutPalette);
    const uint8_t alpha = GetEffectiveAlpha();
    const auto w = static_cast<int32_t>(bandWidth_);
    for (unsigned int band = 1; band <= bandCount_ && band <= kImageBands; ++band) {
        const char* const state = IsBandEnabled(band) ? "Active" : "Disabled";
        // For band 2 while enabled this reads "Band 2 Active Image". The property is read on every
        // paint, so a new image shows with the next one.
        const String image =
            GetStringProperty(String("Band %1 %2 Image").Arg(band).Arg(String(state))).value_or(String());
        if (image.IsEmpty())
            continue;
        currentImage_ = Image::Create(image);
        if (currentImage_ == nullptr)
            continue;
        const Size size = currentImage_->GetSize1x();
        dc.DrawImagePart(*currentImage_, Rect(0, size.width - 1, 0, size.height - 1),
                         Point(static_cast<int32_t>(band - 1) * w + assetX_, assetY_), alpha);
    }

    const auto active = static_cast<int32_t>(activeBand_);
    const auto count = static_cast<int32_t>(bandCount_);
    const int32_t h = GetHeight() - 1;
    const int32_t r = GetWidth() - 1;
    // The first band has no left side to draw. With bands 40 wide and band 2 active, this draws a
    // vertical at x = 40 and the bottom line from 0 to 40, leaving the active band open below.
    if (active > 1) {
        const int32_t x0 = (active - 1) * w;
        dc.DrawLine(Point(x0, 0), Point(x0, h + 1), line, false, alpha, 1.0f);
        dc.DrawLine(Point(0, h), Point(x0, h), line, false, alpha, 1.0f);
    }
    if (active != count) {
        dc.DrawLine(Point(active * w, 0), Point(active * w, h + 1), line, false, alpha, 1.0f);
        dc.DrawLine(Point(active * w, h), Point(r - (kRightInset - 1), h), line, false, alpha, 1.0f);
        dc.DrawLine(Point((active - 1) * w, 0), Point(active * w, 0), line, false, alpha, 1.0f);
    } else {
        // For the last band active * w equals the width set by Resize, one past the last column,
        // so the right side is drawn further in.
        const int32_t right = active * w - kRightInset;
        dc.DrawLine(Point(right, 0), Point(right, h + 1), line, false, alpha, 1.0f);
        dc.DrawLine(Point((active - 1) * w, 0), Point(right, 0), line, false, alpha, 1.0f);
    }
    Window::Paint(dc);
}

}  // namespace UI
