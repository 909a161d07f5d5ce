#include "dsp/chain/SpecialChainModuleName.h"

#include <cstring>

namespace DSP {

namespace {
// The audition module's name first, then the three processing modules'.
const char* const kSpecialChainModuleNames[] = {"Reference", "Match EQ", "Spectral Shaper", "Clarity"};
}  // namespace

bool IsSpecialChainModuleName(String name)
{
    const char* const text = name.IsNull() ? "" : name.CString();
    for (const char* special : kSpecialChainModuleNames) {
        if (std::strcmp(text, special) == 0)
            return true;
    }
    return false;
}

}  // namespace DSP
