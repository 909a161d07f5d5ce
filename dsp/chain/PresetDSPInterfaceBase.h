#pragma once

#include <memory>
#include <optional>

#include <boost/variant/apply_visitor.hpp>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/chain/PresetDSPValues.h"

namespace Preset {

// What a preset manager needs of a DSP set: capture the preset-relevant state, compare two
// captures, check that a capture fits the set, and hear of every preset-relevant change. A
// parameter is preset-relevant when it is kept in the element's saved record (info kind 0) and
// the set's preset scope takes its (element, parameter) pair in.
//
// [ui-thread] only.
class PresetDSPInterfaceBase {
public:
    using ElementMap = DSP::DSPSetBase::ElementMap;
    using PresetScope = DSP::DSPSetPresetScope;

    // Neither is owned; a null scope takes nothing in.
    PresetDSPInterfaceBase(DSP::DSPSetBase* set, PresetScope* scope) : scope_(scope), set_(set) {}
    PresetDSPInterfaceBase(const PresetDSPInterfaceBase&) = delete;
    PresetDSPInterfaceBase& operator=(const PresetDSPInterfaceBase&) = delete;

    const ElementMap& GetElements() const { return GetSetElements(); }
    // Every change of a preset-relevant parameter emits the target, for as long as the target
    // lives; so does every emission of this bridge's changed signal.
    virtual void ConnectChanged(const std::shared_ptr<Signal<>>& target);
    virtual ~PresetDSPInterfaceBase();
    virtual const ElementMap& GetSetElements() const = 0;
    // Brings the set up to date before a capture; nothing here.
    virtual void Synchronize() {}

    // Replaces values with the set's current state. A scope entry named by excludedScopeEntry is
    // marked as not taken in; the element named by excludedElement is left out altogether.
    void Capture(PresetDSPValues& values, const std::optional<String>& excludedScopeEntry = std::nullopt,
                 const std::optional<String>& excludedElement = std::nullopt) const;
    // Whether a capture fits this set: known scope entries, extra bytes of the element's size and,
    // unless counts are skipped, one value for each preset-relevant parameter.
    bool IsValid(const PresetDSPValues& values) const;
    // Both valid and no difference in what a takes in; keys that b lacks are not compared.
    bool Equals(const PresetDSPValues& a, const PresetDSPValues& b) const;
    // Null when the set has no element of that name.
    DSP::ElementDispatcher* FindElement(const String& name) const;

    // For captures that leave elements out on purpose.
    void SetSkipCount(bool skip) { skipCount_ = skip; }
    bool GetSkipCount() const { return skipCount_; }
    Signal<>& GetChangedSignal() { return changed_; }
    PresetScope* GetPresetScope() const { return scope_; }
    DSP::DSPSetBase* GetSet() const { return set_; }

protected:
    bool IsPresetRelevant(const String& elementName, const String& paramName, int infoKind) const;
    // Calls visit(elementName, paramName, element, handle) for every preset-relevant parameter of
    // the set's elements, the handle in its own type.
    template <typename Visit>
    void ForEachRelevantParam(Visit visit) const
    {
        for (const auto& [elementName, element] : GetElements()) {
            if (!element)
                continue;
            for (const auto& [paramName, param] : element->GetParams()) {
                boost::apply_visitor(
                    [&, &elementName = elementName, &element = element, &paramName = paramName](const auto& handle) {
                        if (IsPresetRelevant(elementName, paramName, handle.GetInfo().kind))
                            visit(elementName, paramName, *element, handle);
                    },
                    param);
            }
        }
    }

private:
    PresetScope* const scope_;
    bool skipCount_ = false;
    Signal<> changed_;
    DSP::DSPSetBase* const set_;
};

// The bridge over any DSP set: the elements are the set's main-context view.
class PresetDSPSetInterface : public PresetDSPInterfaceBase {
public:
    PresetDSPSetInterface(DSP::DSPSetBase* set, PresetScope* scope) : PresetDSPInterfaceBase(set, scope) {}
    ~PresetDSPSetInterface() override;

    const ElementMap& GetSetElements() const override { return GetSet()->GetElements(); }
};

}  // namespace Preset
