#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The graph library's exception header uses the config macros without including them.
#include <boost/config.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/exception.hpp>
#include <boost/graph/properties.hpp>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"

namespace DSP {

class Element;

// The directed acyclic graph of processing nodes that a chain manager runs block by block: an
// edge from A to B means that A's output feeds B. Beside the graph the chain keeps the order in
// which the nodes run (a topological order) and a grid position (depth, lane) for every node,
// both rebuilt after every structural change. The chain does no locking: its owner keeps one
// chain for editing and hands copies of it to the processing side. Every operation here but the
// read-only getters allocates and belongs to the editing side; the processing thread only reads
// a chain's graph and order and writes its nodes' buffer fields (ElementChainProcessor).
class ElementChain {
public:
    struct NodePosition {
        std::optional<int> depth;
        std::optional<int> lane;

        bool operator==(const NodePosition&) const = default;
    };
    // By node id.
    using NodePositions = std::map<int, NodePosition>;

    struct Node {
        String name;
        // Run in vector order; shared with every copy of the chain, never copied.
        std::vector<std::shared_ptr<Element>> elements;
        // Stable for the node's life and kept by copies.
        int id = 0;
        // The channel-pointer array the processor handed to this node in the running block;
        // null between blocks.
        float* const* currentBuffer = nullptr;
        // Position in the node list, renumbered from 0 by every rebuild.
        int index = 0;
        // Scratch of the topological sort.
        boost::default_color_type colour = boost::white_color;
    };

    // Nodes, each node's out- and in-edges and the edge list all keep insertion order; parallel
    // edges are allowed.
    using Graph = boost::adjacency_list<boost::listS, boost::listS, boost::bidirectionalS, Node, boost::no_property,
                                        boost::no_property, boost::listS>;
    using NodeRef = Graph::vertex_descriptor;
    using ProcessingOrder = std::vector<NodeRef>;

    // An empty chain. The branch limit bounds the lane search of the node positions.
    explicit ElementChain(int branchLimit);
    // The same nodes (names, shared elements, ids), edges, id counter and processing order; the
    // copy starts with no slots on its change signal and no node holding a buffer.
    ElementChain(const ElementChain& other);
    ElementChain& operator=(const ElementChain&) = delete;
    virtual ~ElementChain();

    // Appends a node named `name`, or after its first element when `name` is empty, and feeds it
    // from the first earlier node that feeds nothing, so that nodes added one after another form
    // a serial path in the order of addition.
    NodeRef AddNode(std::vector<std::shared_ptr<Element>> elements, const String& name);
    // Adds an edge from the first node named `from` to the first named `to`; false, with nothing
    // changed, when either name is missing. An edge that would close a cycle is refused: the
    // chain is left exactly as it was and boost::not_a_dag ("The graph must be a DAG.") is
    // thrown, so that a caller restoring a stored order can report it and go on.
    bool Connect(const String& from, const String& to);
    // Connect between two nodes of this chain, for callers that hold the nodes themselves (names
    // need not be unique). Refuses a cycle in the same way.
    void ConnectNodes(NodeRef from, NodeRef to);
    bool HasNode(const String& name) const;
    std::optional<NodeRef> FindNode(const String& name) const;

    // Removes every edge into and out of the node. No rebuild: the order stays valid (removing
    // edges never breaks a topological order) but the positions are those of before.
    void ClearNodeEdges(NodeRef node);
    // ClearNodeEdges for every node; no rebuild and no signal.
    void ClearAllEdges();
    // Clears the node's edges and rebuilds; the node stays in the chain.
    void DetachNode(NodeRef node);
    // Takes the node out of the chain (with its edges) and destroys it, then rebuilds.
    void RemoveNode(NodeRef node);

    // Recomputes the processing order, the node indices and the positions, then emits the change
    // signal. Throws boost::not_a_dag on a cycle, leaving all three as they were.
    void Rebuild();

    virtual const NodePositions& GetNodePositions() const { return positions_; }

    Graph& GetGraph() { return graph_; }
    const Graph& GetGraph() const { return graph_; }
    Node& GetNode(NodeRef node) { return graph_[node]; }
    const Node& GetNode(NodeRef node) const { return graph_[node]; }
    std::size_t GetNumNodes() const { return boost::num_vertices(graph_); }
    const ProcessingOrder& GetProcessingOrder() const { return order_; }
    // True when the nodes form one path (one source, every node feeding at most one other over one
    // edge), so that a block can run through them in place. Decided by every rebuild; an edit that
    // does not rebuild makes it false until the next one.
    bool IsSerialPath() const { return serialPath_; }
    int GetBranchLimit() const { return branchLimit_; }
    int GetNextNodeId() const { return nextNodeId_; }
    Signal<>& GetChangedSignal() { return changed_; }

private:
    // The topological order into a fresh vector; touches nothing but the nodes' colours.
    ProcessingOrder Sort();
    // Takes a sorted order and recomputes indices and positions from it; then signals.
    void Apply(ProcessingOrder order);
    int FindFreeLane(int depth) const;
    bool IsOccupied(int depth, int lane) const;

    const int branchLimit_;
    int nextNodeId_ = 0;
    Graph graph_;
    ProcessingOrder order_;
    bool serialPath_ = false;
    NodePositions positions_;
    Signal<> changed_;
};

}  // namespace DSP
