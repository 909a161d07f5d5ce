#include "ui/core/OverlayWindow.h"

#include "ui/core/Frame.h"

namespace UI {

OverlayWindow::OverlayWindow(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), chainWatcher_(std::make_unique<AncestorChainWatcher>(this))
{
    chainWatcher_->GetChangedSignal().Connect(*this, [this](bool visible) { visibleChainChanged_.Emit(visible); });
    if (frame != nullptr)
        frame->RegisterOverlayWindow(this);
    GetFrameChangedSignal().Connect(this, &OverlayWindow::OnOwnFrameChanged);
}

OverlayWindow::~OverlayWindow()
{
    chainWatcher_->Stop();
}

void OverlayWindow::OnOwnFrameChanged()
{
    Frame* const frame = GetFrame();
    if (frame != nullptr)
        frame->RegisterOverlayWindow(this);
    OnFrameChanged();
    if (frame != nullptr && hasOverlayZOrder_)
        frame->SetOverlayZOrder(overlayZOrder_, this);
}

void OverlayWindow::SetOverlayZOrder(float z)
{
    overlayZOrder_ = z;
    hasOverlayZOrder_ = true;
    if (Frame* const frame = GetFrame())
        frame->SetOverlayZOrder(z, this);
}

}  // namespace UI
