#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "dsp/chain/ChainRecord.h"
#include "dsp/chain/ElementChain.h"
#include "dsp/chain/ElementChainProcessor.h"
#include "dsp/chain/ParamTable.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

class SyncElementChainDSP;

// The element that holds a chain of other elements and runs it as one. It keeps two chains: the
// UI chain, which every editing operation changes on the editing side, and the audio chain, which
// the processing thread runs. After an edit the manager posts a SyncElementChainDSP into its own
// mailbox, whose locked step swaps a copy of the UI chain in as the audio chain, so the
// processing thread never waits for an edit and never allocates to take a new chain.
//
// Elements taken out of the chain are parked by node name, reset to their defaults, so that a
// later order naming them again brings back the same objects. The chain's order is the manager's
// extra bytes in its saved record (the chain-order record): one byte 0xDB for an empty chain,
// otherwise for each node in processing order a little-endian u32 name length and the name's bytes.
class ElementChainManager : public ElementDispatcher {
public:
    struct Settings {
        // When false both latency queries answer 0.
        bool sumLatencies = true;
        int branchLimit = 1;
        // Every added element's parameters also appear among the manager's own, under the element's
        // name followed directly by the parameter's.
        bool publishElementParams = false;
        // The module names of the default chain; the source of the default extra bytes.
        std::vector<String> defaultOrder;
    };

    using NodeRef = ElementChain::NodeRef;
    using ChainRecordSignal = Signal<std::span<const uint8_t>>;

    // The byte that stands for an empty chain in the chain-order record.
    static constexpr uint8_t kEmptyChainByte = ChainRecord::kEmptyChainByte;

    // [ui-thread] Named "ElementChain"; both chains start empty.
    ElementChainManager(ElementHost* host, float sampleRate, ChannelConfig config, Settings settings);
    // [ui-thread, while not processed]
    ~ElementChainManager() override;

    // The manager's parameter table is empty: it has no parameters of its own.
    static std::vector<ParamTableRow<ElementChainManager>> BuildParamTable() { return {}; }

    // ---- editing (ui-thread; each works on the UI chain) ----
    // A node holding the one element, named `nodeName` or after the element when that is empty,
    // fed by the first node that feeds nothing. None, with nothing changed, for a null element.
    std::optional<NodeRef> AddElement(std::shared_ptr<Element> element, const String& nodeName);
    // Resets the node's first element to its defaults and parks it under the node's name, joins
    // the node's predecessors to its successors and takes the node out of the chain.
    void RemoveNode(NodeRef node);
    // Adds the edge when both nodes are given; posts a synchronisation in any case. Throws
    // boost::not_a_dag, with the chain unchanged, for an edge that would close a cycle.
    void ConnectNodes(std::optional<NodeRef> from, std::optional<NodeRef> to);
    // Exchanges the first element of the node of that name, or else the element parked under it,
    // for `element` and answers the previous one; answers `element` itself when neither exists.
    std::shared_ptr<Element> ReplaceElement(const String& name, std::shared_ptr<Element> element);
    // Makes the UI chain the serial chain of the listed names: names without a node bring back
    // their parked element, nodes not listed are removed (and parked), the rest is joined in list
    // order. A name listed again after its first mention is ignored, so the path never closes on
    // itself. Posts no synchronisation for the final edges.
    void SetChainOrder(const std::vector<String>& names);
    // The UI chain's node names by depth and, within one depth, by node id.
    std::vector<String> GetElementNamesInOrder() const;

    // ---- Element ----
    // [ui-thread] Forwards to every element of the running chain and to every parked element.
    void DispatchParamChanges() override;
    bool AcceptsSetup(float, ChannelConfig) override { return true; }
    unsigned GetNumParams() const override { return static_cast<unsigned>(ownParams_.size()); }
    const ElementParamMap& GetParams() const override { return ownParams_; }
    ElementParamMap& GetParams() override { return ownParams_; }
    int GetParamVersion() override { return 0; }
    bool HasExtraBytes() override { return true; }
    unsigned GetExtraBytesSize() override;
    // Writes nothing into a span of another size than GetDefaultExtraBytesSize.
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override;
    unsigned GetDefaultExtraBytesSize() override;
    // Writes nothing into a span of another size than GetExtraBytesSize.
    void WriteExtraBytes(std::span<uint8_t> buffer) override;
    // [ui-thread] Applies a stored chain-order record. The record comes from the host's saved
    // state: a truncated one is read up to its last whole entry, and nothing in it can leave the
    // chain cyclic or make the restore throw.
    void ReadExtraBytes(std::span<const uint8_t> buffer) override;

    // ---- added operations ----
    // [ui-thread] Side 0: the running chain's positions; any other side: the UI chain's.
    virtual const ElementChain::NodePositions& GetNodePositions(unsigned side) const;
    // [any-thread] The names of a chain-order record, up to its last whole entry; never reads
    // past the end of `bytes`.
    virtual std::vector<String> ParseChainOrder(std::span<const uint8_t> bytes) const;

    // [ui-thread] The chain being edited.
    const ElementChain& GetUIChain() const { return *uiChain_; }
    ElementChain& GetUIChain() { return *uiChain_; }
    // [processing-thread, or ui-thread while not processed] The chain that runs.
    const ElementChain& GetAudioChain() const { return *audioChain_; }
    // [any-thread, not the processing one] The running chain as another thread may read it while
    // the processing thread swaps it; the chain it points at lives until the command that
    // replaced it is destroyed on the UI thread.
    const ElementChain& AudioChainForUI() const { return *audioChainView_.load(std::memory_order_acquire); }
    const ElementChainProcessor& GetProcessor() const { return *processor_; }
    const std::map<String, std::shared_ptr<Element>>& GetParkedElements() const { return parked_; }
    const std::vector<std::shared_ptr<Element>>& GetResetScratch() const { return resetScratch_; }
    int GetBranchLimit() const { return branchLimit_; }

    Signal<>& GetOrderChangedSignal() { return orderChanged_; }
    Signal<>& GetAudioChainChangedSignal() { return audioChainChanged_; }
    Signal<>& GetUIChainChangedSignal() { return uiChainChanged_; }
    Signal<>& GetNodesRemovedSignal() { return nodesRemoved_; }
    ChainRecordSignal& GetChainRecordSignal() { return chainRecord_; }

protected:
    unsigned DoGetLatency(int mode) override;
    unsigned DoGetMaxLatency() override;
    // [processing-thread] Resets every distinct element of the running chain; never allocates.
    void OnReset() override;
    // [processing-thread] Never allocates.
    void ProcessInPlace(unsigned frames, float* const* channels) override;
    void OnSetup() override;
    // [ui-thread] Drains every element of the UI chain, also those the running chain lacks yet.
    void OnCommandsDrained() override;

    // [ui-thread] Posts a copy of the UI chain for the processing side.
    void PostSync();

private:
    friend class SyncElementChainDSP;

    // [any-thread, under the processing lock] The command's locked step: exchanges chains and scratch.
    void SwapAudioChain(std::unique_ptr<ElementChain>& chain, std::vector<std::shared_ptr<Element>>& scratch);
    static void ResetToDefaults(Element& element);
    static unsigned RecordSize(const std::vector<String>& names);
    static void WriteRecord(const std::vector<String>& names, std::span<uint8_t> buffer);
    std::vector<String> UINamesInOrder() const;

    Trackable tracker_;
    Signal<> orderChanged_;
    Signal<> audioChainChanged_;
    Signal<> uiChainChanged_;
    Signal<> nodesRemoved_;
    ChainRecordSignal chainRecord_;
    const bool sumLatencies_;
    const int branchLimit_;
    const bool publishElementParams_;
    std::unique_ptr<ElementChain> audioChain_;
    std::unique_ptr<ElementChain> uiChain_;
    std::unique_ptr<ElementChainProcessor> processor_;
    std::atomic<const ElementChain*> audioChainView_;
    std::vector<String> defaultOrder_;
    ElementParamMap ownParams_;
    std::map<String, std::shared_ptr<Element>> parked_;
    // Sized by every synchronisation for the chain it brings, so that OnReset never allocates.
    std::vector<std::shared_ptr<Element>> resetScratch_;
};

}  // namespace DSP
