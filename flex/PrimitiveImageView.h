#pragma once

#include <memory>
#include <optional>

#include <yoga/Yoga.h>

#include "flex/DrawContext.h"
#include "flex/Image.h"
#include "flex/View.h"
#include "flex/YogaLeaf.h"

namespace Brisvel::Primitive {

// One optional image: at its natural size centred in the view, or stretched over the whole view as
// a nine-patch when the image has insets. The flex layout sizes the view to the image.
class ImageView : public View, public HasIntrinsicSize<ImageView> {
public:
    // [ui-thread] Made shared, not yet set up.
    static std::shared_ptr<ImageView> Create(const Rect& frame);
    // [ui-thread] Made shared and set up.
    static std::shared_ptr<ImageView> CreateAndSetup(const Rect& frame);

    // [ui-thread] No image, a zero intrinsic size.
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    void Draw(const Rect& bounds, DrawContext& context) override;

    // [ui-thread] Keeps a copy (sharing the pixels), or none; the intrinsic size follows, and in a
    // parent the layout measures again.
    void SetImage(const std::optional<Image>& image);
    const std::optional<Image>& GetImage() const;

private:
    struct Record {
        ImageView* owner = nullptr;
        std::optional<Image> image;
    };
    std::unique_ptr<Record> record_;
};

}  // namespace Brisvel::Primitive
