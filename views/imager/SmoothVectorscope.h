#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/meter/SmoothVectorscopeCalculator.h"
#include "flex/SkiaDrawContext.h"
#include "views/meters/SmoothMeterWindow.h"

namespace UI {

namespace SmoothVectorscopeConstants {
// The values of the "Mode" property and of the module's "SmoothVectorscope Mode" parameter.
enum Mode : uint32_t {
    Rectangular = 0,  // shown as "Lissajous"
    PolarSample = 1,
    PolarPeak = 2,  // shown as "Polar Level"
};
}  // namespace SmoothVectorscopeConstants

class SmoothVectorscopeRenderer;

// The imager page's vectorscope: the stereo samples of each input stream go through a calculator
// of their own, whose picture is drawn with the flex side's cairo surface at every animation step
// that draws: a guide frame in the border colour, then fading dots (Lissajous, Polar Sample) or
// filled rays with a peak-hold outline (Polar Level) in each stream's meter colour, clipped
// samples in the clip colour. A press clears the picture. UI thread only.
class SmoothVectorscope : public SmoothMeterWindow, public Brisvel::DrawsWithSkia {
public:
    static constexpr uint32_t kDefaultBorderColor = 0xFFCFCFCFu;
    static constexpr uint32_t kDefaultClipColor = 0xFFFF0000u;
    static constexpr uint32_t kDefaultMeterColor = 0xFFBFFF80u;

    // [ui-thread] One calculator per stream name, all at the sample rate and channel count given.
    SmoothVectorscope(Frame* frame, Window* parent, const String& name, float sampleRate, uint8_t channels,
                      const std::vector<String>& streamNames);
    ~SmoothVectorscope() override;

    // [ui-thread] Picture geometry from the new size; resizes the grids and the ray directions.
    void Layout() override;
    // [ui-thread] Clears the picture, on the screen at the next step even without samples; the
    // press goes on to other handlers.
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;

    // [ui-thread] Every calculator takes the mode; one whose mode changed clears its picture, and
    // the next step shows the new mode's frame even without samples. Values outside 0..2 change
    // nothing.
    void SetMode(uint32_t mode);
    int GetMode() const;

    // [ui-thread] Draws the frame and the current pictures into the context, in the window's
    // logical units at the context's scale. Neither clears nor reports.
    void DrawPicture(DrawContext& dc);

    // The picture: S wide and S / 2 high at (x0, y0), centred in the window.
    float GetPictureSize() const;
    float GetPictureX() const;
    float GetPictureY() const;
    size_t GetStreamCount() const;
    const DSP::SmoothVectorscopeCalculator& GetCalculator(size_t stream) const;
    DSP::SmoothVectorscopeCalculator& GetCalculator(size_t stream);
    uint32_t GetMeterColor(size_t stream) const;
    uint32_t GetBorderColor() const;
    uint32_t GetClipColor() const;

    // The alpha of a dot of brightness v (0 for v at most 1e-4): 255 for a dot set in the latest
    // block, fading to 55.
    static uint8_t DotAlpha(float v);
    // The fill of each of `count` cells as a picture draws them: 0 for a dark cell, DotAlpha for
    // a lit one, 256 for a clip marker (a negative value).
    static void DotFills(const float* values, uint16_t* fills, int32_t count);
    // S for a window of w x h: min(2h, w) - 4, at least 1.
    static float PictureSizeFor(int32_t width, int32_t height);

protected:
    void DrawWithData(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc,
                      const StreamViews& streams) override;
    void ConsumeData(const StreamViews& streams) override;
    void DrawWithoutData(AnimationRenderResult& result, OffscreenMemoryDrawContext& dc) override;

private:
    // [ui-thread] Whether the layer shows the picture that the current state draws; with `note`
    // the current state is noted as the one shown, for a step that draws it.
    bool ShowsPicture(bool note);
    void RegisterProperties();

    std::unique_ptr<SmoothVectorscopeRenderer> renderer_;
};

}  // namespace UI
