#pragma once

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/function.hpp>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"
#include "controller/ControllerSet.h"
#include "dsp/framework/DispatchTable.h"
#include "dsp/framework/ElementImpl.h"
#include "dsp/framework/ElementParamInfo.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

namespace Meter {
template <class R>
class MeterResultProvider;
}  // namespace Meter

// The base of every element with parameters. Its constructor (and the constructors of the
// elements above it) declare each parameter at a fixed index under a unique name, tied to a plain
// member that the processing code reads (the DSP side); FinishParamRegistration, at the end of
// the concrete constructor, turns the declarations into registered parameters: a dispatch record
// each (position = index), the parameter objects in the name map, the links that the handles
// asked for. Registration problems are composed as developer diagnostics (OnParamDiagnostic) and
// registration goes on.
class ElementDispatcher : public ElementImpl {
public:
    using DispatchTable = DSP::DispatchTable;
    class ParamHandle;

    // What GetParamIndex answers for a name that no registered parameter has.
    static constexpr unsigned kNoParamIndex = std::numeric_limits<unsigned>::max();

    // What one declaration registers with, for the three value types: float, bool, and unsigned
    // for enumerations.
    template <typename T>
    struct ParamRegistrationInfo {
        String name;
        // Bool parameters always range over {false, true}, whatever is given here.
        value_range<T> range;
        T defaultValue{};
        T* variable = nullptr;
        boost::function<void(T)> onDSPChange;
        boost::function<void(T)> uiDelivery;
        // Enumerations only: one per value from the range's minimum, not terminated; read during
        // registration only.
        const char* const* valueNames = nullptr;
    };
    using FloatParamRegistrationInfo = ParamRegistrationInfo<float>;
    using BoolParamRegistrationInfo = ParamRegistrationInfo<bool>;
    using EnumParamRegistrationInfo = ParamRegistrationInfo<unsigned>;

    // One per parameter index while declaring.
    struct ParamDeclaration {
        // monostate: nothing was declared at this index.
        std::variant<std::monostate, FloatParamRegistrationInfo, BoolParamRegistrationInfo, EnumParamRegistrationInfo>
            registration;
        // Run once, in order, when the parameter registered at its own index.
        std::vector<boost::function<void()>> hooks;
        ElementParamInfo info;
    };

    // The value names of one forwarded enum parameter, with the pointers handed to its declaration.
    struct ValueNameStore {
        std::vector<String> names;
        std::vector<const char*> pointers;
    };

    struct ParamRegistry {
        std::unique_ptr<Controller::ControllerSet> controllerSet;
        bool creatingControllerSet = false;
        ElementParamMap params;
        std::unique_ptr<DispatchTable> dispatchTable;
        std::vector<ParamDeclaration> declarations;
        std::map<String, unsigned> nameIndex;
        std::vector<String> indexNames;
        bool registrationFinished = false;
        bool reportLatencyAfterRegistration = false;
        // Deques: handed-out addresses stay put as more are added.
        std::deque<float> floatVariables;
        std::deque<bool> boolVariables;
        std::deque<unsigned> unsignedVariables;
        std::deque<ValueNameStore> valueNameStores;
        std::optional<ParamChangeFlags> uiFlagsOverride;
        std::optional<ParamChangeFlags> dspFlagsOverride;
    };

    // [ui-thread] Crossfade 0.01 s; reports latency changes once registration has finished.
    ElementDispatcher(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                      unsigned extraInputBuses = 0, unsigned extraOutputBuses = 0, unsigned numInputs = 1);
    // [ui-thread] The settings' latency flag takes effect once registration has finished.
    ElementDispatcher(ElementHost* host, String name, float sampleRate, ChannelConfig config, Settings settings);
    ~ElementDispatcher() override;

    // ---- Element ----
    // [ui-thread] Children first; then pull every record, OnParamsChanged, publish every record.
    void DispatchParamChanges() override;
    unsigned GetNumParams() const override;
    void SetParamValue(unsigned int side, const String& name, const ElementParamValue& value) override;
    const ElementParamMap& GetParams() const override;
    ElementParamMap& GetParams() override;
    // [ui-thread, or the constructor's thread] While declaring, the declaration's record (what the
    // parameter will be registered with); afterwards the registered parameter's own copy.
    ElementParamInfo& GetParamInfo(const String& name) override;
    // [ui-thread] Made on first demand by CreateControllerSet and kept. Throws std::logic_error
    // when CreateControllerSet asks for it again.
    Controller::ControllerSet& GetControllerSet() override;

    // ---- declaring (constructing thread, before FinishParamRegistration) ----
    // Writes the default into the variable and replaces what the index declared before; nothing
    // is checked until registration. An empty callback gives no callback. T is float, bool or
    // unsigned (enumerations).
    template <typename T>
    ParamHandle AddParam(unsigned index, ParamRegistrationInfo<T> declaration);
    // The same with the callbacks as member functions bound to this element; a null one gives no
    // callback.
    template <typename T, typename E>
    ParamHandle AddParam(unsigned index, ParamRegistrationInfo<T> declaration, void (E::*onDSPChange)(T),
                         std::type_identity_t<void (E::*)(T)> uiDelivery = nullptr);

    // The declaring spellings by kind: plain, with member callbacks, with function objects (Fn),
    // and with the DSP change callback only (WithHandler).
    ParamHandle AddFloatParam(unsigned index, const String& name, value_range<float> range, float defaultValue,
                              float* variable);
    template <typename E>
    ParamHandle AddFloatParam(unsigned index, const String& name, value_range<float> range, float defaultValue,
                              float* variable, void (E::*onDSPChange)(float),
                              std::type_identity_t<void (E::*)(float)> uiDelivery = nullptr);
    ParamHandle AddFloatParamFn(unsigned index, const String& name, value_range<float> range, float defaultValue,
                                float* variable, boost::function<void(float)> onDSPChange,
                                boost::function<void(float)> uiDelivery);
    ParamHandle AddFloatParamWithHandler(unsigned index, const String& name, value_range<float> range,
                                         float defaultValue, float* variable, boost::function<void(float)> onDSPChange);

    ParamHandle AddBoolParam(unsigned index, const String& name, bool defaultValue, bool* variable);
    template <typename E>
    ParamHandle AddBoolParam(unsigned index, const String& name, bool defaultValue, bool* variable,
                             void (E::*onDSPChange)(bool),
                             std::type_identity_t<void (E::*)(bool)> uiDelivery = nullptr);
    ParamHandle AddBoolParamFn(unsigned index, const String& name, bool defaultValue, bool* variable,
                               boost::function<void(bool)> onDSPChange, boost::function<void(bool)> uiDelivery);
    ParamHandle AddBoolParamWithHandler(unsigned index, const String& name, bool defaultValue, bool* variable,
                                        boost::function<void(bool)> onDSPChange);

    // The names array (or null) must stay alive until FinishParamRegistration has run.
    ParamHandle AddEnumParam(unsigned index, const String& name, value_range<unsigned> range, unsigned defaultValue,
                             const char* const* valueNames, unsigned* variable);
    template <typename E>
    ParamHandle AddEnumParam(unsigned index, const String& name, value_range<unsigned> range, unsigned defaultValue,
                             const char* const* valueNames, unsigned* variable, void (E::*onDSPChange)(unsigned),
                             std::type_identity_t<void (E::*)(unsigned)> uiDelivery = nullptr);
    ParamHandle AddEnumParamFn(unsigned index, const String& name, value_range<unsigned> range, unsigned defaultValue,
                               const char* const* valueNames, unsigned* variable,
                               boost::function<void(unsigned)> onDSPChange, boost::function<void(unsigned)> uiDelivery);
    ParamHandle AddEnumParamWithHandler(unsigned index, const String& name, value_range<unsigned> range,
                                        unsigned defaultValue, const char* const* valueNames, unsigned* variable,
                                        boost::function<void(unsigned)> onDSPChange);

    // ---- forwarded parameters (constructing thread; the child has finished its registration) ----
    // A parameter of this element that mirrors the child's parameter of that name: the child's
    // range, default, value names and info, and a link that passes every change on to the child.
    // The kind tag is 0 float, 1 enum, 2 bool. When the child has no such parameter the link is
    // dropped with a diagnostic.
    std::pair<int, ParamHandle> AddForwardedParam(unsigned index, const String& name, ElementDispatcher* child,
                                                  const String& childName);
    // An empty range takes the child's; an absent default takes the child's and is written back.
    // The child's DSP side starts at the default.
    ParamHandle AddForwardedFloatParam(unsigned index, const String& name, ElementDispatcher* child,
                                       const String& childName, value_range<float> range,
                                       std::optional<float>& defaultValue);
    // Values reach the child through the mapping (required: an empty one raises
    // boost::bad_function_call). Without value names, this parameter's value v is named as the
    // child names mapping(v).
    ParamHandle AddForwardedParamEnum(unsigned index, const String& name, ElementDispatcher* child,
                                      const String& childName, boost::function<unsigned(unsigned)> mapping,
                                      value_range<unsigned> range, std::optional<unsigned>& defaultValue,
                                      const char* const* valueNames = nullptr);
    ParamHandle AddForwardedBoolParam(unsigned index, const String& name, ElementDispatcher* child,
                                      const String& childName, std::optional<bool>& defaultValue);

    // ---- registration and lookup ----
    // [any-thread, the constructor's] Once, at the end of the concrete element's constructor; a second call
    // does nothing.
    void FinishParamRegistration();
    bool IsParamRegistrationFinished() const { return registry_->registrationFinished; }
    // The registered parameter's index; kNoParamIndex for a name that no registered parameter of
    // this element has (also while declaring).
    unsigned GetParamIndex(const String& name) const;
    // A null text for an index that no name was declared at.
    String GetParamName(unsigned index) const;

    // ---- access by index and side ----
    // [any-thread, the side's] Clamps, runs the set listeners, updates
    // that side when it differs. Nothing for an index beyond the parameters or of another kind.
    // The flags are the side's override while one is installed, otherwise {0, side}. Side 0 never
    // allocates.
    void SetFloatParamValue(unsigned side, unsigned index, float value);
    void SetBoolParamValue(unsigned side, unsigned index, bool value);
    void SetEnumParamValue(unsigned side, unsigned index, unsigned value);
    // [ui-thread] Stores the UI copy and posts it to the DSP side as it is: no clamp, no listener,
    // no signal, no host note. For UI delivery overrides.
    void SetFloatParamFromUI(unsigned index, float value);
    void SetEnumParamFromUI(unsigned index, unsigned value);
    // [any-thread, set by the UI, cleared by processing] For commands of the element's own that carry
    // parameters: while a parameter has updates pending, pulls leave its UI copy alone.
    void AddPendingUpdate(unsigned index);
    void RemovePendingUpdate(unsigned index);
    bool HasPendingUpdate(unsigned index) const;
    // [any-thread, the constructor's] DSP-side variables kept by the element, at fixed addresses; zero.
    float* NewFloatVariable();
    bool* NewBoolVariable();
    unsigned* NewUnsignedVariable();

    // The flags override of a side (1 UI, otherwise DSP): links and callback guards install the
    // flags of the change they pass on for the length of their call.
    std::optional<ParamChangeFlags>& FlagsOverride(unsigned side)
    {
        return side == kUISide ? registry_->uiFlagsOverride : registry_->dspFlagsOverride;
    }
    DispatchTable& GetDispatchTable() { return *registry_->dispatchTable; }

    // Hands a developer diagnostic of registration to OnParamDiagnostic.
    void ComposeParamDiagnostic(const String& text) { OnParamDiagnostic(text); }

    // ---- meter result streams ----
    // [ui-thread, while the element is built] Publishes a result stream under its name, so that key
    // paths ending in "<this element>.<stream name>" find it: as a provider pointer among the key
    // values (replacing whatever the name held) and as a key-value child object. An element may
    // publish the stream of a child of its own as well; the provider is not owned.
    template <class R>
    void AddMeterResultProvider(Meter::MeterResultProvider<R>* provider)
    {
        const String name = provider->GetName();
        GetKeyValueMap()[name] = boost::any(provider);
        GetKeyValueObjects()[name] = provider;
    }

protected:
    // [ui-thread] The element's controller set; overridden by elements with a set of their own.
    virtual std::unique_ptr<Controller::ControllerSet> CreateControllerSet();
    // Registration diagnostics are for developers; the element drops them.
    virtual void OnParamDiagnostic(const String&) {}

private:
    template <typename E, typename T>
    boost::function<void(T)> Bind(void (E::*member)(T))
    {
        static_assert(std::is_base_of_v<ElementDispatcher, E>);
        if (member == nullptr)
            return {};
        E* const element = static_cast<E*>(this);
        return [element, member](T value) { (element->*member)(value); };
    }

    ParamDeclaration& DeclarationAt(unsigned index);
    template <typename T>
    void SetByIndex(unsigned side, unsigned index, T value);
    template <typename T>
    void PostByIndex(unsigned index, T value);
    // True on success, with the position in the dispatch table.
    bool RefuseTakenName(const String& name, bool diagnose, unsigned& position);
    template <typename T>
    bool Register(const ParamRegistrationInfo<T>& declaration, const ElementParamInfo& info, unsigned& position);
    template <typename T>
    void SetHostNotifier(unsigned position, const String& name);
    // The child's parameter position by name, or kNoParamIndex after a diagnostic.
    unsigned ForwardTarget(ElementDispatcher* child, const String& childName, const String& name);

    std::unique_ptr<ParamRegistry> registry_;
};

// What a declaration operation answers: the element and the index, to finish the declaration with
// its info fields and with links to parameters of other elements. Meaningful until the
// element's FinishParamRegistration; links requested later are dropped.
class ElementDispatcher::ParamHandle {
public:
    ParamHandle(ElementDispatcher* dispatcher, unsigned index) : dispatcher_(dispatcher), index_(index) {}

    // Each change of this parameter, on the side where it started, sets the target's parameter at
    // the target index on that side with the same value (or the function's result) and the flags
    // of the change. A link of another kind than the parameter's is never attached.
    ParamHandle& AddFloatHandler(ElementDispatcher* target, unsigned targetIndex);
    ParamHandle& AddFloatHandlerFn(ElementDispatcher* target, unsigned targetIndex, boost::function<float(float)> fn);
    ParamHandle& AddEnumHandler(ElementDispatcher* target, unsigned targetIndex);
    ParamHandle& AddEnumHandlerFn(ElementDispatcher* target, unsigned targetIndex,
                                  boost::function<unsigned(unsigned)> fn);
    ParamHandle& AddBoolHandler(ElementDispatcher* target, unsigned targetIndex);
    ParamHandle& AddBoolHandlerFn(ElementDispatcher* target, unsigned targetIndex, boost::function<bool(bool)> fn);
    // The target has finished its registration; a name it does not know drops the link with a
    // diagnostic.
    ParamHandle& AddBoolHandlerByName(ElementDispatcher* target, const String& targetName);

    // The declaration's info kind (0 saved state, 1 registry, 2 nowhere), text and code. Nothing
    // once the declaration is gone.
    ParamHandle& SetAttribute(int kind);
    ParamHandle& SetName2(const String& text);
    ParamHandle& SetAttribute2(int code);

    ElementDispatcher* GetDispatcher() const { return dispatcher_; }
    unsigned GetIndex() const { return index_; }

private:
    template <typename T>
    ParamHandle& AddLink(ElementDispatcher* target, unsigned targetIndex, std::optional<boost::function<T(T)>> fn);
    ElementParamInfo* Info();

    ElementDispatcher* dispatcher_;
    unsigned index_;
};

template <typename T, typename E>
ElementDispatcher::ParamHandle ElementDispatcher::AddParam(unsigned index, ParamRegistrationInfo<T> declaration,
                                                           void (E::*onDSPChange)(T),
                                                           std::type_identity_t<void (E::*)(T)> uiDelivery)
{
    declaration.onDSPChange = Bind<E, T>(onDSPChange);
    declaration.uiDelivery = Bind<E, T>(uiDelivery);
    return AddParam(index, std::move(declaration));
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddFloatParam(unsigned index, const String& name,
                                                                       value_range<float> range, float defaultValue,
                                                                       float* variable)
{
    return AddParam<float>(index, {name, range, defaultValue, variable, {}, {}, nullptr});
}

template <typename E>
ElementDispatcher::ParamHandle ElementDispatcher::AddFloatParam(unsigned index, const String& name,
                                                                value_range<float> range, float defaultValue,
                                                                float* variable, void (E::*onDSPChange)(float),
                                                                std::type_identity_t<void (E::*)(float)> uiDelivery)
{
    return AddParam<float, E>(index, {name, range, defaultValue, variable, {}, {}, nullptr}, onDSPChange, uiDelivery);
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddFloatParamFn(unsigned index, const String& name,
                                                                         value_range<float> range, float defaultValue,
                                                                         float* variable,
                                                                         boost::function<void(float)> onDSPChange,
                                                                         boost::function<void(float)> uiDelivery)
{
    return AddParam<float>(
        index, {name, range, defaultValue, variable, std::move(onDSPChange), std::move(uiDelivery), nullptr});
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddFloatParamWithHandler(
    unsigned index, const String& name, value_range<float> range, float defaultValue, float* variable,
    boost::function<void(float)> onDSPChange)
{
    return AddParam<float>(index, {name, range, defaultValue, variable, std::move(onDSPChange), {}, nullptr});
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddBoolParam(unsigned index, const String& name,
                                                                      bool defaultValue, bool* variable)
{
    return AddParam<bool>(index, {name, {}, defaultValue, variable, {}, {}, nullptr});
}

template <typename E>
ElementDispatcher::ParamHandle ElementDispatcher::AddBoolParam(unsigned index, const String& name, bool defaultValue,
                                                               bool* variable, void (E::*onDSPChange)(bool),
                                                               std::type_identity_t<void (E::*)(bool)> uiDelivery)
{
    return AddParam<bool, E>(index, {name, {}, defaultValue, variable, {}, {}, nullptr}, onDSPChange, uiDelivery);
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddBoolParamFn(unsigned index, const String& name,
                                                                        bool defaultValue, bool* variable,
                                                                        boost::function<void(bool)> onDSPChange,
                                                                        boost::function<void(bool)> uiDelivery)
{
    return AddParam<bool>(index,
                          {name, {}, defaultValue, variable, std::move(onDSPChange), std::move(uiDelivery), nullptr});
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddBoolParamWithHandler(
    unsigned index, const String& name, bool defaultValue, bool* variable, boost::function<void(bool)> onDSPChange)
{
    return AddParam<bool>(index, {name, {}, defaultValue, variable, std::move(onDSPChange), {}, nullptr});
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddEnumParam(unsigned index, const String& name,
                                                                      value_range<unsigned> range,
                                                                      unsigned defaultValue,
                                                                      const char* const* valueNames, unsigned* variable)
{
    return AddParam<unsigned>(index, {name, range, defaultValue, variable, {}, {}, valueNames});
}

template <typename E>
ElementDispatcher::ParamHandle ElementDispatcher::AddEnumParam(unsigned index, const String& name,
                                                               value_range<unsigned> range, unsigned defaultValue,
                                                               const char* const* valueNames, unsigned* variable,
                                                               void (E::*onDSPChange)(unsigned),
                                                               std::type_identity_t<void (E::*)(unsigned)> uiDelivery)
{
    return AddParam<unsigned, E>(index, {name, range, defaultValue, variable, {}, {}, valueNames}, onDSPChange,
                                 uiDelivery);
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddEnumParamFn(
    unsigned index, const String& name, value_range<unsigned> range, unsigned defaultValue,
    const char* const* valueNames, unsigned* variable, boost::function<void(unsigned)> onDSPChange,
    boost::function<void(unsigned)> uiDelivery)
{
    return AddParam<unsigned>(
        index, {name, range, defaultValue, variable, std::move(onDSPChange), std::move(uiDelivery), valueNames});
}

inline ElementDispatcher::ParamHandle ElementDispatcher::AddEnumParamWithHandler(
    unsigned index, const String& name, value_range<unsigned> range, unsigned defaultValue,
    const char* const* valueNames, unsigned* variable, boost::function<void(unsigned)> onDSPChange)
{
    return AddParam<unsigned>(index, {name, range, defaultValue, variable, std::move(onDSPChange), {}, valueNames});
}

// A named parameter's range or default as the element has it; for a name without a parameter of
// that kind: the empty range {1, 0}, 0, false.
value_range<float> GetElementFloatParamRange(const Element& element, const String& name);
float GetElementFloatParamDefault(const Element& element, const String& name);
value_range<unsigned> GetElementEnumParamRange(const Element& element, const String& name);
unsigned GetElementEnumParamDefault(const Element& element, const String& name);
bool GetElementBoolParamDefault(const Element& element, const String& name);

}  // namespace DSP
