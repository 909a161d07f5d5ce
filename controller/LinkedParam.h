#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "controller/Object.h"
#include "controller/ParamTypes.h"

// A storage that owns no value: it reads its target parameter and hands every write to a function.
template <typename T, typename P>
class LinkedParamStorage : public Controller::ParamStorage<T> {
public:
    LinkedParamStorage(P* target, boost::function<void(T)> set) : target_(target), set_(std::move(set)) {}

    // [ui-thread] Emits nothing: the proxy reports changes through its target's signal.
    void Set(T value) override { set_(value); }
    T Get() const override { return target_->GetValue(); }

private:
    P* target_;
    boost::function<void(T)> set_;
};

namespace LinkedParam_detail {

// The unit answers exist only on float parameters; both kinds are built on (storage, target).
template <typename P>
class TargetAnswers : public P {
public:
    TargetAnswers(std::unique_ptr<Controller::ParamStorage<bool>> storage, P*) : P(std::move(storage)) {}
};

template <>
class TargetAnswers<Controller::FloatParam> : public Controller::FloatParam {
public:
    TargetAnswers(std::unique_ptr<Controller::ParamStorage<float>> storage, Controller::FloatParam* target)
        : FloatParam(std::move(storage)), target_(target)
    {
    }
    String GetUnits() const override { return target_->GetUnits(); }
    bool MinimumIsMinusInfinity() const override { return target_->MinimumIsMinusInfinity(); }

private:
    Controller::FloatParam* target_;
};

}  // namespace LinkedParam_detail

// A proxy of a float or bool parameter: reads, range, default, units and binding come from the
// target; writes and gesture hooks go to the functions it was given (a link controller's).
template <typename P>
class LinkedParam : public LinkedParam_detail::TargetAnswers<P> {
public:
    using T = decltype(std::declval<const P&>().GetValue());

    // [ui-thread] Takes the target's current default (and, for floats, its range) as its own;
    // later changes of those on the target are not copied, but the getters always ask the target.
    LinkedParam(P* target, boost::function<void(T)> set, boost::function<void()> beginChange,
                boost::function<void()> endChange)
        : LinkedParam_detail::TargetAnswers<P>(std::make_unique<LinkedParamStorage<T, P>>(target, std::move(set)),
                                               target),
          target_(target), beginChange_(std::move(beginChange)), endChange_(std::move(endChange))
    {
        this->SetDefault(target_->GetDefault());
        if constexpr (std::is_same_v<T, float>)
            this->SetRange(target_->GetRange());
    }

    P* GetTarget() const { return target_; }

    boost::any GetElementBinding() const override { return target_->GetElementBinding(); }
    value_range<T> GetRange() const override { return target_->GetRange(); }
    T GetDefault() const override { return target_->GetDefault(); }

protected:
    void OnBeginChange() override { beginChange_(); }
    void OnEndChange() override { endChange_(); }

private:
    P* target_;
    boost::function<void()> beginChange_;
    boost::function<void()> endChange_;
};

namespace Controller {

// Keeps a group of float or bool parameters at one absolute value while the link switch is on.
// Views bind to the proxies (one per parameter, same order): a write through a proxy sets every
// parameter while the switch is on and only the proxy's own one while it is off; gestures begin
// the same way and all end together. The switch is read at every write and every gesture begin.
// The parameters and the switch must outlive the controller; a proxy that outlives the controller
// reads its parameter but its writes and gestures go nowhere.
template <typename P>
class AbsoluteLinkController : public Object {
public:
    using T = typename LinkedParam<P>::T;

    // [ui-thread]
    AbsoluteLinkController(std::vector<P*> params, BoolParam* linkSwitch)
        : Object("AbsoluteLinkController"), params_(std::move(params)), linkSwitch_(linkSwitch)
    {
        const std::weak_ptr<void> alive = GetTrackableInternals();
        for (std::size_t i = 0; i < params_.size(); ++i) {
            P* const param = params_[i];
            auto proxy = std::make_shared<LinkedParam<P>>(
                param,
                [this, alive, i](T value) {
                    if (!alive.expired())
                        SetLinkedValue(i, value);
                },
                [this, alive, param] {
                    if (!alive.expired())
                        BeginLinkedChange(param);
                },
                [this, alive] {
                    if (!alive.expired())
                        EndLinkedChange();
                });
            LinkedParam<P>* const view = proxy.get();
            param->GetSignal().Connect(*view, [view](T&) {
                T value = view->GetValue();
                view->GetSignal().Emit(value);
            });
            proxies_.push_back(std::move(proxy));
        }
    }

    ~AbsoluteLinkController() override { ReleaseTokens(); }

    // [ui-thread] Proxy i stands for parameter i.
    const std::shared_ptr<LinkedParam<P>>& GetLinkedParam(std::size_t index) const { return proxies_.at(index); }
    std::size_t GetCount() const { return proxies_.size(); }

    // [ui-thread]
    void SetLinkedValue(std::size_t index, T value)
    {
        if (linkSwitch_->GetValue()) {
            for (P* param : params_)
                param->SetValue(value);
        } else {
            params_.at(index)->SetValue(value);
        }
    }

    // [ui-thread] With the switch on, gestures begin on every parameter unless all of them are
    // already changing; with it off, on the given one alone. Tokens pile up until the end.
    void BeginLinkedChange(P* param)
    {
        if (!linkSwitch_->GetValue()) {
            tokens_.push_back(param->BeginChange());
            return;
        }
        bool anyIdle = false;
        for (P* p : params_)
            anyIdle = anyIdle || !p->IsChanging();
        if (!anyIdle)
            return;
        for (P* p : params_)
            tokens_.push_back(p->BeginChange());
    }

    // [ui-thread] Ends every gesture the controller holds, whichever proxy began it.
    void EndLinkedChange() { ReleaseTokens(); }

private:
    void ReleaseTokens()
    {
        // Moved out first: an end hook may begin a new gesture through a proxy.
        std::vector<std::shared_ptr<GrabbedParamHandle<T>>> released = std::move(tokens_);
        tokens_.clear();
        released.clear();
    }

    std::vector<P*> params_;
    BoolParam* linkSwitch_;
    std::vector<std::shared_ptr<LinkedParam<P>>> proxies_;
    std::vector<std::shared_ptr<GrabbedParamHandle<T>>> tokens_;
};

}  // namespace Controller
