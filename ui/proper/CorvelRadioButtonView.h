#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

// A row of the family's radio buttons: the CorvelProperRadioButton children are lined up from
// left to right, each followed by the x margin, and the view grows to hold them; thin vertical
// divider lines may part them. Other children are left where they are. Nothing moves while
// "Use Auto Spacing" is off.
class CorvelRadioButtonView : public Window {
public:
    static constexpr const char* kUseAutoSpacing = "Use Auto Spacing";
    static constexpr const char* kButtonXMargin = "Button X-Margin";
    static constexpr const char* kButtonYMargin = "Button Y-Margin";
    static constexpr const char* kDrawButtonDividers = "Draw Button Dividers";
    static constexpr const char* kDividerXOffset = "Divider X Offset";
    static constexpr const char* kDividerYOffset = "Divider Y Offset";
    static constexpr const char* kDividerHeight = "Divider Height";
    // Palette entries.
    static constexpr const char* kDividerColorEntry = "PanelDividerColor";
    static constexpr const char* kDividerAlphaEntry = "PanelDividerAlpha";

    // [ui-thread]
    CorvelRadioButtonView(Frame* frame, Window* parent, const String& name);
    ~CorvelRadioButtonView() override;

    // [ui-thread] Places the radio buttons and sizes the view to them; the view's own position
    // stays. Only counts them while auto spacing is off.
    void ArrangeButtons();
    // Radio buttons placed by the last arrangement.
    int GetArrangedCount() const { return arrangedCount_; }

    String GetTypeName() const override { return "CorvelRadioButtonView"; }
    void Paint(DrawContext& dc) override;

private:
    // A property that changes the arrangement: stored and applied only when it differs.
    void TakeArrangement(const char* property, int& member);
    void TakeArrangementFlag(const char* property, bool& member);

    bool drawDividers_ = false;
    bool autoSpacing_ = false;
    int nextX_ = 0;
    int buttonXMargin_ = 0;
    int buttonYMargin_ = 0;
    int dividerXOffset_ = 0;
    int dividerYOffset_ = 0;
    int dividerHeight_ = 15;
    int arrangedCount_ = 0;
};

}  // namespace UI
