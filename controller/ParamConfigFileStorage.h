#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/String.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "controller/ValueRange.h"

namespace Controller {

namespace ParamConfigFileStorage_detail {

// The settings store's typed reader and writer for each value type a registry-backed parameter
// can hold. An enumeration is kept as its index, never as its name.
bool Read(const Util::ConfigFile& store, const String& key, bool fallback);
float Read(const Util::ConfigFile& store, const String& key, float fallback);
unsigned int Read(const Util::ConfigFile& store, const String& key, unsigned int fallback);
String Read(const Util::ConfigFile& store, const String& key, const String& fallback);
void Write(Util::ConfigFile& store, const String& key, bool value);
void Write(Util::ConfigFile& store, const String& key, float value);
void Write(Util::ConfigFile& store, const String& key, unsigned int value);
void Write(Util::ConfigFile& store, const String& key, const String& value);

}  // namespace ParamConfigFileStorage_detail

// A value that lives under a named value of a settings store, machine-wide. The store is read
// once, when the storage is made; afterwards the value lives in memory (the memory storage's
// field is the cache) and reaches the store according to the write mode. Later changes made in
// the store by others are not seen. Nothing is reported: a missing or unusable stored value reads
// as the cached one, and a failed write leaves the cache in use all the same.
//
// The store is shared, so that it outlives every storage over it; a null store keeps the value in
// memory only.
template <typename T>
class ParamConfigFileStorage : public ParamMemoryStorage<T> {
public:
    // Stored settings depend on these numbers; any value other than 0 and 1 never writes.
    using WriteMode = int32_t;
    static constexpr WriteMode kWriteEveryChange = 0;
    static constexpr WriteMode kWriteOnDestruction = 1;
    static constexpr WriteMode kNeverWrite = 2;

    // [ui-thread] A usable stored value becomes the cached value; in mode 0 it is written back
    // when it differs from the initial value, which changes nothing stored. Nothing is written for
    // a missing value.
    ParamConfigFileStorage(std::shared_ptr<Util::ConfigFile> store, const String& key, T initial, WriteMode mode)
        : ParamMemoryStorage<T>(std::move(initial)), store_(std::move(store)), mode_(mode), key_(key)
    {
        ParamConfigFileStorage::Set(ParamConfigFileStorage::Load());
    }

    // [ui-thread] Mode 1 writes the last value here, even when it equals the initial one.
    ~ParamConfigFileStorage() override
    {
        if (mode_ == kWriteOnDestruction)
            ParamConfigFileStorage::Save(this->Get());
    }

    // [ui-thread] A value equal to the cached one is neither written nor announced.
    void Set(T value) override
    {
        if (!ParamStorage_detail::Differs(this->Get(), value))
            return;
        if (mode_ == kWriteEveryChange)
            Save(value);
        ParamMemoryStorage<T>::Set(std::move(value));
    }

    // [ui-thread] Writes the value under the key, whatever the mode.
    virtual void Save(T value)
    {
        if (store_)
            ParamConfigFileStorage_detail::Write(*store_, key_, value);
    }

    // [ui-thread] The stored value, or the cached one when there is no usable stored value.
    virtual T Load()
    {
        if (!store_)
            return this->Get();
        return ParamConfigFileStorage_detail::Read(*store_, key_, this->Get());
    }

    WriteMode GetWriteMode() const { return mode_; }
    const String& GetKey() const { return key_; }

private:
    std::shared_ptr<Util::ConfigFile> store_;
    WriteMode mode_;
    String key_;
};

extern template class ParamConfigFileStorage<bool>;
extern template class ParamConfigFileStorage<float>;
extern template class ParamConfigFileStorage<unsigned int>;
extern template class ParamConfigFileStorage<String>;

// A machine-wide switch, such as whether analytics are enabled.
class BoolParamConfigFile : public BoolParam {
public:
    // [ui-thread]
    BoolParamConfigFile(bool defaultValue, std::shared_ptr<Util::ConfigFile> store, const String& key,
                        ParamConfigFileStorage<bool>::WriteMode mode);
};

// A machine-wide number; every change is written at once. A stored finite value is not clamped to
// the range when it is read: it is reported as stored until the next SetValue clamps. A stored NaN
// reads as the default and an infinity as the nearer end of the range.
class FloatParamConfigFile : public FloatParam {
public:
    // [ui-thread]
    FloatParamConfigFile(float defaultValue, value_range<float> range, std::shared_ptr<Util::ConfigFile> store,
                         const String& key);
};

// A machine-wide choice, stored as its index; every change is written at once. Like the float
// kind, a stored index outside the range is reported until the next SetValue.
class EnumParamConfigFile : public EnumParam {
public:
    // [ui-thread]
    EnumParamConfigFile(unsigned int defaultValue, value_range<unsigned int> range, std::vector<String> valueNames,
                        std::shared_ptr<Util::ConfigFile> store, const String& key);

    // [ui-thread] The names are indexed from 0 whatever the range's minimum; a value past the last
    // name is named by an empty, non-null text.
    String GetValueName(unsigned int value) const override;

    // [ui-thread]
    ParamConfigFileStorage<unsigned int>& GetConfigFileStorage() const { return *storage_; }

private:
    // Owned by the parameter; kept typed for those who save through it.
    ParamConfigFileStorage<unsigned int>* storage_;
    std::vector<String> valueNames_;
};

// A machine-wide text, such as a canvas's resource override folder.
class StringParamConfigFile : public StringParam {
public:
    // [ui-thread]
    StringParamConfigFile(std::shared_ptr<Util::ConfigFile> store, const String& key,
                          ParamConfigFileStorage<String>::WriteMode mode, const String& defaultText);
};

}  // namespace Controller
