/*
 * Pins how a host is worked out from an executable name, and what is then known about that host.
 * The first test maps names to index numbers, the second maps such numbers to a display name and a
 * resizable flag, and the last runs detection on the test process itself. The numbers join the two
 * tables, so renumbering a host means changing both.
 */
#include <gtest/gtest.h>

#include "plugin/HostProgram.h"

namespace {

TEST(HostProgramTest, TheExecutableNameTellsTheHost)
{
    struct Case {
        String name;
        int32_t expected;
    };
    // Names that match two hosts fix the precedence: "Cubase DP.exe" gives 0 rather than Cubase's
    // 5, and "Reason Live.exe" gives 20 rather than 37. Near misses such as "studio.exe", and
    // empty names, must fall to 39.
    const Case cases[] = {
        {"Cubase 12.exe", 5},
        {"Studio One.exe", 38},
        {"StudioApp", 38},
        {"studio.exe", 39},
        {"Ableton Live 11 Suite.exe", 20},
        {"Pro Tools.exe", 2},
        {"ProTools", 2},
        {"tools.exe", 39},
        {"DP10.exe", 0},
        {"Cubase DP.exe", 0},
        {"Digital Performer", 0},
        {"MediaComposer.exe", 4},
        {"Logic Pro X", 17},
        {"Logic Express", 18},
        {"Adobe Premiere Pro.exe", 15},
        {"Final Cut Pro", 19},
        {"Samplitude.exe", 25},
        {"REAPER.exe", 24},
        {"auvaltool", 30},
        {"pluginhooksSA.exe", 31},
        {"vstbridge64.exe", 33},
        {"xctest", 34},
        {"ZQ.exe", 35},
        {"FL64.exe", 36},
        {"Reason.exe", 37},
        {"Reason Live.exe", 20},
        {"Wavelab 11.exe", 11},
        {"WaveEditor", 9},
        {"Sound Forge Pro.exe", 12},
        {"notepad.exe", 39},
        {"", 39},
        {String(), 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.CString());
        EXPECT_EQ(HostProgram::Detect(c.name), c.expected);
    }
}

TEST(HostProgramTest, TheHostTableGivesNamesAndResizableEditors)
{
    struct Case {
        int32_t index;
        const char* name;
        bool resizable;
    };
    // The last two rows step outside the range on either side: 40 and -1 must read as "Unknown"
    // and not resizable, just like 39.
    const Case cases[] = {
        {0, "Digital Performer", true},
        {1, "Pro Tools", true},
        {3, "Media Composer 7", false},
        {4, "Media Composer 8", false},
        {5, "Cubase", true},
        {14, "Audition", false},
        {15, "Premiere Pro", false},
        {19, "Final Cut Pro", false},
        {20, "Live", true},
        {29, "DaVinci Resolve", false},
        {34, "gtest (unit tests)", true},
        {37, "Reason", false},
        {38, "Studio One", false},
        {39, "Unknown", false},
        {40, "Unknown", false},
        {-1, "Unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(HostProgram::DisplayName(c.index), c.name);
        EXPECT_EQ(HostProgram::IsResizable(c.index), c.resizable);
    }
}

TEST(HostProgramTest, ThisProgramIsAnUnknownHost)
{
    // Holds only while the test runs in a process whose name matches no known host.
    EXPECT_EQ(HostProgram::DetectHostProgram(), HostProgram::kUnknown);
}

}  // namespace
