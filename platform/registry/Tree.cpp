#include "platform/registry/Tree.h"

#include <algorithm>

namespace Registry {

namespace {

unsigned char Folded(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool SameNodes(const Tree::Node& a, const Tree::Node& b)
{
    std::vector<std::pair<const Tree::Node*, const Tree::Node*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->values.size() != y->values.size() || x->keys.size() != y->keys.size())
            return false;
        // Names are compared exactly: two trees that differ only in a name's case are different
        // files.
        if (!std::equal(x->values.begin(), x->values.end(), y->values.begin(),
                        [](const auto& p, const auto& q) { return p.first == q.first && p.second == q.second; })) {
            return false;
        }
        for (auto i = x->keys.begin(), j = y->keys.begin(); i != x->keys.end(); ++i, ++j) {
            if (i->first != j->first)
                return false;
            pending.emplace_back(i->second.get(), j->second.get());
        }
    }
    return true;
}

}  // namespace

bool NameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

Tree::Node::Node(const Node& other) : values(other.values)
{
    std::vector<std::pair<const Node*, Node*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& [name, child] : from->keys) {
            auto copy = std::make_unique<Node>();
            copy->values = child->values;
            pending.emplace_back(child.get(), copy.get());
            to->keys.emplace_hint(to->keys.end(), name, std::move(copy));
        }
    }
}

Tree::Node::~Node()
{
    // Children are taken out before they go, so each node dies with no sub-keys left.
    std::vector<std::unique_ptr<Node>> pending;
    for (auto& entry : keys)
        pending.push_back(std::move(entry.second));
    keys.clear();
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& entry : node->keys)
            pending.push_back(std::move(entry.second));
        node->keys.clear();
    }
}

Tree::Node& Tree::Node::operator=(const Node& other)
{
    if (this != &other) {
        Node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::vector<std::string> Tree::SplitPath(const std::string& key)
{
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start <= key.size()) {
        const auto end = std::min(key.find('\\', start), key.size());
        if (end > start)
            names.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

Tree::Node* Tree::FindKey(const std::vector<std::string>& names)
{
    Node* node = &root_;
    for (const auto& name : names) {
        const auto found = node->keys.find(name);
        if (found == node->keys.end())
            return nullptr;
        node = found->second.get();
    }
    return node;
}

const Tree::Node* Tree::FindKey(const std::string& key) const
{
    return const_cast<Tree*>(this)->FindKey(SplitPath(key));
}

Tree::Node* Tree::CreateKey(const std::vector<std::string>& names)
{
    if (names.size() > kMaxDepth)
        return nullptr;
    Node* node = &root_;
    for (const auto& name : names) {
        auto& child = node->keys[name];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    return node;
}

const Data* Tree::Find(const std::string& key, const std::string& name) const
{
    const Node* node = FindKey(key);
    if (!node)
        return nullptr;
    const auto found = node->values.find(name);
    return found == node->values.end() ? nullptr : &found->second;
}

bool Tree::Write(const std::string& key, const std::string& name, const Data& data)
{
    Node* node = CreateKey(SplitPath(key));
    if (node == nullptr)
        return false;
    // Replacing through the found entry keeps the name's first spelling, as the registry does.
    auto& values = node->values;
    const auto found = values.find(name);
    if (found != values.end()) {
        found->second = data;
    } else {
        values.emplace(name, data);
    }
    return true;
}

bool Tree::DeleteValue(const std::string& key, const std::string& name)
{
    Node* node = FindKey(SplitPath(key));
    return node != nullptr && node->values.erase(name) > 0;
}

bool Tree::DeleteKey(const std::string& key)
{
    auto names = SplitPath(key);
    if (names.empty())
        return false;
    const std::string last = names.back();
    names.pop_back();
    Node* parent = FindKey(names);
    if (!parent)
        return false;
    const auto found = parent->keys.find(last);
    if (found == parent->keys.end() || !found->second->keys.empty())
        return false;
    parent->keys.erase(found);
    return true;
}

std::vector<std::string> Tree::SubkeyNames(const std::string& key) const
{
    std::vector<std::string> names;
    if (const Node* node = FindKey(key)) {
        for (const auto& entry : node->keys)
            names.push_back(entry.first);
    }
    return names;
}

std::vector<std::string> Tree::ValueNames(const std::string& key) const
{
    std::vector<std::string> names;
    if (const Node* node = FindKey(key)) {
        for (const auto& entry : node->values)
            names.push_back(entry.first);
    }
    return names;
}

bool Tree::operator==(const Tree& other) const
{
    return SameNodes(root_, other.root_);
}

}  // namespace Registry
