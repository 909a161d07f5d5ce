/*
 * Checks how ElementChain turns added nodes and connected edges into a processing order, grid
 * positions, ids and change signals. Order, Edges and Positions translate the graph into node
 * names, so a test can compare a whole shape with literals. Shape swaps the automatic serial edges
 * for given ones and then rebuilds, because clearing edges leaves the derived data as it was. The
 * sequence of AddNode and Connect calls is part of the input: it decides which of several valid
 * orders and lanes comes out. Later tests edit an existing chain, for example by closing a cycle,
 * removing a node or copying it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dsp/chain/ElementChain.h"
#include "tests/support/TestElementHost.h"

namespace DSP {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in namespace DSP;
// in the unnamed namespace below it would not be picked up for failure messages. A coordinate
// without a value prints as a dash, so depth 1 without a lane reads "(1, -)".
void PrintTo(const ElementChain::NodePosition& position, std::ostream* out)
{
    *out << "(" << (position.depth ? std::to_string(*position.depth) : "-") << ", "
         << (position.lane ? std::to_string(*position.lane) : "-") << ")";
}

}  // namespace DSP

namespace {

using DSP::ElementChain;
using Position = ElementChain::NodePosition;

// Holds names instead of graph descriptors so that expectations can be written as literals. Two
// parallel edges compare equal, and so do edges between different nodes that share names.
struct Edge {
    std::string from;
    std::string to;
    // Needed by EXPECT_EQ on whole edge vectors, which compares element by element and therefore
    // also checks the sequence.
    bool operator==(const Edge&) const = default;
};

// Reads the stored order without rebuilding. After ClearAllEdges it still reports the order of the
// last rebuild, which one test below relies on.
std::vector<std::string> Order(const ElementChain& chain)
{
    std::vector<std::string> names;
    for (const auto node : chain.GetProcessingOrder())
        names.emplace_back(chain.GetNode(node).name.CString());
    return names;
}

// In the graph's edge-list order.
std::vector<Edge> Edges(const ElementChain& chain)
{
    std::vector<Edge> edges;
    const auto& graph = chain.GetGraph();
    // boost::edges returns a pair of iterators; the range wrapper makes it usable in a range-based
    // for.
    for (const auto edge : boost::make_iterator_range(boost::edges(graph))) {
        edges.push_back(
            {graph[boost::source(edge, graph)].name.CString(), graph[boost::target(edge, graph)].name.CString()});
    }
    return edges;
}

// Positions by node name, for the nodes in node-list order.
std::vector<std::pair<std::string, Position>> Positions(const ElementChain& chain)
{
    std::vector<std::pair<std::string, Position>> positions;
    const auto& graph = chain.GetGraph();
    for (const auto node : boost::make_iterator_range(boost::vertices(graph))) {
        // Positions are keyed by node id, not by descriptor. A node without an entry yields a
        // default Position, so it shows up as a mismatch and does not end the test run with a bad
        // dereference.
        const auto found = chain.GetNodePositions().find(graph[node].id);
        positions.emplace_back(graph[node].name.CString(),
                               found == chain.GetNodePositions().end() ? Position{} : found->second);
    }
    return positions;
}

Position At(int depth, int lane)
{
    return Position{depth, lane};
}

// Nodes added in the given order, their automatic serial edges replaced by the given ones.
void Shape(ElementChain& chain, const std::vector<std::string>& nodes, const std::vector<Edge>& edges)
{
    for (const auto& name : nodes)
        chain.AddNode({}, name.c_str());
    // AddNode has linked the nodes serially by now, and those edges must go before the wanted ones
    // are connected or they would mix with them.
    chain.ClearAllEdges();
    // The sequence of the edges matters, because a successor connected later runs earlier. A
    // failed ASSERT_TRUE returns from this helper only, so the calling test goes on with a partial
    // graph.
    for (const auto& edge : edges)
        ASSERT_TRUE(chain.Connect(edge.from.c_str(), edge.to.c_str()));
    // Required when the edge list is empty: nothing else would recompute after ClearAllEdges, and
    // three unconnected nodes would still report the serial order A, B, C.
    chain.Rebuild();
}

// Each addition is fed by the first node without an out-edge. B is fed by A; when C arrives, A
// already feeds B, so C is fed by B. Depth then counts along the path while the lane stays 0.
TEST(ElementChainTest, AddedNodesFormASerialPathInOrderOfAddition)
{
    ElementChain chain(1);
    chain.AddNode({}, "A");
    chain.AddNode({}, "B");
    chain.AddNode({}, "C");

    EXPECT_EQ(Edges(chain), (std::vector<Edge>{{"A", "B"}, {"B", "C"}}));
    EXPECT_EQ(Order(chain), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Positions(chain),
              (std::vector<std::pair<std::string, Position>>{{"A", At(0, 0)}, {"B", At(1, 0)}, {"C", At(2, 0)}}));
    std::vector<int> ids;
    for (const auto node : boost::make_iterator_range(boost::vertices(chain.GetGraph())))
        ids.push_back(chain.GetNode(node).id);
    // Ids count up from 0 per chain, so three additions use 0, 1 and 2 and the next one will get
    // 3.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(chain.GetNextNodeId(), 3);
}

TEST(ElementChainTest, AddingFeedsTheNewNodeFromTheFirstNodeThatFeedsNothing)
{
    // A -> B and C on its own: the first node without an out-edge in node-list order is B.
    ElementChain chain(1);
    Shape(chain, {"A", "B", "C"}, {{"A", "B"}});
    chain.AddNode({}, "D");
    // C also feeds nothing but comes after B in the node list, so it stays unconnected. Adding to
    // a custom shape does not simply append to the node added last.
    EXPECT_EQ(Edges(chain), (std::vector<Edge>{{"A", "B"}, {"B", "D"}}));
}

// Depth is one more than that of the deepest predecessor, and 0 for a source. Nodes of equal depth
// take lanes in processing order, so for three independent nodes C runs first and gets lane 0, B
// gets 1 and A gets 2.
TEST(ElementChainTest, OrderAndPositionsFollowTheShapeOfTheGraph)
{
    struct Case {
        const char* what;
        // Highest lane that one node has to itself. With limit 0, C takes lane 0, while B and A
        // would take 1 and 2 and both end up in lane 1, so positions need not be unique.
        int branchLimit;
        std::vector<std::string> nodes;
        std::vector<Edge> edges;
        std::vector<std::string> order;
        std::vector<std::pair<std::string, Position>> positions;
    };
    // In the uneven case D is fed by A at depth 0 and by C at depth 2, so it lands at depth 3. In
    // the join case both predecessors are at depth 1, and Z takes depth 2, where lane 0 is free.
    const Case cases[] = {
        {"independent nodes run in reverse order of addition",
         1,
         {"A", "B", "C"},
         {},
         {"C", "B", "A"},
         {{"A", At(0, 2)}, {"B", At(0, 1)}, {"C", At(0, 0)}}},
        {"lanes past the branch limit all take limit + 1",
         0,
         {"A", "B", "C"},
         {},
         {"C", "B", "A"},
         {{"A", At(0, 1)}, {"B", At(0, 1)}, {"C", At(0, 0)}}},
        {"the successor connected later runs earlier",
         1,
         {"A", "X", "Y"},
         {{"A", "X"}, {"A", "Y"}},
         {"A", "Y", "X"},
         {{"A", At(0, 0)}, {"X", At(1, 1)}, {"Y", At(1, 0)}}},
        {"a join sits below its deepest predecessor in the smallest free lane",
         1,
         {"A", "X", "Y", "Z"},
         {{"A", "X"}, {"A", "Y"}, {"X", "Z"}, {"Y", "Z"}},
         {"A", "Y", "X", "Z"},
         {{"A", At(0, 0)}, {"X", At(1, 1)}, {"Y", At(1, 0)}, {"Z", At(2, 0)}}},
        {"uneven branches join one below the longer",
         1,
         {"A", "B", "C", "D"},
         {{"A", "B"}, {"B", "C"}, {"A", "D"}, {"C", "D"}},
         {"A", "B", "C", "D"},
         {{"A", At(0, 0)}, {"B", At(1, 0)}, {"C", At(2, 0)}, {"D", At(3, 0)}}},
        {"a node precedes everything reachable from it, even when added last",
         1,
         {"B", "C", "A"},
         {{"A", "B"}, {"B", "C"}},
         {"A", "B", "C"},
         {{"B", At(1, 0)}, {"C", At(2, 0)}, {"A", At(0, 0)}}},
        {"two sources feeding one node",
         1,
         {"A", "B", "C"},
         {{"A", "C"}, {"B", "C"}},
         {"B", "A", "C"},
         {{"A", At(0, 1)}, {"B", At(0, 0)}, {"C", At(1, 0)}}},
    };
    for (const Case& c : cases) {
        // The order and position checks are shared by all rows, so the trace is what tells which
        // row failed.
        SCOPED_TRACE(c.what);
        ElementChain chain(c.branchLimit);
        Shape(chain, c.nodes, c.edges);
        EXPECT_EQ(Order(chain), c.order);
        EXPECT_EQ(Positions(chain), c.positions);
    }
}

TEST(ElementChainTest, IndicesFollowTheNodeList)
{
    ElementChain chain(1);
    // These edges run against the order of addition, giving the processing order C, B, A. The
    // indices still count 0, 1, 2 for A, B, C, which shows that they are not processing ranks.
    Shape(chain, {"A", "B", "C"}, {{"C", "B"}, {"B", "A"}});
    std::vector<int> indices;
    for (const auto node : boost::make_iterator_range(boost::vertices(chain.GetGraph())))
        indices.push_back(chain.GetNode(node).index);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
}

TEST(ElementChainTest, ANodeWithoutANameTakesItsFirstElementsName)
{
    // Declared before the elements, which receive its address, so that it is destroyed after them.
    DSPTest::TestHost host;
    auto gain = std::make_shared<DSPTest::PlainElement>(&host, "Gain");
    auto meter = std::make_shared<DSPTest::PlainElement>(&host, "Meter");
    ElementChain chain(1);
    struct Case {
        std::vector<std::shared_ptr<DSP::Element>> elements;
        String name;
        std::string expected;
    };
    // A given name wins over the element's own. An empty list and a list starting with a null
    // pointer both leave the name empty, so the first element must be checked before its name is
    // read.
    const Case cases[] = {
        {{gain, meter}, "", "Gain"}, {{gain}, String(), "Gain"}, {{gain}, "Input", "Input"}, {{}, "", ""},
        {{nullptr}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto node = chain.AddNode(c.elements, c.name);
        EXPECT_EQ(std::string(chain.GetNode(node).name.CString()), c.expected);
        EXPECT_EQ(chain.GetNode(node).elements, c.elements);
    }
}

// Connect reports a cycle by throwing, unlike an unknown name, for which it returns false. By the
// time the exception arrives, the graph, the derived order and the positions must match their
// state before the call.
TEST(ElementChainTest, AnEdgeThatClosesACycleIsRefusedAndLeavesTheChainAsItWas)
{
    struct Case {
        const char* what;
        std::vector<Edge> edges;
        Edge closing;
    };
    const Case cases[] = {
        {"back to the start", {{"A", "B"}}, {"B", "A"}},
        {"a node to itself", {{"A", "B"}}, {"A", "A"}},
        {"around a longer path", {{"A", "B"}, {"B", "C"}}, {"C", "A"}},
        {"through one branch of two", {{"A", "B"}, {"A", "C"}, {"C", "D"}}, {"D", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementChain chain(1);
        Shape(chain, {"A", "B", "C", "D"}, c.edges);
        // Taken before the refused call, so the later comparison covers the chain's own earlier
        // result and not a hand-written one.
        const auto order = Order(chain);
        const auto positions = Positions(chain);
        int changes = 0;
        Trackable tracker;
        chain.GetChangedSignal().Connect(tracker, [&] { ++changes; });

        try {
            chain.Connect(c.closing.from.c_str(), c.closing.to.c_str());
            // Reached only when Connect returns normally. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "the cycle was accepted";
        } catch (const boost::not_a_dag& error) {
            EXPECT_STREQ(error.what(), "The graph must be a DAG.");
        }
        // Compared in edge-list order, so the rollback has to take out exactly the closing edge
        // and leave the others in place.
        EXPECT_EQ(Edges(chain), c.edges);
        EXPECT_EQ(Order(chain), order);
        EXPECT_EQ(Positions(chain), positions);
        EXPECT_EQ(changes, 0);

        // Still a working chain: the next edit rebuilds normally.
        chain.AddNode({}, "E");
        // Four nodes plus E. A closing edge left behind in the graph would make the rebuild inside
        // AddNode fail here.
        EXPECT_EQ(Order(chain).size(), 5u);
    }
}

TEST(ElementChainTest, ConnectingAMissingNameChangesNothing)
{
    ElementChain chain(1);
    chain.AddNode({}, "A");
    chain.AddNode({}, "B");
    int changes = 0;
    Trackable tracker;
    // Connected after the two additions, so the counter starts at 0 and can only reflect the
    // Connect calls below.
    chain.GetChangedSignal().Connect(tracker, [&] { ++changes; });

    // Either end may be the missing one, an empty name matches no node here, and names are
    // case-sensitive: "a" does not find "A".
    const std::pair<const char*, const char*> cases[] = {{"A", "Z"}, {"Z", "A"}, {"", "B"}, {"a", "B"}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        EXPECT_FALSE(chain.Connect(from, to));
    }
    EXPECT_EQ(Edges(chain), (std::vector<Edge>{{"A", "B"}}));
    EXPECT_EQ(changes, 0);
}

// Adding B already created one edge from A, and the explicit Connect adds a second. B must still
// appear once in the order, although it is now reached twice.
TEST(ElementChainTest, ParallelEdgesAreKept)
{
    ElementChain chain(1);
    chain.AddNode({}, "A");
    chain.AddNode({}, "B");
    EXPECT_TRUE(chain.Connect("A", "B"));
    EXPECT_EQ(Edges(chain), (std::vector<Edge>{{"A", "B"}, {"A", "B"}}));
    EXPECT_EQ(Order(chain), (std::vector<std::string>{"A", "B"}));
}

TEST(ElementChainTest, ConnectUsesTheFirstNodeOfAName)
{
    ElementChain chain(1);
    Shape(chain, {"A", "B", "B"}, {});
    EXPECT_TRUE(chain.Connect("A", "B"));
    const auto& graph = chain.GetGraph();
    const auto first = *boost::vertices(graph).first;
    const auto edge = *boost::edges(graph).first;
    // The ids are 0 for A and 1 and 2 for the two nodes named B, so a target id of first + 1
    // identifies the earlier B, which the names alone could not.
    EXPECT_EQ(graph[boost::target(edge, graph)].id, graph[first].id + 1);
}

TEST(ElementChainTest, RemovingTheMiddleNodeAfterBridgingItLeavesTheOuterPair)
{
    // How the chain manager takes B out of A -> B -> C: bridge, detach, remove.
    ElementChain chain(1);
    chain.AddNode({}, "A");
    const auto b = chain.AddNode({}, "B");
    chain.AddNode({}, "C");
    // Bridging comes first, while the descriptor of B is still in use. At this point the edges are
    // A to B, B to C and A to C, and detaching B leaves just the last.
    ASSERT_TRUE(chain.Connect("A", "C"));
    chain.DetachNode(b);
    EXPECT_TRUE(chain.HasNode("B"));
    EXPECT_EQ(Edges(chain), (std::vector<Edge>{{"A", "C"}}));

    chain.RemoveNode(b);
    EXPECT_FALSE(chain.HasNode("B"));
    EXPECT_EQ(Edges(chain), (std::vector<Edge>{{"A", "C"}}));
    EXPECT_EQ(Order(chain), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Positions(chain), (std::vector<std::pair<std::string, Position>>{{"A", At(0, 0)}, {"C", At(1, 0)}}));
    // Positions walks the graph's nodes and would not notice a leftover entry for B in the
    // position map, so the size is checked separately.
    EXPECT_EQ(chain.GetNodePositions().size(), 2u);
}

TEST(ElementChainTest, RemovingANodeWithoutBridgingSplitsThePath)
{
    ElementChain chain(1);
    chain.AddNode({}, "A");
    const auto b = chain.AddNode({}, "B");
    chain.AddNode({}, "C");
    chain.RemoveNode(b);
    EXPECT_TRUE(Edges(chain).empty());
    // With both edges gone, A and C are independent and run in reverse order of addition.
    EXPECT_EQ(Order(chain), (std::vector<std::string>{"C", "A"}));
    // Ids are not reused.
    EXPECT_EQ(chain.GetNode(chain.AddNode({}, "D")).id, 3);
}

// ClearAllEdges changes the graph but neither rebuilds nor signals. Callers can therefore clear
// and reconnect without listeners seeing the state in between, but must rebuild if they connect
// nothing.
TEST(ElementChainTest, ClearingEdgesKeepsOrderAndPositionsUntilTheNextRebuild)
{
    ElementChain chain(1);
    chain.AddNode({}, "A");
    chain.AddNode({}, "B");
    int changes = 0;
    Trackable tracker;
    chain.GetChangedSignal().Connect(tracker, [&] { ++changes; });

    chain.ClearAllEdges();
    EXPECT_TRUE(Edges(chain).empty());
    EXPECT_EQ(Order(chain), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Positions(chain), (std::vector<std::pair<std::string, Position>>{{"A", At(0, 0)}, {"B", At(1, 0)}}));
    EXPECT_EQ(changes, 0);

    chain.Rebuild();
    // Without the edge the two nodes are independent, so the order flips from A, B to B, A.
    EXPECT_EQ(Order(chain), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(changes, 1);
}

TEST(ElementChainTest, EveryStructuralChangeSignalsOnce)
{
    ElementChain chain(1);
    int changes = 0;
    Trackable tracker;
    chain.GetChangedSignal().Connect(tracker, [&] { ++changes; });

    chain.AddNode({}, "A");
    EXPECT_EQ(changes, 1);
    const auto b = chain.AddNode({}, "B");
    EXPECT_EQ(changes, 2);
    chain.Connect("A", "B");
    EXPECT_EQ(changes, 3);
    // Drops the edges silently, like ClearAllEdges. DetachNode below still signals, although B has
    // no edges left by then.
    chain.ClearNodeEdges(b);
    EXPECT_EQ(changes, 3);
    chain.DetachNode(b);
    EXPECT_EQ(changes, 4);
    chain.RemoveNode(b);
    EXPECT_EQ(changes, 5);
}

// The source is built with a gap in its ids: A has 0, "Gone" had 1, "BC" has 2 and C has 3. A copy
// that renumbered its nodes would give 0, 1, 2 and be caught.
TEST(ElementChainTest, ACopySharesElementsAndKeepsIdsEdgesAndOrder)
{
    DSPTest::TestHost host;
    auto a = std::make_shared<DSPTest::PlainElement>(&host, "A");
    auto b = std::make_shared<DSPTest::PlainElement>(&host, "B");
    auto c = std::make_shared<DSPTest::PlainElement>(&host, "C");
    ElementChain source(1);
    source.AddNode({a}, "");
    const auto removed = source.AddNode({}, "Gone");
    source.AddNode({b, c}, "BC");
    source.RemoveNode(removed);
    source.AddNode({c}, "");
    source.ClearAllEdges();
    // Connected in a sequence that differs from the node order, so the copy has to reproduce the
    // edge list itself and not just the same set of edges.
    source.Connect("A", "C");
    source.Connect("A", "BC");
    source.Connect("BC", "C");
    int sourceChanges = 0;
    Trackable tracker;
    source.GetChangedSignal().Connect(tracker, [&] { ++sourceChanges; });

    const ElementChain copy(source);
    EXPECT_EQ(sourceChanges, 0);
    EXPECT_EQ(copy.GetBranchLimit(), 1);
    EXPECT_EQ(copy.GetNextNodeId(), source.GetNextNodeId());
    EXPECT_EQ(Edges(copy), Edges(source));
    EXPECT_EQ(Order(copy), Order(source));
    EXPECT_EQ(copy.GetNodePositions(), source.GetNodePositions());
    ASSERT_EQ(copy.GetNumNodes(), source.GetNumNodes());
    // Walks the source in step with the copy. The fatal size check above keeps this iterator from
    // running past the end.
    auto theirs = boost::vertices(source.GetGraph()).first;
    for (const auto node : boost::make_iterator_range(boost::vertices(copy.GetGraph()))) {
        const auto& mine = copy.GetNode(node);
        const auto& original = source.GetNode(*theirs++);
        EXPECT_EQ(mine.name, original.name);
        EXPECT_EQ(mine.id, original.id);
        EXPECT_EQ(mine.index, original.index);
        EXPECT_EQ(mine.elements, original.elements);  // the same objects, not copies
    }

    // Independent graphs from here on.
    ElementChain edited(source);
    edited.AddNode({}, "D");
    EXPECT_EQ(source.GetNumNodes(), 3u);
    EXPECT_FALSE(source.HasNode("D"));
}

}  // namespace
