#pragma once

// What the frame's overlay helper keeps for each overlay window and each custom-drawn animation;
// the overlay code, the renderer and what inspects a layer include this.

#include <memory>
#include <unordered_map>

#include "controller/Trackable.h"
#include "ui/graphics/LumavaneInterface.h"
#include "ui/graphics/MemoryDrawContext.h"

namespace UI {

class SmoothAnimationWindow;
class Window;

// The layer of one overlay window: what it paints into, its handles on the overlay platform
// and where its uploads stand. Its connections to the window's signals die with it.
struct OverlayRecord {
    explicit OverlayRecord(const String& windowName)
        : overlayContext(windowName + " Overlay DrawContext"), animationContext(windowName + " Animation DrawContext")
    {
    }
    OffscreenMemoryDrawContext overlayContext;
    OffscreenMemoryDrawContext animationContext;
    std::unique_ptr<Lumavane::LumavaneInterface::OverlayInterface> overlay;
    std::unique_ptr<Lumavane::LumavaneInterface::AnimationInterface> animation;
    // The animation became hidden: the renderer uploads one cleared image.
    bool animationClearedPending = false;
    SmoothAnimationWindow* animationWindow = nullptr;
    bool dirty = true;
    // Show the overlay after the next upload.
    bool showPending = false;
    // The overlay holds a complete image, so parts of it may be sent.
    bool fullImageSent = false;
    Trackable trackable;
};

// An animation drawn by its window's own callback on the render thread.
struct CustomDrawnAnimation {
    std::unique_ptr<Lumavane::LumavaneInterface::OverlayInterface> handle;
    std::unique_ptr<Lumavane::LumavaneInterface::AnimationInterface> animation;
    bool resetPending = true;
};

// The records of a frame's overlay windows and custom-drawn animations.
using OverlayTable = std::unordered_map<Window*, std::unique_ptr<OverlayRecord>>;
using CustomDrawnTable = std::unordered_map<SmoothAnimationWindow*, CustomDrawnAnimation>;

}  // namespace UI
