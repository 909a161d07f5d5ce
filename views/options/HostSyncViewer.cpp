/*
 * Shows the host's transport data as a column of text lines, refreshed while the dialog is open.
 * Refresh takes the transport of the plug-in's last block, FormatLines turns it into texts with a
 * flag for whether a value is present, and the flag picks each line's alpha. FormatLines touches
 * no controls, and its indices match the Text controls that Build creates. The derived class calls
 * Build from its constructor, then connects the close handler, sets the size and applies the
 * colours.
 */
#include "views/options/HostSyncViewer.h"

#include <cmath>

#include "ui/controls/Button.h"
#include "ui/controls/Text.h"
#include "views/options/OptionsPlugin.h"
#include "ui/styled/PelluxPushButton.h"

namespace UI {
namespace Dialog {

namespace {

constexpr int32_t kFirstX = 13;
constexpr int32_t kFirstY = 39;
constexpr int32_t kLineGap = 2;

using Line = HostSyncViewerBase::Line;

// A host's NaN or infinity is no reading: the line shows its label alone, as for a missing value.
Line Labelled(const char* label, const std::optional<double>& value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return {String(label), false};
    return {String(label) + " " + String::Number(*value, decimals), true};
}

const char* StateName(int state)
{
    static constexpr const char* kNames[] = {"Unknown", "Stopped", "Playing", "Recording", "Paused"};
    // State 2 gives "Playing"; -1 or 5 gives "?". The bound 4 is the last index of the table, so
    // the two have to change together.
    return state >= 0 && state <= 4 ? kNames[state] : "?";
}

}  // namespace

std::array<Line, HostSyncViewerBase::kLineCount> HostSyncViewerBase::FormatLines(
    const std::optional<DSP::HostTransport>& transport, double sampleRate)
{
    // Null when there is no transport at all; the lines then fall back to bare labels through the
    // same path as single missing values.
    const DSP::HostTransport* const record = transport ? &*transport : nullptr;
    std::array<Line, kLineCount> lines;
    lines[0] = Labelled("Tempo:", DSP::Transport::GetTempo(record), 3);
    // Flagged as having a value in every case, since StateName has a text for any number.
    lines[1] = {String("Transport state: %1").Arg(StateName(DSP::Transport::GetTransportState(record))), true};
    const DSP::TimeSignature signature = DSP::Transport::GetTimeSignature(record);
    // Both halves are needed: a numerator without a denominator shows the bare label.
    lines[2] = signature.numerator && signature.denominator
                   ? Line{String("Time signature: %1/%2").Arg(*signature.numerator).Arg(*signature.denominator), true}
                   : Line{String("Time signature:"), false};
    // Reads one optional member and guards against the null record, so the lines below need no
    // check of their own.
    const auto field = [record](std::optional<double> DSP::HostTransport::*member) {
        return record != nullptr ? record->*member : std::nullopt;
    };
    lines[3] = Labelled("Absolute pos:", field(&DSP::HostTransport::absolutePosition), 4);
    lines[4] = Labelled("Measure pos:", field(&DSP::HostTransport::measurePosition), 4);
    lines[5] = Labelled("Samples to next beat:", DSP::Transport::GetSamplesToNextBeat(record, sampleRate), 1);
    lines[6] = Labelled("Samples to next bar:", field(&DSP::HostTransport::samplesToNextBar), 1);
    const DSP::LoopRange loop = DSP::Transport::GetLoop(record);
    // The first test asks whether the host reported looping, the second whether it is on. A
    // reported false therefore reads "no" at full value alpha, while an unreported one shows the
    // label alone.
    lines[7] = loop.looping ? Line{String("Looping: %1").Arg(*loop.looping ? "yes" : "no"), true}
                            : Line{String("Looping:"), false};
    const auto widened = [](const std::optional<float>& value) {
        return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
    };
    lines[8] = Labelled("Loop start:", widened(loop.start), 4);
    lines[9] = Labelled("Loop end:", widened(loop.end), 4);
    const std::optional<int64_t> position = DSP::Transport::GetSamplePosition(record);
    // Formatted as an integer rather than through Labelled, whose double would lose exactness
    // above 2^53 samples.
    lines[10] = position ? Line{String("Position (samples): %1").Arg(*position), true}
                         : Line{String("Position (samples):"), false};
    lines[11] = Labelled("Position (ticks):", field(&DSP::HostTransport::tickPosition), 4);
    return lines;
}

HostSyncViewerBase::HostSyncViewerBase(Frame* frame, OptionsPlugin* plugin)
    : HostDialogFrame(frame, kName, kCaption, plugin, kHelpTopic)
{
}

HostSyncViewerBase::~HostSyncViewerBase() = default;

void HostSyncViewerBase::Build()
{
    Frame* const frame = GetFrame();
    for (size_t i = 0; i < kLineCount; ++i)
        lines_[i] = new Text(frame, this, kLineNames[i], "");
    close_ = CreatePushButton(frame, this, kCloseButton, "Close");
    close_->Resize(50, 18);
    help_ = CreatePushButton(frame, this, kHelpButton, "?");
    help_->Resize(18, 18);
    ConnectFrameButtons(close_, help_);
    SetLayoutKey(kLayout);
    LoadLayout(kLayout);
    AfterLayoutBuilt();
}

void HostSyncViewerBase::Layout()
{
    // Nothing to place while the base is still being built.
    if (help_ != nullptr) {
        int32_t y = kFirstY;
        for (Text* line : lines_) {
            line->SetBounds(kFirstX, y, line->GetWidth(), line->GetHeight());
            y += line->GetHeight() + kLineGap;
        }
        // The 50-wide Close button ends at width - 29, 4 before the help button, which itself ends
        // 7 from the right edge.
        close_->SetBounds(GetWidth() - 79, GetHeight() - 24, close_->GetWidth(), close_->GetHeight());
        help_->SetBounds(GetWidth() - 25, GetHeight() - 24, help_->GetWidth(), help_->GetHeight());
    }
    HostDialogFrame::Layout();
}

void HostSyncViewerBase::GetFocusChain(std::vector<Window*>& chain)
{
    chain.push_back(close_);
    chain.push_back(help_);
}

void HostSyncViewerBase::Refresh()
{
    // The plug-in is dereferenced without a check, so it must not be null once the refresh runs.
    const std::array<Line, kLineCount> lines =
        FormatLines(GetPlugin()->GetLastBlockTransport(), static_cast<double>(GetPlugin()->GetSampleRate()));
    for (size_t i = 0; i < kLineCount; ++i) {
        lines_[i]->SetText(lines[i].text);
        lines_[i]->SetAlpha(lines[i].hasValue ? kValueAlpha : kLabelAlpha);
    }
}

HostSyncViewer::HostSyncViewer(Frame* frame, OptionsPlugin* plugin) : HostSyncViewerBase(frame, plugin)
{
    // Called here and not in the base constructor, where CreatePushButton could not yet reach this
    // class's version. The close handler looks up the child "Close Button" and the colours need
    // the text lines, so both steps follow Build.
    Build();
    ConnectCloseHandler();
    SetSize(kWidth, kHeight);
    OnPaletteChanged();
}

void HostSyncViewer::OnPaletteChanged()
{
    // A container of Text pointers does not convert to a vector of Window pointers, so they are
    // copied into a new one.
    ApplyHostDialogColors(std::vector<Window*>(GetLines().begin(), GetLines().end()));
}

PushButton* HostSyncViewer::CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    return new PelluxPushButton(frame, parent, name, caption, PelluxPushButton::kNone);
}

}  // namespace Dialog
}  // namespace UI
