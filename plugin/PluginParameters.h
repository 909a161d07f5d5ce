#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "plugin/HostParameters.h"

class Plugin;

// The instance's side of its host parameters: the lists over its transform, made anew with every
// transform and handed to the core's selectors, the bracket around each value selector, and the
// interceptor asked before every host set of the automatable list. It reaches the instance through
// the instance's public operations.
class PluginParameters final : private HostParameters::Instance {
public:
    explicit PluginParameters(Plugin& plugin);
    PluginParameters(const PluginParameters&) = delete;
    PluginParameters& operator=(const PluginParameters&) = delete;

    // [ui-thread] The lists over the instance's current transform (none without one), handed to
    // the core in place of the previous ones.
    void Make();
    // [ui-thread] The core's selectors lose the lists, then the lists go.
    void Clear();
    // Null while the instance has no transform.
    const HostParameters* Get() const { return parameters_.get(); }

    // [ui-thread] See Plugin::SetHostSetInterceptor.
    void SetInterceptor(HostParameters::SetInterceptor interceptor);
    // [any-thread] The calling thread is inside a value selector on thread index 0.
    bool IsParameterCallThread() const { return parameterCallThread_.load() == std::this_thread::get_id(); }

private:
    // ---- HostParameters::Instance ----
    // Around a value selector on thread index 0: element code on this thread then counts as
    // running inside a processing call, so that it changes the processing side at once instead of
    // posting to itself. On the UI thread's index the selector first takes in what the processing
    // side changed (Plugin::SettleProcessingChanges).
    void BeginValueSelector(uint32_t threadIndex) override;
    void EndValueSelector(uint32_t threadIndex) override;
    // A change made on the processing thread reaches the editor's copies at the next idle pass, or
    // at the next read or save on the UI thread; a latency the set changed is reported before the
    // selector answers.
    void AfterHostSet(uint32_t threadIndex, bool changed) override;
    const HostParameters::SetInterceptor& GetSetInterceptor() const override { return interceptor_; }

    Plugin& plugin_;
    // The thread inside a parameter selector on thread index 0; none outside one.
    std::atomic<std::thread::id> parameterCallThread_{};
    HostParameters::SetInterceptor interceptor_;
    // Over the transform: made with it, gone before it.
    std::unique_ptr<HostParameters> parameters_;
};
