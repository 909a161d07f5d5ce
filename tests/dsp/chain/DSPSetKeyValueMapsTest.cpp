/*
 * Elements publish values, objects and parameters under their names, and these tests look them up
 * again by key or by dotted path. The deep map stores element and key joined into one flat key,
 * while the key-value map leads from an element name to a holder and from there to a parameter.
 * Both outlive the elements: unregistering nulls the deep entries, and unbinding leaves a holder
 * with its last values, until a new element of the same name takes over. A holder has to be
 * provided before parameters can be bound to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "controller/ParamTypes.h"
#include "dsp/chain/DSPSetKeyValueMaps.h"
#include "tests/support/ParamTestElement.h"

namespace {

using Controller::KeyValueCoding;
using Controller::KVCObject;
using DSP::DSPSetKeyValueMaps;
using DSP::kUISide;

// An element that publishes key values and, when given some, key-value objects.
class PublishingElement : public DSPTest::PlainElement {
public:
    explicit PublishingElement(DSP::ElementHost* host, String name = "Level Meter")
        : DSPTest::PlainElement(host, std::move(name))
    {
    }
    // Fills the element's own map, which registration reads, so the tests call it before they
    // register the element.
    void AddKeyValue(const String& key, boost::any value) { GetKeyValueMap()[key] = std::move(value); }
};

// Just the address matters: the tests check that a lookup gives back the same pointer.
struct Probe : KVCObject {};

// The pointer form of any_cast returns null on another type and does not throw. Null therefore
// means either a different type or a held null pointer, so callers check separately whether the
// value is empty.
KVCObject* HeldObject(const boost::any& value)
{
    KVCObject* const* held = boost::any_cast<KVCObject*>(&value);
    return held != nullptr ? *held : nullptr;
}

TEST(DSPSetKeyValueMaps, DeepKeysJoinTheNamesWithADotAsTheyAre)
{
    // Joining escapes nothing, so a joined key cannot be split back with certainty: "Band 1.2"
    // with "Width.Percent" gives the same text as "Band 1" with "2.Width.Percent". The braces must
    // come through unchanged as well, as they would not if a name were used as a format string.
    struct Case {
        const char* element;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Stereo Imager", "Bypass", "Stereo Imager.Bypass"},
        {"Band 1.2", "Width.Percent", "Band 1.2.Width.Percent"},
        {"AudioStreamer", "Phase Smooth Data Stream", "AudioStreamer.Phase Smooth Data Stream"},
        {"{}", "{0}", "{}.{0}"},
        {"", "", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DSPSetKeyValueMaps::DeepKey(c.element, c.key), c.expected);
    }
}

TEST(DSPSetKeyValueMaps, DeepMapFindsADottedKeyWholeWhereThePlainMapSplitsIt)
{
    DSPTest::TestHost host;
    PublishingElement imager{&host, "Stereo Imager"};
    imager.AddKeyValue("Bypass", boost::any(42));
    DSPSetKeyValueMaps maps;
    maps.RegisterElementKeys("Stereo Imager", imager);

    const boost::any found = maps.GetDeepMap().ValueForKeyPath("Stereo Imager.Bypass");
    // The pointer form is checked first because the value form on the next line throws if the type
    // is wrong.
    ASSERT_NE(boost::any_cast<int>(&found), nullptr);
    EXPECT_EQ(boost::any_cast<int>(found), 42);

    // The plain map holds the same text as one key. Its path lookup splits at the dot and searches
    // for "Stereo Imager", which does not exist, while the lookup by key finds the entry.
    Controller::KeyValueCodingMap plain;
    plain.SetValueForKey("Stereo Imager.Bypass", boost::any(42));
    EXPECT_TRUE(plain.ValueForKeyPath("Stereo Imager.Bypass").empty());
    EXPECT_FALSE(plain.ValueForKey("Stereo Imager.Bypass").empty());
}

TEST(DSPSetKeyValueMaps, KeyValueObjectsTakePrecedenceOverKeyValues)
{
    DSPTest::TestHost host;
    Probe stream;
    // This element has both a value and an object. Once there is an object, its plain values are
    // left out altogether, not merged, so "AudioStreamer.Provider" must not appear below.
    PublishingElement withObjects{&host, "AudioStreamer"};
    withObjects.AddKeyValue("Provider", boost::any(1));
    withObjects.GetKeyValueObjects()["Phase Smooth Data Stream"] = &stream;
    PublishingElement withValues{&host, "Spectrum"};
    withValues.AddKeyValue("Provider", boost::any(std::string("spectrum")));

    DSPSetKeyValueMaps maps;
    maps.RegisterElementKeys("AudioStreamer", withObjects);
    maps.RegisterElementKeys("Spectrum", withValues);

    Controller::DeepKeyValueCodingMap& deep = maps.GetDeepMap();
    EXPECT_EQ(deep.AllKeys(), (std::set<String>{"AudioStreamer.Phase Smooth Data Stream", "Spectrum.Provider"}));
    EXPECT_EQ(deep.KVCObjectForKeyPath("AudioStreamer.Phase Smooth Data Stream"), &stream);
    const boost::any copied = deep.ValueForKeyPath("Spectrum.Provider");
    ASSERT_NE(boost::any_cast<std::string>(&copied), nullptr);
    EXPECT_EQ(boost::any_cast<std::string>(copied), "spectrum");
    // The key exists but holds a string, so asking for it as an object gives null.
    EXPECT_EQ(deep.KVCObjectForKeyPath("Spectrum.Provider"), nullptr);
    EXPECT_TRUE(deep.ValueForKeyPath("AudioStreamer.Provider").empty());
    EXPECT_TRUE(deep.ValueForKeyPath("Nowhere.Provider").empty());
}

TEST(DSPSetKeyValueMaps, ReplacedElementKeysAnswerNullUntilRegisteredAgain)
{
    DSPTest::TestHost host;
    Probe first;
    Probe second;
    // Held by unique_ptr so that the elements can be destroyed while the maps live on.
    auto old = std::make_unique<PublishingElement>(&host, "AudioStreamer");
    old->GetKeyValueObjects()["Stream"] = &first;
    auto oldValues = std::make_unique<PublishingElement>(&host, "Spectrum");
    oldValues->AddKeyValue("Provider", boost::any(1));

    DSPSetKeyValueMaps maps;
    // Taken before anything is registered and used to the end, so the reference has to stay valid
    // through registering and unregistering.
    Controller::DeepKeyValueCodingMap& deep = maps.GetDeepMap();
    maps.RegisterElementKeys("AudioStreamer", *old);
    maps.RegisterElementKeys("Spectrum", *oldValues);
    // Unregistering takes the element itself, so it has to happen before the element is destroyed
    // below.
    maps.UnregisterElementKeys("AudioStreamer", *old);
    maps.UnregisterElementKeys("Spectrum", *oldValues);
    old.reset();
    oldValues.reset();

    // One key held an object and the other a plain number. After unregistering, both still exist
    // with a value in them, but neither leads to an object.
    for (const char* key : {"AudioStreamer.Stream", "Spectrum.Provider"}) {
        SCOPED_TRACE(key);
        const boost::any value = deep.ValueForKeyPath(key);
        EXPECT_FALSE(value.empty()) << "nulled, never erased";
        EXPECT_EQ(HeldObject(value), nullptr);
        EXPECT_EQ(deep.KVCObjectForKeyPath(key), nullptr);
    }
    EXPECT_EQ(deep.AllKeys().size(), 2u);

    // Nothing but the registered name and the key link this element to the destroyed one;
    // registering it puts the new pointer into the nulled entry.
    PublishingElement replacement{&host, "AudioStreamer"};
    replacement.GetKeyValueObjects()["Stream"] = &second;
    maps.RegisterElementKeys("AudioStreamer", replacement);
    EXPECT_EQ(deep.KVCObjectForKeyPath("AudioStreamer.Stream"), &second);
}

TEST(DSPSetKeyValueMaps, OneHolderPerElementNameListedInNameOrder)
{
    DSPSetKeyValueMaps maps;
    // Asking for a holder must not create one, which the empty key set on the next line confirms.
    EXPECT_FALSE(maps.HasHolder("Stereo Imager"));
    EXPECT_TRUE(maps.GetKeyValueMap().AllKeys().empty());

    bool created = false;
    Controller::PersistentParamsHolder& imager = maps.ProvideHolder("Stereo Imager", &created);
    EXPECT_TRUE(created);
    maps.ProvideHolder("Global", &created);
    EXPECT_TRUE(created);
    // Comparing addresses shows that the second request returns the existing holder, and that
    // adding "Global" in between did not move it.
    EXPECT_EQ(&maps.ProvideHolder("Stereo Imager", &created), &imager);
    EXPECT_FALSE(created);
    EXPECT_EQ(&maps.GetHolder("Stereo Imager"), &imager);

    EXPECT_EQ(maps.GetKeyValueMap().AllKeys(), (std::set<String>{"Global", "Stereo Imager"}));
    const boost::any published = maps.GetKeyValueMap().ValueForKey("Stereo Imager");
    // any_cast needs the exact stored type. The holder is published as a pointer to its
    // KeyValueCoding base, so a cast to the holder's own pointer type would give null.
    KeyValueCoding* const* container = boost::any_cast<KeyValueCoding*>(&published);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(*container, &imager);
}

TEST(DSPSetKeyValueMaps, NameWithoutHolderIsAnOutOfRangeError)
{
    DSPTest::TestHost host;
    DSPTest::ParamTestElement element{&host, "Gain Input"};
    DSPSetKeyValueMaps maps;
    // Written as try and catch because EXPECT_THROW cannot check the message text. FAIL is reached
    // only if nothing was thrown.
    try {
        maps.GetHolder("Gain Input");
        FAIL() << "no holder yet";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
    // Binding and unbinding do not create a missing holder but fail in the same way, and the key
    // map must still be empty afterwards.
    EXPECT_THROW(maps.BindParams("Gain Input", element), std::out_of_range);
    EXPECT_THROW(maps.UnbindParams("Gain Input", element), std::out_of_range);
    EXPECT_TRUE(maps.GetKeyValueMap().AllKeys().empty());
}

// The imager's parameters as a factory would make them, values chosen by the test.
struct Imager {
    explicit Imager(DSP::ElementHost* host, float width, bool stereoize, unsigned int bands)
        : element(host, "Stereo Imager")
    {
        // The element is given the addresses of this object's own fields, so the object must stay
        // in one place while the element is in use.
        element.AddFloat("Band 1 Width Percent", &widthDSP, {0.0f, 200.0f}, 100.0f);
        element.AddBool("Enable Stereoizer", &stereoizeDSP, false);
        element.AddEnum("Num Bands", &bandsDSP, {1, 4}, 4, nullptr);
        element.AddFloat("Band 1.Gain", &gainDSP, {-12.0f, 12.0f}, 0.0f);
        // These edits set the UI side apart from the defaults given above, for example a width of
        // 150 against 100, so a holder that merely took defaults would be noticed.
        element.SetParamValue(kUISide, "Band 1 Width Percent", width);
        element.SetParamValue(kUISide, "Enable Stereoizer", stereoize);
        element.SetParamValue(kUISide, "Num Bands", bands);
    }
    float widthDSP = 100.0f;
    bool stereoizeDSP = false;
    unsigned int bandsDSP = 4;
    float gainDSP = 0.0f;
    // Declared last, so it is built after the fields whose addresses it is given and destroyed
    // before them.
    DSPTest::ParamTestElement element;
};

TEST(DSPSetKeyValueMaps, KeyPathsIntoParamsSurviveTheElementBeingReplaced)
{
    DSPTest::TestHost host;
    DSPSetKeyValueMaps maps;
    KeyValueCoding& root = maps.GetKeyValueMap();

    auto first = std::make_unique<Imager>(&host, 150.0f, true, 2);
    // Has to come before binding, which throws std::out_of_range for a name without a holder.
    maps.ProvideHolder("Stereo Imager");
    maps.BindParams("Stereo Imager", first->element);

    // The first part of the path picks the holder and the rest picks the parameter. For "Stereo
    // Imager.Band 1.Gain" just the first dot separates, and "Band 1.Gain" is looked up whole.
    auto* width = KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, "Stereo Imager.Band 1 Width Percent");
    auto* stereoize = KeyValueCoding::FindByKeyPath<Controller::BoolParam>(root, "Stereo Imager.Enable Stereoizer");
    auto* bands = KeyValueCoding::FindByKeyPath<Controller::EnumParam>(root, "Stereo Imager.Num Bands");
    auto* gain = KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, "Stereo Imager.Band 1.Gain");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(stereoize, nullptr);
    ASSERT_NE(bands, nullptr);
    ASSERT_NE(gain, nullptr) << "a dotted parameter name is one key in its holder";
    EXPECT_EQ(width->GetValue(), 150.0f);
    EXPECT_TRUE(stereoize->GetValue());
    EXPECT_EQ(bands->GetValue(), 2u);

    // While the element is being replaced the bindings keep the last values.
    maps.UnbindParams("Stereo Imager", first->element);
    // The pointers found above stay usable from here on because the parameters belong to the
    // holder, not to the element.
    first.reset();
    EXPECT_EQ(width->GetValue(), 150.0f);
    EXPECT_TRUE(stereoize->GetValue());
    EXPECT_EQ(bands->GetValue(), 2u);

    Imager second(&host, 80.0f, false, 3);
    // The holder already exists, so this call returns it unchanged; calling it again for a
    // replacement does no harm.
    maps.ProvideHolder("Stereo Imager");
    maps.BindParams("Stereo Imager", second.element);
    // The same address as before shows that the parameter was bound again and not made anew, so
    // whatever kept the old pointer now follows the second element.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<Controller::FloatParam>(root, "Stereo Imager.Band 1 Width Percent"), width);
    EXPECT_EQ(width->GetValue(), 80.0f);
    EXPECT_FALSE(stereoize->GetValue());
    EXPECT_EQ(bands->GetValue(), 3u);

    // And an edit through the old binding reaches the new element.
    width->SetValue(120.0f);
    // The edit travels from the holder's parameter to the UI side of the element now bound. The
    // value 120 lies inside the registered range of 0 to 200.
    EXPECT_EQ(second.element.GetFloatValue(kUISide, "Band 1 Width Percent"), 120.0f);
    EXPECT_EQ(maps.GetKeyValueMap().AllKeys(), (std::set<String>{"Stereo Imager"}));
}

TEST(DSPSetKeyValueMaps, ProxiesArePublishedUnderElementAndProxyName)
{
    Probe proxy;
    DSPSetKeyValueMaps maps;
    // The proxy needs no element: its key is "Snapshot" and "Capture.State" joined by a dot. It is
    // found by path and by key alike, but the first part alone leads to nothing.
    maps.RegisterProxy("Snapshot", "Capture.State", &proxy);
    EXPECT_EQ(maps.GetDeepMap().KVCObjectForKeyPath("Snapshot.Capture.State"), &proxy);
    EXPECT_EQ(maps.GetDeepMap().KVCObjectForKey("Snapshot.Capture.State"), &proxy);
    EXPECT_EQ(maps.GetDeepMap().KVCObjectForKeyPath("Snapshot"), nullptr);
}

}  // namespace
