#include "QxBase/Util/ScopedFlag.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every kind of flag the helper takes, each started in both states: the scope sees its value and
// the end of the scope gives back the one before, also when the scope unwinds.
template <class Flag>
void ExpectRestoredAround(bool initial, bool during)
{
    Flag flag{initial};
    {
        const Util::ScopedFlag scoped(flag, during);
        EXPECT_EQ(static_cast<bool>(flag), during);
    }
    EXPECT_EQ(static_cast<bool>(flag), initial);
    try {
        const Util::ScopedFlag scoped(flag, during);
        throw std::runtime_error("unwinds");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(static_cast<bool>(flag), initial);
}

}  // namespace

TEST(ScopedFlagTest, GivesBackTheValueBeforeHoweverTheScopeEnds)
{
    struct Case {
        bool initial;
        bool during;
    };
    const Case cases[] = {{false, true}, {true, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << ", during " << c.during);
        ExpectRestoredAround<bool>(c.initial, c.during);
        ExpectRestoredAround<std::atomic<bool>>(c.initial, c.during);
    }
}

TEST(ScopedFlagTest, SetsDuringByDefault)
{
    std::atomic<bool> flag{false};
    {
        const Util::ScopedFlag scoped(flag);
        EXPECT_TRUE(flag.load());
    }
    EXPECT_FALSE(flag.load());
}

// A flag that was set before the scope began (a change in progress, say) ends as the scope says.
TEST(ScopedFlagTest, AnAfterValueReplacesTheValueBefore)
{
    bool flag = true;
    {
        const Util::ScopedFlag clear(flag, true, false);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);

    std::atomic<bool> atomic{false};
    try {
        const Util::ScopedFlag set(atomic, false, true);
        throw std::runtime_error("unwinds");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(atomic.load());
}

TEST(ScopedFlagTest, ASetterHearsTheValueDuringThenAfter)
{
    std::vector<bool> heard;
    auto setter = [&heard](bool value) { heard.push_back(value); };
    try {
        const Util::ScopedFlag scoped(setter, true, false);
        EXPECT_EQ(heard, std::vector<bool>{true});
        throw std::runtime_error("unwinds");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// Nested scopes on one flag: the inner end gives back the outer's value, not the first one.
TEST(ScopedFlagTest, NestedScopesUnwindInOrder)
{
    bool flag = false;
    {
        const Util::ScopedFlag outer(flag);
        {
            const Util::ScopedFlag inner(flag, false);
            EXPECT_FALSE(flag);
        }
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}
