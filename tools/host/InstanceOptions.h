#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/ParameterAccess.h"
#include "tools/host/ParameterSettings.h"

namespace Host {
class PluginInstance;
class PluginLibrary;
}  // namespace Host

namespace HostTool {

// What the command line asks of an instance around its work: a state to start from, parameters to
// set after it, and a file to save the state into at the end.
struct InstanceOptions {
    std::string loadState;
    std::vector<ParameterSetting> settings;
    std::string saveState;
};

// [ui-thread] Every --set is found first (ResolveSettings), so that a refused one changes nothing;
// then --load-state, then every --set in order, each read back and told on `out`. The exit code:
// 0 done; 1 a file or a call failed; 2 the library serves no host parameters or state, or a --set
// that ResolveSettings refuses. One line on `err` for a failure.
int ApplyInstanceOptions(const Host::PluginLibrary& library, const Host::PluginInstance& instance,
                         const InstanceOptions& options, std::ostream& out, std::ostream& err);

// [ui-thread] --save-state: the instance's current state chunk into `path`, which appears only
// when complete. Exit codes as above.
int SaveInstanceState(const Host::PluginInstance& instance, const std::string& path, std::ostream& out,
                      std::ostream& err);

// [ui-thread] Every parameter of the list (the automatable host parameters, or every element
// parameter) with its index, value and value text, and what the description tells beyond them:
// a parameter kept in the machine-wide settings, and for an element parameter the host parameter
// that is the same one (named from `hostParameters`). Exit codes as above.
int ListParameters(const Host::PluginInstance& instance, Host::ParameterList list,
                   const std::vector<Host::ParameterInfo>& hostParameters, std::ostream& out, std::ostream& err);

// [ui-thread] Selector 17 (the rate, a stereo layout), then 5: the instance started as a host
// starts it. 0, or 1 with CallFailed's line for the call that failed.
int StartStereoInstance(const Host::PluginInstance& instance, float sampleRate, std::ostream& err);

// [ui-thread] Selector 6, as a host stops an instance before it lets it go, whatever happened
// before: `code` when that is already a failure, else 1 with CallFailed's line when the stop fails.
int StopInstance(const Host::PluginInstance& instance, int code, std::ostream& err);

// The params command: a stereo instance at 48 kHz, the options around the listing; with
// `allParameters` the full element-parameter list follows the automatable one.
int ParamsCommand(const Host::PluginLibrary& library, const InstanceOptions& options, bool allParameters,
                  std::ostream& out, std::ostream& err);

}  // namespace HostTool
