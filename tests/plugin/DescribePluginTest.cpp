/*
 * Calls PluginCore::DescribePlugin directly, with a definition and host number chosen by the test,
 * and reads the finished record at fixed byte offsets. The record is filled with 0xCD beforehand,
 * so bytes that the call leaves alone stay recognisable. A definition with two different editor
 * sizes shows which pair a format and host get, and its over-long, empty and null texts exercise
 * how fields are written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "plugin/PluginCore.h"
#include "plugin/PluginDefinitionImpl.h"
#include "protocol/HostProtocol.h"
#include "tests/support/TestDefinition.h"

namespace {

// A product whose alternative editor size differs, to see which one the description gets.
class AlternativeSizeDefinition : public PluginTest::TestDefinition {
public:
    // All sixteen bits set: the number reads back as -1 when sign-extended, where zero extension
    // would give 65535.
    AlternativeSizeDefinition() : TestDefinition(0xFFFF) {}
    String GetCompanyName() const override
    {
        return "A company name longer than the sixty-four bytes of its field, cut";
    }
    String GetCompanyFullName() const override { return ""; }
    String GetBundleIdentifierPrefix() const override { return ""; }
    // A default-constructed String, the null text, in contrast to the empty literals around it.
    String GetProductCode() const override { return String(); }
    String GetProductName() const override { return ""; }
    String GetProductNameWithVersion() const override { return ""; }
    bool UsesAlternativeEditorSize() const override { return true; }
    int32_t GetDefaultEditorWidth() const override { return 600; }
    int32_t GetDefaultEditorHeight() const override { return 300; }
    int32_t GetAlternativeEditorWidth() const override { return 900; }
    int32_t GetAlternativeEditorHeight() const override { return 450; }
    int32_t GetHostEditorInteger() const override { return 5; }
};

struct Described {
    int32_t result;
    std::vector<uint8_t> record;
    int32_t At(size_t offset) const
    {
        int32_t value;
        // Copied rather than cast, so the offset needs no alignment. Nothing checks the range:
        // offset plus four must stay within the record.
        std::memcpy(&value, record.data() + offset, sizeof value);
        return value;
    }
};

Described Describe(const PluginDefinition& definition, int32_t formatKind, int32_t hostProgram)
{
    // Sized before its address goes into the block. The block only borrows this buffer for the
    // call, so the vector must not grow in between.
    Described out{0, std::vector<uint8_t>(HostProtocol::kDescriptionRecordSize, 0xCD)};
    HostProtocol::DescriptionBlock block{};
    block.hostInfo.formatKind = formatKind;
    block.record = out.record.data();
    out.result = PluginCore::DescribePlugin(block, definition, hostProgram);
    return out;
}

TEST(DescribePluginTest, HostsThatCannotResizeGetTheAlternativeSize)
{
    struct Case {
        int32_t formatKind;
        int32_t host;
        bool alternative;
    };
    // Neither number decides alone: host 5 gets the default size under format 11 but the
    // alternative under 4 and 2, and host 6 gets the alternative under 2 but not under 3.
    const Case cases[] = {
        {11, 5, false}, {11, 39, true}, {11, 14, true}, {11, 38, true}, {4, 5, true},   {7, 24, true},  {2, 5, true},
        {2, 6, true},   {2, 35, true},  {2, 24, false}, {3, 6, false},  {11, 40, true}, {11, 0, false}, {11, 20, false},
    };
    const AlternativeSizeDefinition definition;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.formatKind << " host " << c.host);
        const Described d = Describe(definition, c.formatKind, c.host);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.At(1164), c.alternative ? 900 : 600);
        EXPECT_EQ(d.At(1168), c.alternative ? 450 : 300);
        // For host 20 the definition's own value of 5 is replaced by 1; the other hosts listed
        // here get the 5.
        EXPECT_EQ(d.At(1156), c.host == 20 ? 1 : 5);
        EXPECT_EQ(d.At(1140), 1);
    }
}

TEST(DescribePluginTest, WithoutAnAlternativeEveryHostGetsTheDefaultSize)
{
    const PluginDefinitionImpl definition;
    // Under format 11, hosts 14 and 39 get the alternative size from the definition above; here
    // they must not.
    for (int32_t host : {0, 14, 39}) {
        for (int32_t formatKind : {2, 4, 7, 11}) {
            SCOPED_TRACE(testing::Message() << "format " << formatKind << " host " << host);
            const Described d = Describe(definition, formatKind, host);
            EXPECT_EQ(d.At(1164), 720);
            EXPECT_EQ(d.At(1168), 370);
        }
    }
}

TEST(DescribePluginTest, TextsAreCutToTheirFieldsAndNumbersSignExtended)
{
    const AlternativeSizeDefinition definition;
    const Described d = Describe(definition, 11, 39);
    ASSERT_EQ(d.result, 0);
    // Reading from the raw pointer stops at the first zero, so this checks the terminator as well:
    // the text has 65 characters, 63 are kept and byte 63 holds the zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.record.data())),
              std::string("A company name longer than the sixty-four bytes of its field, cut").substr(0, 63));
    // A null text is written as an empty one.
    EXPECT_EQ(d.record[576], 0);
    // Only the terminator is written for an empty text; the byte after it still has the fill.
    EXPECT_EQ(d.record[577], 0xCD);
    // The product number is a 16-bit value, carried sign-extended.
    EXPECT_EQ(d.At(1144), -1);
}

}  // namespace
