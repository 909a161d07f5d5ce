#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/AllocationCounter.h"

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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(element.GetParamIndex(c.name), c.index);
        EXPECT_EQ(element.GetParamName(c.index), String(c.name));
        const DSP::ElementParamVariant param = element.FindParam(c.name);
        ASSERT_EQ(param.which(), c.type);
        EXPECT_EQ(element.GetParamInfo(c.name).kind, c.infoKind);
        if (const auto* f = boost::get<DSP::ElementParam<float>>(&param)) {
            EXPECT_FLOAT_EQ(f->GetRange().minimum, static_cast<float>(c.minimum));
            EXPECT_FLOAT_EQ(f->GetRange().maximum, static_cast<float>(c.maximum));
            EXPECT_FLOAT_EQ(f->GetDefault(), static_cast<float>(c.defaultValue));
            EXPECT_FLOAT_EQ(f->GetValue(1), static_cast<float>(c.defaultValue));
        } else if (const auto* b = boost::get<DSP::ElementParam<bool>>(&param)) {
            EXPECT_EQ(b->GetDefault(), c.defaultValue != 0.0);
            EXPECT_EQ(b->GetValue(1), c.defaultValue != 0.0);
            EXPECT_EQ(b->GetValue(0), c.defaultValue != 0.0);
        } else {
            const auto& e = boost::get<DSP::ElementParamEnum>(param);
            EXPECT_EQ(e.GetRange().minimum, static_cast<unsigned>(c.minimum));
            EXPECT_EQ(e.GetRange().maximum, static_cast<unsigned>(c.maximum));
            EXPECT_EQ(e.GetDefault(), static_cast<unsigned>(c.defaultValue));
            EXPECT_EQ(e.GetValue(0), static_cast<unsigned>(c.defaultValue));
            for (unsigned v = 0; v < c.valueNames.size(); ++v)
                EXPECT_EQ(e.GetValueName(v), String(c.valueNames[v])) << "value " << v;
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
