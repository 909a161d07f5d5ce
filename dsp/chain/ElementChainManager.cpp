#include "dsp/chain/ElementChainManager.h"

#include "dsp/framework/ScopedElementSuspend.h"

#include <algorithm>
#include <utility>

#include <boost/graph/exception.hpp>

#include "dsp/chain/ChainRecord.h"
#include "dsp/chain/SyncElementChainDSP.h"
#include "dsp/framework/ElementParamInfo.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

namespace {

// The names as entries of the base layout, which carries no labels.
std::vector<ChainRecord::Entry> Unlabelled(const std::vector<String>& names)
{
    std::vector<ChainRecord::Entry> entries;
    entries.reserve(names.size());
    for (const String& name : names)
        entries.push_back({name, std::nullopt});
    return entries;
}

// Sets every parameter that the saved state carries (registry-kept ones keep their values) to its
// default on the UI side, from where the change travels to the processing side as usual.
class DefaultsVisitor : public boost::static_visitor<void> {
public:
    template <typename Param>
    void operator()(const Param& param) const
    {
        if (param.IsEmpty() || param.GetInfo().kind == 1)
            return;
        param.SetValue(kUISide, param.GetDefault(), ParamChangeFlags::ForSide(kUISide));
    }
};

}  // namespace

ElementChainManager::ElementChainManager(ElementHost* host, float sampleRate, ChannelConfig config, Settings settings)
    : ElementDispatcher(host, "ElementChain", sampleRate, config, 0, 0, 1), sumLatencies_(settings.sumLatencies),
      branchLimit_(settings.branchLimit), publishElementParams_(settings.publishElementParams),
      audioChain_(std::make_unique<ElementChain>(settings.branchLimit)),
      uiChain_(std::make_unique<ElementChain>(settings.branchLimit)),
      processor_(std::make_unique<ElementChainProcessor>(host->GetMaxBlockSize(), settings.branchLimit)),
      audioChainView_(audioChain_.get()), defaultOrder_(std::move(settings.defaultOrder))
{
    processor_->Prepare(config);
    audioChain_->GetChangedSignal().Connect(tracker_, [this] { audioChainChanged_.Emit(); });
    uiChain_->GetChangedSignal().Connect(tracker_, [this] { uiChainChanged_.Emit(); });
    RegisterParams(*this);
}

ElementChainManager::~ElementChainManager()
{
    resetScratch_.clear();
    parked_.clear();
    ownParams_.clear();
    defaultOrder_.clear();
    processor_.reset();
    uiChain_.reset();
    audioChain_.reset();
}

// ---- editing ----

void ElementChainManager::PostSync()
{
    PostCommand(new SyncElementChainDSP(*this));
}

std::optional<ElementChainManager::NodeRef> ElementChainManager::AddElement(std::shared_ptr<Element> element,
                                                                            const String& nodeName)
{
    if (element == nullptr)
        return std::nullopt;
    Element& added = *element;
    const NodeRef node = uiChain_->AddNode({std::move(element)}, nodeName);
    PostSync();
    if (publishElementParams_) {
        const String elementName = added.GetName();
        for (const auto& [paramName, param] : added.GetParams())
            ownParams_[String(std::string(elementName.CString()) + paramName.CString())] = param;
    }
    return node;
}

void ElementChainManager::ResetToDefaults(Element& element)
{
    ScopedElementSuspend suspended(element);
    for (const auto& entry : element.GetParams())
        boost::apply_visitor(DefaultsVisitor(), entry.second);
    const unsigned size = element.GetDefaultExtraBytesSize();
    if (size != 0) {
        std::vector<uint8_t> bytes(size, 0);
        element.WriteDefaultExtraBytes(bytes);
        element.ReadExtraBytes(bytes);
    }
}

void ElementChainManager::RemoveNode(NodeRef node)
{
    ElementChain::Node& removed = uiChain_->GetNode(node);
    if (!removed.elements.empty() && removed.elements.front() != nullptr) {
        ResetToDefaults(*removed.elements.front());
        parked_[removed.name] = removed.elements.front();
    }

    const ElementChain::Graph& graph = uiChain_->GetGraph();
    std::vector<NodeRef> predecessors;
    std::vector<NodeRef> successors;
    for (const auto edge : boost::make_iterator_range(boost::in_edges(node, graph)))
        predecessors.push_back(boost::source(edge, graph));
    for (const auto edge : boost::make_iterator_range(boost::out_edges(node, graph)))
        successors.push_back(boost::target(edge, graph));
    // Every predecessor already reaches every successor through the node, so these edges close
    // no cycle.
    for (const NodeRef from : predecessors) {
        for (const NodeRef to : successors)
            ConnectNodes(from, to);
    }

    uiChain_->DetachNode(node);
    PostSync();
    uiChain_->RemoveNode(node);
    PostSync();
}

void ElementChainManager::ConnectNodes(std::optional<NodeRef> from, std::optional<NodeRef> to)
{
    if (from && to)
        uiChain_->ConnectNodes(*from, *to);
    PostSync();
}

std::shared_ptr<Element> ElementChainManager::ReplaceElement(const String& name, std::shared_ptr<Element> element)
{
    if (const std::optional<NodeRef> node = uiChain_->FindNode(name)) {
        auto& elements = uiChain_->GetNode(*node).elements;
        std::shared_ptr<Element> previous;
        if (elements.empty())
            elements.push_back(std::move(element));
        else
            previous = std::exchange(elements.front(), std::move(element));
        PostSync();
        return previous;
    }
    const auto parked = parked_.find(name);
    if (parked != parked_.end())
        return std::exchange(parked->second, std::move(element));
    return element;
}

void ElementChainManager::SetChainOrder(const std::vector<String>& listed)
{
    // The order comes from saved state: a name listed twice would join the path back onto itself.
    std::vector<String> names;
    names.reserve(listed.size());
    for (const String& name : listed) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }

    for (const String& name : names) {
        if (uiChain_->HasNode(name))
            continue;
        const auto parked = parked_.find(name);
        if (parked == parked_.end())
            continue;
        std::shared_ptr<Element> element = std::move(parked->second);
        parked_.erase(parked);
        AddElement(std::move(element), name);
    }

    std::vector<NodeRef> unlisted;
    for (const NodeRef node : uiChain_->GetProcessingOrder()) {
        if (std::find(names.begin(), names.end(), uiChain_->GetNode(node).name) == names.end())
            unlisted.push_back(node);
    }
    for (const NodeRef node : unlisted)
        RemoveNode(node);
    if (!unlisted.empty())
        nodesRemoved_.Emit();

    uiChain_->ClearAllEdges();
    bool rebuilt = false;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        rebuilt = uiChain_->Connect(names[i], names[i + 1]) || rebuilt;
    // Without a single edge the order and positions would still be those of the cleared edges,
    // while every copy (the running chain among them) sorts afresh: the saved order and the
    // editor's layout would then disagree with what runs.
    if (!rebuilt)
        uiChain_->Rebuild();
    orderChanged_.Emit();
}

std::vector<String> ElementChainManager::GetElementNamesInOrder() const
{
    const ElementChain::NodePositions& positions = uiChain_->GetNodePositions();
    const ElementChain::Graph& graph = uiChain_->GetGraph();
    std::vector<String> names;
    for (int depth = 0; depth < static_cast<int>(positions.size()); ++depth) {
        // The position map is ordered by id, so walking it lists one depth by id.
        for (const auto& [id, position] : positions) {
            if (position.depth != depth)
                continue;
            for (const NodeRef node : boost::make_iterator_range(boost::vertices(graph))) {
                if (graph[node].id == id) {
                    names.push_back(graph[node].name);
                    break;
                }
            }
        }
    }
    return names;
}

// ---- Element ----

void ElementChainManager::DispatchParamChanges()
{
    const ElementChain& chain = AudioChainForUI();
    for (const NodeRef node : chain.GetProcessingOrder()) {
        for (const auto& element : chain.GetNode(node).elements) {
            if (element != nullptr)
                element->DispatchParamChanges();
        }
    }
    for (const auto& [name, element] : parked_) {
        if (element != nullptr)
            element->DispatchParamChanges();
    }
}

std::vector<String> ElementChainManager::UINamesInOrder() const
{
    std::vector<String> names;
    for (const NodeRef node : uiChain_->GetProcessingOrder())
        names.push_back(uiChain_->GetNode(node).name);
    return names;
}

unsigned ElementChainManager::RecordSize(const std::vector<String>& names)
{
    return static_cast<unsigned>(ChainRecord::Size(Unlabelled(names), ChainRecord::Layout::Names));
}

void ElementChainManager::WriteRecord(const std::vector<String>& names, std::span<uint8_t> buffer)
{
    ChainRecord::Write(Unlabelled(names), ChainRecord::Layout::Names, buffer);
}

unsigned ElementChainManager::GetExtraBytesSize()
{
    return RecordSize(UINamesInOrder());
}

unsigned ElementChainManager::GetDefaultExtraBytesSize()
{
    return RecordSize(defaultOrder_);
}

void ElementChainManager::WriteDefaultExtraBytes(std::span<uint8_t> buffer)
{
    if (buffer.size() != GetDefaultExtraBytesSize())
        return;
    WriteRecord(defaultOrder_, buffer);
}

void ElementChainManager::WriteExtraBytes(std::span<uint8_t> buffer)
{
    const std::vector<String> names = UINamesInOrder();
    if (buffer.size() != RecordSize(names))
        return;
    WriteRecord(names, buffer);
}

void ElementChainManager::ReadExtraBytes(std::span<const uint8_t> buffer)
{
    try {
        if (buffer.size() == 1) {
            SetChainOrder({});
            return;
        }
        chainRecord_.Emit(buffer);
        SetChainOrder(ParseChainOrder(buffer));
    } catch (const boost::not_a_dag&) {
        // The chain refuses any edge that would close a cycle and stays as it was before that
        // edge, so a stored order that still meets one restores what it can rather than failing
        // the whole state.
    }
    PostSync();
}

std::vector<String> ElementChainManager::ParseChainOrder(std::span<const uint8_t> bytes) const
{
    std::vector<String> names;
    for (ChainRecord::Entry& entry : ChainRecord::Parse(bytes, ChainRecord::Layout::Names))
        names.push_back(std::move(entry.name));
    return names;
}

const ElementChain::NodePositions& ElementChainManager::GetNodePositions(unsigned side) const
{
    return side == kDSPSide ? AudioChainForUI().GetNodePositions() : uiChain_->GetNodePositions();
}

unsigned ElementChainManager::DoGetLatency(int mode)
{
    if (!sumLatencies_)
        return 0;
    const ElementChain& chain = mode == 1 ? *uiChain_ : AudioChainForUI();
    unsigned latency = 0;
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(chain.GetGraph()))) {
        for (const auto& element : chain.GetNode(node).elements) {
            if (element != nullptr)
                latency += element->GetLatency(mode);
        }
    }
    return latency;
}

unsigned ElementChainManager::DoGetMaxLatency()
{
    if (!sumLatencies_)
        return 0;
    unsigned latency = 0;
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(uiChain_->GetGraph()))) {
        for (const auto& element : uiChain_->GetNode(node).elements) {
            if (element != nullptr)
                latency += element->GetMaxLatency();
        }
    }
    return latency;
}

void ElementChainManager::OnReset()
{
    const ElementChain& chain = *audioChain_;
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(chain.GetGraph()))) {
        for (const auto& element : chain.GetNode(node).elements) {
            if (element == nullptr ||
                std::find(resetScratch_.begin(), resetScratch_.end(), element) != resetScratch_.end())
                continue;
            // The synchronisation sized the scratch for this chain; the guard only keeps a
            // broken promise from sending the processing thread to the heap.
            if (resetScratch_.size() == resetScratch_.capacity())
                break;
            resetScratch_.push_back(element);
        }
    }
    for (const auto& element : resetScratch_)
        element->Reset();
    resetScratch_.clear();
}

void ElementChainManager::ProcessInPlace(unsigned frames, float* const* channels)
{
    processor_->RunChain(*audioChain_, frames, channels);
}

void ElementChainManager::OnSetup()
{
    processor_->Prepare(GetChannelConfig());
}

void ElementChainManager::OnCommandsDrained()
{
    for (const NodeRef node : uiChain_->GetProcessingOrder()) {
        for (const auto& element : uiChain_->GetNode(node).elements) {
            if (element != nullptr)
                element->DrainCommands();
        }
    }
}

void ElementChainManager::SwapAudioChain(std::unique_ptr<ElementChain>& chain,
                                         std::vector<std::shared_ptr<Element>>& scratch)
{
    audioChain_.swap(chain);
    resetScratch_.swap(scratch);
    audioChainView_.store(audioChain_.get(), std::memory_order_release);
}

}  // namespace DSP
