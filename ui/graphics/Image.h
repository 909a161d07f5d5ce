#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"

namespace UI {

struct DIBits;

// A picture that controls know by its archive path ("UI/png/Assistant/Assistant.png"), with one
// decoded bitmap per display scale. The bitmap for a scale other than 1 is a member of its own,
// the scale before the extension ("...Assistant@2x.png"); not every file has one. Untinted images
// share their bitmaps with the decoded-image cache and with each other; tinting makes them
// private. Held through std::shared_ptr by the controls that show it.
class Image {
public:
    // [ui-thread] Records the plain file's size, or (-1, -1) when it is missing or undecodable;
    // the cache keeps the bitmap for the first GetBits(1).
    static std::shared_ptr<Image> Create(const String& name);
    // [ui-thread] An image of a bitmap in memory, known at the bitmap's own scale only; a null
    // bitmap gives an image of size (-1, -1) without bitmaps.
    static std::shared_ptr<Image> FromBits(const std::shared_ptr<DIBits>& bits);

    // [ui-thread] The bitmap for a display scale, null when there is none; an absence is
    // remembered, so a missing variant is sought once.
    std::shared_ptr<DIBits> GetBits(float scale);
    // [ui-thread] The member path of the variant for a scale: the name itself at 1, else "@<scale>x"
    // before the last '.'; null for a name without a '.' after its first byte.
    String ScaledFileName(float scale) const;
    // [ui-thread] Every pixel takes the colour's RGB and keeps its alpha, now and for the bitmaps
    // loaded later; the cache's bitmaps stay as they are.
    void SetTintColor(uint32_t color);
    // [ui-thread] Forgets every scale's bitmap, so that each is loaded again.
    void ClearBitmaps();
    // [ui-thread] Loads the bitmaps with this brightness (-100..100) from now on; a value that
    // differs from the current one empties the bitmaps.
    void SetBrightness(std::optional<float> brightness);

    // [ui-thread] Overwrites the target rectangle of the target's bitmap with the source rectangle
    // of the source's, resampled, both at that scale and in their pixels; nothing when either
    // image has no bitmap there.
    static void DrawImageInto(const std::shared_ptr<Image>& source, const Rect& sourceRect,
                              const std::shared_ptr<Image>& target, const Rect& targetRect, float scale);

    const String& GetName() const { return name_; }
    Size GetSize1x() const { return size1x_; }
    bool IsTinted() const { return tinted_; }
    uint32_t GetTintColor() const { return tintColor_; }
    std::optional<float> GetBrightness() const { return brightness_; }

private:
    Image() = default;

    String name_;
    Size size1x_{-1, -1};
    // An empty pointer remembers that the scale was sought and not found.
    std::unordered_map<float, std::shared_ptr<DIBits>> bitmaps_;
    uint32_t tintColor_ = 0;
    bool tinted_ = false;
    std::optional<float> brightness_;
};

}  // namespace UI
