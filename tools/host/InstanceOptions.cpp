#include "tools/host/InstanceOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/ArgumentBlock.h"
#include "platform/host/HostSide.h"
#include "platform/host/ParameterAccess.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginLibrary.h"
#include "platform/host/ProductDescription.h"
#include "platform/host/StateChunkAccess.h"

namespace HostTool {

namespace {

using Util::kUIThread;
constexpr int32_t kNotServed = 6;
constexpr int32_t kStereo = 1;

int NoParameters(std::ostream& err)
{
    err << "pellux-host: the library serves no host parameters\n";
    return 2;
}

int CallFailed(const char* what, int32_t result, std::ostream& err)
{
    err << "pellux-host: " << what << " failed with code " << result << "\n";
    return 1;
}

// The list's descriptions, or the exit code with its line told.
int DescribeList(const Host::PluginInstance& instance, Host::ParameterList list,
                 std::vector<Host::ParameterInfo>& parameters, std::ostream& err)
{
    const int32_t result = Host::ParameterAccess(instance, list).Describe(parameters);
    if (result == kNotServed)
        return NoParameters(err);
    if (result != 0)
        return CallFailed(list == Host::ParameterList::kFull ? "describing the element parameters (selectors 12 and 13)"
                                                             : "describing the host parameters (selectors 8 and 9)",
                          result, err);
    return 0;
}

std::string Shown(const Host::ParameterInfo& parameter, float value)
{
    std::string text = Host::ParameterValueText(parameter, value);
    // A bool's or an enumeration's text does not show the number the host stores.
    if (parameter.kind != Host::ParameterInfo::kFloat)
        text += " (" + Host::ParameterValueText(Host::ParameterInfo{}, value) + ")";
    return text;
}

// A whole regular file of at most `limit` bytes, its size checked before anything is read.
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct CloseFile {
        int fd;
        ~CloseFile() { close(fd); }
    } closeFile{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (static_cast<uintmax_t>(info.st_size) > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    // A file cut shorter while it was read gives what it still held.
    bytes.resize(got);
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // Beside the target, so that the file itself appears only when complete.
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = std::strerror(errno);
            return false;
        }
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            error = "write error";
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

int LoadState(const Host::PluginLibrary& library, const Host::PluginInstance& instance, const std::string& path,
              std::ostream& out, std::ostream& err)
{
    std::vector<uint8_t> chunk;
    std::string error;
    if (!ReadFile(path, Host::StateChunkAccess::kMaxChunkSize, chunk, error)) {
        err << "pellux-host: cannot read the state '" << path << "': " << error << "\n";
        return 1;
    }
    // The chunk is taken as one that this version of the plug-in saved, as a host that saved it
    // with this library would tell.
    Host::ArgumentBlock record(Host::ProductDescription::kRecordSize);
    if (const int32_t described = Host::DescribeInto(library, "", 11, record); described != 0)
        return CallFailed("describing the product (selector 0)", described, err);
    const auto version = static_cast<uint32_t>(Host::ProductDescription::FromRecord(record).versionNumber);

    bool failed = false;
    const int32_t result = Host::StateChunkAccess(instance).Set(chunk, version, failed);
    if (result == kNotServed) {
        err << "pellux-host: the library serves no state chunk, so '" << path << "' cannot be loaded\n";
        return 2;
    }
    if (result != 0)
        return CallFailed("loading the state (selector 32)", result, err);
    if (failed) {
        err << "pellux-host: the library refused the state in '" << path << "'\n";
        return 1;
    }
    out << "loaded the state '" << path << "' (" << chunk.size() << " bytes)\n";
    return 0;
}

int ApplySettings(const Host::PluginInstance& instance, const std::vector<ParameterSetting>& settings,
                  std::ostream& out, std::ostream& err)
{
    std::vector<Host::ParameterInfo> parameters;
    if (const int code = DescribeList(instance, Host::ParameterList::kAutomatable, parameters, err); code != 0)
        return code;
    const Host::ParameterAccess access(instance, Host::ParameterList::kAutomatable);
    for (const ParameterSetting& setting : settings) {
        const auto found = std::find_if(parameters.begin(), parameters.end(),
                                        [&](const Host::ParameterInfo& p) { return p.name == setting.name; });
        if (found == parameters.end()) {
            err << "pellux-host: --set: no host parameter is named '" << setting.name
                << "' (pellux-host params lists them)\n";
            return 2;
        }
        const Host::ParameterInfo& parameter = *found;
        if (setting.value < parameter.minimum || setting.value > parameter.maximum) {
            err << "pellux-host: --set: " << setting.name << " takes values from "
                << Host::ParameterValueText(Host::ParameterInfo{}, parameter.minimum) << " to "
                << Host::ParameterValueText(Host::ParameterInfo{}, parameter.maximum) << ", not "
                << Host::ParameterValueText(Host::ParameterInfo{}, setting.value) << "\n";
            return 2;
        }
        const auto index = static_cast<uint32_t>(found - parameters.begin());
        if (const int32_t result = access.Set(kUIThread, index, setting.value); result != 0)
            return result == kNotServed ? NoParameters(err)
                                        : CallFailed("setting a host parameter (selector 11)", result, err);
        float now = 0.0f;
        if (const int32_t result = access.Get(kUIThread, index, now); result != 0)
            return result == kNotServed ? NoParameters(err)
                                        : CallFailed("reading a host parameter (selector 10)", result, err);
        out << "set " << parameter.name << " to " << Shown(parameter, now) << "\n";
    }
    return 0;
}

}  // namespace

bool ParseParameterSetting(const std::string& text, ParameterSetting& setting)
{
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;
    const char* first = text.data() + equals + 1;
    const char* end = text.data() + text.size();
    float value = 0.0f;
    const auto [next, failure] = std::from_chars(first, end, value);
    if (failure != std::errc() || next != end || !std::isfinite(value))
        return false;
    setting.name = text.substr(0, equals);
    setting.value = value;
    return true;
}

int ApplyInstanceOptions(const Host::PluginLibrary& library, const Host::PluginInstance& instance,
                         const InstanceOptions& options, std::ostream& out, std::ostream& err)
{
    if (!options.loadState.empty()) {
        if (const int code = LoadState(library, instance, options.loadState, out, err); code != 0)
            return code;
    }
    if (!options.settings.empty())
        return ApplySettings(instance, options.settings, out, err);
    return 0;
}

int SaveInstanceState(const Host::PluginInstance& instance, const std::string& path, std::ostream& out,
                      std::ostream& err)
{
    std::vector<uint8_t> chunk;
    bool failed = false;
    const int32_t result = Host::StateChunkAccess(instance).Get(chunk, failed);
    if (result == kNotServed) {
        err << "pellux-host: the library serves no state chunk, so no state can be saved\n";
        return 2;
    }
    if (result != 0)
        return CallFailed("saving the state (selector 32)", result, err);
    if (failed) {
        err << "pellux-host: the library could not hand over its state\n";
        return 1;
    }
    std::string error;
    if (!WriteFile(path, chunk, error)) {
        err << "pellux-host: cannot write the state '" << path << "': " << error << "\n";
        return 1;
    }
    out << "saved the state into '" << path << "' (" << chunk.size() << " bytes)\n";
    return 0;
}

int ListParameters(const Host::PluginInstance& instance, Host::ParameterList list, std::ostream& out, std::ostream& err)
{
    std::vector<Host::ParameterInfo> parameters;
    if (const int code = DescribeList(instance, list, parameters, err); code != 0)
        return code;
    const bool full = list == Host::ParameterList::kFull;
    const Host::ParameterAccess access(instance, list);
    std::vector<std::string> lines;
    size_t width = 0;
    for (const Host::ParameterInfo& parameter : parameters)
        width = std::max(width, parameter.name.size());
    for (uint32_t index = 0; index < parameters.size(); ++index) {
        float value = 0.0f;
        if (const int32_t result = access.Get(kUIThread, index, value); result != 0)
            return result == kNotServed ? NoParameters(err)
                                        : CallFailed(full ? "reading an element parameter (selector 14)"
                                                          : "reading a host parameter (selector 10)",
                                                     result, err);
        const Host::ParameterInfo& parameter = parameters[index];
        std::string line = std::to_string(index);
        line.insert(0, line.size() < 3 ? 3 - line.size() : 0, ' ');
        line +=
            "  " + parameter.name + std::string(width - parameter.name.size(), ' ') + "  " + Shown(parameter, value);
        lines.push_back(std::move(line));
    }
    const char* noun = full ? " element parameter" : " host parameter";
    out << parameters.size() << noun << (parameters.size() == 1 ? "" : "s") << "\n";
    for (const std::string& line : lines)
        out << line << "\n";
    return 0;
}

int ParamsCommand(const Host::PluginLibrary& library, const InstanceOptions& options, bool allParameters,
                  std::ostream& out, std::ostream& err)
{
    Host::HostSide host;
    Host::CreateSettings settings;
    settings.hostText = "pellux-host";
    settings.channelConfig = kStereo;
    const Host::PluginInstance instance(library, host, settings);
    if (instance.CreateResult() != 0)
        return CallFailed("creating the instance (selector 1)", instance.CreateResult(), err);
    Host::ArgumentBlock layout(8);
    layout.Put<float>(0, settings.sampleRate);
    layout.Put<int32_t>(4, kStereo);
    if (const int32_t result = instance.Call(17, kUIThread, layout.Data()); result != 0)
        return CallFailed("setting rate and layout (selector 17)", result, err);
    Host::ArgumentBlock words(16);
    if (const int32_t result = instance.Call(5, kUIThread, words.Data()); result != 0)
        return CallFailed("starting the instance (selector 5)", result, err);
    int code = ApplyInstanceOptions(library, instance, options, out, err);
    if (code == 0)
        code = ListParameters(instance, Host::ParameterList::kAutomatable, out, err);
    if (code == 0 && allParameters) {
        out << "\n";
        code = ListParameters(instance, Host::ParameterList::kFull, out, err);
    }
    if (code == 0 && !options.saveState.empty())
        code = SaveInstanceState(instance, options.saveState, out, err);
    // Stopped as a host stops an instance before it lets it go, whatever happened before.
    Host::ArgumentBlock stopWords(16);
    if (const int32_t result = instance.Call(6, kUIThread, stopWords.Data()); result != 0 && code == 0)
        return CallFailed("stopping the instance (selector 6)", result, err);
    return code;
}

}  // namespace HostTool
