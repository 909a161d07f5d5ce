/*
 * Turns the library's parameter list into LV2 control ports and converts values between the two
 * sides. ControlPorts fixes each port's index, range and symbol with the help of SymbolOf and
 * UnitOf, and the ControlPort methods later convert by the flags it set. Ports keep the
 * parameters' order, so a position in the list is also a parameter index, which the editor's
 * lookups rely on.
 */
#include "lv2/PortLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace Lv2Bridge {

namespace {

// The LV2 units of the units the library's parameters name.
std::string UnitOf(const std::string& text)
{
    if (text == "ms")
        return "ms";
    if (text == "%")
        return "pc";
    if (text == "dB")
        return "db";
    if (text == "Hz")
        return "hz";
    if (text == "s")
        return "s";
    return {};
}

}  // namespace

float ControlPort::ParameterValue(float portValue) const
{
    // The NaN test has to come first, because std::clamp would pass a NaN through. The default is
    // a port value as well, so it still takes the inversion below: an enabled port with default 1
    // gives parameter 0.
    float value = std::isnan(portValue) ? defaultValue : std::clamp(portValue, minimum, maximum);
    if (toggled)
        value = value >= 0.5f ? 1.0f : 0.0f;
    else if (integer)
        value = std::round(value);
    return enables ? 1.0f - value : value;
}

float ControlPort::PortValue(float parameterValue) const
{
    return enables ? 1.0f - parameterValue : parameterValue;
}

std::string SymbolOf(const std::string& name)
{
    std::string symbol;
    bool gap = false;
    for (const char c : name) {
        // The cast keeps std::isalnum defined for negative chars, and the 0x80 limit turns
        // non-ASCII bytes into gaps whatever the locale.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80) {
            if (gap && !symbol.empty())
                symbol += '_';
            gap = false;
            symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            gap = true;
        }
    }
    // "3D Width (%)" gives "p_3d_width": the trailing run leaves no "_". A name without ASCII
    // letters or digits gives just "p_".
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol.front())) != 0)
        symbol.insert(0, "p_");
    return symbol;
}

std::vector<ControlPort> ControlPorts(const std::vector<Host::ParameterInfo>& parameters)
{
    std::vector<ControlPort> ports;
    // The fixed ports' symbols are taken.
    std::set<std::string> taken = {"in_l", "in_r", "out_l", "out_r", "latency", "enabled"};
    for (uint32_t i = 0; i < parameters.size(); ++i) {
        const Host::ParameterInfo& parameter = parameters[i];
        ControlPort port;
        port.index = kFirstControl + i;
        port.parameter = i;
        port.name = parameter.name;
        port.minimum = parameter.minimum;
        port.maximum = parameter.maximum;
        port.defaultValue = parameter.defaultValue;
        if (parameter.kind == Host::ParameterInfo::kBool) {
            port.toggled = true;
            port.minimum = 0.0f;
            port.maximum = 1.0f;
        } else if (parameter.kind == Host::ParameterInfo::kEnum) {
            // An enum without texts still rounds to whole values, but is not described as an
            // enumeration.
            port.integer = true;
            port.enumeration = !parameter.valueTexts.empty();
            port.labels = parameter.valueTexts;
        } else {
            port.unit = UnitOf(parameter.text);
        }
        // The inverted range is still 0 to 1, so only the default needs converting.
        if (parameter.name == kBypassParameter && port.toggled) {
            port.enables = true;
            port.symbol = "enabled";
            port.name = "Enabled";
            port.defaultValue = 1.0f - parameter.defaultValue;
        } else {
            port.symbol = SymbolOf(parameter.name);
            // Two parameters named "Gain" at 3 and 8 become "gain" and "gain_8".
            if (!taken.insert(port.symbol).second) {
                port.symbol += "_" + std::to_string(i);
                taken.insert(port.symbol);
            }
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace Lv2Bridge
