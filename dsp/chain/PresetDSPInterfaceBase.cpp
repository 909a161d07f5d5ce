/*
 * Takes snapshots of an element set's preset-relevant parameters and extra bytes, and validates
 * and compares such snapshots. The scope decides which parameters and extra bytes belong to a
 * preset and under which scope entry each one falls. Capture fills a PresetDSPValues from the live
 * elements, IsValid checks one against the current set and scope, and Equals compares two after
 * validating both. ConnectChanged covers the live side by forwarding the controllers' signals to a
 * single target signal.
 */
#include "dsp/chain/PresetDSPInterfaceBase.h"

#include <type_traits>
#include <utility>

#include <boost/variant/apply_visitor.hpp>

#include "controller/ParamTypes.h"
#include "controller/ControllerSet.h"
#include "dsp/framework/ElementDispatcher.h"

namespace Preset {

namespace {

// The plain value type of a parameter handle, taken from what GetDefault returns; a const float&
// there gives float.
template <typename Handle>
using HandleValue = std::remove_cvref_t<decltype(std::declval<const Handle&>().GetDefault())>;

// Finds the signal of the controller with that name in the collection for T; types other than
// float and bool are looked up among the enum controllers. Null when there is no such controller.
template <typename T>
Signal<T&>* ControllerSignal(Controller::ControllerSet& controllers, const String& name)
{
    if constexpr (std::is_same_v<T, float>) {
        Controller::FloatParam* controller = controllers.GetFloatController(name);
        return controller != nullptr ? &controller->GetSignal() : nullptr;
    } else if constexpr (std::is_same_v<T, bool>) {
        Controller::BoolParam* controller = controllers.GetBoolController(name);
        return controller != nullptr ? &controller->GetSignal() : nullptr;
    } else {
        Controller::EnumParam* controller = controllers.GetEnumController(name);
        return controller != nullptr ? &controller->GetSignal() : nullptr;
    }
}

}  // namespace

PresetDSPInterfaceBase::~PresetDSPInterfaceBase() = default;
PresetDSPSetInterface::~PresetDSPSetInterface() = default;

// Only parameters of info kind 0 can belong to a preset, and without a scope none do.
bool PresetDSPInterfaceBase::IsPresetRelevant(const String& elementName, const String& paramName, int infoKind) const
{
    return infoKind == 0 && scope_ != nullptr && scope_->GetParamRecord(elementName, paramName).included;
}

// Null both for an unknown name and for a name whose element pointer is empty.
DSP::ElementDispatcher* PresetDSPInterfaceBase::FindElement(const String& name) const
{
    const ElementMap& elements = GetElements();
    const auto found = elements.find(name);
    return found != elements.end() ? found->second.get() : nullptr;
}

void PresetDSPInterfaceBase::ConnectChanged(const std::shared_ptr<Signal<>>& target)
{
    if (!target)
        return;
    changed_.ConnectToSignal(*target);
    // The connection is tracked by the target itself, which the slot's pass keeps alive.
    Signal<>* const emitTarget = target.get();
    ForEachRelevantParam([&](const String&, const String& paramName, auto& element, const auto& handle) {
        using T = HandleValue<std::remove_cvref_t<decltype(handle)>>;
        // A relevant parameter without a controller has no signal to follow and is passed over.
        if (Signal<T&>* signal = ControllerSignal<T>(element.GetControllerSet(), paramName))
            signal->ConnectOwned(target, [emitTarget] { emitTarget->Emit(); });
    });
}

// Works in two passes: the first records which parameters and extra bytes belong to the snapshot,
// with their metadata, and the later loops read the UI-side values and bytes into those entries.
// Whatever the caller's object held before is discarded, and without a scope it is left empty.
void PresetDSPInterfaceBase::Capture(PresetDSPValues& values, const std::optional<String>& excludedScopeEntry,
                                     const std::optional<String>& excludedElement) const
{
    values = PresetDSPValues();
    if (scope_ == nullptr)
        return;
    // An excluded scope entry is still listed, but as false. Its parameters are captured all the
    // same; Equals then skips their values when this snapshot is its first argument.
    for (const String& entry : scope_->GetScopeEntries())
        values.scopeEntries[entry] = !(excludedScopeEntry && *excludedScopeEntry == entry);

    for (const auto& [elementName, element] : GetElements()) {
        // Unlike an excluded scope entry, an excluded element leaves no values or extra bytes in
        // the snapshot at all.
        if (!element || (excludedElement && *excludedElement == elementName))
            continue;
        for (const auto& [paramName, param] : element->GetParams()) {
            boost::apply_visitor(
                [&, &elementName = elementName, &paramName = paramName](const auto& handle) {
                    if (handle.GetInfo().kind != 0)
                        return;
                    const PresetScope::Record record = scope_->GetParamRecord(elementName, paramName);
                    if (!record.included)
                        return;
                    using T = HandleValue<std::remove_cvref_t<decltype(handle)>>;
                    PresetDSPValues::ValueEntry<T> entry;
                    entry.defaultValue = handle.GetDefault();
                    entry.range = handle.GetRange();
                    entry.scopeEntry = record.scopeEntry;
                    values.values.insert_or_assign(PresetDSPValues::Key{elementName, paramName},
                                                   PresetDSPValues::Entry(std::move(entry)));
                },
                param);
        }
        const PresetScope::Record record = scope_->GetExtraBytesRecord(elementName);
        if (record.included) {
            PresetDSPValues::ExtraBytesEntry entry;
            // The buffer gets its size here and is filled in the last loop. An element with size 0
            // whose HasExtraBytes() is true is still marked as having extra bytes, with an empty
            // buffer.
            const unsigned size = element->GetExtraBytesSize();
            entry.bytes.resize(size);
            entry.hasExtraBytes = size != 0 || element->HasExtraBytes();
            entry.scopeEntry = record.scopeEntry;
            values.extraBytes.insert_or_assign(elementName, std::move(entry));
        }
    }

    for (auto& [key, entry] : values.values) {
        DSP::ElementDispatcher* const element = FindElement(key.element);
        // The entry's active alternative fixes T, so the value is read in the same type as the
        // default and range stored beside it.
        std::visit(
            [&, &key = key](auto& typed) {
                using T = std::remove_cvref_t<decltype(*typed.value)>;
                typed.value =
                    element != nullptr ? element->GetParamValue(DSP::kUISide, key.param).template Get<T>() : T();
            },
            entry);
    }

    for (auto& [elementName, entry] : values.extraBytes) {
        DSP::ElementDispatcher* const element = FindElement(elementName);
        if (element == nullptr || !entry.hasExtraBytes)
            continue;
        // Asks the element again, since the flag in the entry was taken in the first pass.
        if (element->GetExtraBytesSize() == 0 && !element->HasExtraBytes())
            continue;
        element->WriteExtraBytes(entry.bytes);
    }
}

// Checks three things in turn: that every value's scope entry is listed, that extra bytes have the
// expected size, and, unless skipCount_ is set, that the number of parameters matches the current
// set.
bool PresetDSPInterfaceBase::IsValid(const PresetDSPValues& values) const
{
    for (const auto& [key, entry] : values.values) {
        const String& scopeEntry =
            std::visit([](const auto& typed) -> const String& { return typed.scopeEntry; }, entry);
        if (!values.scopeEntries.contains(scopeEntry))
            return false;
    }

    for (const auto& [elementName, element] : GetElements()) {
        // The size is compared only for elements whose HasExtraBytes() is false; for the others
        // any stored length passes.
        if (!element || element->HasExtraBytes())
            continue;
        if (scope_ == nullptr || !scope_->GetExtraBytesRecord(elementName).included)
            continue;
        const auto found = values.extraBytes.find(elementName);
        if (found == values.extraBytes.end())
            continue;
        const PresetDSPValues::ExtraBytesEntry& entry = found->second;
        // An entry marked as having no extra bytes must be empty, whatever size the element
        // reports now.
        const size_t expected = entry.hasExtraBytes ? element->GetExtraBytesSize() : 0;
        if (entry.bytes.size() != expected)
            return false;
    }

    // Only the totals are compared, not the keys. With five relevant parameters in the set and
    // four in the snapshot, 5 against 4 makes it invalid.
    if (!skipCount_) {
        size_t relevant = 0;
        for (const auto& [elementName, element] : GetElements()) {
            if (!element)
                continue;
            for (const auto& [paramName, param] : element->GetParams()) {
                const int kind = boost::apply_visitor([](const auto& handle) { return handle.GetInfo().kind; }, param);
                if (IsPresetRelevant(elementName, paramName, kind))
                    ++relevant;
            }
        }
        size_t captured = 0;
        for (const auto& [key, entry] : values.values) {
            if (scope_ != nullptr && scope_->GetParamRecord(key.element, key.param).included)
                ++captured;
        }
        if (relevant != captured)
            return false;
    }
    return true;
}

// Not symmetric: the scope flags come from a alone, and only a's entries are walked, so swapping
// the arguments can change the result. Two snapshots that fail IsValid are unequal even when their
// contents match.
bool PresetDSPInterfaceBase::Equals(const PresetDSPValues& a, const PresetDSPValues& b) const
{
    if (!IsValid(a) || !IsValid(b))
        return false;
    // A scope entry counts only when a lists it as true; one listed as false or not listed is
    // ignored in the comparison.
    const auto included = [&a](const String& scopeEntry) {
        const auto found = a.scopeEntries.find(scopeEntry);
        return found != a.scopeEntries.end() && found->second;
    };

    for (const auto& [key, entryA] : a.values) {
        const auto found = b.values.find(key);
        // A value that b lacks does not make the two unequal, whereas extra bytes that b lacks do,
        // in the loop further down.
        if (found == b.values.end())
            continue;
        const PresetDSPValues::Entry& entryB = found->second;
        // Entries of another type under the same key cannot hold the same value.
        if (entryA.index() != entryB.index())
            return false;
        const bool equal = std::visit(
            [&](const auto& typedA) {
                using Typed = std::remove_cvref_t<decltype(typedA)>;
                // Differences under a scope entry that is switched off in a do not count. The type
                // check above has already run by then, so a type mismatch counts even there.
                if (!included(typedA.scopeEntry))
                    return true;
                // Exact comparison on purpose: a NaN never equals anything, itself included.
                return typedA.value == std::get<Typed>(entryB).value;
            },
            entryA);
        if (!equal)
            return false;
    }

    for (const auto& [elementName, entryA] : a.extraBytes) {
        const auto found = b.extraBytes.find(elementName);
        if (found == b.extraBytes.end())
            return false;
        // Bytes are compared only when a's entry has some and its scope entry is on; otherwise it
        // is enough that b has an entry for the element.
        if (entryA.hasExtraBytes && included(entryA.scopeEntry) && entryA.bytes != found->second.bytes)
            return false;
    }
    return true;
}

}  // namespace Preset
