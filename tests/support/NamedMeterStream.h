#pragma once

#include <boost/any.hpp>

#include <cstdint>

#include "QxBase/Util/String.h"
#include "dsp/meter/MeterResult.h"
#include "dsp/meter/MeterResultDelegate.h"

namespace TestSupport {

// A meter's stream as the threshold meter tells results apart: by the stream's own name. The
// rest of the holder does nothing.
class NamedMeterStream final : public DSP::Meter::MeterDSPHolder {
public:
    using MeterDSPHolder::MeterDSPHolder;
    String GetElementName() const override { return "Dynamics"; }
    DSP::ElementHost* GetHost() const override { return nullptr; }
    bool IsActive(bool) override { return true; }
    bool PostCommand(DSP::DSPCommand*) override { return false; }
    void SetCommandPoster(CommandPoster) override {}
    uint32_t GetSampleRate() const override { return 48000; }
    unsigned GetChannelCount() const override { return 2; }
    int GetChannelConfig() const override { return 1; }
    uint32_t GetResultOffset() const override { return 0; }
    boost::any GetElement() const override { return {}; }
};

}  // namespace TestSupport
