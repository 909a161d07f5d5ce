#pragma once

#include <cstdint>
#include <type_traits>

namespace DSP {

// The three value types of element parameters, as their kind numbers (enumerations are unsigned).
constexpr int kFloatParamKind = 0;
constexpr int kBoolParamKind = 1;
constexpr int kUnsignedParamKind = 2;

template <typename T>
constexpr int ParamKindOf()
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, unsigned int>,
                  "element parameters are float, bool or unsigned int");
    if constexpr (std::is_same_v<T, float>)
        return kFloatParamKind;
    else if constexpr (std::is_same_v<T, bool>)
        return kBoolParamKind;
    else
        return kUnsignedParamKind;
}

// A parameter value tagged with its kind, as the by-name and by-index operations exchange it.
class ElementParamValue {
public:
    // Float 0, what an unknown name reads as.
    constexpr ElementParamValue() = default;
    constexpr ElementParamValue(float value) : kind_(kFloatParamKind), float_(value) {}  // NOLINT: implicit
    constexpr ElementParamValue(bool value) : kind_(kBoolParamKind), bool_(value) {}     // NOLINT: implicit
    constexpr ElementParamValue(unsigned int value) : kind_(kUnsignedParamKind), unsigned_(value) {}  // NOLINT

    constexpr int GetKind() const { return kind_; }
    template <typename T>
    constexpr bool Holds() const
    {
        return kind_ == ParamKindOf<T>();
    }
    // The value when the kind is T's, otherwise T's zero.
    template <typename T>
    constexpr T Get() const
    {
        if (!Holds<T>())
            return T();
        if constexpr (std::is_same_v<T, float>)
            return float_;
        else if constexpr (std::is_same_v<T, bool>)
            return bool_;
        else
            return unsigned_;
    }

    friend constexpr bool operator==(const ElementParamValue& a, const ElementParamValue& b)
    {
        if (a.kind_ != b.kind_)
            return false;
        switch (a.kind_) {
        case kFloatParamKind:
            return a.float_ == b.float_;
        case kBoolParamKind:
            return a.bool_ == b.bool_;
        default:
            return a.unsigned_ == b.unsigned_;
        }
    }

private:
    int kind_ = kFloatParamKind;
    float float_ = 0.0f;
    bool bool_ = false;
    uint32_t unsigned_ = 0;
};

}  // namespace DSP
