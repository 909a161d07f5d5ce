/*
 * Starts an instance of the plug-in library twice against a loopback server, first with no service
 * address in the settings and then with the server's own. The first start must leave the server
 * without requests; the second must send the expected request line and header.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QxBase/Util/ConfigFile.h"
#include "host/HostSide.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginFactoryImpl.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/LoopbackHttpServer.h"

// An instance of the shared library, started as a host starts it, asks the update service that
// the settings name (a loopback server here) and nobody when they name none.
namespace {

using TestSupport::LoopbackHttpServer;

// Keeps the address in the settings for its own lifetime, and removes it on destruction.
class ConfiguredService {
public:
    explicit ConfiguredService(const std::string& address) : settings_(Key())
    {
        // Clears the stored check time too, so nothing from an earlier instance carries over.
        Clear();
        if (!address.empty())
            settings_.SetString(String("Update Service Address"), String(address.c_str()));
    }
    ~ConfiguredService() { Clear(); }

private:
    // Static because it runs in the initializer list, before settings_ exists.
    static String Key()
    {
        const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
        return String("SOFTWARE/%1/%2").Arg(definition.GetCompanyName()).Arg(definition.GetProductCode());
    }
    void Clear()
    {
        settings_.DeleteValue(String("Update Service Address"));
        settings_.DeleteValue(String("LastUpdateCheckTime"));
    }

    Util::ConfigFile settings_;
};

TEST(UpdateCheckProtocol, AStartedInstanceAsksTheConfiguredServiceOnly)
{
    LoopbackHttpServer server([](const std::string&) {
        return LoopbackHttpServer::Reply("200 OK", R"({"Data":{"updateAvailable":false}})");
    });
    {
        const ConfiguredService none("");
        Host::HostSide host;
        // The returned instance is a temporary, destroyed at the end of this statement.
        ASSERT_NE(PluginTest::MakeLibraryInstance(host), nullptr);
    }
    EXPECT_TRUE(server.Requests().empty());

    // Has to precede the instance, which looks for the address once started.
    const ConfiguredService configured(server.Url(""));
    Host::HostSide host;
    std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
    ASSERT_NE(instance, nullptr);
    // Requests()[0] exists only once a request has arrived.
    ASSERT_TRUE(server.WaitForRequests(1));
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.rfind("GET /public/updates/v1/PELLUX9KRN/9/0/3/ HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nx-api-key: Q7mWk2RzP9vLc4XsT8nHb3YdF6jGa1UeN5oKw0Ip\r\n"), std::string::npos)
        << request;
    instance.reset();
}

}  // namespace
