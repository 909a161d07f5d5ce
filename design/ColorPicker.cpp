#include "design/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "design/Design.h"
#include "platform/win/ScreenPixel.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/RGBASlider.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Color.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

namespace {

constexpr int32_t kMargin = 10;
constexpr int32_t kSliderLeft = 115;
constexpr int32_t kSliderHeight = 18;
// The slider's readout shows the channel's value to its right.
constexpr int32_t kReadoutRoom = 30;
constexpr int32_t kSliderStep = 22;
constexpr int32_t kSwatchTop = 104;
constexpr int32_t kSwatchStep = ColorPicker::kSwatchSize + 2;
constexpr uint32_t kBackground = 0xFFBBBBBBu;
const char* const kChannelNames[4] = {"Red", "Green", "Blue", "Alpha"};

// Where red, green, blue and alpha sit in 0xAARRGGBB.
constexpr int kShift[4] = {16, 8, 0, 24};

uint32_t ChannelValue(uint32_t color, int channel)
{
    return (color >> kShift[channel]) & 0xFFu;
}

// The whole travel covers 0 to 255, so that both ends can be reached by a drag.
uint32_t ValueAtPosition(const RGBASlider& slider, unsigned int position)
{
    const unsigned int travel = slider.GetRange();
    if (travel == 0)
        return 0;
    return std::min(255u, static_cast<uint32_t>(std::lround(255.0 * position / travel)));
}

unsigned int PositionOfValue(const RGBASlider& slider, uint32_t value)
{
    return static_cast<unsigned int>(std::lround(static_cast<double>(value) * slider.GetRange() / 255.0));
}

uint32_t WithChannel(uint32_t color, int channel, uint32_t value)
{
    const uint32_t mask = 0xFFu << kShift[channel];
    return (color & ~mask) | ((value & 0xFFu) << kShift[channel]);
}

}  // namespace

ColorPicker::ColorPicker(Frame* frame, Window* parent, const Swatches& swatches)
    : Window(frame, parent, "ColorPicker"), swatches_(swatches)
{
    SetBounds(0, 0, kWidth, kHeight);
    preview_ =
        new Box(frame, this, "Color Preview", Box::kFilled, color_, Rect(kMargin, kMargin + 59, kMargin, kMargin + 39));
    new Box(frame, preview_, "Preview Border", Box::kOutlined, 0xFF000000u, Rect(0, 59, 0, 39));
    colorText_ = new Text(frame, this, "Color Text", ColorToString(color_, true));
    colorText_->SetColorProperty(0xFF000000u);
    colorText_->SetPosition(kMargin, kMargin + 46);
    for (int channel = 0; channel < 4; ++channel) {
        const int32_t top = kMargin + channel * kSliderStep;
        auto* const label =
            new Text(frame, this, String("%1 Label").Arg(kChannelNames[channel]), kChannelNames[channel]);
        label->SetColorProperty(0xFF000000u);
        label->SetPosition(kSliderLeft - 5 - label->GetWidth(), top + 2);
        auto* const slider = new RGBASlider(frame, this, String("%1 Slider").Arg(kChannelNames[channel]), channel);
        slider->SetBounds(kSliderLeft, top, kWidth - kSliderLeft - kMargin - kReadoutRoom, kSliderHeight);
        slider->GetUserChangeSignal().Connect(*this, [this, channel, slider](unsigned int position) {
            ChangeColor(WithChannel(color_, channel, ValueAtPosition(*slider, position)));
        });
        sliders_[static_cast<size_t>(channel)] = slider;
    }
    accept_ = new SimplePushButton(frame, this, "Accept PushButton", String("Accept"));
    accept_->SetBounds(kWidth - 160, kHeight - 30, 70, 20);
    accept_->GetClickedSignal().Connect(*this, [this] { accepted.Emit(); });
    cancel_ = new SimplePushButton(frame, this, "Cancel PushButton", String("Cancel"));
    cancel_->SetBounds(kWidth - 80, kHeight - 30, 70, 20);
    cancel_->GetClickedSignal().Connect(*this, [this] { rejected.Emit(); });
    ShowColor();
}

void ColorPicker::ShowInHostWindow(Canvas* canvas, const Swatches& swatches, std::unique_ptr<Native::HostWindow>& host,
                                   ColorPicker*& picker)
{
    picker = nullptr;
    host.reset(Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
        canvas, "ColorPicker Host Window", nullptr, canvas != nullptr ? canvas->GetSettingsStore().get() : nullptr));
    Frame* const frame = host ? host->GetFrame() : nullptr;
    if (frame == nullptr) {
        host.reset();
        return;
    }
    auto* const root = new Window(frame, nullptr, "ColorPicker Frame");
    frame->SetRootWindow(root);
    frame->GetDesign().SetDesignExcluded(true);
    picker = new ColorPicker(frame, root, swatches);
    frame->SetPaintEnabled(true);
    Native::HostWindow* const window = host.get();
    picker->accepted.Connect(*picker, [window] { window->Hide(); });
    picker->rejected.Connect(*picker, [window] { window->Hide(); });
    // The picker lives as long as its owner wants it: closing only puts it away.
    window->CloseRequested.Connect(*picker, [window] {
        window->VetoClose();
        window->Hide();
    });
    Frame* const mainFrame = canvas != nullptr ? canvas->GetMainFrame() : nullptr;
    const Win::HWND owner = mainFrame != nullptr && mainFrame->GetHostWindow() != nullptr
                                ? mainFrame->GetHostWindow()->GetNativeHandle()
                                : nullptr;
    // The picker's size is that of the client area; the window adds its frame around it.
    const Rect place = Native::PlatformSupportFactoryImpl::Get().ClientToWindowRect(
        Rect(140, 140 + kWidth - 1, 140, 140 + kHeight - 1), false, Native::HostWindowOptions(), "Choose Color");
    // Without a settings store there is no geometry to keep: the window opens at its default place.
    if (canvas != nullptr && canvas->GetSettingsStore())
        window->Open(nullptr, "Choose Color", place, false, Native::HostWindowOptions(), true, owner);
    else
        window->OpenAt(nullptr, owner, "Choose Color", place, false, Native::HostWindowOptions(), false);
}

uint32_t ColorPicker::ReadScreenPixel(const Point& screen)
{
    uint32_t color = 0;
    if (!Win::GetScreenPixel(screen.x, screen.y, &color))
        color = 0;
    return color | 0xFF000000u;
}

void ColorPicker::SetColor(uint32_t color)
{
    if (color == color_)
        return;
    color_ = color;
    ShowColor();
}

void ColorPicker::ChangeColor(uint32_t color)
{
    if (color == color_)
        return;
    color_ = color;
    ShowColor();
    colorChanged.Emit(color);
}

void ColorPicker::ShowColor()
{
    preview_->SetColorProperty(color_);
    preview_->SetAlpha(static_cast<uint8_t>(color_ >> 24));
    colorText_->SetText(ColorToString(color_, true));
    for (int channel = 0; channel < 4; ++channel) {
        RGBASlider* const slider = sliders_[static_cast<size_t>(channel)];
        const uint32_t value = ChannelValue(color_, channel);
        slider->baseColor = color_;
        slider->SetPosition(PositionOfValue(*slider, value));
        slider->SetReadoutText(String("%1").Arg(value));
        slider->InvalidateWhole();
    }
    InvalidateWhole();
}

Rect ColorPicker::GetSwatchRect(size_t index) const
{
    if (index >= swatches_.size() || index >= static_cast<size_t>(kSwatchesPerRow * kSwatchRows))
        return Rect();
    const auto column = static_cast<int32_t>(index % kSwatchesPerRow);
    const auto row = static_cast<int32_t>(index / kSwatchesPerRow);
    const int32_t left = kMargin + column * kSwatchStep;
    const int32_t top = kSwatchTop + row * kSwatchStep;
    return Rect(left, left + kSwatchSize - 1, top, top + kSwatchSize - 1);
}

void ColorPicker::Paint(DrawContext& dc)
{
    dc.DrawRect(Rect(0, GetWidth() - 1, 0, GetHeight() - 1), DrawContext::kFill, kBackground, GetEffectiveAlpha());
    for (size_t i = 0; i < swatches_.size(); ++i) {
        const Rect rect = GetSwatchRect(i);
        if (rect.IsEmpty())
            break;
        dc.DrawRect(rect, DrawContext::kFill, swatches_[i].first | 0xFF000000u, GetEffectiveAlpha());
        dc.DrawRect(rect, DrawContext::kFrame, 0xFF000000u, GetEffectiveAlpha());
    }
    Window::Paint(dc);
}

bool ColorPicker::OnLeftDown(const Point& point, uint32_t)
{
    for (size_t i = 0; i < swatches_.size(); ++i) {
        const Rect rect = GetSwatchRect(i);
        if (rect.IsEmpty())
            break;
        if (rect.Contains(point)) {
            ChangeColor(swatches_[i].first);
            return true;
        }
    }
    return false;
}

}  // namespace UI
