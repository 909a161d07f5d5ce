#include "dsp/chain/LazyLoadingDSPSet.h"

#include <stdexcept>
#include <utility>

#include "QxBase/OperationChain/Chain.h"
#include "QxBase/OperationChain/ChannelSelector.h"
#include "QxBase/OperationChain/ExecutionContext.h"
#include "QxBase/Util/ScopedFlag.h"
#include "dsp/chain/LazyDSPSetPresetInterface.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/framework/ScopedElementSuspend.h"

namespace DSP {

using OperationChain::kProcessingChannel;
using OperationChain::kUIChannel;

// What the publish step hands to the release step: every reference that the publish let go of,
// so that the last one is dropped on the main context.
struct LazyLoadingDSPSet::Released {
    // The processing view's node of the name when the name was there already: it now holds the
    // replaced element. Empty when the node went into the map.
    ElementMap::node_type node;
    std::shared_ptr<ElementDispatcher> slotReplaced;
    std::string name;
};

namespace {

const char* const kMissingMapKey = "invalid map<K, T> key";
const char* const kMissingHashKey = "invalid unordered_map<K, T> key";

// The element's values for its deep-map keys: its key-value objects when it has any, else its
// key values (the same choice the deep map makes).
std::vector<std::pair<std::string, boost::any>> ElementKeyValues(Element& element)
{
    std::vector<std::pair<std::string, boost::any>> values;
    const Element::KeyValueObjects& objects = element.GetKeyValueObjects();
    if (!objects.empty()) {
        for (const auto& [key, object] : objects)
            values.emplace_back(key.CString(), boost::any(object));
        return values;
    }
    for (auto& [key, value] : element.GetKeyValues())
        values.emplace_back(key.CString(), std::move(value));
    return values;
}

struct CapturedState {
    std::vector<std::pair<String, ElementParamValue>> values;
    std::vector<uint8_t> extraBytes;
    int suspendDepth = 0;
};

CapturedState Capture(ElementDispatcher& element)
{
    CapturedState state;
    for (const auto& entry : element.GetParams()) {
        // Kind 2 is kept nowhere, so it is not carried over either.
        if (element.GetParamInfo(entry.first).kind == 2)
            continue;
        state.values.emplace_back(entry.first, element.GetParamValue(kUISide, entry.first));
    }
    state.extraBytes.resize(element.GetExtraBytesSize());
    element.WriteExtraBytes(state.extraBytes);
    state.suspendDepth = element.GetSuspendDepth();
    return state;
}

void Restore(ElementDispatcher& element, const CapturedState& state)
{
    ScopedElementSuspend suspended(element);
    for (const auto& [name, value] : state.values)
        element.SetParamValue(kUISide, name, value);
    element.ReadExtraBytes(state.extraBytes);
    for (int i = 0; i < state.suspendDepth; ++i)
        element.Suspend();
}

}  // namespace

LazyLoadingDSPSet::ElementProxy::~ElementProxy() = default;

LazyLoadingDSPSet::LazyLoadingDSPSet(ElementHost* host, Setup setup)
    : host_(host), setup_(std::move(setup)), loadStates_(setup_.entries.size(), 0),
      executorMap_(std::make_shared<OperationChain::ExecutorMap>(
          std::vector<OperationChain::Channel>{kUIChannel, kProcessingChannel}, kQueueCapacity))
{
    for (const ElementEntry& entry : setup_.entries) {
        if (entry.options.publish && entry.options.slotIndex >= kPublishedSlots)
            throw std::out_of_range("DSP set entry \"" + entry.name + "\" asks for published slot " +
                                    std::to_string(entry.options.slotIndex) + " of " + std::to_string(kPublishedSlots));
    }
}

LazyLoadingDSPSet::~LazyLoadingDSPSet()
{
    // Queued publish and release steps hold elements: they go, unrun, before anything else.
    executorMap_.reset();
}

boost::any LazyLoadingDSPSet::ValueForKey(const String& key)
{
    return maps_.GetKeyValueMap().ValueForKey(key);
}

std::set<String> LazyLoadingDSPSet::AllKeys()
{
    return maps_.GetKeyValueMap().AllKeys();
}

std::shared_ptr<ElementDispatcher> LazyLoadingDSPSet::GetElement(const String& name)
{
    const auto found = elements_.find(name);
    return found != elements_.end() ? found->second : nullptr;
}

ElementDispatcher* LazyLoadingDSPSet::FindElement(const String& name)
{
    const auto found = processingElements_.find(name);
    return found != processingElements_.end() ? found->second.get() : nullptr;
}

ElementDispatcher* LazyLoadingDSPSet::GetPublishedElement(size_t slot) const
{
    return slot < published_.size() ? published_[slot].get() : nullptr;
}

const std::shared_ptr<ElementDispatcher>& LazyLoadingDSPSet::GetPublishedSlot(size_t slot) const
{
    static const std::shared_ptr<ElementDispatcher> none;
    return slot < published_.size() ? published_[slot] : none;
}

int LazyLoadingDSPSet::WantedState(const ElementEntry& entry)
{
    return !entry.loadPredicate || entry.loadPredicate(*this) ? 1 : 2;
}

void LazyLoadingDSPSet::ConsumeProcessingWorkLocked()
{
    executorMap_->ConsumeWork(kProcessingChannel);
}

void LazyLoadingDSPSet::ConsumeBothChannels()
{
    {
        // No block is processed while preparing, so the wait is at most for a drain that the
        // idle UI thread or the last block is finishing.
        std::lock_guard<std::recursive_mutex> lock(setMutex_);
        ConsumeProcessingWorkLocked();
    }
    executorMap_->ConsumeWork(kUIChannel);
}

void LazyLoadingDSPSet::Prepare(float sampleRate, ChannelConfig config)
{
    std::lock_guard<std::recursive_mutex> main(mainMutex_);
    ConsumeBothChannels();
    sampleRate_ = sampleRate;
    config_ = config;
    for (size_t index = 0; index < setup_.entries.size(); ++index) {
        const ElementEntry& entry = setup_.entries[index];
        const int wanted = WantedState(entry);
        if (loadStates_[index] == wanted) {
            const auto found = elements_.find(String(std::string(entry.name)));
            if (found == elements_.end())
                throw std::out_of_range(kMissingMapKey);
            if (found->second->AcceptsSetup(sampleRate, config)) {
                found->second->Setup(sampleRate, config);
                continue;
            }
        }
        LoadElement(index, wanted, false);
        ConsumeBothChannels();
    }
    if (!presetScope_ && setup_.presetScopeFactory)
        presetScope_ = setup_.presetScopeFactory(*this);
    if (presetScope_ && !presetInterface_)
        presetInterface_ = std::make_unique<LazyDSPSet_detail::LazyDSPSetPresetInterface>(this, presetScope_.get());
    ConsumeBothChannels();
}

void LazyLoadingDSPSet::LoadElement(size_t entryIndex, int state, bool preserve)
{
    const ElementEntry& entry = setup_.entries.at(entryIndex);
    if (!IsPrepared())
        throw std::logic_error("DSP set entry \"" + entry.name + "\" loaded before the set was prepared");
    const std::string& name = entry.name;
    const auto [position, inserted] = elements_.try_emplace(String(std::string(name)));
    std::shared_ptr<ElementDispatcher>& slot = position->second;
    // A first load that fails leaves no empty slot behind for the tick to trip over.
    struct EmptySlotGuard {
        ElementMap& map;
        ElementMap::iterator position;
        bool armed;
        ~EmptySlotGuard()
        {
            if (armed && !position->second)
                map.erase(position);
        }
    } emptySlotGuard{elements_, position, inserted};

    std::optional<CapturedState> captured;
    if (slot) {
        if (preserve)
            captured = Capture(*slot);
        maps_.UnbindParams(name, *slot);
        if (!entry.loadPredicate)
            maps_.UnregisterElementKeys(name, *slot);
        else
            DetachProxies(name, *slot);
    }

    const Factory& factory = state == 2 ? entry.standByFactory : entry.factory;
    std::shared_ptr<ElementDispatcher> element = factory(*sampleRate_, *config_, *this);
    if (!element)
        throw std::logic_error("DSP set entry \"" + name + "\" made no element");
    if (captured)
        Restore(*element, *captured);

    // The processing view still holds the old element until the publish step swaps it out.
    slot = element;
    emptySlotGuard.armed = false;
    loadStates_[entryIndex] = state;

    bool firstLoad = false;
    maps_.ProvideHolder(name, &firstLoad);
    maps_.BindParams(name, *element);

    if (!entry.loadPredicate) {
        maps_.RegisterElementKeys(name, *element);
    } else {
        auto& proxies = proxies_[name];
        if (firstLoad) {
            for (const ProxyFactory& makeProxy : entry.proxyFactories) {
                std::unique_ptr<ElementProxy> proxy = makeProxy(*sampleRate_, *config_);
                const std::string proxyName = proxy->GetName();
                maps_.RegisterProxy(name, proxyName, proxy->GetKVCObject());
                proxies[proxyName] = std::move(proxy);
            }
        }
        if (state == 2) {
            for (auto& entryProxy : proxies)
                entryProxy.second->Detach(*sampleRate_, *config_);
        } else {
            AttachProxies(name, *element);
        }
    }

    if (setup_.createdCallback) {
        std::string createdName = name;
        setup_.createdCallback(createdName);
    }
    LaunchLoadChain(element, entry);
}

void LazyLoadingDSPSet::AttachProxies(const std::string& name, ElementDispatcher& element)
{
    auto& proxies = proxies_.at(name);
    for (const auto& [key, value] : ElementKeyValues(element)) {
        const auto found = proxies.find(key);
        // The proxy factories are expected to cover every key; an uncovered one ends attaching.
        if (found == proxies.end())
            return;
        found->second->Attach(value);
    }
}

void LazyLoadingDSPSet::DetachProxies(const std::string& name, ElementDispatcher& element)
{
    const auto foundName = proxies_.find(name);
    if (foundName == proxies_.end())
        throw std::out_of_range(kMissingHashKey);
    for (const auto& entry : ElementKeyValues(element)) {
        const auto found = foundName->second.find(entry.first);
        if (found == foundName->second.end())
            throw std::out_of_range(kMissingHashKey);
        found->second->Detach(element.GetSampleRate(), element.GetChannelConfig());
    }
}

LazyLoadingDSPSet::Released LazyLoadingDSPSet::Publish(ElementMap::node_type node, std::string name,
                                                       ElementOptions options)
{
    Released released;
    std::shared_ptr<ElementDispatcher> published = node.mapped();
    const auto found = processingElements_.find(node.key());
    if (found != processingElements_.end()) {
        found->second.swap(node.mapped());
        released.node = std::move(node);
    } else {
        // The node was made on the main context, so inserting it allocates nothing here.
        processingElements_.insert(std::move(node));
    }
    processingElementCount_.store(processingElements_.size(), std::memory_order_release);
    processingViewVersion_.fetch_add(1, std::memory_order_acq_rel);
    if (options.publish) {
        published_[options.slotIndex].swap(published);
        released.slotReplaced = std::move(published);
    }
    if (setup_.publishedCallback)
        setup_.publishedCallback(name);
    released.name = std::move(name);
    return released;
}

void LazyLoadingDSPSet::LaunchLoadChain(const std::shared_ptr<ElementDispatcher>& element, const ElementEntry& entry)
{
    // The node the processing view may take over, made here so that publishing needs no memory.
    ElementMap staging;
    staging.emplace(String(std::string(entry.name)), element);
    ElementMap::node_type node = staging.extract(staging.begin());

    auto chain =
        OperationChain::MakeChain(OperationChain::ChannelSelector{executorMap_, kProcessingChannel},
                                  [this, node = std::move(node), name = entry.name, options = entry.options]() mutable {
                                      return Publish(std::move(node), std::move(name), options);
                                  })
            .Then(OperationChain::ChannelSelector{executorMap_, kUIChannel},
                  [](Released released) { static_cast<void>(released); });
    OperationChain::Start(OperationChain::ExecutionContext(executorMap_), std::move(chain));
}

void LazyLoadingDSPSet::LoadPendingElements()
{
    if (!IsPrepared() || loading_)
        return;
    const Util::ScopedFlag loading(loading_);
    for (size_t index = 0; index < setup_.entries.size(); ++index) {
        const int wanted = WantedState(setup_.entries[index]);
        if (wanted != loadStates_[index])
            LoadElement(index, wanted, true);
    }
}

void LazyLoadingDSPSet::ServiceMainContext()
{
    std::unique_lock<std::recursive_mutex> main(mainMutex_, std::try_to_lock);
    if (!main.owns_lock())
        return;
    CompleteCommands();
    executorMap_->ConsumeWork(kUIChannel);
    LoadPendingElements();
    ConsumeProcessingWorkIfIdle();
}

void LazyLoadingDSPSet::CompleteCommands()
{
    // Recursive: the tick drains through here with the mutex already held.
    std::unique_lock<std::recursive_mutex> main(mainMutex_, std::try_to_lock);
    if (!main.owns_lock())
        return;
    for (auto& entry : elements_)
        entry.second->DrainCommands();
}

void LazyLoadingDSPSet::Refresh()
{
    std::unique_lock<std::recursive_mutex> main(mainMutex_, std::try_to_lock);
    if (!main.owns_lock() || loading_)
        return;
    executorMap_->ConsumeWork(kUIChannel);
    LoadPendingElements();
    ConsumeProcessingWorkIfIdle();
    for (auto& entry : elements_)
        entry.second->DispatchParamChanges();
}

void LazyLoadingDSPSet::ConsumeProcessingWorkIfIdle()
{
    if (host_ != nullptr && host_->IsBusy())
        return;
    ServiceProcessingContext();
}

bool LazyLoadingDSPSet::ReadProcessingElements(ProcessingElementsReader& reader)
{
    // The publish step runs under this mutex, on the processing thread at the start of a block or
    // on the UI thread while the host is idle; a block may begin during the latter, so the
    // processing thread too reads the view only with the mutex, and never waits for it.
    std::unique_lock<std::recursive_mutex> lock(setMutex_, std::defer_lock);
    if (host_ == nullptr || host_->IsOffProcessingThread())
        lock.lock();
    else if (!lock.try_lock())
        return false;
    return DSPSetBase::ReadProcessingElements(reader);
}

void LazyLoadingDSPSet::ServiceProcessingContext()
{
    // Most blocks find nothing queued: a drain would run nothing, so the mutex is not even tried.
    if (!executorMap_->HasWork(kProcessingChannel))
        return;
    std::unique_lock<std::recursive_mutex> lock(setMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    ConsumeProcessingWorkLocked();
}

}  // namespace DSP
