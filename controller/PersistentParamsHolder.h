#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <boost/any.hpp>
#include <boost/variant.hpp>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/PersistentParam.h"

namespace Controller {

// One persistent parameter per parameter name of the DSP element of one name. Each time the
// element object is made again, its parameters are bound here under their names: the first time a
// persistent parameter is made around each, later times the existing one is pointed at the new
// element parameter. Controls bound by key path to these parameters so keep working while the
// element objects behind them are replaced. Parameters are only ever added, re-pointed and
// unbound, never removed, so a key path that resolved once keeps resolving; they live as long as
// the holder.
//
// A name is one whole key and may contain dots ("Band 1.Width"): key paths are never split here.
// Used on the UI thread; no locking.
class PersistentParamsHolder : public KeyValueCoding {
public:
    using Entry = boost::variant<PersistentBoolParam*, PersistentEnumParam*, PersistentFloatParam*>;

    PersistentParamsHolder();
    PersistentParamsHolder(const PersistentParamsHolder&) = delete;
    PersistentParamsHolder& operator=(const PersistentParamsHolder&) = delete;
    ~PersistentParamsHolder() override;

    // [ui-thread] Binds the name to the given parameter, or unbinds it for null. A name not held
    // yet gets a new persistent parameter of the operation's kind (on its own memory parameter when
    // unbinding); a held name of the same kind is re-pointed; a held name of another kind is left
    // alone and the given parameter stays unbound.
    void BindBoolParam(const String& name, BoolParam* backing);
    void BindFloatParam(const String& name, FloatParam* backing);
    void BindEnumParam(const String& name, EnumParam* backing);

    // [ui-thread] The persistent parameter under the whole key as a BoolParam*, EnumParam* or
    // FloatParam*; empty when the key is not held.
    boost::any ValueForKey(const String& key) override;
    // [ui-thread] The persistent parameter under the whole key, or null.
    KVCObject* KVCObjectForKey(const String& key) override;
    // [ui-thread] The whole path is one key.
    boost::any ValueForKeyPath(const String& keyPath) override;
    KVCObject* KVCObjectForKeyPath(const String& keyPath) override;
    std::set<String> AllKeys() override;

private:
    template <typename Persistent, typename Backing>
    void Bind(const String& name, Backing* backing);

    std::map<String, Entry> names_;
    std::vector<std::shared_ptr<KVCObject>> owned_;
};

}  // namespace Controller
