#include "dsp/chain/SerialChainController.h"

#include <algorithm>
#include <utility>

#include "dsp/chain/ElementChainManager.h"

namespace DSP {

SerialChainController::SerialChainController(ElementChainManager& manager, ElementProvider provider,
                                             ElementFactory factory)
    : liveness_(std::make_shared<int>(0)), manager_(manager), provider_(std::move(provider)),
      factory_(std::move(factory))
{
    connections_.push_back(internalElementAdded_.ConnectToSignal(elementAdded));
    connections_.push_back(internalModulesRemoved_.ConnectToSignal(modulesRemoved));
    connections_.push_back(internalChainChanged_.ConnectToSignal(chainChanged));
    connections_.push_back(manager_.GetUIChainChangedSignal().ConnectOwned(liveness_, [this] { OnUIChainChanged(); }));
    nodesRemoved_ = manager_.GetNodesRemovedSignal().ConnectToSignal(internalModulesRemoved_);
    connections_.push_back(manager_.GetChainRecordSignal().ConnectOwned(
        liveness_, [this](std::span<const uint8_t> record) { OnChainRecord(record); }));
}

SerialChainController::~SerialChainController()
{
    // The manager usually outlives the controller: every connection it holds to us must lapse
    // now, also the forwarding one that only our internal signal's life would end.
    for (Connection& connection : connections_)
        connection.Disconnect();
    nodesRemoved_.Disconnect();
    liveness_.reset();
}

std::shared_ptr<Element> SerialChainController::GetElementByName(const String& name) const
{
    if (provider_) {
        const ElementMap elements = provider_();
        const auto found = elements.find(name);
        if (found != elements.end() && found->second != nullptr)
            return found->second;
    }
    if (factory_)
        return factory_(name);
    return nullptr;
}

void SerialChainController::AddByName(const String& name)
{
    if (manager_.GetUIChain().HasNode(name))
        return;
    std::shared_ptr<Element> element = GetElementByName(name);
    // The provider or factory may have reached the manager meanwhile.
    if (element == nullptr || manager_.GetUIChain().HasNode(name))
        return;
    const String elementName = element->GetName();
    if (manager_.AddElement(std::move(element), String()))
        internalElementAdded_.Emit(elementName);
}

void SerialChainController::ApplyModuleOrder(const std::vector<String>& names)
{
    const std::vector<String> previous = manager_.GetElementNamesInOrder();
    for (const String& name : names) {
        if (!manager_.GetUIChain().HasNode(name))
            AddByName(name);
    }
    {
        // The manager reports its removals too; the order as a whole is reported once, below.
        const ConnectionBlocker blocked(nodesRemoved_);
        manager_.SetChainOrder(names);
    }
    const bool removed = std::any_of(previous.begin(), previous.end(), [&](const String& name) {
        return std::find(names.begin(), names.end(), name) == names.end();
    });
    if (removed)
        internalModulesRemoved_.Emit();
}

void SerialChainController::OnChainRecord(std::span<const uint8_t> record)
{
    for (const String& name : manager_.ParseChainOrder(record)) {
        if (!manager_.GetUIChain().HasNode(name))
            AddByName(name);
    }
}

void SerialChainController::OnUIChainChanged()
{
    if (!suppressed_)
        internalChainChanged_.Emit();
}

}  // namespace DSP
