#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/Bitmap.h"
#include "ui/core/Geometry.h"

namespace UI::Native {

// The 32-bit top-down bitmap section behind every memory draw context, in device pixels. Shared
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
};

}  // namespace UI::Native
