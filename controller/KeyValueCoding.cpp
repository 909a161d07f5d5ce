/*
 * Resolves keys and dotted paths to values or objects. A path is split at its first dot, the head
 * is looked up through the virtual ValueForKey, and the child found there resolves the rest, until
 * no dot is left. The map classes replace the look-up with a stored map, and the deep one also
 * turns the splitting off.
 */
#include "controller/KeyValueCoding.h"

namespace Controller {

namespace {

// The child container published under head, or null when the value is anything else.
KeyValueCoding* ChildContainer(KeyValueCoding& container, const String& head)
{
    const boost::any value = container.ValueForKey(head);
    KeyValueCoding* const* child = boost::any_cast<KeyValueCoding*>(&value);
    return child != nullptr ? *child : nullptr;
}

struct SplitPath {
    String head;
    String rest;
};

// For "a.b.c" the dot is at 1, so the head is "a" and the rest "b.c".
std::optional<SplitPath> SplitAtFirstDot(const String& keyPath)
{
    const std::optional<uint32_t> dot = keyPath.IndexOf('.');
    if (!dot)
        return std::nullopt;
    return SplitPath{keyPath.Left(*dot), keyPath.Mid(*dot + 1)};
}

}  // namespace

KVCObject::~KVCObject() = default;

KeyValueCoding::~KeyValueCoding() = default;

boost::any KeyValueCoding::ValueForKey(const String&)
{
    return {};
}

KVCObject* KeyValueCoding::KVCObjectForKey(const String& key)
{
    const boost::any value = ValueForKey(key);
    // The match is on the exact pointer type: a value holding a derived class's pointer gives
    // null.
    KVCObject* const* object = boost::any_cast<KVCObject*>(&value);
    return object != nullptr ? *object : nullptr;
}

boost::any KeyValueCoding::ValueForKeyPath(const String& keyPath)
{
    const std::optional<SplitPath> split = SplitAtFirstDot(keyPath);
    if (!split)
        return ValueForKey(keyPath);
    // The call on the child is virtual, so a DeepKeyValueCodingMap there takes the whole rest as
    // one key.
    KeyValueCoding* const child = ChildContainer(*this, split->head);
    return child != nullptr ? child->ValueForKeyPath(split->rest) : boost::any();
}

KVCObject* KeyValueCoding::KVCObjectForKeyPath(const String& keyPath)
{
    const std::optional<SplitPath> split = SplitAtFirstDot(keyPath);
    if (!split)
        return KVCObjectForKey(keyPath);
    KeyValueCoding* const child = ChildContainer(*this, split->head);
    return child != nullptr ? child->KVCObjectForKeyPath(split->rest) : nullptr;
}

std::set<String> KeyValueCoding::AllKeys()
{
    return {};
}

boost::any KeyValueCodingMap::ValueForKey(const String& key)
{
    const auto entry = map_.find(key);
    return entry != map_.end() ? entry->second : boost::any();
}

std::set<String> KeyValueCodingMap::AllKeys()
{
    std::set<String> keys;
    // The map is walked in ascending order, so the end is the right hint for each insert.
    for (const auto& entry : map_)
        keys.insert(keys.end(), entry.first);
    return keys;
}

void KeyValueCodingMap::SetValueForKey(const String& key, boost::any value)
{
    // An empty value still makes an entry: AllKeys lists the key, though ValueForKey answers as if
    // it were absent.
    map_[key] = std::move(value);
}

void KeyValueCodingMap::RemoveValueForKey(const String& key)
{
    map_.erase(key);
}

boost::any DeepKeyValueCodingMap::ValueForKeyPath(const String& keyPath)
{
    return ValueForKey(keyPath);
}

KVCObject* DeepKeyValueCodingMap::KVCObjectForKeyPath(const String& keyPath)
{
    return KVCObjectForKey(keyPath);
}

}  // namespace Controller
