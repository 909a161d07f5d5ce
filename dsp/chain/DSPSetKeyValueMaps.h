#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/PersistentParamsHolder.h"

namespace DSP {

class Element;

// What a DSP set publishes its elements under, for the editor, the console and remote key-value
// coding:
// - the key-value map: element name -> that name's parameter holder (as a KeyValueCoding*), so
//   that "Stereo Imager.Band 1 Width Percent" resolves through the holder, never through the
//   element itself, and a binding survives the element being replaced;
// - the parameter holders, one per element name, made at the name's first load and kept;
// - the deep map: "<element name>.<key>" -> the element's key-value entries and proxies, each
//   path looked up whole (dots in either name are not escaped).
// Names are only ever added: a replaced element's keys are nulled, not removed, so a path that
// resolved once keeps resolving.
//
// [ui-thread] Written and read on the main context only; no locking.
class DSPSetKeyValueMaps {
public:
    DSPSetKeyValueMaps() = default;
    DSPSetKeyValueMaps(const DSPSetKeyValueMaps&) = delete;
    DSPSetKeyValueMaps& operator=(const DSPSetKeyValueMaps&) = delete;
    ~DSPSetKeyValueMaps();

    // "<element>.<key>".
    static std::string DeepKey(std::string_view elementName, std::string_view key);

    bool HasHolder(const std::string& elementName) const;
    // The name's holder, made and published in the key-value map when the name has none yet;
    // created tells whether this call made it.
    Controller::PersistentParamsHolder& ProvideHolder(const std::string& elementName, bool* created = nullptr);
    // Throws std::out_of_range ("invalid unordered_map<K, T> key") for a name without a holder.
    Controller::PersistentParamsHolder& GetHolder(const std::string& elementName);

    // Each parameter of the element becomes the backing of the holder's persistent parameter of
    // the same name and type (made when missing), through the element's controller set. Throws as
    // GetHolder for a name without a holder.
    void BindParams(const std::string& elementName, Element& element);
    // Before the element goes: its parameters' persistent counterparts keep their last values.
    void UnbindParams(const std::string& elementName, Element& element);

    // Publishes the element's key-value objects under "<element>.<key>"; when it has none, copies
    // of its key values instead. Keys already present get the new value.
    void RegisterElementKeys(const std::string& elementName, Element& element);
    // The same keys, chosen the same way, answer a null KVCObject* until registered again.
    void UnregisterElementKeys(const std::string& elementName, Element& element);
    // A predicated element's persistent stand-in for one of its keys.
    void RegisterProxy(const std::string& elementName, const std::string& proxyName, Controller::KVCObject* proxy);

    Controller::KeyValueCodingMap& GetKeyValueMap() { return keyValueMap_; }
    Controller::DeepKeyValueCodingMap& GetDeepMap() { return deepMap_; }

private:
    // Declared first, destroyed last: both maps point into the holders.
    std::unordered_map<std::string, std::unique_ptr<Controller::PersistentParamsHolder>> holders_;
    Controller::KeyValueCodingMap keyValueMap_;
    Controller::DeepKeyValueCodingMap deepMap_;
};

}  // namespace DSP
