#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "controller/Signal.h"
#include "controller/ValueReporter.h"

namespace Controller::ValueReporter_detail {

// A value reporter whose value is a function of another reporter's value: computed when it is made
// and again on every change the source reports, announced only when the result differs. The source
// is neither owned nor kept alive; once it is destroyed this reporter keeps its last result.
// Runs on the thread that emits the source's signal (the UI thread); no lock.
template <class F, class Source>
class AppliedFunctionValueReporter
    : public ValueReporter<
          std::invoke_result_t<F&, std::remove_cvref_t<decltype(std::declval<const Source&>().GetValue())>>> {
    using SourceValue = std::remove_cvref_t<decltype(std::declval<const Source&>().GetValue())>;

public:
    using Result = std::invoke_result_t<F&, SourceValue>;

    // [ui-thread]
    AppliedFunctionValueReporter(F function, Source& source)
        : ValueReporter<Result>("ValueReporter"), function_(std::move(function)), result_(function_(source.GetValue())),
          alive_(std::make_shared<bool>(true))
    {
        source.GetDestroyedSignal().Connect(*this, [this] { sourceAlive_ = false; });
        // The argument is not used: the source's current value is what counts, also when the
        // signal carries a stale one.
        source.GetSignal().Connect(*this, [this, &source](SourceValue&) { OnSourceChanged(source); });
    }
    ~AppliedFunctionValueReporter() override { *alive_ = false; }

    Signal<Result&>& GetSignal() override { return valueChanged_; }
    Result GetValue() const override { return result_; }

    bool IsSourceAlive() const { return sourceAlive_; }

private:
    void OnSourceChanged(Source& source)
    {
        if (!sourceAlive_)
            return;
        // The function may end this reporter's life (a change handler that rebinds the property);
        // then nothing of it may be touched afterwards.
        const std::shared_ptr<bool> alive = alive_;
        Result next = function_(source.GetValue());
        if (!*alive || next == result_)
            return;
        result_ = std::move(next);
        valueChanged_.Emit(result_);
    }

    F function_;
    Result result_;
    Signal<Result&> valueChanged_;
    bool sourceAlive_ = true;
    std::shared_ptr<bool> alive_;
};

}  // namespace Controller::ValueReporter_detail
