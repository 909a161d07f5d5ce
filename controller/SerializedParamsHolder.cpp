/*
 * Holds each parameter by shared pointer in a map for its kind, and publishes a raw pointer to it
 * in keys_ for lookup by name. Both maps are filled by the same Add call. Saving and loading walk
 * the four typed maps through one template each, with a small reader choosing what is read.
 * Registry-backed enumerations also sit in a vector, whose positions their save slots use.
 */
#include "controller/SerializedParamsHolder.h"

#include <utility>

namespace Controller {

SerializedParamsHolder::SerializedParamsHolder(const String& name) : name_(name)
{
}

SerializedParamsHolder::~SerializedParamsHolder()
{
    // No save slot may run while the parameters go.
    ResetTracking();
    // Goes first because it holds raw pointers into the tables cleared below.
    keys_.clear();
    configFileEnums_.clear();
    strings_.clear();
    enums_.clear();
    floats_.clear();
    bools_.clear();
}

void SerializedParamsHolder::AddBoolParam(const String& name, bool initial)
{
    auto param = std::make_shared<PersistentBoolParam>(initial);
    // boost::any matches only the exact stored type, so without the cast a caller asking for
    // BoolParam* would not find it.
    keys_[name] = boost::any(static_cast<BoolParam*>(param.get()));
    bools_[name] = std::move(param);
}

void SerializedParamsHolder::AddFloatParam(const String& name, FloatParam* backing)
{
    auto param = std::make_shared<PersistentFloatParam>(backing);
    keys_[name] = boost::any(static_cast<FloatParam*>(param.get()));
    // The move comes last, since the line above still reads param. Replacing an earlier parameter
    // here also comes after keys_ has stopped pointing to it.
    floats_[name] = std::move(param);
}

void SerializedParamsHolder::AddEnumParam(const String& name, unsigned int initial, std::vector<String> valueNames)
{
    auto param = std::make_shared<PersistentEnumParam>(initial, std::move(valueNames));
    keys_[name] = boost::any(static_cast<EnumParam*>(param.get()));
    enums_[name] = std::move(param);
}

void SerializedParamsHolder::AddConfigFileEnumParam(const String& name, unsigned int defaultValue,
                                                    value_range<unsigned int> range, std::vector<String> valueNames,
                                                    std::shared_ptr<Util::ConfigFile> store)
{
    auto param =
        std::make_shared<EnumParamConfigFile>(defaultValue, range, std::move(valueNames), std::move(store), name);
    // Read before the append, so it is the new entry's position: 2 when two are already held.
    // Entries are only appended until the destructor, so the captured index stays valid.
    const std::size_t index = configFileEnums_.size();
    configFileEnums_.push_back(param);
    // The holder is the tracker, so ResetTracking in the destructor silences this slot before the
    // vector it indexes is emptied.
    param->GetSignal().Connect(*this, [this, index](unsigned int&) { ConfigFileSaveSlot(index); });
    keys_[name] = boost::any(static_cast<EnumParam*>(param.get()));
    enums_[name] = std::move(param);
}

void SerializedParamsHolder::AddStringParam(const String& name, const String& initial)
{
    auto param = std::make_shared<StringParamType>(std::make_unique<ParamMemoryStorage<String>>(initial));
    // SaveDefaultState reads this default, not the text in the storage.
    param->SetDefault(initial);
    keys_[name] = boost::any(static_cast<Param<String>*>(param.get()));
    strings_[name] = std::move(param);
}

void SerializedParamsHolder::ConfigFileSaveSlot(std::size_t index)
{
    ParamConfigFileStorage<unsigned int>& storage = configFileEnums_[index]->GetConfigFileStorage();
    storage.Save(storage.Get());
}

namespace {

template <typename Table, typename Read>
void SaveTable(Util::Dictionary& state, const Table& table, Read read)
{
    // Assignment through the index overwrites, so if a bool and a text share a name, SaveState
    // keeps only the text, whose table comes last.
    for (const auto& [name, param] : table)
        state[name] = Util::Value(read(*param));
}

}  // namespace

Util::Dictionary SerializedParamsHolder::SaveState()
{
    aboutToSaveSignal.Emit();
    Util::Dictionary state;
    SaveTable(state, bools_, [](const BoolParam& p) { return p.GetValue(); });
    SaveTable(state, floats_, [](const FloatParam& p) { return p.GetValue(); });
    SaveTable(state, enums_, [](const EnumParam& p) { return static_cast<uint32_t>(p.GetValue()); });
    SaveTable(state, strings_, [](const StringParamType& p) { return p.GetValue(); });
    return state;
}

Util::Dictionary SerializedParamsHolder::SaveDefaultState()
{
    Util::Dictionary state;
    SaveTable(state, bools_, [](const BoolParam& p) { return p.GetDefault(); });
    SaveTable(state, floats_, [](const FloatParam& p) { return p.GetDefault(); });
    SaveTable(state, enums_, [](const EnumParam& p) { return static_cast<uint32_t>(p.GetDefault()); });
    SaveTable(state, strings_, [](const StringParamType& p) { return p.GetDefault(); });
    return state;
}

namespace {

template <typename Table, typename Read>
void LoadTable(const Util::Dictionary& state, const Table& table, Read read)
{
    for (const auto& [name, param] : table) {
        const auto found = state.find(name);
        if (found == state.end())
            continue;
        // Tests whether a value of the right type was found, not the value itself: a stored false
        // or 0 is still applied.
        if (const auto value = read(found->second))
            param->SetValue(*value);
    }
}

}  // namespace

void SerializedParamsHolder::LoadState(Util::Dictionary state)
{
    LoadTable(state, bools_, [](const Util::Value& v) { return v.GetBool(); });
    LoadTable(state, floats_, [](const Util::Value& v) { return v.GetFloat(); });
    LoadTable(state, enums_, [](const Util::Value& v) { return v.GetUInt(); });
    LoadTable(state, strings_, [](const Util::Value& v) { return v.GetString(); });
}

boost::any SerializedParamsHolder::ValueForKey(const String& key)
{
    const auto found = keys_.find(key);
    // The copy holds a plain pointer and does not keep the parameter alive.
    return found != keys_.end() ? found->second : boost::any();
}

std::set<String> SerializedParamsHolder::AllKeys()
{
    std::set<String> keys;
    for (const auto& entry : keys_)
        keys.insert(entry.first);
    return keys;
}

}  // namespace Controller
