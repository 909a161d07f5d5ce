#include "views/main/AnalyticsStartupReport.h"

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/SystemInfo.h"
#include "ui/canvas/Canvas.h"

namespace UI {

namespace {

struct InstallerRow {
    const char* edition;
    const char* label;
    // The sibling bundle whose own installer may have put this edition on the machine.
    const char* bundleKey;
    const char* bundleCode;
    const char* bundleLabel;
};

constexpr const char* kSuiteKey = "SOFTWARE\\Tavrion\\PelluxSuite9\\Analytics";

const InstallerRow kInstallerRows[] = {
    {"PXI2-FREE", "Pellux Imager 2 Free", nullptr, nullptr, nullptr},
    {"PX9-STD", "Pellux 9 Standard", kSuiteKey, "PXS9-STD", "Pellux Suite 9 Standard"},
    {"PX9-ADV", "Pellux 9 Advanced", kSuiteKey, "PXS9-ADV", "Pellux Suite 9 Advanced"},
};

}  // namespace

std::optional<String> AnalyticsStartupReport::InstallerType(const Util::ConfigFile& settings)
{
    const String value = settings.GetString(String(kInstallerTypeValue), String("None"));
    for (const InstallerRow& row : kInstallerRows) {
        if (value != row.edition)
            continue;
        if (row.bundleKey != nullptr) {
            // Beside the product's own store, on the same root.
            const std::shared_ptr<Registry::Store> root(std::shared_ptr<Registry::Store>(), &settings.Root());
            const Util::ConfigFile bundle(String(row.bundleKey), root);
            if (bundle.GetString(String(kInstallerTypeValue), String("")) == row.bundleCode)
                return String(row.bundleLabel);
        }
        return String(row.label);
    }
    return std::nullopt;
}

void AnalyticsStartupReport::Post(const Util::ConfigFile&, const std::optional<String>& installerType, Canvas* canvas,
                                  int64_t productId)
{
    if (canvas == nullptr)
        return;
    const auto post = [&](const char* action, Analytics::EventValue value) {
        Analytics::Event event(String(kCategory), String(action), std::move(value));
        event.SetCustomDimension(kProductIdDimension, String::Number(productId));
        Command::PostEventCommand command(nullptr, std::move(event));
        canvas->GetCommandManager().Invoke(command);
    };
    if (installerType)
        post("Installer Type", *installerType);
    post("Processor Count", static_cast<uint32_t>(Util::ProcessorCount()));
    post("Physical Memory", static_cast<uint32_t>(Util::PhysicalMemoryMB()));
    const auto [width, height] = Util::DesktopSize();
    post("Desktop Size", String("%1x%2").Arg(width).Arg(height));
}

}  // namespace UI
