/*
 * Runs the parameter visitor directly on test elements, without console or window, and checks the
 * table lines, mismatch texts and counters it leaves behind. A visit takes a source of draws, an
 * Options value and an Outcome to write to; the element then hands its parameters to the visitor.
 * Fixed draws make values predictable to the byte, while seeded generators show that a scramble
 * can be repeated and compared. The fixture's values start at their defaults, so a difference from
 * them comes from a visit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/ParamRandomizationVisitor.h"
#include "tests/support/ParamTestElement.h"

namespace {

using Visitor = ParamRandomizationVisitor;

DSP::ElementParamInfo Kind(int kind)
{
    DSP::ElementParamInfo info;
    info.kind = kind;
    return info;
}

// Hands out fixed draws, so that the table can be checked byte for byte.
class FixedDraws : public Visitor::RandGeneratorDelegate {
public:
    // The base class wants a seed, but the 0 has no effect on the draws, as NextValue is
    // overridden.
    explicit FixedDraws(float draw) : RandGeneratorDelegate(0), draw_(draw) {}
    float NextValue() override { return draw_; }

private:
    float draw_;
};

struct Outcome {
    String table;
    String firstDefaultMismatch;
    String firstSeedMismatch;
    Visitor::Counters counters;
};

struct Fixture {
    DSPTest::TestHost host;
    // Registered by address, so these stay above `element` and outlive it. Each starts at the
    // default given for it in the constructor, which is why a snapshot counts every visited one as
    // equal to its default.
    float amount = 5.0f;
    float rate = 1.0f;
    bool on = false;
    unsigned int mode = 1;
    unsigned int count = 4;
    DSPTest::ParamTestElement element{&host, "Gain"};

    Fixture()
    {
        element.AddFloat("Amount", &amount, {0, 10}, 5);
        element.AddFloat("Rate", &rate, {0, 2}, 1, Kind(1));
        element.AddBool("On", &on, false);
        element.AddEnum("Mode", &mode, {0, 2}, 1, nullptr);
        element.AddEnum("Count", &count, {0, 8}, 4, nullptr, Kind(2));
    }

    // The visitor lives for this one call and writes into `run`, so the caller's Outcome holds the
    // results afterwards.
    void Visit(Outcome& run, std::shared_ptr<Visitor::RandGeneratorDelegate> generator, const Visitor::Options& options)
    {
        Visitor visitor(std::move(generator), run.table, run.firstDefaultMismatch, run.firstSeedMismatch, run.counters,
                        element.GetName(), options);
        element.VisitParams(visitor);
    }
};

Visitor::Options Snapshot()
{
    // The defaults of Options select the session filter and set nothing.
    return {};
}
Visitor::Options Scramble(bool nonDefault = false)
{
    // Filled by position, so the order must follow the fields of Options. The second value makes
    // the visit write; the fifth is set for a scramble alone, and with it off a writing visit
    // stores defaults, as in SetDefaults.
    return {nonDefault, true, false, true, true};
}
Visitor::Options CompareToSeed(bool nonDefault = false)
{
    return {nonDefault, false, false, true, false};
}
Visitor::Options SetDefaults()
{
    return {false, true, false, true, false};
}

TEST(ParamRandomizationVisitorTest, SnapshotWritesOneLinePerSessionParameterAndChangesNothing)
{
    Fixture f;
    Outcome run;
    f.Visit(run, std::make_shared<FixedDraws>(0.5f), Snapshot());
    // A draw of 0.5 lands on 5 in the range 0 to 10 and on 1 in 0 to 2, both equal to the current
    // values. For the bool it gives 1 against a current 0, so two of three match the seed and On
    // is the mismatch named below.
    EXPECT_EQ(std::string(run.table.CString()),
              "Gain\tfloat\tAmount\tparam\t0.000000\t10.000000\t5.000000\t5.000000\t5.000000\t0\t1\t5.000000\t1\n"
              "Gain\tenum\tMode\tparam\t0\t2\t1\t1\t1\t0\t1\t1\t1\n"
              "Gain\tbool\tOn\tparam\t0\t1\t0\t0\t0\t0\t1\t1\t0\n");
    EXPECT_EQ(run.counters.visited, 3u);
    EXPECT_EQ(run.counters.singleValueRange, 0u);
    EXPECT_EQ(run.counters.equalToDefault, 3u);
    EXPECT_EQ(run.counters.equalToSeedValue, 2u);
    EXPECT_TRUE(run.firstDefaultMismatch.IsNull());
    EXPECT_EQ(run.firstSeedMismatch, "Element Gain bool param On value 0 seed 1");
    EXPECT_TRUE(f.host.gestures.empty()) << "nothing was set";
}

TEST(ParamRandomizationVisitorTest, FilterChoosesTheStorageKinds)
{
    struct Case {
        const char* filter;
        bool isConfig;
        bool isSession;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"session", false, true, {"Amount", "Mode", "On"}},
        {"config", true, false, {"Rate"}},
        {"all", false, false, {"Amount", "Mode", "On", "Rate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Fixture f;
        Outcome run;
        Visitor::Options options;
        // Both flags are written because the session filter is on by default; "all" means that
        // both are off.
        options.filterIsConfig = c.isConfig;
        options.filterIsSession = c.isSession;
        f.Visit(run, nullptr, options);
        std::set<std::string> names;
        const std::string table = run.table.CString();
        // Relies on each line ending in a break: after the last one start equals the size and the
        // loop ends.
        for (size_t start = 0; start < table.size(); start = table.find('\n', start) + 1) {
            // Skips two tabs to reach the third field. In "Gain\tfloat\tAmount\t" they are at 4
            // and 10, so the name starts at 11.
            const size_t first = table.find('\t', table.find('\t', start) + 1) + 1;
            names.insert(table.substr(first, table.find('\t', first) - first));
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(run.counters.visited, c.names.size());
    }
}

TEST(ParamRandomizationVisitorTest, ScrambleThenCompareWithTheSameSeedMatchesEverywhere)
{
    for (bool nonDefault : {false, true}) {
        SCOPED_TRACE(nonDefault);
        Fixture f;
        Outcome scramble;
        f.Visit(scramble, std::make_shared<Visitor::RandGeneratorDelegate>(42), Scramble(nonDefault));
        EXPECT_EQ(scramble.counters.equalToSeedValue, scramble.counters.visited);

        Outcome compare;
        // A new generator with the same seed starts the draws from the beginning; one carried over
        // from the scramble would go on where that left off and match nothing reliably.
        f.Visit(compare, std::make_shared<Visitor::RandGeneratorDelegate>(42), CompareToSeed(nonDefault));
        EXPECT_EQ(compare.counters.visited, 3u);
        EXPECT_EQ(compare.counters.equalToSeedValue, 3u);
        EXPECT_TRUE(compare.firstSeedMismatch.IsNull());
        if (nonDefault) {
            EXPECT_EQ(compare.counters.equalToDefault, 0u) << "every value was moved off its default";
            EXPECT_FALSE(compare.firstDefaultMismatch.IsNull());
        }
    }
}

TEST(ParamRandomizationVisitorTest, NonDefaultMovesOffTheDefaultWhereTheRangeAllows)
{
    DSPTest::TestHost host;
    float fixed = 2.0f;
    bool flag = true;
    unsigned int single = 3;
    float wide = 0.0f;
    DSPTest::ParamTestElement element{&host, "Edge"};
    element.AddFloat("Fixed", &fixed, {2, 2}, 2);
    element.AddBool("Flag", &flag, true);
    element.AddEnum("Single", &single, {3, 3}, 3, nullptr);
    element.AddFloat("Wide", &wide, {0, 4}, 0);

    Outcome run;
    Visitor visitor(std::make_shared<FixedDraws>(0.0f), run.table, run.firstDefaultMismatch, run.firstSeedMismatch,
                    run.counters, "Edge", Scramble(true));
    element.VisitParams(visitor);
    EXPECT_EQ(fixed, 2.0f) << "the one value of the range";
    EXPECT_FALSE(flag) << "a bool always gets the opposite of its default";
    EXPECT_EQ(single, 3u);
    // The draw of 0.0 gives 0, which is the default, so the value goes to the other end of the
    // range. The seed value is taken after this move, which is why all four parameters count as
    // matching.
    EXPECT_EQ(wide, 4.0f) << "a draw on the minimum default moves to the maximum";
    EXPECT_EQ(run.counters.singleValueRange, 2u);
    EXPECT_EQ(run.counters.equalToSeedValue, 4u);
}

TEST(ParamRandomizationVisitorTest, DefaultModeSetsEveryVisitedParameterToItsDefault)
{
    Fixture f;
    Outcome scramble;
    // 0.9 moves all three session values off their defaults: 9 in 0 to 10, 2 in 0 to 2, and true.
    // The second visit gets the same draws and must ignore them when it writes.
    f.Visit(scramble, std::make_shared<FixedDraws>(0.9f), Scramble());
    EXPECT_EQ(f.amount, 9.0f);
    EXPECT_EQ(f.mode, 2u);
    EXPECT_TRUE(f.on);

    Outcome reset;
    f.Visit(reset, std::make_shared<FixedDraws>(0.9f), SetDefaults());
    EXPECT_EQ(f.amount, 5.0f);
    EXPECT_EQ(f.mode, 1u);
    EXPECT_FALSE(f.on);
    EXPECT_EQ(reset.counters.equalToDefault, reset.counters.visited);
    EXPECT_EQ(f.count, 4u) << "kind 2 is never visited";
    EXPECT_EQ(f.rate, 1.0f) << "kind 1 is outside the session filter";
}

TEST(ParamRandomizationVisitorTest, ASeedGivesOneSequenceOfDrawsInTheUnitInterval)
{
    Visitor::RandGeneratorDelegate a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.NextValue();
        EXPECT_EQ(x, b.NextValue());
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        // Single draws of two seeds may coincide, so one difference in a thousand is enough. Once
        // it is found, || stops calling `c`, which until then has kept step with the others.
        differs = differs || x != c.NextValue();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.GetSeed(), 7u);
}

}  // namespace
