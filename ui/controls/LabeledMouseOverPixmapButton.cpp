/*
 * Builds the caption as a child window and keeps its colour and place in step with the button
 * through signal connections made in the constructor. State changes and edits to the four overlay
 * properties lead to a recolouring, while text, image and style sheet changes lead to a new
 * stacking when auto-layout is on. A text change goes through a handler that sets and measures the
 * caption before stacking it. The caption is held by a window reference, so the methods that use
 * it fetch it again and return early when it is gone.
 */
#include "ui/controls/LabeledMouseOverPixmapButton.h"

#include <algorithm>
#include <cmath>

#include "controller/ParamTypes.h"
#include "ui/controls/MultiText.h"

namespace UI {

LabeledMouseOverPixmapButton::LabeledMouseOverPixmapButton(Frame* frame, Window* parent, const String& name)
    : LabeledMouseOverPixmapButton(frame, parent, name, Options{false, std::nullopt, std::nullopt})
{
}

LabeledMouseOverPixmapButton::LabeledMouseOverPixmapButton(Frame* frame, Window* parent, const String& name,
                                                           Options options)
    : MouseOverPixmapButton(frame, parent, name)
{
    MultiText* label = MultiText::Create(frame, this, name + " Label");
    label->AssignBoolProperty("SaveWidth", true);
    label->AssignBoolProperty("SaveHeight", true);
    label_ = WindowRef(label);
    autoLayout_ = options.autoLayout;
    SetDesignerMode(0);
    AddStyleClass("LabeledMouseOverPixmapButton");
    label->AddStyleClass("LabeledMouseOverPixmapButtonLabel");

    AddStringProperty(kLabelText, "String", String(""));
    if (autoLayout_) {
        // The internal pixmap may be null and is then skipped; the caption is still prepared.
        for (Window* window : {static_cast<Window*>(GetInternalPixmap()), static_cast<Window*>(label)}) {
            if (window == nullptr)
                continue;
            window->SetDesignerMode(4);
            for (const char* save : {"SaveXPosition", "SaveYPosition", "SaveWidth", "SaveHeight"})
                window->AssignBoolProperty(save, true);
        }
        const auto rearrange = [this] {
            ArrangeStack();
            InvalidateWhole();
        };
        // Registered only where the style sheet gives them a value; absent, they stay 0.
        const auto fromStyle = [this, &rearrange](const char* property, auto add, auto read) {
            if (!GetStyleSheetProperty(property))
                return;
            // Without a signal the value is still read once below, but later changes to the
            // property don't restack the pair.
            if (Signal<>* signal = GetAddedPropertySignal(add()))
                signal->Connect(*this, [read, rearrange] {
                    read();
                    rearrange();
                });
            read();
        };
        fromStyle(
            kLabelSpacing, [this] { return AddUIntProperty(kLabelSpacing, "UInt", 0); },
            [this] { labelSpacing_ = GetUIntProperty(kLabelSpacing).value_or(0); });
        fromStyle(
            kCenterOffset, [this] { return AddIntProperty(kCenterOffset, "Int", 0); },
            [this] { centerOffset_ = GetIntProperty(kCenterOffset).value_or(0); });
        // A new image or text can change the size of the pair, so both properties trigger a
        // restack.
        for (const char* property : {kNotPressedWithoutImage, kLabelText})
            GetPropertyChangedSignal(property).Connect(*this, rearrange);
    }
    // The caption's own listener is connected below, so the text option is recorded without
    // reaching the caption; the option's text is then shown explicitly.
    if (options.labelText)
        SetStringProperty(kLabelText, *options.labelText);
    if (options.imageName)
        SetStringProperty(kNotPressedWithoutImage, *options.imageName);

    GetStateSignal().Connect(*this, [this](State) { UpdateLabelColor(); });
    for (const char* property :
         {kNotPressedWithOverlay, kNotPressedWithoutOverlay, kPressedWithOverlay, kPressedWithoutOverlay})
        GetPropertyChangedSignal(property).Connect(*this, [this] { UpdateLabelColor(); });
    GetPropertyChangedSignal(kLabelText).Connect(*this, [this] { OnLabelTextChanged(); });
    if (options.labelText)
        OnLabelTextChanged();
    // Gives the caption its colour for the starting state, without waiting for a first signal.
    UpdateLabelColor();
}

LabeledMouseOverPixmapButton::~LabeledMouseOverPixmapButton() = default;

MultiText* LabeledMouseOverPixmapButton::GetLabel() const
{
    // The cast holds because the constructor stores only a MultiText in this reference.
    return static_cast<MultiText*>(label_.Get());
}

void LabeledMouseOverPixmapButton::UpdateLabelColor()
{
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    // A disabled button counts as not hovered even under the mouse, so it takes one of the two
    // colours without overlay.
    const bool hovered = IsEnabled() && IsMouseOver();
    const Controller::BoolParam* const param = GetParam();
    // A missing parameter counts as false before the inversion is applied, so the inversion still
    // has its say in the result.
    const bool pressed = ApplyUIStateInversion(param != nullptr && param->GetValue());
    const char* const property = hovered ? (pressed ? kPressedWithOverlay : kNotPressedWithOverlay)
                                         : (pressed ? kPressedWithoutOverlay : kNotPressedWithoutOverlay);
    const std::optional<checked_value<unsigned int>> overlay = GetCheckedUIntProperty(property);
    // An unset or invalid overlay keeps the caption's previous colour.
    if (overlay && overlay->IsValid())
        label->SetColorProperty(overlay->Get());
}

void LabeledMouseOverPixmapButton::ArrangeStack()
{
    Window* const pixmap = GetInternalPixmap();
    MultiText* const label = GetLabel();
    if (pixmap == nullptr || label == nullptr)
        return;
    const int32_t cx = GetWidth() / 2;
    const int32_t cy = GetHeight() / 2;
    const int32_t pw = pixmap->GetWidth();
    const int32_t ph = pixmap->GetHeight();
    const Rect bounds = GetBounds();
    int32_t recordedWidth = pw;
    int32_t recordedHeight = ph;
    // With no text the icon is centred alone, spacing is ignored, the caption isn't moved and the
    // recorded size is the icon's.
    if (label->GetText().IsEmpty()) {
        pixmap->SetPosition(cx - pw / 2, cy + centerOffset_ - ph / 2);
    } else {
        const int32_t lw = label->GetWidth();
        const int32_t lh = label->GetHeight();
        const int32_t total = ph + static_cast<int32_t>(labelSpacing_) + lh;
        const float half = static_cast<float>(total) * 0.5f;
        // With a height of 100, an icon of 40, a spacing of 4 and a caption of 16, the total is
        // 60: the icon starts at 20, the bottom is 80 and the caption starts at 64, 4 below the
        // icon's end. lround rounds halves away from zero, so an odd total that starts above the
        // button's top edge can widen the gap by one pixel.
        const auto top = static_cast<int32_t>(std::lround(static_cast<float>(cy) - half + centerOffset_));
        const auto bottom = static_cast<int32_t>(std::lround(static_cast<float>(cy) + half + centerOffset_));
        pixmap->SetPosition(cx - pw / 2, top);
        label->SetPosition(cx - lw / 2, bottom - lh);
        // Written only when it differs, so repeated layouts don't set the property again.
        if (label->GetJustification() != Justification::Center)
            label->SetTypedProperty("Justification", Justification::Center);
        recordedWidth = std::max(pw, lw);
        recordedHeight = total;
    }
    // The right and bottom edges are inclusive, hence the - 1: a width of 80 from x1 = 10 ends at
    // 89. The top left corner stays that of the current bounds.
    SetLayoutRect(Rect(bounds.x1, bounds.x1 + recordedWidth - 1, bounds.y1, bounds.y1 + recordedHeight - 1));
}

void LabeledMouseOverPixmapButton::OnLabelTextChanged()
{
    MultiText* const label = GetLabel();
    if (label == nullptr)
        return;
    label->SetText(GetStringProperty(kLabelText).value_or(String("")));
    if (!autoLayout_)
        return;
    // The caption must be fitted after its text is set and before stacking, because ArrangeStack
    // reads its width and height.
    label->FitWidthToLines();
    label->FitHeightToLines();
    ArrangeStack();
}

void LabeledMouseOverPixmapButton::Layout()
{
    // The stack is centred on the button's current size, so each layout pass computes it again;
    // without auto-layout nothing is moved.
    if (autoLayout_)
        ArrangeStack();
}

}  // namespace UI
