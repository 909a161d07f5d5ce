#pragma once

#include <memory>
#include <vector>

#include "dsp/chain/ElementChain.h"
#include "dsp/framework/DSPCommand.h"

namespace DSP {

class Element;
class ElementChainManager;

// Carries an edited chain from the editing side to the processing side. Everything that
// allocates happens when it is built on the posting thread: the copy of the UI chain (sharing its
// elements) and a reset scratch with room for every element of that copy. The locked step only
// exchanges pointers and vectors with the manager and resets the elements that left the chain;
// the previous audio chain leaves with the command and is freed where the command is destroyed,
// on the UI thread.
class SyncElementChainDSP : public DSPCommand {
public:
    // [ui-thread]
    explicit SyncElementChainDSP(ElementChainManager& manager);
    ~SyncElementChainDSP() override;
    SyncElementChainDSP(const SyncElementChainDSP&) = delete;
    SyncElementChainDSP& operator=(const SyncElementChainDSP&) = delete;

    // [any-thread, under the processing lock] Swaps the copy in as the audio chain, resets the first element
    // of every previous node that the new chain does not hold, tells the host that the latency may
    // have changed. Never allocates or frees; runs the swap once only.
    bool ExecuteLocked() override;
    // [ui-thread] Pending until the locked step has run.
    bool Execute() override { return !done_; }

    bool IsDone() const { return done_; }
    // Before the locked step: the copy; afterwards: the previous audio chain.
    const ElementChain& GetChain() const { return *chain_; }
    const std::vector<std::shared_ptr<Element>>& GetResetScratch() const { return scratch_; }

private:
    ElementChainManager& manager_;
    std::unique_ptr<ElementChain> chain_;
    std::vector<std::shared_ptr<Element>> scratch_;
    bool done_ = false;
};

}  // namespace DSP
