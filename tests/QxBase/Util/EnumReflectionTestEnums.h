#pragma once

#include <cstdint>

#include "QxBase/Util/EnumReflection.h"

// Enums shared by two test units, so that both load-time initializers run for the same tables.
namespace EnumReflectionTestEnums {

enum LayoutConstant { LayoutStart = 7, LayoutCenter = 9 };

QX_REFLECTED_ENUM(Kind, uint32_t, IMMEDIATE, DEFERRED)

// Initializers: an outside constant, no blanks, an earlier enumerator, and a value given twice.
// The declaration's own spelling is what the raw texts give back: the formatter keeps off it.
// clang-format off
QX_REFLECTED_ENUM(Justify, int, FlexStart = LayoutStart, Center=LayoutCenter, After = Center + 1,
                  Again = FlexStart, Negative = -3)
// clang-format on

QX_REFLECTED_ENUM(Small, uint8_t, Zero, One, Max = 255)

// Returns Kind's name table as seen by the other unit.
const char* const* KindNamesFromSecondUnit();

}  // namespace EnumReflectionTestEnums
