#include "tools/host/ParameterSettings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "platform/registry/FileStore.h"
#include "tools/host/CallFailures.h"

namespace HostTool {

namespace {

using Util::kUIThread;

// A number as the listing shows it.
std::string Number(float value)
{
    return Host::ParameterValueText(Host::ParameterInfo{}, value);
}

// The whole text as a finite decimal number.
std::optional<float> ReadNumber(const std::string& text)
{
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [next, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || next != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "#N" with N a whole decimal number; an N too large for the list is kept as the largest index.
std::optional<uint64_t> ReadElementIndex(const std::string& name)
{
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    uint64_t index = 0;
    const char* end = name.data() + name.size();
    const auto [next, failure] = std::from_chars(name.data() + 1, end, index);
    if (next != end || (failure != std::errc() && failure != std::errc::result_out_of_range))
        return std::nullopt;
    if (failure == std::errc::result_out_of_range)
        return UINT64_MAX;
    return index;
}

std::string Choices(const Host::ParameterInfo& parameter)
{
    std::string text;
    for (size_t i = 0; i < parameter.valueTexts.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += parameter.valueTexts[i] + " (" + Number(parameter.minimum + static_cast<float>(i)) + ")";
    }
    return text;
}

// The host's float for `text`: a number within the parameter's range, as a host stores it (for a
// choice its index), or else the text of one of a choice's values ("Haas"; "4096" for a choice
// whose indices stop below 4096).
int ReadValue(const ResolvedSetting& setting, const std::string& text, float& value, std::ostream& err)
{
    const Host::ParameterInfo& parameter = setting.parameter;
    const std::optional<float> number = ReadNumber(text);
    if (number && *number >= parameter.minimum && *number <= parameter.maximum) {
        value = *number;
        return 0;
    }
    if (parameter.kind == Host::ParameterInfo::kEnum) {
        for (size_t i = 0; i < parameter.valueTexts.size(); ++i) {
            if (parameter.valueTexts[i] == text) {
                value = parameter.minimum + static_cast<float>(i);
                return 0;
            }
        }
    }
    if (parameter.kind == Host::ParameterInfo::kEnum) {
        // An index out of range is no choice either; the choices show their indices.
        err << "pellux-host: --set: " << Label(setting) << " has no choice '" << text << "'";
        if (parameter.valueTexts.empty())
            err << " (it names none: give its index, from " << Number(parameter.minimum) << " to "
                << Number(parameter.maximum) << ")\n";
        else
            err << "; its choices: " << Choices(parameter) << "\n";
        return 2;
    }
    if (number) {
        err << "pellux-host: --set: " << Label(setting) << " takes values from " << Number(parameter.minimum) << " to "
            << Number(parameter.maximum) << ", not " << Number(*number) << "\n";
        return 2;
    }
    err << "pellux-host: --set: " << Label(setting) << " takes a number from " << Number(parameter.minimum) << " to "
        << Number(parameter.maximum) << ", not '" << text << "'\n";
    return 2;
}

}  // namespace

bool ParseParameterSetting(const std::string& text, ParameterSetting& setting)
{
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;
    const std::string value = text.substr(equals + 1);
    // Not a choice's text either: no value of any parameter.
    float number = 0.0f;
    const auto [next, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (failure == std::errc() && next == value.data() + value.size() && !std::isfinite(number))
        return false;
    setting.name = text.substr(0, equals);
    setting.value = value;
    return true;
}

std::string Label(const ResolvedSetting& setting)
{
    if (setting.list == Host::ParameterList::kAutomatable)
        return setting.parameter.name;
    return setting.parameter.name + " (#" + std::to_string(setting.index) + ")";
}

std::string ShownValue(const Host::ParameterInfo& parameter, float value)
{
    std::string text = Host::ParameterValueText(parameter, value);
    // A bool's or an enumeration's text does not show the number the host stores.
    if (parameter.kind != Host::ParameterInfo::kFloat)
        text += " (" + Number(value) + ")";
    return text;
}

int DescribeParameterList(const Host::PluginInstance& instance, Host::ParameterList list,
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

int ResolveSettings(const Host::PluginInstance& instance, const std::vector<ParameterSetting>& settings,
                    std::vector<ResolvedSetting>& resolved, std::ostream& err)
{
    resolved.clear();
    if (settings.empty())
        return 0;
    std::vector<Host::ParameterInfo> host;
    if (const int code = DescribeParameterList(instance, Host::ParameterList::kAutomatable, host, err); code != 0)
        return code;
    // Described when a name is not a host parameter's; a library may serve the host parameters alone.
    std::optional<std::vector<Host::ParameterInfo>> elements;

    for (const ParameterSetting& setting : settings) {
        ResolvedSetting found;
        bool known = false;
        for (uint32_t i = 0; i < host.size() && !known; ++i) {
            if (host[i].name == setting.name) {
                found = {Host::ParameterList::kAutomatable, i, 0.0f, host[i]};
                known = true;
            }
        }
        if (!known && !elements) {
            elements.emplace();
            const int32_t result = Host::ParameterAccess(instance, Host::ParameterList::kFull).Describe(*elements);
            if (result != 0 && result != kNotServed)
                return CallFailed("describing the element parameters (selectors 12 and 13)", result, err);
        }
        if (!known) {
            std::vector<uint32_t> named;
            for (uint32_t i = 0; i < elements->size(); ++i) {
                if ((*elements)[i].name == setting.name)
                    named.push_back(i);
            }
            if (named.size() > 1) {
                // The library tells no element's name, so only the index tells these apart.
                err << "pellux-host: --set: '" << setting.name << "' is the name of " << named.size()
                    << " element parameters, ";
                for (size_t k = 0; k < named.size(); ++k)
                    err << (k == 0 ? "" : k + 1 == named.size() ? " and " : ", ") << "#" << named[k];
                err << "; set one by its index, as --set \"#" << named[0] << "=" << setting.value << "\"\n";
                return 2;
            }
            if (named.size() == 1) {
                found = {Host::ParameterList::kFull, named[0], 0.0f, (*elements)[named[0]]};
                known = true;
            }
        }
        if (!known) {
            if (const std::optional<uint64_t> index = ReadElementIndex(setting.name)) {
                if (elements->empty()) {
                    err << "pellux-host: --set: " << setting.name << ": the library serves no element parameters\n";
                    return 2;
                }
                if (*index >= elements->size()) {
                    err << "pellux-host: --set: " << setting.name << " is beyond the element list, which holds #0 to #"
                        << elements->size() - 1 << "\n";
                    return 2;
                }
                const auto i = static_cast<uint32_t>(*index);
                found = {Host::ParameterList::kFull, i, 0.0f, (*elements)[i]};
                known = true;
            }
        }
        if (!known) {
            err << "pellux-host: --set: no parameter is named '" << setting.name
                << "' (pellux-host params --all lists them)\n";
            return 2;
        }
        if (const int code = ReadValue(found, setting.value, found.value, err); code != 0)
            return code;
        resolved.push_back(found);
    }
    return 0;
}

int ApplySettings(const Host::PluginInstance& instance, const std::vector<ResolvedSetting>& settings, std::ostream& out,
                  std::ostream& err)
{
    for (const ResolvedSetting& setting : settings) {
        const bool full = setting.list == Host::ParameterList::kFull;
        const Host::ParameterAccess access(instance, setting.list);
        if (const int32_t result = access.Set(kUIThread, setting.index, setting.value); result != 0)
            return result == kNotServed && !full ? NoParameters(err)
                                                 : CallFailed(full ? "setting an element parameter (selector 15)"
                                                                   : "setting a host parameter (selector 11)",
                                                              result, err);
        float now = 0.0f;
        if (const int32_t result = access.Get(kUIThread, setting.index, now); result != 0)
            return result == kNotServed && !full ? NoParameters(err)
                                                 : CallFailed(full ? "reading an element parameter (selector 14)"
                                                                   : "reading a host parameter (selector 10)",
                                                              result, err);
        out << "set " << Label(setting) << " to " << ShownValue(setting.parameter, now) << "\n";
        if (setting.parameter.storage == Host::ParameterInfo::kKeptInSettings) {
            const std::string file = SettingsFile();
            err << "pellux-host: " << Label(setting) << " is kept in the settings for every instance"
                << (file.empty() ? ", but with no home folder known it lasts for this run only" : ": " + file) << "\n";
        }
    }
    return 0;
}

std::string SettingsFile()
{
    // The library runs in this process and finds its settings by the same environment; a library
    // never replaces the current user's store.
    const std::string folder = Registry::FileStore::DefaultFolder();
    return folder.empty() ? std::string() : folder + "/" + Registry::FileStore::kFileName;
}

}  // namespace HostTool
