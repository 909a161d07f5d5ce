#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/CheckedValue.h"
#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace Controller {
template <typename T>
class Param;
}

namespace UI {

class DrawContext;
class Image;

// The row of band tabs above a multiband editor: "Num Bands" areas of "Band Button Width" pixels
// each, in each the image of the band's state ("Band %1 Active Image" while its bound enable
// parameter is true, else "Band %1 Disabled Image"), the active band outlined as an open tab, and
// a click that makes a band active: inside the view, or through the "Active Band Controller"
// (which holds the band's index, counted from 0) when one is bound. The band's own enable buttons
// are the layout's children "Band %1 Enable Button"; a double-click on one of them is theirs
// alone. Only the first eight bands carry enable flags and images. UI thread only.
class BandEnableView : public Window {
public:
    using ActiveBandController = Controller::Param<checked_value<unsigned int>>;

    static constexpr unsigned int kImageBands = 8;
    static constexpr unsigned int kDefaultBandWidth = 105;
    // Where the last band's right side and the bottom line stop, short of the view's right edge.
    static constexpr int32_t kRightInset = 6;
    static constexpr const char* kLineColorEntry = "DivLineSelectedColor";
    static constexpr uint32_t kLineColorWithoutPalette = 0xFF000000u;

    // [ui-thread] No bands, band 1 active, no controller.
    BandEnableView(Frame* frame, Window* parent, const String& name);
    ~BandEnableView() override;

    // A band area was clicked: its number, from 1.
    Signal<unsigned int> BandClicked;
    // A band area was double-clicked outside the band's enable button.
    Signal<> BandDoubleClicked;

    // [ui-thread] The handlers of "Band %1 Enable Controller" and "Active Band Controller".
    void OnBandEnableControllerChanged(unsigned int band);
    void OnActiveBandControllerChanged();

    unsigned int GetActiveBand() const { return activeBand_; }
    unsigned int GetBandCount() const { return bandCount_; }
    unsigned int GetBandWidth() const { return bandWidth_; }
    bool IsBandEnabled(unsigned int band) const;
    ActiveBandController* GetActiveBandController() const { return controller_; }
    // The band whose area holds the point (view coordinates); none outside every band.
    std::optional<unsigned int> BandAt(const Point& point) const;

    void Paint(DrawContext& dc) override;
    void OnDisplayScaleChanged() override { InvalidateWhole(); }
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;

private:
    void Resize();
    void ApplyControllerValue(const checked_value<unsigned int>& value);

    unsigned int activeBand_ = 1;
    unsigned int bandWidth_ = kDefaultBandWidth;
    unsigned int bandCount_ = 0;
    int32_t assetX_ = 0;
    int32_t assetY_ = 0;
    std::vector<bool> enabled_ = std::vector<bool>(kImageBands, false);
    std::shared_ptr<Image> currentImage_;
    ActiveBandController* controller_ = nullptr;
    Connection controllerConnection_;
};

}  // namespace UI
