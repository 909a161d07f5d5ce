#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/OperationChain/ExecutorMap.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/DSPSetKeyValueMaps.h"

namespace DSP {

class ElementHost;

// A DSP set that creates no element until it is prepared, then creates each through its entry's
// factory, publishes its parameters under key paths and hands it to the processing context
// through a two-step operation chain: the publish step runs on channel 1 (the processing thread
// at the start of a block, or the UI thread while no audio runs) and the release step on channel
// 0, so the processing thread never waits for a creation and never destroys an element.
//
// Two locks, neither ever waited for by the processing thread:
// - the set mutex keeps channel 1 single-consumer: the processing thread and the idle UI thread
//   only try it; Prepare, which runs while no block is processed, waits for it, and so does a
//   walk of the processing view off the processing thread. It is recursive because such a walk
//   may come back into the set on the same thread (an element that reports a new latency while
//   it is walked has the instance sum the view again);
// - the main lock keeps the main context (channel 0, the elements map, loading) to one thread:
//   Prepare holds it throughout, and the timer's services skip their tick while another thread
//   holds it.
class LazyLoadingDSPSet : public DSPSetBase {
public:
    using PresetScope = DSPSetPresetScope;
    using Factory = std::function<std::shared_ptr<ElementDispatcher>(float, ChannelConfig, LazyLoadingDSPSet&)>;

    static constexpr size_t kPublishedSlots = 40;
    static constexpr size_t kQueueCapacity = 1024;

    // A persistent key-value stand-in for one key of a predicated element: it follows the
    // element's value while the full element is loaded and stands alone otherwise.
    class ElementProxy {
    public:
        virtual ~ElementProxy();
        virtual std::string GetName() const = 0;
        virtual Controller::KVCObject* GetKVCObject() = 0;
        // The element's value for the proxy's key: a KVCObject* or a copy of a key value.
        virtual void Attach(const boost::any& elementValue) = 0;
        virtual void Detach(float sampleRate, ChannelConfig config) = 0;
    };
    using ProxyFactory = std::function<std::unique_ptr<ElementProxy>(float, ChannelConfig)>;

    struct ElementOptions {
        uint32_t slotIndex = 0;
        // Also published in slot slotIndex of the published-element table.
        bool publish = false;
    };

    struct ElementEntry {
        std::string name;
        // Load state 1.
        Factory factory;
        ElementOptions options;
        // Empty or true: state 1 is wanted; false: state 2.
        std::function<bool(LazyLoadingDSPSet&)> loadPredicate;
        // Load state 2.
        Factory standByFactory;
        std::vector<ProxyFactory> proxyFactories;
    };

    struct Setup {
        std::vector<ElementEntry> entries;
        std::function<std::unique_ptr<PresetScope>(LazyLoadingDSPSet&)> presetScopeFactory;
        // [processing-thread] After a new element was published.
        std::function<void(std::string&)> publishedCallback;
        // [ui-thread] Right after an element was created and its parameters bound.
        std::function<void(std::string&)> createdCallback;
    };

    // [ui-thread] Creates no element. Throws std::out_of_range for an entry that asks to be
    // published in a slot past the table.
    LazyLoadingDSPSet(ElementHost* host, Setup setup);
    ~LazyLoadingDSPSet() override;

    // ---- key-value coding: element names -> their parameter holders ----
    boost::any ValueForKey(const String& key) override;
    std::set<String> AllKeys() override;

    // ---- DSPSetBase ----
    // [ui-thread, while no block is processed] Elements that accept the format are set up in
    // place, all others re-created (values are not carried over). Every element created here is
    // published and every replaced one released before it returns.
    void Prepare(float sampleRate, ChannelConfig config) override;
    // [ui-thread] Drains the elements' mailboxes and channel 0, loads what the predicates now
    // want, and publishes when the host is idle. Skipped while another thread prepares.
    void ServiceMainContext() override;
    // [ui-thread] The tick's mailbox drain alone. Skipped while another thread prepares.
    void CompleteCommands() override;
    // [ui-thread] As the tick without the mailboxes, then pulls the elements' DSP-side changes.
    void Refresh() override;
    PresetScope* GetPresetScope() override { return presetScope_.get(); }
    const PresetScope* GetPresetScope() const override { return presetScope_.get(); }
    // Null until a Prepare has made the preset scope.
    LazyDSPSet_detail::LazyDSPSetPresetInterface* GetPresetInterface() override { return presetInterface_.get(); }
    std::shared_ptr<ElementDispatcher> GetElement(const String& name) override;
    const ElementMap& GetElements() const override { return elements_; }
    ElementDispatcher* FindElement(const String& name) override;
    const ElementMap& GetProcessingElements() const override { return processingElements_; }
    // [any-thread] Moves on whenever an element enters or replaces one in the processing view, so
    // that a reader that resolved names in the view knows when to resolve them again.
    uint64_t GetProcessingViewVersion() const { return processingViewVersion_.load(std::memory_order_acquire); }
    // [any-thread] Off the processing thread under the set mutex (waited for: the processing
    // thread only ever tries it, so it never waits for this reader). On the processing thread
    // only when the mutex is free: the idle UI thread may be publishing into the view.
    bool ReadProcessingElements(ProcessingElementsReader& reader) override;
    // [processing-thread] Publishes queued elements when the set mutex is free; returns at once
    // when it is not.
    void ServiceProcessingContext() override;
    size_t GetProcessingElementCount() const override
    {
        return processingElementCount_.load(std::memory_order_acquire);
    }

    // [ui-thread] Replaces the entry's element by one in the given state (1 full, 2 stand-by);
    // with preserve, the old element's values, extra bytes and suspend depth carry over.
    void LoadElement(size_t entryIndex, int state, bool preserve);
    // [ui-thread] Loads every entry whose predicate now wants another state.
    void LoadPendingElements();
    // [ui-thread] ServiceProcessingContext, unless the host is processing.
    void ConsumeProcessingWorkIfIdle();

    bool IsPrepared() const { return sampleRate_.has_value(); }
    // The format of the last Prepare; none before the first.
    std::optional<float> GetCurrentSampleRate() const { return sampleRate_; }
    std::optional<ChannelConfig> GetCurrentChannelConfig() const { return config_; }
    // 0 not loaded, 1 full, 2 stand-by.
    int GetLoadState(size_t entryIndex) const { return loadStates_.at(entryIndex); }
    // [processing-thread] The element published in the slot, or null.
    ElementDispatcher* GetPublishedElement(size_t slot) const;
    // [processing-thread, or the main context while no block runs] The same as a shared reference;
    // an empty one for a slot past the table.
    const std::shared_ptr<ElementDispatcher>& GetPublishedSlot(size_t slot) const;
    // "<element>.<key>" paths, looked up whole.
    Controller::DeepKeyValueCodingMap& GetDeepMap() { return maps_.GetDeepMap(); }
    const std::shared_ptr<OperationChain::ExecutorMap>& GetExecutorMap() const { return executorMap_; }

private:
    struct Released;

    int WantedState(const ElementEntry& entry);
    // [any-thread, holding the set mutex, or the preparing thread which takes it]
    void ConsumeProcessingWorkLocked();
    void ConsumeBothChannels();
    void LaunchLoadChain(const std::shared_ptr<ElementDispatcher>& element, const ElementEntry& entry);
    void AttachProxies(const std::string& name, ElementDispatcher& element);
    void DetachProxies(const std::string& name, ElementDispatcher& element);
    // The publish step, on channel 1: nothing here allocates or frees.
    Released Publish(ElementMap::node_type node, std::string name, ElementOptions options);

    ElementHost* const host_;
    Setup setup_;
    std::recursive_mutex setMutex_;
    std::recursive_mutex mainMutex_;
    std::optional<float> sampleRate_;
    std::optional<ChannelConfig> config_;
    std::vector<int> loadStates_;
    ElementMap elements_;
    ElementMap processingElements_;
    std::atomic<uint64_t> processingViewVersion_{0};
    // processingElements_.size(), kept where the view changes, for readers without the mutex.
    std::atomic<size_t> processingElementCount_{0};
    DSPSetKeyValueMaps maps_;
    std::unique_ptr<PresetScope> presetScope_;
    // After the scope: goes before it.
    std::unique_ptr<LazyDSPSet_detail::LazyDSPSetPresetInterface> presetInterface_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::unique_ptr<ElementProxy>>> proxies_;
    bool loading_ = false;
    std::array<std::shared_ptr<ElementDispatcher>, kPublishedSlots> published_;
    // Last member, destroyed first: work still queued goes unrun before what it refers to.
    std::shared_ptr<OperationChain::ExecutorMap> executorMap_;
};

}  // namespace DSP
