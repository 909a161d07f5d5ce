/*
 * Holds the out-of-line virtual destructors of the two non-template base classes.
 */
#include "dsp/meter/MeterResultDelegate.h"

namespace DSP {
namespace Meter {

MeterResultDelegateBase::~MeterResultDelegateBase() = default;

MeterDSPHolder::~MeterDSPHolder() = default;

}  // namespace Meter
}  // namespace DSP
