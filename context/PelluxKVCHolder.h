#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/Object.h"

namespace Controller {

// What the instance context publishes under "controller": a key-value map of controller objects,
// and the objects that the map's entries point at, kept alive with it in four lists. A context
// given a holder from outside leaves the roots to whoever made it.
class PelluxKVCHolder {
public:
    PelluxKVCHolder() = default;
    virtual ~PelluxKVCHolder() = default;
    PelluxKVCHolder(const PelluxKVCHolder&) = delete;
    PelluxKVCHolder& operator=(const PelluxKVCHolder&) = delete;

    static constexpr std::size_t kListCount = 4;

    std::shared_ptr<KeyValueCodingMap> controllerMap;
    std::array<std::vector<std::shared_ptr<::Object>>, kListCount> controllerLists;
};

}  // namespace Controller
