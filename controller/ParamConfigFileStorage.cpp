#include "controller/ParamConfigFileStorage.h"

#include <cmath>
#include <utility>

namespace Controller {

namespace ParamConfigFileStorage_detail {

bool Read(const Util::ConfigFile& store, const String& key, bool fallback)
{
    return store.GetBool(key, fallback);
}

float Read(const Util::ConfigFile& store, const String& key, float fallback)
{
    return store.GetFloat(key, fallback);
}

unsigned int Read(const Util::ConfigFile& store, const String& key, unsigned int fallback)
{
    return store.GetUInt(key, fallback);
}

String Read(const Util::ConfigFile& store, const String& key, const String& fallback)
{
    return store.GetString(key, fallback);
}

void Write(Util::ConfigFile& store, const String& key, bool value)
{
    store.SetBool(key, value);
}

void Write(Util::ConfigFile& store, const String& key, float value)
{
    store.SetFloat(key, value);
}

void Write(Util::ConfigFile& store, const String& key, unsigned int value)
{
    store.SetUInt(key, value);
}

void Write(Util::ConfigFile& store, const String& key, const String& value)
{
    store.SetString(key, value);
}

}  // namespace ParamConfigFileStorage_detail

template class ParamConfigFileStorage<bool>;
template class ParamConfigFileStorage<float>;
template class ParamConfigFileStorage<unsigned int>;
template class ParamConfigFileStorage<String>;

BoolParamConfigFile::BoolParamConfigFile(bool defaultValue, std::shared_ptr<Util::ConfigFile> store, const String& key,
                                         ParamConfigFileStorage<bool>::WriteMode mode)
    : BoolParam(std::make_unique<ParamConfigFileStorage<bool>>(std::move(store), key, defaultValue, mode))
{
    SetRange(value_range<bool>(false, true));
    SetDefault(defaultValue);
}

FloatParamConfigFile::FloatParamConfigFile(float defaultValue, value_range<float> range,
                                           std::shared_ptr<Util::ConfigFile> store, const String& key)
    : FloatParam(std::make_unique<ParamConfigFileStorage<float>>(std::move(store), key, defaultValue,
                                                                 ParamConfigFileStorage<float>::kWriteEveryChange))
{
    SetRange(range);
    SetDefault(defaultValue);
    // The settings file is a text a user can edit. A stored NaN or infinity is no value for the
    // DSP: it goes through the parameter's filter as a set would (NaN gives the default, an
    // infinity the range's end), and the repaired value is what is kept and written back. A finite
    // value outside the range stays as stored until the next SetValue.
    float loaded = GetValue();
    if (!std::isfinite(loaded)) {
        ClampToRange(loaded);
        GetStorage()->Set(loaded);
    }
}

EnumParamConfigFile::EnumParamConfigFile(unsigned int defaultValue, value_range<unsigned int> range,
                                         std::vector<String> valueNames, std::shared_ptr<Util::ConfigFile> store,
                                         const String& key)
    : EnumParam(std::make_unique<ParamConfigFileStorage<unsigned int>>(
          std::move(store), key, defaultValue, ParamConfigFileStorage<unsigned int>::kWriteEveryChange)),
      storage_(static_cast<ParamConfigFileStorage<unsigned int>*>(GetStorage()))
{
    SetRange(range);
    SetDefault(defaultValue);
    valueNames_ = std::move(valueNames);
}

String EnumParamConfigFile::GetValueName(unsigned int value) const
{
    return value < valueNames_.size() ? valueNames_[value] : String("");
}

StringParamConfigFile::StringParamConfigFile(std::shared_ptr<Util::ConfigFile> store, const String& key,
                                             ParamConfigFileStorage<String>::WriteMode mode, const String& defaultText)
    : StringParam(std::make_unique<ParamConfigFileStorage<String>>(std::move(store), key, defaultText, mode))
{
    SetDefault(defaultText);
}

}  // namespace Controller
