#include "plugin/HostProgram.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "QxBase/Util/SystemInfo.h"

namespace HostProgram {

namespace {

// A test holds when every word of one of its groups occurs in the name.
struct NameTest {
    int32_t index;
    std::vector<std::vector<std::string_view>> groups;
};

// In the order they are tried: "dp" anywhere wins over everything below it.
const std::vector<NameTest>& Tests()
{
    static const std::vector<NameTest> tests = {
        {0, {{"dp"}, {"digital performer"}}},
        {2, {{"pro", "tools"}}},
        {4, {{"dsm_server"}, {"mediacomposer"}}},
        {5, {{"cubase"}}},
        {6, {{"nuendo"}}},
        {7, {{"peak"}}},
        {8, {{"sample", "editor"}}},
        {9, {{"wave", "editor"}}},
        {10, {{"sonar"}}},
        {11, {{"wavelab"}}},
        {12, {{"forge"}}},
        {13, {{"vegas"}}},
        {14, {{"audition"}}},
        {15, {{"premiere", "pro"}}},
        {16, {{"soundtrack", "pro"}}},
        {17, {{"logic", "pro"}}},
        {18, {{"logic", "express"}}},
        {19, {{"final", "cut"}}},
        {20, {{"live"}}},
        {21, {{"tracktion"}}},
        {22, {{"garageband"}}},
        {23, {{"quattro"}}},
        {24, {{"reaper"}}},
        {25, {{"sam"}}},
        {26, {{"sequoia"}}},
        {27, {{"pyramix"}}},
        {28, {{"renoise"}}},
        {29, {{"resolve"}}},
        {30, {{"auval"}}},
        {31, {{"pluginhookssa"}, {"sahook"}}},
        {32, {{"vstbridge32"}}},
        {33, {{"vstbridge64"}}},
        {34, {{"otest"}, {"unit tests"}, {"xctest"}}},
        {35, {{"zq"}}},
        {36, {{"fl"}}},
        {37, {{"reason"}}},
        {38, {{"studio", "one"}, {"studio", "app"}}},
    };
    return tests;
}

struct HostRow {
    const char* name;
    bool resizable;
};

const HostRow kHosts[kCount] = {
    {"Digital Performer", true},
    {"Pro Tools", true},
    {"Pro Tools", true},
    {"Media Composer 7", false},
    {"Media Composer 8", false},
    {"Cubase", true},
    {"Nuendo", true},
    {"Peak", true},
    {"Sample Editor", true},
    {"Wave Editor", true},
    {"SONAR", true},
    {"Wavelab", true},
    {"Sound Forge", true},
    {"Vegas", true},
    {"Audition", false},
    {"Premiere Pro", false},
    {"Soundtrack Pro", true},
    {"Logic Pro", true},
    {"Logic Express", true},
    {"Final Cut Pro", false},
    {"Live", true},
    {"Tracktion", true},
    {"Garageband", true},
    {"DSP Quattro", true},
    {"Reaper", true},
    {"Samplitude", true},
    {"Sequoia", true},
    {"Pyramix", true},
    {"Renoise", true},
    {"DaVinci Resolve", false},
    {"auval", true},
    {"SA Hook", true},
    {"VST Bridge 32", true},
    {"VST Bridge 64", true},
    {"gtest (unit tests)", true},
    {"ZQ", true},
    {"FL Studio", true},
    {"Reason", false},
    {"Studio One", false},
    {"Unknown", false},
};

const HostRow& Row(int32_t index)
{
    return kHosts[(index >= 0 && index < kCount) ? index : kUnknown];
}

}  // namespace

int32_t Detect(const String& executableName)
{
    if (executableName.IsNull())
        return kUnknown;
    const String lowered = executableName.ToLower();
    const std::string_view name(lowered.Bytes());
    for (const NameTest& test : Tests()) {
        for (const auto& group : test.groups) {
            bool all = true;
            for (std::string_view word : group)
                all = all && name.find(word) != std::string_view::npos;
            if (all)
                return test.index;
        }
    }
    return kUnknown;
}

int32_t DetectHostProgram()
{
    return Detect(Util::HostExecutableName());
}

String DisplayName(int32_t index)
{
    return Row(index).name;
}

bool IsResizable(int32_t index)
{
    return Row(index).resizable;
}

}  // namespace HostProgram
