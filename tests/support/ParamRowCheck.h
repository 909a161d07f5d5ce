/*
 * Checks an element's registered parameters against a table of expected rows. For each row the
 * name, index, storage kind and unit are compared first, then the value's type decides which typed
 * range and default checks run. The UI and processing values are both compared with the default,
 * so the check belongs before anything changes a parameter.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include <boost/variant/get.hpp>

#include "dsp/framework/ElementDispatcher.h"

namespace DSPTest {

// One expected parameter of an element: where it sits, what it is and where it is kept.
struct ParamRow {
    unsigned index;
    const char* name;
    // 'f' float, 'b' bool, 'e' enumeration.
    char type;
    // Floats serve all three types: an enumeration's limits and default are cast to unsigned, and
    // a bool row's limits are not looked at.
    float minimum;
    float maximum;
    float defaultValue;
    // 0 saved with the state, 1 machine-wide settings, 2 not stored.
    int storage = 0;
    // Null leaves the unit unchecked.
    const char* unit = nullptr;
    // Enumerations: the names of the first and the last value.
    const char* firstValueName = nullptr;
    const char* lastValueName = nullptr;
};

// The ASSERT lines return from this function on a type mismatch, so the rows after the failing one
// go unchecked while the caller carries on.
inline void ExpectParamRows(DSP::ElementDispatcher& element, std::span<const ParamRow> rows)
{
    for (const ParamRow& row : rows) {
        // Adds the parameter's name to failure messages, which would otherwise not say which row
        // failed.
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(element.GetParamIndex(row.name), row.index);
        EXPECT_EQ(element.GetParamName(row.index), String(row.name));
        EXPECT_EQ(element.GetParamInfo(row.name).kind, row.storage);
        if (row.unit != nullptr) {
            EXPECT_EQ(element.GetParamInfo(row.name).text, String(row.unit));
        }
        const DSP::ElementParamValue value = element.GetParamValue(DSP::kUISide, row.name);
        // Both sides start from the default.
        const DSP::ElementParamValue processing = element.GetParamValue(DSP::kDSPSide, row.name);
        EXPECT_EQ(processing.GetKind(), value.GetKind());
        switch (row.type) {
        case 'f':
            // Must hold before Get<float> below is used on this value.
            ASSERT_TRUE(value.Holds<float>());
            EXPECT_EQ(DSP::GetElementFloatParamRange(element, row.name), value_range<float>(row.minimum, row.maximum));
            EXPECT_EQ(DSP::GetElementFloatParamDefault(element, row.name), row.defaultValue);
            EXPECT_EQ(value.Get<float>(), row.defaultValue);
            EXPECT_EQ(processing.Get<float>(), row.defaultValue);
            break;
        case 'b':
            ASSERT_TRUE(value.Holds<bool>());
            // Any nonzero default means true, so a row writes 1.0f for on and 0.0f for off.
            EXPECT_EQ(DSP::GetElementBoolParamDefault(element, row.name), row.defaultValue != 0.0f);
            EXPECT_EQ(value.Get<bool>(), row.defaultValue != 0.0f);
            EXPECT_EQ(processing.Get<bool>(), row.defaultValue != 0.0f);
            break;
        // Any letter other than 'f' or 'b' lands here and is checked as an enumeration.
        default: {
            ASSERT_TRUE(value.Holds<unsigned>());
            EXPECT_EQ(DSP::GetElementEnumParamRange(element, row.name),
                      value_range<unsigned>(static_cast<unsigned>(row.minimum), static_cast<unsigned>(row.maximum)));
            EXPECT_EQ(DSP::GetElementEnumParamDefault(element, row.name), static_cast<unsigned>(row.defaultValue));
            EXPECT_EQ(value.Get<unsigned>(), static_cast<unsigned>(row.defaultValue));
            EXPECT_EQ(processing.Get<unsigned>(), static_cast<unsigned>(row.defaultValue));
            // The value names are reached through the enumeration alternative itself; boost::get
            // throws if the variant holds another one.
            const auto param = boost::get<DSP::ElementParamEnum>(element.FindParam(row.name));
            if (row.firstValueName != nullptr) {
                EXPECT_EQ(param.GetValueName(static_cast<unsigned>(row.minimum)), String(row.firstValueName));
            }
            if (row.lastValueName != nullptr) {
                EXPECT_EQ(param.GetValueName(static_cast<unsigned>(row.maximum)), String(row.lastValueName));
            }
            break;
        }
        }
    }
}

}  // namespace DSPTest
