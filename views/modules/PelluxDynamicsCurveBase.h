#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "views/modules/DynamicsCurveBase.h"

namespace Controller {
class FloatParam;
}

namespace UI {

class Bitmap;
class Image;
class PixmapButton;

// The product's look and handling of a dynamics curve: six zoom levels from -128..0 dB down to
// -8..0 dB with five labels per axis inside the area, joints drawn as images (default, disabled,
// available, selected), two knee handles beside a selected joint that has a knee (dragged, or
// turned with the wheel, each change posting an undo text), zoom buttons on a small background
// shown while the mouse is over the curve, guide lines through the selected joint, Alt-click and
// double-click resets and the palette's colours. The knee handles and the zoom background exist
// once a layout has been loaded. UI thread only.
class PelluxDynamicsCurveBase : public DynamicsCurveBase {
public:
    static constexpr unsigned int kZoomLevelCount = 6;
    static constexpr unsigned int kScaleLabelCount = 5;
    static constexpr float kKneeScale = 1.7f;
    static constexpr uint32_t kGuideColor = 0x52585Du;
    static constexpr uint8_t kGuideAlpha = 90;
    static constexpr uint32_t kKneeBarEdgeColor = 0x1B1C1Eu;
    // Where the zoom controls sit in the curve's area (the layouts put the buttons on it).
    static constexpr int32_t kZoomBackgroundX = 155;
    static constexpr int32_t kZoomBackgroundY = 167;
    // An opaque light blue that stands out on the product's dark panel; the meter fill draws it at
    // alpha 100.
    static constexpr uint32_t kDefaultCurveFillColor = 0xFF4FB3E8u;

    static constexpr const char* kJointDefaultImage = "Joint Default Image";
    static constexpr const char* kJointDefaultDisabledImage = "Joint Default Disabled Image";
    static constexpr const char* kDefaultNodeAvailableImage = "Default Node Available Image";
    static constexpr const char* kDefaultNodeSelectedImage = "Default Node Selected Image";

    // [ui-thread] Takes its colours from the palette, makes the zoom buttons and registers the
    // image and colour properties.
    PelluxDynamicsCurveBase(Frame* frame, Window* parent, const String& name);
    ~PelluxDynamicsCurveBase() override;

    // The knee the joint's handles edit; null while unbound.
    virtual Controller::FloatParam* GetKneeParam(unsigned int joint) const = 0;
    virtual String GetKneeName(unsigned int joint) const = 0;
    virtual Bitmap* GetJointWindow(unsigned int joint) const = 0;
    virtual bool HasKnee(unsigned int joint) const = 0;
    virtual String GetJointSelectedImage(unsigned int joint) const = 0;
    virtual String GetJointAvailableImage(unsigned int joint) const = 0;
    // True when it reset something.
    virtual bool ResetJoint(unsigned int joint) = 0;
    virtual void ResetCurveValue() = 0;

    // [ui-thread] Places and shows the knee handles around the joint, or hides both for none.
    void SelectJoint(std::optional<unsigned int> joint);
    std::optional<unsigned int> GetSelectedJoint() const
    {
        return jointSelected_ ? std::optional<unsigned int>(selectedJoint_) : std::nullopt;
    }
    bool IsKneeDragActive() const { return kneeDragActive_; }
    bool IsZoomAreaShown() const { return zoomAreaShown_; }
    Bitmap* GetLeftKneeHandle() const { return leftKneeHandle_; }
    Bitmap* GetRightKneeHandle() const { return rightKneeHandle_; }
    Bitmap* GetZoomBackground() const { return zoomBackground_; }
    PixmapButton* GetZoomInButton() const { return zoomInButton_; }
    PixmapButton* GetZoomOutButton() const { return zoomOutButton_; }
    bool HasDisabledLineColor() const { return hasDisabledLineColor_; }
    uint32_t GetDisabledLineColor() const { return disabledLineColor_; }

    void Setup() override;
    Window* CreateJoint(const String& name) override;
    unsigned int GetZoomLevelCount() const override { return kZoomLevelCount; }
    unsigned int GetScaleLabelCount() const override { return kScaleLabelCount; }
    String GetHorizontalScaleText(unsigned int zoom, unsigned int label) const override;
    String GetVerticalScaleText(unsigned int zoom, unsigned int label) const override;
    float GetScalePosition(unsigned int label) const override;
    int GetScaleFontId() const override { return 1; }
    float GetHorizontalMin(unsigned int zoom) const override;
    float GetHorizontalMax(unsigned int zoom) const override;
    float GetVerticalMin(unsigned int zoom) const override;
    float GetVerticalMax(unsigned int zoom) const override;

    void OnLayoutLoaded() override;
    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    void OnMouseEnter(const Point& point, uint32_t modifiers) override;
    void OnMouseLeave(const Point& point, uint32_t modifiers) override;
    // delta in system units, 120 a notch.
    bool OnMouseWheelDelta(const Point& point, int delta, uint32_t modifiers) override;

private:
    void OnZoomChanged();
    void RefreshJointImages();
    void ShowJointSelection(std::optional<unsigned int> joint);
    void SetJointImage(unsigned int joint, const String& image);
    // The mouse left, or the window was disabled: hover controls, handles and texts hidden.
    void EndHover();
    void PostKneeUndoText(unsigned int joint);
    void DrawKneeBars(DrawContext& dc, unsigned int joint);
    String JointDefaultImage() const;
    // The three bitmaps a layout load makes, placed over the curve.
    Bitmap* MakeLayoutBitmap(Bitmap* previous, const char* name, const String& image);

    String jointDefaultImage_;
    String leftKneeHandleImage_;
    String rightKneeHandleImage_;
    String zoomBackgroundImage_;
    // Children of the curve, owned by the window tree.
    Bitmap* leftKneeHandle_ = nullptr;
    Bitmap* rightKneeHandle_ = nullptr;
    Bitmap* zoomBackground_ = nullptr;
    std::shared_ptr<Image> zoomInActiveImage_;
    std::shared_ptr<Image> zoomInClickedImage_;
    std::shared_ptr<Image> zoomInDisabledImage_;
    std::shared_ptr<Image> zoomOutActiveImage_;
    std::shared_ptr<Image> zoomOutClickedImage_;
    std::shared_ptr<Image> zoomOutDisabledImage_;
    PixmapButton* zoomInButton_ = nullptr;
    PixmapButton* zoomOutButton_ = nullptr;
    bool zoomAreaShown_ = false;
    uint32_t initialScale_ = 0;
    uint32_t kneeDragJoint_ = 0;
    bool kneeDragActive_ = false;
    uint32_t selectedJoint_ = 0;
    bool jointSelected_ = false;
    float kneeScale_ = kKneeScale;
};

}  // namespace UI
