#include <gtest/gtest.h>

#include <memory>

#include <boost/any.hpp>

#include "controller/AnyToParam.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"

namespace {

using namespace Controller;

// Which extractor answers for which way of holding which parameter: a KVCObject* by its dynamic
// class, a pointer of exactly the class itself, and nothing else.
TEST(AnyToParamTest, EachExtractorFindsOnlyItsOwnClass)
{
    BoolParamMemory on(true);
    FloatParamMemory gain(0.5f, {0.0f, 1.0f});
    EnumParamMemory mode(1, {0u, 3u});
    StringParam name(std::make_unique<ParamMemoryStorage<String>>(String("x")));

    struct Case {
        const char* what;
        boost::any value;
        const void* boolParam;
        const void* floatParam;
        const void* enumParam;
        const void* stringParam;
    };
    const Case cases[] = {
        {"bool as KVCObject", boost::any(static_cast<KVCObject*>(&on)), &on, nullptr, nullptr, nullptr},
        {"float as KVCObject", boost::any(static_cast<KVCObject*>(&gain)), nullptr, &gain, nullptr, nullptr},
        {"enum as KVCObject", boost::any(static_cast<KVCObject*>(&mode)), nullptr, nullptr, &mode, nullptr},
        {"string as KVCObject", boost::any(static_cast<KVCObject*>(&name)), nullptr, nullptr, nullptr, &name},
        {"bool directly", boost::any(static_cast<BoolParam*>(&on)), &on, nullptr, nullptr, nullptr},
        {"float directly", boost::any(static_cast<FloatParam*>(&gain)), nullptr, &gain, nullptr, nullptr},
        {"enum directly", boost::any(static_cast<EnumParam*>(&mode)), nullptr, nullptr, &mode, nullptr},
        {"string directly", boost::any(static_cast<Param<String>*>(&name)), nullptr, nullptr, nullptr, &name},
        // A pointer of a derived class is not the class itself.
        {"memory float pointer", boost::any(&gain), nullptr, nullptr, nullptr, nullptr},
        {"null KVCObject", boost::any(static_cast<KVCObject*>(nullptr)), nullptr, nullptr, nullptr, nullptr},
        {"empty", boost::any(), nullptr, nullptr, nullptr, nullptr},
        {"a number", boost::any(0.5f), nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnyToBoolParam(c.value), c.boolParam);
        EXPECT_EQ(AnyToFloatParam(c.value), c.floatParam);
        EXPECT_EQ(AnyToEnumParam(c.value), c.enumParam);
        EXPECT_EQ(AnyToStringParam(c.value), c.stringParam);
    }
}

TEST(AnyToParamTest, ReadsWhatKeyPathsResolveTo)
{
    FloatParamMemory gain(0.5f, {0.0f, 1.0f});
    KeyValueCodingMap band;
    band.SetValueForKey("Width", boost::any(static_cast<KVCObject*>(&gain)));
    KeyValueCodingMap root;
    root.SetValueForKey("band", boost::any(static_cast<KeyValueCoding*>(&band)));
    EXPECT_EQ(AnyToFloatParam(root.ValueForKeyPath("band.Width")), &gain);
    EXPECT_EQ(AnyToFloatParam(root.ValueForKeyPath("band.Missing")), nullptr);
    // The container itself is no parameter.
    EXPECT_EQ(AnyToFloatParam(root.ValueForKeyPath("band")), nullptr);
}

}  // namespace
