#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/core/WindowRef.h"
#include "ui/proper/CorvelScrubText.h"

namespace UI {

struct DIBits;

// A scrub text with a thumb wheel at its left: a 25 x 25 wheel drawn from six frames, a pair of
// arrows beside it and the readout after them. Dragging up or down on the wheel changes the value
// and turns the wheel by whole frames; elsewhere it drags like any scrub text. A double-click on
// the wheel resets the value, one on the readout opens the inline entry. "Label Text" shows a
// caption in the parent beside the wheel. UI thread only.
class CorvelThumbScrubText : public CorvelScrubText {
public:
    static constexpr int kFrameCount = 6;
    static constexpr const char* kLabelText = "Label Text";
    static constexpr const char* kReadoutXOffset = "Readout X Offset";
    static constexpr const char* kUnitLabelXOffset = "Unit Label X Offset";
    static constexpr const char* kUnitLabelYOffset = "Unit Label Y Offset";
    static constexpr const char* kArrowsImage = "UI/png/CorvelThumbScrubText_Arrows.png";
    static constexpr const char* kReadoutColorEntry = "ThumbScrubTextTextColor";
    static constexpr const char* kLabelColorEntry = "ScrubTextLabelTextColor";
    static constexpr uint8_t kDisabledAlpha = 135;
    static constexpr int32_t kInlineEntryWidth = 33;

    // [ui-thread] 40 x 25, its height fixed.
    CorvelThumbScrubText(Frame* frame, Window* parent, const String& name);
    ~CorvelThumbScrubText() override;

    unsigned int GetFrameIndex() const { return frameIndex_; }
    bool IsWheelDragging() const { return wheelDragging_; }
    // The caption; null until "Label Text" is first assigned or once its parent deleted it.
    Text* GetLabelWindow() const;
    uint32_t GetReadoutColor() const { return readoutColor_; }
    // Where the last paint put the readout (at first: where it goes by default).
    const Rect& GetReadoutArea() const { return readoutArea_; }

    // [ui-thread] The wheel frame of the index and the arrows.
    virtual void DrawThumbWheel(DrawContext& dc);

    String GetTypeName() const override { return "CorvelThumbScrubText"; }
    void Paint(DrawContext& dc) override;
    Rect GetFocusRect() const override;
    String GetAccessibleValue() const;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnPaletteChanged() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    void EditInline() override;
    float CombineDragDelta(float dx, float dy) override;
    // [ui-thread] Turns the wheel by the whole part of |delta| + 0.5, plus one frame, in the
    // delta's direction, whether or not the value can move.
    bool ApplyDelta(float delta) override;
    void ResetToDefault() override;

private:
    void AddThumbProperties();
    void OnLabelTextChanged();
    void AutoSizeLabel();
    void DrawReadout(DrawContext& dc);
    // The readout's place for a font ascent.
    Rect ReadoutAreaFor(int32_t ascent) const;
    int32_t WheelWidth() const;

    std::array<std::shared_ptr<DIBits>, kFrameCount> frames_;
    unsigned int frameIndex_ = 0;
    bool wheelDragging_ = false;
    Point wheelOrigin_{1, 1};
    WindowRef label_;
    unsigned int labelFont_ = 1;
    uint32_t readoutColor_ = 0;
    int readoutXOffset_ = 0;
    int readoutYOffset_ = 0;
    int unitLabelXOffset_ = 0;
    int unitLabelYOffset_ = 0;
    Rect readoutArea_;
};

}  // namespace UI
