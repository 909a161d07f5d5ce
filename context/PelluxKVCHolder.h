#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/Object.h"

namespace Controller {

// What the instance context publishes under "controller": a key-value map of controller objects,
// and the objects that the map's entries point at, kept alive with it in four lists. A context
// given a holder from outside leaves the roots to whoever made it. Its root map, and through it
// the instance's publisher, hands the map to siblings as "controller".
class PelluxKVCHolder {
public:
    PelluxKVCHolder() = default;
    virtual ~PelluxKVCHolder() = default;
    PelluxKVCHolder(const PelluxKVCHolder&) = delete;
    PelluxKVCHolder& operator=(const PelluxKVCHolder&) = delete;

    static constexpr std::size_t kListCount = 4;

    // [ui-thread] A new, empty controller map in place of the old one (which lives on while the
    // root map still hands it out), and the four lists emptied.
    void ResetControllerMap()
    {
        controllerMap = std::make_shared<KeyValueCodingMap>();
        for (auto& list : controllerLists)
            list.clear();
    }

    std::shared_ptr<KeyValueCodingMap> controllerMap;
    std::array<std::vector<std::shared_ptr<::Object>>, kListCount> controllerLists;
};

}  // namespace Controller
