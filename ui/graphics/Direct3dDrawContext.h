#pragma once

#include <memory>
#include <vector>

#include "platform/win/PresentDevice.h"
#include "ui/graphics/MemoryDrawContext.h"

namespace UI {

// The draw context of a visible host window. It draws as MemoryDrawContext does and shows the
// result through a presentation device: the dirty rectangles go into one texture of the surface's
// size, which one screen-filling quad shows before the device presents. Without a device for the
// window, or with a texture in another format than 32-bit BGRA, it presents through GDI for the
// rest of its life. A surface of a new size, a lost device or a failed upload makes the next
// present rebuild the device's resources and upload the whole surface. UI thread of the window.
class Direct3dDrawContext : public MemoryDrawContext {
public:
    // What the device side holds; released texture and quad first, then the device.
    struct DeviceState {
        // While presentation goes through the device.
        bool enabled = false;
        std::unique_ptr<Win::PresentDevice> device;
        std::unique_ptr<Win::PresentTexture> texture;
        std::unique_ptr<Win::PresentVertexBuffer> vertexBuffer;
    };

    // [ui-thread] With a window, the device of this module's display is made for it at once.
    Direct3dDrawContext(String name, Win::HWND window);
    // [ui-thread] The same, with devices made by `makeDevice` (every device this context makes).
    Direct3dDrawContext(String name, Win::HWND window, Win::PresentDeviceFactory makeDevice);
    ~Direct3dDrawContext() override;

    using MemoryDrawContext::Present;

    // [ui-thread] Resets the device when it reports that a reset will do, else makes a new one;
    // the texture and the quad are released first. True when there is a usable device.
    bool CreateDevice(Win::HWND window);
    // [ui-thread] Device, quad and texture for a surface of that pixel size. A texture in another
    // format switches to GDI for good; other failures leave the state to be retried.
    bool CreateResources(Size pixelSize, Win::HWND window);
    // [ui-thread] Copies one logical rectangle of the surface (cut to it) into the texture. False
    // without a texture or when the texture cannot be written, which leaves a reset pending.
    bool UpdateTexture(const Rect& rect);

    // [ui-thread] Uploads the rectangles (the whole surface after a new surface or a loss) and
    // shows the whole texture; GDI's present while the device is off.
    void Present(const std::vector<Rect>& rects, Win::WindowHandle window, Win::DeviceContextHandle dc) override;
    // [ui-thread] Draws the quad and presents (the rectangle does not matter then); a lost device
    // repeats the present once with the whole surface. GDI's while the device is off.
    void PresentRect(const Rect& rect, Win::WindowHandle window, Win::DeviceContextHandle dc) override;
    // [ui-thread] As the memory context does, and the next present rebuilds for the new size.
    void AllocateSurface(Size size, float scale) override;

    bool IsDirect3dEnabled() const { return deviceState_->enabled; }
    bool IsResetPending() const { return resetPending_; }

private:
    // The surface's logical extent: the size of the pass, or what the pixels give outside one.
    Rect LogicalSurface() const;
    // [ui-thread, in a scene] The quad's draw; false when a call failed.
    bool DrawScene(Win::PresentDevice& device);

    std::unique_ptr<DeviceState> deviceState_;
    Win::PresentDeviceFactory makeDevice_;
    // The next present rebuilds the resources and uploads the whole surface.
    bool resetPending_ = false;
    // Set while a present is repeated after a loss, so that the repeat does not recurse.
    bool recovering_ = false;
};

}  // namespace UI
