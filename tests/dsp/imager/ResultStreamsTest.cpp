/*
 * Checks how an element publishes the result streams of a child meter among its own key values.
 * The child registers two streams and two entries that are no streams; the owner adds the child,
 * then takes over its streams, with an optional filter by name and an optional key prefix. The
 * tests look up keys in the owner's maps and compare the addresses found with the child's
 * delegates, so no result is sent.
 */
#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/imager/ResultStreams.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::MeterResultDelegate;
using DSP::Meter::MeterResultProvider;

struct LevelResult : DSP::Meter::ResultBase {
    uint32_t GetSize() const override { return 4; }
};

// A meter that publishes two result streams and one key value that is no stream.
class StreamingMeter : public DSP::ElementDispatcher {
public:
    explicit StreamingMeter(DSP::ElementHost* host)
        : ElementDispatcher(host, "Meter", 48000.0f, 1), levels(this, "Levels "), peaks(this, "Peaks")
    {
        // One entry is an int in the value map, the other an object in the object map. They let
        // the tests tell a copy of the streams from a copy of everything.
        GetKeyValueMap()["Setting"] = boost::any(3);
        GetKeyValueObjects()["Plain"] = &plain;
        FinishParamRegistration();
    }

    MeterResultDelegate<LevelResult> levels;
    MeterResultDelegate<LevelResult> peaks;
    Controller::KVCObject plain;
};

// An element that holds the meter as its child and publishes its streams.
class Owner : public DSP::ElementDispatcher {
public:
    Owner(DSP::ElementHost* host, StreamingMeter& meter, const String& only, const String& prefix = String())
        : ElementDispatcher(host, "Owner", 48000.0f, 1)
    {
        AddChild(&meter);
        DSP::PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), meter, only, prefix);
        FinishParamRegistration();
    }
};

TEST(ResultStreams, AnOwnerPublishesItsChildsStreamsUnderTheirNames)
{
    using Provider = MeterResultProvider<LevelResult>;
    struct Case {
        const char* only;
        bool levels;
        bool peaks;
    };
    const Case cases[] = {{nullptr, true, true}, {"Peaks", false, true}, {"Missing", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.only != nullptr ? c.only : "all");
        DSPTest::TestHost host;
        StreamingMeter meter(&host);
        // The owner refers to the meter, so it is declared later and destroyed first. A null
        // filter becomes a default String, which must let both streams through.
        Owner owner(&host, meter, c.only != nullptr ? String(c.only) : String());
        const DSP::Element::KeyValues values = owner.GetKeyValues();
        // The trailing space is part of the stream's name, so the key must repeat it.
        EXPECT_EQ(values.count("Levels "), c.levels ? 1u : 0u);
        EXPECT_EQ(values.count("Peaks"), c.peaks ? 1u : 0u);
        if (c.levels) {
            // The cast needs the exact stored type: an entry holding a pointer to the derived
            // delegate would throw.
            EXPECT_EQ(boost::any_cast<Provider*>(values.at("Levels ")), &meter.levels);
        }
        if (c.peaks) {
            EXPECT_EQ(owner.GetKeyValueObjects().at("Peaks"), &meter.peaks);
        }
        // What is no result stream stays with the child.
        EXPECT_EQ(values.count("Setting"), 0u);
        EXPECT_EQ(owner.GetKeyValueObjects().count("Plain"), 0u);
    }
}

TEST(ResultStreams, APrefixPutsTheChildsStreamsUnderItsKeyPath)
{
    using Provider = MeterResultProvider<LevelResult>;
    DSPTest::TestHost host;
    StreamingMeter meter(&host);
    Owner owner(&host, meter, String(), String("Meter."));
    const DSP::Element::KeyValues values = owner.GetKeyValues();
    EXPECT_EQ(values.count("Peaks"), 0u) << "only under the prefix";
    // The prefix is joined as it stands, dot included.
    EXPECT_EQ(boost::any_cast<Provider*>(values.at("Meter.Peaks")), &meter.peaks);
    EXPECT_EQ(owner.GetKeyValueObjects().at("Meter.Levels "), &meter.levels);
    EXPECT_EQ(values.count("Meter.Setting"), 0u);
}

}  // namespace
