#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "context/messaging/RemoteKVCMessages.h"
#include "context/messaging/RemoteParams.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamStorage.h"
#include "controller/ParamTypes.h"
#include "tests/support/GestureCountingParam.h"

namespace {

using namespace RemoteKVC;
using namespace RemoteKVC::RemoteParams_details;
using Controller::KVCObject;

boost::any Held(KVCObject* object)
{
    return boost::any(object);
}

template <class F>
Bytes HandPacked(F pack)
{
    Packer packer;
    pack(packer);
    return packer.ToBytes();
}

class LetterEnum : public Controller::EnumParamMemory {
public:
    LetterEnum(unsigned int initial, value_range<unsigned int> range) : EnumParamMemory(initial, range) {}
    String GetValueName(unsigned int value) const override
    {
        return String(std::string(1, static_cast<char>('A' + value)));
    }
};

TEST(RemoteParamsTest, DescriptionsAreThePeersBytes)
{
    LetterEnum letters(2, {0u, 3u});
    const Bytes enumMeta = RemoteParamPublish<EnumParamInfo>().Subscribe(Held(&letters), [](ByteView) {}).metadata;
    EXPECT_EQ(enumMeta,
              (Bytes{0x92, 0x02, 0x84, 0x00, 0xA1, 0x41, 0x01, 0xA1, 0x42, 0x02, 0xA1, 0x43, 0x03, 0xA1, 0x44}));

    Controller::EnumParamMemory three(1, {0u, 2u}, {String("lo"), String("mid"), String("hi")});
    EXPECT_EQ(RemoteParamPublish<EnumParamInfo>().Subscribe(Held(&three), [](ByteView) {}).metadata,
              (Bytes{0x92, 0x01, 0x83, 0x00, 0xA2, 'l', 'o', 0x01, 0xA3, 'm', 'i', 'd', 0x02, 0xA2, 'h', 'i'}));

    // A range whose maximum is below its minimum names nothing.
    Controller::EnumParamMemory empty(3, {2u, 1u});
    EXPECT_EQ(RemoteParamPublish<EnumParamInfo>().Subscribe(Held(&empty), [](ByteView) {}).metadata,
              (Bytes{0x92, 0x03, 0x80}));

    Controller::FloatParamMemory plain(0.5f, {-1.0f, 2.0f});
    EXPECT_EQ(RemoteParamPublish<FloatParamInfo>().Subscribe(Held(&plain), [](ByteView) {}).metadata,
              (Bytes{0x93, 0xCA, 0x3F, 0x00, 0x00, 0x00, 0x92, 0xCA, 0xBF, 0x80, 0x00, 0x00, 0xCA, 0x40, 0x00, 0x00,
                     0x00, 0xA0}));
    Controller::FloatParamMemory decibels(0.0f, {-60.0f, 6.0f}, String("dB"));
    const Bytes dbMeta = RemoteParamPublish<FloatParamInfo>().Subscribe(Held(&decibels), [](ByteView) {}).metadata;
    EXPECT_EQ(Bytes(dbMeta.end() - 3, dbMeta.end()), (Bytes{0xA2, 'd', 'B'}));

    Controller::BoolParamMemory on(true);
    EXPECT_EQ(RemoteParamPublish<BoolParamInfo>().Subscribe(Held(&on), [](ByteView) {}).metadata, (Bytes{0x01}));
    on.SetDefault(false);
    EXPECT_EQ(RemoteParamPublish<BoolParamInfo>().Subscribe(Held(&on), [](ByteView) {}).metadata, (Bytes{0x00}));

    Controller::StringParam text(std::make_unique<Controller::ParamMemoryStorage<String>>(String("x")));
    const PublishDelegate::SubscribeResult textResult = StringParamPublish().Subscribe(Held(&text), [](ByteView) {});
    EXPECT_TRUE(textResult.success);
    EXPECT_TRUE(textResult.metadata.empty());
}

TEST(RemoteParamsTest, DescriptionsReadBack)
{
    const std::optional<FloatParamInfo> written =
        ReadFloatParamInfo(WriteFloatParamInfo(FloatParamInfo{String("Hz"), 20.0f, 20000.0f, 440.0f}));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->units, "Hz");
    EXPECT_EQ(written->minimum, 20.0f);
    EXPECT_EQ(written->maximum, 20000.0f);
    EXPECT_EQ(written->defaultValue, 440.0f);

    // Other peers may write numbers as integers or doubles, and leave items out.
    const std::optional<FloatParamInfo> mixed = ReadFloatParamInfo(HandPacked([](Packer& p) {
        p.Array(3).UInt(3);
        p.Array(2);
        p.Float(-0.5f);
        p.UInt(10);
        p.Bin(ByteView(reinterpret_cast<const uint8_t*>("ms"), 2));
    }));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->defaultValue, 3.0f);
    EXPECT_EQ(mixed->minimum, -0.5f);
    EXPECT_EQ(mixed->maximum, 10.0f);
    EXPECT_EQ(mixed->units, "ms");
    const std::optional<FloatParamInfo> doubles =
        ReadFloatParamInfo(Bytes{0x92, 0xCB, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0x92, 0xFF, 0xD0, 0x9C});
    ASSERT_TRUE(doubles);
    EXPECT_EQ(doubles->defaultValue, 1.5f);
    EXPECT_EQ(doubles->minimum, -1.0f);
    EXPECT_EQ(doubles->maximum, -100.0f);
    EXPECT_TRUE(doubles->units.IsEmpty());
    const std::optional<FloatParamInfo> none = ReadFloatParamInfo(Bytes{0x90});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->defaultValue, 0.0f);
    EXPECT_EQ(none->maximum, 0.0f);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case badFloats[] = {
        {"no bytes", {}},
        {"not an array", {0x81, 0xA1, 'a', 0x01}},
        {"a text default", {0x91, 0xA1, 'a'}},
        {"a range of one", {0x92, 0x00, 0x91, 0x00}},
        {"a range of three", {0x92, 0x00, 0x93, 0x00, 0x01, 0x02}},
        {"a range that is a number", {0x92, 0x00, 0x05}},
        {"a text in the range", {0x92, 0x00, 0x92, 0x00, 0xA0}},
        {"numeric units", {0x93, 0x00, 0x92, 0x00, 0x01, 0x07}},
        {"cut short", {0x93, 0xCA, 0x3F}},
    };
    for (const Case& c : badFloats) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadFloatParamInfo(c.bytes));
    }

    const std::optional<EnumParamInfo> names = ReadEnumParamInfo(HandPacked([](Packer& p) {
        p.Array(2).UInt(1);
        p.Map(3).UInt(0).Str("a").UInt(1).Bin(ByteView(reinterpret_cast<const uint8_t*>("b"), 1)).UInt(0).Str("again");
    }));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->defaultValue, 1u);
    ASSERT_EQ(names->names.size(), 2u);
    EXPECT_EQ(names->names.at(0), "again");
    EXPECT_EQ(names->names.at(1), "b");
    const std::optional<EnumParamInfo> bare = ReadEnumParamInfo(Bytes{0x90});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->defaultValue, 0u);
    EXPECT_TRUE(bare->names.empty());

    const Case badEnums[] = {
        {"no bytes", {}},
        {"not an array", {0x05}},
        {"a negative default", {0x91, 0xFF}},
        {"a default of 2^32", {0x91, 0xCF, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"a float default", {0x91, 0xCA, 0x3F, 0x80, 0, 0}},
        {"names as an array", {0x92, 0x00, 0x91, 0xA1, 'a'}},
        {"a text index", {0x92, 0x00, 0x81, 0xA1, '0', 0xA1, 'a'}},
        {"a negative index", {0x92, 0x00, 0x81, 0xFF, 0xA1, 'a'}},
        {"a numeric name", {0x92, 0x00, 0x81, 0x00, 0x01}},
        {"names claiming 2^31 entries", {0x92, 0x00, 0xDF, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : badEnums) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadEnumParamInfo(c.bytes));
    }

    EXPECT_TRUE(ReadBoolParamInfo(Bytes{0x02}).defaultValue);
    EXPECT_FALSE(ReadBoolParamInfo(Bytes{}).defaultValue);
}

TEST(RemoteParamsTest, ASetGoesThroughTheParametersOwnSetter)
{
    // The range's filter clamps: the set still counts as done.
    TestSupport::GestureCountingParam gain(0.25f, {0.0f, 0.5f});
    RemoteParamPublish<FloatParamInfo> floats;
    EXPECT_TRUE(floats.Set(Held(&gain), Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(gain.GetValue(), 0.5f);
    EXPECT_EQ(gain.begins, 1);
    EXPECT_EQ(gain.ends, 1);
    EXPECT_TRUE(floats.Set(Held(&gain), Bytes{}));
    EXPECT_EQ(gain.GetValue(), 0.0f);
    EXPECT_EQ(floats.Get(Held(&gain)), EncodeFloatValue(0.0f));

    Controller::EnumParamMemory mode(2, {0u, 3u});
    RemoteParamPublish<EnumParamInfo> enums;
    EXPECT_TRUE(enums.Set(Held(&mode), Bytes{0x03, 0x00, 0x00}));
    EXPECT_EQ(mode.GetValue(), 0u);
    EXPECT_TRUE(enums.Set(Held(&mode), Bytes{0x03, 0x00, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(mode.GetValue(), 3u);
    EXPECT_EQ(enums.Get(Held(&mode)), (Bytes{0x03, 0x00, 0x00, 0x00}));

    Controller::BoolParamMemory on(false);
    RemoteParamPublish<BoolParamInfo> bools;
    EXPECT_TRUE(bools.Set(Held(&on), Bytes{0x02}));
    EXPECT_TRUE(on.GetValue());
    EXPECT_EQ(bools.Get(Held(&on)), (Bytes{0x01}));

    Controller::StringParam text(std::make_unique<Controller::ParamMemoryStorage<String>>(String("x")));
    StringParamPublish strings;
    EXPECT_TRUE(strings.Set(Held(&text), Bytes{0xA2, 'a', 'b'}));
    EXPECT_EQ(text.GetValue().Bytes(), "ab");
    EXPECT_EQ(strings.Get(Held(&text)), (Bytes{0xA2, 'a', 'b'}));
    EXPECT_TRUE(strings.Set(Held(&text), Bytes{0xC0}));
    EXPECT_TRUE(text.GetValue().IsNull());
}

TEST(RemoteParamsTest, EachDelegateRefusesValuesOfOtherKinds)
{
    Controller::BoolParamMemory on(true);
    Controller::FloatParamMemory gain(0.5f, {0.0f, 1.0f});
    Controller::EnumParamMemory mode(1, {0u, 3u});
    Controller::StringParam text(std::make_unique<Controller::ParamMemoryStorage<String>>(String("x")));
    Controller::KeyValueCodingMap container;

    struct Case {
        const char* what;
        std::shared_ptr<PublishDelegate> delegate;
        std::vector<boost::any> others;
    };
    const Case cases[] = {
        {"bool", std::make_shared<RemoteParamPublish<BoolParamInfo>>(), {Held(&gain), Held(&mode), Held(&text)}},
        {"float", std::make_shared<RemoteParamPublish<FloatParamInfo>>(), {Held(&on), Held(&mode), Held(&text)}},
        {"enum", std::make_shared<RemoteParamPublish<EnumParamInfo>>(), {Held(&on), Held(&gain), Held(&text)}},
        {"string", std::make_shared<StringParamPublish>(), {Held(&on), Held(&gain), Held(&mode)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<boost::any> values = c.others;
        values.push_back(boost::any());
        values.push_back(boost::any(static_cast<Controller::KeyValueCoding*>(&container)));
        values.push_back(boost::any(1.0f));
        for (const boost::any& value : values) {
            const PublishDelegate::SubscribeResult result = c.delegate->Subscribe(value, [](ByteView) {});
            EXPECT_FALSE(result.success);
            EXPECT_TRUE(result.connection.empty());
            EXPECT_TRUE(result.metadata.empty());
            EXPECT_FALSE(c.delegate->Set(value, Bytes{0x01, 0x00, 0x00, 0x00}));
            EXPECT_FALSE(c.delegate->Get(value));
        }
    }
    EXPECT_TRUE(on.GetValue());
    EXPECT_EQ(gain.GetValue(), 0.5f);
    EXPECT_EQ(mode.GetValue(), 1u);
    EXPECT_EQ(text.GetValue().Bytes(), "x");
}

TEST(RemoteParamsTest, AWatchSendsEveryChangeForAsLongAsItsConnectionLives)
{
    Controller::StringParam text(std::make_unique<Controller::ParamMemoryStorage<String>>(String("x")));
    std::vector<Bytes> sent;
    PublishDelegate::SubscribeResult result = StringParamPublish().Subscribe(
        Held(&text), [&](ByteView bytes) { sent.emplace_back(bytes.begin(), bytes.end()); });
    ASSERT_TRUE(result.success);
    text.SetValue(String("ab"));
    text.SetValue(String("ab"));  // unchanged: no event
    EXPECT_EQ(sent, (std::vector<Bytes>{{0xA2, 0x61, 0x62}}));

    Controller::FloatParamMemory gain(0.5f, {0.0f, 1.0f});
    std::vector<Bytes> gains;
    PublishDelegate::SubscribeResult watch = RemoteParamPublish<FloatParamInfo>().Subscribe(
        Held(&gain), [&](ByteView bytes) { gains.emplace_back(bytes.begin(), bytes.end()); });
    gain.SetValue(1.0f);
    EXPECT_EQ(gains, (std::vector<Bytes>{{0x00, 0x00, 0x80, 0x3F}}));
    watch.connection = boost::any();
    gain.SetValue(0.0f);
    EXPECT_EQ(gains.size(), 1u);

    result.connection = boost::any();
    text.SetValue(String("cd"));
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
