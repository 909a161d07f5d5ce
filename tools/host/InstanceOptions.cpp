#include "tools/host/InstanceOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProductDescription.h"
#include "host/StateChunkAccess.h"
#include "protocol/HostProtocol.h"
#include "tools/host/CallFailures.h"

namespace HostTool {

namespace {

using Util::kUIThread;
// Value texts up to this long line up the notes after them.
constexpr size_t kAlignedValueWidth = 24;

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

}  // namespace

int ApplyInstanceOptions(const Host::PluginLibrary& library, const Host::PluginInstance& instance,
                         const InstanceOptions& options, std::ostream& out, std::ostream& err)
{
    std::vector<ResolvedSetting> settings;
    if (const int code = ResolveSettings(instance, options.settings, settings, err); code != 0)
        return code;
    if (!options.loadState.empty()) {
        if (const int code = LoadState(library, instance, options.loadState, out, err); code != 0)
            return code;
    }
    return ApplySettings(instance, settings, out, err);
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

int ListParameters(const Host::PluginInstance& instance, Host::ParameterList list,
                   const std::vector<Host::ParameterInfo>& hostParameters, std::ostream& out, std::ostream& err)
{
    std::vector<Host::ParameterInfo> parameters;
    if (const int code = DescribeParameterList(instance, list, parameters, err); code != 0)
        return code;
    const bool full = list == Host::ParameterList::kFull;
    const Host::ParameterAccess access(instance, list);
    struct Row {
        std::string index, name, value, note;
    };
    std::vector<Row> rows;
    size_t indexWidth = 3, nameWidth = 0, valueWidth = 0;
    for (uint32_t index = 0; index < parameters.size(); ++index) {
        float value = 0.0f;
        if (const int32_t result = access.Get(kUIThread, index, value); result != 0)
            return result == kNotServed ? NoParameters(err)
                                        : CallFailed(full ? "reading an element parameter (selector 14)"
                                                          : "reading a host parameter (selector 10)",
                                                     result, err);
        const Host::ParameterInfo& parameter = parameters[index];
        // The element list's index is what --set takes as "#N"; the library names no element, so
        // the index is what tells apart the parameters that share a name.
        Row row{(full ? "#" : "") + std::to_string(index), parameter.name, ShownValue(parameter, value), ""};
        if (parameter.storage == Host::ParameterInfo::kKeptInSettings)
            row.note = "machine-wide setting";
        if (parameter.automatableIndex && *parameter.automatableIndex < hostParameters.size())
            row.note += (row.note.empty() ? "" : ", ") + std::string("host parameter ") +
                        hostParameters[*parameter.automatableIndex].name;
        indexWidth = std::max(indexWidth, row.index.size());
        nameWidth = std::max(nameWidth, row.name.size());
        // A long value text (a standard's full name) would push every note far out.
        if (row.value.size() <= kAlignedValueWidth)
            valueWidth = std::max(valueWidth, row.value.size());
        rows.push_back(std::move(row));
    }
    const char* noun = full ? " element parameter" : " host parameter";
    out << parameters.size() << noun << (parameters.size() == 1 ? "" : "s") << "\n";
    for (const Row& row : rows) {
        out << std::string(indexWidth - row.index.size(), ' ') << row.index << "  " << row.name
            << std::string(nameWidth - row.name.size(), ' ') << "  " << row.value;
        if (!row.note.empty())
            out << std::string(valueWidth - std::min(valueWidth, row.value.size()), ' ') << "  " << row.note;
        out << "\n";
    }
    return 0;
}

int StartStereoInstance(const Host::PluginInstance& instance, float sampleRate, std::ostream& err)
{
    Host::ArgumentBlock layout(sizeof(HostProtocol::SampleRateAndLayoutBlock));
    layout.Put<float>(offsetof(HostProtocol::SampleRateAndLayoutBlock, sampleRate), sampleRate);
    layout.Put<int32_t>(offsetof(HostProtocol::SampleRateAndLayoutBlock, channelConfig), HostProtocol::kChannelStereo);
    if (const int32_t result = instance.Call(HostProtocol::Selector::SetSampleRateAndLayout, kUIThread, layout.Data());
        result != 0)
        return CallFailed("setting rate and layout (selector 17)", result, err);
    Host::ArgumentBlock words(16);
    if (const int32_t result = instance.Call(HostProtocol::Selector::Initialize, kUIThread, words.Data()); result != 0)
        return CallFailed("starting the instance (selector 5)", result, err);
    return 0;
}

int StopInstance(const Host::PluginInstance& instance, int code, std::ostream& err)
{
    Host::ArgumentBlock words(16);
    if (const int32_t result = instance.Call(HostProtocol::Selector::Uninitialize, kUIThread, words.Data());
        result != 0 && code == 0)
        return CallFailed("stopping the instance (selector 6)", result, err);
    return code;
}

int ParamsCommand(const Host::PluginLibrary& library, const InstanceOptions& options, bool allParameters,
                  std::ostream& out, std::ostream& err)
{
    Host::HostSide host;
    Host::CreateSettings settings;
    settings.hostText = "pellux-host";
    settings.channelConfig = HostProtocol::kChannelStereo;
    const Host::PluginInstance instance(library, host, settings);
    if (instance.CreateResult() != 0)
        return CallFailed("creating the instance (selector 1)", instance.CreateResult(), err);
    if (const int code = StartStereoInstance(instance, settings.sampleRate, err); code != 0)
        return code;
    int code = ApplyInstanceOptions(library, instance, options, out, err);
    std::vector<Host::ParameterInfo> hostParameters;
    if (code == 0)
        code = DescribeParameterList(instance, Host::ParameterList::kAutomatable, hostParameters, err);
    if (code == 0)
        code = ListParameters(instance, Host::ParameterList::kAutomatable, hostParameters, out, err);
    if (code == 0 && allParameters) {
        out << "\n";
        code = ListParameters(instance, Host::ParameterList::kFull, hostParameters, out, err);
    }
    if (code == 0 && !options.saveState.empty())
        code = SaveInstanceState(instance, options.saveState, out, err);
    return StopInstance(instance, code, err);
}

}  // namespace HostTool
