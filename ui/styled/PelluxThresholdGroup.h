#pragma once

#include "QxBase/Util/String.h"
#include "ui/controls/ThresholdGroup.h"

namespace UI {

class PelluxThresholdSliderGroup;
class Text;

// The product's threshold group: a gain-reduction meter between a left-handed and a right-handed
// threshold slider group, with a caption. The layouts place every child by its name, so the group
// never lays them out; the handle being moved is drawn over the other.
class PelluxThresholdGroup : public ThresholdGroup {
public:
    static constexpr const char* kLabelFont = "Label Font";
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kShowRightSlider = "Show Right Slider";
    static constexpr const char* kBottomMargin = "Bottom Margin";
    static constexpr const char* kTopMargin = "Top Margin";
    // The slider groups' typed values keep this many decimals.
    static constexpr unsigned int kInlineEditPrecision = 5;

    // [ui-thread] The settings' slider switches are not read: the group makes a left and a right
    // slider group of its own, over the settings' parameters.
    PelluxThresholdGroup(Frame* frame, Window* parent, const String& name, const Settings& settings = Settings());

    String GetTypeName() const override { return "PelluxThresholdGroup"; }
    // The layout placed the children: nothing moves them.
    void Layout() override {}
    // [ui-thread] The caption's colour.
    void OnPaletteChanged() override;

    PelluxThresholdSliderGroup* GetLeftThresholdGroup() const;
    PelluxThresholdSliderGroup* GetRightThresholdGroup() const;
    Text* GetTextLabel() const { return textLabel_; }
    int GetBottomMargin() const { return bottomMargin_; }
    unsigned int GetTopMargin() const { return topMargin_; }

private:
    static Settings WithoutSliders(Settings settings);

    Text* textLabel_ = nullptr;
    int bottomMargin_ = 3;
    unsigned int topMargin_ = 0;
};

}  // namespace UI
