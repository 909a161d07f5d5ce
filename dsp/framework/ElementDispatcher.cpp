/*
 * Collects parameter declarations by index, then turns them, once, into dispatch records and named
 * handles in FinishParamRegistration; later sets, lookups and dispatch passes work on those. Both
 * constructors create the one ParamRegistry that holds this state. A forwarded parameter copies
 * its description from a child's parameter and is linked to it by a handler, so the child must
 * have finished its own registration before the forwarding is declared. The controller set is
 * built at the first request and kept.
 */
#include "dsp/framework/ElementDispatcher.h"

#include <stdexcept>

#include <boost/variant.hpp>

#include "dsp/framework/ElementDispatcherControllerSet.h"
#include "dsp/framework/ElementDispatcherParam.h"
#include "dsp/framework/ParamLink.h"

namespace DSP {

namespace {

// Latency reporting starts off here; the constructor that uses these settings has it switched on
// at the end of registration. The crossfade of 0.01 s is 480 samples at 48000 Hz.
ElementImpl::Settings DefaultSettings(unsigned extraInputBuses, unsigned extraOutputBuses, unsigned numInputs)
{
    ElementImpl::Settings settings;
    settings.crossfadeSeconds = 0.01f;
    settings.extraInputBuses = extraInputBuses;
    settings.extraOutputBuses = extraOutputBuses;
    settings.numInputs = numInputs;
    settings.reportsLatency = false;
    return settings;
}

template <typename T>
unsigned IndexOf(const ElementParamImplBase<T>* impl)
{
    // A null pointer also ends as kNoParamIndex, since dynamic_cast passes null through.
    const auto* param = dynamic_cast<const ElementDispatcherParam<T>*>(impl);
    return param != nullptr ? param->GetIndex() : ElementDispatcher::kNoParamIndex;
}

// The index that the registered parameter object behind a map entry holds; none for an empty
// handle or an object of another implementation.
struct RegisteredIndexVisitor : boost::static_visitor<unsigned> {
    unsigned operator()(const ElementParam<float>& handle) const { return IndexOf<float>(handle.GetImpl()); }
    unsigned operator()(const ElementParam<bool>& handle) const { return IndexOf<bool>(handle.GetImpl()); }
    unsigned operator()(const ElementParamEnum& handle) const
    {
        // The registered enumeration object also supplies the value names, so it is recovered from
        // that interface instead of from GetImpl.
        const auto* param = dynamic_cast<const ElementDispatcherParamEnum*>(handle.GetValueNames().get());
        return param != nullptr ? param->GetIndex() : ElementDispatcher::kNoParamIndex;
    }
};

}  // namespace

ElementDispatcher::ElementDispatcher(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                                     unsigned extraInputBuses, unsigned extraOutputBuses, unsigned numInputs)
    : ElementImpl(host, std::move(name), sampleRate, config,
                  DefaultSettings(extraInputBuses, extraOutputBuses, numInputs)),
      registry_(std::make_unique<ParamRegistry>())
{
    // The element itself is the mailbox: commands that the records post go into its own queue.
    registry_->dispatchTable = std::make_unique<DispatchTable>(this);
    registry_->reportLatencyAfterRegistration = true;
}

ElementDispatcher::ElementDispatcher(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                                     Settings settings)
    : ElementImpl(host, std::move(name), sampleRate, config, settings), registry_(std::make_unique<ParamRegistry>())
{
    registry_->dispatchTable = std::make_unique<DispatchTable>(this);
    // The caller's choice is used twice: ElementImpl gets it with the settings, and
    // FinishParamRegistration switches reporting on at its end only if it was true.
    registry_->reportLatencyAfterRegistration = settings.reportsLatency;
}

ElementDispatcher::~ElementDispatcher() = default;

// ---- Element ----

void ElementDispatcher::DispatchParamChanges()
{
    // Children go first, so that OnParamsChanged and the value signals of this element run when
    // the children's UI copies have been refreshed.
    for (unsigned i = 0; i < GetNumChildren(); ++i)
        GetChild(i)->DispatchParamChanges();
    registry_->dispatchTable->DispatchChanges([this](bool changed) { OnParamsChanged(changed); });
}

unsigned ElementDispatcher::GetNumParams() const
{
    // Counts registered names, so it is 0 until FinishParamRegistration has run.
    return static_cast<unsigned>(registry_->params.size());
}

void ElementDispatcher::SetParamValue(unsigned int side, const String& name, const ElementParamValue& value)
{
    const auto found = registry_->params.find(name);
    if (found == registry_->params.end())
        return;
    boost::apply_visitor(
        [&](const auto& handle) {
            using T = std::decay_t<decltype(handle.GetValue(side))>;
            // The type comes from the handle and nothing is converted: a float 1.0 sent to a bool
            // parameter is ignored.
            if (value.Holds<T>())
                handle.SetValue(side, value.Get<T>(), ParamChangeFlags::ForSide(side));
        },
        found->second);
}

const ElementParamMap& ElementDispatcher::GetParams() const
{
    return registry_->params;
}

ElementParamMap& ElementDispatcher::GetParams()
{
    return registry_->params;
}

ElementParamInfo& ElementDispatcher::GetParamInfo(const String& name)
{
    // The record lives in two places over time. Until registration finishes it is the one in the
    // declaration, which Register passes to the parameter object; afterwards it is the object's. A
    // reference taken in the first phase must not be kept, because the declarations can move when
    // another is added and are cleared at the end.
    if (!registry_->registrationFinished) {
        const auto found = registry_->nameIndex.find(name);
        if (found != registry_->nameIndex.end() && found->second < registry_->declarations.size())
            return registry_->declarations[found->second].info;
        return Element::GetParamInfo(name);
    }
    const auto found = registry_->params.find(name);
    if (found == registry_->params.end())
        return Element::GetParamInfo(name);
    const ElementParamInfo* info = boost::apply_visitor(
        [](const auto& handle) -> const ElementParamInfo* {
            return handle.IsEmpty() ? nullptr : handle.GetImpl()->GetInfo();
        },
        found->second);
    // The record is the parameter object's own copy, which registration created as a plain member
    // of a non-const object; its interface only hands it out for reading.
    return info != nullptr ? const_cast<ElementParamInfo&>(*info) : Element::GetParamInfo(name);
}

Controller::ControllerSet& ElementDispatcher::GetControllerSet()
{
    // The set is stored only after its constructor returns, so without this flag a constructor
    // that asks for the set would start another creation, and so on without end.
    if (registry_->creatingControllerSet)
        throw std::logic_error(
            "Calling ElementDispatcher::GetControllerSet() recursively. Make sure your custom "
            "controller set's constructor does not call through to GetControllerSet()!");
    if (registry_->controllerSet)
        return *registry_->controllerSet;
    registry_->creatingControllerSet = true;
    std::unique_ptr<Controller::ControllerSet> created;
    try {
        created = CreateControllerSet();
    } catch (...) {
        // A failed creation must not leave every later request refused as recursive.
        registry_->creatingControllerSet = false;
        throw;
    }
    registry_->creatingControllerSet = false;
    // Reached only when creation succeeded; after a throw the pointer stays empty and the next
    // request tries again.
    registry_->controllerSet = std::move(created);
    return *registry_->controllerSet;
}

std::unique_ptr<Controller::ControllerSet> ElementDispatcher::CreateControllerSet()
{
    return std::make_unique<Controller::ElementDispatcherControllerSet>(this);
}

// ---- declaring ----

ElementDispatcher::ParamDeclaration& ElementDispatcher::DeclarationAt(unsigned index)
{
    // Indices may be declared in any order. With one declaration present, index 3 grows the list
    // to 4, and entries 1 and 2 stay unregistered until they are declared. The sum is done in
    // size_t so that, where that is wider than unsigned, the largest index doesn't wrap to 0.
    // Growing can move the entries, so a returned reference holds only until the next growth.
    if (index >= registry_->declarations.size())
        registry_->declarations.resize(static_cast<size_t>(index) + 1);
    return registry_->declarations[index];
}

template <typename T>
ElementDispatcher::ParamHandle ElementDispatcher::AddParam(unsigned index, ParamRegistrationInfo<T> declaration)
{
    // DispatchInfo clamps bools like other values, so the range must span both: with {false,
    // false} a set to true would be stored as false.
    if constexpr (std::is_same_v<T, bool>)
        declaration.range = {false, true};
    *declaration.variable = declaration.defaultValue;
    registry_->nameIndex[declaration.name] = index;
    // Moved last, because the lines above still read the declaration's name and variable.
    DeclarationAt(index).registration = std::move(declaration);
    return ParamHandle(this, index);
}

// The template's body is in this file, so other files can link only to the types instantiated
// here. A new value type needs a line here and must also be admitted by DispatchInfo.
template ElementDispatcher::ParamHandle ElementDispatcher::AddParam(unsigned, ParamRegistrationInfo<float>);
template ElementDispatcher::ParamHandle ElementDispatcher::AddParam(unsigned, ParamRegistrationInfo<bool>);
template ElementDispatcher::ParamHandle ElementDispatcher::AddParam(unsigned, ParamRegistrationInfo<unsigned>);

// ---- registration ----

void ElementDispatcher::FinishParamRegistration()
{
    ParamRegistry& registry = *registry_;
    if (registry.registrationFinished)
        return;
    // Raised before the work: a hook that calls this method again returns at once, and a hook that
    // calls GetParamInfo gets the registered object's record instead of the declaration's.
    registry.registrationFinished = true;

    // Turns name-to-index into index-to-name for GetParamName. An index that no name points at
    // keeps a default String.
    for (const auto& [name, index] : registry.nameIndex) {
        if (index >= registry.indexNames.size())
            registry.indexNames.resize(static_cast<size_t>(index) + 1);
        registry.indexNames[index] = name;
    }

    for (unsigned n = 0; n < registry.declarations.size(); ++n) {
        ParamDeclaration& declaration = registry.declarations[n];
        if (std::holds_alternative<std::monostate>(declaration.registration)) {
            // A gap is reported and skipped, but it also shifts what follows, because the table
            // appends without holes.
            ComposeParamDiagnostic(String("Parameter index %1 has not been registered").Arg(n));
            continue;
        }
        unsigned position = 0;
        const bool registered = std::visit(
            [&](const auto& info) {
                if constexpr (std::is_same_v<std::decay_t<decltype(info)>, std::monostate>)
                    return false;
                else
                    return Register(info, declaration.info, position);
            },
            declaration.registration);
        if (!registered) {
            ComposeParamDiagnostic(
                String("Parameter registration for parameter index %1 failed. Was there already a parameter with "
                       "the same ID?")
                    .Arg(n));
            continue;
        }
        // Declared index and table position agree only while no earlier declaration has dropped
        // out. If index 1 is missing, the declaration at 2 gets position 1. It stays registered
        // and can be found by name, but its hooks don't run, since a hook using index 2 would
        // reach another record or none.
        if (position != n) {
            ComposeParamDiagnostic(
                String("Parameter registration for parameter index %1 returned in the wrong index: %2")
                    .Arg(n)
                    .Arg(position));
            continue;
        }
        for (const boost::function<void()>& hook : declaration.hooks)
            hook();
    }

    // The initial callbacks run with the element suspended, and only after all records exist, so a
    // callback may set any other parameter of the element.
    Suspend();
    registry.dispatchTable->ApplyInitialValues();
    Resume();
    // The initial callbacks may have written to the children's DSP copies, for example through
    // forwarding handlers; this pass brings the children's UI copies in line.
    for (unsigned i = 0; i < GetNumChildren(); ++i)
        GetChild(i)->DispatchParamChanges();
    ReserveBlockMemory();
    // From here on only the parameter objects and the table are used; references into the
    // declarations end here.
    registry.declarations.clear();
    // Comes last, when the initial values are in place and the block memory is reserved.
    if (registry.reportLatencyAfterRegistration)
        SetLatencyReporting(true);
}

template <typename T>
void ElementDispatcher::SetHostNotifier(unsigned position, const String& name)
{
    // The host is told which parameter changed, not its new value. The name is captured by copy
    // because the notifier lives on in the record after the declaration is gone.
    registry_->dispatchTable->SetHostNotifier<T>(position,
                                                 [this, name](T) { GetHost()->NotifyParamValueChanged(this, name); });
}

namespace {

template <typename T>
typename DispatchInfo<T>::ChangeCallback Guarded(const boost::function<void(T)>& callback,
                                                 std::optional<ParamChangeFlags>& slot)
{
    // An empty callback must stay empty. DispatchInfo tests the UI delivery to choose between
    // calling it and posting a command, so a wrapper around nothing would suppress the command and
    // the change would never reach the DSP copy.
    if (!callback)
        return {};
    return ParamFlagsGuard<T>(callback, slot);
}

}  // namespace

// A name registers once; float and bool declarations say so, enumerations fail silently.
bool ElementDispatcher::RefuseTakenName(const String& name, bool diagnose, unsigned& position)
{
    if (registry_->params.count(name) == 0)
        return false;
    // FinishParamRegistration adds its own message for a refused declaration of any type, so a
    // repeated float or bool name gives two messages and a repeated enumeration name one.
    if (diagnose)
        ComposeParamDiagnostic(String("Parameter \"%1\" has already been registered").Arg(name));
    // Only a placeholder: the caller doesn't read the position when registration fails.
    position = 0;
    return true;
}

template <typename T>
bool ElementDispatcher::Register(const ParamRegistrationInfo<T>& declaration, const ElementParamInfo& info,
                                 unsigned& position)
{
    constexpr bool isEnum = std::is_same_v<T, unsigned>;
    ParamRegistry& registry = *registry_;
    // Checked before the table is touched, so a refused name leaves no record behind and takes no
    // position.
    if (RefuseTakenName(declaration.name, !isEnum, position))
        return false;
    *declaration.variable = declaration.defaultValue;
    // The default has to be in the variable by now, because the record copies its UI value from
    // it; both sides therefore start equal even if the variable changed after AddParam. The two
    // override slots belong to the registry and are shared by all of the element's parameters, one
    // for each direction.
    position = registry.dispatchTable->Register<T>(declaration.variable, declaration.range,
                                                   Guarded(declaration.onDSPChange, registry.dspFlagsOverride),
                                                   Guarded(declaration.uiDelivery, registry.uiFlagsOverride));
    SetHostNotifier<T>(position, declaration.name);
    if constexpr (isEnum) {
        // The object is given its table position, which GetParamIndex later reads back through
        // RegisteredIndexVisitor.
        registry.params[declaration.name] = ElementParamEnum(std::make_shared<ElementDispatcherParamEnum>(
            declaration.name, this, *registry.dispatchTable, position, declaration.range, declaration.defaultValue,
            info, declaration.valueNames));
    } else {
        registry.params[declaration.name] = ElementParam<T>(
            std::make_shared<ElementDispatcherParam<T>>(declaration.name, this, *registry.dispatchTable, position,
                                                        declaration.range, declaration.defaultValue, info));
    }
    return true;
}

unsigned ElementDispatcher::GetParamIndex(const String& name) const
{
    // The answer is the table position, and kNoParamIndex for each name before registration has
    // finished.
    const auto found = registry_->params.find(name);
    return found != registry_->params.end() ? boost::apply_visitor(RegisteredIndexVisitor(), found->second)
                                            : kNoParamIndex;
}

String ElementDispatcher::GetParamName(unsigned index) const
{
    // Looks up by declared index, which differs from the table position when an earlier
    // declaration dropped out.
    return index < registry_->indexNames.size() ? registry_->indexNames[index] : String();
}

// ---- forwarded parameters ----

unsigned ElementDispatcher::ForwardTarget(ElementDispatcher* child, const String& childName, const String& name)
{
    const unsigned position = child->GetParamIndex(childName);
    // A missing target is reported but doesn't stop the declaration: the callers still add the
    // parameter, only without a handler to the child.
    if (position == kNoParamIndex)
        ComposeParamDiagnostic(String("Parameter \"%1\" forwards \"%2\", which element \"%3\" has not registered; "
                                      "the link has been dropped")
                                   .Arg(name)
                                   .Arg(childName)
                                   .Arg(child->GetName()));
    return position;
}

// Takes type, range, default and names from the child's parameter. The returned number tells the
// type: 0 float, 1 enumeration, 2 bool. This isn't the order of DispatchTable::Slot, where bool is
// 1 and unsigned is 2, so the two must not be mixed.
std::pair<int, ElementDispatcher::ParamHandle> ElementDispatcher::AddForwardedParam(unsigned index, const String& name,
                                                                                    ElementDispatcher* child,
                                                                                    const String& childName)
{
    const ElementParamVariant childParam = child->FindParamConst(childName);
    const unsigned position = ForwardTarget(child, childName, name);
    int kind = 0;
    ParamHandle handle(this, index);
    if (const auto* floatParam = boost::get<ElementParam<float>>(&childParam)) {
        // The parameter gets a variable of its own; the child's value follows through the handler,
        // not through shared storage.
        handle = AddFloatParam(index, name, floatParam->GetRange(), floatParam->GetDefault(), NewFloatVariable());
        if (position != kNoParamIndex)
            handle.AddFloatHandler(child, position);
        kind = 0;
    } else if (const auto* boolParam = boost::get<ElementParam<bool>>(&childParam)) {
        handle = AddBoolParam(index, name, boolParam->GetDefault(), NewBoolVariable());
        if (position != kNoParamIndex)
            handle.AddBoolHandler(child, position);
        kind = 2;
    } else {
        const auto& enumParam = boost::get<ElementParamEnum>(childParam);
        const value_range<unsigned> range = enumParam.GetRange();
        ValueNameStore& store = registry_->valueNameStores.emplace_back();
        // The counter is 64 bits wide because an unsigned one would wrap to 0 after a maximum of
        // 4294967295 and never leave the loop. Entry 0 belongs to the range's minimum: a range of
        // 2 to 4 stores the names of 2, 3 and 4 at positions 0, 1 and 2.
        for (uint64_t v = range.minimum; !range.IsEmpty() && v <= range.maximum; ++v)
            store.names.push_back(enumParam.GetValueName(static_cast<unsigned>(v)));
        // Pointers are taken in a second loop, once the list of names has stopped growing, because
        // growth can move the strings they point into. A null name stays a null pointer and so
        // remains distinct from an empty one.
        for (const String& valueName : store.names)
            store.pointers.push_back(valueName.IsNull() ? nullptr : valueName.CString());
        // The store belongs to the registry, so the name pointers outlast this call.
        handle = AddEnumParam(index, name, range, enumParam.GetDefault(), store.pointers.data(), NewUnsignedVariable());
        if (position != kNoParamIndex)
            handle.AddEnumHandler(child, position);
        kind = 1;
    }
    // Must follow the declaration above: until the name is declared, GetParamInfo hands out a
    // scratch record and the copy would be lost. It replaces the whole record, so adjustments to
    // this parameter's info have to come after this call.
    GetParamInfo(name) = child->GetParamInfo(childName);
    return {kind, handle};
}

ElementDispatcher::ParamHandle ElementDispatcher::AddForwardedFloatParam(unsigned index, const String& name,
                                                                         ElementDispatcher* child,
                                                                         const String& childName,
                                                                         value_range<float> range,
                                                                         std::optional<float>& defaultValue)
{
    const unsigned position = ForwardTarget(child, childName, name);
    // An empty range and an unset default both mean "as the child has it". The default is filled
    // in through the reference, so the caller sees the value that was chosen.
    if (range.IsEmpty())
        range = GetElementFloatParamRange(*child, childName);
    if (!defaultValue)
        defaultValue = GetElementFloatParamDefault(*child, childName);
    ParamHandle handle = AddFloatParam(index, name, range, *defaultValue, NewFloatVariable());
    if (position != kNoParamIndex)
        handle.AddFloatHandler(child, position);
    GetParamInfo(name) = child->GetParamInfo(childName);
    // The child may start from a default of its own. With 0.5 there and 0.8 given here, the child
    // is set to 0.8 on its DSP side, and the dispatch pass below carries that to its UI copy.
    child->SetFloatParamValue(kDSPSide, position, *defaultValue);
    child->DispatchParamChanges();
    return handle;
}

// The mapping turns a value of this parameter into the child's value, so the two enumerations may
// differ in order and size.
ElementDispatcher::ParamHandle ElementDispatcher::AddForwardedParamEnum(
    unsigned index, const String& name, ElementDispatcher* child, const String& childName,
    boost::function<unsigned(unsigned)> mapping, value_range<unsigned> range, std::optional<unsigned>& defaultValue,
    const char* const* valueNames)
{
    const unsigned position = ForwardTarget(child, childName, name);
    if (range.IsEmpty())
        range = GetElementEnumParamRange(*child, childName);
    // A default taken from the child is used as this parameter's own value and is mapped like any
    // other: a child default of 2 becomes 2 here, and the child is then set to mapping(2).
    if (!defaultValue)
        defaultValue = GetElementEnumParamDefault(*child, childName);
    if (valueNames == nullptr) {
        const ElementParamVariant childParam = child->FindParamConst(childName);
        const auto* enumParam = boost::get<ElementParamEnum>(&childParam);
        ValueNameStore& store = registry_->valueNameStores.emplace_back();
        for (uint64_t v = range.minimum; !range.IsEmpty() && v <= range.maximum; ++v) {
            // Names are looked up by mapped value: with a range of 0 to 1 and a mapping of 0 to 3
            // and 1 to 5, the entries carry the child's names for 3 and 5. The mapping is
            // therefore called for each value in the range and must accept them all.
            const unsigned childValue = mapping(static_cast<unsigned>(v));
            store.names.push_back(enumParam != nullptr ? enumParam->GetValueName(childValue) : String());
        }
        for (const String& valueName : store.names)
            store.pointers.push_back(valueName.IsNull() ? nullptr : valueName.CString());
        valueNames = store.pointers.data();
    }
    ParamHandle handle = AddEnumParam(index, name, range, *defaultValue, valueNames, NewUnsignedVariable());
    // The handler keeps the mapping for later changes; the child's starting value is mapped
    // separately below.
    if (position != kNoParamIndex)
        handle.AddEnumHandlerFn(child, position, mapping);
    GetParamInfo(name) = child->GetParamInfo(childName);
    child->SetEnumParamValue(kDSPSide, position, mapping(*defaultValue));
    child->DispatchParamChanges();
    return handle;
}

ElementDispatcher::ParamHandle ElementDispatcher::AddForwardedBoolParam(unsigned index, const String& name,
                                                                        ElementDispatcher* child,
                                                                        const String& childName,
                                                                        std::optional<bool>& defaultValue)
{
    const unsigned position = ForwardTarget(child, childName, name);
    // The same steps as for a float, without a range, since AddParam fixes that for bools.
    if (!defaultValue)
        defaultValue = GetElementBoolParamDefault(*child, childName);
    ParamHandle handle = AddBoolParam(index, name, *defaultValue, NewBoolVariable());
    if (position != kNoParamIndex)
        handle.AddBoolHandler(child, position);
    GetParamInfo(name) = child->GetParamInfo(childName);
    child->SetBoolParamValue(kDSPSide, position, *defaultValue);
    child->DispatchParamChanges();
    return handle;
}

// ---- queries on any element ----

namespace {

template <typename Handle, typename Answer, typename Read>
Answer QueryParam(const Element& element, const String& name, Answer missing, Read read)
{
    const ElementParamVariant param = element.FindParamConst(name);
    const auto* handle = boost::get<Handle>(&param);
    // The emptiness test matters for floats: an unknown name comes back as an empty float handle,
    // so the type test alone would accept it. Unknown name, other type and empty handle all give
    // the fallback.
    return handle != nullptr && !handle->IsEmpty() ? read(*handle) : missing;
}

}  // namespace

value_range<float> GetElementFloatParamRange(const Element& element, const String& name)
{
    // The fallback has its minimum above its maximum, so it counts as empty and can't be confused
    // with a real range.
    return QueryParam<ElementParam<float>>(element, name, value_range<float>(1, 0),
                                           [](const auto& handle) { return handle.GetRange(); });
}

float GetElementFloatParamDefault(const Element& element, const String& name)
{
    // A fallback of 0 looks the same as a real default of 0; a caller that must tell them apart
    // can check the range, which is empty for a missing parameter.
    return QueryParam<ElementParam<float>>(element, name, 0.0f, [](const auto& handle) { return handle.GetDefault(); });
}

value_range<unsigned> GetElementEnumParamRange(const Element& element, const String& name)
{
    return QueryParam<ElementParamEnum>(element, name, value_range<unsigned>(1, 0),
                                        [](const auto& handle) { return handle.GetRange(); });
}

unsigned GetElementEnumParamDefault(const Element& element, const String& name)
{
    return QueryParam<ElementParamEnum>(element, name, 0u, [](const auto& handle) { return handle.GetDefault(); });
}

bool GetElementBoolParamDefault(const Element& element, const String& name)
{
    // False stands both for a missing parameter and for a default of false.
    return QueryParam<ElementParam<bool>>(element, name, false, [](const auto& handle) { return handle.GetDefault(); });
}

}  // namespace DSP
