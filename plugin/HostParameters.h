#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "dsp/chain/AutomatableParam.h"
#include "dsp/framework/ElementParamValue.h"
#include "plugin/HostParameterSelectors.h"
#include "protocol/HostProtocol.h"

namespace DSP {
class Element;
class TransformBase;
}  // namespace DSP

namespace Language {
class Translator;
}

// The two numbered lists of host parameters an instance shows the host, and the selector
// operations on them (8 to 15). The automatable list is the transform's own table; the full list
// has one record for every parameter of every element in the DSP set's shared map. Both are built
// once and never change, so that an index means the same parameter for the life of the instance.
//
// Thread index 1 works on the UI side of the parameters (live look-ups by name), index 0 on the
// processing side (the transform's cached handles, the set's processing map). The caller runs each
// operation under the lock of its thread index; the instance hears of every value selector around
// it (see Instance), so that it can mark the block thread for index 0.
class HostParameters : public HostParameterSelectors {
public:
    // Asked before a host set of the automatable list changes anything: (thread index, host
    // parameter index); an answer of 1 swallows the set.
    using SetInterceptor = std::function<int(uint32_t threadIndex, uint32_t index)>;

    // What a set answers, and whether it changed a parameter (so that the caller posts the
    // history notification on the UI thread or asks for a refresh from the processing one).
    struct SetResult {
        int32_t result = 0;
        bool changed = false;
    };

    // What the instance adds to the value selectors (10, 11, 14 and 15), each called on the
    // selector's thread.
    class Instance {
    public:
        virtual ~Instance() = default;
        // Around each value selector, also when it unwinds.
        virtual void BeginValueSelector(uint32_t threadIndex) = 0;
        virtual void EndValueSelector(uint32_t threadIndex) = 0;
        // After a set selector has set or left its parameter, before it answers.
        virtual void AfterHostSet(uint32_t threadIndex, bool changed) = 0;
        // Asked before every set of the automatable list; an empty one asks nothing.
        virtual const SetInterceptor& GetSetInterceptor() const = 0;
    };

    // [ui-thread, after the transform's first Prepare] Reads both lists now. With a translator,
    // display names and enumeration value texts are handed to the host translated. Without an
    // instance the selectors answer as they are.
    HostParameters(DSP::TransformBase& transform, std::shared_ptr<const Language::Translator> translator,
                   Instance* instance = nullptr);

    const std::vector<DSP::AutomatableParam>& GetAutomatableParams() const { return automatableParams_; }
    const std::vector<DSP::AutomatableParam>& GetElementParams() const { return elementParams_; }

    // ---- selectors; `args` is the selector's argument block (HostParameterBlocks.h) ----

    // [any-thread] Selectors 8 and 12: the list's size; 0.
    int32_t GetParameterCount(void* args) const override;
    int32_t GetFullParameterCount(void* args) const override;

    // [ui-thread] Selectors 9 and 13: fills `count` entries of 4392 (4396) bytes at `entries`.
    // 6, with nothing written, when the count is not the list's size; 5 for null entries while
    // there is something to write.
    int32_t DescribeParameters(uint32_t count, void* entries) const override;
    int32_t DescribeFullParameters(uint32_t count, void* entries) const override;

    // [any-thread, the index's] Selectors 10 and 14: the value as the host's float; 6 for an index
    // past the list, and for a full-list parameter whose element or parameter is missing now.
    // Index 0 never allocates.
    int32_t GetParameterValue(uint32_t threadIndex, void* args) const override;
    int32_t GetFullParameterValue(uint32_t threadIndex, void* args) const override;

    // [any-thread, the index's] Selectors 11 and 15: ApplyParameterValue (with the instance's
    // interceptor) and ApplyFullParameterValue, the instance told of what changed.
    int32_t SetParameterValue(uint32_t threadIndex, void* args) override;
    int32_t SetFullParameterValue(uint32_t threadIndex, void* args) override;

    // [any-thread, the index's] Converts the host's float by the record's kind and sets it, unless it
    // is the current value. 6 for an index past the list (or a missing element or parameter of the
    // full list), nothing changed. An interceptor that answers 1 leaves the automatable parameter
    // alone and the answer 0. Index 0 never allocates.
    SetResult ApplyParameterValue(uint32_t threadIndex, void* args, const SetInterceptor& interceptor = {});
    SetResult ApplyFullParameterValue(uint32_t threadIndex, void* args);

    // [ui-thread] The automatable index of the element's parameter; the element is known by its
    // registered name in the set's shared map. None for a parameter the host cannot automate.
    std::optional<uint32_t> FindAutomatableIndex(const DSP::Element* element, const String& paramName) const;
    std::optional<uint32_t> FindAutomatableIndex(const String& elementName, const String& paramName) const;

    // [ui-thread] The live value behind an automatable index as the host's float, as the value
    // notifications send it; 0 for an index past the list.
    float GetAutomatableHostValue(uint32_t index) const;

private:
    // A set's answer, after the instance heard of it.
    int32_t Answer(uint32_t threadIndex, const SetResult& set);

    DSP::TransformBase& transform_;
    std::shared_ptr<const Language::Translator> translator_;
    std::vector<DSP::AutomatableParam> automatableParams_;
    std::vector<DSP::AutomatableParam> elementParams_;
    Instance* instance_;
};

// [any-thread] The host's float as a value of the record's kind: a float unchanged; bool true from
// 0.5 up; an enumeration index rounded half away from zero and held inside the record's range
// before it becomes unsigned (a NaN counts as 0). Never allocates.
DSP::ElementParamValue FromHostValue(const DSP::AutomatableParam& record, float value);

// [any-thread] An element value as the host's float: bool 1 or 0, an index as its number.
float ToHostValue(const DSP::ElementParamValue& value);

// [ui-thread] What an entry of selector 9 (13) says of the record: texts, kind, storage, numeric
// fields, flag and display code. The automatable fields and the host's own bytes are left as they
// are. Enumeration value texts are joined by TAB when the record names exactly the values of its
// range, and left empty otherwise.
void DescribeHostParameter(const DSP::AutomatableParam& record, const Language::Translator* translator,
                           HostProtocol::ParameterDescription& entry);
void DescribeHostParameter(const DSP::AutomatableParam& record, const Language::Translator* translator,
                           HostProtocol::FullParameterDescription& entry);
