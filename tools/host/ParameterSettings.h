#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/ParameterAccess.h"

namespace Host {
class PluginInstance;
}  // namespace Host

namespace HostTool {

// One --set NAME=VALUE as the command line gives it; the name and the value are read against the
// instance's parameter lists later, since a value may be a choice's text.
struct ParameterSetting {
    std::string name;
    std::string value;
};

// "NAME=VALUE" with a non-empty name (it may hold '=' itself; the last one splits) and a non-empty
// value that is not an infinite or undefined number; false for anything else.
bool ParseParameterSetting(const std::string& text, ParameterSetting& setting);

// A --set found in one of the lists, with the host's float for it.
struct ResolvedSetting {
    Host::ParameterList list = Host::ParameterList::kAutomatable;
    uint32_t index = 0;
    float value = 0.0f;
    Host::ParameterInfo parameter;
};

// How the host tells a parameter: a host parameter by its name, an element parameter by its name
// and its index in the element list ("Bypass (#27)").
std::string Label(const ResolvedSetting& setting);

// [ui-thread] Finds every setting, in this order, as a host parameter's name, as the name of the
// one element parameter that has it, or as "#N", the element list's index N; then reads its value
// as a number within the parameter's range or as a choice's text. Nothing is set, so that a
// refused command line changes nothing. The exit code: 0 all found; 1 a call failed; 2 the library
// serves no host parameters, or a name that is unknown or shared, or a value the parameter cannot
// take. One line on `err`.
int ResolveSettings(const Host::PluginInstance& instance, const std::vector<ParameterSetting>& settings,
                    std::vector<ResolvedSetting>& resolved, std::ostream& err);

// [ui-thread] Sets each resolved setting through its list (selector 11 or 15) and tells on `out`
// the value the parameter took, read back through the list; a parameter that the library keeps in
// the machine-wide settings is told on `err`, with the file that keeps it. Exit codes as above.
int ApplySettings(const Host::PluginInstance& instance, const std::vector<ResolvedSetting>& settings, std::ostream& out,
                  std::ostream& err);

// How the host shows a value: its text, and for a switch or a choice the number behind it too
// ("On (1)", "Haas (0)").
std::string ShownValue(const Host::ParameterInfo& parameter, float value);

// [ui-thread] The list's descriptions, or the exit code with its line told on `err`: 2 when the
// library serves no parameters, 1 when the call failed.
int DescribeParameterList(const Host::PluginInstance& instance, Host::ParameterList list,
                          std::vector<Host::ParameterInfo>& parameters, std::ostream& err);

// Where the library keeps its machine-wide settings in this program's environment; empty when
// there is no folder for them.
std::string SettingsFile();

}  // namespace HostTool
