#include "dsp/framework/RunningHanns.h"

template class RunningHanns<float>;
