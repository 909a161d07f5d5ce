/*
 * Magnifies a piece of another frame's surface and draws grids, a measuring box and colour
 * readouts over it. A timer invalidates the window every 50 ms, and each paint works out afresh
 * which source pixels to show. UpdateSourceRect settles the source rectangle and takes a snapshot,
 * PaintPixels then fixes where the picture lies in the window, and the later paint steps and the
 * mouse handlers convert between the two rectangles, so that order must stay. While the view is
 * live its centre follows the cursor; while it is frozen the centre is held, a drag measures an
 * area, and a newly chosen source frame waits until the freeze ends.
 */
#include "design/PixelZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/ConfigFile.h"
#include "design/Design.h"
#include "design/Screenshot.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/graphics/ResampleBlit.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/Menu.h"

namespace UI {

namespace {

constexpr uint32_t kBackground = 0xFFEEEEEEu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRefreshIntervalMs = 50;
// The rows below the view that hold the controls and readouts.
constexpr int32_t kControlRows = 230;
constexpr int32_t kSliderHeight = 14;
constexpr int32_t kBoxSide = 14;
constexpr int32_t kLinkBoxSide = 10;

String Hex2(uint32_t value)
{
    // The mask keeps the low byte, so callers may pass a value with higher bits still set: 0x1FF
    // gives the same text as 0xFF.
    return String::Number(value & 0xFFu, 16, 2);
}

SimpleSliderGroup* MakeSlider(Frame* frame, Window* parent, const String& name, const String& label,
                              Controller::FloatParam* param, const char* unit)
{
    auto* const slider = new SimpleSliderGroup(frame, parent, name, label, kHorizontal, param);
    // A null unit leaves the slider without a unit label, as the opacity slider wants it.
    if (unit != nullptr) {
        slider->SetUnitLabelText(String(unit));
        slider->SetUnitLabelOffset(19);
    }
    slider->SetBoolProperty(SliderGroup::kAutoAdjustDecimals, false);
    slider->SetUIntProperty(SliderGroup::kNumReadoutDecimals, 0u);
    // This size is a starting value; Layout sets the bounds of each slider again and may make it
    // narrower than 190.
    slider->SetBounds(0, 0, 190, kSliderHeight);
    return slider;
}

CheckBox* MakeBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::BoolParam* param,
                  int32_t side)
{
    auto* const box = new CheckBox(frame, parent, name, label, param);
    // A side of 0 leaves the box at the size it gives itself; the pixel grid box is made that way.
    if (side > 0)
        box->SetSize(side, side);
    return box;
}

}  // namespace

// The members are built in the order of their dependence: first the params, then the link
// controllers that point at them, then the controls that take pointers to both. Moving
// CreateControls up would hand null pointers to the sliders and boxes. Without a settings file the
// params live in memory alone.
PixelZoom::PixelZoom(Frame* frame, std::shared_ptr<Util::ConfigFile> settings)
    : Window(frame, nullptr, kWindowName), settings_(std::move(settings))
{
    zoomFactor_ = MakeFloat("PixelZoomFactor", 8.0f, 4.0f, 32.0f);
    for (size_t grid = 0; grid < kGridCount; ++grid) {
        // The keys count grids and dimensions from 0, so the Y size of the first grid is stored as
        // "PixelZoomRulerSize 0-1", while the labels on screen count grids from 1. Changing a key
        // loses the value saved under the old one.
        for (size_t dimension = 0; dimension < 2; ++dimension)
            gridSizes_[grid][dimension] = MakeFloat(String("PixelZoomRulerSize %1-%2")
                                                        .Arg(static_cast<uint32_t>(grid))
                                                        .Arg(static_cast<uint32_t>(dimension)),
                                                    10.0f, 4.0f, 32.0f);
        gridLinks_[grid] = MakeBool(String("LinkDesignGridDimensions %1").Arg(static_cast<uint32_t>(grid)), true);
    }
    gridOpacity_ = MakeFloat("DesignGridOpacity", 255.0f, 0.0f, 255.0f);
    showPixelGrid_ = MakeBool("PixelZoomShowGrid", false);
    for (size_t grid = 0; grid < kGridCount; ++grid)
        showDesignGrids_[grid] = MakeBool(String("PixelZoomShowDesignGrid %1").Arg(static_cast<uint32_t>(grid)), true);
    gridsOnWindow_ = MakeBool("ShowDesignGridsOnWindow", false);
    // Each controller takes bare pointers to the two sizes of one grid and to its link switch.
    // Those params must exist before this loop and must not be replaced afterwards.
    for (size_t grid = 0; grid < kGridCount; ++grid)
        links_[grid] = std::make_shared<Controller::AbsoluteLinkController<Controller::FloatParam>>(
            std::vector<Controller::FloatParam*>{gridSizes_[grid][0].get(), gridSizes_[grid][1].get()},
            gridLinks_[grid].get());
    CreateControls(frame);
    // Everything it draws is drawn again every 50 ms, mostly unchanged: the canvas keeps the
    // rendered strings. The readouts follow the pixel, so the kept strings are let go whenever
    // they change (RefreshTextCache), which keeps the cache to one picture's worth.
    if (Canvas* const canvas = GetCanvas())
        canvas->SetWindowTextCaching(this, true);
    freeze_.GetSignal().Connect(*this, [this](bool& frozen) { OnFreezeChanged(frozen); });
    // Started last, so that the controls and params a paint reads are in place before the first
    // tick.
    refreshTimer_ = std::make_unique<SimpleTimer>([this] { OnRefreshTimer(); }, kRefreshIntervalMs, false, nullptr, 0);
}

PixelZoom::~PixelZoom()
{
    // No tick may reach a loupe on its way out.
    refreshTimer_.reset();
    if (Canvas* const canvas = GetCanvas())
        canvas->SetWindowTextCaching(this, false);
}

void PixelZoom::CreateControls(Frame* frame)
{
    zoomSlider_ = MakeSlider(frame, this, String("Zoom Factor Slider"), String("Zoom factor"), zoomFactor_.get(), "x");
    for (size_t grid = 0; grid < kGridCount; ++grid) {
        const auto number = static_cast<uint32_t>(grid + 1);
        // The sliders are bound to the params the link controller hands out, not to gridSizes_
        // directly, so that a change passes through the controller. The painting code reads the
        // sizes from gridSizes_.
        for (size_t dimension = 0; dimension < 2; ++dimension)
            gridSliders_[grid][dimension] = MakeSlider(
                frame, this,
                String("Design Grid %1 Dim %2 Size Slider").Arg(number).Arg(static_cast<uint32_t>(dimension)),
                String("Design Grid #%1 %2 Size").Arg(number).Arg(dimension == 0 ? "X" : "Y"),
                links_[grid]->GetLinkedParam(dimension).get(), "px");
        // The name counts from 0 here but from 1 for the show box below: the first grid has "Link
        // Grid 0 Dimensions CheckBox" and "Show Design Grid 1 CheckBox". Code that looks controls
        // up by name has to follow each form.
        linkCheckBoxes_[grid] =
            MakeBox(frame, this, String("Link Grid %1 Dimensions CheckBox").Arg(static_cast<uint32_t>(grid)),
                    String("Link"), gridLinks_[grid].get(), kLinkBoxSide);
        // The literal is split after \x10 on purpose. A hex escape takes in as many hex digits as
        // follow, and the "De" of "Design" would be read as part of it.
        showGridCheckBoxes_[grid] = MakeBox(frame, this, String("Show Design Grid %1 CheckBox").Arg(number),
                                            String("Show \x10"
                                                   "Design Grid %1")
                                                .Arg(number),
                                            showDesignGrids_[grid].get(), kBoxSide);
    }
    opacitySlider_ = MakeSlider(frame, this, String("Design Grid Opacity Slider"), String("Design Grid Opacity"),
                                gridOpacity_.get(), nullptr);
    pixelGridCheckBox_ =
        MakeBox(frame, this, String("Show Pixel Grid CheckBox"), String("Show Pixel Grid"), showPixelGrid_.get(), 0);
    onWindowCheckBox_ = MakeBox(frame, this, String("Show Pixel Grid On Window CheckBox"),
                                String("Show Grid In Main Window"), gridsOnWindow_.get(), kBoxSide);
    freezeCheckBox_ =
        MakeBox(frame, this, String("Freeze CheckBox"), String("Freeze Loupe (alt+F)"), &freeze_, kBoxSide);
    if (MultiText* const label = freezeCheckBox_->GetLabel())
        label->SetStringProperty("ToolTip", String("When frozen, click in the zoom view to see colors and "
                                                   "coordinates.\nClick and drag to measure."));
}

// The range is the same for both kinds of param, so the zoom and grid sizes have the same limits
// with or without a settings file. The key matters just for the stored kind.
std::unique_ptr<Controller::FloatParam> PixelZoom::MakeFloat(const String& key, float value, float minimum,
                                                             float maximum)
{
    if (settings_)
        return std::make_unique<Controller::FloatParamConfigFile>(value, value_range<float>(minimum, maximum),
                                                                  settings_, key);
    return std::make_unique<Controller::FloatParamMemory>(value, value_range<float>(minimum, maximum));
}

std::unique_ptr<Controller::BoolParam> PixelZoom::MakeBool(const String& key, bool value)
{
    if (settings_)
        return std::make_unique<Controller::BoolParamConfigFile>(
            value, settings_, key, Controller::ParamConfigFileStorage<bool>::kWriteEveryChange);
    return std::make_unique<Controller::BoolParamMemory>(value);
}

void PixelZoom::SetSourceFrame(Frame* frame)
{
    // While frozen the request is merely noted, and a later one replaces it. OnFreezeChanged
    // brings it back through this method. A null frame given while frozen clears the note, so the
    // present source then stays after the freeze ends.
    if (IsFrozen()) {
        pendingFrame_ = frame;
        return;
    }
    sourceFrame_ = frame;
    pendingFrame_ = nullptr;
    sourceDrawContext_ = DrawContextRef<BaseMemoryDrawContext>(CurrentDrawContext(frame));
}

BaseMemoryDrawContext* PixelZoom::CurrentDrawContext(const Frame* frame)
{
    if (frame == nullptr || frame->GetDrawContext() == nullptr)
        return nullptr;
    // The frame's pointer is the one its window attached; the window's own is the living one, and
    // they differ while the window is making a new context.
    const Native::HostWindow* const host = frame->GetHostWindow();
    if (host != nullptr && host->GetDrawContext() != frame->GetDrawContext())
        return nullptr;
    // The cast reads the object itself, so it has to come after the comparison above, which looks
    // at the pointer values alone. It also gives null for a draw context that is not a memory one,
    // and callers treat that as having no source.
    return dynamic_cast<BaseMemoryDrawContext*>(frame->GetDrawContext());
}

BaseMemoryDrawContext* PixelZoom::GetSourceDrawContext() const
{
    if (BaseMemoryDrawContext* const context = sourceDrawContext_.Get())
        return context;
    // The chosen context is gone, the frame lives on: it shows what its window holds now.
    return CurrentDrawContext(sourceFrame_);
}

// Has to be called before a frame goes away, because painting calls into sourceFrame_. The pending
// frame is cleared too, otherwise ending the freeze would hand the gone frame to SetSourceFrame.
// With the source and its context both emptied, Paint stops after the background.
void PixelZoom::ForgetFrame(const Frame* frame)
{
    if (frame == nullptr)
        return;
    if (pendingFrame_ == frame)
        pendingFrame_ = nullptr;
    if (sourceFrame_ == frame) {
        sourceFrame_ = nullptr;
        sourceDrawContext_ = {};
    }
}

void PixelZoom::ToggleFreeze()
{
    freeze_.SetValue(!freeze_.GetValue());
}

void PixelZoom::OnFreezeChanged(bool frozen)
{
    // SetSourceFrame checks IsFrozen itself and would just store the frame again if that still
    // answered true, so the new value must be in force before this handler runs.
    if (!frozen && pendingFrame_ != nullptr)
        SetSourceFrame(pendingFrame_);
}

// Appends to the list without clearing it. The link boxes and the box for the grids in the main
// window are left out.
void PixelZoom::CollectControls(std::vector<Window*>& controls) const
{
    controls.push_back(zoomSlider_);
    for (const auto& sliders : gridSliders_)
        controls.insert(controls.end(), sliders.begin(), sliders.end());
    controls.push_back(opacitySlider_);
    controls.push_back(freezeCheckBox_);
    controls.push_back(pixelGridCheckBox_);
    controls.insert(controls.end(), showGridCheckBoxes_.begin(), showGridCheckBoxes_.end());
}

int32_t PixelZoom::GetZoom() const
{
    // The param holds fractions, since the wheel moves it in fine steps, but the geometry works in
    // whole window pixels per source pixel: 7.6 counts as 8. Callers divide by the result, and the
    // param's lower limit of 4 keeps it away from zero.
    return static_cast<int32_t>(std::lround(zoomFactor_->GetValue()));
}

void PixelZoom::Layout()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // The sliders shrink with a narrow window: at a width of 300 they are 155 wide, and from 335
    // on they stay at 190.
    const int32_t sliderWidth = std::min(width - 145, 190);
    zoomSlider_->SetBounds(220, height - 217, sliderWidth, kSliderHeight);
    gridSliders_[0][0]->SetBounds(5, height - 167, sliderWidth, kSliderHeight);
    // Takes the left edge, width and height from the window above, so the calls have to run from
    // top to bottom, each one after the window it refers to has been placed.
    const auto below = [](Window* window, const Window* above, int32_t gap) {
        window->SetBounds(above->GetBounds().x1, above->GetBounds().y2 + gap, above->GetWidth(), above->GetHeight());
    };
    below(gridSliders_[0][1], gridSliders_[0][0], 20);
    below(gridSliders_[1][0], gridSliders_[0][1], 24);
    below(gridSliders_[1][1], gridSliders_[1][0], 20);
    below(opacitySlider_, gridSliders_[1][1], 24);
    for (size_t grid = 0; grid < kGridCount; ++grid) {
        const Rect& slider = gridSliders_[grid][0]->GetBounds();
        // Puts the link box between the X and Y sliders of its grid. The gap of 20 between those
        // two leaves room for the box of 10 with about 5 on either side, so the gap and
        // kLinkBoxSide belong together.
        linkCheckBoxes_[grid]->SetPosition(slider.x2 + 5, slider.y2 + 5);
    }
    // The widest item of the right-hand column, with its label, ends at column W - 2.
    const MultiText* const label = onWindowCheckBox_->GetLabel();
    // Measured from the left of the box to the right end of its label, as the label reaches beyond
    // the box. With a width of 300 and an extent of 150 the column starts at 148.
    const int32_t extent =
        label != nullptr ? label->GetBounds().x2 - onWindowCheckBox_->GetBounds().x1 : onWindowCheckBox_->GetWidth();
    freezeCheckBox_->SetPosition(width - 2 - extent, height - 86);
    Window* previous = freezeCheckBox_;
    for (Window* box : {static_cast<Window*>(pixelGridCheckBox_), static_cast<Window*>(onWindowCheckBox_),
                        static_cast<Window*>(showGridCheckBoxes_[0]), static_cast<Window*>(showGridCheckBoxes_[1])}) {
        // The boxes all share the freeze box's left edge and stack 5 below one another, in the
        // order of the list above.
        box->SetPosition(freezeCheckBox_->GetBounds().x1, previous->GetBounds().y2 + 5);
        previous = box;
    }
}

// Chooses the source pixels to show and copies them into snapshot_. It answers false when not even
// one pixel fits or there is no usable surface; sourceRect_ and snapshot_ then keep their former
// values, so the caller must not go on to paint from them.
bool PixelZoom::UpdateSourceRect()
{
    const int32_t zoom = GetZoom();
    // The view leaves 8 columns free at the sides, and 234 rows for the controls and a small
    // margin. A window of 328 by 554 at zoom 8 shows 40 by 40 source pixels.
    int32_t cols = (GetWidth() - 8) / zoom;
    int32_t rows = (GetHeight() - 234) / zoom;
    BaseMemoryDrawContext* const source = GetSourceDrawContext();
    if (cols < 1 || rows < 1 || source == nullptr)
        return false;
    const std::shared_ptr<Native::DIBSection> surface = source->GetDIBSection();
    if (surface == nullptr || surface->pixels == nullptr || surface->width < 1 || surface->height < 1)
        return false;
    const int32_t sourceWidth = surface->width;
    const int32_t sourceHeight = surface->height;
    // The shown area is at most as large as the source. The edge corrections further down rely on
    // this: sourceWidth - cols cannot become negative.
    cols = std::min(cols, sourceWidth);
    rows = std::min(rows, sourceHeight);

    Point pointer =
        IsFrozen() ? firstPoint_ : Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(sourceFrame_);
    // A cursor outside the source shows the nearest edge pixel. The clamp matters while frozen as
    // well, since the surface may have become smaller than it was when the point was set.
    pointer.x = std::clamp(pointer.x, 0, sourceWidth - 1);
    pointer.y = std::clamp(pointer.y, 0, sourceHeight - 1);
    firstPoint_ = pointer;
    // While frozen the centre is left alone, so that clicking a pixel to measure it does not
    // scroll the view.
    if (!IsFrozen())
        centre_ = pointer;

    int32_t left = centre_.x - cols / 2;
    int32_t top = centre_.y - rows / 2;
    // Zooming in while frozen keeps the side of the view that holds the measured area.
    if (IsFrozen() && zoom > lastZoom_) {
        // The middle of the measured area, rounded up: columns 10 and 13 give 10 + 4 / 2 = 12.
        const Point measured(
            std::min(firstPoint_.x, secondPoint_.x) + (std::abs(firstPoint_.x - secondPoint_.x) + 1) / 2,
            std::min(firstPoint_.y, secondPoint_.y) + (std::abs(firstPoint_.y - secondPoint_.y) + 1) / 2);
        // Each axis is handled by itself. Say columns 80 to 119 are shown around 100 and the zoom
        // doubles, so that 20 columns fit. A measured middle of 90 keeps the left edge and shows
        // 80 to 99; a middle of 110 keeps the right edge and shows 100 to 119. On an axis where
        // the two agree the view stays centred. sourceRect_ still holds the previous paint's area
        // here, so it must not be set earlier.
        if (measured != centre_) {
            if (measured.x < centre_.x)
                left = sourceRect_.x1;
            else if (measured.x > centre_.x)
                left = sourceRect_.x2 - cols + 1;
            if (measured.y < centre_.y)
                top = sourceRect_.y1;
            else if (measured.y > centre_.y)
                top = sourceRect_.y2 - rows + 1;
            // The next paint starts again from centre_, so the shifted view has to be stored as a
            // new centre. With left at 80 and 20 columns it becomes 90, from which the next paint
            // gets 80 again.
            centre_ = Point(left + cols / 2, top + rows / 2);
        }
    }
    // Recorded on live paints too, so that a zoom made before freezing is not taken for a zoom
    // made while frozen.
    lastZoom_ = zoom;
    // Near an edge the view stops moving and the pointer leaves its middle. In a source 100 wide
    // with 40 columns, a centre of 5 gives left 0 instead of -15, and a centre of 95 gives 60
    // instead of 75. centre_ itself is not corrected.
    if (left < 0)
        left = 0;
    else if (left + cols - 1 >= sourceWidth)
        left = sourceWidth - cols;
    if (top < 0)
        top = 0;
    else if (top + rows - 1 >= sourceHeight)
        top = sourceHeight - rows;
    // The rectangle's ends are inclusive, in the order x1, x2, y1, y2; hence the - 1.
    sourceRect_ = Rect(left, left + cols - 1, top, top + rows - 1);
    // The renderers read the shown pixels alone (the normal one at the source's display scale, the
    // circle one unscaled): copying the whole surface would make each paint cost as much as the
    // source is large, for a few thousand pixels.
    const Rect scaled = sourceRect_.Scale(sourceFrame_ != nullptr ? sourceFrame_->GetDisplayScale() : 1.0f);
    // Covers both the scaled and the unscaled area, cut to the surface. The snapshot starts at
    // this rectangle's corner, so whoever reads it has to subtract snapshotArea_.x1 and y1 from
    // source coordinates.
    snapshotArea_ = Rect(std::min(sourceRect_.x1, scaled.x1), std::max(sourceRect_.x2, scaled.x2),
                         std::min(sourceRect_.y1, scaled.y1), std::max(sourceRect_.y2, scaled.y2))
                        .Intersect(surface->Bounds());
    snapshot_ = source->Snapshot(snapshotArea_);
    return true;
}

void PixelZoom::Paint(DrawContext& dc)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    dc.FillRect(Rect(0, width - 1, 0, height - 1), DrawContext::kFill, kBackground, 255);
    BaseMemoryDrawContext* const source = GetSourceDrawContext();
    if (sourceFrame_ == nullptr || source == nullptr || source->GetDIBSection() == nullptr)
        return;
    Font* const font = GetCanvas() != nullptr ? GetCanvas()->GetFont() : nullptr;
    if (!UpdateSourceRect()) {
        if (font != nullptr) {
            const Rect whole(0, width - 1, 0, height - 1);
            dc.DrawTextInRect(*font, whole.Translated(Point(0, -7)), Point(0, 0), String("Make this window larger to"),
                              kBlack, 255, 1, 1);
            dc.DrawTextInRect(*font, whole.Translated(Point(0, 7)), Point(0, 0), String("use the Pixel Zoom tool."),
                              kBlack, 255, 1, 1);
        }
        return;
    }
    const int32_t zoom = GetZoom();
    // PaintPixels sets viewRect_, which the grids and the measurement draw into. PaintMeasurement
    // may move the measured points and PaintReadouts reads the colour, so the text cache check
    // comes after both.
    PaintPixels(dc, snapshot_, zoom);
    if (showPixelGrid_->GetValue())
        PaintPixelGrid(dc, zoom);
    PaintDesignGrids(dc, zoom);
    PaintMeasurement(dc, zoom);
    PaintReadouts(dc);
    Window::Paint(dc);
    RefreshTextCache();
}

void PixelZoom::RefreshTextCache()
{
    // The values the colour and position texts and the measurement label are made from. The top
    // byte of the colour is masked off because no text shows it; a change there alone need not
    // drop the strings.
    const std::array<int32_t, 5> texts = {
        static_cast<int32_t>(pickedColor_ & 0xFFFFFFu), std::min(firstPoint_.x, secondPoint_.x),
        std::min(firstPoint_.y, secondPoint_.y), std::abs(firstPoint_.x - secondPoint_.x),
        std::abs(firstPoint_.y - secondPoint_.y)};
    Canvas* const canvas = GetCanvas();
    if (texts == drawnTexts_ || canvas == nullptr)
        return;
    drawnTexts_ = texts;
    // Switching the caching off is what lets the kept strings go; switching it on again starts
    // afresh for the new values.
    canvas->SetWindowTextCaching(this, false);
    canvas->SetWindowTextCaching(this, true);
}

void PixelZoom::PaintPixels(DrawContext& dc, const std::shared_ptr<DIBits>& snapshot, int32_t zoom)
{
    const int32_t cols = static_cast<int32_t>(sourceRect_.Width());
    const int32_t rows = static_cast<int32_t>(sourceRect_.Height());
    const int32_t viewWidth = zoom * cols;
    const int32_t viewHeight = zoom * rows;
    // Centres the picture in the space above the controls. In a window of 328 by 554 at zoom 8 the
    // view of 320 by 320 starts at column 4 and row 2.
    const int32_t left = (GetWidth() - viewWidth) / 2;
    const int32_t top = (GetHeight() - viewHeight - kControlRows) / 2;
    viewRect_ = Rect(left, left + viewWidth - 1, top, top + viewHeight - 1);
    if (!circleMode_) {
        const float scale = GetFrame() != nullptr ? GetFrame()->GetDisplayScale() : 1.0f;
        // The bitmap has the resolution of the loupe's own display, while the source rectangle
        // below uses the scale of the source frame. The two can differ when the frames are on
        // different displays.
        const auto bitsWidth = static_cast<int32_t>(static_cast<float>(viewWidth) * scale);
        const auto bitsHeight = static_cast<int32_t>(static_cast<float>(viewHeight) * scale);
        std::shared_ptr<DIBits> zoomed = DIBits::Create(Size(bitsWidth, bitsHeight), checked_value<uint32_t>());
        zoomed->scale = scale;
        ResampleBitsInto(
            snapshot,
            sourceRect_.Scale(sourceFrame_->GetDisplayScale()).Translated(Point(-snapshotArea_.x1, -snapshotArea_.y1)),
            zoomed, Rect(0, bitsWidth - 1, 0, bitsHeight - 1));
        // Kept after the paint because OnMouseMove takes the limits of a drag from its size.
        zoomBitmap_ = zoomed;
        // The rectangle is in unscaled view units although the bitmap may hold more pixels; the
        // bitmap carries its scale for that.
        dc.DrawBits(*zoomed, Rect(0, viewWidth - 1, 0, viewHeight - 1), viewRect_.TopLeft(), 255);
        return;
    }
    AGGPainter painter("PixelZoom Circle Renderer", dc);
    if (!painter.renderHelper || snapshot->pixels == nullptr)
        return;
    const float z = static_cast<float>(zoom);
    for (int32_t j = 0; j < rows; ++j) {
        // The stride counts pixels here, as the pointer is to 32-bit values. The product is formed
        // in 64 bits so that a large snapshot cannot overflow it.
        const uint32_t* row = snapshot->pixels.get() +
                              int64_t{sourceRect_.y1 - snapshotArea_.y1 + j} * snapshot->stride +
                              (sourceRect_.x1 - snapshotArea_.x1);
        for (int32_t i = 0; i < cols; ++i)
            painter.renderHelper->FillCircle(
                static_cast<float>(viewRect_.x1) + z * static_cast<float>(i) + 0.5f * z + 0.5f,
                static_cast<float>(viewRect_.y1) + z * static_cast<float>(j) + 0.5f * z + 0.5f, 0.5f * z - 0.5f,
                AGGColor(row[i]));
    }
}

void PixelZoom::PaintPixelGrid(DrawContext& dc, int32_t zoom) const
{
    const int64_t viewWidth = viewRect_.Width();
    const int64_t viewHeight = viewRect_.Height();
    // The limit is inclusive, which gives one line more than there are columns and closes the
    // right side. A view 320 wide at zoom 8 gets 41 lines, the last one just past viewRect_.x2.
    for (int32_t k = 0; int64_t{k} * zoom <= viewWidth; ++k) {
        const int32_t x = viewRect_.x1 + k * zoom;
        dc.DrawLine(Point(x, viewRect_.y1), Point(x, viewRect_.y2 + 1), kBlack, false, 255, 1.0f);
    }
    for (int32_t k = 0; int64_t{k} * zoom <= viewHeight; ++k) {
        const int32_t y = viewRect_.y1 + k * zoom;
        dc.DrawLine(Point(viewRect_.x1, y), Point(viewRect_.x2 + 1, y), kBlack, false, 255, 1.0f);
    }
}

void PixelZoom::PaintDesignGrids(DrawContext& dc, int32_t zoom) const
{
    // The lines stick out a little beyond the view on each side. With the pixel grid shown the
    // picture ends one further right and down, at its closing line, so the reach grows by one.
    const int32_t reach = showPixelGrid_->GetValue() ? 3 : 2;
    const auto alpha = static_cast<uint8_t>(std::clamp(gridOpacity_->GetValue(), 0.0f, 255.0f));
    for (size_t grid = 0; grid < kGridCount; ++grid) {
        if (!showDesignGrids_[grid]->GetValue())
            continue;
        // The size is cut to whole source pixels: 10.7 counts as 10, which makes a step of 80 at
        // zoom 8. The lines start at the corner of the view rather than at source column 0, so the
        // grid stays put in the window while the pixels move under it.
        const int32_t stepX = zoom * static_cast<int32_t>(gridSizes_[grid][0]->GetValue());
        const int32_t stepY = zoom * static_cast<int32_t>(gridSizes_[grid][1]->GetValue());
        // A step of zero would keep the loops below from ending.
        if (stepX < 1 || stepY < 1)
            continue;
        for (int32_t k = 0; int64_t{k} * stepX <= viewRect_.Width(); ++k) {
            const int32_t x = viewRect_.x1 + k * stepX;
            dc.FillRect(Rect(x, x, viewRect_.y1 - 2, viewRect_.y2 + reach), DrawContext::kFill,
                        PixelZoom::kGridColors[grid], alpha);
        }
        for (int32_t k = 0; int64_t{k} * stepY <= viewRect_.Height(); ++k) {
            const int32_t y = viewRect_.y1 + k * stepY;
            dc.FillRect(Rect(viewRect_.x1 - 2, viewRect_.x2 + reach, y, y), DrawContext::kFill,
                        PixelZoom::kGridColors[grid], alpha);
        }
    }
}

void PixelZoom::PaintMeasurement(DrawContext& dc, int32_t zoom)
{
    // Zooming or a change of source can push a measured point out of the shown area. The
    // measurement then falls back to the single pixel at the centre, as a box outside the view
    // would be drawn over the controls.
    if (!sourceRect_.Contains(firstPoint_) || !sourceRect_.Contains(secondPoint_)) {
        firstPoint_ = centre_;
        secondPoint_ = centre_;
    }
    if (!IsFrozen())
        secondPoint_ = firstPoint_;
    const int32_t x0 = std::min(firstPoint_.x, secondPoint_.x);
    const int32_t y0 = std::min(firstPoint_.y, secondPoint_.y);
    // Both end pixels count, so columns 10 and 13 measure 4, and the box is 32 wide at zoom 8.
    const int32_t n = std::abs(firstPoint_.x - secondPoint_.x) + 1;
    const int32_t m = std::abs(firstPoint_.y - secondPoint_.y) + 1;
    // With the pixel grid on, the closing grid line belongs to the box as well.
    const int32_t grow = showPixelGrid_->GetValue() ? 1 : 0;
    const int32_t left = viewRect_.x1 + zoom * (x0 - sourceRect_.x1);
    const int32_t top = viewRect_.y1 + zoom * (y0 - sourceRect_.y1);
    const Rect box(left, left + zoom * n - 1 + grow, top, top + zoom * m - 1 + grow);
    // A white frame inside a black one stays visible on dark and on light pixels.
    dc.DrawRect(box, DrawContext::kFrame, kWhite, 255);
    dc.DrawRect(Rect(box.x1 - 1, box.x2 + 1, box.y1 - 1, box.y2 + 1), DrawContext::kFrame, kBlack, 255);
    Font* const font = GetCanvas() != nullptr ? GetCanvas()->GetFont() : nullptr;
    if (firstPoint_ == secondPoint_ || font == nullptr)
        return;
    const String label = String("%1 x %2").Arg(n).Arg(m);
    const int32_t textWidth = font->GetStringWidth(label, dc.GetScale());
    // Centres the strip under the box with 2 of padding on each side: a text 30 wide makes a strip
    // of 34 that starts 17 left of the middle.
    const int32_t x = box.x1 + static_cast<int32_t>(box.Width()) / 2 - (textWidth + 4) / 2;
    dc.FillRect(Rect(x, x + textWidth + 3, box.y2 + 2, box.y2 + 14), DrawContext::kFill, kBlack, 136);
    dc.DrawText(*font, Point(x + 2, box.y2 + 2), label, kWhite, 255);
}

void PixelZoom::PaintReadouts(DrawContext& dc)
{
    // For a measured area, the readouts describe its top left pixel, whichever way the drag went.
    const Point picked(std::min(firstPoint_.x, secondPoint_.x), std::min(firstPoint_.y, secondPoint_.y));
    // The pixel as it is now: the loupe may have drawn over its own source.
    BaseMemoryDrawContext* const source = GetSourceDrawContext();
    const std::shared_ptr<DIBits> fresh =
        source != nullptr ? source->Snapshot(Rect(picked.x, picked.x, picked.y, picked.y)) : nullptr;
    // When the pixel cannot be read, the last colour stays in the readouts and in the colour menu.
    if (fresh != nullptr && fresh->pixels != nullptr)
        pickedColor_ = fresh->pixels[0];
    const int32_t height = GetHeight();
    // The alpha is forced to opaque, so the swatch shows red, green and blue as they are stored.
    dc.FillRect(Rect(6, 19, height - 221, height - 208), DrawContext::kFill, pickedColor_ | 0xFF000000u, 255);
    dc.DrawRect(Rect(5, 20, height - 222, height - 207), DrawContext::kFrame, kBlack, 255);
    Font* const font = GetCanvas() != nullptr ? GetCanvas()->GetFont() : nullptr;
    if (font == nullptr)
        return;
    const uint32_t red = (pickedColor_ >> 16) & 0xFFu;
    const uint32_t green = (pickedColor_ >> 8) & 0xFFu;
    const uint32_t blue = pickedColor_ & 0xFFu;
    dc.DrawText(*font, Point(25, height - 222),
                String("0x%1 0x%2 0x%3").Arg(Hex2(red)).Arg(Hex2(green)).Arg(Hex2(blue)), kBlack, 255);
    dc.DrawText(*font, Point(130, height - 222), String("(%1 %2 %3)").Arg(red).Arg(green).Arg(blue), kBlack, 255);
    dc.DrawText(*font, Point(5, height - 205), String("Pos in frame: (%1, %2)").Arg(picked.x).Arg(picked.y), kBlack,
                255);
}

// Whole division finds the cell: with the view at column 4, source column 80 and zoom 8, a click
// at 21 gives 80 + 17 / 8 = 82. The point has to lie inside viewRect_, because a negative distance
// would round towards zero and hit the wrong pixel.
Point PixelZoom::SourcePixelAt(const Point& point, int32_t zoom) const
{
    return Point(sourceRect_.x1 + (point.x - viewRect_.x1) / zoom, sourceRect_.y1 + (point.y - viewRect_.y1) / zoom);
}

bool PixelZoom::OnLeftDown(const Point& point, uint32_t)
{
    // A measurement starts in a frozen view alone, as a live one sets its first point from the
    // cursor at each paint. The capture keeps the moves coming when the drag leaves the window,
    // and OnMouseMove takes it as the sign that a drag is on.
    if (IsFrozen() && viewRect_.Contains(point)) {
        firstPoint_ = SourcePixelAt(point, GetZoom());
        secondPoint_ = firstPoint_;
        if (GetFrame() != nullptr)
            GetFrame()->SetMouseCapture(this);
        InvalidateWhole();
    }
    return true;
}

bool PixelZoom::OnMouseMove(const Point& point, uint32_t)
{
    if (!IsFrozen() || GetFrame() == nullptr || GetFrame()->GetInput().GetCaptureWindow() != this) {
        // Outside a drag, a move shrinks the measurement to its first pixel, so a measured area
        // lasts until the mouse next moves here after the button is let go.
        secondPoint_ = firstPoint_;
        return true;
    }
    const int32_t zoom = GetZoom();
    const float scale = sourceFrame_ != nullptr ? sourceFrame_->GetDisplayScale() : 1.0f;
    // Before any magnified bitmap (circle mode from the start) the shown area bounds the drag.
    const int32_t limitX =
        zoomBitmap_ != nullptr ? zoomBitmap_->width / zoom - 1 : static_cast<int32_t>(sourceRect_.Width()) - 1;
    const int32_t limitY =
        zoomBitmap_ != nullptr ? zoomBitmap_->height / zoom - 1 : static_cast<int32_t>(sourceRect_.Height()) - 1;
    const auto offset = [scale](int32_t distance, int32_t z, int32_t limit) {
        const auto scaled = static_cast<int32_t>(static_cast<float>(distance / z) * scale);
        // A drag beyond the view stops at its first or last pixel. The inner max is needed because
        // std::clamp requires an upper bound that is not below the lower one.
        return std::clamp(scaled, 0, std::max(limit, 0));
    };
    secondPoint_ = Point(sourceRect_.x1 + offset(point.x - viewRect_.x1, zoom, limitX),
                         sourceRect_.y1 + offset(point.y - viewRect_.y1, zoom, limitY));
    InvalidateWhole();
    return true;
}

bool PixelZoom::OnLeftUp(const Point&, uint32_t)
{
    // The capture may belong to another window, or to none when the press was outside the frozen
    // view, so it is given back just when this window holds it.
    if (GetFrame() != nullptr && GetFrame()->GetInput().GetCaptureWindow() == this)
        GetFrame()->ReleaseMouseCapture(this);
    return true;
}

bool PixelZoom::OnMouseWheelDelta(const Point& point, int delta, uint32_t)
{
    if (!viewRect_.Contains(point))
        return false;
    // A wheel delta of 120 changes the zoom by 3, and smaller deltas add up as fractions because
    // the param is not rounded here.
    zoomFactor_->SetValue(zoomFactor_->GetValue() + static_cast<float>(delta) * 0.025f);
    InvalidateWhole();
    return true;
}

bool PixelZoom::OnRightDown(const Point& point, uint32_t)
{
    const int32_t height = GetHeight();
    // Covers the swatch and the two colour texts that PaintReadouts draws from row height - 222;
    // if those move, this area has to move with them.
    if (point.x >= 5 && point.x <= 220 && point.y >= height - 222 && point.y <= height - 207) {
        ShowColorMenu();
        return true;
    }
    if (!viewRect_.Contains(point)) {
        // A hidden switch: a right-click in the top right corner, outside the view, changes
        // between squares and circles.
        if (point.x >= GetWidth() - 5 && point.y <= 5) {
            circleMode_ = !circleMode_;
            InvalidateWhole();
        }
        return false;
    }
    ShowZoomAreaMenu();
    return true;
}

std::vector<String> PixelZoom::ColorMenuTexts(uint32_t color)
{
    const uint32_t red = (color >> 16) & 0xFFu;
    const uint32_t green = (color >> 8) & 0xFFu;
    const uint32_t blue = color & 0xFFu;
    const String r = Hex2(red);
    const String g = Hex2(green);
    const String b = Hex2(blue);
    // For 0xFF102030 the texts are "102030", "0x10, 0x20, 0x30", "16, 32, 48", "MakePixel(0x10,
    // 0x20, 0x30)" and "MakePixel(16, 32, 48)". The alpha is left out of them.
    return {String("%1%2%3").Arg(r).Arg(g).Arg(b), String("0x%1, 0x%2, 0x%3").Arg(r).Arg(g).Arg(b),
            String("%1, %2, %3").Arg(red).Arg(green).Arg(blue),
            String("MakePixel(0x%1, 0x%2, 0x%3)").Arg(r).Arg(g).Arg(b),
            String("MakePixel(%1, %2, %3)").Arg(red).Arg(green).Arg(blue)};
}

Win::HWND PixelZoom::MenuOwner() const
{
    const Frame* const frame = GetFrame();
    return frame != nullptr && frame->GetHostWindow() != nullptr ? frame->GetHostWindow()->GetNativeHandle() : nullptr;
}

namespace {

Point CursorOnScreen()
{
    Win::POINT cursor{};
    // If the system cannot tell the position, the menu opens at the screen's origin.
    if (!Win::GetCursorPos(&cursor))
        return Point(0, 0);
    return Point(cursor.x, cursor.y);
}

}  // namespace

void PixelZoom::ShowColorMenu()
{
    Native::PopupMenuWin32 menu;
    const Win::WindowHandle owner = GetFrame() != nullptr ? GetFrame()->GetNativeHandle() : nullptr;
    for (const String& text : ColorMenuTexts(pickedColor_)) {
        const std::shared_ptr<Signal<>> chosen = menu.AddItem(false, String("Copy '%1'").Arg(text), false, 0, 0,
                                                              nullptr, std::nullopt, std::nullopt, nullptr);
        // The text is captured by copy, since the loop's list is gone by the time the menu is
        // tracked. What gets copied is therefore the colour from when the menu opened, even if
        // later paints pick another.
        chosen->Connect(*this, [owner, text] { Util::SetClipboard(owner, std::nullopt, {}, text); });
    }
    menu.Track(MenuOwner(), CursorOnScreen());
}

void PixelZoom::ShowZoomAreaMenu()
{
    Native::PopupMenuWin32 menu;
    const std::shared_ptr<Signal<>> copy = menu.AddItem(false, String("Copy zoom area to clipboard"), false, 0, 0,
                                                        nullptr, std::nullopt, std::nullopt, nullptr);
    const std::shared_ptr<Signal<>> save = menu.AddItem(false, String("Save zoom area as a PNG"), false, 0, 0, nullptr,
                                                        std::nullopt, std::nullopt, nullptr);
    Frame* const frame = GetFrame();
    if (frame == nullptr)
        return;
    // The loupe's window coordinates are its frame's: the view is the area to take.
    copy->Connect(*this, [this, frame] {
        // Neither the copy nor the save call takes an area, so it has to be set on the frame's
        // design first. viewRect_ is read when the item is chosen, not when the menu opens.
        GetDesign(*frame).SetCaptureArea(viewRect_);
        frame->CopyAreaToClipboard();
    });
    save->Connect(*this, [this, frame] {
        GetDesign(*frame).SetCaptureArea(viewRect_);
        SaveScreenshot(frame);
    });
    menu.Track(MenuOwner(), CursorOnScreen());
}

void PixelZoom::OnRefreshTimer()
{
    const Frame* const frame = GetFrame();
    // Since the snapshot is taken while painting, this tick is what makes a live view follow the
    // cursor over other windows. A hidden loupe or host window asks for no paint and so copies no
    // pixels.
    if (IsVisible() && frame != nullptr && frame->GetHostWindow() != nullptr && frame->GetHostWindow()->IsVisible())
        InvalidateWhole();
}

}  // namespace UI
