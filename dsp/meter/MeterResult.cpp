/*
 * Turns a result into a dictionary; ToDictionary calls the virtual GetValue, so a derived type
 * need only override that to have its payload included.
 */
#include "dsp/meter/MeterResult.h"

namespace DSP {
namespace Meter {

ResultBase::~ResultBase() = default;

Util::Value ResultBase::GetValue() const
{
    return Util::Value(Util::Dictionary{});
}

Util::Dictionary ResultBase::ToDictionary() const
{
    Util::Dictionary dictionary;
    if (timeSet)
        dictionary["Time"] = Util::Value(static_cast<uint32_t>(time));
    dictionary["Value"] = GetValue();
    return dictionary;
}

}  // namespace Meter
}  // namespace DSP
