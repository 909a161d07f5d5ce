#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"
#include "ui/core/Geometry.h"

namespace UI {

class DrawContext;
class Image;
struct DIBits;

// [ui-thread] "prefix: On" or "prefix: Off" on the window's undo-text signal, when its "UndoPrefix"
// is present and not empty: the undo text of every two-state image button.
void EmitOnOffUndoText(Window& window, bool on);

// The image's 1x size; none for no image or one that did not load (-1 x -1), whose owners keep
// the size they have rather than collapse.
std::optional<Size> LoadedSize1x(const std::shared_ptr<Image>& image);

// A button whose whole face is an image: one released, one pressed and one disabled, each named by
// its archive path in a property or handed over in code. An overlay (an icon, say) may sit centred
// on the face, with a pressed overlay of its own that always sits one pixel lower. Clicks, capture,
// keys and commands are the button base's; this class only picks, draws and sizes to images.
class PixmapButton : public Button {
public:
    static constexpr const char* kNormalImage = "NormalImage";
    static constexpr const char* kPressedImage = "PressedImage";
    static constexpr const char* kDisabledImage = "DisabledImage";

    // [ui-thread] No images: the button draws nothing until it gets some.
    PixmapButton(Frame* frame, Window* parent, const String& name);
    ~PixmapButton() override;

    // [ui-thread] Replaces both faces (either may be empty); a normal image sizes the button.
    void SetImages(std::shared_ptr<Image> normal, std::shared_ptr<Image> pressed);
    // [ui-thread] Wraps each non-empty bitmap in an image of its own and hands them on to
    // SetOverlayImages; an empty bitmap gives no overlay.
    virtual void SetOverlayBits(const std::shared_ptr<DIBits>& normal, const std::shared_ptr<DIBits>& pressed,
                                const Point& normalOffset, const Point& pressedOffset);
    // [ui-thread] Stores the overlays and their offsets from the centred position as they are.
    virtual void SetOverlayImages(std::shared_ptr<Image> normal, std::shared_ptr<Image> pressed,
                                  const Point& normalOffset, const Point& pressedOffset);
    // [ui-thread] The face for the state: disabled (when a disabled image is set), pressed or normal.
    virtual std::shared_ptr<Image> GetCurrentImage();
    // [ui-thread] The overlay for the state, with its position in `position`; that stays as the
    // caller set it when there is no overlay.
    virtual std::shared_ptr<Image> GetOverlayImage(Point& position);
    virtual uint8_t GetImageAlpha() const { return GetEffectiveAlpha(); }
    virtual uint8_t GetOverlayAlpha() const { return GetEffectiveAlpha(); }

    const std::shared_ptr<Image>& GetNormalImage() const { return normalImage_; }
    const std::shared_ptr<Image>& GetPressedImage() const { return pressedImage_; }
    const std::shared_ptr<Image>& GetDisabledImage() const { return disabledImage_; }

    String GetTypeName() const override { return "PixmapButton"; }
    ControlKind GetControlKind() const override { return ControlKind::kWholeControl; }
    void Paint(DrawContext& dc) override;

protected:
    struct Overlay {
        std::shared_ptr<Image> image;
        Point offset;
    };

    // The overlay stored first (normal) or second (pressed).
    const Overlay& GetStoredOverlay(bool second) const { return second ? pressedOverlay_ : normalOverlay_; }
    // [ui-thread] The stored overlay with its centred position in `position`, when it is set.
    std::shared_ptr<Image> PlaceOverlay(const Overlay& overlay, Point& position) const;
    // [ui-thread] Takes the image's 1x size; an image that did not load (-1 x -1) keeps the size
    // the button had, so a missing file never collapses a laid-out button.
    void ResizeToImage(const std::shared_ptr<Image>& image);
    // The overlay's top-left corner when centred on the client area and moved by the offset; one
    // pixel lower while pressed.
    Point CentredOverlayPosition(const Image& overlay, const Point& offset) const;
    // [ui-thread] Registers an "Image" property (default "") and runs `changed` with the image of
    // every new value, an empty path included.
    void AddImageProperty(const char* name, std::function<void(std::shared_ptr<Image>)> changed);

private:
    std::shared_ptr<Image> normalImage_;
    std::shared_ptr<Image> pressedImage_;
    std::shared_ptr<Image> disabledImage_;
    Overlay normalOverlay_;
    Overlay pressedOverlay_;
};

}  // namespace UI
