#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "QxBase/Util/String.h"
#include "dsp/framework/HostTransport.h"

namespace UI {

// What the options views need of the plug-in: the product's names, the host dialogs' latency
// switches, the block-size capture, the last block's transport and the low-latency buffer request.
// The plug-in lies above the views' layers and implements it; the editor's plug-in interface
// derives from it. The answers here are those of a plug-in without a host. [ui-thread] for every
// operation.
class OptionsPlugin {
public:
    static constexpr size_t kBlockSizeSlots = 20;

    // The latency reported instead of the elements' sum while frozen.
    struct FrozenDelay {
        int32_t samples = 0;
        bool frozen = false;
    };

    virtual ~OptionsPlugin() = default;

    // The product definition's names as the options dialog shows them: the display name titles its
    // window ("Pellux Imager 2"); the product name ("Pellux Imager") and the registry key of the
    // usage-analytics settings go to the General page. Empty for a plug-in without a definition.
    virtual String GetProductDisplayName() const { return String(""); }
    virtual String GetProductName() const { return String(""); }
    virtual String GetAnalyticsSettingsKey() const { return String(""); }

    // Whether the plug-in reports its latency to the host.
    virtual bool IsDelayCompensationEnabled() const { return false; }
    // Reports the resulting latency at once and keeps the choice in the settings.
    virtual void SetDelayCompensationEnabled(bool) {}
    virtual FrozenDelay GetFrozenDelay() const { return {}; }
    // Nothing for the pair it already has; else reports at once and keeps it in the settings.
    virtual void SetFrozenDelay(FrozenDelay) {}
    // The latency last reported to the host from the UI thread.
    virtual uint32_t GetReportedLatency() const { return 0; }
    // The elements' summed latency as last worked out for the UI thread, whatever was reported.
    virtual uint32_t GetTotalSystemDelay() const { return 0; }
    virtual float GetSampleRate() const { return 44100.0f; }

    // While on, the processing thread records the frame count of every block.
    virtual bool IsBlockSizeCaptureOn() const { return false; }
    virtual void SetBlockSizeCapture(bool) {}
    // The recorded sizes in their order, the slots after them -1.
    virtual std::array<int32_t, kBlockSizeSlots> GetBlockSizeLog() const
    {
        std::array<int32_t, kBlockSizeSlots> log{};
        log.fill(-1);
        return log;
    }
    virtual void ClearBlockSizeLog() {}

    // Asks the host for small processing buffers (host callback 17 from the UI thread, the byte 1
    // or 0), or for its usual ones again.
    virtual void RequestLowLatencyBuffers(bool) {}

    // The host's transport record of the last processed block; none before the first block and
    // after a block without one.
    virtual std::optional<DSP::HostTransport> GetLastBlockTransport() const { return std::nullopt; }
};

}  // namespace UI
