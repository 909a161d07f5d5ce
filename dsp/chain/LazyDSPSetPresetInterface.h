#pragma once

#include <memory>

#include "dsp/chain/PresetDSPInterfaceBase.h"

namespace DSP {

class LazyLoadingDSPSet;

namespace LazyDSPSet_detail {

// The bridge of a lazy-loading set, made by the set once it has a preset scope and destroyed with
// it. Its change connections go to the set's persistent parameters, so they survive the elements
// being reloaded.
class LazyDSPSetPresetInterface : public Preset::PresetDSPSetInterface {
public:
    LazyDSPSetPresetInterface(LazyLoadingDSPSet* set, PresetScope* scope);
    ~LazyDSPSetPresetInterface() override;

    // The bridge's own changed signal is not forwarded here.
    void ConnectChanged(const std::shared_ptr<Signal<>>& target) override;
    // Loads what the set's predicates now want and publishes it while the host is idle.
    void Synchronize() override;

    LazyLoadingDSPSet* GetLazySet() const { return lazySet_; }

private:
    LazyLoadingDSPSet* const lazySet_;
};

}  // namespace LazyDSPSet_detail
}  // namespace DSP
