#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/controls/Knob.h"
#include "ui/core/Geometry.h"

namespace UI {

class Image;

// A knob drawn as one frame of a film strip: a tall image with the knob at every position, one
// frame below the other, top frame at the minimum position. All behaviour is the knob's; only the
// painting differs. Style class "PixmapKnob"; the type name stays the knob's. UI thread only.
class PixmapKnob : public Knob {
public:
    static constexpr const char* kFilmstripImage = "Filmstrip Image";
    static constexpr const char* kFilmstripFrameSize = "Filmstrip Frame Size";

    // [ui-thread] Nothing is loaded until a property names the strip.
    PixmapKnob(Frame* frame, Window* parent, const String& name);
    ~PixmapKnob() override;

    void Paint(DrawContext& dc) override;

    // The frame the current position shows; none while nothing can be drawn.
    std::optional<int> GetFrameIndex() const;
    int GetFrameCount() const { return frameCount_; }
    Size GetFrameSize() const { return frameSize_; }
    const std::shared_ptr<Image>& GetFilmstrip() const { return filmstrip_; }

private:
    // Whole frames of the strip's height; 0 without a strip, without a frame height or while the
    // frame size is unset.
    void UpdateFrameCount();

    std::shared_ptr<Image> filmstrip_;
    // In 1x pixels; unset until "Filmstrip Frame Size" is given.
    Size frameSize_{-1, -1};
    int frameCount_ = 0;
};

}  // namespace UI
