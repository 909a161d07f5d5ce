#pragma once

#include <cstdint>

#include "QxBase/Util/EnumReflection.h"
#include "QxBase/Util/String.h"
#include "flex/Typeface.h"

// The product's fixed values shared across the plug-in. All are built while the library loads,
// before the host's first call, and only read afterwards, from any thread: one value for the
// whole process, whichever unit reads it. Readers take copies.
namespace ProductConstants {

// Where the help documents live; its "%20" sequences are URL escapes of blanks and stay so.
extern const String HelpPath;

// The face of the version label in the main window.
extern const Brisvel::Typeface VersionLabelTypeface;

// The registered window message through which the plug-in hands work to its editor's window
// ("RiDurir_WM_QX_AUDIO_CUSTOM"); every module that registers that name gets this number. The
// first message parameter carries the kind, the second an optional payload.
extern const uint32_t AudioCustomMessage;

// The module kinds of the product family. Saved as numbers by the instance context, so the
// positions never change; the names are only the value names of its parameters.
QX_REFLECTED_ENUM(ModuleType, uint32_t, MODULE_EQUALIZER, MODULE_COMPRESSOR, MODULE_STEREOIMAGER, MODULE_EXCITER,
                  MODULE_LIMITER, MODULE_DYNAMIC_EQ, MODULE_POST_EQ, MODULE_SPECTRAL_SHAPER, MODULE_TAPE,
                  MODULE_VINTAGE_COMPRESSOR, MODULE_VINTAGE_EQ, MODULE_VINTAGE_LIMITER, MODULE_BALANCE, MODULE_CLARITY,
                  MODULE_MATCH_EQ, MODULE_DITHER, MODULE_GAIN, MODULE_LOUDNESS, MODULE_REFERENCE, MODULE_EMPTY_STATE)

}  // namespace ProductConstants
