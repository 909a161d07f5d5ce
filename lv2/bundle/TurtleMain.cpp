// pellux-lv2-ttl LIBRARY FOLDER: writes the bundle's manifest.ttl and the plug-in's description
// into FOLDER from what the product library tells of itself, so that no name, range or version
// is written twice.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "lv2/PortLayout.h"
#include "lv2/Turtle.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProductDescription.h"

namespace {

bool Write(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::cerr << "pellux-lv2-ttl: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pellux-lv2-ttl LIBRARY FOLDER\n";
        return 2;
    }
    std::string error;
    std::unique_ptr<Host::PluginLibrary> library = Host::PluginLibrary::Load(argv[1], error);
    if (!library) {
        std::cerr << "pellux-lv2-ttl: " << error << "\n";
        return 1;
    }
    const Host::PluginLibrary& kept = Host::PluginLibrary::KeepUntilExit(std::move(library));
    Host::ArgumentBlock record(Host::ProductDescription::kRecordSize);
    if (const int32_t result = Host::DescribeInto(kept, {}, Host::CreateSettings{}.formatKind, record); result != 0) {
        std::cerr << "pellux-lv2-ttl: the library describes no product (code " << result << ")\n";
        return 1;
    }
    std::vector<Host::ParameterInfo> parameters;
    {
        Host::HostSide host;
        Host::PluginInstance instance(kept, host);
        const int32_t result =
            instance.CreateResult() == 0
                ? Host::ParameterAccess(instance, Host::ParameterList::kAutomatable).Describe(parameters)
                : instance.CreateResult();
        if (result != 0) {
            std::cerr << "pellux-lv2-ttl: the library lists no host parameters (code " << result << ")\n";
            return 1;
        }
    }
    const Lv2Bridge::BundleDescription bundle =
        Lv2Bridge::DescribeBundle(Host::ProductDescription::FromRecord(record), parameters);
    const std::string folder = argv[2];
    if (!Write(folder + "/manifest.ttl", bundle.manifest) ||
        !Write(folder + "/" + Lv2Bridge::kDescriptionFile, bundle.plugin))
        return 1;
    return 0;
}
