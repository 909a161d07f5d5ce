#pragma once

#include "QxBase/Util/String.h"

namespace DSP {

// [any-thread] True when the name is, byte for byte, the display name of one of the four modules
// of the product family that this product's chain manager leaves out of a restored module order:
// the family's audition module and three of its processing modules, none of which this product
// carries. A null name is not one of them.
bool IsSpecialChainModuleName(String name);

}  // namespace DSP
