#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/core/WindowRef.h"
#include "ui/skin/CorvelThresholdSlider.h"

namespace UI {

class Image;
class Text;

// The product's threshold slider: an arrow picture on the left or the right of the track (by its
// side and its enabled state) instead of the family's tab, with three texts in its group's parent:
// the value, a unit and a label. The area around the value text (the click area) grabs the handle.
// Value mapping, dragging, keys and readout formatting are the base slider's.
class PelluxThresholdSlider : public CorvelThresholdSlider {
public:
    static constexpr const char* kReadoutUnitLabelFont = "Readout Unit Label Font";
    static constexpr const char* kHandlePngPath = "Handle PNG Path";
    static constexpr const char* kHandleXOffset = "Handle X Offset";
    static constexpr const char* kReadoutUnitLabelText = "Readout Unit Label Text";
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kLabelFont = "Label Font";
    static constexpr const char* kLabelColor = "Label Color";
    static constexpr const char* kReadoutColor = "Readout Color";
    static constexpr const char* kClickAreaYOffset = "Click Area Y Offset";
    static constexpr const char* kClickAreaHeightIncrement = "Click Area Height Increment";
    static constexpr const char* kSliderImageLeft = "Slider Image Left";
    static constexpr const char* kSliderImageRight = "Slider Image Right";
    static constexpr const char* kSliderDisabledImageLeft = "Slider Disabled Image Left";
    static constexpr const char* kSliderDisabledImageRight = "Slider Disabled Image Right";
    static constexpr const char* kAddtlChildWindowYOffset = "Addtl Child Window Y Offset";
    static constexpr const char* kGroupReadoutFont = "Readout Font";

    static constexpr const char* kLeftImage = "UI/png/ThresholdSlider_Handle_Left.png";
    static constexpr const char* kRightImage = "UI/png/ThresholdSlider_Handle_Right.png";
    static constexpr const char* kDisabledLeftImage = "UI/png/Panel/Dynamics/disabled_gray_left.png";
    static constexpr const char* kDisabledRightImage = "UI/png/Panel/Dynamics/disabled_gray_right.png";

    // The value editor's width stays within these.
    static constexpr int kMinEditWidth = 35;
    static constexpr int kMaxEditWidth = 200;

    // [ui-thread] The texts go beside the slider's readout, in its group's parent.
    PelluxThresholdSlider(Frame* frame, Window* parent, const String& name, bool handleOnLeft);
    ~PelluxThresholdSlider() override;

    // [ui-thread] The picture of the side and state ("Slider Image Left" ... "Slider Disabled Image
    // Right"); replaces one that "Handle PNG Path" gave. Does not repaint.
    void LoadHandleImage();
    // Where the picture goes, in slider coordinates.
    virtual Rect GetHandleImageRect() const;
    // [ui-thread] Places the value, unit and label texts; after a font or offset change.
    void LayoutTexts();
    // [ui-thread] The group's "Readout Font" lays the texts out again; once the group has it.
    void FollowGroupReadoutFont();

    const std::shared_ptr<Image>& GetHandleImage() const { return handleImage_; }
    int GetHandleXOffset() const { return handleXOffset_; }
    // Null once gone with their parent.
    Text* GetUnitText() const;
    Text* GetLabelText() const;

    String GetTypeName() const override { return "PelluxThresholdSlider"; }
    void OnLayoutLoaded() override { LayoutTexts(); }
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    // [ui-thread] Text colours and alphas by the enabled state.
    void OnPaletteChanged() override;
    void OnDisplayScaleChanged() override { LayoutTexts(); }
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    // The picture is the handle; the click area grabs it too.
    bool HitsHandle(const Point& point) const override;
    // The click area.
    Rect GetVerticalReadoutRect() const override;
    // The value editor beside the picture.
    void GetInlineEditPlacement(int& width, Point& centre) const override;
    void PlaceReadoutVertical() override { LayoutTexts(); }
    void PlaceReadout() override { LayoutTexts(); }

private:
    // One of the group's offsets; 0 without a slider-group parent.
    int GroupOffset(const char* name) const;
    int IntProperty(const char* name, int fallback) const { return GetIntProperty(name).value_or(fallback); }
    // Slider coordinates to the texts' parent's.
    Point ToTextParent(const Point& point) const;
    void FollowParent();

    std::shared_ptr<Image> handleImage_;
    int handleXOffset_ = 0;
    WindowRef unitText_;
    WindowRef labelText_;
    bool followsReadoutFont_ = false;
};

}  // namespace UI
