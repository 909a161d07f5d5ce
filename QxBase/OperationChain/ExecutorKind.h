#pragma once

#include <cstdint>

#include "QxBase/Util/EnumReflection.h"

namespace OperationChain {

// Selects between the two executors of a channel to itself; a road between two different channels
// has one executor whatever the kind. IMMEDIATE is 0 and DEFERRED 1; they are declared without
// initializers so that the name list reads "IMMEDIATE,DEFERRED,".
QX_REFLECTED_ENUM(ExecutorKind, uint32_t, IMMEDIATE, DEFERRED)

}  // namespace OperationChain
