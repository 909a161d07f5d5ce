#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/ControllerSet.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "dsp/imager/PelluxImager.h"
#include "tests/support/TestElementHost.h"

namespace {

using Controller::BypassAutoGainController;
using DSP::kDSPSide;
using DSP::kUISide;
using DSP::PelluxDSPSet;

constexpr DSP::ChannelConfig kStereo = 1;

PelluxDSPSet::Config ImagerSetConfig(DSP::ElementHost* host)
{
    PelluxDSPSet::Config config;
    DSP::LazyLoadingDSPSet::ElementEntry entry;
    entry.name = "Stereo Imager";
    entry.options = {14, true};
    entry.factory = [host](float rate, DSP::ChannelConfig channels, DSP::LazyLoadingDSPSet&) {
        return std::make_shared<DSP::PelluxImager>(host, "Stereo Imager", rate, channels, 1u, 1u);
    };
    config.moduleEntries.push_back(entry);
    config.moduleOrder.emplace_back("Stereo Imager");
    return config;
}

// A prepared set with the modern behaviour selected, and ratios the test chooses per element.
struct Fixture {
    Fixture() : set(&host, ImagerSetConfig(&host))
    {
        set.Prepare(48000.0f, kStereo);
        SetLegacy(false);
    }
    Controller::BoolParam& Bool(const char* element, const char* param)
    {
        auto* found = Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(
            set, String((std::string(element) + "." + param).c_str()));
        EXPECT_NE(found, nullptr) << element << "." << param;
        return *found;
    }
    Controller::BoolParam& GlobalController(const char* name)
    {
        return *set.FindElement("Global")->GetControllerSet().GetBoolController(name);
    }
    void SetLegacy(bool legacy) { GlobalController("Global AutoGain Legacy Behavior").SetValue(legacy); }
    BypassAutoGainController::RatioReader Ratios()
    {
        return [this](DSP::ElementDispatcher& element) {
            const auto found = ratios.find(element.GetName().CString());
            return found != ratios.end() ? found->second : 1.0f;
        };
    }
    DSP::ElementDispatcher& Trim() { return *set.FindElement("Gain Output Trim"); }
    // The element's processing side without its own correction, as before its switch's command
    // has reached it: its ratio is what is left for the trim to correct.
    // As the host's set of an element parameter and the state reader write it.
    void SetUICopy(const char* element, const char* param, bool on)
    {
        set.FindElement(element)->SetParamValue(kUISide, param, DSP::ElementParamValue(on));
    }
    void Uncorrected(const std::string& element)
    {
        set.FindElement(element.c_str())->SetParamValue(kDSPSide, "Auto Gain Enable", DSP::ElementParamValue(false));
    }
    // One block through the trim stage, whose updater runs first.
    float TrimAfterBlock()
    {
        std::vector<float> left(64, 0.1f), right(64, 0.1f);
        float* channels[] = {left.data(), right.data()};
        Trim().Process(64, channels);
        return Trim().GetFloatValue(kDSPSide, "Gain Output Trim");
    }

    DSPTest::TestHost host;
    PelluxDSPSet set;
    std::map<std::string, float> ratios;
};

// The paths by which one of the linked switches changes.
enum class Path { Flag, GlobalController, KeyPath, GlobalUICopy, TrimUICopy, ProcessingSide };

void Switch(Fixture& f, BypassAutoGainController& controller, Path path, bool on)
{
    switch (path) {
    case Path::Flag:
        controller.GetAutoGainFlag().SetValue(on);
        break;
    case Path::GlobalController:
        f.GlobalController("Global AutoGain Enable").SetValue(on);
        break;
    case Path::KeyPath:
        f.Bool("Stereo Imager", "Auto Gain Enable").SetValue(on);
        break;
    case Path::GlobalUICopy:
        f.SetUICopy("Global", "Global AutoGain Enable", on);
        break;
    case Path::TrimUICopy:
        f.SetUICopy("Gain Output Trim", "Gain Output Trim Enable", on);
        break;
    case Path::ProcessingSide: {
        DSP::ElementDispatcher* gain = f.set.FindElement("Gain Input");
        gain->SetParamValue(kDSPSide, "Auto Gain Enable", DSP::ElementParamValue(on));
        gain->DispatchParamChanges();
        break;
    }
    }
}

// Whatever path changes one of the linked switches (the editor's flag, a key path, the host's
// set of the element parameter or a state chunk writing its UI copy, a processing-side change
// pulled into the UI copy), all of them follow, the flag included.
TEST(BypassAutoGainController, AnyLinkedSwitchSwitchesThemAll)
{
    struct Case {
        const char* name;
        Path path;
    };
    const Case cases[] = {
        {"the flag", Path::Flag},
        {"the global switch's controller", Path::GlobalController},
        {"an element's key path", Path::KeyPath},
        {"the global element's UI copy", Path::GlobalUICopy},
        {"the trim's UI copy", Path::TrimUICopy},
        {"a processing-side change, pulled", Path::ProcessingSide},
    };
    const char* const switches[][2] = {
        {"Global", "Global AutoGain Enable"},
        {"Stereo Imager", "Auto Gain Enable"},
        {"Gain Input", "Auto Gain Enable"},
        {"Gain Output", "Auto Gain Enable"},
        {"Gain Output Trim", "Gain Output Trim Enable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        BypassAutoGainController controller(f.set);
        for (bool on : {true, false, true}) {
            SCOPED_TRACE(on);
            Switch(f, controller, c.path, on);
            EXPECT_EQ(controller.GetAutoGainFlag().GetValue(), on);
            for (const auto& s : switches) {
                EXPECT_EQ(f.set.FindElement(s[0])->GetBoolValue(kUISide, s[1]), on) << s[0];
                // The elements' own switches have taken it too (the test host runs commands at once).
                EXPECT_EQ(f.set.FindElement(s[0])->GetBoolValue(kDSPSide, s[1]), on) << s[0];
            }
        }
    }
}

TEST(BypassAutoGainController, LegacyBehaviourLeavesTheTrimAlone)
{
    Fixture f;
    f.SetLegacy(true);
    f.ratios["Stereo Imager"] = 0.5f;
    BypassAutoGainController controller(f.set, f.Ratios());
    controller.GetAutoGainFlag().SetValue(true);
    EXPECT_FALSE(f.Bool("Gain Output Trim", "Gain Output Trim Enable").GetValue());
    EXPECT_FLOAT_EQ(f.TrimAfterBlock(), 0.0f);
    // Back to the modern behaviour: the updater is installed again and the trim switch linked.
    f.SetLegacy(false);
    EXPECT_TRUE(f.Bool("Gain Output Trim", "Gain Output Trim Enable").GetValue());
    f.Uncorrected("Stereo Imager");
    EXPECT_NEAR(f.TrimAfterBlock(), 6.0206f, 1e-3f);
}

// The correction is −20·log10 of the product of the ratios that the path's elements have left
// uncorrected, limited to 0.03..10, and the trim takes it within its own range: an element whose
// own correction is on has already brought its output to its input's level and counts as 1. With
// the flag off the updater writes 0 dB every block.
TEST(BypassAutoGainController, TheUpdaterSetsTheTrimFromWhatThePathLeftUncorrected)
{
    struct Case {
        std::map<std::string, float> ratios;
        std::vector<std::string> uncorrected;
        bool flag;
        float expected;
    };
    const Case cases[] = {
        {{}, {}, true, 0.0f},
        // The module has scaled its output by its ratio; correcting it again would undo that.
        {{{"Stereo Imager", 0.5f}}, {}, true, 0.0f},
        {{{"Stereo Imager", 0.5f}}, {"Stereo Imager"}, true, 6.0206f},
        {{{"Stereo Imager", 0.5f}}, {"Stereo Imager"}, false, 0.0f},
        {{{"Stereo Imager", 0.5f}, {"Gain Input", 0.5f}}, {"Stereo Imager", "Gain Input"}, true, 12.0412f},
        {{{"Stereo Imager", 0.5f}, {"Gain Input", 0.5f}}, {"Gain Input"}, true, 6.0206f},
        {{{"Stereo Imager", 0.001f}}, {"Stereo Imager"}, true, 30.4576f},
        {{{"Stereo Imager", 10.0f}, {"Gain Output", 10.0f}}, {"Stereo Imager", "Gain Output"}, true, -20.0f},
        // Not in the path: the trim itself and the meters.
        {{{"Gain Output Trim", 0.5f}, {"Level Meter Input", 0.5f}}, {}, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Fixture f;
        f.ratios = c.ratios;
        BypassAutoGainController controller(f.set, f.Ratios());
        controller.GetAutoGainFlag().SetValue(c.flag);
        for (const std::string& element : c.uncorrected)
            f.Uncorrected(element);
        // Let a non-zero start show that the updater writes even 0 dB.
        f.Trim().SetFloatParamValue(kDSPSide, f.Trim().GetParamIndex("Gain Output Trim"), 3.0f);
        const value_range<float> range = DSP::GetElementFloatParamRange(f.Trim(), "Gain Output Trim");
        EXPECT_NEAR(f.TrimAfterBlock(), std::clamp(c.expected, range.minimum, range.maximum), 1e-3f);
        if (c.flag) {
            EXPECT_NEAR(controller.ComputeTrimCorrection(), c.expected, 1e-3f);
        }
    }
}

TEST(BypassAutoGainController, RepreparingRelinksWithTheFlagsValue)
{
    Fixture f;
    BypassAutoGainController controller(f.set);
    controller.GetAutoGainFlag().SetValue(true);
    const std::size_t linked = controller.GetLinkedCount();
    f.set.Prepare(48000.0f, kStereo);
    EXPECT_EQ(controller.GetLinkedCount(), linked);
    EXPECT_TRUE(f.Bool("Stereo Imager", "Auto Gain Enable").GetValue());
    EXPECT_TRUE(controller.GetAutoGainFlag().GetValue());
}

// Controllers come and go (and relink) on this thread while another thread runs trim blocks
// without pause: nothing an updater reads goes away under it, and once its controller is
// destroyed the trim keeps the value it is given.
TEST(BypassAutoGainController, DestroyingTheControllerWhileBlocksRun)
{
    Fixture f;
    f.ratios["Stereo Imager"] = 0.5f;
    std::atomic<bool> stop{false};
    std::atomic<unsigned> blocks{0};
    std::thread processing([&] {
        std::vector<float> left(32, 0.1f), right(32, 0.1f);
        float* channels[] = {left.data(), right.data()};
        while (!stop.load()) {
            f.Trim().Process(32, channels);
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto controller = std::make_unique<BypassAutoGainController>(f.set, f.Ratios());
        controller->GetAutoGainFlag().SetValue(true);
        if (round % 3 == 0)
            controller->Relink();
        const unsigned seen = blocks.load();
        while (blocks.load() < seen + 2 && round % 10 == 0)
            std::this_thread::yield();
        controller.reset();
    }
    const unsigned trimIndex = f.Trim().GetParamIndex("Gain Output Trim");
    f.Trim().SetFloatParamValue(kUISide, trimIndex, 1.5f);
    const unsigned seen = blocks.load();
    while (blocks.load() < seen + 4)
        std::this_thread::yield();
    stop.store(true);
    processing.join();
    EXPECT_FLOAT_EQ(f.Trim().GetFloatValue(kDSPSide, "Gain Output Trim"), 1.5f);
}

}  // namespace
