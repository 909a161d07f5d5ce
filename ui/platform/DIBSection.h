#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/Bitmap.h"
#include "ui/core/Geometry.h"

namespace UI::Native {

// The 32-bit top-down bitmap section behind every memory draw context, in device pixels, holding
// premultiplied BGRA (blue in the lowest byte, alpha in the highest). Shared
// through a std::shared_ptr; the last owner's destruction gives the bitmap back. When the system
// refuses a section, `bitmap` and `pixels` are null and nothing may draw into it.
struct DIBSection {
    int32_t width = 0;
    int32_t height = 0;
    // Device pixels per logical unit.
    float scale = 1.0f;
    // Null and -1 both mean "no bitmap".
    Win::BitmapHandle bitmap = nullptr;
    uint32_t* pixels = nullptr;
    // Pixels per row.
    int32_t stride = 0;

    DIBSection() = default;
    ~DIBSection();
    DIBSection(const DIBSection&) = delete;
    DIBSection& operator=(const DIBSection&) = delete;

    // [ui-thread] (Re)creates the section for a pixel size and a scale; the former bitmap is given
    // back after the new one is stored.
    void Create(Size size, float pixelScale);
    // [ui-thread] A section of the other's size and scale holding a copy of its pixels.
    void CopyFrom(const DIBSection& other);
    // [ui-thread] Gives the bitmap back; `bitmap` and `pixels` become null, the sizes stay.
    void Release();

    // [ui-thread] Every pixel transparent black; nothing without pixels.
    void Clear();
    // (0, width - 1, 0, height - 1).
    Rect Bounds() const { return Rect(0, width - 1, 0, height - 1); }

    // [ui-thread] A new section holding the part of the source inside it, at the source's scale;
    // null when the part misses the source or the source has no pixels or the system refuses.
    static std::unique_ptr<DIBSection> Cut(const DIBSection& source, const Rect& part);
    // [ui-thread] Copies the pixels of the source part unchanged (no blending) into the target with
    // the part's top-left corner at `at`, clipped to both sections. False when nothing was copied.
    static bool CopyRect(const DIBSection& source, const Rect& part, DIBSection& target, Point at);
};

}  // namespace UI::Native
