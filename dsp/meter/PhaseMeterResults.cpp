/*
 * Flattens a single-value reading into named entries, leaving out the time and channel keys when
 * unset, so a reader must test for those two first.
 */
#include "dsp/meter/PhaseMeterResults.h"

namespace DSP {
namespace Meter {

Util::Dictionary SingleValueResult::ToDictionary() const
{
    Util::Dictionary dictionary;
    if (timeSet)
        dictionary["Time"] = Util::Value(static_cast<uint32_t>(time));
    dictionary["Value"] = Util::Value(value);
    dictionary["Sample Frames"] = Util::Value(sampleFrames);
    if (hasChannel)
        dictionary["Channel"] = Util::Value(channelIndex);
    return dictionary;
}

}  // namespace Meter
}  // namespace DSP
