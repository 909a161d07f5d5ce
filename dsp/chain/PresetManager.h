#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "QxBase/Util/String.h"
#include "dsp/chain/Preset.h"

namespace Preset {

// The presets of one preset window, loaded from files on request and kept by path. Only a file
// that reads as a whole and passes the acceptance check is kept; anything else is read again on
// the next request. [ui-thread]
class PresetManager {
public:
    using Factory = std::function<std::shared_ptr<Preset>()>;

    // Without a factory the manager makes plain presets.
    explicit PresetManager(Factory factory = {});
    virtual ~PresetManager() = default;
    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Empty when no file is there, it cannot be read or is no preset, or the check refuses it.
    std::shared_ptr<Preset> LoadPreset(const String& path);
    // Whether a preset read from a file may be used; every one by default.
    virtual bool AcceptPreset(const Preset& preset, const String& path);

    // Whether the presets this manager reads are the user's own: copied into each one's deletable
    // and updatable flags.
    void SetUserPresets(bool user) { userPresets_ = user; }
    bool GetUserPresets() const { return userPresets_; }
    // Set while the manager itself changes the settings (a preset being applied), when the
    // window does not follow them.
    void SetBusy(bool busy) { busy_ = busy; }
    bool IsBusy() const { return busy_; }
    const std::optional<String>& GetLastError() const { return lastError_; }
    void SetLastError(std::optional<String> error) { lastError_ = std::move(error); }
    bool IsCached(const String& path) const { return cache_.count(path) != 0; }
    void ClearCache() { cache_.clear(); }

private:
    std::shared_ptr<Preset> Read(const String& path);

    std::map<String, std::shared_ptr<Preset>> cache_;
    Factory factory_;
    bool userPresets_ = true;
    bool busy_ = false;
    std::optional<String> lastError_;
};

}  // namespace Preset
