/*
 * Moves parameter values of one info kind between their UI side and a settings store. Writing and
 * reading both visit the parameter variant, skip other kinds and build the key through the same
 * helpers, so a value is looked up under the name it was stored under. The handle type picks, at
 * compile time, both the type part of the key and the store call.
 */
#include "dsp/framework/RegistryParam.h"

#include <type_traits>

#include "QxBase/Util/ConfigFile.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

namespace {

constexpr int kRegistryKind = 1;

template <typename Handle>
const char* TypeNameOf()
{
    // A handle that is neither an enumeration nor a bool counts as Float, as in the last branches
    // of the two visitors below; a new handle type has to be added in all three places.
    if constexpr (std::is_same_v<Handle, ElementParamEnum>)
        return "Enum";
    else if constexpr (std::is_same_v<Handle, ElementParam<bool>>)
        return "Bool";
    else
        return "Float";
}

template <typename Handle>
String KeyOf(const RegistryParamContext& context)
{
    return MakeRegistryParamKey(context.elementName, context.paramName, TypeNameOf<Handle>());
}

}  // namespace

String MakeRegistryParamKey(const String& elementName, const String& paramName, const String& typeName)
{
    // Joined rather than filled into "%1.%2.%3.%4": a placeholder inside a name put in earlier
    // would otherwise take the next argument.
    const String key = String("Params.") + elementName + String(".") + typeName + String(".") + paramName;
    // Element "A/B" with the Float parameter "C\D" gives "Params.A-B.Float.C-D".
    return key.Replace('/', '-').Replace('\\', '-');
}

void WriteRegistryParam(const RegistryParamContext& context, const ElementParamVariant& param)
{
    boost::apply_visitor(
        [&context](const auto& handle) {
            using Handle = std::decay_t<decltype(handle)>;
            if (handle.GetInfo().kind != kRegistryKind)
                return;
            const String key = KeyOf<Handle>(context);
            const auto value = handle.GetValue(kUISide);
            if constexpr (std::is_same_v<Handle, ElementParamEnum>)
                context.store.SetUInt(key, value);
            else if constexpr (std::is_same_v<Handle, ElementParam<bool>>)
                context.store.SetBool(key, value);
            else
                context.store.SetFloat(key, value);
        },
        param);
}

void ReadRegistryParam(const RegistryParamContext& context, const ElementParamVariant& param)
{
    boost::apply_visitor(
        [&context](const auto& handle) {
            using Handle = std::decay_t<decltype(handle)>;
            if (handle.GetInfo().kind != kRegistryKind)
                return;
            const String key = KeyOf<Handle>(context);
            // With no stored value the parameter is set to its default, so its present UI value is
            // not kept.
            const auto fallback = handle.GetDefault();
            if constexpr (std::is_same_v<Handle, ElementParamEnum>)
                handle.SetValue(kUISide, context.store.GetUInt(key, fallback), ParamChangeFlags::ForSide(kUISide));
            else if constexpr (std::is_same_v<Handle, ElementParam<bool>>)
                handle.SetValue(kUISide, context.store.GetBool(key, fallback), ParamChangeFlags::ForSide(kUISide));
            else
                handle.SetValue(kUISide, context.store.GetFloat(key, fallback), ParamChangeFlags::ForSide(kUISide));
        },
        param);
}

}  // namespace DSP
