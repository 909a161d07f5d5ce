/*
 * Text lists of tab-separated names are parsed into lines, each line is resolved against a
 * prepared element set into a typed record, and values are then read and written through parameter
 * handles. The tests follow that path: the parser alone, records built from archive members or a
 * fake fetch function, the record made for a single parameter, and finally setting and getting
 * values. Refusal differs by stage: a malformed list yields no lines, an unknown element yields no
 * record, and a value that cannot be taken leaves the old one in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "dsp/chain/AutomatableParam.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AutomatableTestSet.h"

namespace {

using DSP::AutomatableParam;
using DSP::AutomatableParamLine;
using DSP::ElementParamValue;
using Lines = std::vector<AutomatableParamLine>;

// Hands over pointer and length instead of a C string, so a NUL byte inside the text reaches the
// parser and does not cut the input short.
std::optional<Lines> Parse(const std::string& text)
{
    return DSP::ParseAutomatableParamList(text.data(), text.size());
}

// The base part is constructed before this body runs, so the element set exists when it is
// prepared. Each test that needs elements makes its own instance, which keeps changed values from
// leaking between tests.
struct PreparedSet : DSPTest::AutomatableSet {
    PreparedSet() { set->Prepare(48000.0f, 2); }
};

TEST(AutomatableParamList, LinesBecomeElementParameterHostTriples)
{
    // An empty optional in the expected field means that the whole text was refused, while an
    // engaged one with no lines means that it was accepted and held nothing. The first case
    // depends on that difference.
    struct Case {
        const char* name;
        std::string text;
        std::optional<Lines> expected;
    };
    const Case cases[] = {
        {"empty data", "", Lines{}},
        {"one line without a line end", "Global Bypass\tGlobal\tGlobal Bypass",
         Lines{{"Global", "Global Bypass", "Global Bypass"}}},
        {"CR LF between and after lines", "A\tB\tC\r\nD\tE\tF\r\n", Lines{{"B", "C", "A"}, {"E", "F", "D"}}},
        {"LF alone", "A\tB\tC\nD\tE\tF", Lines{{"B", "C", "A"}, {"E", "F", "D"}}},
        {"empty fields", "\t\t\r\n", Lines{{"", "", ""}}},
        // The last field runs to the line end, so the extra TAB stays in the parameter name.
        {"a later line with one TAB more", "A\tB\tC\r\nD\tE\tF\tG", Lines{{"B", "C", "A"}, {"E", "F\tG", "D"}}},
        {"the last line lacks a field", "A\tB\tC\r\nD\tE", std::nullopt},
        {"four fields", "A\tB\tC\tD\r\nE\tF\tG\tH", std::nullopt},
        {"two fields", "A\tB\r\nC\tD", std::nullopt},
        {"one field", "A\r\nB", std::nullopt},
    };
    // A line lists the host name first, but the parsed struct holds element, parameter, host:
    // "A\tB\tC" becomes {B, C, A}. A single short line refuses the whole text, so
    // "A\tB\tC\r\nD\tE" does not keep its good first line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text), c.expected);
    }
}

TEST(AutomatableParamList, MutatedListsNeverCrashAndEitherParseWholeOrNotAtAll)
{
    // A valid three-line list, which the loop below cuts and damages. It has no final line end, so
    // even a cut of one character shortens the last name and not just a separator.
    const std::string good =
        "Enable Stereoize\tStereo Imager\tEnable Stereoizer\r\n"
        "Stereoize Amt\tStereo Imager\tStereoizer Delay\r\n"
        "Width\tStereo Imager\tBand 1 Width Percent";
    // The separators and NUL are the bytes most likely to upset the parser, and 'x' stands for
    // ordinary text. A braced list adds no terminator, so sizeof is exactly the five choices.
    const char alphabet[] = {'\t', '\r', '\n', '\0', 'x'};
    // A fixed seed makes the 3000 rounds identical on each run, so a failure can be reproduced.
    uint32_t seed = 12345;
    // A linear congruential generator. The unsigned multiplication wraps around by definition, and
    // the upper 16 bits are returned because the low bits of such a generator repeat quickly.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 3000; ++round) {
        // The added one lets the prefix length run from zero up to the full size, so both the
        // empty and the uncut text can occur.
        std::string text = good.substr(0, next() % (good.size() + 1));
        // Makes zero to three replacements. The emptiness test must stay in the condition, since
        // the position is taken modulo the text size and would otherwise divide by zero.
        for (uint32_t edits = next() % 4; edits > 0 && !text.empty(); --edits)
            text[next() % text.size()] = alphabet[next() % sizeof(alphabet)];
        const auto lines = Parse(text);
        // Refusal is a valid outcome for damaged text, so nothing is checked then. An accepted
        // list must have all three strings set in each line, even where a field has no characters.
        if (lines) {
            for (const auto& line : *lines) {
                EXPECT_FALSE(line.elementName.IsNull());
                EXPECT_FALSE(line.paramName.IsNull());
                EXPECT_FALSE(line.hostName.IsNull());
            }
        }
    }
}

TEST(AutomatableParams, TheProductListsInTheArchiveGiveFourRecordsInOrder)
{
    // The archive has to be open before the build below, which names archive members and passes no
    // fetch function of its own.
    ASSERT_TRUE(Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    PreparedSet fixture;
    std::vector<String> reports;
    // Records follow the order of the lists and, within a list, the order of its lines: the one
    // global entry comes first, then the three of the imager.
    const std::vector<AutomatableParam> records = DSP::BuildAutomatableParams(
        *fixture.set, {"DSP/AutomatableParamList_Global.txt", "DSP/AutomatableParamList_Imager_Free.txt"},
        [&reports](const String& message) { reports.push_back(message); });

    struct Expected {
        const char* hostName;
        const char* element;
        const char* param;
        int kind;
    };
    const Expected expected[] = {
        {"Global Bypass", "Global", "Global Bypass", DSP::kBoolParamKind},
        {"Enable Stereoize", "Stereo Imager", "Enable Stereoizer", DSP::kBoolParamKind},
        {"Stereoize Amt", "Stereo Imager", "Stereoizer Delay", DSP::kFloatParamKind},
        {"Width", "Stereo Imager", "Band 1 Width Percent", DSP::kFloatParamKind},
    };
    // This has to be an assertion that stops the test, because the loop runs to the record count
    // and indexes the expected table with it.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(expected[i].hostName);
        EXPECT_EQ(records[i].GetHostName(), expected[i].hostName);
        EXPECT_EQ(records[i].elementName, expected[i].element);
        EXPECT_EQ(records[i].paramName, expected[i].param);
        EXPECT_EQ(records[i].GetKind(), expected[i].kind);
    }
    EXPECT_TRUE(reports.empty());
}

TEST(AutomatableParams, EachListContributesOnItsOwnAndMissingElementsAreSkippedWithAReport)
{
    PreparedSet fixture;
    // The members handed out below point into these strings, so the map must outlive the build and
    // stay unchanged during it.
    const std::map<std::string, std::string> archive = {
        {"good", "Global Bypass\tGlobal\tGlobal Bypass"},
        {"short last line", "Width\tStereo Imager\tBand 1 Width Percent\r\nMode\tStereo Imager"},
        {"four fields", "Width\tStereo Imager\tBand 1 Width Percent\tx"},
        {"unknown element", "Lost\tNowhere\tWidth\r\nWidth\tStereo Imager\tBand 1 Width Percent"},
        {"unknown parameter", "Ghost\tStereo Imager\tNo Such Parameter"},
        {"empty member", ""},
    };
    // Replaces the archive with the map. An unknown path returns a default member, whereas a known
    // path with empty content returns a pointer with size zero, so the build meets both forms of
    // having no data.
    const DSP::AutomatableParamFetch fetch = [&archive](const String& path) {
        const auto found = archive.find(path.Bytes());
        if (found == archive.end())
            return Util::ResourceArchive::Member{};
        return Util::ResourceArchive::Member{reinterpret_cast<const uint8_t*>(found->second.data()),
                                             static_cast<uint32_t>(found->second.size())};
    };
    std::vector<String> reports;
    // The malformed lists are mixed with good ones to show that one refused list does not stop
    // those after it.
    const auto records = DSP::BuildAutomatableParams(
        *fixture.set,
        {"short last line", "good", "", "missing", "four fields", "empty member", "unknown element",
         "unknown parameter"},
        [&reports](const String& message) { reports.push_back(message); }, fetch);

    std::vector<std::string> hostNames;
    for (const auto& record : records)
        hostNames.push_back(record.GetHostName());
    // Three lists contain a good Width line, yet Width appears once and after Global Bypass, so it
    // comes from the unknown element list. Had the short list been accepted in part, Width would
    // also stand first. Ghost stays because an unknown parameter on a known element still gives a
    // record.
    EXPECT_EQ(hostNames, (std::vector<std::string>{"Global Bypass", "Width", "Ghost"}));
    // Only the line with the unknown element is reported. The refused lists, the missing member
    // and the unknown parameter add no message.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].IndexOf("\"Lost\"").has_value()) << reports[0].CString();
    EXPECT_TRUE(reports[0].IndexOf("\"Nowhere\"").has_value()) << reports[0].CString();
}

TEST(AutomatableParams, RecordsDescribeTheirParameterByKind)
{
    PreparedSet fixture;
    // The braces follow the struct order of element, parameter, host, not the order used in the
    // list text.
    auto make = [&fixture](const char* element, const char* param) {
        return DSP::MakeAutomatableParam({element, param, "Host Name"}, *fixture.set);
    };

    const auto delay = make("Stereo Imager", "Stereoizer Delay");
    ASSERT_TRUE(delay.has_value());
    // Comparing whole descriptors also covers the fields not set here, which must keep their
    // default values in the record.
    DSP::AutomatableFloatParam expectedDelay;
    expectedDelay.hostName = "Host Name";
    expectedDelay.infoText = "ms";
    expectedDelay.infoFlag = true;
    expectedDelay.infoCode = 7;
    expectedDelay.defaultValue = 10.0f;
    expectedDelay.range = {0.0f, 20.0f};
    EXPECT_EQ(delay->descriptor, DSP::AutomatableParamDescriptor(expectedDelay));

    const auto stereoizer = make("Stereo Imager", "Enable Stereoizer");
    ASSERT_TRUE(stereoizer.has_value());
    DSP::AutomatableBoolParam expectedStereoizer;
    expectedStereoizer.hostName = "Host Name";
    expectedStereoizer.defaultValue = true;
    EXPECT_EQ(stereoizer->descriptor, DSP::AutomatableParamDescriptor(expectedStereoizer));

    const auto mode = make("Stereo Imager", "Mode");
    ASSERT_TRUE(mode.has_value());
    DSP::AutomatableEnumParam expectedMode;
    expectedMode.hostName = "Host Name";
    expectedMode.defaultValue = 2;
    expectedMode.range = {1u, 3u};
    // Each value of the range 1 to 3 has its name, and the pairs carry the value itself, so a name
    // is not found by a position counted from zero.
    expectedMode.valueNames = {{1u, "Left"}, {2u, "Mid"}, {3u, "Right"}};
    EXPECT_EQ(mode->descriptor, DSP::AutomatableParamDescriptor(expectedMode));

    const auto backwards = make("Stereo Imager", "Backwards");
    ASSERT_TRUE(backwards.has_value());
    // Checking the kind first keeps std::get from throwing on another alternative. An unsigned
    // parameter may come without any value names and still gets a record.
    ASSERT_EQ(backwards->GetKind(), DSP::kUnsignedParamKind);
    EXPECT_TRUE(std::get<DSP::AutomatableEnumParam>(backwards->descriptor).valueNames.empty());

    // No such parameter: an empty float record with the default info record.
    const auto ghost = make("Stereo Imager", "Nothing");
    ASSERT_TRUE(ghost.has_value());
    DSP::AutomatableFloatParam expectedGhost;
    expectedGhost.hostName = "Host Name";
    EXPECT_EQ(ghost->descriptor, DSP::AutomatableParamDescriptor(expectedGhost));
    // Spelled out because the comparison above would pass with whatever the default range is. The
    // lower bound 1 lies above the upper bound 0, so no value falls inside it.
    EXPECT_EQ(std::get<DSP::AutomatableFloatParam>(ghost->descriptor).range, value_range<float>(1.0f, 0.0f));
    EXPECT_EQ(ghost->elementName, "Stereo Imager");
    EXPECT_EQ(ghost->paramName, "Nothing");

    // An unknown element gives no record at all, unlike the unknown parameter above.
    EXPECT_FALSE(make("Nowhere", "Mode").has_value());
}

TEST(AutomatableValues, ASetAnswersWhetherItChangedTheValue)
{
    PreparedSet fixture;
    DSPTest::AutomatableElement& imager = *fixture.Element("Stereo Imager");
    struct Case {
        const char* name;
        const char* param;
        unsigned side;
        // The value has to match the parameter's own kind, with no conversion: true is refused for
        // a float and 0u for a bool. In both cases the set answers false and the old value stays.
        ElementParamValue value;
        bool changed;
        ElementParamValue after;
    };
    // Each case starts from the registered defaults: stereoizer on, delay 10, mode 2.
    const Case cases[] = {
        {"bool to its current value", "Enable Stereoizer", DSP::kUISide, true, false, true},
        {"bool to the other value", "Enable Stereoizer", DSP::kUISide, false, true, false},
        {"bool on the DSP side", "Enable Stereoizer", DSP::kDSPSide, false, true, false},
        {"float to its current value", "Stereoizer Delay", DSP::kUISide, 10.0f, false, 10.0f},
        {"float to another value", "Stereoizer Delay", DSP::kUISide, 12.5f, true, 12.5f},
        {"float on the DSP side", "Stereoizer Delay", DSP::kDSPSide, 3.0f, true, 3.0f},
        {"a float that is not a number", "Stereoizer Delay", DSP::kUISide, std::nanf(""), false, 10.0f},
        {"enum to its current value", "Mode", DSP::kUISide, 2u, false, 2u},
        {"enum to another value", "Mode", DSP::kUISide, 3u, true, 3u},
        {"a value of another kind", "Stereoizer Delay", DSP::kUISide, true, false, 10.0f},
        {"an unsigned for a bool", "Enable Stereoizer", DSP::kUISide, 0u, false, true},
        {"an empty handle and a non-zero value", "No Such Parameter", DSP::kUISide, 5.0f, false, 0.0f},
        {"an empty handle and zero", "No Such Parameter", DSP::kUISide, 0.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases write to either side, so the stereoizer and the delay are reset on both. Mode is
        // written on the UI side alone and is reset just there.
        imager.SetParamValue(DSP::kUISide, "Enable Stereoizer", true);
        imager.SetParamValue(DSP::kDSPSide, "Enable Stereoizer", true);
        imager.SetParamValue(DSP::kUISide, "Stereoizer Delay", 10.0f);
        imager.SetParamValue(DSP::kDSPSide, "Stereoizer Delay", 10.0f);
        imager.SetParamValue(DSP::kUISide, "Mode", 2u);
        // Must come after the resets, so that the final check sees nothing but what the set under
        // test caused.
        fixture.host.gestures.clear();

        // An unknown name gives an empty handle. Setting through it answers false even for 5.0f,
        // and reading it gives 0.0f.
        const DSP::ElementParamVariant handle = imager.FindParam(c.param);
        EXPECT_EQ(DSP::SetAutomatableValue(handle, c.side, c.value), c.changed);
        EXPECT_EQ(DSP::GetAutomatableValue(handle, c.side), c.after);
        // A change the host made is not reported back to it.
        EXPECT_TRUE(fixture.host.gestures.empty());
    }
}

TEST(AutomatableValues, TheDSPSideNeitherAllocatesNorLooksUp)
{
    PreparedSet fixture;
    // Both handles are found before the counter exists, because looking up by name is the work
    // that the DSP side has to avoid.
    const DSP::ElementParamVariant width = fixture.Element("Stereo Imager")->FindParam("Band 1 Width Percent");
    const DSP::ElementParamVariant bypass = fixture.Element("Global")->FindParam("Global Bypass");
    TestSupport::AllocationCounter counter;
    bool changed = DSP::SetAutomatableValue(width, DSP::kDSPSide, 150.0f);
    // The call stands to the left of && so that it runs even if the first set answered false; the
    // other way round it could be skipped.
    changed = DSP::SetAutomatableValue(bypass, DSP::kDSPSide, true) && changed;
    const ElementParamValue read = DSP::GetAutomatableValue(width, DSP::kDSPSide);
    // Checked before the other expectations, so that allocations made by the test framework for
    // them cannot be counted.
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(read, ElementParamValue(150.0f));
}

}  // namespace
