#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <boost/any.hpp>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/Value.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/PersistentParam.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "controller/ValueRange.h"

namespace Controller {

// Named parameters of four kinds (bool, float, enumeration, text), in memory or in the registry,
// that its owner fills and then saves to and restores from a dictionary of values any number of
// times: editor state that travels with the plug-in's saved state. A saved dictionary maps each
// name directly to its value (a bool, a float, an unsigned enumeration index or a text), without
// a version or type header.
//
// Adding a name again to the same table replaces the earlier parameter; one that a control still
// holds stays alive only through that control's reference. Names order byte-wise. A missing key
// gives an empty value or no change; nothing here throws for a name. Used on the UI thread; no
// locking.
class SerializedParamsHolder : public KeyValueCoding, public Trackable {
public:
    using StringParamType = DefaultParam<String, Param<String>>;

    explicit SerializedParamsHolder(const String& name);
    SerializedParamsHolder(const SerializedParamsHolder&) = delete;
    SerializedParamsHolder& operator=(const SerializedParamsHolder&) = delete;
    ~SerializedParamsHolder() override;

    // Emitted at the start of every SaveState, before any value is read, so that owners can push
    // their current state into the parameters first.
    Signal<> aboutToSaveSignal;

    const String& GetName() const { return name_; }

    // [ui-thread] A bool parameter over a memory parameter of its own holding the initial value
    // (also its default); published as BoolParam*.
    void AddBoolParam(const String& name, bool initial);
    // [ui-thread] A persistent float parameter following the given one (its own memory parameter
    // for null); published as FloatParam*.
    void AddFloatParam(const String& name, FloatParam* backing);
    // [ui-thread] A persistent enumeration over its own memory parameter: the range covers the
    // names, the default is the initial value; published as EnumParam*.
    void AddEnumParam(const String& name, unsigned int initial, std::vector<String> valueNames);
    // [ui-thread] An enumeration kept in the store under the parameter's name, written at every
    // change; published as EnumParam*.
    void AddConfigFileEnumParam(const String& name, unsigned int defaultValue, value_range<unsigned int> range,
                                std::vector<String> valueNames, std::shared_ptr<Util::ConfigFile> store);
    // [ui-thread] A text in memory; its default is the initial text. Published as Param<String>*.
    void AddStringParam(const String& name, const String& initial);

    // [ui-thread] Emits aboutToSaveSignal, then saves the bool, float, enumeration and text
    // tables in that order, each in name order; a later table overwrites an earlier entry of the
    // same name.
    Util::Dictionary SaveState();
    // [ui-thread] The same dictionary from every parameter's default; emits nothing.
    Util::Dictionary SaveDefaultState();
    // [ui-thread] Sets every parameter whose name the dictionary holds with a value of exactly the
    // parameter's type, through SetValue (clamped; a registry-backed one also writes the store).
    // Other parameters keep their values; names without a parameter are ignored.
    void LoadState(Util::Dictionary state);

    // [ui-thread] A copy of the published pointer, empty when the key is not held.
    boost::any ValueForKey(const String& key) override;
    std::set<String> AllKeys() override;

private:
    // Saves a registry-backed enumeration's value to the store again after every change of it.
    void ConfigFileSaveSlot(std::size_t index);

    String name_;
    std::map<String, std::shared_ptr<BoolParam>> bools_;
    std::map<String, std::shared_ptr<PersistentFloatParam>> floats_;
    std::map<String, std::shared_ptr<EnumParam>> enums_;
    std::map<String, std::shared_ptr<StringParamType>> strings_;
    std::vector<std::shared_ptr<EnumParamConfigFile>> configFileEnums_;
    std::map<String, boost::any> keys_;
};

}  // namespace Controller
