/*
 * Checks when EnsureMaxBlockSize sets a processor up again, by recording the block size of each
 * Setup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/framework/AudioProcessor.h"

namespace {

// Records every set-up, to show which calls re-run it.
class RecordingProcessor : public DSP::AudioProcessor {
public:
    void Setup(int channels, int sampleRate, int maxBlockSize) override
    {
        // The base must store the values, since the getters are checked afterwards.
        AudioProcessor::Setup(channels, sampleRate, maxBlockSize);
        setups.push_back(maxBlockSize);
    }
    std::vector<int> setups;
};

TEST(AudioProcessorTest, EnsureMaxBlockSizeSetsUpAgainOnlyForLargerBlocks)
{
    RecordingProcessor processor;
    processor.Setup(2, 48000, 256);
    processor.EnsureMaxBlockSize(128);
    processor.EnsureMaxBlockSize(256);
    processor.EnsureMaxBlockSize(512);
    // 128 and 256 fit the first set-up, so 512 alone adds an entry.
    EXPECT_EQ(processor.setups, (std::vector<int>{256, 512}));
    EXPECT_EQ(processor.GetChannels(), 2);
    EXPECT_EQ(processor.GetSampleRate(), 48000);
    EXPECT_EQ(processor.GetMaxBlockSize(), 512);
}

}  // namespace
