#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "controller/Signal.h"
#include "ui/core/Window.h"

namespace UI {

class Font;
class Image;

// A clickable text, optionally over an image, under the hand cursor. Activation (a click that
// ends inside, or the keypad's Enter key) emits Clicked and then opens the URL, when there is
// one, with the shell. It draws no hover look and no underline of its own. [ui-thread]
class Hyperlink : public Window {
public:
    static constexpr const char* kText = "Text";
    static constexpr const char* kTextColor = "Text Color";
    static constexpr const char* kImageLocation = "Image Location";
    static constexpr const char* kUrl = "URL";
    static constexpr const char* kAutoSizeToImage = "Auto-size when Image is changed";
    static constexpr uint32_t kDefaultColor = 0xFF0000FF;

    // Null texts leave the text, the URL and the palette entry unset; without a font id the
    // canvas font 0 draws the text.
    Hyperlink(Frame* frame, Window* parent, const String& name, const String& text, const String& url,
              const String& paletteColorName, std::optional<unsigned int> fontId = std::nullopt);
    ~Hyperlink() override;

    Signal<> Clicked;

    void Paint(DrawContext& dc) override;
    void OnPaletteChanged() override;
    void OnTimer(uint32_t id) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;

    void Activate();

    const String& GetText() const { return text_; }
    const String& GetUrl() const { return url_; }
    uint32_t GetLinkColor() const { return linkColor_; }
    const std::shared_ptr<Image>& GetImage() const { return image_; }

private:
    void AutoSize();
    void ShowHandCursor();
    Font* GetTextFont() const;
    void OnTextChanged();
    void OnTextColorChanged();
    void OnImageChanged();
    void OnUrlChanged();

    String text_;
    String url_;
    uint32_t linkColor_ = kDefaultColor;
    String paletteColorName_;
    unsigned int fontId_ = 0;
    std::shared_ptr<Image> image_;
};

}  // namespace UI
