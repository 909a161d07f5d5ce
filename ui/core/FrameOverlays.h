#pragma once

// The frame's overlay layers: the record of each overlay window, its registration and z order,
// the smooth-animation windows attached to records and the custom-drawn animations, the overlay
// platform they are made on, and the drawing of the layers. The frame owns one and forwards its
// overlay calls here.

#include <memory>
#include <vector>

#include "ui/core/Geometry.h"
#include "ui/core/OverlayRecord.h"

namespace UI {

namespace Native {
struct DIBSection;
}

class Frame;
class OverlayWindow;
class SmoothAnimationRenderer;
class SmoothAnimationWindow;
class Window;

// UI thread only.
class FrameOverlays {
public:
    explicit FrameOverlays(Frame& frame);
    // The helper of the frame, for a caller that holds only the frame pointer; null for null.
    static FrameOverlays* Of(Frame* frame);
    FrameOverlays(const FrameOverlays&) = delete;
    FrameOverlays& operator=(const FrameOverlays&) = delete;
    ~FrameOverlays();
    // The frame goes: every record and animation goes, and the renderer with them. The platform
    // may outlive the frame: it must not call a renderer that is gone.
    void Clear();

    // A copy of the section; null when the copy is refused.
    static std::unique_ptr<Native::DIBSection> CopyOf(const Native::DIBSection& section);

    // [ui-thread] The animation overlay platform, not owned; the frame's AttachHost takes the host
    // window's. A frame without a host (tests, offscreen frames) is given one here. Every layer is
    // made anew on it and everything is repainted and uploaded whole.
    void SetOverlayPlatform(Lumavane::LumavaneInterface* platform);
    Lumavane::LumavaneInterface* GetOverlayPlatform() const { return overlayPlatform_; }
    SmoothAnimationRenderer& GetRenderer() { return *renderer_; }

    void RegisterOverlayWindow(OverlayWindow* window);
    void SetOverlayZOrder(float z, OverlayWindow* window);
    const OverlayTable& GetOverlayRecords() const { return overlayWindows_; }
    OverlayRecord* FindOverlayRecord(const Window* window) const;
    void AddSmoothAnimationWindow(SmoothAnimationWindow* window);
    // [ui-thread] The window draws its animation with its own callback; it leaves the table when
    // it leaves the frame.
    void AddCustomDrawnAnimation(SmoothAnimationWindow* window);
    const CustomDrawnTable& GetCustomDrawnAnimations() const { return customDrawn_; }

    // Every layer repaints at the next paint.
    void MarkAllDirty();
    // The paint pass's second half: the dirty layers repainted over the rectangles and uploaded.
    void DrawDirtyOverlays(const std::vector<Rect>& rects, bool highlight);
    // After a display-scale change: every layer resized to the scale, placed anew and dirty.
    void Relayout();
    // A window leaves the frame: its record and custom-drawn animation go.
    void ForgetWindow(Window* window);

private:
    void DrawOverlayWindow(const std::vector<Rect>& rects, Window* window, OverlayRecord& record, bool highlight);
    void ResizeOverlayRecord(Window* window, OverlayRecord& record, float scale);
    void OnOverlayVisibilityChanged(Window* window, OverlayRecord& record, bool visible);
    // Layers of every record made on the current platform (none without one).
    void MakeOverlayHandles(OverlayRecord& record);

    Frame& frame_;
    Lumavane::LumavaneInterface* overlayPlatform_ = nullptr;
    OverlayTable overlayWindows_;
    CustomDrawnTable customDrawn_;
    std::unique_ptr<SmoothAnimationRenderer> renderer_;
};

}  // namespace UI
