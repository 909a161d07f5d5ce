#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace Registry {

// Orders names the way the registry compares them: bytes, with ASCII letters folded to lower case.
struct NameLess {
    using is_transparent = void;
    bool operator()(const std::string& a, const std::string& b) const;
};

// The registry's content in memory, with the semantics of Store but no persistence and no lock:
// the file store and the test fakes keep their content in one.
class Tree {
public:
    // The deepest key path a tree holds (names below the root), the target platform's own limit:
    // the settings use a few levels, and a deeper path in a file is damage, not settings.
    static constexpr std::size_t kMaxDepth = 512;

    // Copies, comparisons and destruction walk the tree with a list of their own, never by
    // recursion, so that no depth (even one a damaged file made) exhausts the stack.
    struct Node {
        Node() = default;
        Node(const Node& other);
        Node& operator=(const Node& other);
        Node(Node&&) = default;
        Node& operator=(Node&&) = default;
        ~Node();

        // Map keys are the names in the case they were created with.
        std::map<std::string, std::unique_ptr<Node>, NameLess> keys;
        std::map<std::string, Data, NameLess> values;
    };

    // The non-empty names of a key path, in order.
    static std::vector<std::string> SplitPath(const std::string& key);

    const Data* Find(const std::string& key, const std::string& name) const;
    // False, and nothing written, for a key path deeper than kMaxDepth.
    bool Write(const std::string& key, const std::string& name, const Data& data);
    bool DeleteValue(const std::string& key, const std::string& name);
    bool DeleteKey(const std::string& key);
    std::vector<std::string> SubkeyNames(const std::string& key) const;
    std::vector<std::string> ValueNames(const std::string& key) const;

    const Node* FindKey(const std::string& key) const;
    // Creates the key and every missing key above it; none for a path deeper than kMaxDepth.
    Node* CreateKey(const std::vector<std::string>& names);
    const Node& Root() const { return root_; }

    bool operator==(const Tree& other) const;

private:
    Node* FindKey(const std::vector<std::string>& names);

    Node root_;
};

}  // namespace Registry
