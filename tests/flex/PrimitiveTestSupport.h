#pragma once

#include <string>
#include <vector>

#include "flex/DrawContext.h"
#include "flex/Image.h"
#include "ui/graphics/DIBits.h"

namespace FlexTestSupport {

// A draw context that keeps what a view asked of it: the texts, images and shapes in order, with
// where they went. Views cannot reach its drawing state, so only the calls themselves show.
class RecordingDrawContext : public Brisvel::DrawContext {
public:
    struct TextCall {
        std::string text;
        Brisvel::Point at;
        int alignment = 0;
    };
    struct ImageCall {
        Rect source;
        // At a point: width and height are the image's nominal size.
        Rect destination;
        bool atPoint = false;
    };
    struct ShapeCall {
        std::string what;
        Rect rect;
        Brisvel::CornerRadii radii;
    };

    std::vector<TextCall> texts;
    std::vector<ImageCall> images;
    std::vector<ShapeCall> shapes;

    void Clear() override {}
    void FillRect(const Rect& rect) override { shapes.push_back({"fill", rect, {}}); }
    void FillRoundedRect(const Rect& rect, const Brisvel::CornerRadii& radii) override
    {
        shapes.push_back({"fill rounded", rect, radii});
    }
    void FillLinearGradient(const Rect&, Brisvel::Point, Brisvel::Point, const std::vector<Brisvel::Color>&) override {}
    void FillOval(const Rect&) override {}
    void StrokeRect(const Rect& rect) override { shapes.push_back({"stroke", rect, {}}); }
    void StrokeRoundedRect(const Rect& rect, const Brisvel::CornerRadii& radii) override
    {
        shapes.push_back({"stroke rounded", rect, radii});
    }
    void StrokeOval(const Rect&) override {}
    void DrawPoint(Brisvel::Point) override {}
    void DrawLine(Brisvel::Point, Brisvel::Point) override {}
    void DrawLines(const std::vector<Brisvel::LineSegment>&) override {}
    void DrawImage(const Brisvel::Image&, const Rect& source, const Rect& destination) override
    {
        images.push_back({source, destination, false});
    }
    void DrawImage(const Brisvel::Image& image, const Rect& source, Brisvel::Point destination) override
    {
        images.push_back({source, Rect{destination.x, destination.y, image.nominalWidth, image.nominalHeight}, true});
    }
    void DrawImage(const Brisvel::Image& image, Brisvel::Point at) override
    {
        DrawImage(image, Rect{0.0f, 0.0f, image.nominalWidth, image.nominalHeight}, at);
    }
    void DrawText(const Brisvel::FontSpec&, const std::string& text, Brisvel::Point at, int alignment) override
    {
        texts.push_back({text, at, alignment});
    }
    void DrawText(const Brisvel::Typeface&, const std::string& text, Brisvel::Point at, int alignment) override
    {
        texts.push_back({text, at, alignment});
    }
    Brisvel::TextSize MeasureText(const Brisvel::Typeface&, const std::string&) override { return {}; }
    cairo_t* GetCanvas() override { return nullptr; }
};

// An image of one opaque colour in its 1x and 2x variants; with a rim, the outer `rim` nominal
// pixels take the rim colour and are the nine-patch insets.
inline Brisvel::Image SolidImage(int width, int height, uint32_t argb, int rim = 0, uint32_t rimArgb = 0)
{
    Brisvel::Image image;
    for (const int scale : {1, 2}) {
        auto bits = UI::DIBits::Create(UI::Size{width * scale, height * scale}, 0u);
        for (int y = 0; y < height * scale; ++y) {
            for (int x = 0; x < width * scale; ++x) {
                const bool onRim =
                    x < rim * scale || y < rim * scale || x >= (width - rim) * scale || y >= (height - rim) * scale;
                bits->pixels[y * width * scale + x] = onRim ? rimArgb : argb;
            }
        }
        bits->hasAlpha = true;
        image.bitmaps.emplace(static_cast<float>(scale), bits);
    }
    image.nominalWidth = static_cast<float>(width);
    image.nominalHeight = static_cast<float>(height);
    if (rim > 0)
        image.centerInsets = Brisvel::Image::CenterInsets{rim, rim, rim, rim};
    return image;
}

}  // namespace FlexTestSupport
