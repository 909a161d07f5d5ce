#include "platform/vmath/Cpu.h"

namespace VMath {

// Function-local statics: callers in other units' static initialisers get the answer whatever
// the order in which the units are initialised.
bool HasAVX2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
}

bool HasAVX512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return HasAVX2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    }();
    return has;
}

}  // namespace VMath
