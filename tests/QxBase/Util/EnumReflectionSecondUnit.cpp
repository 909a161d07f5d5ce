/*
 * Hands out the address of Kind's name table as this translation unit sees it.
 */
#include "tests/QxBase/Util/EnumReflectionTestEnums.h"

namespace EnumReflectionTestEnums {

const char* const* KindNamesFromSecondUnit()
{
    return EnumReflection<Kind>::Names().data();
}

}  // namespace EnumReflectionTestEnums
