#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"

namespace UI {
class Image;
}

namespace Quendle {

class ComboBox;

// The skinned list: dark, with its own text, highlight and disabled-text colours, dividers under
// the rows that ask for one, item images before the names, and a top row that covers the box's
// bottom row. UI thread only.
class ComboBoxPopup : public UI::ComboBoxPopup {
public:
    // [ui-thread] Highlight insets (1, 0).
    ComboBoxPopup(UI::Native::HostWindow* hostWindow, ComboBox* comboBox);

    // The plain list's size, widened by the widest item image.
    std::pair<int32_t, int32_t> ComputeSize() override;
    // (0, box height - 1).
    std::pair<int32_t, int32_t> GetOffset() override;
    void Paint(UI::DrawContext& dc) override;

    uint32_t GetTextColor() const { return textColor_; }
    void SetTextColor(uint32_t color) { textColor_ = color; }
    uint32_t GetDisabledTextColor() const { return disabledTextColor_; }
    void SetDisabledTextColor(uint32_t color) { disabledTextColor_ = color; }
    int32_t GetDividerOffset() const { return dividerOffset_; }
    void SetDividerOffset(int32_t offset) { dividerOffset_ = offset; }

private:
    ComboBox* owner_;
    uint32_t textColor_ = 0xFFA3A2A2u;
    uint32_t disabledTextColor_ = 0xFF444444u;
    int32_t dividerOffset_ = -6;
};

// The flat dark combo box of the in-house toolkit: the carrot arrow at its right edge, the caption
// in canvas font 4 shortened to the room left of it, a label 41 pixels to the left. A press opens
// the list and its release chooses nothing: a row is chosen by clicking it. Return and keypad
// Enter do nothing; the arrows still step. Disabled, it and its children draw at alpha 90.
// UI thread only.
class ComboBox : public UI::ComboBox {
public:
    static constexpr const char* kArrowImageName = "UI/png/ComboBox/carrot.png";
    static constexpr uint32_t kLabelColor = 0xFF5D5D5Du;
    static constexpr uint8_t kDisabledAlpha = 90;

    // [ui-thread] Installs its own list.
    ComboBox(UI::Frame* frame, UI::Window* parent, const String& name, const String& labelText = String(""));
    ~ComboBox() override;

    // [ui-thread] Refills both flag vectors: one per value of a bound parameter's range, else one
    // per item; every item enabled, none with a divider.
    void RebuildItemFlags();
    // [ui-thread] Setters for what no property reaches; an index beyond the flags changes nothing.
    void SetItemEnabled(unsigned int index, bool enabled);
    void SetItemDivider(unsigned int index, bool divider);
    // [ui-thread] One optional image per item; another count clears them.
    void SetItemImages(std::vector<std::shared_ptr<UI::Image>> images);
    const std::vector<bool>& GetItemEnabledFlags() const { return itemEnabled_; }
    const std::vector<bool>& GetItemDividerFlags() const { return itemDividers_; }
    // Null for an item without image.
    const std::shared_ptr<UI::Image>& GetItemImage(size_t index) const;
    // The widest item image; 0 without images.
    int32_t GetWidestItemImage() const;
    const std::shared_ptr<UI::Image>& GetArrowImage() const { return arrow_; }
    int32_t GetArrowXPadding() const { return arrowXPadding_; }
    int32_t GetRightMargin() const { return rightMargin_; }
    int32_t GetImageTextMargin() const { return imageTextMargin_; }
    void SetDrawBorder(bool draw) { drawBorder_ = draw; }
    Quendle::ComboBoxPopup* GetSkinnedPopup() const;

    void SetSelection(std::optional<unsigned int> index) override;
    int GetMaxPopupHeight() override { return 350; }
    void BindParam(Controller::EnumParam* param) override;
    void Paint(UI::DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    bool OnLeftDown(const UI::Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const UI::Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;

private:
    void AddProperties();
    void LoadArrow(const String& name);

    std::vector<bool> itemEnabled_;
    std::vector<bool> itemDividers_;
    std::shared_ptr<UI::Image> arrow_;
    std::vector<std::shared_ptr<UI::Image>> itemImages_;
    int32_t arrowXPadding_ = 0;
    int32_t rightMargin_ = 15;
    int32_t imageTextMargin_ = 6;
    bool drawBorder_ = true;
    uint8_t enabledLookAlpha_ = 255;
};

}  // namespace Quendle
