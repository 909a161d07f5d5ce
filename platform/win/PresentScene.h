#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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

// The rectangles of a picture written since it was last put in the window, so that a present puts
// only what changed. Kept with the picture (a texture's lock adds to it) and emptied by the present
// that puts them. A long list becomes its bounding box.
class WrittenParts {
public:
    void Add(const RECT& rect)
    {
        if (parts_.size() == kMostParts) {
            RECT box = rect;
            for (const RECT& part : parts_)
                box = RECT{std::min(box.left, part.left), std::min(box.top, part.top), std::max(box.right, part.right),
                           std::max(box.bottom, part.bottom)};
            parts_.assign(1, box);
            return;
        }
        parts_.push_back(rect);
    }
    std::vector<RECT> Take() { return std::exchange(parts_, {}); }

private:
    static constexpr size_t kMostParts = 16;
    std::vector<RECT> parts_;
};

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

    // [at a present] What of the shown picture (its `written` parts taken) goes to the window:
    // all of it when another picture was put last or the window's client size changed since,
    // else only what was written into it since the last present. The window keeps the rest of
    // what the last present put there.
    std::vector<RECT> PartsToPut(int32_t clientWidth, int32_t clientHeight)
    {
        std::vector<RECT> written = shown_->written.Take();
        const bool same = lastPut_.lock() == shown_ && clientWidth == lastWidth_ && clientHeight == lastHeight_;
        lastPut_ = shown_;
        lastWidth_ = clientWidth;
        lastHeight_ = clientHeight;
        if (same)
            return written;
        return {RECT{0, 0, shown_->Width(), shown_->Height()}};
    }

private:
    std::shared_ptr<Picture> shown_;
    bool open_ = false;
    std::weak_ptr<Picture> lastPut_;
    int32_t lastWidth_ = -1;
    int32_t lastHeight_ = -1;
};

}  // namespace Win
