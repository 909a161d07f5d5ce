#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "flex/Typeface.h"
#include "product/ModuleType.h"

// The product's fixed values shared across the plug-in. All are built while the library loads,
// before the host's first call, and only read afterwards, from any thread: one value for the
// whole process, whichever unit reads it. Readers take copies. The module enumeration,
// which the instance context needs too, is in product/ModuleType.h.
namespace ProductConstants {

// Where the help documents live; its "%20" sequences are URL escapes of blanks and stay so.
extern const String HelpPath;

// The face of the version label in the main window.
extern const Brisvel::Typeface VersionLabelTypeface;

// The registered window message through which the plug-in hands work to its editor's window
// ("RiDurir_WM_QX_AUDIO_CUSTOM"); every module that registers that name gets this number. The
// first message parameter carries the kind, the second an optional payload.
extern const uint32_t AudioCustomMessage;

}  // namespace ProductConstants
