#include "base/Base.h"

int Answer(int selector)
{
    // Over two lines on purpose: a call's arguments may be.
    layout.Put<int32_t>(offsetof(SampleRateAndLayoutBlock, channelConfig),
                        1);
    return selector == 40 ? 0 : 1;
}
