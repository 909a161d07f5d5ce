#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamRowCheck.h"

namespace MeterTest {

// One registered parameter as an element must present it to the state writer, the settings
// store and the editor.
struct ParamCase {
    unsigned index;
    const char* name;
    // Alternative of DSP::ElementParamVariant: 0 float, 1 bool, 2 enumeration.
    int type;
    double minimum;
    double maximum;
    double defaultValue;
    // 0 saved with the state, 1 machine-wide setting, 2 not stored.
    int infoKind;
    std::vector<const char*> valueNames = {};
};

inline void ExpectParams(DSP::ElementDispatcher& element, std::initializer_list<ParamCase> cases)
{
    EXPECT_EQ(element.GetNumParams(), cases.size());
    for (const ParamCase& c : cases) {
        const char type = c.type == 0 ? 'f' : c.type == 1 ? 'b' : 'e';
        const DSPTest::ParamRow row{c.index,
                                    c.name,
                                    type,
                                    static_cast<float>(c.minimum),
                                    static_cast<float>(c.maximum),
                                    static_cast<float>(c.defaultValue),
                                    c.infoKind};
        DSPTest::ExpectParamRows(element, std::span<const DSPTest::ParamRow>(&row, 1));
        if (c.type == 2) {
            SCOPED_TRACE(c.name);
            const auto param = boost::get<DSP::ElementParamEnum>(element.FindParam(c.name));
            for (unsigned v = 0; v < c.valueNames.size(); ++v)
                EXPECT_EQ(param.GetValueName(v), String(c.valueNames[v])) << "value " << v;
        }
    }
}

// A stereo block of distinct samples: the element's output is compared with it bit for bit.
struct StereoBlock {
    explicit StereoBlock(unsigned frames) : left(frames), right(frames)
    {
        for (unsigned i = 0; i < frames; ++i) {
            left[i] = 0.25f * static_cast<float>(i % 7) - 0.6f;
            right[i] = -0.125f * static_cast<float>(i % 5) + 0.3f;
        }
        originalLeft = left;
        originalRight = right;
    }
    float* channels[2] = {nullptr, nullptr};
    float* const* Pointers()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
    bool Unchanged() const
    {
        return std::memcmp(left.data(), originalLeft.data(), left.size() * sizeof(float)) == 0 &&
               std::memcmp(right.data(), originalRight.data(), right.size() * sizeof(float)) == 0;
    }
    std::vector<float> left, right, originalLeft, originalRight;
};

// Blocks of several sizes, the host's largest among them, and a reset between them leave the
// audio bit for bit as it was and allocate nothing.
inline void ExpectTransparentWithoutAllocation(DSP::Element& element, unsigned maxBlock)
{
    StereoBlock block(maxBlock);
    float* const* channels = block.Pointers();
    {
        TestSupport::AllocationCounter counter;
        for (unsigned frames : {1u, 64u, maxBlock, 100u}) {
            element.Process(frames, channels);
        }
        element.Reset();
        element.Process(maxBlock, channels);
        element.Process(0, nullptr);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_TRUE(block.Unchanged());
}

}  // namespace MeterTest
