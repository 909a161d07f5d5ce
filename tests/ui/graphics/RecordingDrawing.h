#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/graphics/gl/TextureQuad.h"

namespace TestSupport {

// A texture quad without OpenGL: it keeps what it was given in a log, one line per call, and a
// copy of its texels so that tests read what an upload left.
class RecordingQuad final : public Lumavane::TextureQuad {
public:
    // The log is shared: a service keeps its quads past the drawing that made them when its render
    // loop starts again with a new drawing.
    RecordingQuad(std::shared_ptr<std::vector<std::string>> log, int32_t serial) : log_(std::move(log)), serial_(serial)
    {
    }

    void Draw(float x, float y, int32_t originX, int32_t originY) override
    {
        Log("draw " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + " origin " +
            std::to_string(originX) + "," + std::to_string(originY));
    }
    uint32_t Texel(int32_t x, int32_t y) const { return texels_[static_cast<size_t>(y) * GetTextureWidth() + x]; }
    int32_t Serial() const { return serial_; }

protected:
    void AllocateTexture(int32_t textureWidth, int32_t textureHeight) override
    {
        texels_.assign(static_cast<size_t>(textureWidth) * textureHeight, 0u);
        Log("allocate " + std::to_string(textureWidth) + "x" + std::to_string(textureHeight));
    }
    void WriteGeometry() override {}
    void UploadPart(const uint32_t* pixels, int32_t stride, const Lumavane::UploadRect& part) override
    {
        for (int32_t row = 0; row < part.height; ++row) {
            for (int32_t column = 0; column < part.width; ++column)
                texels_[static_cast<size_t>(part.y + row) * GetTextureWidth() + part.x + column] =
                    pixels[static_cast<size_t>(row) * stride + column];
        }
        Log("upload " + std::to_string(part.width) + "x" + std::to_string(part.height) + " at " +
            std::to_string(part.x) + "," + std::to_string(part.y));
    }

private:
    void Log(const std::string& line)
    {
        if (log_ != nullptr)
            log_->push_back("quad " + std::to_string(serial_) + " " + line);
    }

    std::shared_ptr<std::vector<std::string>> log_;
    int32_t serial_;
    std::vector<uint32_t> texels_;
};

// A frame drawing that records the layers drawn, in order, instead of drawing them.
class RecordingDrawing final : public Lumavane::FrameDrawing {
public:
    void BeginFrame(int32_t width, int32_t height, bool explode) override
    {
        (void)explode;
        ++frames;
        viewWidth = width;
        viewHeight = height;
        drawn.clear();
    }
    std::unique_ptr<Lumavane::TextureQuad> CreateQuad() override
    {
        auto quad = std::make_unique<RecordingQuad>(logLines_, nextSerial++);
        quads.push_back(quad.get());
        return quad;
    }
    void DrawBackground(Lumavane::TextureQuad& quad) override
    {
        drawn.push_back("background " + std::to_string(static_cast<RecordingQuad&>(quad).Serial()));
    }
    void DrawQuadLayer(Lumavane::TextureQuad& quad, const Lumavane::LayerPlacement& placement) override
    {
        placements.push_back(placement);
        drawn.push_back("quad " + std::to_string(static_cast<RecordingQuad&>(quad).Serial()));
    }
    void DrawCustomLayer(const std::function<void()>& draw, const Lumavane::LayerPlacement& placement) override
    {
        placements.push_back(placement);
        drawn.push_back("custom");
        if (draw)
            draw();
    }
    void DrawFrameRateGraph(const Lumavane::FrameRateHistory& history) override { graphed = history.published.size(); }

private:
    std::shared_ptr<std::vector<std::string>> logLines_ = std::make_shared<std::vector<std::string>>();

public:
    int frames = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    std::vector<std::string>& log = *logLines_;
    std::vector<std::string> drawn;
    std::vector<Lumavane::LayerPlacement> placements;
    // Every quad made, alive or not: look only at the ones a test knows to be alive.
    std::vector<RecordingQuad*> quads;
    size_t graphed = 0;

private:
    int32_t nextSerial = 0;
};

}  // namespace TestSupport
