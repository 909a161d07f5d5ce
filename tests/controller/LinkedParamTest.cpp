/*
 * Checks how an AbsoluteLinkController ties several parameters together through proxies, one
 * LinkedParam per parameter. A write or gesture entering at one proxy goes to the controller,
 * which reads a bool switch parameter to decide whether the whole group or only that proxy's own
 * parameter is affected. Changes travel back the other way: a target's signal makes its own proxy
 * report. Most tests share one fixture whose parameters write into a single log, so the order of
 * begins, writes and ends across the group can be compared as one list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/LinkedParam.h"

namespace {

using namespace Controller;

using Log = std::vector<std::string>;

// A float parameter over [0, 1] that notes its gesture hooks and changes in a shared log.
class Logged : public FloatParamMemory {
public:
    Logged(std::string name, Log& log, float initial = 0.0f)
        : FloatParamMemory(initial, {0, 1}, "%"), name_(std::move(name)), log_(log)
    {
        // Connected during construction, so this entry is logged ahead of any slot a test adds
        // later. std::to_string gives six decimals, and the first four characters are kept: 0.5
        // becomes "0.500000" and then "0.50".
        GetSignal().Connect(*this,
                            [this](float& v) { log_.push_back(name_ + " = " + std::to_string(v).substr(0, 4)); });
    }

protected:
    void OnBeginChange() override { log_.push_back(name_ + " begin"); }
    void OnEndChange() override { log_.push_back(name_ + " end"); }

private:
    std::string name_;
    Log& log_;
};

// Declaration order matters here. The parameters keep a reference to the log and the controller is
// given the addresses of the parameters and the switch, so each must exist before its user. The
// tracker comes last and is destroyed first, while proxyReports still exists.
struct Group {
    Log log;
    Logged a{"a", log}, b{"b", log}, c{"c", log};
    BoolParamMemory link{true};
    AbsoluteLinkController<FloatParam> controller{{&a, &b, &c}, &link};
    std::vector<int> proxyReports;
    Trackable tracker;

    Group()
    {
        for (int i = 0; i < 3; ++i)
            Proxy(i).GetSignal().Connect(tracker, [this, i](float&) { proxyReports.push_back(i); });
    }
    // The result is dereferenced unchecked, so i must be 0 to 2, the positions in the controller's
    // parameter list.
    LinkedParam<FloatParam>& Proxy(int i) { return *controller.GetLinkedParam(i); }
};

TEST(LinkedParamTest, WriteWithTheSwitchOnSetsEveryParameterInOrder)
{
    Group g;
    g.Proxy(1).SetValue(0.5f);
    for (FloatParam* p : {&g.a, &g.b, &g.c})
        EXPECT_EQ(p->GetValue(), 0.5f);
    // All gestures open before the first write and close after the last one, in list order,
    // although the write came in through the middle proxy.
    EXPECT_EQ(g.log,
              (Log{"a begin", "b begin", "c begin", "a = 0.50", "b = 0.50", "c = 0.50", "a end", "b end", "c end"}));
    EXPECT_EQ(g.proxyReports, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(g.a.IsChanging() || g.b.IsChanging() || g.c.IsChanging());
}

TEST(LinkedParamTest, WriteWithTheSwitchOffSetsOnlyItsOwnParameter)
{
    Group g;
    g.link.SetValue(false);
    g.Proxy(1).SetValue(0.5f);
    EXPECT_EQ(g.a.GetValue(), 0.0f);
    EXPECT_EQ(g.b.GetValue(), 0.5f);
    EXPECT_EQ(g.c.GetValue(), 0.0f);
    EXPECT_EQ(g.log, (Log{"b begin", "b = 0.50", "b end"}));
    EXPECT_EQ(g.proxyReports, (std::vector<int>{1}));
}

TEST(LinkedParamTest, DragBeginsOnAllUnlessAllAreAlreadyChanging)
{
    {
        Group g;
        auto own = g.c.BeginChange();  // c is in a gesture of its own
        g.log.clear();
        auto drag = g.Proxy(0).BeginChange();
        // One idle parameter is enough to begin on all, so c gets a second begin inside its own
        // gesture.
        EXPECT_EQ(g.log, (Log{"a begin", "b begin", "c begin"}));
        drag.reset();
        // The drag's end releases the three tokens the controller holds.
        EXPECT_EQ(g.log, (Log{"a begin", "b begin", "c begin", "a end", "b end", "c end"}));
    }
    {
        Group g;
        auto held = g.Proxy(2).BeginChange();  // the controller now holds three tokens
        auto ownA = g.a.BeginChange();
        auto ownB = g.b.BeginChange();
        auto ownC = g.c.BeginChange();
        g.log.clear();
        // Every parameter is changing: a second drag begins nothing, and its end releases only
        // the tokens held from earlier.
        auto drag = g.Proxy(0).BeginChange();
        EXPECT_TRUE(g.log.empty());
        drag.reset();
        // These ends come from the tokens taken for the first drag, although held itself is still
        // alive.
        EXPECT_EQ(g.log, (Log{"a end", "b end", "c end"}));
    }
}

TEST(LinkedParamTest, SwitchIsReadAtEveryWriteAndGestureBegin)
{
    Group g;
    g.link.SetValue(false);
    g.Proxy(0).SetValue(0.2f);
    g.log.clear();
    g.link.SetValue(true);  // turning the link on aligns nothing
    EXPECT_EQ(g.a.GetValue(), 0.2f);
    EXPECT_EQ(g.b.GetValue(), 0.0f);

    auto drag = g.Proxy(1).BeginChange();
    g.link.SetValue(false);
    g.Proxy(1).SetValue(0.7f);
    EXPECT_EQ(g.a.GetValue(), 0.2f);
    EXPECT_EQ(g.b.GetValue(), 0.7f);
    // The gestures begun while the link was on stay open until the drag ends.
    EXPECT_TRUE(g.a.IsChanging() && g.b.IsChanging() && g.c.IsChanging());
    drag.reset();
    EXPECT_FALSE(g.a.IsChanging() || g.b.IsChanging() || g.c.IsChanging());
}

TEST(LinkedParamTest, DirectChangeIsReportedByItsProxyOnly)
{
    Group g;
    g.c.SetValue(0.9f);
    EXPECT_EQ(g.proxyReports, (std::vector<int>{2}));
    EXPECT_EQ(g.Proxy(2).GetValue(), 0.9f);
    EXPECT_EQ(g.a.GetValue(), 0.0f);
}

TEST(LinkedParamTest, ProxyAnswersFromItsTarget)
{
    Group g;
    g.a.SetRange({0, 0.25f});
    g.a.SetDefault(0.1f);
    LinkedParam<FloatParam>& proxy = g.Proxy(0);
    EXPECT_EQ(proxy.GetRange(), value_range<float>(0, 0.25f));
    EXPECT_EQ(proxy.GetDefault(), 0.1f);
    EXPECT_EQ(proxy.GetUnits(), "%");
    EXPECT_TRUE(proxy.GetElementBinding().empty());

    // The proxy's clamp uses the target's current range; each parameter then clamps on its own.
    g.link.SetValue(false);
    proxy.SetValue(0.9f);
    EXPECT_EQ(g.a.GetValue(), 0.25f);
    g.link.SetValue(true);
    // The second proxy's range is still [0, 1], so 0.9 passes it; a then cuts it to 0.25 while b
    // keeps 0.9.
    g.Proxy(1).SetValue(0.9f);
    EXPECT_EQ(g.a.GetValue(), 0.25f);
    EXPECT_EQ(g.b.GetValue(), 0.9f);
}

TEST(LinkedParamTest, BoolGroupTurnsEverySwitchOn)
{
    BoolParamMemory x(false), y(false);
    BoolParamMemory link(true);
    AbsoluteLinkController<BoolParam> controller({&x, &y}, &link);
    controller.GetLinkedParam(1)->SetValue(true);
    EXPECT_TRUE(x.GetValue());
    EXPECT_TRUE(y.GetValue());
    EXPECT_EQ(controller.GetLinkedParam(0)->GetRange(), value_range<bool>(false, true));
}

TEST(LinkedParamTest, ProxyThatOutlivesItsControllerWritesNowhere)
{
    Log log;
    Logged a("a", log, 0.3f);
    BoolParamMemory link(true);
    std::shared_ptr<LinkedParam<FloatParam>> kept;
    {
        AbsoluteLinkController<FloatParam> controller({&a}, &link);
        // Sharing ownership keeps the proxy alive when the controller goes at the end of this
        // block.
        kept = controller.GetLinkedParam(0);
    }
    log.clear();
    kept->SetValue(0.8f);
    auto drag = kept->BeginChange();
    drag.reset();
    EXPECT_EQ(a.GetValue(), 0.3f);
    // Reading still reaches the target, which is declared before kept and so outlives it.
    EXPECT_EQ(kept->GetValue(), 0.3f);
    EXPECT_TRUE(log.empty());
}

}  // namespace
