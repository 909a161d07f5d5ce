#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

class DrawContext;
struct DIBits;

// A plain strip behind a row of controls: its "Color" fills the whole window (opaque, at the
// window's alpha), its "Image" lies on top at the image's own 1x size from the top left corner,
// neither stretched nor moved by a resize, and the children above both.
class SimpleBannerBG : public Window {
public:
    static constexpr const char* kImage = "Image";

    // [ui-thread] The layouts give neither option: their "Color" and "Image" set both.
    SimpleBannerBG(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> color = std::nullopt,
                   std::optional<String> imageName = std::nullopt);
    ~SimpleBannerBG() override;

    // Null while no image is shown.
    const std::shared_ptr<DIBits>& GetImageBits() const { return bits_; }

    void Paint(DrawContext& dc) override;

private:
    void OnImageChanged();

    std::shared_ptr<DIBits> bits_;
};

}  // namespace UI
