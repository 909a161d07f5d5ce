#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;
class Image;

// One archive image centred in the window, optionally tinted: the layouts' icons, borders and
// backgrounds. It starts disabled, so that it never takes the keyboard focus, and answers its
// clicks with its consume flag. A name the archive lacks gives an image of size -1 x -1, which is
// never drawn.
class Bitmap : public Window {
public:
    static constexpr const char* kImage = "Image";
    static constexpr const char* kColorOverlay = "Color Overlay";
    static constexpr const char* kUseColorOverlay = "Use Color Overlay";
    static constexpr uint32_t kDefaultOverlay = 0xffffff;

    // [ui-thread] Shows the image at its own size, fixed, at the position.
    Bitmap(Frame* frame, Window* parent, const String& name, const String& imageName, const Point& position);
    // [ui-thread] No image, at (0, 0); the layouts pass design mode 3.
    Bitmap(Frame* frame, Window* parent, const String& name, uint32_t designMode = 3);
    ~Bitmap() override;

    // [ui-thread] Replaces the image; with auto size the window takes the image's 1x size (fixed).
    void SetImage(const String& imageName);
    const std::shared_ptr<Image>& GetImage() const { return image_; }

    void SetConsumeClicks(bool consume) { consumeClicks_ = consume; }
    bool GetConsumeClicks() const { return consumeClicks_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    bool GetAutoSize() const { return autoSize_; }

    Signal<>& GetClickedSignal() { return clicked_; }
    Signal<>& GetDoubleClickedSignal() { return doubleClicked_; }
    Signal<>& GetRightClickedSignal() { return rightClicked_; }

    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;

private:
    void Construct(const String& imageName, const Point& position, uint32_t designMode);
    void OnImagePropertyChanged();
    void OnColorOverlayChanged();

    std::shared_ptr<Image> image_;
    Signal<> clicked_;
    Signal<> doubleClicked_;
    Signal<> rightClicked_;
    bool consumeClicks_ = true;
    bool autoSize_ = true;
};

// A nine-slice archive image stretched to the window: corners as drawn, edges along their side,
// the centre both ways (the history window's background). Below the sum of its edges the window
// keeps the last stretched image.
class StretchableBitmap : public Window {
public:
    // [ui-thread] The edges are 1x pixels of the source image; the window takes the image's size.
    StretchableBitmap(Frame* frame, Window* parent, const String& name, const String& imageName, int left, int right,
                      int top, int bottom);
    ~StretchableBitmap() override;

    const StretchableBits& GetStretchableBits() const { return bits_; }

    void Paint(DrawContext& dc) override;
    void Layout() override;

private:
    StretchableBits bits_;
};

}  // namespace UI
