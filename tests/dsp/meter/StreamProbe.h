#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dsp/framework/ElementImpl.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "tests/support/TestElementHost.h"

namespace MeterTest {

// A subscriber that keeps a copy of every result delivered to it, as a meter window copies what
// it draws: results are lent for the emission only.
template <class R>
struct StreamProbe {
    explicit StreamProbe(DSP::Meter::MeterResultProvider<R>& provider)
    {
        provider.GetResultsSignal().Connect(tracker, [this](boost::any*, const std::vector<R*>& batch) {
            for (const R* result : batch)
                copies.push_back(*result);
        });
        sentry = std::make_shared<DSP::Meter::MeterSubscriberSentry>(&provider);
    }

    Trackable tracker;
    std::vector<R> copies;
    std::shared_ptr<DSP::Meter::MeterSubscriberSentry> sentry;
};

// [a busy host] Mailbox rounds of an element that is not processing: the locked steps, then the
// completion steps. Two rounds after a subscription the stream flows; two rounds after blocks
// their results have reached the subscribers.
inline void MailboxRounds(DSPTest::TestHost& host, DSP::ElementImpl& element, int rounds = 2)
{
    for (int round = 0; round < rounds; ++round) {
        {
            Atomic::CriticalSection::ScopedLock lock(host.GetProcessingLock());
            element.FlushCommands();
        }
        element.DrainCommands();
    }
}

// One processing call of the host, so that time stamps count the frames processed before it.
inline void HostCall(DSPTest::TestHost& host, DSP::ElementImpl& element, unsigned frames, float* const* channels)
{
    host.BeginProcessingCall(std::nullopt, false, false);
    element.Process(frames, channels);
    host.AddProcessedFrames(frames);
    host.EndProcessingCall();
}

}  // namespace MeterTest
