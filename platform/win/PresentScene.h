#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/win/PresentDevice.h"

// What the platform's presentation devices share: the lock of a texture's rectangle and the scene
// whose quad shows one picture. Neither device stretches: the quad covers the picture texel for
// texel, so the scene is the picture itself.
namespace Win {

// A rectangle inside a texture of that size that can be locked: not empty, nothing outside.
inline bool IsLockable(const RECT& rect, int32_t width, int32_t height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height && rect.left < rect.right &&
           rect.top < rect.bottom;
}

// One scene at a time; the picture it drew is kept (shared) until the next scene draws another.
template <class Picture>
class PresentScene {
public:
    HRESULT Begin()
    {
        if (open_)
            return D3DERR_INVALIDCALL;
        open_ = true;
        return D3D_OK;
    }
    HRESULT Draw(std::shared_ptr<Picture> picture)
    {
        if (!open_)
            return D3DERR_INVALIDCALL;
        shown_ = std::move(picture);
        return D3D_OK;
    }
    HRESULT End() { return std::exchange(open_, false) ? D3D_OK : D3DERR_INVALIDCALL; }
    // Null before the first scene drew.
    const std::shared_ptr<Picture>& Shown() const { return shown_; }

private:
    std::shared_ptr<Picture> shown_;
    bool open_ = false;
};

}  // namespace Win
