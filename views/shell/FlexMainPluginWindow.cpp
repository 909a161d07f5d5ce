#include "views/shell/FlexMainPluginWindow.h"

#include <algorithm>
#include <cmath>

#include "context/PelluxContextBase.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "flex/FlexWindow.h"
#include "flex/PropertyTypeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ResizeButton.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/HostWindow.h"
#include "ui/core/OverlayWindow.h"

namespace Brisvel {

int32_t MainPluginWindow::RoundToPixel(float value)
{
    return static_cast<int32_t>(value >= 0.0f ? std::trunc(value + 0.5f) : std::trunc(value - 0.5f));
}

MainPluginWindow::MainPluginWindow(std::shared_ptr<UI::Canvas> canvas, Win::HWND parentWindow, int32_t x, int32_t y,
                                   UI::EditorPlugin* plugin,
                                   const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState)
    : UI::MainPluginWindow(canvas, parentWindow, x, y, plugin, nativeState)
{
    sizePending_ = HostCanResize();
    RegisterPropertyTypesWithCanvas(canvas->GetPropertyTypeRegistry());
    UI::Frame* const frame = GetEditorFrame();
    UI::FrameSurface* const surface = UI::FrameSurface::Of(frame);
    const auto width = static_cast<float>(surface->GetWidth());
    const auto height = static_cast<float>(surface->GetHeight());
    if (plugin != nullptr && plugin->GetContext() != nullptr)
        plugin->GetContext()->RegisterKeyValueRoots(canvas.get());

    // The flex window keeps the host window through the state that owns it.
    const std::shared_ptr<UI::MainPluginWindowNativeState>& state = GetNativeState();
    window_ = Window::Create(Window::Rect{0.0f, 0.0f, width, height}, canvas,
                             std::shared_ptr<UI::Native::HostWindow>(state, state->hostWindow));
    // The page is the editor's whole window and nothing above it walks the focus: Tab and
    // Shift+Tab walk the page's controls in tree order (the classic walk, no focus chain), which
    // the flex window turned off for the views it hosts. "Minimal" keyboard support keeps Tab here.
    UI::FrameFocus::Of(frame)->SetUseFocusChain(false);
    UI::FrameFocus::Of(frame)->SetTabFocusWalkEnabled(true);

    resizeOverlay_ = Window::CreateOverlayHost(frame, String("Resize Overlay"));
    resizeIndicator_ = new UI::ResizeButton(frame, resizeOverlay_, String("Resize Indicator"),
                                            String(kResizeHandleImage), String(kResizeHandleHoverImage));
    // The handle sized itself to its image; the overlay takes its size.
    resizeOverlay_->ResizeWidth(resizeIndicator_->GetWidth());
    resizeOverlay_->ResizeHeight(resizeIndicator_->GetHeight());
    PlaceResizeOverlay();
    if (HostCanResize())
        resizeIndicator_->Show();
    else
        resizeIndicator_->Hide();

    surface->GetResizedSignal().Connect(*resizeOverlay_, [this] { OnFrameResized(); });
    resizeIndicator_->GetDragSignal().Connect(*this, [this](UI::Point offset) { OnDrag(offset.x, offset.y); });
    UI::FrameOverlays::Of(frame)->SetOverlayZOrder(kResizeOverlayZOrder, resizeOverlay_);
    resizeOverlay_->SetOverlayZOrder(kResizeOverlayZOrder);

    const Controller::FloatParam* storedWidth = FindSizeParam(Context::PelluxContextBase::kPluginWidth);
    const Controller::FloatParam* storedHeight = FindSizeParam(Context::PelluxContextBase::kPluginHeight);
    if (storedWidth != nullptr && storedHeight != nullptr)
        editorSize_ = {static_cast<float>(RoundToPixel(storedWidth->GetValue())),
                       static_cast<float>(RoundToPixel(storedHeight->GetValue()))};
    else
        // Nothing to restore: applying the empty size would shrink the editor to its minimum.
        sizePending_ = false;
}

MainPluginWindow::~MainPluginWindow()
{
    StoreEditorSize(RoundToPixel(editorSize_.width), RoundToPixel(editorSize_.height));
    if (GetPlugin() != nullptr && GetPlugin()->GetContext() != nullptr)
        GetPlugin()->GetContext()->UnregisterKeyValueRoots();
    window_.reset();
}

bool MainPluginWindow::HostCanResize() const
{
    return GetPlugin() != nullptr && GetPlugin()->HostCanResizeWindow();
}

Controller::FloatParam* MainPluginWindow::FindSizeParam(const char* name) const
{
    const String path = String("%1.%2").Arg(Context::PelluxContextBase::kGlobalUIKey).Arg(name);
    return Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(GetCanvas(), path);
}

void MainPluginWindow::Update()
{
    if (!sizePending_)
        return;
    sizePending_ = false;
    SetEditorSize(editorSize_.width, editorSize_.height);
}

void MainPluginWindow::OnHostResized(int32_t width, int32_t height)
{
    SetEditorSize(static_cast<float>(width), static_cast<float>(height));
}

void MainPluginWindow::SetEditorSize(float width, float height)
{
    if (GetPlugin() != nullptr)
        GetPlugin()->HostResizeWindow(RoundToPixel(width), RoundToPixel(height));
    // A host that resized at once has resized the frame by now; one that refused left it as it was.
    const UI::FrameSurface* frame = UI::FrameSurface::Of(GetEditorFrame());
    editorSize_ = {static_cast<float>(frame->GetWidth()), static_cast<float>(frame->GetHeight())};
    StoreEditorSize(RoundToPixel(editorSize_.width), RoundToPixel(editorSize_.height));
}

void MainPluginWindow::StoreEditorSize(int32_t width, int32_t height)
{
    Controller::FloatParam* storedWidth = FindSizeParam(Context::PelluxContextBase::kPluginWidth);
    Controller::FloatParam* storedHeight = FindSizeParam(Context::PelluxContextBase::kPluginHeight);
    if (storedWidth == nullptr || storedHeight == nullptr)
        return;
    const auto clamp = [](const Controller::FloatParam& param, int32_t value) {
        const auto range = param.GetRange();
        return std::min(std::max(static_cast<float>(value), range.minimum), range.maximum);
    };
    storedWidth->SetValue(clamp(*storedWidth, width));
    storedHeight->SetValue(clamp(*storedHeight, height));
}

void MainPluginWindow::PlaceResizeOverlay()
{
    // In the frame's points: the flex window's rectangle is the host window's, in pixels, which
    // differ at any display scale but 1.
    const UI::FrameSurface* frame = UI::FrameSurface::Of(GetEditorFrame());
    const int32_t left = frame->GetWidth() - resizeIndicator_->GetWidth();
    const int32_t top = frame->GetHeight() - resizeIndicator_->GetHeight();
    resizeOverlay_->SetBounds(left, top, resizeOverlay_->GetWidth(), resizeOverlay_->GetHeight());
}

void MainPluginWindow::OnFrameResized()
{
    PlaceResizeOverlay();
    const UI::FrameSurface* frame = UI::FrameSurface::Of(GetEditorFrame());
    const auto width = static_cast<float>(frame->GetWidth());
    const auto height = static_cast<float>(frame->GetHeight());
    if (width == editorSize_.width && height == editorSize_.height)
        return;
    editorSize_ = {width, height};
    StoreEditorSize(RoundToPixel(width), RoundToPixel(height));
}

void MainPluginWindow::OnDrag(int32_t dx, int32_t dy)
{
    if (!HostCanResize() || (dx == 0 && dy == 0))
        return;
    const UI::FrameSurface* frame = UI::FrameSurface::Of(GetEditorFrame());
    SetEditorSize(static_cast<float>(frame->GetWidth() + dx), static_cast<float>(frame->GetHeight() + dy));
}

}  // namespace Brisvel
