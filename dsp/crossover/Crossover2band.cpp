/*
 * Splits each channel into a low band from an IIR filter and a high band formed as the delayed
 * input minus that low band. Three buffers carry history between calls: the input buffer supplies
 * both delayed reads, and the low and high buffers hold the results back by the output delay.
 * Configure sizes these histories from the delays and Process reads at offsets built on the same
 * values, so delays and buffers must change together.
 */
#include "dsp/crossover/Crossover2band.h"

#include <algorithm>

#include "platform/vmath/VMath.h"

namespace DSP {

Crossover2band::Crossover2band(uint32_t channelCount, float sampleRate, uint32_t maxBlock)
    : channelCount_(channelCount), maxBlock_(maxBlock), sampleRate_(sampleRate)
{
    for (uint32_t c = 0; c < channelCount; ++c) {
        auto filter = std::make_shared<IIRFilter>();
        filter->Init(2, nullptr, 2, 1);
        filter->SetMaxBlockSize(maxBlock);
        filters_.push_back(std::move(filter));
    }
    // The input buffer too, so that a stage processed before its Configure is a pass-through
    // split (all low band) rather than a read through buffers that are not there.
    const int channels = static_cast<int>(channelCount);
    for (DataTail* buffer : {&input_, &low_, &high_})
        buffer->Configure(channels, static_cast<int>(maxBlock), 0);
    // At 48000 Hz with a maximum block of 512 this gives 512 + 4800 = 5312 samples per channel.
    const int room = static_cast<int>(static_cast<double>(maxBlock) + 0.1 * static_cast<double>(sampleRate));
    for (DataTail* buffer : {&input_, &low_, &high_})
        buffer->Reserve(channels, room);
}

Crossover2band::~Crossover2band() = default;

void Crossover2band::Configure(const double* coefficients, uint32_t directDelay, uint32_t inputDelay,
                               uint32_t outputDelay)
{
    for (const auto& filter : filters_)
        filter->UpdateCoefficients(coefficients, false);
    directDelay_ = directDelay;
    inputDelay_ = inputDelay;
    outputDelay_ = outputDelay;
    const int channels = static_cast<int>(channelCount_);
    const int block = static_cast<int>(maxBlock_);
    // The history covers the high band's read, the longer of the two; the filter's shorter delay
    // fits inside it.
    input_.Configure(channels, block, static_cast<int>(directDelay + inputDelay));
    low_.Configure(channels, block, static_cast<int>(outputDelay));
    high_.Configure(channels, block, static_cast<int>(outputDelay));
}

void Crossover2band::Process(const float* const* inputs, uint32_t n, float* const* low, float* const* high,
                             float* const* undelayedHigh)
{
    // A block longer than the buffers' room runs in pieces of the maximum block.
    for (uint32_t done = 0; done < n && maxBlock_ > 0;) {
        // The loop's test of maxBlock_ matters here: with 0 the piece would be 0 and done would
        // not advance. With a maximum of 512, 1200 samples run as 512, 512 and 176.
        const uint32_t piece = std::min(n - done, maxBlock_);
        const int count = static_cast<int>(piece);
        input_.Append(inputs, count, static_cast<int>(done));
        const uint32_t o = outputDelay_;
        for (uint32_t c = 0; c < channelCount_; ++c) {
            const float* in = input_.Channel(static_cast<int>(c));
            float* lowBand = low_.Channel(static_cast<int>(c));
            float* highBand = high_.Channel(static_cast<int>(c));
            // With a direct delay of 10 and an input delay of 5, in[0] is 15 samples old and in +
            // 10 is 5 samples old. The filter must run before the subtraction, which reads its
            // output.
            filters_[c]->ProcessSingleTo(piece, in + directDelay_, lowBand + o);
            for (uint32_t k = 0; k < piece; ++k)
                highBand[o + k] = in[k] - lowBand[o + k];
            if (undelayedHigh != nullptr)
                VMath::Copy32f(highBand + o, undelayedHigh[c] + done, count);
            // Copying from the buffer's start, o samples before the new ones, is what applies the
            // output delay.
            if (high != nullptr)
                VMath::Copy32f(highBand, high[c] + done, count);
            VMath::Copy32f(lowBand, low[c] + done, count);
        }
        input_.Consume(count);
        low_.Commit(count);
        high_.Commit(count);
        low_.Consume(count);
        high_.Consume(count);
        done += piece;
    }
}

}  // namespace DSP
