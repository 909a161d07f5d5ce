#pragma once

#include <cstdint>

#include "QxBase/Util/EnumReflection.h"

// The product's fixed values that layers below the plug-in share with it; the rest of them are in
// plugin/ProductConstants.h.
namespace ProductConstants {

// The module kinds of the product family. Saved as numbers by the instance context, so the
// positions never change; the names are only the value names of its parameters.
QX_REFLECTED_ENUM(ModuleType, uint32_t, MODULE_EQUALIZER, MODULE_COMPRESSOR, MODULE_STEREOIMAGER, MODULE_EXCITER,
                  MODULE_LIMITER, MODULE_DYNAMIC_EQ, MODULE_POST_EQ, MODULE_SPECTRAL_SHAPER, MODULE_TAPE,
                  MODULE_VINTAGE_COMPRESSOR, MODULE_VINTAGE_EQ, MODULE_VINTAGE_LIMITER, MODULE_BALANCE, MODULE_CLARITY,
                  MODULE_MATCH_EQ, MODULE_DITHER, MODULE_GAIN, MODULE_LOUDNESS, MODULE_REFERENCE, MODULE_EMPTY_STATE)

}  // namespace ProductConstants
