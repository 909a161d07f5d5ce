#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"

namespace UI {

class Image;
struct DIBits;

// A resized copy of an archive image in the manner of a nine-patch: the corners are copied as they
// are, the edges stretched along their own side only and the centre both ways, so that a skinned
// frame keeps crisp corners at any size. It draws nothing: its owner asks for a size from its
// layout step and draws the stretched bitmap. A copy shares both images with the original.
class StretchableBits {
public:
    // [ui-thread] Builds once at the source's own size when that covers the edges; otherwise the
    // stretched image stays the plain image until a size is accepted. Edges are in 1x pixels;
    // every caller passes the scale 1.
    StretchableBits(const String& name, int left, int right, int top, int bottom, float scale = 1.0f);
    StretchableBits(const StretchableBits&) = default;
    StretchableBits& operator=(const StretchableBits&) = default;
    virtual ~StretchableBits();

    // [ui-thread] Rebuilds for a new size of at least (left + right) x (top + bottom); a smaller
    // size, or the current one again, does nothing.
    void SetStretchSize(int width, int height);
    void SetStretchSizeFromPoint(const Point& size) { SetStretchSize(size.x, size.y); }
    // [ui-thread] The new width at the stretched image's current height.
    void SetStretchWidth(int width);
    // The stretched bitmap at scale 1; null when there is none. Valid while this object lives and
    // until the next build.
    DIBits* GetStretchedBits() const;

    const std::shared_ptr<Image>& GetStretchedImage() const { return stretched_; }
    const std::shared_ptr<Image>& GetSourceImage() const { return source_; }
    Size GetStretchedSize1x() const;
    // The size of the last build; none before the first.
    std::optional<Size> GetCurrentSize() const { return current_; }
    const String& GetName() const { return name_; }

private:
    void BuildStretchedImage(int width, int height);

    std::shared_ptr<Image> source_;
    std::shared_ptr<Image> stretched_;
    String name_;
    int left_;
    int right_;
    int top_;
    int bottom_;
    std::optional<Size> current_;
    float scale_;
};

}  // namespace UI
