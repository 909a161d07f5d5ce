#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/SmoothVectorscopeCalculator.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "views/meters/SmoothDataStreamMeterUI.h"

namespace MeterUITest {

constexpr float kScopeRate = 48000.0f;
constexpr int kScopeWidth = 200;

// A stereo block of a 750 Hz sine on the left only, as a data-stream result of one stream "S".
inline std::unique_ptr<DSP::Meter::DataStreamResult> LeftSine(uint32_t frames, int64_t start)
{
    auto result = std::make_unique<DSP::Meter::DataStreamResult>();
    result->streamNames = {{0, String("S")}};
    auto& buffer = result->buffers.try_emplace(0, 2u, frames).first->second;
    for (uint32_t i = 0; i < frames; ++i) {
        buffer.GetChannelPointers()[0][i] =
            0.5f * std::sin(6.2831853f * 750.0f * static_cast<float>(start + i) / kScopeRate);
        buffer.GetChannelPointers()[1][i] = 0.0f;
    }
    return result;
}

// The lit cells of a calculator's grid as (column, row).
inline std::vector<UI::Point> LitCells(const DSP::SmoothVectorscopeCalculator& calculator)
{
    std::vector<UI::Point> lit;
    for (int row = 0; row < calculator.GetGridHeight(); ++row) {
        for (int column = 0; column < calculator.GetGridWidth(); ++column) {
            if (calculator.GetGridRow(row)[column] != 0.0f)
                lit.emplace_back(column, row);
        }
    }
    return lit;
}

// Whether the cells lie on one diagonal (column less row the same for all, within a cell) that
// spans at least `extent` columns: the Lissajous figure of a signal on one channel only.
inline bool OnOneDiagonal(const std::vector<UI::Point>& cells, int extent)
{
    if (cells.empty())
        return false;
    const int d = cells.front().x - cells.front().y;
    int low = cells.front().x, high = low;
    for (const UI::Point& cell : cells) {
        if (std::abs(cell.x - cell.y - d) > 1)
            return false;
        low = std::min(low, cell.x);
        high = std::max(high, cell.x);
    }
    return high - low >= extent;
}

// The smallest window that shows what the data-stream FIFO holds: at each paint the pending frames
// go through a vectorscope calculator, whose Lissajous cells it draws one pixel each, white on
// black; what overflows is analysed too, without drawing.
class ScopeWindow : public UI::Window {
public:
    ScopeWindow(UI::Frame* frame, UI::Window* parent)
        : UI::Window(frame, parent, "Scope"),
          fifo(this, "Meter Data Stream", kScopeRate, {String("S")}, nullptr,
               [this](const UI::SmoothDataStreamMeterUI::StreamViews& views) { Analyse(views); }),
          calculator(kScopeRate, 2)
    {
        calculator.SetMode(DSP::SmoothVectorscopeCalculator::kLissajous);
        calculator.SetGridWidth(kScopeWidth);
    }

    // Frames as the provider would deliver them.
    void Deliver(uint32_t frames)
    {
        std::unique_ptr<DSP::Meter::DataStreamResult> result = LeftSine(frames, written_);
        written_ += frames;
        std::vector<DSP::Meter::DataStreamResult*> batch{result.get()};
        fifo.HandleResults(batch);
        // New samples, a new picture at the next paint.
        Invalidate(std::nullopt, true);
    }

    void Paint(UI::DrawContext& dc) override
    {
        while (fifo.GetFifo().Backlog() > 0)
            Analyse(fifo.GetFifo().Read(800));
        dc.FillRect(GetClientRect(), UI::DrawContext::kFill, 0xFF000000u, 255);
        for (int row = 0; row < calculator.GetGridHeight(); ++row) {
            const float* cells = calculator.GetGridRow(row);
            for (int column = 0; column < calculator.GetGridWidth(); ++column) {
                if (cells[column] != 0.0f)
                    dc.FillRect(UI::Rect(column, column, row, row), UI::DrawContext::kFill, 0xFFFFFFFFu, 255);
            }
        }
        UI::Window::Paint(dc);
    }

    // The calculator's lit cells as (column, row).
    std::vector<UI::Point> LitCells() const { return MeterUITest::LitCells(calculator); }

    UI::SmoothDataStreamMeterUI::Impl fifo;
    DSP::SmoothVectorscopeCalculator calculator;

private:
    void Analyse(const UI::SmoothDataStreamMeterUI::StreamViews& views)
    {
        calculator.Process(DSP::MultichannelBufferView<const float>(views.at("S")));
    }

    int64_t written_ = 0;
};

}  // namespace MeterUITest
