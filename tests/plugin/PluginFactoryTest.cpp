/*
 * Checks the process-wide plugin factory: that racing first calls get one object, which parameter
 * lists it hands to the transform, and how it prepares a canvas for an editor. The canvas tests
 * call the preparation directly and then create windows through the canvas's own creators and type
 * factory. The last test goes the whole way through the entry, starting an instance, opening its
 * editor, looking up the registered types and closing again. Because the factory and several
 * registrations are shared by the process, the tests depend on running in separate processes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Language/Translator.h"
#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/TabDelimitedValues.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "plugin/Plugin.h"
#include "plugin/PluginDefinition.h"
#include "plugin/PluginEntry.h"
#include "plugin/PluginFactoryImpl.h"
#include "protocol/HostProtocol.h"
#include "tests/support/InProcessInstance.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ThresholdGroup.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowDesignInterface.h"
#include "views/meters/ThresholdMeter.h"
#include "ui/skin/CorvelProperFocusIndicator.h"
#include "ui/styled/PelluxControls.h"

namespace {

// Each test runs in a process of its own, so this is the factory's first use.
TEST(PluginFactoryTest, ConcurrentFirstCallsBuildOneFactory)
{
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<PluginFactoryImpl*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while the threads run; the
        // rest is shared by reference.
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            // Each thread counts itself in and spins until all eight have arrived, so that the
            // first calls fall as close together as possible. Without this the first thread could
            // be done before the last one starts.
            while (waiting.load() > 0) {
            }
            // Each thread writes only its own element and the vector never grows, so no lock is
            // needed; the joins make the results visible here.
            seen[i] = PluginFactoryImpl::GetInstance();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (PluginFactoryImpl* factory : seen)
        EXPECT_EQ(factory, seen[0]);
    EXPECT_EQ(PluginFactoryImpl::GetInstance(), seen[0]);
    // One translator, made with the factory: every caller sees the same.
    const auto translator = seen[0]->GetDefinition().GetTranslator();
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator, PluginFactoryImpl::GetInstance()->GetDefinition().GetTranslator());
    // Language 0 gives the text back unchanged.
    EXPECT_EQ(translator->GetLanguage(), 0u);
    EXPECT_EQ(translator->Translate("Width"), "Width");
}

TEST(PluginFactoryTest, TheTransformGetsTheTwoListsInOrderAndADelayWindow)
{
    const DSP::PelluxTransformConfig config = PluginFactoryImpl::TransformConfig();
    EXPECT_EQ(config.delayWindowMs, 400u);
    ASSERT_EQ(config.automatableParamLists.size(), 2u);
    // The order counts as well as the content: the archive test pairs each list with its expected
    // rows by position.
    EXPECT_EQ(config.automatableParamLists[0], "DSP/AutomatableParamList_Global.txt");
    EXPECT_EQ(config.automatableParamLists[1], "DSP/AutomatableParamList_Imager_Free.txt");
}

// What the transform will read: the lists are members of the archive that the factory opens.
TEST(PluginFactoryTest, TheListsAreReadFromTheOpenedArchive)
{
    // Called for its effect only: making the factory opens the archive that the lookups below
    // need.
    PluginFactoryImpl::GetInstance();
    struct Row {
        const char* hostName;
        const char* element;
        const char* parameter;
    };
    const std::vector<std::vector<Row>> expected = {
        {{"Global Bypass", "Global", "Global Bypass"}},
        {{"Enable Stereoize", "Stereo Imager", "Enable Stereoizer"},
         {"Stereoize Amt", "Stereo Imager", "Stereoizer Delay"},
         {"Width", "Stereo Imager", "Band 1 Width Percent"}},
    };
    const DSP::PelluxTransformConfig config = PluginFactoryImpl::TransformConfig();
    ASSERT_EQ(config.automatableParamLists.size(), expected.size());
    for (size_t list = 0; list < expected.size(); ++list) {
        SCOPED_TRACE(config.automatableParamLists[list].CString());
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(Util::ResourceArchive::Instance().FindEmbedded(config.automatableParamLists[list], data, size));
        const Util::TabDelimitedValues values = Util::ParseTabDelimitedValues(data, size);
        // Three columns per record, the same as the members of Row. The later indexing by row * 3
        // depends on it, so a mismatch ends the test here.
        ASSERT_EQ(values.fieldsPerRecord, 3u);
        ASSERT_EQ(values.recordCount, expected[list].size());
        for (size_t row = 0; row < expected[list].size(); ++row) {
            // The fields lie in one flat array, record after record. In the second list the row
            // "Width" has index 2, so its three fields are at 6, 7 and 8.
            EXPECT_EQ(values.fields[row * 3], expected[list][row].hostName);
            EXPECT_EQ(values.fields[row * 3 + 1], expected[list][row].element);
            EXPECT_EQ(values.fields[row * 3 + 2], expected[list][row].parameter);
        }
    }
}

TEST(PluginFactoryTest, TheDefinitionIsTheProducts)
{
    const PluginDefinition& definition = PluginFactoryImpl::GetInstance()->GetDefinition();
    EXPECT_EQ(definition.GetProductNameWithVersion(), "Pellux Imager 2");
    EXPECT_EQ(definition.GetProductNumber(), 20200);
    EXPECT_EQ(definition.GetProductFourCC(), FourCC("PXQ7"));
    // The first character goes into the highest byte: P is 0x50, X is 0x58, Q is 0x51 and 7 is
    // 0x37.
    EXPECT_EQ(FourCC("PXQ7"), 0x50585137u);
}

// Opening an editor starts here: the canvas's own windows become the product's, the rest stays.
TEST(PluginFactoryTest, PreparingACanvasGivesItTheProductsFocusMarksAndScrollBars)
{
    UI::Canvas canvas("UI/Layouts");
    PluginFactoryImpl::GetInstance()->PrepareCanvas(&canvas);
    // A null canvas must be accepted and ignored.
    PluginFactoryImpl::GetInstance()->PrepareCanvas(nullptr);
    UI::BasicWindowCreators& creators = canvas.GetBasicWindowCreators();
    // Creators hand back a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<UI::ScrollBar> bar(creators.CreateScrollBar(nullptr, nullptr, "Bar", UI::kVertical));
    EXPECT_NE(dynamic_cast<UI::PelluxScrollBar*>(bar.get()), nullptr);
    std::unique_ptr<UI::FocusIndicatorBase> focus(creators.focusIndicator(nullptr, nullptr));
    EXPECT_NE(dynamic_cast<UI::CorvelProperFocusIndicator*>(focus.get()), nullptr);
    // The popup creator is the product set's own function, the others still the framework's.
    const UI::BasicWindowCreators& product = UI::ProductControlFactories();
    const UI::BasicWindowCreators& framework = UI::DefaultBasicWindowCreators();
    ASSERT_TRUE(creators.comboBoxPopup);
    // Function objects can't be compared with each other, so the types of their targets are
    // compared instead. The inequality below shows that the two sets differ here, without which
    // this match would prove nothing.
    EXPECT_EQ(creators.comboBoxPopup.target_type(), product.comboBoxPopup.target_type());
    EXPECT_NE(creators.comboBoxPopup.target_type(), framework.comboBoxPopup.target_type());
    EXPECT_EQ(creators.pushButton.target_type(), framework.pushButton.target_type());
    EXPECT_EQ(creators.splitter.target_type(), framework.splitter.target_type());
    EXPECT_EQ(creators.sliderGroup.target_type(), framework.sliderGroup.target_type());
    EXPECT_FALSE(creators.edit) << "the product's edit creator is not taken";
}

// Layouts of the editor find the family's, the product's and the module controls' types, each name
// once, the family's first.
TEST(PluginFactoryTest, PreparingACanvasFillsItsFactoryWithTheEditorsTypes)
{
    UI::Canvas canvas("UI/Layouts");
    PluginFactoryImpl::GetInstance()->PrepareCanvas(&canvas);
    UI::WindowFactory& factory = canvas.GetWindowFactory();
    for (const char* type :
         {"Menu", "Slider (Vertical)", "Corvel Scrub Text", "PelluxPushButon", "PelluxCheckBox", "PelluxComboBox",
          "PelluxComboButton", "Window", "Threshold Slider", "Spectrum", "Single Value Meter", "Dynamics Curve"})
        EXPECT_TRUE(factory.Contains(type)) << type;
    // Taken after the first preparation, so the second one must find every name already there and
    // leave the number as it is.
    const std::size_t registered = factory.GetTypeNames().size();
    PluginFactoryImpl::GetInstance()->PrepareCanvas(&canvas);
    EXPECT_EQ(factory.GetTypeNames().size(), registered) << "a second editor on the canvas adds nothing";
    UI::Frame frame(&canvas, UI::Point(0, 0), UI::Rect(0, 99, 0, 99));
    Quendle::DesignInterface* made = factory.CreateWindow("PelluxPushButon", &frame, nullptr, "OK");
    ASSERT_NE(made, nullptr);
    // The design interface gives access to the window, which is owned here. It is declared after
    // the frame it belongs to and so is destroyed before it.
    std::unique_ptr<UI::Window> button(made->GetWindow());
    EXPECT_NE(dynamic_cast<UI::PelluxPushButton*>(button.get()), nullptr);
}

// The editor opened through the entry in a process where nothing was registered before (each test
// runs in a process of its own): opening it registers every layer's process-wide types, so its
// layouts read the flex types, the product's set is built and threshold groups draw their meter.
TEST(PluginFactoryTest, AnEditorOpenedThroughTheEntryFindsEveryLayersTypes)
{
    constexpr uint32_t kUI = HostProtocol::kUIThread;
    using HostProtocol::Selector;
    Host::HostSide host;
    std::unique_ptr<Plugin> plugin = PluginTest::MakeInstance(host, 44100.0f, 1);
    const auto dispatch = [&plugin](Selector selector, void* block) {
        return PluginEntry::Dispatch(HostProtocol::kMagic, static_cast<int32_t>(selector), kUI, plugin.get(), block);
    };
    Host::ArgumentBlock start(16);
    // The instance has to be started before its editor can be opened, and the two are undone in
    // reverse order at the end.
    ASSERT_EQ(dispatch(Selector::Initialize, start.Data()), 0);
    // An untouched block asks for opening, with no parent window; closing is what needs the
    // operation set.
    HostProtocol::EditorBlock open{};
    ASSERT_EQ(dispatch(Selector::EditorCommand, &open), 0);
    const std::shared_ptr<UI::Canvas> canvas = plugin->GetCanvas();
    ASSERT_NE(canvas, nullptr);

    for (const char* type : {"EnumOrFloatController", "Brisvel::ButtonInteraction",
                             "Optional: Brisvel::ButtonInteraction", "Enum: JustifyContent", "Enum: RulerViewUnitMode",
                             "Enum: RulerViewOrientation", "Enum: RulerViewBackgroundMode"})
        EXPECT_NE(canvas->GetPropertyTypeRegistry().FindType(type), nullptr) << type;
    const UI::BasicWindowCreators& product = UI::ProductControlFactories();
    // A creator converts to true once it has a function to call, so this shows that the product's
    // set was filled by opening the editor.
    for (const bool filled :
         {bool(product.toolTip), bool(product.pushButton), bool(product.comboBox), bool(product.checkBox),
          bool(product.edit), bool(product.splitter), bool(product.sliderGroup)})
        EXPECT_TRUE(filled);
    {
        // The inner scope destroys the group and then its frame before the editor is closed below,
        // while the canvas is still in use.
        UI::Frame frame(canvas.get(), UI::Point(0, 0), UI::Rect(0, 99, 0, 99));
        UI::ThresholdGroup group(&frame, nullptr, "Gate");
        EXPECT_NE(dynamic_cast<UI::ThresholdMeter*>(group.GetMeter()), nullptr);
    }

    HostProtocol::EditorBlock close{};
    close.operation = HostProtocol::kEditorClose;
    EXPECT_EQ(dispatch(Selector::EditorCommand, &close), 0);
    Host::ArgumentBlock stop(16);
    EXPECT_EQ(dispatch(Selector::Uninitialize, stop.Data()), 0);
}

}  // namespace
