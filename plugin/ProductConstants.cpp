#include "plugin/ProductConstants.h"

#include "platform/win/WindowMessage.h"
#include "plugin/ProductTypeface.h"

namespace ProductConstants {

const String HelpPath("Pellux%209/HTML%20Help/en/");

const Brisvel::Typeface VersionLabelTypeface = MakeProductTypeface(12.0f);

// Never unregistered: the platform keeps the name for the life of the session.
const uint32_t AudioCustomMessage = Win::RegisterWindowMessageA("RiDurir_WM_QX_AUDIO_CUSTOM");

}  // namespace ProductConstants
