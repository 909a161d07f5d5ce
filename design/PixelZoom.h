#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/LinkedParam.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"

namespace Util {
class ConfigFile;
}

namespace UI {

class BaseMemoryDrawContext;
class CheckBox;
class SimpleSliderGroup;
class SimpleTimer;
struct DIBits;

// The Design Aid's pixel loupe: a magnified copy of the pixels around the pointer in another frame
// of the editor (chosen from outside), with a pixel grid, two design grids (which design mode also
// reads), the picked colour and position, freezing, measuring, a circle mode, and menus that copy
// the colour as text or copy or save the shown area. A top-level window of the Design Aid's frame,
// so its coordinates are frame coordinates. UI thread only.
class PixelZoom : public Window {
public:
    static constexpr const char* kWindowName = "PixelZoom";
    static constexpr size_t kGridCount = 2;
    // The two design grids' colours, the same in the loupe and over the designed frame.
    static constexpr uint32_t kGridColors[kGridCount] = {0xFF898989u, 0xFFFFFFFFu};

    // [ui-thread] The settings read and write through the store; without one they stay in memory.
    PixelZoom(Frame* frame, std::shared_ptr<Util::ConfigFile> settings);
    ~PixelZoom() override;

    // [ui-thread] While frozen the frame only waits as the pending frame. Null is allowed.
    void SetSourceFrame(Frame* frame);
    Frame* GetSourceFrame() const { return sourceFrame_; }
    Frame* GetPendingFrame() const { return pendingFrame_; }
    // The source frame's pixels as its window holds them now; null while it has none to show.
    BaseMemoryDrawContext* GetSourceDrawContext() const;
    // [ui-thread, called by a frame going away] Neither the shown nor the pending frame stays it.
    void ForgetFrame(const Frame* frame);

    // [ui-thread] Alt+F.
    void ToggleFreeze();
    bool IsFrozen() const { return freeze_.GetValue(); }
    Controller::BoolParam& GetFreezeParam() { return freeze_; }
    // [ui-thread] A thaw shows the frame that waited.
    void OnFreezeChanged(bool frozen);
    // [ui-thread] Appends the loupe's focusable controls in focus order: the zoom slider, the four
    // grid sliders, the opacity slider, the freeze box, the pixel-grid box and the two show-grid
    // boxes.
    void CollectControls(std::vector<Window*>& controls) const;

    void Paint(DrawContext& dc) override;
    void Layout() override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    // The raw delta: 120 a notch, one notch changes the factor by 3.
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;

    // The zoom factor rounded half away from zero.
    int32_t GetZoom() const;
    // [ui-thread] The sides of the shown source pixels and of their magnified view; false (and
    // nothing changed) while the loupe is too small to show one pixel. Takes a snapshot of the
    // source, which paint uses.
    bool UpdateSourceRect();
    const Rect& GetSourceRect() const { return sourceRect_; }
    const Rect& GetViewRect() const { return viewRect_; }
    const Point& GetCentre() const { return centre_; }
    const Point& GetFirstPoint() const { return firstPoint_; }
    const Point& GetSecondPoint() const { return secondPoint_; }
    uint32_t GetPickedColor() const { return pickedColor_; }
    bool IsCircleMode() const { return circleMode_; }
    // The colour menu's texts for a colour (0x..RRGGBB), in menu order.
    static std::vector<String> ColorMenuTexts(uint32_t color);
    // [ui-thread] The menus at the cursor's screen position; what was chosen ran.
    void ShowColorMenu();
    void ShowZoomAreaMenu();
    // [ui-thread] What the refresh timer does every 50 ms.
    void OnRefreshTimer();

    SimpleSliderGroup* GetZoomSlider() const { return zoomSlider_; }
    SimpleSliderGroup* GetGridSlider(size_t grid, size_t dimension) const { return gridSliders_[grid][dimension]; }
    SimpleSliderGroup* GetOpacitySlider() const { return opacitySlider_; }
    CheckBox* GetLinkCheckBox(size_t grid) const { return linkCheckBoxes_[grid]; }
    CheckBox* GetShowGridCheckBox(size_t grid) const { return showGridCheckBoxes_[grid]; }
    CheckBox* GetPixelGridCheckBox() const { return pixelGridCheckBox_; }
    CheckBox* GetOnWindowCheckBox() const { return onWindowCheckBox_; }
    CheckBox* GetFreezeCheckBox() const { return freezeCheckBox_; }

    Controller::FloatParam& GetZoomFactor() { return *zoomFactor_; }
    // [grid][dimension 0 X, 1 Y]
    Controller::FloatParam& GetGridSize(size_t grid, size_t dimension) { return *gridSizes_[grid][dimension]; }
    Controller::BoolParam& GetGridLink(size_t grid) { return *gridLinks_[grid]; }
    Controller::BoolParam& GetShowDesignGrid(size_t grid) { return *showDesignGrids_[grid]; }
    Controller::BoolParam& GetGridsOnWindow() { return *gridsOnWindow_; }
    Controller::FloatParam& GetGridOpacity() { return *gridOpacity_; }
    Controller::BoolParam& GetShowPixelGrid() { return *showPixelGrid_; }

    String GetTypeName() const override { return "PixelZoom"; }

private:
    void CreateControls(Frame* frame);
    void PaintPixels(DrawContext& dc, const std::shared_ptr<DIBits>& snapshot, int32_t zoom);
    void PaintPixelGrid(DrawContext& dc, int32_t zoom) const;
    void PaintDesignGrids(DrawContext& dc, int32_t zoom) const;
    void PaintMeasurement(DrawContext& dc, int32_t zoom);
    void PaintReadouts(DrawContext& dc);
    // The point (loupe coordinates) as a source pixel.
    Point SourcePixelAt(const Point& point, int32_t zoom) const;
    Win::HWND MenuOwner() const;
    // The frame's draw context as its host window holds it; null while there is none.
    static BaseMemoryDrawContext* CurrentDrawContext(const Frame* frame);
    // Lets the canvas's kept strings go when the readouts changed.
    void RefreshTextCache();
    std::unique_ptr<Controller::FloatParam> MakeFloat(const String& key, float value, float minimum, float maximum);
    std::unique_ptr<Controller::BoolParam> MakeBool(const String& key, bool value);

    std::shared_ptr<Util::ConfigFile> settings_;
    Frame* sourceFrame_ = nullptr;
    Frame* pendingFrame_ = nullptr;
    // The context the source frame had when it was chosen: its window replaces it whenever it
    // makes a new native window (a tool window closed and opened again) and drops it with the frame.
    DrawContextRef<BaseMemoryDrawContext> sourceDrawContext_;
    std::unique_ptr<Controller::FloatParam> zoomFactor_;
    std::array<std::array<std::shared_ptr<Controller::FloatParam>, 2>, kGridCount> gridSizes_;
    std::array<std::shared_ptr<Controller::BoolParam>, kGridCount> gridLinks_;
    std::unique_ptr<Controller::FloatParam> gridOpacity_;
    std::unique_ptr<Controller::BoolParam> showPixelGrid_;
    std::array<std::shared_ptr<Controller::BoolParam>, kGridCount> showDesignGrids_;
    std::unique_ptr<Controller::BoolParam> gridsOnWindow_;
    Controller::BoolParamMemory freeze_{false};
    std::array<std::shared_ptr<Controller::AbsoluteLinkController<Controller::FloatParam>>, kGridCount> links_;

    SimpleSliderGroup* zoomSlider_ = nullptr;
    std::array<std::array<SimpleSliderGroup*, 2>, kGridCount> gridSliders_{};
    std::array<CheckBox*, kGridCount> linkCheckBoxes_{};
    std::array<CheckBox*, kGridCount> showGridCheckBoxes_{};
    SimpleSliderGroup* opacitySlider_ = nullptr;
    CheckBox* pixelGridCheckBox_ = nullptr;
    CheckBox* onWindowCheckBox_ = nullptr;
    CheckBox* freezeCheckBox_ = nullptr;
    std::unique_ptr<SimpleTimer> refreshTimer_;
    // The readouts and size label of the last paint: the picked colour, its pixel, the measured
    // area's extent less one.
    std::array<int32_t, 5> drawnTexts_{};

    // The shown pixels (and, at a display scale other than 1, what the renderers read besides) as
    // the last update of the source rectangle copied them, from snapshotArea_ of the source.
    std::shared_ptr<DIBits> snapshot_;
    Rect snapshotArea_{0, -1, 0, -1};
    std::shared_ptr<DIBits> zoomBitmap_;
    Rect sourceRect_{0, -1, 0, -1};
    Rect viewRect_{0, -1, 0, -1};
    Point centre_;
    Point firstPoint_;
    Point secondPoint_;
    uint32_t pickedColor_ = 0;
    bool circleMode_ = false;
    int32_t lastZoom_ = 0;
};

}  // namespace UI
