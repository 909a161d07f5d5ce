#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/host/ParameterAccess.h"

namespace Host {
class PluginInstance;
class PluginLibrary;
}  // namespace Host

namespace HostTool {

// One --set NAME=VALUE: a host parameter by its name and the host's float for it.
struct ParameterSetting {
    std::string name;
    float value = 0.0f;
};

// What the command line asks of an instance around its work: a state to start from, host
// parameters to set after it, and a file to save the state into at the end.
struct InstanceOptions {
    std::string loadState;
    std::vector<ParameterSetting> settings;
    std::string saveState;
};

// "NAME=VALUE" with a non-empty name (it may hold '=' itself; the last one splits) and a finite
// decimal number; false for anything else.
bool ParseParameterSetting(const std::string& text, ParameterSetting& setting);

// [ui-thread] --load-state, then every --set in order, each read back and told on `out`. The exit
// code: 0 done; 1 a file or a call failed; 2 the library serves no host parameters or state, a
// name that no host parameter has or a value outside the parameter's range. One line on `err`.
int ApplyInstanceOptions(const Host::PluginLibrary& library, const Host::PluginInstance& instance,
                         const InstanceOptions& options, std::ostream& out, std::ostream& err);

// [ui-thread] --save-state: the instance's current state chunk into `path`, which appears only
// when complete. Exit codes as above.
int SaveInstanceState(const Host::PluginInstance& instance, const std::string& path, std::ostream& out,
                      std::ostream& err);

// [ui-thread] Every parameter of the list (the automatable host parameters, or every element
// parameter) with its index, value and value text. Exit codes as above.
int ListParameters(const Host::PluginInstance& instance, Host::ParameterList list, std::ostream& out,
                   std::ostream& err);

// The params command: a stereo instance at 48 kHz, the options around the listing; with
// `allParameters` the full element-parameter list follows the automatable one.
int ParamsCommand(const Host::PluginLibrary& library, const InstanceOptions& options, bool allParameters,
                  std::ostream& out, std::ostream& err);

}  // namespace HostTool
