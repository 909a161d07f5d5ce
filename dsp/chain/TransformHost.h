#pragma once

#include "dsp/chain/Layouts/ChannelConfig.h"

namespace DSP {

class ElementHost;

// What a transform reads from the plug-in instance that owns it: the instance's format and the
// element host its elements run under.
class TransformHost {
public:
    virtual ~TransformHost() = default;

    // [any-thread]
    virtual float GetSampleRate() const = 0;
    virtual ChannelConfig GetChannelConfig() const = 0;
    virtual unsigned GetChannelCount() const = 0;
    virtual ElementHost& GetElementHost() = 0;
};

}  // namespace DSP
