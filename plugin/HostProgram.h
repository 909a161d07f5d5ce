#pragma once

#include <cstdint>

#include "QxBase/Util/String.h"

// The host programs the plug-in tells apart, by index 0 to 39; 39 is "Unknown". The editor uses
// the display name for analytics and the resizable flag for its size choice.
namespace HostProgram {

constexpr int32_t kCount = 40;
constexpr int32_t kUnknown = 39;
constexpr int32_t kLive = 20;

// [any-thread] The first index whose name test holds on the lower-cased executable file name; a
// null or unmatched name gives kUnknown. Indices 1 and 3 are never detected.
int32_t Detect(const String& executableName);

// [any-thread] Detect() on the file name of this process's executable.
int32_t DetectHostProgram();

// [any-thread] Row of the host table; an index outside 0 to 39 reads as the "Unknown" row.
String DisplayName(int32_t index);
bool IsResizable(int32_t index);

}  // namespace HostProgram
