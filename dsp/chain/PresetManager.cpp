#include "dsp/chain/PresetManager.h"

#include <utility>

#include "QxBase/Util/File.h"

namespace Preset {

PresetManager::PresetManager(Factory factory) : factory_(std::move(factory))
{
}

bool PresetManager::AcceptPreset(const Preset&, const String&)
{
    return true;
}

std::shared_ptr<Preset> PresetManager::Read(const String& path)
{
    const FilePath file(path);
    if (file.IsEmpty() || !Util::File(FilePath(file.NativeText())).Exists())
        return nullptr;
    std::shared_ptr<Preset> preset = factory_ ? factory_() : std::make_shared<Preset>();
    if (!preset)
        return nullptr;
    preset->isDeletable = userPresets_;
    preset->isUpdatable = userPresets_;
    if (preset->Read(file))
        return nullptr;
    if (!AcceptPreset(*preset, path))
        return nullptr;
    return preset;
}

std::shared_ptr<Preset> PresetManager::LoadPreset(const String& path)
{
    if (const auto cached = cache_.find(path); cached != cache_.end())
        return cached->second;
    try {
        std::shared_ptr<Preset> preset = Read(path);
        if (preset)
            cache_[path] = preset;
        return preset;
    } catch (...) {
        lastError_.reset();
        return nullptr;
    }
}

}  // namespace Preset
