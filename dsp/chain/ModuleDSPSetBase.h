#pragma once

#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/chain/LazyLoadingDSPSet.h"

namespace DSP {

class ElementDispatcher;

// What the family's transforms read of the family's DSP set, which creates the product's
// elements and therefore lives above this library: the elements that run around the element
// chain, the chain manager itself and the module names.
class ModuleDSPSetBase : public LazyLoadingDSPSet {
public:
    struct ListEntry {
        std::shared_ptr<ElementDispatcher> element;
        String name;
    };
    using ProcessingList = std::vector<ListEntry>;

    using LazyLoadingDSPSet::LazyLoadingDSPSet;

    // [processing-thread, or ui-thread while no block runs] Refreshed in place, never re-allocated,
    // when elements are replaced.
    virtual const ProcessingList& GetPreChainList() const = 0;
    virtual const ProcessingList& GetPostChainList() const = 0;
    // [any-thread] The "ElementChain" element as published; null before the first Prepare.
    virtual ElementDispatcher* GetChainManager() const = 0;
    virtual const std::vector<String>& GetModuleNames() const = 0;
    // [ui-thread]
    virtual void SetParamOnModuleElements(bool value) = 0;
    virtual void SetElementsProcessingFlag(bool value) = 0;
};

}  // namespace DSP
