#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "QxBase/Util/String.h"
#include "platform/system/SystemInfo.h"

// Questions about the machine, the host process and its executable. None throws or fails: each
// has its fallback. [any-thread] for all; each asks the operating system afresh.
namespace Util {

// The file name of the host process's executable; null when it cannot be had.
String HostExecutableName();
// One string value of the host executable's version resource; null when there is none.
String HostVersionString(const String& key);
// The version resource's "FileDescription", or the executable's file name when that is empty.
String HostDescription();
// The host executable's file version ('1.2.3.4'); null when it has no version resource.
String HostVersion();
// The folder of the host process's executable with its trailing separator; "./" when unknown.
String ExecutableDirectory();

// The rules of the host functions above, over a given version resource.
// The value of the key under the first translation that has a non-empty one; null otherwise.
String VersionInfoString(const std::optional<Win::VersionInfo>& info, const String& key);
// Its "FileDescription", or the executable name when that is empty.
String VersionInfoDescription(const std::optional<Win::VersionInfo>& info, const String& executableName);
// Its "FileVersion" with every ", " read as '.', else its fixed file version as "a.b.c.d"; null
// without a version resource.
String VersionInfoFileVersion(const std::optional<Win::VersionInfo>& info);
// A path up to and including its last separator ('/' or '\'); "./" when it has none.
String DirectoryOfExecutable(const String& path);

// Up to two return addresses of the calling frames (nearest first), then a null address, into
// output (room for three); the count including the null.
unsigned CaptureCallerAddresses(void** output);

// The processors this process may run on; 1 when that cannot be told.
unsigned ProcessorCount();
// The physical memory in millions (not 2^20) of bytes, rounded to the nearest.
int64_t PhysicalMemoryMB();
// Bytes in millions, through single precision as the usage report has always counted them.
int64_t MegabytesOf(uint64_t bytes);
// Width and height of the desktop, in that order; (0, 0) when there is none.
std::pair<int32_t, int32_t> DesktopSize();

}  // namespace Util

// [any-thread] Seconds from an arbitrary origin on the high-resolution clock; only differences of
// two readings mean anything. 0.0 when the clock cannot be read.
double HighResolutionSeconds();
