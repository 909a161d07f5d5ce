#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <boost/any.hpp>

#include "ui/graphics/LumavaneInterface.h"
#include "ui/graphics/gl/GLSurface.h"
#include "ui/graphics/gl/TextureQuad.h"

// The OpenGL implementation of the animation-overlay service. Its UI-side half
// turns every call into a command for the render thread and produces animation
// frames on a 10 ms tick at the rate the render side asks for; its render-side
// half applies the commands to its layers, shows one queued animation frame per
// display frame and steers that rate by how full the queue is.
namespace Lumavane {

// [ui-thread] Starts a repeating timer on the UI thread that calls the function
// every `seconds`; destroying the handle stops it.
using TimerFactory = std::function<boost::any(std::function<void()> callback, float seconds)>;
// [ui-thread] Seconds on a monotonic clock.
using TimeGetter = std::function<double()>;

class LumavaneImpl final : public LumavaneInterface {
public:
    // The render thread's view of the window and its context.
    class DrawingDelegate {
    public:
        virtual ~DrawingDelegate() = default;
        virtual void MakeCurrent() = 0;
        virtual void SwapBuffers() = 0;
        virtual std::pair<int32_t, int32_t> GetSize() = 0;
        // [after MakeCurrent] The size the frame draws at: its drawable's, which may trail the
        // window's after a resize until a swap makes the driver fetch it again.
        virtual std::pair<int32_t, int32_t> GetDrawableSize() { return GetSize(); }
        // [after MakeCurrent] Whether the drawable has another size than the display has for the
        // window: the frame is swapped, so that the next one draws at the display's size.
        virtual bool DrawableTrails() { return false; }
        // Resizes the window without waiting for its thread. Asked once for each new picture size,
        // even the window's own: the latest ask wins over one still on its way.
        virtual void SetSize(int32_t width, int32_t height)
        {
            (void)width;
            (void)height;
        }
        virtual std::optional<double> GetMeasuredFrameRate() { return std::nullopt; }
        // A frame that would show what the last one showed: nothing is drawn and nothing swapped,
        // but the context is let go as after a swap, and the loop is paced as by one.
        virtual void KeepFrame() { SwapBuffers(); }
        // Whether the window lost what it showed (uncovered, mapped again) since the last call:
        // the next frame is drawn whatever changed.
        virtual bool TakeShownFrameLost() { return false; }
    };

    // [ui-thread]
    LumavaneImpl(TimerFactory timerFactory, TimeGetter timeGetter, float refreshRate);
    // [ui-thread, the render thread stopped] Stops the tick, then lets go of both
    // halves; quads are released first when the context has gone already
    // (ReleaseGLResources).
    ~LumavaneImpl() override;

    // [ui-thread] The interface.
    void UpdateBackground(PixelBuffer buffer) override;
    void UpdatePartialBackground(PartialPixelBuffer piece) override;
    bool IsHardwareAccelerated() override { return true; }
    std::unique_ptr<OverlayInterface> CreateOverlay() override;
    std::unique_ptr<AnimationInterface> CreateAnimation() override;
    void SetAnimationRenderer(AnimationRenderer* renderer) override;
    float GetNominalFrameRate() override;
    void SetNominalFrameRate(float rate) override;
    float GetFrameRate() override;
    DebugFlags GetDebugFlags() override;
    void SetDebugFlags(DebugFlags flags) override;
    void SetSurroundColor(uint32_t color) override;

    // [ui-thread] One tick: the frames due since the last one. The timer calls it
    // every 10 ms.
    void Tick();
    // [render-thread] One frame: commands, animation frames, drawing, swap. A frame that would
    // show what the window shows already is kept instead (DrawingDelegate::KeepFrame).
    void RenderFrame(DrawingDelegate& delegate, FrameDrawing& drawing);
    // [render-thread or after it stopped] The context is gone: quads must not
    // delete GL names.
    void ReleaseGLResources();

    // What tests look at on the render side, between frames.
    struct RenderSideView {
        size_t queuedFrames = 0;
        size_t overlays = 0;
        size_t animations = 0;
        int32_t targetDepth = 0;
        float controllerRate = 0.0f;
        bool hasBackground = false;
    };
    RenderSideView InspectRenderSide() const;
    // [ui-thread] The drawable the platform draws into, for tests that read its
    // frames back.
    void SetPlatformSurface(const GLSurface* surface) { surface_ = surface; }
    const GLSurface* GetPlatformSurface() const { return surface_; }
    // [ui-thread] The frame clock's carry in seconds, for tests.
    double GetFrameClockCarry() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    const GLSurface* surface_ = nullptr;
};

}  // namespace Lumavane
