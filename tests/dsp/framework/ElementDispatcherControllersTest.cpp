#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "dsp/framework/ElementDispatcherControllers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParamTestElement.h"

namespace {

using namespace Controller;

using FakeHost = DSPTest::TestHost;

DSP::ElementParamInfo GainInfo()
{
    DSP::ElementParamInfo info;
    info.text = "dB";
    info.flag = true;
    return info;
}

const char* const kModeNames[] = {"A", "B", "C"};

// One element with a float, a bool and an enumeration parameter, and their controllers.
struct Fixture {
    FakeHost host;
    float gain = 50.0f;
    bool on = false;
    unsigned int mode = 1;
    DSPTest::ParamTestElement element{&host};
    unsigned int gainIndex = element.AddFloat("Gain", &gain, {0, 100}, 10.0f, GainInfo());
    unsigned int onIndex = element.AddBool("On", &on, true);
    unsigned int modeIndex = element.AddEnum("Mode", &mode, {1, 3}, 2, kModeNames);
    DispatchInfo<float>& gainRecord = element.GetRecord<float>(gainIndex);
    DSP::ElementDispatcherParam<float>& gainParam = Object<DSP::ElementDispatcherParam<float>>("Gain");
    DSP::ElementDispatcherParam<bool>& onParam = Object<DSP::ElementDispatcherParam<bool>>("On");
    DSP::ElementDispatcherParamEnum& modeParam = Object<DSP::ElementDispatcherParamEnum>("Mode");
    std::shared_ptr<ElementDispatcherFloatController> gainController =
        ElementDispatcherFloatController::Create(&gainParam);
    std::shared_ptr<ElementDispatcherBoolController> onController = ElementDispatcherBoolController::Create(&onParam);
    std::shared_ptr<ElementDispatcherEnumController> modeController =
        ElementDispatcherEnumController::Create(&modeParam);
    std::vector<float> gainEmitted;
    Trackable tracker;

    Fixture()
    {
        gainController->GetSignal().Connect(tracker, [this](float& v) { gainEmitted.push_back(v); });
    }

    // The parameter object registered under the name.
    template <typename P>
    P& Object(const char* name)
    {
        P* object = nullptr;
        boost::apply_visitor(
            [&](auto& handle) {
                object = dynamic_cast<P*>(handle.GetImpl());
                if constexpr (std::is_same_v<std::decay_t<decltype(handle)>, DSP::ElementParamEnum>) {
                    if (object == nullptr)
                        object = dynamic_cast<P*>(handle.GetValueNames().get());
                }
            },
            element.GetParams().at(name));
        return *object;
    }
};

TEST(ElementDispatcherControllersTest, SetWithIdleHostClampsPostsAndRunsAtOnce)
{
    Fixture f;
    f.gainController->SetValue(150);
    EXPECT_EQ(f.gainController->GetValue(), 100.0f);
    EXPECT_EQ(f.gain, 100.0f) << "idle host, free lock: the command ran on the calling thread";
    EXPECT_EQ(f.gainEmitted, (std::vector<float>{100}));
    EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"begin Gain", "value Gain", "end Gain"}));
    EXPECT_TRUE(f.host.GetTrackedCommands().empty());
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 0);
}

TEST(ElementDispatcherControllersTest, EqualValueAndNaNReachOnlyTheGestureHooks)
{
    Fixture f;
    for (float value : {50.0f, NAN}) {
        SCOPED_TRACE(value);
        f.host.gestures.clear();
        f.host.busy = true;  // anything posted would stay queued and show up as tracked
        f.gainController->SetValue(value);
        EXPECT_EQ(f.gainController->GetValue(), 50.0f);
        EXPECT_TRUE(f.gainEmitted.empty());
        EXPECT_TRUE(f.host.GetTrackedCommands().empty());
        EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"begin Gain", "end Gain"}));
    }
    // Not even a direct UI-side set of the record lets a NaN through to the processing side.
    EXPECT_FALSE(f.gainRecord.Set(DSP::kUISide, NAN, {0, 1}));
    EXPECT_FALSE(f.gainRecord.Set(DSP::kDSPSide, NAN, {0, 0}));
    EXPECT_EQ(f.gain, 50.0f);
}

TEST(ElementDispatcherControllersTest, BusyHostQueuesForTheProcessingThread)
{
    Fixture f;
    f.host.busy = true;
    {
        auto drag = f.gainController->BeginChange();
        f.gainController->SetValue(20);
        f.gainController->SetValue(30);
    }
    EXPECT_EQ(f.gainController->GetValue(), 30.0f) << "the UI copy is up to date at once";
    EXPECT_EQ(f.gain, 50.0f) << "the DSP copy waits for the next block";
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 2);
    EXPECT_EQ(f.host.GetTrackedCommands().size(), 2u);
    EXPECT_EQ(f.host.gestures, (std::vector<std::string>{"begin Gain", "value Gain", "value Gain", "end Gain"}));

    // The next block, on a real processing thread, applies both without allocating.
    std::size_t allocations = 1;
    std::thread processing([&] {
        Atomic::CriticalSection::ScopedLock lock(f.host.GetProcessingLock());
        TestSupport::AllocationCounter counter;
        f.element.FlushCommands();
        allocations = counter.Count();
    });
    processing.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(f.gain, 30.0f);
    EXPECT_EQ(f.gainRecord.GetPendingUpdates(), 0);

    // The commands are deleted by the UI thread's next drain.
    EXPECT_EQ(f.host.GetTrackedCommands().size(), 2u);
    f.element.DrainCommands();
    EXPECT_TRUE(f.host.GetTrackedCommands().empty());
}

TEST(ElementDispatcherControllersTest, TakenLockDefersToTheNextDrain)
{
    Fixture f;
    std::atomic<bool> locked{false}, release{false};
    std::thread processing([&] {
        Atomic::CriticalSection::ScopedLock lock(f.host.GetProcessingLock());
        locked = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!locked)
        std::this_thread::yield();
    f.onController->SetValue(true);  // must not wait for the lock
    EXPECT_TRUE(f.onController->GetValue());
    EXPECT_FALSE(f.on);
    release = true;
    processing.join();

    f.element.DrainCommands();
    EXPECT_TRUE(f.on);
    EXPECT_TRUE(f.host.GetTrackedCommands().empty());
}

TEST(ElementDispatcherControllersTest, ControllersAnswerFromTheElementParameter)
{
    Fixture f;
    for (const auto& [name, binding] :
         {std::pair<const char*, boost::any>{"Gain", f.gainController->GetElementBinding()},
          {"On", f.onController->GetElementBinding()},
          {"Mode", f.modeController->GetElementBinding()}}) {
        SCOPED_TRACE(name);
        const auto* pair = boost::any_cast<std::pair<DSP::Element*, String>>(&binding);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->first, &f.element);
        EXPECT_EQ(pair->second, name);
    }

    EXPECT_EQ(f.gainController->GetRange(), value_range<float>(0, 100));
    EXPECT_EQ(f.modeController->GetRange(), value_range<unsigned int>(1, 3));
    EXPECT_EQ(f.onController->GetRange(), value_range<bool>(false, true));
    EXPECT_EQ(f.gainController->GetUnits(), "dB");
    EXPECT_TRUE(f.gainController->MinimumIsMinusInfinity());
    EXPECT_TRUE(ElementDispatcherBoolController::Create(&f.onParam)->GetElementBinding().type() ==
                typeid(std::pair<DSP::Element*, String>));

    DSP::ElementDispatcherParam<float> plain("Plain", &f.element, f.element.GetTable(), f.gainIndex, {0, 1}, 0, {});
    auto plainController = ElementDispatcherFloatController::Create(&plain);
    EXPECT_TRUE(plainController->GetUnits().IsNull());
    EXPECT_FALSE(plainController->MinimumIsMinusInfinity());
}

TEST(ElementDispatcherControllersTest, DefaultIsTheElementParametersOwn)
{
    Fixture f;
    f.gainController->SetDefault(77);
    EXPECT_EQ(f.gainController->GetDefault(), 10.0f);
    f.gainController->ResetToDefault();
    EXPECT_EQ(f.gain, 10.0f);
    f.modeController->ResetToDefault();
    EXPECT_EQ(f.mode, 2u);
    f.onController->ResetToDefault();
    EXPECT_TRUE(f.on);
}

TEST(ElementDispatcherControllersTest, EnumNamesComeFromTheElementParameter)
{
    Fixture f;
    const std::pair<unsigned int, const char*> cases[] = {{0, nullptr}, {1, "A"}, {3, "C"}, {4, nullptr}};
    for (const auto& [value, name] : cases) {
        SCOPED_TRACE(value);
        const String answer = f.modeController->GetValueName(value);
        EXPECT_EQ(answer.IsNull(), name == nullptr);
        if (name != nullptr) {
            EXPECT_EQ(answer, name);
        }
    }
    DSP::ElementDispatcherParamEnum unnamed("Unnamed", &f.element, f.element.GetTable(), f.modeIndex, {1, 3}, 1, {});
    EXPECT_TRUE(unnamed.GetValueName(2).IsNull());
}

TEST(ElementDispatcherControllersTest, ChangesOfTheUICopyFromElsewhereReachTheViews)
{
    Fixture f;
    // Host automation on the UI thread: posted and shown, but the host is not told back.
    EXPECT_TRUE(f.gainRecord.Set(DSP::kUISide, 70, {1, 1}));
    EXPECT_EQ(f.gainEmitted, (std::vector<float>{70}));
    EXPECT_EQ(f.gainController->GetValue(), 70.0f);
    EXPECT_TRUE(f.host.gestures.empty());

    // The forwarding ends with the controller.
    f.gainController.reset();
    EXPECT_TRUE(f.gainRecord.Set(DSP::kUISide, 80, {0, 1}));
    EXPECT_EQ(f.gainEmitted, (std::vector<float>{70}));
}

}  // namespace
