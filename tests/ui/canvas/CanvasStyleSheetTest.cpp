/*
 * Fills a StyleSheet through UI::FillStyleSheetFromArchive, first from the embedded archive and
 * then from an override folder whose member is missing, empty or faulty part-way. The canvas types
 * are added to the serializer before the fill, because the sheet needs them to convert its stored
 * texts into values. The fill empties the sheet before it looks for the member, and an error in
 * the middle keeps what was read up to that point.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/PropertyHolder.h"
#include "controller/PropertySerializer.h"
#include "controller/StyleSheet.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/CanvasPropertyTypes.h"
#include "ui/canvas/CanvasStyleSheet.h"

namespace {

using Util::ResourceArchive;
using Util::StyleSheet;

TEST(CanvasStyleSheetTest, TheShippedSheetLoadsWithItsVariablesAndClasses)
{
    // This is the shared archive. The other test builds its own, so its override folder doesn't
    // reach the shipped sheet.
    ResourceArchive& archive = ResourceArchive::Instance();
    ASSERT_TRUE(archive.Open(Util::LibraryModule(), ResourceArchive::kEmbeddedName));
    Util::PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    StyleSheet sheet;
    ASSERT_TRUE(UI::FillStyleSheetFromArchive(sheet, serializer, archive));

    // The table is compared as a whole, so an added variable fails here just like a missing one.
    // Values are kept as written, with or without the leading # and in their own letter case.
    const StyleSheet::VariableTable expectedVariables = {
        {"pellux-blue", "DA7452"}, {"band2", "61A1B9"},     {"band3", "FAAF40"},     {"band4", "7155C7"},
        {"band5", "B860A0"},       {"midnight", "#13161a"}, {"charcoal", "#313a42"}, {"stone", "#566068"},
        {"label-gray", "#A5ACB2"}, {"fog", "#EBEBEB"},
    };
    EXPECT_EQ(sheet.GetVariables(), expectedVariables);

    struct Expected {
        const char* className;
        const char* property;
        const char* type;
        const char* value;
    };
    const Expected expected[] = {
        {"FilterCurve", "Draw Landmark Frequency Lines", "Bool", "true"},
        {"FilterControlCurve", "Point Selected Border", "Image", "UI/png/CorvelControlCurve_Point_Selected_Border.png"},
        {"FilterControlCurve", "Point Selected Fill", "Image", "UI/png/CorvelControlCurve_Point_Selected_Fill.png"},
        {"FilterControlCurve", "Point Selected Underlay", "Image",
         "UI/png/CorvelControlCurve_Point_Selected_Underlay.png"},
        {"FilterControlCurve", "Point Unselected Border", "Image",
         "UI/png/CorvelControlCurve_Point_Unselected_Border.png"},
        {"FilterControlCurve", "Point Unselected Fill", "Image", "UI/png/CorvelControlCurve_Point_Unselected_Fill.png"},
        {"FilterControlCurve", "Point Unselected Underlay", "Image",
         "UI/png/CorvelControlCurve_Point_Unselected_Underlay.png"},
        {"FilterControlCurve", "Point Top Handle", "Image", "UI/png/CorvelControlCurve_Handle_Top.png"},
        {"FilterControlCurve", "Control Curve Overlay String", "String", "UI/png/ControlCurve_PointOverlay%1.png"},
        {"CorvelProperScrollBar", "Handle Color", "Color", "ebebeb"},
        {"CorvelProperScrollBar", "Track Color", "Color", "313a42"},
    };
    // The loop below only finds entries that are missing or different; this count catches an entry
    // too many.
    EXPECT_EQ(sheet.GetClassTable().size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.property);
        const auto found = sheet.GetClassTable().find({e.className, e.property});
        // Has to be an ASSERT, because the lines below read through the iterator and it must not
        // be the end.
        ASSERT_NE(found, sheet.GetClassTable().end());
        EXPECT_EQ(found->second.propertyType, String(e.type));
        EXPECT_EQ(found->second.value, String(e.value));
        EXPECT_TRUE(sheet.GetProperty(e.className, e.property)) << "every shipped value converts";
    }
    // Checks one value after conversion: 313a42 has no alpha part, so FF is put in front.
    EXPECT_EQ(boost::any_cast<unsigned int>(sheet.GetProperty("CorvelProperScrollBar", "Track Color")->value),
              0xFF313A42u);
}

TEST(CanvasStyleSheetTest, AMissingOrEmptyMemberLeavesTheSheetEmpty)
{
    TestSupport::ScratchFolder folder;
    std::filesystem::create_directories(folder.Path() / "UI");
    ResourceArchive archive;  // never opened: only the override folder answers
    archive.SetOverrideFolder(String(std::string(folder.Path().string())));
    Util::PropertySerializer serializer;
    UI::AddCanvasTypes(serializer);
    StyleSheet sheet;
    // A leftover from earlier use, there to show that even a failed fill clears the sheet.
    sheet.SetVariable("old", "1");

    // At this point the UI folder exists but holds no StyleSheet.json.
    EXPECT_FALSE(UI::FillStyleSheetFromArchive(sheet, serializer, archive));
    EXPECT_TRUE(sheet.GetVariables().empty()) << "emptied before the look-up";

    {
        // The unnamed stream creates the file and closes it at the end of the statement, which
        // leaves a member of zero bytes.
        std::ofstream(folder.File("UI/StyleSheet.json"));
    }
    EXPECT_FALSE(UI::FillStyleSheetFromArchive(sheet, serializer, archive));
    EXPECT_EQ(sheet.GetSerializer(), nullptr) << "an empty member is not read";

    // The variable and the property P are valid and come first; the second property has an empty
    // name, so reading fails only after something has been stored.
    std::ofstream(folder.File("UI/StyleSheet.json"))
        << R"json({ "Variables": { "v": "1" }, "Classes": [ { "ClassName": "A", "Properties": [)json"
        << R"json({ "PropertyName": "P", "PropertyType": "Int", "Value": "var(v)" }, { "PropertyName": "" } ] } ] })json";
    // The override is re-read when its modification time changes; make sure it does.
    std::filesystem::last_write_time(folder.File("UI/StyleSheet.json"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_FALSE(UI::FillStyleSheetFromArchive(sheet, serializer, archive)) << "rejected at the empty name";
    EXPECT_EQ(sheet.GetVariables().size(), 1u);
    // P is written as var(v), which stands for the text 1 and converts as an Int. This also shows
    // that the sheet has its serializer despite the failure.
    EXPECT_TRUE(sheet.GetProperty("A", "P")) << "what came before the error stays";
}

}  // namespace
