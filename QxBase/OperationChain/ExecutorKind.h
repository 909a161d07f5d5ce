#pragma once

#include <cstdint>

#include "QxBase/Util/EnumReflection.h"

namespace OperationChain {

// Selects between the two executors of a channel to itself; a road between two different channels
// has one executor whatever the kind.
QX_REFLECTED_ENUM(ExecutorKind, uint32_t, IMMEDIATE = 0, DEFERRED = 1)

}  // namespace OperationChain
