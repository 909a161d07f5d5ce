#pragma once

#include <cstdint>
#include <memory>

#include "ui/controls/Tab.h"

namespace UI {

class StretchableBits;

// The product's tab button of an options page: a nine-patch picture for the selected and one for
// the unselected state, as wide as the caption plus its margins, and a caption in the palette's
// "OptionsTabTextColor" whatever the state. UI thread only.
class PelluxOptionsTab : public Tab {
public:
    static constexpr const char* kSelectedImage = "UI/png/Dialog/options_menu_tab_selected.png";
    static constexpr const char* kUnselectedImage = "UI/png/Dialog/options_menu_tab_unselected.png";
    static constexpr int kEdgeLeft = 5;
    static constexpr int kEdgeRight = 5;
    static constexpr int kEdgeTop = 3;
    static constexpr int kEdgeBottom = 3;
    static constexpr Point kCaptionOrigin{10, 7};
    static constexpr const char* kCaptionColorEntry = "OptionsTabTextColor";

    // [ui-thread] The parent is the dialog's "Tab Parent".
    PelluxOptionsTab(Frame* frame, Window* parent, const String& name, const String& caption);
    ~PelluxOptionsTab() override;

    void Paint(DrawContext& dc) override;
    // [ui-thread] Builds each picture at the new size when it covers the picture's edges; a smaller
    // size keeps the pictures as they were.
    void Layout() override;
    void UpdateCaptionColor() override;

    const std::shared_ptr<StretchableBits>& GetSelectedImage() const { return selectedImage_; }
    const std::shared_ptr<StretchableBits>& GetUnselectedImage() const { return unselectedImage_; }
    uint32_t GetCaptionColor() const { return captionColor_; }

private:
    std::shared_ptr<StretchableBits> selectedImage_;
    std::shared_ptr<StretchableBits> unselectedImage_;
    uint32_t captionColor_ = 0;
};

}  // namespace UI
