/*
 * Runs the shared life of the host dialogs: button wiring, a refresh timer and colours. The shown
 * signal starts the timer, each tick of it reaches Refresh through OnTimer, and the closed signal
 * stops it. CloseShownDialog emits that closed signal itself, so closing this way also ends the
 * refresh.
 */
#include "views/options/HostDialogFrame.h"

#include <initializer_list>

#include "ui/canvas/Canvas.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/Text.h"

namespace UI {
namespace Dialog {

HostDialogFrame::HostDialogFrame(Frame* frame, const String& name, const String& caption, OptionsPlugin* plugin,
                                 unsigned helpTopic)
    : Base(frame, name, caption, kStyle), plugin_(plugin), helpTopic_(helpTopic)
{
}

// The canvas drops the window's timers with the window.
HostDialogFrame::~HostDialogFrame() = default;

void HostDialogFrame::ConnectFrameButtons(PushButton* close, PushButton* help)
{
    close->GetClickedSignal().Connect(*this, [this] { OnAccept(); });
    help->GetClickedSignal().Connect(*this, [this] { GetValueSignal().Emit(helpTopic_); });
    GetShownSignal().Connect(*this, [this] { StartRefresh(); });
    GetClosedSignal().Connect(*this, [this] { StopRefresh(); });
}

void HostDialogFrame::ConnectCloseHandler()
{
    if (auto* close = dynamic_cast<Button*>(FindChild(kCloseButton)))
        close->GetClickedSignal().Connect(*this, [this] { CloseShownDialog(); });
}

void HostDialogFrame::CloseShownDialog()
{
    // If another handler of the same click has already hidden the dialog, the closing steps are
    // not run a second time.
    if (!IsVisible())
        return;
    Hide();
    OnAboutToShow();
    OnClosed();
    GetClosedSignal().Emit();
}

void HostDialogFrame::StartRefresh()
{
    // A repeated shown signal replaces the running timer instead of leaving two.
    StopRefresh();
    if (Canvas* canvas = GetCanvas()) {
        refreshTimer_ = canvas->StartTimer(this, 0, false);
        refreshRunning_ = true;
    }
}

void HostDialogFrame::StopRefresh()
{
    // The flag tells whether a timer is live; refreshTimer_ cannot, as it keeps its last id after
    // a stop.
    if (!refreshRunning_)
        return;
    if (Canvas* canvas = GetCanvas())
        canvas->StopTimer(refreshTimer_);
    refreshRunning_ = false;
}

void HostDialogFrame::OnTimer(uint32_t id)
{
    if (refreshRunning_ && id == refreshTimer_)
        Refresh();
    else
        Base::OnTimer(id);
}

uint32_t HostDialogFrame::ApplyHostDialogColors(const std::vector<Window*>& ownTexts)
{
    const uint32_t foreground = GetPaletteColor("DialogForegroundColor").value_or(0);
    const uint32_t background = GetPaletteColor("DialogBackgroundColor").value_or(0);
    const uint32_t text = GetPaletteColor(kTextColorEntry).value_or(kDefaultTextColor);
    for (Window* box : std::initializer_list<Window*>{GetBorderBox(), GetTopBox(), GetCaptionLine()})
        box->SetColorProperty(foreground);
    GetCaptionText()->SetColorProperty(text);
    // The interior is painted opaque and faded as a window instead.
    GetInteriorBox()->SetColorProperty(background | 0xFF000000u);
    GetInteriorBox()->SetAlpha(static_cast<uint8_t>(background >> 24));
    for (Window* own : ownTexts)
        own->SetColorProperty(text);
    return text;
}

}  // namespace Dialog
}  // namespace UI
