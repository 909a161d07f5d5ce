/*
 * Lines up the radio buttons among a window's children from left to right, growing the window to
 * fit, and can draw dividers between them. Changes to spacing properties lead to ArrangeButtons,
 * which also counts the buttons; Paint uses that count to decide where dividers go. Divider
 * properties just store their value and repaint.
 */
#include "ui/proper/CorvelRadioButtonView.h"

#include "ui/canvas/Canvas.h"
#include "ui/core/WindowRef.h"
#include "ui/graphics/DrawContext.h"
#include "ui/proper/CorvelProperRadioButton.h"

namespace UI {

CorvelRadioButtonView::CorvelRadioButtonView(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name)
{
    const auto connect = [this](const PropertyHandle& added, auto handler) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(*this, handler);
    };
    connect(AddBoolProperty(kUseAutoSpacing, "Bool", false),
            [this] { TakeArrangementFlag(kUseAutoSpacing, autoSpacing_); });
    connect(AddIntProperty(kButtonXMargin, "Int", 0), [this] { TakeArrangement(kButtonXMargin, buttonXMargin_); });
    connect(AddIntProperty(kButtonYMargin, "Int", 0), [this] { TakeArrangement(kButtonYMargin, buttonYMargin_); });
    // Handlers capture this helper by value because they outlive the constructor's locals. A
    // property without a value leaves the member as it was.
    const auto store = [this](const char* property, int& member) {
        member = GetIntProperty(property).value_or(member);
        InvalidateWhole();
    };
    connect(AddBoolProperty(kDrawButtonDividers, "Bool", false), [this] {
        drawDividers_ = GetBoolProperty(kDrawButtonDividers).value_or(false);
        InvalidateWhole();
    });
    connect(AddIntProperty(kDividerXOffset, "Int", 0), [this, store] { store(kDividerXOffset, dividerXOffset_); });
    connect(AddIntProperty(kDividerYOffset, "Int", 0), [this, store] { store(kDividerYOffset, dividerYOffset_); });
    connect(AddIntProperty(kDividerHeight, "Int", 15), [this, store] { store(kDividerHeight, dividerHeight_); });
}

CorvelRadioButtonView::~CorvelRadioButtonView() = default;

void CorvelRadioButtonView::TakeArrangement(const char* property, int& member)
{
    // An unchanged or missing value ends here, which spares a needless arrangement.
    const int value = GetIntProperty(property).value_or(member);
    if (value == member)
        return;
    member = value;
    ArrangeButtons();
}

void CorvelRadioButtonView::TakeArrangementFlag(const char* property, bool& member)
{
    const bool value = GetBoolProperty(property).value_or(member);
    if (value == member)
        return;
    member = value;
    // Also called when the flag goes off: ArrangeButtons then just resets the count, and Paint
    // draws no dividers.
    ArrangeButtons();
}

void CorvelRadioButtonView::ArrangeButtons()
{
    arrangedCount_ = 0;
    if (!autoSpacing_)
        return;
    nextX_ = 0;
    // Moving a button moves its label, whose handlers may reach back here: walk a copy.
    for (const WindowRef& ref : WindowRef::Of(GetChildren())) {
        auto* const button = dynamic_cast<CorvelProperRadioButton*>(ref.Get());
        // The cast also gives null for a null pointer, so an empty reference is skipped like any
        // other kind of child.
        if (button == nullptr)
            continue;
        ++arrangedCount_;
        // Widths 40 and 50 with a margin of 10 put the buttons at x = 0 and x = 50 and leave the
        // view 110 wide, the last margin included.
        SetWidth(nextX_ + button->GetWidth() + buttonXMargin_);
        // Grown before the button is centred, so that a first button taller than the view lines
        // up with the rest instead of hanging above them.
        if (GetHeight() < button->GetHeight())
            SetHeight(button->GetHeight());
        // In a view 30 high, a button 20 high with a y margin of 2 lands at 15 + 2 - 10 = 7.
        button->SetPosition(nextX_, GetHeight() / 2 + buttonYMargin_ - button->GetHeight() / 2);
        nextX_ = GetWidth();
    }
    if (drawDividers_ && GetHeight() < dividerHeight_)
        SetHeight(dividerHeight_);
}

void CorvelRadioButtonView::Paint(DrawContext& dc)
{
    const uint32_t color = GetPaletteColor(kDividerColorEntry).value_or(0u);
    Canvas* const canvas = GetCanvas();
    const uint8_t alpha = canvas != nullptr ? canvas->GetPaletteAlpha(kDividerAlphaEntry).value_or(0) : 0;
    if (drawDividers_) {
        int j = 1;
        for (Window* child : GetChildren()) {
            if (dynamic_cast<CorvelProperRadioButton*>(child) == nullptr)
                continue;
            // Three arranged buttons get two dividers, none after the last. Without auto spacing
            // the count is 0 and nothing is drawn.
            if (j < arrangedCount_) {
                const Rect& b = child->GetBounds();
                // A button ending at x = 39 with a margin of 10 and no offset puts the line at 44,
                // in the middle of the gap before the next one at 50.
                const int32_t x = b.x2 + buttonXMargin_ / 2 + dividerXOffset_;
                // Button height 20, y margin 2, no offset and divider height 15 give 2 + 10 - 7 =
                // 5, so the line runs from 5 to 20.
                const int32_t y0 = buttonYMargin_ + child->GetHeight() / 2 + dividerYOffset_ - dividerHeight_ / 2;
                dc.DrawLine(Point(x, y0), Point(x, y0 + dividerHeight_), color, false, alpha, 1.0f);
            }
            ++j;
        }
    }
    Window::Paint(dc);
}

}  // namespace UI
