/*
 * Checks a module page in a hosted window, then the binding of spectrum settings to a view. The
 * page tests attach the page as root view, which lays out its panes and connects its controls to a
 * history recorder; bypass parameters then show or hide an overlay above everything. The binding
 * tests need no page: they publish parameters in a canvas's key-value tree, bind a view to them,
 * and read the view's properties after each change. Both groups also check what happens when one
 * side disappears first, be it the recorder or the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "controller/SerializedParamsHolder.h"
#include "dsp/spectrum/SpectrumSettings.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexWindow.h"
#include "flex/HasPropertiesBase.h"
#include "flex/Pane.h"
#include "flex/UIControlProperties.h"
#include "tests/support/AllocationCounter.h"
#include "tests/views/shell/ShellHostFixture.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/controls/FreqScale.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/OverlayWindow.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/options/HistoryWindow.h"
#include "ui/platform/LumavaneFallbackImpl.h"
#include "views/shell/EmbeddedView.h"
#include "views/shell/PelluxModuleView.h"

namespace {

using Rect = Brisvel::View::Rect;
using UI::PelluxModuleView;
namespace Spectrum = DSP::SmoothSpectrumCalculatorConstants;

// Opaque, with three different channel values, so a blend that mixes up channels would be noticed.
constexpr uint32_t kRed = 0xFFC83C32u;

class TestPage : public PelluxModuleView {
public:
    using PelluxModuleView::PelluxModuleView;
    int32_t GetModuleType() const override { return 2; }
};

// A recorder that remembers the steps it is asked to record.
class RecordingHistory : public UI::HistoryWindow {
public:
    // Passes no delegate, as nothing is ever captured or restored through this recorder.
    RecordingHistory(UI::Frame* frame, UI::HistoryAdaptor* adaptor)
        : UI::HistoryWindow(frame, String("Recorder"), nullptr, adaptor)
    {
    }
    // Replaces the storing of an entry by noting its name, so the tests see each report in order
    // and would see a doubled one.
    void PushState(const String& name) override { steps.push_back(name.Bytes()); }
    std::vector<std::string> steps;
};

// A flex control that reports a finished interaction through the callback its host installs.
class ReportingControl : public Brisvel::View, public Brisvel::HasUIControlPropertiesBase {
public:
    using Brisvel::View::View;
    // There is room for one callback, so a later one replaces the earlier. A null one turns
    // reporting off.
    void SetInteractionFinishedWithDesc(Brisvel::InteractionFinishedWithDesc callback) override
    {
        callback_ = std::move(callback);
    }
    // Does nothing without a callback, so a test may call it at any time, also after the recorder
    // is gone.
    void Finish(const std::string& text)
    {
        if (callback_)
            callback_(text);
    }

private:
    Brisvel::InteractionFinishedWithDesc callback_;
};

class PelluxModuleViewTest : public ShellTest::FlexHost {
protected:
    // The bypass parameters exist before any test binds the overlay to them. The page starts at
    // 100 x 100, unlike the 300 x 200 host, so the layout test can tell that attaching resized it.
    PelluxModuleViewTest() : FlexHost(300.0f, 200.0f)
    {
        module_.AddBoolParam(String("Bypass"), false);
        global_.AddBoolParam(String("Global Bypass"), false);
        page_ = std::make_shared<TestPage>(Rect{0.0f, 0.0f, 100.0f, 100.0f});
        page_->Setup();
    }
    // The window goes first and gives up its root view, then the fixture drops its own reference.
    // The parameter holders are declared above page_, so they outlive it as well.
    ~PelluxModuleViewTest() override
    {
        window_.reset();
        page_.reset();
    }

    // Presenting is part of attaching: the frames and pixels that the tests read exist once the
    // layout has run.
    void Attach()
    {
        window_->SetRootView(page_);
        Present();
    }
    void Detach()
    {
        window_->SetRootView(nullptr);
        Present();
    }
    // The callers use the result without a check, so the name must have been added to the holder
    // before.
    Controller::BoolParam* Param(Controller::SerializedParamsHolder& holder, const char* name)
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(&holder, String(name));
    }
    // Reads the state of the native-side window behind the pane, which is what the bypass binding
    // switches, and not a flag on the page.
    bool OverlayShown() const { return page_->GetOverlayPane()->GetBackingWindow()->IsVisible(); }

    Controller::SerializedParamsHolder module_{"Stereo Imager"};
    Controller::SerializedParamsHolder global_{"Global"};
    std::shared_ptr<TestPage> page_;
};

TEST_F(PelluxModuleViewTest, ThePanesTakeTheHeaderTheBodyAndTheWholePage)
{
    Attach();
    struct Case {
        const char* what;
        Brisvel::View* view;
        Rect frame;
    };
    // The header takes the top 30 of the 200 and the content the remaining 170, while the overlay
    // covers both, so that a bypassed page is dimmed including its header.
    const Case cases[] = {
        {"header", page_->GetHeaderPane().get(), {0.0f, 0.0f, 300.0f, 30.0f}},
        {"content", page_->GetContentPane().get(), {0.0f, 30.0f, 300.0f, 170.0f}},
        {"overlay", page_->GetOverlayPane().get(), {0.0f, 0.0f, 300.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.view->GetFrame().x, c.frame.x);
        EXPECT_EQ(c.view->GetFrame().y, c.frame.y);
        EXPECT_EQ(c.view->GetFrame().width, c.frame.width);
        EXPECT_EQ(c.view->GetFrame().height, c.frame.height);
    }
    EXPECT_EQ(page_->GetChildren().back(), page_->GetOverlayPane()) << "the overlay is drawn last";
    EXPECT_FALSE(OverlayShown());
}

TEST_F(PelluxModuleViewTest, TheOverlayShowsWhileEitherBypassIsOn)
{
    Attach();
    page_->BindBypassOverlay(&module_, &global_);
    Controller::BoolParam* bypass = Param(module_, "Bypass");
    Controller::BoolParam* globalBypass = Param(global_, "Global Bypass");
    struct Step {
        bool bypass, global, shown;
    };
    // Either switch is enough. Turning one off while the other stays on, as in the fourth step,
    // must leave the overlay visible; it goes when both are off.
    const Step steps[] = {
        {false, false, false}, {true, false, true},   {true, true, true},
        {false, true, true},   {false, false, false}, {false, true, true},
    };
    for (const Step& step : steps) {
        bypass->SetValue(step.bypass);
        globalBypass->SetValue(step.global);
        EXPECT_EQ(OverlayShown(), step.shown) << step.bypass << step.global;
    }
}

// "Dim controls when bypassed" off keeps the overlay away, bypassed or not; on again, a bypassed
// page is dimmed at once.
TEST_F(PelluxModuleViewTest, TheOverlayShowsOnlyWhileBypassedAndTheDimmingSettingIsOn)
{
    // Added before the binding, which looks the setting up. The test above has no such parameter
    // and still gets its overlay, so a missing setting counts as on.
    global_.AddBoolParam(String(PelluxModuleView::kDimmingSetting), true);
    Attach();
    page_->BindBypassOverlay(&module_, &global_);
    Controller::BoolParam* bypass = Param(module_, "Bypass");
    Controller::BoolParam* globalBypass = Param(global_, "Global Bypass");
    Controller::BoolParam* dimming = Param(global_, PelluxModuleView::kDimmingSetting);
    struct Step {
        bool bypass, global, dimming, shown;
    };
    // Shown means (bypass or global) and dimming. The third step switches dimming off during a
    // bypass and the sixth switches it on again, so a change of the setting alone has to update
    // the overlay.
    const Step steps[] = {
        {false, false, true, false}, {true, false, true, true},    {true, false, false, false},
        {true, true, false, false},  {false, true, false, false},  {false, true, true, true},
        {false, false, true, false}, {false, false, false, false}, {true, false, true, true},
    };
    for (const Step& step : steps) {
        bypass->SetValue(step.bypass);
        globalBypass->SetValue(step.global);
        dimming->SetValue(step.dimming);
        EXPECT_EQ(OverlayShown(), step.shown) << step.bypass << step.global << step.dimming;
    }
}

TEST_F(PelluxModuleViewTest, WithoutAModuleBypassTheOverlayNeverShows)
{
    Controller::SerializedParamsHolder plain{"Plain"};
    // The global bypass is already on when the binding is made, so an overlay would appear at once
    // if the module's own parameter were not required.
    Param(global_, "Global Bypass")->SetValue(true);
    page_->BindBypassOverlay(&plain, &global_);
    // A null module is accepted and treated like a holder that has no bypass parameter.
    page_->BindBypassOverlay(nullptr, &global_);
    Attach();
    EXPECT_FALSE(OverlayShown());
    // Switched off and on again, so that a real change is raised and would reveal a listener
    // connected in spite of the missing parameter.
    Param(global_, "Global Bypass")->SetValue(false);
    Param(global_, "Global Bypass")->SetValue(true);
    EXPECT_FALSE(OverlayShown());
}

TEST_F(PelluxModuleViewTest, AttachingAgainKeepsOneOverlayAtItsOrder)
{
    Attach();
    Detach();
    Attach();
    // Attaching twice must not add a second overlay, which would darken the page twice. The test
    // stops here if the count is wrong, as the next line reads the first child.
    ASSERT_EQ(page_->GetOverlayPane()->GetChildren().size(), 1u);
    auto* overlay = dynamic_cast<UI::OverlayWindow*>(page_->GetOverlayPane()->GetChildren()[0]->GetBackingWindow());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->HasOverlayZOrder());
    EXPECT_EQ(overlay->GetOverlayZOrder(), 90.0f);
    EXPECT_EQ(overlay->GetColor(), PelluxModuleView::kOverlayColor);
    // 204 of 255 is 80 percent.
    EXPECT_EQ(overlay->GetOwnAlpha(), 204);
    EXPECT_EQ(page_->GetCanvas(), canvas_.get());
    EXPECT_TRUE(page_->AreHistoryHooksDone());
}

TEST_F(PelluxModuleViewTest, FinishedChangesReachTheRecorderOnceAlsoAfterASecondAttach)
{
    UI::HistoryAdaptorImpl adaptor(nullptr);
    RecordingHistory recorder(Quendle::GetHoldingFrame(*canvas_), &adaptor);
    // The two controls report in different ways, the swatch through its window's undo text signal
    // and the other through the installed callback, and the page has to connect both.
    auto swatch = Quendle::MakeView<ShellTest::SwatchWindow>(*canvas_, String("Swatch"), kRed, 100, 50);
    auto control = std::make_shared<ReportingControl>(Rect{0.0f, 0.0f, 40.0f, 20.0f});
    control->Setup();
    page_->GetContentPane()->InsertChild(swatch);
    page_->GetContentPane()->InsertChild(control);
    // The recorder and the controls are in place before the first attach, because that is when the
    // hooks are made.
    page_->SetHistoryRecorder(&recorder);
    Attach();
    Detach();
    Attach();

    String text("Width 40 %");
    swatch->GetWindow()->GetUndoTextSignal().Emit(text);
    control->Finish("Stereoize On");
    // The swatch's signal can hold several listeners, so a hook added again by the second attach
    // would show up here as a repeated step.
    EXPECT_EQ(recorder.steps, (std::vector<std::string>{"Width 40 %", "Stereoize On"}));
}

// The editor lets its tool windows go before its views: a control that finishes a change after
// the recorder went reports to nothing, and the page no longer names a recorder.
TEST_F(PelluxModuleViewTest, ARecorderDestroyedFirstLeavesNoHookBehind)
{
    UI::HistoryAdaptorImpl adaptor(nullptr);
    // Held by a pointer so that the test can destroy it while the page and its controls live on.
    auto recorder = std::make_unique<RecordingHistory>(Quendle::GetHoldingFrame(*canvas_), &adaptor);
    auto swatch = Quendle::MakeView<ShellTest::SwatchWindow>(*canvas_, String("Swatch"), kRed, 100, 50);
    auto control = std::make_shared<ReportingControl>(Rect{0.0f, 0.0f, 40.0f, 20.0f});
    control->Setup();
    page_->GetContentPane()->InsertChild(swatch);
    page_->GetContentPane()->InsertChild(control);
    page_->SetHistoryRecorder(recorder.get());
    Attach();
    EXPECT_EQ(page_->GetHistoryRecorder(), recorder.get());
    EXPECT_TRUE(page_->AreWindowHooksConnected());
    // Proves that the hook worked, since the silence after the reset would mean nothing otherwise.
    control->Finish("Width : 40 %");
    EXPECT_EQ(recorder->steps, std::vector<std::string>{"Width : 40 %"});

    // The page does not own the recorder, so it has to notice the destruction itself and clear its
    // pointer.
    recorder.reset();
    EXPECT_EQ(page_->GetHistoryRecorder(), nullptr);
    // Nothing is left to compare from here on: the reports pass if they return without reaching
    // the destroyed recorder.
    control->Finish("Width : 10 %");
    String text("Width: 10 %");
    swatch->GetWindow()->GetUndoTextSignal().Emit(text);
    // Attached again, the page has no recorder to connect anything to.
    Detach();
    Attach();
    control->Finish("Width : 20 %");
}

TEST_F(PelluxModuleViewTest, ABypassedPageLiesUnderEightyPercentOfTheOverlayColour)
{
    auto swatch = Quendle::MakeView<ShellTest::SwatchWindow>(*canvas_, String(""), kRed, 300, 170);
    // Lets the swatch fill the content pane, so that the points there lie on a known colour.
    swatch->GetFlex().SetFlexGrow(1.0f);
    page_->GetContentPane()->InsertChild(swatch);
    auto* memory = dynamic_cast<UI::MemoryDrawContext*>(host_->GetDrawContext());
    ASSERT_NE(memory, nullptr);
    UI::Native::LumavaneFallbackImpl overlays(30.0f, *memory, *host_);
    // The frame keeps a plain pointer to this local object, so it has to be taken out again before
    // the test ends.
    frame().GetOverlays().SetOverlayPlatform(&overlays);
    page_->BindBypassOverlay(&module_, &global_);
    Attach();
    overlays.Tick();
    Present();
    // The middle of the content, two opposite corners, a point in the header and one on the right
    // edge: the layer has to reach all of them, the last row and column included.
    const std::pair<int32_t, int32_t> points[] = {{150, 100}, {0, 0}, {299, 199}, {150, 10}, {299, 100}};
    std::vector<uint32_t> plain;
    for (const auto& [x, y] : points)
        plain.push_back(Presented(x, y));
    // Makes sure that the swatch was really drawn before its colour serves as the basis for the
    // blend.
    EXPECT_EQ(plain[0], kRed);

    Param(module_, "Bypass")->SetValue(true);
    Present();
    overlays.Tick();
    Present();
    // Computes one channel under a layer of alpha 204. For red, 0xC8 = 200 under 0x13 = 19 gives
    // 200 + (19 - 200) * 0.8 = 55.2.
    auto blend = [](uint32_t under, int shift) {
        const double below = static_cast<double>((under >> shift) & 0xFF);
        const double over = static_cast<double>((0x13161Au >> shift) & 0xFF);
        return below + (over - below) * 204.0 / 255.0;
    };
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(testing::Message() << points[i].first << ", " << points[i].second);
        const uint32_t shown = Presented(points[i].first, points[i].second);
        // Compares red, green and blue one by one; the tolerance of 1.5 allows for rounding to
        // whole steps.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<double>((shown >> shift) & 0xFF), blend(plain[i], shift), 1.5) << std::hex << shown;
    }
    Write("module-page-bypassed.png");

    // Painting the layer again, as every frame of a bypassed page does, allocates nothing.
    auto* layer = dynamic_cast<UI::OverlayWindow*>(page_->GetOverlayPane()->GetChildren().at(0)->GetBackingWindow());
    ASSERT_NE(layer, nullptr);
    UI::OffscreenMemoryDrawContext dc{"Layer"};
    dc.Resize(UI::Size(layer->GetWidth(), layer->GetHeight()), 1.0f);
    // Painted once before counting, so that whatever is set up on first use does not count as an
    // allocation of the repeated painting.
    layer->PaintOverlay(dc);
    {
        TestSupport::AllocationCounter counter;
        layer->PaintOverlay(dc);
        EXPECT_EQ(counter.Count(), 0u);
    }
    // Must come before overlays goes out of scope, since the frame outlives it.
    frame().GetOverlays().SetOverlayPlatform(nullptr);
}

// A spectrum view with the properties the binding writes and a frequency axis.
class SpectrumView : public Brisvel::View, public Brisvel::HasPropertiesBase, public UI::HasFrequencyAxis {
public:
    // View is the first base, so its backing window already exists when it is handed to the
    // second. The properties are registered under the names and types the binding writes.
    explicit SpectrumView(const Rect& frame) : Brisvel::View(frame), Brisvel::HasPropertiesBase(GetBackingWindow())
    {
        Util::PropertyHolder& holder = GetPropertyHolder();
        holder.AddTypedProperty(String("Spectrum Type"), String("SpectrumType"), Spectrum::SpectrumType::LINEAR);
        holder.AddTypedProperty(String("FFT Window Type"), String("FFTWindow"), Spectrum::FFTWindow::HAMMING);
        holder.AddTypedProperty(String("Pre Spectrum Fill"), String("Color"), Brisvel::Color{});
        holder.AddTypedProperty(String("Post Spectrum Fill"), String("Color"), Brisvel::Color{});
        holder.AddTypedProperty(String("Average Time"), String("AverageWindowSize"),
                                Spectrum::AverageWindowSize::SIZE_REALTIME);
        holder.AddBoolProperty(String("Show Pre Spectrum Peak Hold"), String("Bool"), false);
        holder.AddBoolProperty(String("Show Post Spectrum Peak Hold"), String("Bool"), false);
        // The -1 is a value the binding never writes here, so finding it later proves that nothing
        // was bound.
        holder.AddIntProperty(String("Peak Hold Time"), String("Int"), -1);
        holder.AddTypedProperty(String("FFT Size"), String("FFTSize"), Spectrum::FFTSize::SIZE_512);
    }
    UI::FreqScale* GetFrequencyAxis() override { return &axis; }
    // T has to be the type the property was registered with, because the result is dereferenced
    // without a check.
    template <typename T>
    T Get(const char* name) const
    {
        return *GetPropertyHolder().GetTypedProperty<T>(String(name));
    }

    UI::FreqScale axis{String("Axis"), false};
};

// Gives the texts "0", "1" and so on; their number decides how many values an enum parameter
// accepts.
std::vector<String> Names(int count)
{
    std::vector<String> names;
    for (int i = 0; i < count; ++i)
        names.push_back(String::Number(i));
    return names;
}

// The eight settings as the canvas's key-value coding shows them: "dsp.Spectrum.*" and the
// frequency scale in "Global UI".
class SpectrumBindingTest : public ::testing::Test {
protected:
    static constexpr const char* kEnums[] = {"Spectrum Type", "Spectrum Average Window Size", "Spectrum Peak Hold Time",
                                             "Spectrum Window Type", "Spectrum Window Size"};
    static constexpr const char* kBools[] = {"Spectrum Show Peak Hold", "Spectrum Fill"};

    // Builds the whole tree anew, leaving out the one parameter named. It may be called
    // repeatedly: the old children are removed from the canvas before the new ones are added under
    // the same keys.
    void Publish(const std::string& leaveOut = "")
    {
        spectrumHolder_ = std::make_unique<Controller::SerializedParamsHolder>("Spectrum");
        globalUIHolder_ = std::make_unique<Controller::SerializedParamsHolder>("GlobalState");
        dspMap_ = std::make_unique<Controller::KeyValueCodingMap>();
        Controller::SerializedParamsHolder& spectrum_ = *spectrumHolder_;
        Controller::SerializedParamsHolder& globalUI_ = *globalUIHolder_;
        Controller::KeyValueCodingMap& dsp_ = *dspMap_;
        canvas_.RemoveKeyValueCodingChild(String("dsp"));
        canvas_.RemoveKeyValueCodingChild(String("Global UI"));
        // Ten names are more than the real enums have values, so a test can set a number that the
        // parameter accepts but the enum does not.
        for (const char* name : kEnums)
            if (leaveOut != name)
                spectrum_.AddEnumParam(String(name), 0, Names(10));
        for (const char* name : kBools)
            if (leaveOut != name)
                spectrum_.AddBoolParam(String(name), false);
        if (leaveOut != "FreqScaleType")
            globalUI_.AddEnumParam(String("FreqScaleType"), 2, Names(10));
        // The cast to the base pointer is needed because boost::any remembers the exact type
        // stored. A pointer to the derived class would not be found by a reader that asks for a
        // KeyValueCoding pointer.
        dsp_.SetValueForKey(String("Spectrum"), boost::any(static_cast<Controller::KeyValueCoding*>(&spectrum_)));
        canvas_.AddKeyValueCodingChild(String("dsp"), boost::any(static_cast<Controller::KeyValueCoding*>(&dsp_)));
        canvas_.AddKeyValueCodingChild(String("Global UI"),
                                       boost::any(static_cast<Controller::KeyValueCoding*>(&globalUI_)));
    }
    // Looks the parameter up on every call, because Publish replaces the holders and a kept
    // pointer would dangle.
    Controller::EnumParam* Enum(const char* name)
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(&canvas_,
                                                                                String("dsp.Spectrum.") + name);
    }
    Controller::BoolParam* Bool(const char* name)
    {
        return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(&canvas_,
                                                                                String("dsp.Spectrum.") + name);
    }
    // With pre true the fill and peak hold switches go to the "Pre" properties, otherwise to the
    // "Post" ones. tracker_ is kept by the fixture, so the connections can outlast the view.
    void Bind(bool pre = true) { PelluxModuleView::BindSpectrumSettings(view_, &canvas_, pre, tracker_); }

    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<Controller::SerializedParamsHolder> spectrumHolder_;
    std::unique_ptr<Controller::SerializedParamsHolder> globalUIHolder_;
    std::unique_ptr<Controller::KeyValueCodingMap> dspMap_;
    std::shared_ptr<SpectrumView> view_ = std::make_shared<SpectrumView>(Rect{0.0f, 0.0f, 100.0f, 100.0f});
    std::shared_ptr<Trackable> tracker_ = std::make_shared<Trackable>();
};

TEST_F(SpectrumBindingTest, AnyMissingSettingBindsNothing)
{
    // Five enums, two switches and the frequency scale make the eight settings, each of which is
    // left out once.
    std::vector<std::string> names(std::begin(kEnums), std::end(kEnums));
    names.insert(names.end(), std::begin(kBools), std::end(kBools));
    names.push_back("FreqScaleType");
    for (const std::string& missing : names) {
        SCOPED_TRACE(missing);
        Publish(missing);
        // A fresh view for each round, so that nothing written in an earlier one can hide or
        // imitate a binding.
        view_ = std::make_shared<SpectrumView>(Rect{0.0f, 0.0f, 100.0f, 100.0f});
        Bind();
        EXPECT_EQ(view_->Get<int>("Peak Hold Time"), -1);
        // Compares with a newly made axis and not with a number, so the test holds whatever the
        // default scale type is.
        EXPECT_EQ(view_->axis.GetScaleType(), UI::FreqScale(String(""), false).GetScaleType());
    }
}

TEST_F(SpectrumBindingTest, TheSettingsReachTheViewAndFollowTheirParameters)
{
    Publish();
    Bind();
    // Binding writes the current values at once, before any change: peak hold index 0 stands for
    // 5.
    EXPECT_EQ(view_->Get<int>("Peak Hold Time"), 5);
    EXPECT_EQ(view_->axis.GetScaleType(), 4) << "FreqScaleType 2";
    Enum("Spectrum Type")->SetValue(2);
    EXPECT_EQ(view_->Get<Spectrum::SpectrumType>("Spectrum Type"), Spectrum::SpectrumType::CRITICAL);
    Enum("Spectrum Window Type")->SetValue(4);
    EXPECT_EQ(view_->Get<Spectrum::FFTWindow>("FFT Window Type"), Spectrum::FFTWindow::HANN);
    Enum("Spectrum Average Window Size")->SetValue(5);
    EXPECT_EQ(view_->Get<Spectrum::AverageWindowSize>("Average Time"), Spectrum::AverageWindowSize::SIZE_INFINITE);
    Enum("Spectrum Window Size")->SetValue(3);
    EXPECT_EQ(view_->Get<Spectrum::FFTSize>("FFT Size"), Spectrum::FFTSize::SIZE_4096);
    Bool("Spectrum Show Peak Hold")->SetValue(true);
    EXPECT_TRUE(view_->Get<bool>("Show Pre Spectrum Peak Hold"));
    // The view is bound as pre, so the other switch must stay as it was.
    EXPECT_FALSE(view_->Get<bool>("Show Post Spectrum Peak Hold"));
    Bool("Spectrum Fill")->SetValue(true);
    const Brisvel::Color fill = view_->Get<Brisvel::Color>("Pre Spectrum Fill");
    // The alpha 0x33 is 51 of 255, a fill of 20 percent. Switching the fill off below writes a
    // fully transparent colour instead of removing the property.
    EXPECT_EQ(fill.ToARGB(), 0x33566068u);
    Bool("Spectrum Fill")->SetValue(false);
    EXPECT_EQ(view_->Get<Brisvel::Color>("Pre Spectrum Fill").ToARGB(), 0x00000000u);
}

TEST_F(SpectrumBindingTest, PeakHoldTimesAndScaleTypesComeFromTheirTables)
{
    Publish();
    Bind();
    // Serves both tables below; in the second one, time holds the expected scale type.
    struct Case {
        unsigned int index;
        int time;
    };
    // An index past the table leaves the time as it was.
    const Case times[] = {{0, 5}, {1, 250}, {2, 500}, {3, 1000}, {4, 5000}, {5, 5000}, {9, 5000}, {1, 250}};
    for (const Case& c : times) {
        Enum("Spectrum Peak Hold Time")->SetValue(c.index);
        EXPECT_EQ(view_->Get<int>("Peak Hold Time"), c.time) << c.index;
    }
    // Indices 0 to 3 map to 1, 3, 4 and 5; index 4 and the 9 beyond the table both give 0.
    const Case scales[] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 0}, {9, 0}, {3, 5}};
    int changes = 0;
    Trackable tracker;
    view_->axis.ScaleTypeChanged.Connect(tracker, [&changes] { ++changes; });
    for (const Case& c : scales) {
        Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(&canvas_, String("Global UI.FreqScaleType"))
            ->SetValue(c.index);
        EXPECT_EQ(view_->axis.GetScaleType(), c.time) << c.index;
    }
    // The axis starts at 4, and the seven steps lead to 1, 3, 4, 5, 0, 0 and 5. The repeated 0 is
    // no change and raises no signal, which leaves 6.
    EXPECT_EQ(changes, 6);
}

TEST_F(SpectrumBindingTest, AnEnumValueOutsideItsEnumRaisesItsMessage)
{
    Publish();
    Bind(false);
    struct Case {
        const char* param;
        unsigned int value;
        const char* message;
    };
    // Each value is below 10, so the parameter takes it, but no member of the enum has it. The
    // conversion in the binding then throws.
    const Case cases[] = {
        {"Spectrum Type", 7, "SpectrumType::_from_integral: invalid argument"},
        {"Spectrum Window Type", 5, "FFTWindow::_from_integral: invalid argument"},
        {"Spectrum Average Window Size", 6, "AverageWindowSize::_from_integral: invalid argument"},
        {"Spectrum Window Size", 5, "FFTSize::_from_integral: invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        try {
            // The exception travels from the listener through SetValue to this caller, so code
            // that sets such a parameter has to expect it.
            Enum(c.param)->SetValue(c.value);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The binding still works after the four exceptions, and made with pre false it writes the
    // "Post" fill.
    Bool("Spectrum Fill")->SetValue(true);
    EXPECT_EQ(view_->Get<Brisvel::Color>("Post Spectrum Fill").ToARGB(), 0x33566068u) << "the post properties";
}

TEST_F(SpectrumBindingTest, AGoneViewIsLeftAlone)
{
    Publish();
    Bind();
    view_.reset();
    // 7 is the value that raised an exception in the test above. None may come now, so the
    // listener has to notice that the view is gone before it converts the number.
    Enum("Spectrum Type")->SetValue(7);
    Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(&canvas_, String("Global UI.FreqScaleType"))
        ->SetValue(1);
    SUCCEED();
}

}  // namespace
