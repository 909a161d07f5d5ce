#include "ui/controllers/CommonOptionsController.h"

#include <json/json.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "QxBase/Network/Http.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/TickCount.h"
#include "ui/core/SimpleTimer.h"

namespace Controller {

namespace {

int64_t SystemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char* EditionCode(CommonOptionsController::Edition edition)
{
    switch (edition) {
    case CommonOptionsController::Edition::Lowest:
        return "QRB";
    case CommonOptionsController::Edition::Middle:
        return "JEX";
    default:
        return "KRN";
    }
}

}  // namespace

CommonOptionsController::CommonOptionsController(Util::ConfigFile* settings)
    : CommonOptionsController(settings, UpdateService())
{
}

CommonOptionsController::CommonOptionsController(Util::ConfigFile* settings, UpdateService service)
    : clock(&SystemSeconds), settings_(settings), service_(std::move(service))
{
}

CommonOptionsController::~CommonOptionsController()
{
    pollTimer_.reset();
    request_.reset();
}

void CommonOptionsController::CheckForUpdates(Edition edition)
{
    if (settings_ == nullptr)
        return;
    const String magic = settings_->GetString(String(kApiMagicSetting), String("public"));
    const String base = settings_->GetString(String(kAddressSetting), service_.baseAddress);
    const String key = settings_->GetString(String(kKeySetting), service_.serviceKey);
    // The product names no service of its own: there is nobody to ask.
    if (base.IsEmpty())
        return;
    const int64_t last = settings_->GetUInt(String(kLastCheckSetting), 0);
    const auto difference = static_cast<float>(clock() - last);
    if (!(difference > static_cast<float>(kCheckIntervalSeconds)))
        return;

    try {
        request_ = std::make_unique<Network::Http>(requestClock != nullptr ? *requestClock : Win::TickClock());
        std::ostringstream address;
        address << base.Bytes() << '/' << magic.Bytes() << "/updates/v1/" << service_.productCode.Bytes()
                << EditionCode(edition) << '/' << service_.major << '/' << service_.minor << '/' << service_.patch
                << '/';
        const std::map<String, String> headers{{String("x-api-key"), key}};
        request_->Get(String(address.str()), headers, kRequestTimeoutMs);
        // The timer may be destroyed inside its own tick (Release does so): it runs a copy of
        // its callback and starts no tick after its destruction.
        pollTimer_ =
            std::make_unique<UI::SimpleTimer>([this] { PollUpdateReply(); }, kPollIntervalMs, false, nullptr, 0);
        if (!pollTimer_->IsRunning())
            throw std::runtime_error("no poll timer");
    } catch (...) {
        // Abandoned until the next instance starts.
        pollTimer_.reset();
        request_.reset();
    }
}

void CommonOptionsController::PollUpdateReply()
{
    if (request_ == nullptr) {
        Release();
        return;
    }
    if (!request_->Poll())
        return;
    const String error = request_->GetError();
    if (error.IsEmpty()) {
        const String body = request_->TakeResult();
        if (body.Bytes().find("updateAvailable") != std::string::npos) {
            TakeReply(body);
            if (settings_ != nullptr)
                settings_->SetUInt(String(kLastCheckSetting), static_cast<uint32_t>(clock()));
            UpdateInfoChanged.Emit();
        }
    }
    Release();
}

void CommonOptionsController::TakeReply(const String& body)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const std::string& text = body.Bytes();
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
        return;
    const Json::Value& data = root["Data"];
    if (!data.isObject())
        return;
    if (const Json::Value& update = data["updateAvailable"]; update.isBool())
        updateAvailable_ = update.asBool();
    if (const Json::Value& upgrade = data["upgradeAvailable"]; upgrade.isBool())
        upgradeAvailable_ = upgrade.asBool();
    if (const Json::Value& address = data["upgradeURL"]; address.isString())
        upgradeAddress_ = String(address.asString());
}

void CommonOptionsController::Release()
{
    request_.reset();
    pollTimer_.reset();
}

bool CommonOptionsController::LocateUpdateDesk()
{
    const Util::ConfigFile desk{String(kUpdateDeskKey)};
    updateDeskPath_ = desk.GetString(String(kAppPathSetting), String(""));
    if (!updateDeskPath_.IsEmpty() && Util::File(FilePath(updateDeskPath_)).Exists())
        return true;
    updateDeskPath_ = String(kDefaultUpdateDeskPath);
    return Util::File(FilePath(updateDeskPath_)).Exists();
}

String CommonOptionsController::GetDownloadPageAddress() const
{
    const String fallback(kDefaultDownloadPage);
    return settings_ != nullptr ? settings_->GetString(String(kDownloadPageSetting), fallback) : fallback;
}

String CommonOptionsController::GetCommunityAddress() const
{
    const String fallback(kDefaultCommunityAddress);
    return settings_ != nullptr ? settings_->GetString(String(kCommunitySetting), fallback) : fallback;
}

void CommonOptionsController::OnUpdateCheckReply(std::optional<bool> updateAvailable)
{
    updateAvailable_ = updateAvailable;
    UpdateInfoChanged.Emit();
}

}  // namespace Controller
