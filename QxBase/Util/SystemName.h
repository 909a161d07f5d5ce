#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"
#include "platform/system/SystemInfo.h"

namespace Util {

// [any-thread] The running system and its bitness as a short text for usage reports: 'Win10|64'
// on the target platform, 'Linux6.1|64' here. The bitness is the machine's own with the native
// flag, else that of this build.
String WindowsVersionName(bool native);

// [any-thread] The short text of a version and processor architecture: "WinXP", "Win2K",
// "WinVista", "Win7", "Win8", "Win8.1", else "Win" (or "Linux") with the major number and, unless
// it is 0, '.' and the minor one; then "|64" for x64, "|32" for x86 and "|32/64?" for anything else.
String SystemVersionName(const Win::OsVersion& version, uint16_t architecture);

}  // namespace Util
