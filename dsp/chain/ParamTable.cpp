#include "dsp/chain/ParamTable.h"

namespace DSP {

unsigned ResolveParamRef(const ParamRef& ref, const ElementDispatcher& target)
{
    if (const unsigned* index = std::get_if<unsigned>(&ref))
        return *index;
    return target.GetParamIndex(std::get<String>(ref));
}

}  // namespace DSP
