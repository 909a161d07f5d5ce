/*
 * Ties a lazy-loading set to preset handling: parameter changes are forwarded to one target
 * signal, and synchronizing brings the loaded elements up to date.
 */
#include "dsp/chain/LazyDSPSetPresetInterface.h"

#include <type_traits>

#include <boost/variant/apply_visitor.hpp>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetKeyValueMaps.h"
#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP::LazyDSPSet_detail {

namespace {

// Left undefined on purpose of the mapping: a handle type without a specialization fails to
// compile.
template <typename Handle>
struct PersistentParamOf;
template <>
struct PersistentParamOf<ElementParam<float>> {
    using Type = Controller::FloatParam;
};
template <>
struct PersistentParamOf<ElementParam<bool>> {
    using Type = Controller::BoolParam;
};
template <>
struct PersistentParamOf<ElementParamEnum> {
    using Type = Controller::EnumParam;
};

}  // namespace

LazyDSPSetPresetInterface::LazyDSPSetPresetInterface(LazyLoadingDSPSet* set, PresetScope* scope)
    : PresetDSPSetInterface(set, scope), lazySet_(set)
{
}

LazyDSPSetPresetInterface::~LazyDSPSetPresetInterface() = default;

void LazyDSPSetPresetInterface::ConnectChanged(const std::shared_ptr<Signal<>>& target)
{
    if (!target)
        return;
    Signal<>* const emitTarget = target.get();
    // The handle serves only to select the persistent type; the connection is made on the object
    // found by key path, and a parameter without one is skipped.
    ForEachRelevantParam([&](const String& elementName, const String& paramName, auto&, const auto& handle) {
        using Persistent = typename PersistentParamOf<std::remove_cvref_t<decltype(handle)>>::Type;
        const String path(DSPSetKeyValueMaps::DeepKey(elementName.Bytes(), paramName.Bytes()));
        if (Persistent* persistent = Controller::KeyValueCoding::FindByKeyPath<Persistent>(lazySet_, path))
            persistent->GetSignal().ConnectOwned(target, [emitTarget] { emitTarget->Emit(); });
    });
}

void LazyDSPSetPresetInterface::Synchronize()
{
    // Loading queues a publish step on the processing channel, so consuming must come second to
    // run it now. If the host is busy or the set mutex is taken, the step stays queued.
    lazySet_->LoadPendingElements();
    lazySet_->ConsumeProcessingWorkIfIdle();
}

}  // namespace DSP::LazyDSPSet_detail
