#pragma once

#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/ComboButton.h"

namespace UI {

class DrawContext;

// A flat captioned button for dialogs: a frame, a fill and the caption in the palette's
// "DialogButtonColor", each at an alpha of its own (the fill's depends on the pressed state).
// It behaves as the combo button it is; code that needs such a button makes it directly.
class CorvelDialogButton : public ComboButton {
public:
    static constexpr const char* kColorEntry = "DialogButtonColor";
    static constexpr const char* kPressedAlphaEntry = "DialogButtonPressedAlpha";
    static constexpr const char* kReleasedAlphaEntry = "DialogButtonUnpressedAlpha";
    static constexpr const char* kTextAlphaEntry = "DialogTextAlpha";
    static constexpr const char* kBorderAlphaEntry = "DialogBorderAlpha";
    static constexpr uint8_t kDefaultPressedAlpha = 102;
    static constexpr uint8_t kDefaultReleasedAlpha = 38;
    static constexpr uint8_t kDefaultTextAlpha = 191;
    static constexpr uint8_t kDefaultBorderAlpha = 128;

    // [ui-thread] The alphas are read here once; an empty caption leaves "Caption Text" alone.
    CorvelDialogButton(Frame* frame, Window* parent, const String& name, const String& caption);
    ~CorvelDialogButton() override;

    uint32_t GetButtonColor() const { return color_; }
    uint8_t GetPressedAlpha() const { return pressedAlpha_.value_or(kDefaultPressedAlpha); }
    uint8_t GetReleasedAlpha() const { return releasedAlpha_.value_or(kDefaultReleasedAlpha); }
    uint8_t GetTextAlpha() const { return textAlpha_.value_or(kDefaultTextAlpha); }
    uint8_t GetBorderAlpha() const { return borderAlpha_.value_or(kDefaultBorderAlpha); }

    String GetTypeName() const override { return "CorvelDialogButton"; }
    void Paint(DrawContext& dc) override;
    // [ui-thread] The colour again, and the label's "LabelTextColor"; the alphas stay.
    void OnPaletteChanged() override;

private:
    std::optional<uint8_t> ReadAlpha(const char* entry, uint8_t fallback) const;

    uint32_t color_ = 0;
    std::optional<uint8_t> pressedAlpha_;
    std::optional<uint8_t> releasedAlpha_;
    std::optional<uint8_t> textAlpha_;
    std::optional<uint8_t> borderAlpha_;
};

}  // namespace UI
