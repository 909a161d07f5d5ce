/*
 * Maps 32 numbered readouts to twelve kinds and creates a glyph text for each kind whose flag is
 * set, leaving null slots for the rest. Texts and colour indices are pushed in from outside
 * through SetReadoutText, while a press on a readout travels the other way and leaves as a reset
 * signal carrying the input or output side. Colours are handed to a readout when it is
 * constructed, so a changed colour property is applied by recreating the readouts, which is held
 * back until the layout has loaded.
 */
#include "views/meters/IOReadoutPanel.h"

#include <optional>
#include <utility>

#include "ui/canvas/Canvas.h"
#include "views/meters/GlyphText.h"

namespace UI {

namespace {

// Colour properties in colour-index order, with their defaults.
struct ColourProperty {
    const char* name;
    uint32_t initial;
};
constexpr ColourProperty kColours[] = {
    {"IOReadout Text Blue", 0xFFFFFFFFu},
    {"IOReadout Text Yellow", 0xFF7F5500u},
    {"IOReadout Text Red", 0xFFF71F20u},
    {"IOReadout Text Gray", 0xFF646464u},
};
// They are registered in this order of colour indices.
constexpr uint32_t kRegistrationOrder[] = {0, 2, 1, 3};

// The kind of a readout index, and the enable flag of a kind: the Max RMS kinds take flags 8 and
// 9, the Max Peak kinds 10 and 11.
uint32_t KindOf(uint32_t index)
{
    // Indices 0 to 23 are six channels for each of four kinds, and 24 to 31 are one kind each: 13
    // gives kind 2 and 26 gives kind 6. The index must be below 32, or the result runs past
    // kFlagOfKind.
    return index < 24 ? index / IOReadoutPanel::kChannelsPerGroup : 4 + (index - 24);
}
// Needed because the flags and the Kind values order the maxima differently: kMaxPeakInput is kind
// 8 but takes flag 10, and kMaxRMSInput is kind 10 but takes flag 8.
constexpr uint32_t kFlagOfKind[IOReadoutPanel::kKindCount] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9};

// Decides which side a press resets. Kinds without a case here count as input, so a new output
// kind has to be added to the list.
bool IsOutputKind(uint32_t kind)
{
    switch (kind) {
    case IOReadoutPanel::kPeakOutput:
    case IOReadoutPanel::kRMSOutput:
    case IOReadoutPanel::kOutputLoudness:
    case IOReadoutPanel::kOutputLoudnessRange:
    case IOReadoutPanel::kMaxPeakOutput:
    case IOReadoutPanel::kMaxRMSOutput:
        return true;
    default:
        return false;
    }
}

}  // namespace

IOReadoutPanel::IOReadoutPanel(Frame* frame, Window* parent, const String& name, int fontId, const Flags& flags)
    : Window(frame, parent, name), flags_(flags)
{
    for (const uint32_t colour : kRegistrationOrder) {
        const PropertyHandle added = AddUIntProperty(kColours[colour].name, "Color", kColours[colour].initial);
        // Changes that arrive before the layout has loaded have no effect here, since
        // RebuildReadouts returns early; OnLayoutLoaded makes up for them.
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, [this] { RebuildReadouts(); });
    }
    // The vector keeps its full length with nulls for disabled kinds, so that a readout's index is
    // also its slot.
    readouts_.assign(kReadoutCount, nullptr);
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(fontId) : nullptr;
    for (uint32_t i = 0; i < kReadoutCount; ++i) {
        if (IsReadoutEnabled(i, flags_))
            CreateReadout(i, font);
    }
}

IOReadoutPanel::~IOReadoutPanel() = default;

uint32_t IOReadoutPanel::ReadoutIndex(uint32_t kind, uint32_t channel)
{
    if (channel >= kChannelsPerGroup)
        return 0;
    // Kind 3, channel 2 gives 20, and kind 9 gives 29 for any channel below 6. The sum is 64 bits
    // wide because a huge kind could wrap in 32 bits: 0xFFFFFFFF would land on 19 instead of being
    // rejected.
    const uint64_t index = kind < 4 ? uint64_t{kind} * kChannelsPerGroup + channel : uint64_t{24} + (kind - 4);
    return index < kReadoutCount ? static_cast<uint32_t>(index) : 0;
}

bool IOReadoutPanel::IsReadoutEnabled(uint32_t index, const Flags& flags)
{
    return index < kReadoutCount && flags[kFlagOfKind[KindOf(index)]];
}

// The result follows the order of kColours, so a position in it is a colour index. A property
// without a value falls back to its default.
std::vector<uint32_t> IOReadoutPanel::Colours() const
{
    std::vector<uint32_t> colours;
    for (const ColourProperty& colour : kColours)
        colours.push_back(GetUIntProperty(colour.name).value_or(colour.initial));
    return colours;
}

// Overwrites the slot without deleting what it held, so RebuildReadouts disposes of the old
// readout first.
void IOReadoutPanel::CreateReadout(uint32_t index, Font* font)
{
    auto* readout = new GlyphText(GetFrame(), this, String("I/O Readout %1").Arg(static_cast<int32_t>(index)), nullptr,
                                  {}, Colours(), 0, font);
    readout->SetClickable(true);
    readout->GetPressSignal().Connect(*this, [this, index] { OnReadoutPressed(index); });
    // Sent to the same handler as a single press, so a quick second press also emits a reset.
    readout->GetDoublePressSignal().Connect(*this, [this, index] { OnReadoutPressed(index); });
    readouts_[index] = readout;
}

void IOReadoutPanel::SetReadoutText(uint32_t index, const String& text, uint32_t colourIndex)
{
    // Null for an index out of range as well as for a disabled kind, so callers may write to any
    // index without asking first.
    GlyphText* const readout = GetReadout(index);
    if (readout == nullptr || (readout->GetText() == text && readout->GetColourIndex() == colourIndex))
        return;
    readout->SetText(text, colourIndex);
}

// Loudness tips and peak, RMS and maximum tips exclude each other through the first flag, while
// the range tips depend on the second alone. Each existing readout is written on every call, which
// replaces the tip of the previous display type.
void IOReadoutPanel::SetToolTips(bool loudness, bool range)
{
    const String none("");
    for (uint32_t index = 0; index < kReadoutCount; ++index) {
        GlyphText* const readout = readouts_[index];
        if (readout == nullptr)
            continue;
        const uint32_t kind = KindOf(index);
        const char* const side = index % kChannelsPerGroup == 0 ? "L" : "R";
        String tip;
        switch (kind) {
        case kPeakInput:
            tip = loudness ? none : String("Peak Input: %1").Arg(side);
            break;
        case kPeakOutput:
            tip = loudness ? none : String("Peak Output: %1").Arg(side);
            break;
        case kRMSInput:
            tip = loudness ? none : String("RMS Input: %1").Arg(side);
            break;
        case kRMSOutput:
            tip = loudness ? none : String("RMS Output: %1").Arg(side);
            break;
        case kInputLoudness:
            tip = loudness ? String("Input loudness [LUFS]") : none;
            break;
        case kOutputLoudness:
            tip = loudness ? String("Output loudness [LUFS]") : none;
            break;
        case kInputLoudnessRange:
            tip = range ? String("Input loudness range [LU]") : none;
            break;
        case kOutputLoudnessRange:
            tip = range ? String("Output loudness range [LU]") : none;
            break;
        case kMaxPeakInput:
            tip = loudness ? none : String("Max Peak input across channels");
            break;
        case kMaxPeakOutput:
            tip = loudness ? none : String("Max Peak output across channels");
            break;
        case kMaxRMSInput:
            tip = loudness ? none : String("Max RMS input across channels");
            break;
        // Reached by kMaxRMSOutput alone, since KindOf gives at most 11 for the indices of this
        // loop.
        default:
            tip = loudness ? none : String("Max RMS output across channels");
            break;
        }
        readout->SetStringProperty("ToolTip", tip);
    }
}

void IOReadoutPanel::RebuildReadouts()
{
    if (!layoutLoaded_)
        return;
    for (uint32_t index = 0; index < kReadoutCount; ++index) {
        GlyphText* const old = readouts_[index];
        if (old == nullptr)
            continue;
        // What the new readout has to take over is copied before the old one is deleted.
        const Rect bounds = old->GetBounds();
        const String text = old->GetText();
        // The tip follows the meters' display type, which a colour change does not touch.
        const std::optional<String> tip = old->GetStringProperty("ToolTip");
        const uint32_t colourIndex = old->GetColourIndex();
        Font* const font = old->GetFont();
        // Emptied before the delete, so the slot does not hold a dangling pointer while the old
        // readout is destroyed.
        readouts_[index] = nullptr;
        delete old;
        CreateReadout(index, font);
        GlyphText* const readout = readouts_[index];
        // An index beyond the new readout's colours falls back to colour 0.
        readout->SetText(text, colourIndex < readout->GetColours().size() ? colourIndex : 0);
        if (tip)
            readout->SetStringProperty("ToolTip", *tip);
        readout->InvalidateWhole();
        readout->SetBounds(bounds);
    }
}

void IOReadoutPanel::OnLayoutLoaded()
{
    // Set before the call, because RebuildReadouts does nothing while it is false. The rebuild
    // picks up colour properties that changed during loading.
    layoutLoaded_ = true;
    RebuildReadouts();
}

void IOReadoutPanel::OnReadoutPressed(uint32_t index)
{
    if (index >= kReadoutCount)
        return;
    // Listeners run while the pressed readout is still emitting its own signal, so they must not
    // trigger a rebuild, which would delete it.
    resetSignal_.Emit(IsOutputKind(KindOf(index)) ? 1u : 0u);
}

bool IOReadoutPanel::OnLeftDown(const Point& point, uint32_t)
{
    for (uint32_t index = 0; index < 4; ++index) {
        const GlyphText* const readout = readouts_[index];
        if (readout != nullptr && readout->GetBounds().Contains(point)) {
            OnReadoutPressed(index);
            return true;
        }
    }
    return false;
}

}  // namespace UI
