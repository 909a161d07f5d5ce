#include <gtest/gtest.h>

#include <stdexcept>

#include "QxBase/Util/GlobalSelection.h"

namespace Util::GlobalSelection {
namespace {

// Every test leaves none selected, the value the library loads with.
class GlobalSelectionTest : public ::testing::Test {
protected:
    void TearDown() override { Set(None{}); }
};

TEST_F(GlobalSelectionTest, StartsWithNone)
{
    EXPECT_EQ(Exchange(All{}), Choice(None{}));
    EXPECT_EQ(Exchange(None{}), Choice(All{}));
}

TEST_F(GlobalSelectionTest, ReadsBackWhatWasSet)
{
    struct Case {
        Choice set;
        Choice expected;
    };
    const Case cases[] = {
        {Choice(7u), Choice(7u)},
        {Choice(None{}), Choice(None{})},
        {Choice(All{}), Choice(All{})},
        {Choice(1u), Choice(1u)},
        {Choice(0xFFFFFFFEu), Choice(0xFFFFFFFEu)},
        {Choice(0u), Choice(None{})},          // shares the encoding of none
        {Choice(0xFFFFFFFFu), Choice(All{})},  // shares the encoding of all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alternative " << c.set.index());
        Set(c.set);
        EXPECT_EQ(Exchange(None{}), c.expected);
    }
}

TEST_F(GlobalSelectionTest, ScopesPutBackWhatTheyReplaced)
{
    Set(All{});
    {
        Scope none(None{});
        EXPECT_EQ(Exchange(None{}), Choice(None{}));
        {
            Scope number(Choice(5u));
            EXPECT_EQ(Exchange(Choice(5u)), Choice(5u));
        }
        EXPECT_EQ(Exchange(None{}), Choice(None{}));
        Set(Choice(9u));  // overwritten when the scope ends
    }
    EXPECT_EQ(Exchange(All{}), Choice(All{}));

    EXPECT_THROW(
        {
            Scope none(None{});
            throw std::runtime_error("leaving by exception");
        },
        std::runtime_error);
    EXPECT_EQ(Exchange(All{}), Choice(All{}));
}

}  // namespace
}  // namespace Util::GlobalSelection
