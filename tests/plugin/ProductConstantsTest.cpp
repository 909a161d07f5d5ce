/*
 * Pins the product's fixed values: help path, label typeface, custom window message number and
 * module enumeration. Each test reads the constants directly and builds no plugin instance, so
 * none depends on another having run. Two tests also start threads, to show that the message
 * number and the name table are the same wherever they are asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/win/WindowMessage.h"
#include "plugin/ProductConstants.h"
#include "plugin/ProductTypeface.h"

namespace {

using ProductConstants::ModuleType;
using Modules = EnumReflection<ModuleType>;

TEST(ProductConstantsTest, TheHelpPathKeepsItsEscapes)
{
    const String copy = ProductConstants::HelpPath;
    EXPECT_FALSE(copy.IsNull());
    // Built from pointer and length, so a wrong stored length fails too, not just wrong
    // characters.
    EXPECT_EQ(std::string(copy.CString(), copy.Length()), "Pellux%209/HTML%20Help/en/");
}

TEST(ProductConstantsTest, TheVersionLabelUsesTheArchiveFontAtTwelvePoints)
{
    const Brisvel::Typeface& face = ProductConstants::VersionLabelTypeface;
    // Fatal, because front() on an empty list below would be undefined.
    ASSERT_EQ(face.GetFamilies().size(), 1u);
    const auto* file = std::get_if<Brisvel::FontResourceFile>(&face.GetFamilies().front());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path, "UI/fonts/Roboto-Regular.ttf");
    EXPECT_EQ(face.GetSize(), 12.0f);
    EXPECT_EQ(face.GetWeight(), 0);
    EXPECT_EQ(face.GetSlant(), 0);
}

TEST(ProductConstantsTest, TheProductTypefaceTakesTheAskedSize)
{
    // Zero is in the list to show that it is passed through and not swapped for a default size.
    const float sizes[] = {12.0f, 9.5f, 0.0f};
    for (const float size : sizes) {
        SCOPED_TRACE(size);
        const Brisvel::Typeface face = MakeProductTypeface(size);
        EXPECT_EQ(face.GetSize(), size);
        EXPECT_EQ(face.GetFamilies(), ProductConstants::VersionLabelTypeface.GetFamilies());
    }
}

TEST(ProductConstantsTest, TheCustomMessageIsTheNumberEveryModuleRegistersForItsName)
{
    const uint32_t number = ProductConstants::AudioCustomMessage;
    EXPECT_GE(number, Win::WindowMessageRegistry::kFirstMessage);
    EXPECT_LE(number, Win::WindowMessageRegistry::kLastMessage);
    EXPECT_EQ(Win::RegisterWindowMessageA("RiDurir_WM_QX_AUDIO_CUSTOM"), number);
    uint32_t onOtherThread = 0;
    // The join comes before the read of onOtherThread, so the plain variable needs no lock.
    std::thread([&] { onOtherThread = Win::RegisterWindowMessageA("RiDurir_WM_QX_AUDIO_CUSTOM"); }).join();
    EXPECT_EQ(onOtherThread, number);
}

TEST(ProductConstantsTest, TheModuleEnumerationHasTwentyValuesInOrder)
{
    // Fatal, since the loop indexes values up to this count.
    ASSERT_EQ(Modules::Count(), 20u);
    const auto values = Modules::Values();
    for (uint32_t i = 0; i < Modules::Count(); ++i)
        EXPECT_EQ(static_cast<uint32_t>(values[i]), i);

    struct Case {
        uint32_t value;
        const char* name;
    };
    const Case cases[] = {{2, "MODULE_STEREOIMAGER"}, {19, "MODULE_EMPTY_STATE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Modules::NameOf(static_cast<ModuleType>(c.value)), c.name);
        EXPECT_EQ(Modules::FromName(c.name), static_cast<ModuleType>(c.value));
    }
    // The last value is 19, so 20 is the first without a name and gives a null string.
    EXPECT_TRUE(Modules::NameOf(static_cast<ModuleType>(20)).IsNull());
}

TEST(ProductConstantsTest, EveryReaderGetsTheSameNameTable)
{
    const auto first = Modules::Names();
    std::vector<std::string> texts(first.begin(), first.end());
    for (const auto& text : texts)
        EXPECT_EQ(text.rfind("MODULE_", 0), 0u) << text;

    std::vector<std::thread> readers;
    // One byte a reader: the bits of a vector<bool> share words, so its readers would race.
    std::vector<char> same(4, false);
    for (std::size_t r = 0; r < same.size(); ++r) {
        // r is captured by value because the loop goes on changing it; each reader writes only its
        // own element of same, which is never resized.
        readers.emplace_back([&, r] {
            const auto names = Modules::Names();
            // The same table (not a rebuilt copy) holding the same texts.
            same[r] = names.data() == first.data() && std::equal(names.begin(), names.end(), first.begin()) &&
                      std::vector<std::string>(names.begin(), names.end()) == texts;
        });
    }
    // Every reader must have finished before same is read and before the locals they refer to go
    // away.
    for (auto& reader : readers)
        reader.join();
    for (std::size_t r = 0; r < same.size(); ++r)
        EXPECT_TRUE(same[r]) << "reader " << r;
}

}  // namespace
