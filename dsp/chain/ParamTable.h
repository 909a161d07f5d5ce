#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/function.hpp>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

// Declaring an element's parameters from a table of rows: row n becomes parameter n. An element
// class E supplies `static std::vector<ParamTableRow<E>> BuildParamTable()` and calls
// RegisterParams(*this) at the end of its constructor.

// A linked parameter named by its name (looked up in the target) or by its index.
using ParamRef = std::variant<String, unsigned>;

// Where a row's DSP-side variable lives: in the element (the function answers its address) or,
// without a function, in a variable that the dispatcher keeps.
template <typename E, typename T>
using RowValueSource = std::variant<std::monostate, boost::function<T*(E&)>>;

// A link from the row's parameter to a parameter of the element the selector answers, optionally
// through a conversion.
template <typename E, typename T>
struct ParamRowHandler {
    boost::function<ElementDispatcher*(E&)> target;
    ParamRef param;
    std::optional<boost::function<T(T)>> convert;
};

// The fields every row has, in this order, then the range (float and enum) and the value names
// (enum). The callbacks are the declaration's DSP change callback and UI delivery override.
template <typename E>
struct EnumRow {
    String name;
    RowValueSource<E, unsigned> value;
    boost::function<void(E&, unsigned)> onDSPChange;
    boost::function<void(E&, unsigned)> uiDelivery;
    std::vector<ParamRowHandler<E, unsigned>> handlers;
    unsigned defaultValue = 0;
    int attribute = 0;
    String name2;
    bool flag = false;
    int attribute2 = 25;
    value_range<unsigned> range;
    std::vector<String> valueNames;
};

template <typename E>
struct BoolRow {
    String name;
    RowValueSource<E, bool> value;
    boost::function<void(E&, bool)> onDSPChange;
    boost::function<void(E&, bool)> uiDelivery;
    std::vector<ParamRowHandler<E, bool>> handlers;
    bool defaultValue = false;
    int attribute = 0;
    String name2;
    bool flag = false;
    int attribute2 = 25;
};

template <typename E>
struct FloatRow {
    String name;
    RowValueSource<E, float> value;
    boost::function<void(E&, float)> onDSPChange;
    boost::function<void(E&, float)> uiDelivery;
    std::vector<ParamRowHandler<E, float>> handlers;
    float defaultValue = 0.0f;
    int attribute = 0;
    String name2;
    bool flag = false;
    int attribute2 = 25;
    value_range<float> range;
};

template <typename E>
using ParamTableRow = std::variant<EnumRow<E>, BoolRow<E>, FloatRow<E>>;

// The variable's address: the source's function asked with the element (an empty one raises
// boost::bad_function_call), or a new variable of the dispatcher's.
template <typename E, typename T>
T* ResolveRowValue(const RowValueSource<E, T>& source, E& element)
{
    return std::visit(
        [&element](const auto& alternative) -> T* {
            if constexpr (std::is_same_v<std::decay_t<decltype(alternative)>, std::monostate>) {
                if constexpr (std::is_same_v<T, float>)
                    return element.NewFloatVariable();
                else if constexpr (std::is_same_v<T, bool>)
                    return element.NewBoolVariable();
                else
                    return element.NewUnsignedVariable();
            } else {
                return alternative(element);
            }
        },
        source);
}

template <typename E>
float* ResolveFloatRowValue(const RowValueSource<E, float>& source, E& element)
{
    return ResolveRowValue<E, float>(source, element);
}
template <typename E>
unsigned* ResolveEnumRowValue(const RowValueSource<E, unsigned>& source, E& element)
{
    return ResolveRowValue<E, unsigned>(source, element);
}
template <typename E>
bool* ResolveBoolRowValue(const RowValueSource<E, bool>& source, E& element)
{
    return ResolveRowValue<E, bool>(source, element);
}

// An index as it is; a name through the target's GetParamIndex, so kNoParamIndex for a name the
// target has not registered.
unsigned ResolveParamRef(const ParamRef& ref, const ElementDispatcher& target);

// [any-thread] A copy of E's table, built once per process on first use. Element constructors may
// run on several threads; the lock keeps the table from being built twice.
template <typename E>
std::vector<ParamTableRow<E>> GetParamTable()
{
    static std::mutex mutex;
    static std::optional<std::vector<ParamTableRow<E>>> table;
    std::lock_guard<std::mutex> lock(mutex);
    if (!table)
        table = E::BuildParamTable();
    return *table;
}

namespace ParamTableDetail {

template <typename E, typename T>
boost::function<void(T)> BindRowCallback(E& element, const boost::function<void(E&, T)>& callback)
{
    if (!callback)
        return {};
    return [&element, callback](T value) { callback(element, value); };
}

template <typename E, typename T>
void AttachHandlers(E& element, ElementDispatcher::ParamHandle& handle, const String& name,
                    const std::vector<ParamRowHandler<E, T>>& handlers)
{
    for (const ParamRowHandler<E, T>& handler : handlers) {
        ElementDispatcher* target = handler.target(element);
        const unsigned targetIndex = ResolveParamRef(handler.param, *target);
        if (targetIndex == ElementDispatcher::kNoParamIndex) {
            const String* targetName = std::get_if<String>(&handler.param);
            element.ComposeParamDiagnostic(String("Parameter link from \"%1\" to \"%2\" of element \"%3\" has been "
                                                  "dropped: the element has no such parameter")
                                               .Arg(name)
                                               .Arg(targetName != nullptr ? *targetName : String::Number(targetIndex))
                                               .Arg(target->GetName()));
            continue;
        }
        if constexpr (std::is_same_v<T, float>) {
            if (handler.convert)
                handle.AddFloatHandlerFn(target, targetIndex, *handler.convert);
            else
                handle.AddFloatHandler(target, targetIndex);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (handler.convert)
                handle.AddBoolHandlerFn(target, targetIndex, *handler.convert);
            else
                handle.AddBoolHandler(target, targetIndex);
        } else {
            if (handler.convert)
                handle.AddEnumHandlerFn(target, targetIndex, *handler.convert);
            else
                handle.AddEnumHandler(target, targetIndex);
        }
    }
}

template <typename E, typename Row>
void FinishRow(E& element, ElementDispatcher::ParamHandle handle, const Row& row)
{
    handle.SetAttribute(row.attribute).SetName2(row.name2).SetAttribute2(row.attribute2);
    if (row.flag)
        element.GetParamInfo(row.name).flag = true;
    AttachHandlers(element, handle, row.name, row.handlers);
}

}  // namespace ParamTableDetail

// [any-thread, the constructor's] Declares every row of E's table at its position, then finishes the
// element's registration. A handler whose target does not know the named parameter is dropped
// with a diagnostic.
template <typename E>
void RegisterParams(E& element)
{
    static_assert(std::is_base_of_v<ElementDispatcher, E>);
    const std::vector<ParamTableRow<E>> rows = GetParamTable<E>();
    // The declarations point into these until registration has copied the names.
    std::deque<std::vector<const char*>> valueNamePointers;
    for (unsigned index = 0; index < rows.size(); ++index) {
        std::visit(
            [&](const auto& row) {
                using Row = std::decay_t<decltype(row)>;
                if constexpr (std::is_same_v<Row, FloatRow<E>>) {
                    ParamTableDetail::FinishRow(
                        element,
                        element.AddFloatParamFn(index, row.name, row.range, row.defaultValue,
                                                ResolveFloatRowValue(row.value, element),
                                                ParamTableDetail::BindRowCallback(element, row.onDSPChange),
                                                ParamTableDetail::BindRowCallback(element, row.uiDelivery)),
                        row);
                } else if constexpr (std::is_same_v<Row, BoolRow<E>>) {
                    ParamTableDetail::FinishRow(
                        element,
                        element.AddBoolParamFn(index, row.name, row.defaultValue,
                                               ResolveBoolRowValue(row.value, element),
                                               ParamTableDetail::BindRowCallback(element, row.onDSPChange),
                                               ParamTableDetail::BindRowCallback(element, row.uiDelivery)),
                        row);
                } else {
                    std::vector<const char*>& pointers = valueNamePointers.emplace_back();
                    for (const String& valueName : row.valueNames)
                        pointers.push_back(valueName.IsNull() ? nullptr : valueName.CString());
                    // The parameter reads one name per value of the range: a shorter list leaves
                    // the rest unnamed rather than reading past its end.
                    if (!pointers.empty() && pointers.size() < row.range.Count())
                        pointers.resize(row.range.Count(), nullptr);
                    ParamTableDetail::FinishRow(
                        element,
                        element.AddEnumParamFn(index, row.name, row.range, row.defaultValue,
                                               pointers.empty() ? nullptr : pointers.data(),
                                               ResolveEnumRowValue(row.value, element),
                                               ParamTableDetail::BindRowCallback(element, row.onDSPChange),
                                               ParamTableDetail::BindRowCallback(element, row.uiDelivery)),
                        row);
                }
            },
            rows[index]);
    }
    element.FinishParamRegistration();
}

}  // namespace DSP
