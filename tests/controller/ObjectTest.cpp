#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/Signal.h"

namespace {

using Log = std::vector<std::string>;

// An object that logs its destruction under its name.
class Node : public Object {
public:
    Node(const char* name, Log& log) : Object(name), log_(log) {}
    ~Node() override { log_.push_back(GetName().CString()); }

private:
    Log& log_;
};

TEST(ObjectTree, DeletingAParentDeletesItsChildrenDepthFirstInAdoptionOrder)
{
    Log log;
    auto* root = new Node("root", log);
    auto* a = new Node("a", log);
    auto* a1 = new Node("a1", log);
    auto* a2 = new Node("a2", log);
    auto* b = new Node("b", log);
    root->AdoptChild(a);
    a->AdoptChild(a1);
    a->AdoptChild(a2);
    root->AdoptChild(b);
    EXPECT_EQ(a1->GetParent(), a);
    EXPECT_TRUE(a1->IsOwned());

    delete root;
    EXPECT_EQ(log, (Log{"root", "a", "a1", "a2", "b"}));
}

TEST(ObjectTree, AChildDeletedFirstLeavesANullEntryThatItsParentSkips)
{
    Log log;
    auto parent = std::make_unique<Node>("parent", log);
    auto* first = new Node("first", log);
    auto* second = new Node("second", log);
    parent->AdoptChild(first);
    parent->AdoptChild(second);

    delete first;
    ASSERT_EQ(parent->GetChildren().size(), 2u);  // the array is not compacted
    EXPECT_EQ(parent->GetChildren()[0], nullptr);
    EXPECT_EQ(parent->GetChildren()[1], second);

    parent.reset();
    EXPECT_EQ(log, (Log{"first", "parent", "second"}));
}

TEST(ObjectTree, RefusedAdoptionsChangeNothing)
{
    // root -> mid -> leaf, and other -> adopted.
    Log log;
    Node root("root", log);
    Node other("other", log);
    auto* mid = new Node("mid", log);
    auto* leaf = new Node("leaf", log);
    auto* adopted = new Node("adopted", log);
    root.AdoptChild(mid);
    mid->AdoptChild(leaf);
    other.AdoptChild(adopted);

    struct Case {
        const char* name;
        Object* parent;
        Object* child;
    };
    const Case cases[] = {
        {"null", mid, nullptr},
        {"a child of another parent", mid, adopted},
        {"the same child twice", &root, mid},
        // Both would make an object delete itself from its own destructor.
        {"the object itself", leaf, leaf},
        {"an ancestor", leaf, &root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Object*> childrenBefore = c.parent->GetChildren();
        Object* const parentBefore = c.child != nullptr ? c.child->GetParent() : nullptr;
        c.parent->AdoptChild(c.child);
        EXPECT_EQ(c.parent->GetChildren(), childrenBefore);
        if (c.child != nullptr) {
            EXPECT_EQ(c.child->GetParent(), parentBefore);
        }
    }
    EXPECT_FALSE(root.IsOwned());
}

// The tracker outlives the derived parts and the children: slots tracked by the object are still
// called while those are destroyed, and never after the base part is gone.
TEST(ObjectLifetime, TrackedSlotsLiveUntilTheBasePartIsGone)
{
    struct Watched : Object {
        Signal<>& signal;
        explicit Watched(Signal<>& s) : Object("Watched"), signal(s) {}
        ~Watched() override { signal.Emit(); }
    };
    struct ChildEmitter : Object {
        Signal<>& signal;
        explicit ChildEmitter(Signal<>& s) : Object("Child"), signal(s) {}
        ~ChildEmitter() override { signal.Emit(); }
    };
    Signal<> signal;
    int calls = 0;
    auto* watched = new Watched(signal);
    watched->AdoptChild(new ChildEmitter(signal));
    signal.Connect(*watched, [&calls] { ++calls; });

    delete watched;
    EXPECT_EQ(calls, 2);  // once from the derived destructor, once from the child's
    signal.Emit();
    EXPECT_EQ(calls, 2);
}

// A reporter combines its bases as value reporters do: the destroyed signal fires before the
// Object part, so a slot tracked by the reporter itself is still called.
class Reporter : public Controller::KVCObject, public Object, public DestructorObserver {
public:
    Reporter() : Object("ValueReporter") {}
};

TEST(ObjectLifetime, DestroyedSignalFiresOnceBeforeTheObjectPart)
{
    auto reporter = std::make_unique<Reporter>();
    Trackable observer;
    Log log;
    reporter->GetDestroyedSignal().Connect(observer, [&] { log.push_back("observer"); });
    Reporter* raw = reporter.get();
    reporter->GetDestroyedSignal().Connect(*reporter, [&log, raw] {
        // The Object part still exists here: its name can still be read.
        log.push_back(std::string("self:") + raw->GetName().CString());
    });

    reporter.reset();
    EXPECT_EQ(log, (Log{"observer", "self:ValueReporter"}));
}

TEST(ObjectLifetime, ResettingTheTrackerEndsEveryConnectionSoFar)
{
    Log log;
    Node node("node", log);
    Signal<> signal;
    int before = 0;
    int after = 0;
    signal.Connect(node, [&] { ++before; });
    node.ResetTracking();
    signal.Connect(node, [&] { ++after; });
    signal.Emit();
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
}

}  // namespace
