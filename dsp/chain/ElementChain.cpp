#include "dsp/chain/ElementChain.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include <boost/graph/topological_sort.hpp>

#include "dsp/framework/Element.h"

namespace DSP {

ElementChain::ElementChain(int branchLimit) : branchLimit_(branchLimit)
{
}

ElementChain::ElementChain(const ElementChain& other) : branchLimit_(other.branchLimit_), nextNodeId_(other.nextNodeId_)
{
    // Counterparts are found by descriptor rather than by the source's indices, so that a source
    // whose indices are stale (edited through its graph without a rebuild) still copies exactly.
    std::unordered_map<NodeRef, NodeRef> counterpart;
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(other.graph_))) {
        const NodeRef added = boost::add_vertex(graph_);
        graph_[added] = other.graph_[node];
        graph_[added].currentBuffer = nullptr;
        counterpart.emplace(node, added);
    }
    for (const auto edge : boost::make_iterator_range(boost::edges(other.graph_))) {
        boost::add_edge(counterpart.at(boost::source(edge, other.graph_)),
                        counterpart.at(boost::target(edge, other.graph_)), graph_);
    }
    Rebuild();
}

ElementChain::~ElementChain() = default;

ElementChain::NodeRef ElementChain::AddNode(std::vector<std::shared_ptr<Element>> elements, const String& name)
{
    Node node;
    if (!name.IsEmpty())
        node.name = name;
    else if (!elements.empty() && elements.front() != nullptr)
        node.name = elements.front()->GetName();
    node.elements = std::move(elements);
    node.id = nextNodeId_;
    // Modular, so that the counter runs on through the negative ids and back to 0.
    nextNodeId_ = static_cast<int>(static_cast<unsigned>(nextNodeId_) + 1u);

    const NodeRef added = boost::add_vertex(graph_);
    graph_[added] = std::move(node);
    for (const NodeRef candidate : boost::make_iterator_range(boost::vertices(graph_))) {
        if (candidate != added && boost::out_degree(candidate, graph_) == 0) {
            // The new node has no edges yet, so this edge cannot close a cycle.
            boost::add_edge(candidate, added, graph_);
            break;
        }
    }
    Rebuild();
    return added;
}

std::optional<ElementChain::NodeRef> ElementChain::FindNode(const String& name) const
{
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(graph_))) {
        if (graph_[node].name == name)
            return node;
    }
    return std::nullopt;
}

bool ElementChain::HasNode(const String& name) const
{
    return FindNode(name).has_value();
}

bool ElementChain::Connect(const String& from, const String& to)
{
    const std::optional<NodeRef> source = FindNode(from);
    const std::optional<NodeRef> target = FindNode(to);
    if (!source || !target)
        return false;
    ConnectNodes(*source, *target);
    return true;
}

void ElementChain::ConnectNodes(NodeRef from, NodeRef to)
{
    const auto [edge, added] = boost::add_edge(from, to, graph_);
    static_cast<void>(added);
    ProcessingOrder order;
    try {
        order = Sort();
    } catch (...) {
        // The sort changes nothing but scratch colours, so taking the edge out again restores
        // the chain as it was before the call.
        boost::remove_edge(edge, graph_);
        throw;
    }
    Apply(std::move(order));
}

void ElementChain::ClearNodeEdges(NodeRef node)
{
    boost::clear_vertex(node, graph_);
    serialPath_ = false;
}

void ElementChain::ClearAllEdges()
{
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(graph_)))
        ClearNodeEdges(node);
}

void ElementChain::DetachNode(NodeRef node)
{
    ClearNodeEdges(node);
    Rebuild();
}

void ElementChain::RemoveNode(NodeRef node)
{
    boost::clear_vertex(node, graph_);
    boost::remove_vertex(node, graph_);
    // The order still names the removed node until it is rebuilt.
    Rebuild();
}

ElementChain::ProcessingOrder ElementChain::Sort()
{
    // The sort reports nodes as they finish, so the reversed report is the order in which a node
    // precedes everything reachable from it; among independent nodes the later one runs first.
    ProcessingOrder finished;
    finished.reserve(GetNumNodes());
    boost::topological_sort(graph_, std::back_inserter(finished), boost::color_map(boost::get(&Node::colour, graph_)));
    std::reverse(finished.begin(), finished.end());
    return finished;
}

bool ElementChain::IsOccupied(int depth, int lane) const
{
    return std::any_of(positions_.begin(), positions_.end(),
                       [&](const auto& entry) { return entry.second.depth == depth && entry.second.lane == lane; });
}

int ElementChain::FindFreeLane(int depth) const
{
    for (int lane = 0; lane <= branchLimit_; ++lane) {
        if (!IsOccupied(depth, lane))
            return lane;
    }
    return branchLimit_ + 1;
}

void ElementChain::Rebuild()
{
    Apply(Sort());
}

void ElementChain::Apply(ProcessingOrder order)
{
    order_ = std::move(order);
    // A topological order in which only the first node has no input, every other has one and none
    // feeds more than one edge: n - 1 edges over n nodes with one source is a single path.
    serialPath_ = !order_.empty();
    for (std::size_t i = 0; i < order_.size() && serialPath_; ++i) {
        serialPath_ = boost::in_degree(order_[i], graph_) == (i == 0 ? 0u : 1u) &&
                      boost::out_degree(order_[i], graph_) == (i + 1 < order_.size() ? 1u : 0u);
    }

    int index = 0;
    for (const NodeRef node : boost::make_iterator_range(boost::vertices(graph_)))
        graph_[node].index = index++;

    positions_.clear();
    for (const NodeRef node : order_) {
        NodePosition position;
        if (boost::in_degree(node, graph_) == 0) {
            position.depth = 0;
            position.lane = FindFreeLane(0);
        } else {
            int deepest = 0;
            for (const auto edge : boost::make_iterator_range(boost::in_edges(node, graph_))) {
                const auto found = positions_.find(graph_[boost::source(edge, graph_)].id);
                if (found != positions_.end() && found->second.depth)
                    deepest = std::max(deepest, *found->second.depth);
            }
            const int depth = deepest + 1;
            // Staying in a predecessor's lane keeps serial paths straight in the editor.
            std::optional<int> lane;
            for (const auto edge : boost::make_iterator_range(boost::in_edges(node, graph_))) {
                const auto found = positions_.find(graph_[boost::source(edge, graph_)].id);
                if (found == positions_.end() || !found->second.lane)
                    continue;
                const int candidate = *found->second.lane;
                if ((!lane || candidate < *lane) && !IsOccupied(depth, candidate))
                    lane = candidate;
            }
            position.depth = depth;
            position.lane = lane ? *lane : FindFreeLane(depth);
        }
        positions_[graph_[node].id] = position;
    }
    changed_.Emit();
}

}  // namespace DSP
