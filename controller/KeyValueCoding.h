#pragma once

#include <map>
#include <set>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"

namespace Controller {

// The root of everything that can be reached by key path (parameters, value reporters, meter
// result providers ...).
class KVCObject {
public:
    virtual ~KVCObject();
};

// A container that answers keys with values and walks dotted key paths through nested
// containers. An entry continues a path only when its value holds exactly a KeyValueCoding*; a
// leaf is published as exactly a KVCObject* or as a pointer to its own class. Nothing here
// throws or reports: a failed look-up is an empty value or null. Returned pointers are not owned
// by the caller and stay valid while the container keeps the object.
//
// Resolution reads the containers without locks, on the thread that owns them (the UI thread).
class KeyValueCoding {
public:
    virtual ~KeyValueCoding();

    // [any-thread, its owner's] The value published under one key; empty in the base.
    virtual boost::any ValueForKey(const String& key);
    // [any-thread, its owner's] The value of ValueForKey when it holds exactly a KVCObject*; null otherwise.
    virtual KVCObject* KVCObjectForKey(const String& key);
    // [any-thread, its owner's] Splits at the first '.' only: the head is asked of this container, the rest
    // of the child that the head publishes as a KeyValueCoding*.
    virtual boost::any ValueForKeyPath(const String& keyPath);
    virtual KVCObject* KVCObjectForKeyPath(const String& keyPath);
    // [any-thread, its owner's] The keys this container answers directly, in byte order; empty in the base.
    virtual std::set<String> AllKeys();

    // [any-thread, its owner's] The object of class T at keyPath: the path's KVCObject cast to T when there
    // is one (null when it is not a T, without looking further); otherwise the value at the path
    // when it holds exactly a T*.
    template <class T>
    static T* FindByKeyPath(KeyValueCoding* root, const String& keyPath)
    {
        if (root == nullptr)
            return nullptr;
        if (KVCObject* object = root->KVCObjectForKeyPath(keyPath))
            return dynamic_cast<T*>(object);
        const boost::any value = root->ValueForKeyPath(keyPath);
        if (T* const* held = boost::any_cast<T*>(&value))
            return *held;
        return nullptr;
    }
    template <class T>
    static T* FindByKeyPath(KeyValueCoding& root, const String& keyPath)
    {
        return FindByKeyPath<T>(&root, keyPath);
    }
};

// A container over an ordered map that its owner fills.
class KeyValueCodingMap : public KeyValueCoding {
public:
    using Map = std::map<String, boost::any>;

    // [any-thread, its owner's] A copy of the stored value, empty when the key is absent.
    boost::any ValueForKey(const String& key) override;
    std::set<String> AllKeys() override;

    // [any-thread, its owner's] Adds or replaces an entry.
    void SetValueForKey(const String& key, boost::any value);
    // [any-thread, its owner's] Removes an entry; absent keys are ignored.
    void RemoveValueForKey(const String& key);

    Map& GetMap() { return map_; }
    const Map& GetMap() const { return map_; }

private:
    Map map_;
};

// A map whose keys are whole dotted paths: a path is looked up as one key, never split.
class DeepKeyValueCodingMap : public KeyValueCodingMap {
public:
    boost::any ValueForKeyPath(const String& keyPath) override;
    KVCObject* KVCObjectForKeyPath(const String& keyPath) override;
};

}  // namespace Controller
