#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"

namespace Network {
class Http;
}

namespace UI {
class SimpleTimer;
}

namespace Win {
class TickCount;
}

namespace Util {
class ConfigFile;
}

namespace Controller {

// The instance's options that every product shares: the once-a-day question to the maker's update
// service whether a newer version exists, its answer, and where the companion application that
// installs updates is. The answer lives in memory only. UI thread only: the request runs on its own
// thread inside Network::Http, and a one-second poll timer of the creating thread collects it.
class CommonOptionsController : public Trackable {
public:
    // What the product tells about its update service. The address and the key are product
    // settings: the settings store's "Update Service Address" and "Update Service Key" replace
    // them. Without an address the instance asks nobody.
    struct UpdateService {
        // Scheme and host, without a path, e.g. "https://host".
        String baseAddress;
        String serviceKey;
        // The product family's code ("PELLUX9") and version, which the request path names.
        String productCode = String("PELLUX9");
        uint32_t major = 9;
        uint32_t minor = 0;
        uint32_t patch = 3;
    };
    // The edition codes of the request path.
    enum class Edition { Top, Middle, Lowest };

    static constexpr const char* kApiMagicSetting = "api magic";
    static constexpr const char* kLastCheckSetting = "LastUpdateCheckTime";
    static constexpr const char* kAddressSetting = "Update Service Address";
    static constexpr const char* kKeySetting = "Update Service Key";
    static constexpr const char* kUpdateDeskKey = "SOFTWARE/Tavrion/UpdateDesk";
    static constexpr const char* kAppPathSetting = "AppPath";
    static constexpr const char* kDefaultUpdateDeskPath =
        "C:\\Program Files (x86)\\Tavrion\\Update Desk\\win32\\Tavrion Update Desk.exe";
    static constexpr const char* kUpdateDeskStartPage = "--qx_startpage=update";
    // The maker's pages the options pages link to; product settings of the same store replace them.
    static constexpr const char* kDownloadPageSetting = "Update Desk Download Address";
    static constexpr const char* kDefaultDownloadPage = "https://www.tavrion.com/updatedesk";
    static constexpr const char* kCommunitySetting = "Community Address";
    static constexpr const char* kDefaultCommunityAddress = "https://www.tavrion.com/community/";
    static constexpr uint32_t kCheckIntervalSeconds = 86400;
    static constexpr int32_t kRequestTimeoutMs = 2000;
    static constexpr uint32_t kPollIntervalMs = 1000;

    // [ui-thread] The store (the product's settings key) must outlive the controller; without one
    // no check is made.
    explicit CommonOptionsController(Util::ConfigFile* settings = nullptr);
    CommonOptionsController(Util::ConfigFile* settings, UpdateService service);
    virtual ~CommonOptionsController();
    CommonOptionsController(const CommonOptionsController&) = delete;
    CommonOptionsController& operator=(const CommonOptionsController&) = delete;

    // [ui-thread] Asks the service unless the last stored answer is at most a day old: starts the
    // request and the poll timer. A failure to start leaves the controller idle.
    void CheckForUpdates(Edition edition);
    // [ui-thread] The poll timer's tick: takes in a finished reply and goes idle.
    void PollUpdateReply();
    // [ui-thread] Whether the companion application's program file exists; keeps its path
    // ("AppPath" of its settings key, else the default place) in the companion path.
    bool LocateUpdateDesk();

    // [ui-thread] An update-check reply's "updateAvailable" as the header shows it. Emits
    // UpdateInfoChanged.
    void OnUpdateCheckReply(std::optional<bool> updateAvailable);

    // [ui-thread] The companion application's download page: the store's setting, else the default.
    String GetDownloadPageAddress() const;
    // [ui-thread] The start of the community pages' addresses, which a path word ends.
    String GetCommunityAddress() const;

    std::optional<bool> GetUpdateAvailable() const { return updateAvailable_; }
    std::optional<bool> GetUpgradeAvailable() const { return upgradeAvailable_; }
    const std::optional<String>& GetUpgradeAddress() const { return upgradeAddress_; }
    const String& GetUpdateDeskPath() const { return updateDeskPath_; }
    // Requesting: a request and its poll timer exist.
    bool IsRequesting() const { return request_ != nullptr; }
    bool HasPollTimer() const { return pollTimer_ != nullptr; }

    // Seconds since 1970 of the rate limit and the stored check time; the system clock unless
    // replaced.
    std::function<int64_t()> clock;
    // Times the request's time-out; the platform's clock when null.
    const Win::TickCount* requestClock = nullptr;

    // Emitted after a reply has been taken in.
    Signal<> UpdateInfoChanged;
    // The name the header connects under.
    Signal<>& updateStateChanged = UpdateInfoChanged;

private:
    // Reads the members of the reply's "Data" object that have the right type.
    void TakeReply(const String& body);
    // Back to idle: the request and the poll timer go, also from inside the timer's own tick.
    void Release();

    Util::ConfigFile* settings_;
    UpdateService service_;
    std::unique_ptr<Network::Http> request_;
    std::unique_ptr<UI::SimpleTimer> pollTimer_;
    std::optional<bool> updateAvailable_;
    std::optional<bool> upgradeAvailable_;
    std::optional<String> upgradeAddress_;
    String updateDeskPath_;
};

}  // namespace Controller
