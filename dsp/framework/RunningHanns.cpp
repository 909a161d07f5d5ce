/*
 * Holds the float and double instantiations that the header declares extern.
 */
#include "dsp/framework/RunningHanns.h"

template struct RunningHann<float>;
template struct RunningHann<double>;
template class RunningHanns<float>;
template class RunningHanns<double>;
