#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ParameterAccess.h"

// The plug-in's ports as an LV2 host sees them, made from the library's own list of host
// parameters: the bundle's description and the running adapter read the same layout, so that a
// port's index, symbol and range are written once.
namespace Lv2Bridge {

// The plug-in's identity, stable for every release of this major version.
inline constexpr const char* kPluginUri = "urn:tavrion:pellux-imager-2";
inline constexpr const char* kEditorUri = "urn:tavrion:pellux-imager-2#editor";
// The key of the state's one property: the library's state chunk.
inline constexpr const char* kStateChunkUri = "urn:tavrion:pellux-imager-2#state-chunk";
// The files of the bundle, beside each other in its folder.
inline constexpr const char* kProductLibraryFile = "libPelluxImager.so";
inline constexpr const char* kPluginBinaryFile = "PelluxImager_lv2.so";
inline constexpr const char* kEditorBinaryFile = "PelluxImager_lv2ui.so";
inline constexpr const char* kDescriptionFile = "PelluxImager.ttl";

// The fixed ports first, then one control port per host parameter in the library's order.
enum FixedPort : uint32_t { kInLeft = 0, kInRight, kOutLeft, kOutRight, kLatency, kFirstControl };

// The host parameter that the host's bypass switch drives: its port is the plug-in's "enabled"
// port (1 processes), so its value is the parameter's inverted.
inline constexpr const char* kBypassParameter = "Global Bypass";

struct ControlPort {
    uint32_t index = 0;
    // The parameter's index in the automatable list.
    uint32_t parameter = 0;
    std::string symbol;
    std::string name;
    // The port's range and default, in the port's own values (the enabled port: 0 or 1).
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    bool toggled = false;
    bool integer = false;
    bool enumeration = false;
    // The enabled port: the host's bypass switch, inverted onto the parameter.
    bool enables = false;
    // The LV2 unit's local name ("ms", "pc"), empty when the parameter has none LV2 names.
    std::string unit;
    // An enumeration's labels, one per value from the minimum up.
    std::vector<std::string> labels;

    // The parameter's value for a port value, held to the range (the enabled port inverted); a
    // value that is not a number gives the default.
    float ParameterValue(float portValue) const;
    // The port's value for a parameter value.
    float PortValue(float parameterValue) const;
};

// A port symbol from a parameter's name: lower case, a run of anything but letters and digits
// as one "_", never starting with a digit ("Stereoize Amt" gives "stereoize_amt").
std::string SymbolOf(const std::string& name);

// The control ports for the library's host parameters, from kFirstControl on. Symbols that would
// repeat get the parameter's index appended.
std::vector<ControlPort> ControlPorts(const std::vector<Host::ParameterInfo>& parameters);

}  // namespace Lv2Bridge
