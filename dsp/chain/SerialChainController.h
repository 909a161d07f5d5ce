#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/framework/Element.h"

namespace DSP {

class ElementChainManager;

// Joins a DSP set to its chain manager when the chain is a plain series of modules: creates the
// module elements a chain order names before the manager applies it, and passes the manager's
// change notifications on as the set's own. Editing side only; the running chain follows through
// the manager's synchronisation commands.
class SerialChainController {
public:
    using ElementMap = std::map<String, std::shared_ptr<Element>>;
    // The set's elements by name, as they are when asked.
    using ElementProvider = std::function<ElementMap()>;
    // A new element for the name, or none when the set has no such entry.
    using ElementFactory = std::function<std::shared_ptr<Element>(const String&)>;

    // [ui-thread] The manager must outlive the controller's use of it; the controller's
    // connections to the manager lapse when the controller is destroyed.
    SerialChainController(ElementChainManager& manager, ElementProvider provider, ElementFactory factory);
    ~SerialChainController();
    SerialChainController(const SerialChainController&) = delete;
    SerialChainController& operator=(const SerialChainController&) = delete;

    // [ui-thread] The provider's element of that name, else the factory's, else none.
    std::shared_ptr<Element> GetElementByName(const String& name) const;
    // [ui-thread] Adds the named element as a node unless the UI chain already has one.
    void AddByName(const String& name);
    // [ui-thread] Makes the UI chain the series of the listed modules, creating missing ones.
    // Posts no synchronisation of its own for the final order.
    void ApplyModuleOrder(const std::vector<String>& names);

    // While suppressed, UI-chain changes are not passed on as chain-changed.
    void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
    bool IsSuppressed() const { return suppressed_; }

    Signal<> chainChanged;
    Signal<> modulesRemoved;
    Signal<String> elementAdded;

private:
    void OnChainRecord(std::span<const uint8_t> record);
    void OnUIChainChanged();

    std::shared_ptr<int> liveness_;
    ElementChainManager& manager_;
    ElementProvider provider_;
    ElementFactory factory_;
    bool suppressed_ = false;
    Signal<> internalChainChanged_;
    Signal<> internalModulesRemoved_;
    Signal<String> internalElementAdded_;
    std::vector<Connection> connections_;
    // Kept apart so that ApplyModuleOrder can hold back the manager's own removal report.
    Connection nodesRemoved_;
};

}  // namespace DSP
