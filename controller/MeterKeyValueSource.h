#pragma once

#include "controller/KeyValueCoding.h"

namespace Controller {

// A root that carries, beside its own keys, the container its meter result streams are published
// in ("<element>.<stream>" paths); the instance context publishes that container as "meter".
class MeterKeyValueSource {
public:
    // [ui-thread] Not owned; lives as long as the root. Null when the root publishes no meters.
    virtual KeyValueCoding* GetMeterKeyValueCoding() = 0;

protected:
    ~MeterKeyValueSource() = default;
};

}  // namespace Controller
