#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/controls/InlineEntrySupport.h"
#include "tests/views/meters/IOPanelTestSupport.h"
#include "ui/controls/Menu.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/Text.h"
#include "views/meters/GlyphText.h"
#include "views/meters/IOLevelMeter.h"
#include "views/meters/IOPanel.h"
#include "views/meters/IOSlider.h"

// The I/O panel: gains written through the gain element's parameters, zoom, scale marks, meter
// events, properties and the options menu.
namespace UI {
namespace {

struct GainRow {
    float locked, offset, left, right;
    bool operator==(const GainRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GainRow& row)
{
    return out << "{" << row.locked << ", " << row.offset << ", " << row.left << ", " << row.right << "}";
}

class IOPanelTest : public ::testing::Test {
protected:
    using Gains = ::IOPanelTest::GainParams;
    IOPanel& Panel(DSP::ChannelConfig config = 1)
    {
        IOPanel* panel = rig_.Build(config);
        panel->undoDescription.Connect(tracker_, [this](String& text) { undo_.push_back(text.Bytes()); });
        return *panel;
    }
    GainRow Input() const
    {
        const Gains& g = rig_.gains;
        return {g.inLocked.GetValue(), g.inOffset.GetValue(), g.inLeft.GetValue(), g.inRight.GetValue()};
    }
    void SetInput(const GainRow& row, bool locked)
    {
        rig_.gains.inLock.SetValue(locked);
        rig_.gains.inLocked.SetValue(row.locked);
        rig_.gains.inOffset.SetValue(row.offset);
        rig_.gains.inLeft.SetValue(row.left);
        rig_.gains.inRight.SetValue(row.right);
    }
    std::string Readout(unsigned int i) const { return rig_.panel->GetGainReadout(i)->GetText().Bytes(); }
    std::vector<std::string> MarkTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& mark : rig_.panel->GetScaleMarks())
            texts.push_back(mark->GetText().Bytes());
        return texts;
    }

    ::IOPanelTest::PanelRig rig_;
    Trackable tracker_;
    std::vector<std::string> undo_;
};

TEST_F(IOPanelTest, SettingAChannelKeepsTheLockedPairConsistent)
{
    struct Case {
        const char* name;
        bool locked;
        GainRow before;
        unsigned int channel;
        float value;
        GainRow after;
        const char* rightReadout;
    };
    const Case cases[] = {
        {"unlocked left", false, {0, 0, 0, 0}, 0, -6.0f, {-6, 6, -6, 0}, "0.0"},
        {"locked left", true, {0, 6, 0, 6}, 0, -6.0f, {-6, 6, -6, 0}, "0.0"},
        {"locked right", true, {0, 6, 0, 6}, 1, 2.0f, {-4, 6, -4, 2}, "+2.0"},
        {"locked right beyond the top", true, {0, 6, 0, 6}, 0, 8.0f, {8, 6, 8, 10}, "+14.0"},
        {"unlocked right", false, {-3, 0, -3, -3}, 1, 4.0f, {-3, 7, -3, 4}, "+4.0"},
        {"unlocked left beyond the offset", false, {0, 0, 0, 10}, 0, -40.0f, {-40, 30, -40, 10}, "+10.0"},
    };
    IOPanel& panel = Panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetInput(c.before, c.locked);
        panel.SetGain(c.channel, c.value);
        EXPECT_EQ(Input(), c.after);
        EXPECT_EQ(Readout(1), c.rightReadout);
    }
}

TEST_F(IOPanelTest, ResetsZeroTheChannelAndKeepTheOtherSide)
{
    struct Case {
        const char* name;
        bool locked;
        GainRow before;
        unsigned int channel;
        GainRow after;
        const char* undo;
    };
    const Case cases[] = {
        {"unlocked right", false, {-3, 2, -3, -1}, 1, {-3, 3, -3, 0}, "Right Input Gain Reset"},
        {"unlocked left", false, {-3, 2, -3, -1}, 0, {0, -1, 0, -1}, "Left Input Gain Reset"},
        {"locked left", true, {-3, 2, -3, -1}, 0, {0, 0, 0, 0}, "Input Gain Reset"},
        {"locked right", true, {-3, 2, -3, -1}, 1, {0, 0, 0, 0}, "Input Gain Reset"},
    };
    IOPanel& panel = Panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetInput(c.before, c.locked);
        undo_.clear();
        panel.ResetGain(c.channel);
        EXPECT_EQ(Input(), c.after);
        EXPECT_EQ(undo_, std::vector<std::string>{c.undo});
    }
}

TEST_F(IOPanelTest, SliderPositionsMapOntoThirtyDecibels)
{
    IOPanel& panel = Panel();
    const unsigned int n = panel.GetSlider(0)->GetRange();
    ASSERT_GT(n, 0u);
    ASSERT_EQ(n % 2, 0u);
    const struct {
        unsigned int position;
        float gain;
    } cases[] = {{n, 10.0f}, {0, -20.0f}, {n / 2, -5.0f}, {n + 50, 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        panel.SetGainFromSliderPosition(c.position, 0);
        EXPECT_EQ(rig_.gains.inLeft.GetValue(), c.gain);
    }
    // The readout moves the slider back without a signal of its own.
    rig_.gains.inLeft.SetValue(-5.0f);
    EXPECT_EQ(panel.GetSlider(0)->GetPosition(), n / 2);
    EXPECT_EQ(Readout(0), "-5.0");
}

TEST_F(IOPanelTest, ADragGestureBracketsTheWritesAndARestoreTogglesBack)
{
    IOPanel& panel = Panel();
    panel.SetGain(0, -3.0f);
    panel.BeginGainGesture(0);
    panel.SetGain(0, 2.0f);
    panel.EndGainGesture(0);
    EXPECT_EQ(rig_.gains.inLeft.GetValue(), 2.0f);
    panel.RestoreGain(0);
    EXPECT_EQ(rig_.gains.inLeft.GetValue(), -3.0f);
    panel.RestoreGain(0);
    EXPECT_EQ(rig_.gains.inLeft.GetValue(), 2.0f);
    EXPECT_EQ(undo_.back(), "Left Input Gain: 2.0 dB");
}

TEST_F(IOPanelTest, TypedGainsMayLeaveTheSliderScaleAndLettersChangeNothing)
{
    IOPanel& panel = Panel();
    TestSupport::TypeAndAccept(u"-40");
    panel.EditGainReadout(0);
    EXPECT_EQ(rig_.gains.inLeft.GetValue(), -40.0f);
    EXPECT_EQ(Readout(0), "-40.0");
    EXPECT_EQ(panel.GetSlider(0)->GetPosition(), 0u);
    EXPECT_EQ(undo_.back(), "Left Input Gain: -40.0 dB");

    undo_.clear();
    TestSupport::TypeAndAccept(u"abc");
    panel.EditGainReadout(0);
    TestSupport::RejectEntry();
    panel.EditGainReadout(1);
    EXPECT_EQ(rig_.gains.inLeft.GetValue(), -40.0f);
    EXPECT_EQ(rig_.gains.inRight.GetValue(), 0.0f);
    EXPECT_TRUE(undo_.empty());
}

TEST_F(IOPanelTest, AMonoPanelCountsBothSidesAsLockedAndFreezesItsLocks)
{
    IOPanel& panel = Panel(0);
    rig_.gains.inLock.SetValue(false);
    rig_.gains.outLock.SetValue(false);
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_TRUE(panel.IsChannelLocked(i)) << i;
    }
    for (OnOffButton* lock : {panel.GetInputLockButton(), panel.GetOutputLockButton()}) {
        EXPECT_FALSE(lock->IsEnabled());
    }
    IOPanel& stereo = *rig_.Build(1);
    EXPECT_FALSE(stereo.IsChannelLocked(0));
    EXPECT_TRUE(stereo.GetInputLockButton()->IsEnabled());
}

TEST_F(IOPanelTest, UndoTextsNameTheSideOrTheChannel)
{
    IOPanel& panel = Panel();
    rig_.gains.outLock.SetValue(true);
    panel.PostGainStatus(2, false);
    SetInput({-3.5f, 0, -3.5f, 0}, false);
    panel.PostGainStatus(0, false);
    SetInput({1, 1.5f, 1, 2.5f}, true);
    panel.PostGainStatus(1, false);
    EXPECT_EQ(undo_, (std::vector<std::string>{"Output Gain: 0.0 dB", "Left Input Gain: -3.5 dB",
                                               "Input Gain: 1.0 dB / 2.5 dB"}));

    undo_.clear();
    panel.GetInputLockButton()->Click();
    panel.GetOutputLockButton()->Click();
    EXPECT_EQ(undo_, (std::vector<std::string>{"Input Gain Unlock", "Output Gain Unlock"}));
}

TEST_F(IOPanelTest, GainMatchHandsTheOutputToTheTrim)
{
    IOPanel& panel = Panel();
    rig_.gains.trim.SetValue(3.0f);
    rig_.gains.trimEnable.SetValue(true);
    EXPECT_TRUE(panel.IsGainMatch());
    for (const unsigned int i : {2u, 3u}) {
        EXPECT_FALSE(panel.GetSlider(i)->IsEnabled());
        EXPECT_EQ(panel.GetSlider(i)->GetHandleImageName(), String(IOSlider::kGainMatchHandleImage));
    }
    EXPECT_TRUE(panel.GetSlider(0)->IsEnabled());
    EXPECT_FALSE(panel.GetOutputLockButton()->IsEnabled());
    const unsigned int n = panel.GetSlider(2)->GetRange();
    // 0 dB plus the 3 dB trim on the slider; the readout shows the gain alone.
    EXPECT_EQ(panel.GetSlider(2)->GetPosition(), static_cast<unsigned int>(std::lround(23.0 / 30.0 * n)));
    EXPECT_EQ(Readout(2), "0.0");
    panel.SetGain(2, -6.0f);
    panel.ResetGain(3);
    panel.SetGainFromValue(-6.0f, 2);
    EXPECT_EQ(rig_.gains.outLeft.GetValue(), 0.0f) << "the output refuses values";

    rig_.gains.bypass.SetValue(true);
    EXPECT_EQ(panel.GetOutputTrim(2), 0.0f) << "no trim while bypassed";
    rig_.gains.trimEnable.SetValue(false);
    EXPECT_TRUE(panel.GetSlider(2)->IsEnabled());
    EXPECT_EQ(panel.GetSlider(2)->GetHandleImageName(), String(IOSlider::kHandleImage));
}

// A session saved in gain match opens with the output already handed to the trim.
TEST_F(IOPanelTest, GainMatchThatIsOnAtTheBindingHoldsFromTheStart)
{
    rig_.gains.trimEnable.SetValue(true);
    IOPanel& panel = Panel();
    EXPECT_TRUE(panel.IsGainMatch());
    for (const unsigned int i : {2u, 3u}) {
        EXPECT_FALSE(panel.GetSlider(i)->IsEnabled());
        EXPECT_EQ(panel.GetSlider(i)->GetHandleImageName(), String(IOSlider::kGainMatchHandleImage));
    }
    panel.SetGain(2, -6.0f);
    EXPECT_EQ(rig_.gains.outLeft.GetValue(), 0.0f) << "the output refuses values";
}

// Gain match switched on while an output fader is held: the release still ends the gesture.
TEST_F(IOPanelTest, AReleaseEndsAnOutputDragThatGainMatchInterrupted)
{
    IOPanel& panel = Panel();
    panel.BeginGainGesture(2);
    ASSERT_TRUE(rig_.gains.outLeft.IsChanging());
    rig_.gains.trimEnable.SetValue(true);
    panel.EndGainGesture(2);
    for (const Controller::FloatParamMemory* param :
         {&rig_.gains.outLocked, &rig_.gains.outOffset, &rig_.gains.outLeft, &rig_.gains.outRight}) {
        EXPECT_FALSE(param->IsChanging());
    }
}

TEST_F(IOPanelTest, ZoomStepsStopAtTheEndsAndAreStored)
{
    IOPanel& panel = Panel();
    int changes = 0;
    panel.zoomChanged.Connect(tracker_, [&] { ++changes; });
    struct Step {
        bool in;
        int zoom;
        bool inEnabled, outEnabled;
    };
    const Step steps[] = {{true, 2, false, true}, {true, 2, false, true}, {false, 1, true, true},
                          {false, 0, true, false}, {false, 0, true, false}};
    for (const Step& s : steps) {
        panel.StepZoom(s.in);
        EXPECT_EQ(panel.GetInputMeter()->GetZoom(), s.zoom);
        EXPECT_EQ(panel.GetOutputMeter()->GetZoom(), s.zoom);
        EXPECT_EQ(panel.GetZoomInButton()->IsEnabled(), s.inEnabled);
        EXPECT_EQ(panel.GetZoomOutButton()->IsEnabled(), s.outEnabled);
        EXPECT_EQ(rig_.settings.GetUInt(String(IOPanel::kZoomSetting), 99u), static_cast<uint32_t>(s.zoom));
    }
    EXPECT_EQ(changes, 5);
}

TEST_F(IOPanelTest, AStoredZoomOutsideTheTablesReadsAsTheDefault)
{
    const struct {
        uint32_t stored;
        int zoom;
    } cases[] = {{0, 0}, {2, 2}, {3, 1}, {0xFFFFFFFFu, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rig_.settings.SetUInt(String(IOPanel::kZoomSetting), c.stored);
        IOPanel& panel = *rig_.Build(1);
        EXPECT_EQ(panel.LoadZoomScale(), c.zoom);
        EXPECT_EQ(panel.GetInputMeter()->GetZoom(), c.zoom);
    }
}

TEST_F(IOPanelTest, ScaleMarksFollowTheScaleTypeAndTheZoom)
{
    IOPanel& panel = Panel();
    rig_.settings.SetUInt(String(IOPanel::kZoomSetting), 0u);
    rig_.levels.peakRMSScale.SetValue(1);
    panel.OnLayoutLoaded();
    std::vector<std::string> marks = MarkTexts();
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), "-Inf");
    EXPECT_EQ(marks[1], "-90");
    // The scale top is 0 dB here: 0 is the last mark, +6 would snap onto it again.
    EXPECT_EQ(marks.back(), "0");

    rig_.levels.peakRMSScale.SetValue(0);
    panel.StepZoom(true);
    marks = MarkTexts();
    ASSERT_GE(marks.size(), 3u);
    EXPECT_EQ(marks[0], "-60");
    EXPECT_EQ(marks[1], "-54");
    EXPECT_EQ(std::count(marks.begin(), marks.end(), std::string("0")), 1) << "one mark at the top";

    // Marks go down the meter as their values go down.
    const auto& shown = panel.GetScaleMarks();
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LT(shown[i]->GetBounds().y1, shown[i - 1]->GetBounds().y1) << i;
    }
}

// Setting a scale type's path again replaces what the panel follows: a path that no longer
// resolves leaves the old parameter without a hold on the marks.
TEST_F(IOPanelTest, ARescaleFollowsOnlyTheScaleTypeBoundLast)
{
    IOPanel& panel = Panel();
    panel.SetStringProperty("Peak/RMS Scale Type Controller", String("dsp.Level Meter Input.No Such Type"));
    const auto bound = panel.GetScaleMarks();
    rig_.levels.peakRMSScale.SetValue(1);
    ASSERT_FALSE(bound.empty());
    EXPECT_EQ(panel.GetScaleMarks(), bound) << "the unbound type rebuilt the marks";
}

TEST_F(IOPanelTest, PositiveMarksCarryAPlusWhenTheScaleReachesAboveZero)
{
    IOPanel& panel = Panel();
    // A loudness display against a relative target: the non-linear scale reaches +20 dB.
    panel.GetInputMeter()->SetStringProperty("LUFS Target Type Controller",
                                             String("dsp.Level Meter Input.LUFS Target Type"));
    rig_.levels.targetType.SetValue(1);
    rig_.levels.lufsScale.SetValue(1);
    rig_.levels.displayType.SetValue(5);
    rig_.settings.SetUInt(String(IOPanel::kZoomSetting), 0u);
    panel.OnLayoutLoaded();
    ASSERT_EQ(panel.GetInputMeter()->GetScaleTop(), 20.0f);
    const std::vector<std::string> marks = MarkTexts();
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), "-Inf");
    EXPECT_NE(std::find(marks.begin(), marks.end(), std::string("+6")), marks.end());
    EXPECT_NE(std::find(marks.begin(), marks.end(), std::string("0")), marks.end());
    EXPECT_EQ(std::find(marks.begin(), marks.end(), std::string("+0")), marks.end());
    EXPECT_TRUE(panel.GetLabel("IO panel LUFS text")->IsVisible()) << "a loudness display shows LUFS";
    EXPECT_FALSE(panel.GetLabel("IO panel RMS text")->IsVisible());
}

TEST_F(IOPanelTest, WithoutALoudnessScaleParameterOneEmptyMarkStands)
{
    IOPanel& panel = *rig_.Build(1, false);
    ASSERT_EQ(panel.GetScaleMarks().size(), 1u);
    EXPECT_EQ(panel.GetScaleMarks()[0]->GetName(), String("Scale Mark 0"));
    EXPECT_TRUE(panel.GetScaleMarks()[0]->GetText().IsEmpty());
}

TEST_F(IOPanelTest, MeterRequestsReachTheOwnerByKind)
{
    IOPanel& panel = Panel();
    std::vector<std::tuple<unsigned int, unsigned int, unsigned int, bool>> events;
    panel.meterEvent.Connect(tracker_, [&](unsigned int kind, unsigned int row, unsigned int channel, bool flag) {
        events.emplace_back(kind, row, channel, flag);
    });
    IOLevelMeter* in = panel.GetInputMeter();
    IOLevelMeter* out = panel.GetOutputMeter();
    in->GetResetChannelSignal().Emit(0u, 1u, false);
    in->GetResetAllSignal().Emit(true);
    in->GetClearClipSignal().Emit(0u, 1u);
    out->GetResetChannelSignal().Emit(1u, 0u, true);
    out->GetResetAllSignal().Emit(false);
    out->GetClearClipSignal().Emit(1u, 1u);
    const std::vector<std::tuple<unsigned int, unsigned int, unsigned int, bool>> expected = {
        {0, 0, 1, false}, {1, 0, 0, true}, {2, 0, 1, true}, {3, 1, 0, true}, {4, 0, 0, false}, {5, 1, 1, true}};
    EXPECT_EQ(events, expected);
}

TEST_F(IOPanelTest, LayoutKeepsMeterWidthsAndSitsTheSlidersOnTheMargin)
{
    IOPanel& panel = Panel();
    const int32_t inWidth = panel.GetInputMeter()->GetWidth();
    const int32_t outWidth = panel.GetOutputMeter()->GetWidth();
    for (const int32_t height : {400, 520, 331}) {
        SCOPED_TRACE(height);
        panel.SetBounds(100, 0, 211, height);
        EXPECT_EQ(panel.GetInputMeter()->GetWidth(), inWidth);
        EXPECT_EQ(panel.GetOutputMeter()->GetWidth(), outWidth);
        EXPECT_EQ(panel.GetInputMeter()->GetHeight(), height - 230);
        for (unsigned int i = 0; i < 4; ++i) {
            EXPECT_EQ(panel.GetSlider(i)->GetBounds().y2, height - 183);
        }
        EXPECT_EQ(panel.GetGainReadout(0)->GetBounds().y1, rig_.root->GetHeight() - 175);
    }
    panel.SetMargins({159, 207, 65, -6});
    panel.SetBounds(100, 0, 211, 550);
    EXPECT_EQ(panel.GetSlider(0)->GetBounds().y2, 550 - 159);
    EXPECT_EQ(panel.GetInputMeter()->GetHeight(), 550 - 207);
}

TEST_F(IOPanelTest, TheClipAreasLieOverTheClipLights)
{
    IOPanel& panel = Panel();
    for (unsigned int i = 0; i < 4; ++i) {
        const Rect meter = (i < 2 ? panel.GetInputMeter() : panel.GetOutputMeter())->GetBounds();
        const Rect area = panel.GetClipArea(i)->GetBounds();
        EXPECT_EQ(area.x1, meter.x1 - 3);
        EXPECT_EQ(area.y1, meter.y1 - 3);
        EXPECT_EQ(area.Width(), meter.Width() + 6);
        EXPECT_EQ(area.Height(), 10);
    }
}

TEST_F(IOPanelTest, ARightPressOffersTheOptions)
{
    IOPanel& panel = Panel();
    EXPECT_FALSE(panel.OnRightDown(Point(5, 5), 0)) << "no menu without the shared one";
    auto* menu = new Menu(&rig_.frame, nullptr, "Shared Context Menu");
    rig_.frame.SetSharedContextMenu(menu);
    EXPECT_TRUE(panel.OnRightDown(Point(5, 5), 0));
    ASSERT_EQ(menu->GetItems().size(), 1u);
    EXPECT_TRUE(menu->IsVisible());
    menu->GetItems()[0].chosen->Emit();
    EXPECT_EQ(rig_.optionsCalls, 1);
    EXPECT_TRUE(panel.OnRightDown(Point(5, 5), 0));
    EXPECT_EQ(menu->GetItems().size(), 1u) << "cleared before it is filled";
}

TEST_F(IOPanelTest, PropertiesHaveTheirDefaultsAndTheirEffects)
{
    IOPanel& panel = Panel();
    EXPECT_EQ(panel.GetTypedProperty<IOPanel::IOPanelFontSize_>("Scale Mark Font"), IOPanel::NormalBold);
    ASSERT_FALSE(panel.GetScaleMarks().empty());
    EXPECT_EQ(panel.GetScaleMarks()[0]->GetFont(), rig_.canvas.GetFont(10));
    EXPECT_TRUE(panel.GetScaleMarks()[0]->GetCells().size() != 18 ||
                panel.GetScaleMarks()[0]->GetCells() != IOPanelGlyphText::StripCells(0));

    panel.SetTypedProperty("Scale Mark Font", IOPanel::Small);
    EXPECT_EQ(panel.GetScaleMarks()[0]->GetFont(), rig_.canvas.GetFont(1));
    EXPECT_EQ(panel.GetScaleMarks()[0]->GetCells(), IOPanelGlyphText::StripCells(IOPanelGlyphText::kSmall));

    const struct {
        unsigned int value;
        uint8_t alpha;
    } alphas[] = {{255, 255}, {300, 44}, {0, 0}};
    for (const auto& a : alphas) {
        panel.SetUIntProperty("Peak/RMS/LUFS Text Alpha", a.value);
        for (const char* name : {"IO panel Peak text", "IO panel RMS text", "IO panel LUFS text"}) {
            EXPECT_EQ(panel.GetLabel(name)->GetOwnAlpha(), a.alpha) << name << " " << a.value;
        }
    }

    panel.SetBoolProperty("Show MidSide Button", true);
    EXPECT_TRUE(panel.GetMidSideButton()->IsVisible());
    panel.SetBoolProperty("Show MidSide Button", false);
    EXPECT_FALSE(panel.GetMidSideButton()->IsVisible());

    panel.SetBoolProperty("Draw Scanlines", false);
    EXPECT_FALSE(panel.DrawsScanlines());
}

TEST_F(IOPanelTest, ThePanelFontTypeReadsItsNamesWithoutRegardToCase)
{
    Panel();
    Util::PropertySerializer& registry = rig_.canvas.GetPropertyTypeRegistry();
    const auto* type = registry.FindType(IOPanel::kFontTypeName);
    ASSERT_NE(type, nullptr);
    const struct {
        const char* text;
        std::optional<IOPanel::IOPanelFontSize_> value;
    } cases[] = {{"normal bold", IOPanel::NormalBold}, {"Small", IOPanel::Small}, {"SMALLER", IOPanel::Smaller},
                 {"Normal", IOPanel::Normal}, {"Bold", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = type->deserializer(c.text, boost::any());
        ASSERT_EQ(result.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(boost::any_cast<IOPanel::IOPanelFontSize_>(result->value), *c.value);
        }
    }
}

TEST_F(IOPanelTest, ReboundKeyPathsMoveTheReadoutToTheNewParameter)
{
    IOPanel& panel = Panel();
    Controller::FloatParamMemory other{-7.0f, {-144.0f, 10.0f}};
    rig_.gains.gainIn.SetValueForKey("Other Left", boost::any(static_cast<Controller::KVCObject*>(&other)));
    panel.SetStringProperty("Gain Input Left Controller", String("dsp.Gain Input.Other Left"));
    other.SetValue(-8.0f);
    EXPECT_EQ(Readout(0), "-8.0");
    rig_.gains.inLeft.SetValue(-2.0f);
    EXPECT_EQ(Readout(0), "-8.0") << "the first parameter is no longer shown";
    panel.SetStringProperty("Gain Input Left Controller", String("dsp.Gain Input.Nothing"));
    other.SetValue(-9.0f);
    // The connection stays, but the channel's gains no longer resolve: the readout keeps its text.
    EXPECT_EQ(Readout(0), "-8.0");
}

TEST_F(IOPanelTest, ANewReadoutColourKeepsTheReadoutsWhereTheyWere)
{
    IOPanel& panel = Panel();
    panel.GetGainReadout(2)->SetBounds(77, 33, 25, panel.GetGainReadout(2)->GetHeight());
    rig_.gains.outLeft.SetValue(-1.5f);
    panel.SetUIntProperty("Gain Readout Color", 0xFF102030u);
    EXPECT_EQ(panel.GetGainReadout(2)->GetBounds().x1, 77);
    EXPECT_EQ(panel.GetGainReadout(2)->GetBounds().y1, 33);
    EXPECT_EQ(panel.GetGainReadout(2)->GetColours(), std::vector<uint32_t>{0xFF102030u});
    EXPECT_EQ(Readout(2), "-1.5");
    EXPECT_NE(panel.GetClipArea(0), nullptr);
}

}  // namespace
}  // namespace UI
