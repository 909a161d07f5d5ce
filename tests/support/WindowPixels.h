#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ui/core/Window.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace TestSupport {

// One window painted alone into a memory context of its own size (opaque black first), for tests
// that read its pixels back.
class WindowPixels {
public:
    explicit WindowPixels(UI::Window& window) : dc_(std::make_unique<UI::OffscreenMemoryDrawContext>("Probe"))
    {
        dc_->Resize(UI::Size(window.GetWidth(), window.GetHeight()), 1.0f);
        window.Paint(*dc_);
    }
    uint32_t At(int32_t x, int32_t y) const
    {
        const auto& section = *dc_->GetDIBSection();
        return section.pixels[static_cast<std::ptrdiff_t>(y) * section.stride + x];
    }
    // For a picture file of it.
    const UI::Native::DIBSection& GetSection() const { return *dc_->GetDIBSection(); }
    // The colour without its alpha byte.
    uint32_t Rgb(int32_t x, int32_t y) const { return At(x, y) & 0x00FFFFFFu; }
    // The brightest red, green or blue byte in the rectangle (inclusive corners).
    uint32_t Brightest(const UI::Rect& rect) const
    {
        uint32_t best = 0;
        for (int32_t y = rect.y1; y <= rect.y2; ++y)
            for (int32_t x = rect.x1; x <= rect.x2; ++x)
                for (int shift : {0, 8, 16})
                    best = std::max(best, At(x, y) >> shift & 0xFFu);
        return best;
    }
    // The smallest rectangle of pixels that differ from the background colour; empty when none.
    UI::Rect InkBounds(uint32_t background, const UI::Rect& within) const
    {
        UI::Rect ink(0, -1, 0, -1);
        bool any = false;
        for (int32_t y = within.y1; y <= within.y2; ++y)
            for (int32_t x = within.x1; x <= within.x2; ++x) {
                if ((At(x, y) & 0x00FFFFFFu) == (background & 0x00FFFFFFu))
                    continue;
                if (!any)
                    ink = UI::Rect(x, x, y, y);
                ink = UI::Rect(std::min(ink.x1, x), std::max(ink.x2, x), std::min(ink.y1, y), std::max(ink.y2, y));
                any = true;
            }
        return ink;
    }

private:
    std::unique_ptr<UI::OffscreenMemoryDrawContext> dc_;
};

}  // namespace TestSupport
