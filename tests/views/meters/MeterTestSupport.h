#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/meter/MeterResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "tests/support/NamedMeterStream.h"

namespace MeterUITest {

// A result with one number, enough to tell results apart.
struct Reading : DSP::Meter::ResultBase {
    Reading() = default;
    explicit Reading(float v) : value(v) {}
    uint32_t GetSize() const override { return sizeof(Reading); }
    float value = 0.0f;
};

// A provider that the test drives: it counts subscribers, delivers what it is given, and emits
// its settings (restart) and going-away signals on demand.
template <class R>
class FakeProvider final : public DSP::Meter::MeterResultProvider<R> {
public:
    explicit FakeProvider(String name) : name_(std::move(name)) {}
    ~FakeProvider() override { this->destroyed_.Emit(); }

    void Subscribe() override { ++subscribers; }
    void Unsubscribe() override { --subscribers; }
    String GetName() const override { return name_; }
    int GetChannelConfig() const override { return 1; }
    float GetSampleRate() const override { return 48000.0f; }
    uint32_t GetResultInterval() const override { return 1; }

    void Deliver(const std::vector<R*>& batch) { this->results_.Emit(nullptr, batch); }
    void Restart() { this->settings_.Emit(); }

    int subscribers = 0;

private:
    String name_;
};

// A meter's stream that the threshold meter tells apart by its name.
using NamedStream = TestSupport::NamedMeterStream;

}  // namespace MeterUITest
