/*
 * Publishes elements by name through two maps: one leads to lasting parameter holders, the other
 * to individual keys under a joined path. A holder has to be provided before parameters are bound
 * to it or unbound from it. When an element is replaced, its parameters are unbound and its keys
 * nulled while it still exists, because both steps walk the element's own lists. The holder stays,
 * ready for the next element of that name.
 */
#include "dsp/chain/DSPSetKeyValueMaps.h"

#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

#include "controller/ControllerSet.h"
#include "dsp/framework/Element.h"

namespace DSP {

namespace {

// The view borrows the text's storage, so the String must outlive it.
std::string_view View(const String& text)
{
    return std::string_view(text.CString(), text.Length());
}

String ToKey(const std::string& text)
{
    return String(std::string(text));
}

}  // namespace

DSPSetKeyValueMaps::~DSPSetKeyValueMaps() = default;

// Different pairs can give the same path: "A.B" with "C" and "A" with "B.C" both become "A.B.C"
// and would share one entry.
std::string DSPSetKeyValueMaps::DeepKey(std::string_view elementName, std::string_view key)
{
    return fmt::format("{}.{}", elementName, key);
}

bool DSPSetKeyValueMaps::HasHolder(const std::string& elementName) const
{
    return holders_.find(elementName) != holders_.end();
}

Controller::PersistentParamsHolder& DSPSetKeyValueMaps::ProvideHolder(const std::string& elementName, bool* created)
{
    auto found = holders_.find(elementName);
    const bool made = found == holders_.end();
    if (made) {
        // Holding it by unique_ptr keeps its address fixed when the table rehashes, so the pointer
        // published below stays valid.
        found = holders_.emplace(elementName, std::make_unique<Controller::PersistentParamsHolder>()).first;
        // boost::any remembers the exact static type, so the conversion to the base pointer
        // happens here; a reader casting to that base would not find a derived pointer.
        Controller::KeyValueCoding* published = found->second.get();
        keyValueMap_.SetValueForKey(ToKey(elementName), boost::any(published));
    }
    if (created != nullptr)
        *created = made;
    return *found->second;
}

Controller::PersistentParamsHolder& DSPSetKeyValueMaps::GetHolder(const std::string& elementName)
{
    const auto found = holders_.find(elementName);
    if (found == holders_.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return *found->second;
}

void DSPSetKeyValueMaps::BindParams(const std::string& elementName, Element& element)
{
    // Looked up first, so a name without a holder throws before anything is bound.
    Controller::PersistentParamsHolder& holder = GetHolder(elementName);
    Controller::ControllerSet& controllers = element.GetControllerSet();
    for (const auto& [name, param] : element.GetParams()) {
        // The variant's index is the kind: 0 float, 1 bool, anything else enum.
        switch (param.which()) {
        case 0:
            holder.BindFloatParam(name, controllers.GetFloatController(name));
            break;
        case 1:
            holder.BindBoolParam(name, controllers.GetBoolController(name));
            break;
        default:
            holder.BindEnumParam(name, controllers.GetEnumController(name));
            break;
        }
    }
}

// Mirrors BindParams name by name, passing null in place of the controller. The element's
// parameter map must still list what was bound, or a holder parameter would keep its old
// controller.
void DSPSetKeyValueMaps::UnbindParams(const std::string& elementName, Element& element)
{
    Controller::PersistentParamsHolder& holder = GetHolder(elementName);
    for (const auto& [name, param] : element.GetParams()) {
        switch (param.which()) {
        case 0:
            holder.BindFloatParam(name, nullptr);
            break;
        case 1:
            holder.BindBoolParam(name, nullptr);
            break;
        default:
            holder.BindEnumParam(name, nullptr);
            break;
        }
    }
}

void DSPSetKeyValueMaps::RegisterElementKeys(const std::string& elementName, Element& element)
{
    const Element::KeyValueObjects& objects = element.GetKeyValueObjects();
    // It is all or nothing: a single object is enough for the element's plain key values to be
    // left unpublished.
    if (!objects.empty()) {
        for (const auto& [key, object] : objects)
            deepMap_.SetValueForKey(String(DeepKey(elementName, View(key))), boost::any(object));
        return;
    }
    for (auto& [key, value] : element.GetKeyValues())
        deepMap_.SetValueForKey(String(DeepKey(elementName, View(key))), std::move(value));
}

void DSPSetKeyValueMaps::UnregisterElementKeys(const std::string& elementName, Element& element)
{
    // The typed variable makes the stored any hold a KVCObject*; a bare nullptr would be stored as
    // nullptr_t, and a cast to the pointer type would fail.
    Controller::KVCObject* const none = nullptr;
    const Element::KeyValueObjects& objects = element.GetKeyValueObjects();
    // The same test as at registration, so the element must still have objects, or still have
    // none, for the right keys to be nulled.
    if (!objects.empty()) {
        for (const auto& entry : objects)
            deepMap_.SetValueForKey(String(DeepKey(elementName, View(entry.first))), boost::any(none));
        return;
    }
    for (const auto& entry : element.GetKeyValues())
        deepMap_.SetValueForKey(String(DeepKey(elementName, View(entry.first))), boost::any(none));
}

void DSPSetKeyValueMaps::RegisterProxy(const std::string& elementName, const std::string& proxyName,
                                       Controller::KVCObject* proxy)
{
    // Proxies share the deep map with the element's own keys, so an equal path replaces the
    // earlier entry. Only the pointer is stored; the proxy stays the caller's to keep alive.
    deepMap_.SetValueForKey(String(DeepKey(elementName, proxyName)), boost::any(proxy));
}

}  // namespace DSP
