#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/ParameterAccess.h"

namespace {

using Host::ParameterAccess;
using Host::ParameterInfo;
using Host::ParameterList;

// An entry written by byte offset, as the library lays it out.
class Entry {
public:
    explicit Entry(ParameterList list)
        : bytes_(list == ParameterList::kFull ? ParameterAccess::kFullEntrySize : ParameterAccess::kEntrySize, 0xAB)
    {
    }

    void Text(size_t offset, const std::string& text) { std::memcpy(&bytes_[offset], text.c_str(), text.size() + 1); }
    template <typename T>
    void Put(size_t offset, T value)
    {
        std::memcpy(&bytes_[offset], &value, sizeof value);
    }
    const uint8_t* Data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
};

Entry Filled(ParameterList list, const std::string& valueTexts)
{
    const size_t shift = list == ParameterList::kFull ? 4 : 0;
    Entry entry(list);
    entry.Text(256, "Crossover Type");
    entry.Text(1280, "");
    entry.Text(2304, valueTexts);
    entry.Put<int32_t>(4352, 2);
    entry.Put<int32_t>(4356, 1);
    entry.Put<int32_t>(4360, 1);
    entry.Put<int32_t>(4364, 1);
    entry.Put<int32_t>(4368, 0);
    if (shift)
        entry.Put<uint32_t>(4372, 7);
    entry.Put<float>(4372 + shift, 0.0f);
    entry.Put<float>(4376 + shift, 2.0f);
    entry.Put<float>(4380 + shift, 1.0f);
    entry.Put<int32_t>(4384 + shift, 1);
    entry.Put<int32_t>(4388 + shift, 25);
    return entry;
}

TEST(ParameterAccessTest, EntriesOfBothListsAreReadAtTheirOffsets)
{
    for (const ParameterList list : {ParameterList::kAutomatable, ParameterList::kFull}) {
        SCOPED_TRACE(list == ParameterList::kFull ? "full" : "automatable");
        const ParameterInfo p = ParameterAccess::FromEntry(Filled(list, "Analog\tDigital\tHybrid").Data(), list);
        EXPECT_EQ(p.name, "Crossover Type");
        EXPECT_EQ(p.text, "");
        EXPECT_EQ(p.valueTexts, (std::vector<std::string>{"Analog", "Digital", "Hybrid"}));
        EXPECT_EQ(p.kind, ParameterInfo::kEnum);
        EXPECT_EQ(p.storage, 1);
        EXPECT_TRUE(p.automatable);
        EXPECT_EQ(p.minimum, 0.0f);
        EXPECT_EQ(p.maximum, 2.0f);
        EXPECT_EQ(p.defaultValue, 1.0f);
        EXPECT_TRUE(p.flag);
        EXPECT_EQ(p.code, 25);
        if (list == ParameterList::kFull)
            EXPECT_EQ(p.automatableIndex, 7u);
        else
            EXPECT_FALSE(p.automatableIndex);
    }
}

TEST(ParameterAccessTest, ValueTextsSplitAtEveryTab)
{
    struct Case {
        std::string joined;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"", {}},
        {"Only", {"Only"}},
        {"A\t\tC", {"A", "", "C"}},
        {"A\t", {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(ParameterAccess::FromEntry(Filled(ParameterList::kAutomatable, c.joined).Data(),
                                             ParameterList::kAutomatable)
                      .valueTexts,
                  c.texts);
    }
}

TEST(ParameterAccessTest, AFieldWithoutNulEndsAtItsSize)
{
    Entry entry = Filled(ParameterList::kAutomatable, "");
    for (size_t i = 0; i < 1024; ++i)
        entry.Put<char>(256 + i, 'n');
    EXPECT_EQ(ParameterAccess::FromEntry(entry.Data(), ParameterList::kAutomatable).name, std::string(1024, 'n'));
}

TEST(ParameterAccessTest, ValuesAreShownAsTheKindTellsIt)
{
    ParameterInfo width;
    width.text = "%";
    ParameterInfo plain;
    ParameterInfo bypass;
    bypass.kind = ParameterInfo::kBool;
    ParameterInfo mode;
    mode.kind = ParameterInfo::kEnum;
    mode.minimum = 1.0f;
    mode.maximum = 3.0f;
    mode.valueTexts = {"One", "Two", "Three"};
    ParameterInfo unnamed = mode;
    unnamed.valueTexts.clear();

    struct Case {
        const ParameterInfo* parameter;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {&width, 0.75f, "0.75 %"}, {&width, -40.0f, "-40 %"}, {&plain, 6.0f, "6"},    {&bypass, 0.0f, "Off"},
        {&bypass, 1.0f, "On"},     {&mode, 1.0f, "One"},      {&mode, 3.0f, "Three"}, {&mode, 0.0f, "0"},
        {&mode, 4.0f, "4"},        {&unnamed, 2.0f, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Host::ParameterValueText(*c.parameter, c.value), c.expected);
    }
}

}  // namespace
