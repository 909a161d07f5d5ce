/*
 * Tests Canvas as the keeper of what its frames and windows share: the frame list, the paint
 * stack, key-value children, fonts, the palette, the text callback and the style sheet. The plain
 * tests build it from a layout folder alone. The NamedCanvas tests also give it a name, a resource
 * archive and stored settings, from which it takes the override folder and the choice of font
 * renderer. Those settings are written before the canvas is made; later changes go through the
 * canvas's own setting object or a reload of the style sheet.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamConfigFileStorage.h"
#include "controller/ParamTypes.h"
#include "tests/support/ScratchFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/palette/Palette.h"

namespace {

using UI::Canvas;
using UI::Frame;
using UI::Point;
using UI::Rect;

TEST(CanvasTest, KnowsTheCommonPropertyTypes)
{
    Canvas canvas("UI/Layouts");
    for (const char* type : {"UInt", "Color", "Checked Rect", "KeyPath", "Bool", "String"}) {
        SCOPED_TRACE(type);
        EXPECT_NE(canvas.GetPropertyTypeRegistry().FindType(type), nullptr);
    }
    EXPECT_EQ(canvas.GetLayoutFolder(), String("UI/Layouts"));
    EXPECT_NE(canvas.GetStyleSheet(), nullptr);
    EXPECT_NE(canvas.GetPalette(), nullptr) << "every canvas owns a palette";
}

TEST(CanvasTest, FramesComeAndGo)
{
    Canvas canvas("UI/Layouts");
    // A frame enters itself into the canvas's list when it is constructed, so the list follows the
    // order of construction.
    auto first = std::make_unique<Frame>(&canvas, Point(0, 0), Rect(0, 9, 0, 9));
    Frame second(&canvas, Point(0, 0), Rect(0, 9, 0, 9));
    EXPECT_EQ(canvas.GetFrames(), (std::vector<Frame*>{first.get(), &second}));
    // Active and key frame are different on purpose: destroying the first one must clear the key
    // frame and leave the active frame alone.
    canvas.SetActiveFrame(&second);
    canvas.SetKeyFrame(first.get());
    first.reset();
    EXPECT_EQ(canvas.GetFrames(), std::vector<Frame*>{&second});
    EXPECT_EQ(canvas.GetActiveFrame(), &second);
    EXPECT_EQ(canvas.GetKeyFrame(), nullptr);
}

TEST(CanvasTest, ThePaintStackPopsOnlyItsTop)
{
    Canvas canvas("UI/Layouts");
    UI::Window a(nullptr, nullptr, "A");
    UI::Window b(nullptr, nullptr, "B");
    canvas.PushPaintWindow(&a);
    canvas.PushPaintWindow(&b);
    // The top is b, so popping a here is ignored and both windows stay.
    canvas.PopPaintWindow(&a);
    EXPECT_EQ(canvas.GetPaintStack(), (std::vector<UI::Window*>{&a, &b}));
    canvas.PopPaintWindow(&b);
    canvas.PopPaintWindow(&a);
    EXPECT_TRUE(canvas.GetPaintStack().empty());
    // Popping from an empty stack has no effect either.
    canvas.PopPaintWindow(&a);
    EXPECT_TRUE(canvas.GetPaintStack().empty());
}

TEST(CanvasTest, TheFirstChildStoredUnderAKeyStays)
{
    Canvas canvas("UI/Layout");
    Controller::KeyValueCodingMap first, second, fallback;
    Controller::BoolParamMemory bypass(true);
    // The casts to the base pointers matter: an any keeps the exact static type, and the canvas
    // hands the container back as a KeyValueCoding*.
    first.SetValueForKey("Bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
    canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&first)));
    // The key is taken, so this second container is dropped without an error and the first keeps
    // answering.
    canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&second)));
    EXPECT_EQ(boost::any_cast<Controller::KeyValueCoding*>(canvas.ValueForKey("dsp")), &first);
    // The path is followed step by step: "dsp" gives the child container, and "Bypass" is then
    // looked up in it.
    EXPECT_EQ(canvas.KVCObjectForKeyPath("dsp.Bypass"), &bypass);
    EXPECT_TRUE(canvas.ValueForKey("Dsp").empty()) << "keys are case-sensitive";
    EXPECT_EQ(canvas.AllKeys(), std::set<String>{"dsp"});
    EXPECT_EQ(canvas.GetKeyValueCodingChildren().size(), 1u);

    // A container handed over whole answers what no child does.
    fallback.SetValueForKey("ui", boost::any(1));
    // "ui" is no child's key, so the answer comes from this container, while "dsp" is still
    // answered by the child.
    canvas.SetKeyValueRoot(&fallback);
    EXPECT_EQ(boost::any_cast<int>(canvas.ValueForKey("ui")), 1);
    EXPECT_EQ(boost::any_cast<Controller::KeyValueCoding*>(canvas.ValueForKey("dsp")), &first);
}

// The font class comes with the font renderers; a font here is only an address the table keeps.
struct FontTokens {
    // Gives four distinct addresses, so an index from 0 to 3 is valid.
    int storage[4] = {};
    // Uses the aliasing constructor with an empty owner: the pointer isn't null, but nothing is
    // owned and nothing will be deleted. The result may only be compared, never dereferenced, as
    // no Font lives at that address.
    std::shared_ptr<UI::Font> Token(int index)
    {
        return std::shared_ptr<UI::Font>(std::shared_ptr<void>(), reinterpret_cast<UI::Font*>(&storage[index]));
    }
    UI::Font* Address(int index) { return reinterpret_cast<UI::Font*>(&storage[index]); }
};

TEST(CanvasTest, AnUnknownFontIdGivesFontZero)
{
    Canvas canvas("UI/Layout");
    FontTokens fonts;
    EXPECT_EQ(canvas.GetFont(5), nullptr) << "no fonts at all";
    canvas.SetFont(3, fonts.Token(3));
    // Font 3 is present, but only font 0 stands in for an unknown id; without it the answer is
    // null.
    EXPECT_EQ(canvas.GetFont(1), nullptr) << "neither 1 nor 0";
    EXPECT_EQ(canvas.GetFont(3), fonts.Address(3));
    canvas.SetFont(0, fonts.Token(0));
    canvas.SetFont(2, fonts.Token(2));
    EXPECT_EQ(canvas.GetFont(5), fonts.Address(0));
    // No id at all is treated like an unknown one.
    EXPECT_EQ(canvas.GetFont(std::nullopt), fonts.Address(0));
    EXPECT_EQ(canvas.GetFont(2), fonts.Address(2));
    canvas.SetFont(2, fonts.Token(1));
    EXPECT_EQ(canvas.GetFont(2), fonts.Address(1)) << "replaced";
}

TEST(CanvasTest, EachFallbackSetIsMadeOnceFromItsFamilies)
{
    Canvas canvas("UI/Layout");
    FontTokens fonts;
    std::vector<std::string> made;
    // Counts the fonts made so far, so the token a set holds tells when it was created.
    int next = 0;
    canvas.SetFontCreator([&](const String& family, const String& fallback, float size) {
        // Records each request as family/fallback/size, with the size cut to a whole number.
        made.push_back(std::string(family.Bytes()) + "/" + fallback.Bytes() + "/" + std::to_string(int(size)));
        return fonts.Token(next++);
    });
    // Neither creating nor fetching index 3 may call the creator.
    canvas.CreateFallbackFonts(3);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(canvas.GetFallbackFont(3), nullptr);
    EXPECT_TRUE(made.empty()) << "index 3 has no set";
    canvas.CreateFallbackFonts(1);
    // The second call finds the set already there and makes no other font.
    canvas.CreateFallbackFonts(1);
    EXPECT_EQ(made, std::vector<std::string>{"New Gulim/Arial/12"});
    EXPECT_EQ(canvas.GetFallbackFont(1), fonts.Address(0));
    // Fetching makes a set that doesn't exist yet. Index 1 got token 0 above, so the set for no
    // index gets token 1 and index 2 gets token 2.
    EXPECT_EQ(canvas.GetFallbackFont(std::nullopt), fonts.Address(1));
    EXPECT_EQ(canvas.GetFallbackFont(2), fonts.Address(2));
    EXPECT_EQ(made, (std::vector<std::string>{"New Gulim/Arial/12", "Arial Unicode MS/Arial/12",
                                              "Microsoft JhengHei/Arial/12"}));
}

TEST(CanvasTest, PaletteTablesAreReachedThroughTheCanvas)
{
    Canvas canvas("UI/Layout");
    canvas.GetPalette()->SetColor("Text", 0xFF101010u);
    canvas.GetPalette()->SetAlpha("Shade", 0x80);
    canvas.SetPaletteBool("Flat", true);
    canvas.SetPaletteInt("Radius", 4);
    canvas.SetPaletteInt("Margin", -2);
    EXPECT_EQ(canvas.GetPaletteAlpha("Shade"), uint8_t{0x80});
    EXPECT_EQ(canvas.GetPaletteBool("Flat"), true);
    EXPECT_EQ(canvas.GetPaletteInt("Radius"), 4);
    // Setting nullopt removes the entry, which is why Radius is absent from the names collected
    // below.
    canvas.SetPaletteBool("Flat", std::nullopt);
    canvas.SetPaletteInt("Radius", std::nullopt);
    EXPECT_EQ(canvas.GetPaletteBool("Flat"), std::nullopt);
    EXPECT_EQ(canvas.GetPaletteInt("Radius"), std::nullopt);
    // The name getters append to the list and don't clear it, so "kept" stays in front and the
    // three calls add up in their order.
    std::vector<String> names{"kept"};
    canvas.GetPaletteIntNames(names);
    canvas.GetPaletteColorNames(names);
    canvas.GetPaletteAlphaNames(names);
    EXPECT_EQ(names, (std::vector<String>{"kept", "Margin", "Text", "Shade"}));

    // With the palette gone the setter does nothing and the getter answers nullopt.
    canvas.SetPalette(nullptr);
    canvas.SetPaletteBool("Flat", true);
    EXPECT_EQ(canvas.GetPaletteBool("Flat"), std::nullopt) << "no palette, no effect";
}

TEST(CanvasTest, TextPassesTheCallbackAndCachingWindowsKeepTheirOrder)
{
    Canvas canvas("UI/Layout");
    // Without a callback the text passes through unchanged.
    EXPECT_EQ(canvas.TranslateText("Ctrl"), String("Ctrl"));
    canvas.SetTextCallback([](const String& text) { return text + "!"; });
    EXPECT_EQ(canvas.TranslateText("Ctrl"), String("Ctrl!"));

    UI::Window a(nullptr, nullptr, "A");
    UI::Window b(nullptr, nullptr, "B");
    canvas.SetWindowTextCaching(&b, true);
    canvas.SetWindowTextCaching(&a, true);
    // A repeated request neither adds b again nor moves it, so the order stays that of the first
    // requests: b, then a.
    canvas.SetWindowTextCaching(&b, true);
    EXPECT_EQ(canvas.GetTextCachingWindows(), (std::vector<UI::Window*>{&b, &a}));
    canvas.SetWindowTextCaching(&b, false);
    EXPECT_EQ(canvas.GetTextCachingWindows(), std::vector<UI::Window*>{&a});
}

TEST(CanvasTest, ADestroyedMainFrameIsForgotten)
{
    Canvas canvas("UI/Layout");
    auto frame = std::make_unique<Frame>(&canvas, Point(0, 0), Rect(0, 9, 0, 9));
    canvas.SetMainFrame(frame.get());
    // The canvas was given a plain pointer, which would dangle if the frame's destruction didn't
    // reset it.
    frame.reset();
    EXPECT_EQ(canvas.GetMainFrame(), nullptr);
}

// A named canvas reads its settings from the current user's "SOFTWARE/Tavrion".
class NamedCanvas : public testing::Test {
protected:
    static constexpr const char* kName = "QXCANVASTEST";
    // The part after the dot is the canvas name, so it has to change together with kName.
    static constexpr const char* kOverrideValue = "ResourceOverridePath.QXCANVASTEST";

    // Removes what the tests stored, so that no value reaches the next test. Members are destroyed
    // after this body, so settings is still usable here.
    ~NamedCanvas() override
    {
        settings.DeleteValue(kOverrideValue);
        settings.DeleteValue(Canvas::kForceSystemFontRendererValue);
    }

    // The canvas is given the address of the fixture's archive. The tests hold the canvas in a
    // local variable or a temporary, so it is gone before the archive is.
    std::unique_ptr<Canvas> Make(bool cacheEnabled = true)
    {
        return std::make_unique<Canvas>(kName, 2000, "UI/Layout", UI::LayoutCacheSettings{cacheEnabled, {}}, &archive);
    }

    Util::ConfigFile settings{Canvas::kSettingsKey};
    Util::ResourceArchive archive;
    TestSupport::ScratchFolder folder;
};

TEST_F(NamedCanvas, TheOverrideFolderFollowsItsSettingAtOnce)
{
    const String first(folder.Path().string() + "/first");
    // Stored before Make, because the canvas applies the setting to the archive while it is being
    // built.
    settings.SetString(kOverrideValue, first);
    auto canvas = Make();
    EXPECT_EQ(canvas->GetName(), String(kName));
    EXPECT_EQ(canvas->GetVersionNumber(), 2000);
    EXPECT_TRUE(archive.OverrideEnabled());
    EXPECT_EQ(archive.OverrideFolder(), FilePath::FromDirectoryText(first));

    const String second(folder.Path().string() + "/second");
    // A change through the setting object reaches the archive without a new canvas, and is also
    // written to the stored settings.
    canvas->GetResourceOverrideSetting()->SetValue(second);
    EXPECT_EQ(archive.OverrideFolder(), FilePath::FromDirectoryText(second));
    EXPECT_EQ(settings.GetString(kOverrideValue, String()), second) << "the setting is stored";

    // An empty text clears the folder but doesn't switch the override off.
    canvas->GetResourceOverrideSetting()->SetValue(String(""));
    EXPECT_TRUE(archive.OverrideFolder().IsEmpty());
    EXPECT_TRUE(archive.OverrideEnabled()) << "configured, with no folder";
}

TEST_F(NamedCanvas, AForcedSystemFontRendererMeansNoTextWidthCache)
{
    EXPECT_TRUE(Make()->IsTextWidthCacheEnabled());
    EXPECT_FALSE(Make(false)->IsTextWidthCacheEnabled());
    // Make asks for the cache by default, so the forced renderer alone is what turns it off here.
    settings.SetBool(Canvas::kForceSystemFontRendererValue, true);
    auto forced = Make();
    EXPECT_TRUE(forced->IsSystemFontRendererForced());
    EXPECT_FALSE(forced->IsTextWidthCacheEnabled());
    EXPECT_FALSE(Canvas("UI/Layout").IsTextWidthCacheEnabled()) << "a canvas without a name keeps none";
}

TEST_F(NamedCanvas, LoadStyleSheetReappliesChangedClassValues)
{
    const std::filesystem::path sheetFile = folder.File("UI/StyleSheet.json");
    std::filesystem::create_directories(sheetFile.parent_path());
    // Writes a sheet with one class, Meter, whose Gap has the given value. The calls pass 0 and
    // then 5 seconds ahead, so the second file gets a new modification time even if both are
    // written within one clock step.
    const auto writeSheet = [&](const char* gap, int secondsAhead) {
        std::ofstream(sheetFile) << R"({ "Classes": [ { "ClassName": "Meter", "Properties": [ )"
                                 << R"({ "PropertyName": "Gap", "PropertyType": "Int", "Value": ")" << gap
                                 << R"(" } ] } ] })";
        // The archive reads an override file again only when its modification time is new.
        std::filesystem::last_write_time(
            sheetFile, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(secondsAhead));
    };
    writeSheet("4", 0);
    // The sheet file and this setting are in place before the canvas is made; no LoadStyleSheet
    // call is needed for the first sheet.
    settings.SetString(kOverrideValue, String(folder.Path().string()));
    auto canvas = Make();
    // Locals are destroyed in reverse order, so the windows go before the frame, and the frame
    // before the canvas it was built with.
    Frame frame(canvas.get(), Point(0, 0), Rect(0, 99, 0, 99));
    UI::Window panel(&frame, nullptr, "Panel");
    UI::Window meter(&frame, &panel, "Meter");
    UI::Window plain(&frame, &panel, "Plain");
    // Both windows start with a Gap of 1, but only meter gets the style class, so plain shows that
    // others are left alone.
    for (UI::Window* window : {&meter, &plain})
        window->AddIntProperty("Gap", "Int", 1);
    meter.AddStyleClass("Meter");
    EXPECT_EQ(meter.GetIntProperty("Gap"), 4);

    writeSheet("9", 5);
    EXPECT_EQ(meter.GetIntProperty("Gap"), 4) << "nothing changes before the reload";
    // The reload also reaches a window that already carries the class; adding the class again
    // isn't needed.
    canvas->LoadStyleSheet();
    EXPECT_EQ(meter.GetIntProperty("Gap"), 9);
    EXPECT_EQ(plain.GetIntProperty("Gap"), 1);
}

TEST(CanvasOverrideFolder, TheStoredFolderIsNormalWithOneTrailingBackslash)
{
    const std::pair<std::optional<String>, const char*> cases[] = {
        {String("/home/user/res"), "\\home\\user\\res\\"},
        {String("/home/user/res/"), "\\home\\user\\res\\"},
        {String("/home/user/./a/../res//"), "\\home\\user\\res\\"},
        {String("C:\\Skins\\"), "C:\\Skins\\"},
        {std::nullopt, ""},
    };
    for (const auto& [folder, expected] : cases) {
        SCOPED_TRACE(folder ? folder->CString() : "none");
        EXPECT_EQ(UI::Canvas::ResourceOverrideFolderText(folder), String(expected));
    }
}

}  // namespace
