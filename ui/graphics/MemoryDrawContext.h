#pragma once

#include <memory>

#include "QxBase/Util/String.h"
#include "ui/graphics/AGGRenderHelper.h"
#include "ui/graphics/DrawContext.h"

namespace UI {

// A draw context over a DIB section of its own (premultiplied BGRA, device pixels): the clip and
// the origin are logical, every drawing operation lands on the pixels at the context's scale. The
// section is made by Resize and shared with whoever takes it (GetDIBSection), so a resize makes a
// new one rather than changing a section someone still holds. While the process-wide operation
// highlight is set, each drawing operation outlines what it drew in a random colour. UI thread only.
class BaseMemoryDrawContext : public DrawContext {
public:
    explicit BaseMemoryDrawContext(String name);
    ~BaseMemoryDrawContext() override;

    const String& GetName() const { return name_; }
    Size GetSize() const { return size_; }

    // [ui-thread] A new section of size x scale device pixels (each side rounded half away from
    // zero), cleared, unless size and scale are what they were; a side below 1 leaves no section.
    void Resize(Size size, float scale) override;
    void Clear() override;
    float GetScale() const override { return scale_; }
    void FillRect(const Rect& rect, int mode, uint32_t colour, uint8_t alpha) override;
    void DrawDIBits(const DIBits& bits, const Rect& part, const Point& at, uint8_t alpha) override;
    std::shared_ptr<Native::DIBSection> GetDIBSection() const override { return section_; }
    void DrawLine(const Point& from, const Point& to, uint32_t colour, bool antialias, uint8_t alpha,
                  float width) override;

protected:
    // The clip within the context, in device pixels; empty without pixels.
    Rect DeviceClip() const;

private:
    void HighlightOperation(const Rect& device);

    String name_;
    Size size_;
    float scale_ = 1.0f;
    std::shared_ptr<Native::DIBSection> section_;
    std::shared_ptr<AGGRenderHelperRGBA::Rasterizer> rasterizer_;
};

// A memory draw context whose pixels go nowhere by themselves: overlay layers and animation
// frames are taken from it as images.
class OffscreenMemoryDrawContext : public BaseMemoryDrawContext {
public:
    explicit OffscreenMemoryDrawContext(String name) : BaseMemoryDrawContext(std::move(name)) {}
};

}  // namespace UI
