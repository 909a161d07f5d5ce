#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"

namespace {

using Controller::DeepKeyValueCodingMap;
using Controller::KeyValueCoding;
using Controller::KeyValueCodingMap;
using Controller::KVCObject;

struct BoolLeaf : KVCObject {};
struct FloatLeaf : KVCObject {};

// A map that records every key it is asked for, to show how a path is walked.
class RecordingMap : public KeyValueCodingMap {
public:
    RecordingMap(const char* name, std::vector<std::string>& asked) : name_(name), asked_(asked) {}
    boost::any ValueForKey(const String& key) override
    {
        asked_.push_back(name_ + ":" + key.CString());
        return KeyValueCodingMap::ValueForKey(key);
    }

private:
    std::string name_;
    std::vector<std::string>& asked_;
};

// root
//   "dsp" -> container
//     "Global" -> container
//       "Global Bypass" -> leaf (KVCObject*)
//       ""              -> float leaf (FloatLeaf*, its exact class)
//   "leaf"      -> leaf (KVCObject*)
//   "number"    -> 5
//   "asObject"  -> a container published as KVCObject* (does not continue a path)
//   "nullChild" -> a null KeyValueCoding*
//   ""          -> 7
struct Tree : ::testing::Test {
    std::vector<std::string> asked;
    RecordingMap root{"root", asked};
    RecordingMap dsp{"dsp", asked};
    RecordingMap global{"Global", asked};
    struct ContainerLeaf : KeyValueCodingMap, KVCObject {
    } containerLeaf;
    BoolLeaf bypass;
    BoolLeaf leaf;
    FloatLeaf emptyKeyLeaf;

    Tree()
    {
        root.SetValueForKey("dsp", static_cast<KeyValueCoding*>(&dsp));
        dsp.SetValueForKey("Global", static_cast<KeyValueCoding*>(&global));
        global.SetValueForKey("Global Bypass", static_cast<KVCObject*>(&bypass));
        global.SetValueForKey("", &emptyKeyLeaf);
        root.SetValueForKey("leaf", static_cast<KVCObject*>(&leaf));
        root.SetValueForKey("number", 5);
        containerLeaf.SetValueForKey("x", static_cast<KVCObject*>(&leaf));
        root.SetValueForKey("asObject", static_cast<KVCObject*>(&containerLeaf));
        root.SetValueForKey("nullChild", static_cast<KeyValueCoding*>(nullptr));
        root.SetValueForKey("", 7);
    }
};

TEST_F(Tree, PathsWalkTheFirstDotAtEachLevel)
{
    struct Case {
        const char* path;
        KVCObject* object;               // expected KVCObjectForKeyPath
        const void* pointer;             // expected pointer of ValueForKeyPath (object or leaf class)
        int number;                      // expected int of ValueForKeyPath, -1 when none
        std::vector<std::string> asked;  // keys asked by ValueForKeyPath
    };
    const Case cases[] = {
        {"dsp.Global.Global Bypass", &bypass, &bypass, -1, {"root:dsp", "dsp:Global", "Global:Global Bypass"}},
        {"leaf", &leaf, &leaf, -1, {"root:leaf"}},
        {"number", nullptr, nullptr, 5, {"root:number"}},
        {"missing.x", nullptr, nullptr, -1, {"root:missing"}},
        {"leaf.x", nullptr, nullptr, -1, {"root:leaf"}},
        {"number.x", nullptr, nullptr, -1, {"root:number"}},
        {"asObject.x", nullptr, nullptr, -1, {"root:asObject"}},
        {"nullChild.x", nullptr, nullptr, -1, {"root:nullChild"}},
        // A trailing dot asks the last container for the empty key; its leaf is published under
        // its own class, so it is a value but not a KVCObject*.
        {"dsp.Global.", nullptr, &emptyKeyLeaf, -1, {"root:dsp", "dsp:Global", "Global:"}},
        {".number", nullptr, nullptr, -1, {"root:"}},
        {"dsp..Global", nullptr, nullptr, -1, {"root:dsp", "dsp:"}},
        {"", nullptr, nullptr, 7, {"root:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        asked.clear();
        const boost::any value = root.ValueForKeyPath(c.path);
        EXPECT_EQ(asked, c.asked);

        const void* pointer = nullptr;
        if (auto* held = boost::any_cast<KVCObject*>(&value))
            pointer = *held;
        else if (auto* heldFloat = boost::any_cast<FloatLeaf*>(&value))
            pointer = *heldFloat;
        EXPECT_EQ(pointer, c.pointer);
        const int* number = boost::any_cast<int>(&value);
        EXPECT_EQ(number != nullptr ? *number : -1, c.number);

        EXPECT_EQ(root.KVCObjectForKeyPath(c.path), c.object);
    }
}

TEST_F(Tree, FindByKeyPathCastsTheObjectOrTakesTheExactPointer)
{
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<BoolLeaf>(root, "dsp.Global.Global Bypass"), &bypass);
    // Published as KVCObject*: the cast decides, the value is not tried.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatLeaf>(root, "dsp.Global.Global Bypass"), nullptr);
    // Published under its own class only.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<FloatLeaf>(root, "dsp.Global."), &emptyKeyLeaf);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<BoolLeaf>(root, "dsp.Global."), nullptr);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<BoolLeaf>(root, "number"), nullptr);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<BoolLeaf>(root, "missing"), nullptr);
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<BoolLeaf>(static_cast<KeyValueCoding*>(nullptr), "leaf"), nullptr);
}

TEST(KeyValueCodingMaps, DeepMapsTakeTheWholePathAsOneKey)
{
    FloatLeaf leaf;
    KeyValueCodingMap plain;
    DeepKeyValueCodingMap deep;
    for (KeyValueCodingMap* map : {&plain, static_cast<KeyValueCodingMap*>(&deep)})
        map->SetValueForKey("Band 1.Width", static_cast<KVCObject*>(&leaf));

    EXPECT_EQ(deep.KVCObjectForKeyPath("Band 1.Width"), &leaf);
    EXPECT_FALSE(deep.ValueForKeyPath("Band 1.Width").empty());
    EXPECT_EQ(plain.KVCObjectForKeyPath("Band 1.Width"), nullptr);
    EXPECT_TRUE(plain.ValueForKeyPath("Band 1.Width").empty());
    EXPECT_EQ(plain.KVCObjectForKey("Band 1.Width"), &leaf);

    // Below an ordinary container the deep map receives the whole remaining path.
    KeyValueCodingMap root;
    root.SetValueForKey("persistent", static_cast<KeyValueCoding*>(&deep));
    EXPECT_EQ(root.KVCObjectForKeyPath("persistent.Band 1.Width"), &leaf);
}

TEST(KeyValueCodingMaps, KeysAndEntries)
{
    KeyValueCoding base;
    EXPECT_TRUE(base.AllKeys().empty());
    EXPECT_TRUE(base.ValueForKey("anything").empty());

    KeyValueCodingMap map;
    for (const char* key : {"a", "B", "b", "A b"})
        map.SetValueForKey(key, 1);
    map.SetValueForKey("b", 2);  // replaces
    map.RemoveValueForKey("a");
    map.RemoveValueForKey("never there");

    std::vector<std::string> keys;
    for (const String& key : map.AllKeys())
        keys.push_back(key.CString());
    EXPECT_EQ(keys, (std::vector<std::string>{"A b", "B", "b"}));  // byte order: upper case first
    EXPECT_EQ(boost::any_cast<int>(map.ValueForKey("b")), 2);
    EXPECT_TRUE(map.ValueForKey("a").empty());
}

}  // namespace
