/*
 * Builds the short system name in two steps: the version's family picks the naming rule, then the
 * architecture adds its suffix. Windows releases with a name of their own are matched first, and
 * the others share the numbered form with Linux. An unknown architecture still yields a name,
 * marked as undecided.
 */
#include "QxBase/Util/SystemName.h"

namespace Util {
namespace {

String NumberedName(const char* prefix, const Win::OsVersion& version)
{
    String name = String(prefix) + String::Number(version.major);
    if (version.minor != 0)
        name += "." + String::Number(version.minor);
    return name;
}

String WindowsName(const Win::OsVersion& version)
{
    // Any minor number except 0 counts as XP here, so 5.2 gives "WinXP" as well.
    if (version.major == 5)
        return version.minor != 0 ? "WinXP" : "Win2K";
    if (version.major == 6) {
        switch (version.minor) {
        case 0:
            return "WinVista";
        case 1:
            return "Win7";
        case 2:
            return "Win8";
        case 3:
            return "Win8.1";
        // Other minor numbers leave the switch for the numbered form: 6.4 becomes "Win6.4".
        default:
            break;
        }
    }
    return NumberedName("Win", version);
}

}  // namespace

String SystemVersionName(const Win::OsVersion& version, uint16_t architecture)
{
    String name =
        version.family == Win::OsVersion::Family::Windows ? WindowsName(version) : NumberedName("Linux", version);
    switch (architecture) {
    case Win::PROCESSOR_ARCHITECTURE_AMD64:
        return name + "|64";
    case Win::PROCESSOR_ARCHITECTURE_INTEL:
        return name + "|32";
    default:
        return name + "|32/64?";
    }
}

String WindowsVersionName(bool native)
{
    // An unreadable version reads as 0.0, as an unfilled version record would.
    const Win::OsVersion version = Win::RtlGetVersion().value_or(Win::OsVersion{});
    return SystemVersionName(version, native ? Win::GetNativeSystemInfo() : Win::GetSystemInfo());
}

}  // namespace Util
