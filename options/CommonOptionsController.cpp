#include "options/CommonOptionsController.h"

#include <json/json.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "QxBase/Network/Http.h"
#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/TickCount.h"
#include "platform/win/Window.h"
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

// A message-only window of the creating thread to which the last tick posts itself, so that the
// timer it ran in is destroyed after that tick has returned: a timer is never torn down under its
// own running callback.
class CommonOptionsController::DeferredRelease {
public:
    static constexpr uint32_t kReleaseMessage = Win::WM_APP + 0x51;

    DeferredRelease()
    {
        static const char* const kClass = "QxCommonOptionsDeferredRelease";
        if (!Win::EnsureWindowClass(kClass, &Procedure))
            return;
        window_ = Win::CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, Win::HWND_MESSAGE, Win::GetModuleHandleA(nullptr),
                                       nullptr);
        if (window_ != nullptr)
            Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    }
    ~DeferredRelease()
    {
        if (window_ != nullptr) {
            Win::SetWindowLongPtrW(window_, Win::GWLP_USERDATA, 0);
            Win::DestroyWindow(window_);
        }
    }
    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;

    // Keeps the timer until the posted message comes; false when it cannot be posted.
    bool Retire(std::unique_ptr<UI::SimpleTimer> timer)
    {
        if (window_ == nullptr || !Win::PostMessageW(window_, kReleaseMessage, 0, 0))
            return false;
        retired_.push_back(std::move(timer));
        return true;
    }
    bool HasRetired() const { return !retired_.empty(); }

private:
    static Win::LRESULT Procedure(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        if (message != kReleaseMessage)
            return Win::DefWindowProcW(window, message, wParam, lParam);
        if (auto* self = reinterpret_cast<DeferredRelease*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA)))
            self->retired_.clear();
        return 0;
    }

    Win::HWND window_ = nullptr;
    std::vector<std::unique_ptr<UI::SimpleTimer>> retired_;
};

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
    deferred_.reset();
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
        // A tick of a released timer that comes before its deferred release does nothing.
        auto live = std::make_shared<bool>(true);
        pollTimer_ = std::make_unique<UI::SimpleTimer>(
            [this, live] {
                if (*live)
                    PollUpdateReply();
            },
            kPollIntervalMs, false, nullptr, 0);
        pollLive_ = std::move(live);
        if (!pollTimer_->IsRunning())
            throw std::runtime_error("no poll timer");
    } catch (...) {
        // Abandoned until the next instance starts.
        pollTimer_.reset();
        pollLive_.reset();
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
    if (pollTimer_ == nullptr)
        return;
    if (!deferred_)
        deferred_ = std::make_unique<DeferredRelease>();
    if (pollLive_)
        *pollLive_ = false;
    pollLive_.reset();
    // Without a window to post to, the timer goes at once (it copes with that inside its tick).
    deferred_->Retire(std::move(pollTimer_));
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

void CommonOptionsController::OnUpdateCheckReply(std::optional<bool> updateAvailable)
{
    updateAvailable_ = updateAvailable;
    UpdateInfoChanged.Emit();
}

}  // namespace Controller
