#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class StretchableBits;
class Text;

// The page selector of a tabbed dialog: one of two nine-slice backgrounds (selected or not) under
// a caption, emitting Clicked when pressed. The owner of the tab row decides which tab is
// selected. An empty "Image Active" makes the selected look the unselected one. [ui-thread]
class Tab : public Window {
public:
    static constexpr const char* kCaptionXOffset = "Caption X Offset";
    static constexpr const char* kCaptionYOffset = "Caption Y Offset";
    static constexpr const char* kCaption = "Caption";
    static constexpr const char* kImageActive = "Image Active";
    static constexpr const char* kImageInactive = "Image Inactive";
    static constexpr const char* kImageMarginLeft = "Image Margin Left";
    static constexpr const char* kImageMarginRight = "Image Margin Right";
    static constexpr const char* kImageMarginTop = "Image Margin Top";
    static constexpr const char* kImageMarginBottom = "Image Margin Bottom";
    static constexpr const char* kCaptionFont = "Caption Font";
    static constexpr uint32_t kSelectedCaptionColor = 0xFFFFFFFF;
    static constexpr uint32_t kCaptionColor = 0xFFAFAFAF;

    Tab(Frame* frame, Window* parent, const String& name, const String& caption,
        std::optional<unsigned int> captionFont = std::nullopt);
    ~Tab() override;

    Signal<>& GetClickedSignal() { return clicked_; }

    void Paint(DrawContext& dc) override;
    void OnEnabledChanged(bool enabled) override;
    void Layout() override;
    void OnAlphaChanged(uint8_t inheritedAlpha, int sum) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;

    // Nothing when unchanged; else recolours the caption and repaints.
    virtual void SetSelected(bool selected);
    // A press and a release at the centre: emits Clicked.
    virtual bool Click();
    // After every change of "Caption".
    virtual void OnCaptionChanged() {}
    // White while selected and enabled, grey otherwise.
    virtual void UpdateCaptionColor();

    bool IsSelected() const { return selected_; }
    Text* GetCaption() const { return caption_; }
    const std::shared_ptr<StretchableBits>& GetActiveImage() const { return activeImage_; }
    const std::shared_ptr<StretchableBits>& GetInactiveImage() const { return inactiveImage_; }

private:
    void RebuildImages();
    void RebuildImage(const char* property, std::shared_ptr<StretchableBits>& image);
    void OnCaptionXOffsetChanged();
    void OnCaptionYOffsetChanged();
    void OnCaptionTextChanged();
    void OnCaptionFontChanged();

    Signal<> clicked_;
    bool selected_ = false;
    int captionX_ = 0;
    int captionY_ = 0;
    Text* caption_ = nullptr;
    std::shared_ptr<StretchableBits> activeImage_;
    std::shared_ptr<StretchableBits> inactiveImage_;
};

}  // namespace UI
