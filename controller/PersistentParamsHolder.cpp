#include "controller/PersistentParamsHolder.h"

namespace Controller {

PersistentParamsHolder::PersistentParamsHolder() = default;

PersistentParamsHolder::~PersistentParamsHolder()
{
    // The parameters go before the table that points at them.
    owned_.clear();
    names_.clear();
}

template <typename Persistent, typename Backing>
void PersistentParamsHolder::Bind(const String& name, Backing* backing)
{
    const auto found = names_.find(name);
    if (found == names_.end()) {
        auto param = std::make_shared<Persistent>(backing);
        names_.emplace(name, param.get());
        owned_.push_back(std::move(param));
        return;
    }
    if (Persistent* const* param = boost::get<Persistent*>(&found->second))
        (*param)->SetBackingParam(backing);
}

void PersistentParamsHolder::BindBoolParam(const String& name, BoolParam* backing)
{
    Bind<PersistentBoolParam>(name, backing);
}

void PersistentParamsHolder::BindFloatParam(const String& name, FloatParam* backing)
{
    Bind<PersistentFloatParam>(name, backing);
}

void PersistentParamsHolder::BindEnumParam(const String& name, EnumParam* backing)
{
    Bind<PersistentEnumParam>(name, backing);
}

namespace {

// Each kind is published as its base class, the type that key-path look-ups ask for.
struct Publish : boost::static_visitor<boost::any> {
    boost::any operator()(PersistentBoolParam* param) const { return boost::any(static_cast<BoolParam*>(param)); }
    boost::any operator()(PersistentEnumParam* param) const { return boost::any(static_cast<EnumParam*>(param)); }
    boost::any operator()(PersistentFloatParam* param) const { return boost::any(static_cast<FloatParam*>(param)); }
};

struct AsKVCObject : boost::static_visitor<KVCObject*> {
    template <typename P>
    KVCObject* operator()(P* param) const
    {
        return param;
    }
};

}  // namespace

boost::any PersistentParamsHolder::ValueForKey(const String& key)
{
    const auto found = names_.find(key);
    return found != names_.end() ? boost::apply_visitor(Publish(), found->second) : boost::any();
}

KVCObject* PersistentParamsHolder::KVCObjectForKey(const String& key)
{
    const auto found = names_.find(key);
    return found != names_.end() ? boost::apply_visitor(AsKVCObject(), found->second) : nullptr;
}

boost::any PersistentParamsHolder::ValueForKeyPath(const String& keyPath)
{
    return ValueForKey(keyPath);
}

KVCObject* PersistentParamsHolder::KVCObjectForKeyPath(const String& keyPath)
{
    return KVCObjectForKey(keyPath);
}

std::set<String> PersistentParamsHolder::AllKeys()
{
    std::set<String> keys;
    for (const auto& entry : names_)
        keys.insert(entry.first);
    return keys;
}

}  // namespace Controller
