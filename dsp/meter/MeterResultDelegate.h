#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Signal.h"
#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/meter/MeterResult.h"

// How measurements leave the processing thread. A meter element owns one MeterResultDelegate<R>
// per result stream. While the stream has subscribers it owns a pool of R (made once, at the first
// subscription) and keeps one shuttle command circulating through the element's mailbox: under the
// element host's lock the shuttle returns the results delivered last time to the free list and
// takes the filled ones; back on the UI thread, outside the lock, it hands them to the subscribers.
// The processing thread takes a free result (AcquireResult), fills it and appends it to the filled
// list (SubmitResult): no allocation, no lock of its own, no subscriber code.
//
// Every (re)start first takes all results off the processing side in a locked step (the stream
// stops flowing and the element drops any result it holds across blocks), then runs the set-up
// function over the pool on the UI thread, and only then lets the stream flow again: the set-up
// function and the processing thread never meet on one result.

namespace DSP {
namespace Meter {

template <class R>
class MeterDataShuttle;
template <class R>
class MeterResultDelegate;

// Where SubmitResult stamps a result within the current block.
struct ResultTiming {
    uint32_t frameOffset = 0;
    bool useOffset = false;
};

// What a subscription sees of any stream, whatever its result type.
class MeterResultDelegateBase : public Controller::KVCObject {
public:
    ~MeterResultDelegateBase() override;

    // [ui-thread] Counted; the stream runs from the first subscription to the last unsubscription.
    // Normally only through MeterSubscriberSentry.
    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;

    // [ui-thread] Each delivered batch as base pointers, right after the typed results signal.
    Signal<const std::vector<ResultBase*>&>& GetBaseResultsSignal() { return baseResults_; }
    // [ui-thread] Emitted first when the delegate goes.
    Signal<>& GetDestroyedSignal() { return destroyed_; }

protected:
    Signal<const std::vector<ResultBase*>&> baseResults_;
    Signal<> destroyed_;
};

// A stream of results of type R, as its subscribers know it.
template <class R>
class MeterResultProvider : public MeterResultDelegateBase {
public:
    // [ui-thread] Each delivered batch, in submission order. The first argument tags the source:
    // it holds the stream's MeterDSPHolder*. Results are lent for the emission only: copy what is
    // needed, keep no pointer.
    Signal<boost::any*, const std::vector<R*>&>& GetResultsSignal() { return results_; }
    // [ui-thread] The owner changed the result interval; subscribers re-read it.
    Signal<>& GetSettingsSignal() { return settings_; }

    virtual String GetName() const = 0;
    virtual int GetChannelConfig() const = 0;
    // The element's rate, truncated to whole hertz.
    virtual float GetSampleRate() const = 0;
    virtual uint32_t GetResultInterval() const = 0;

protected:
    Signal<boost::any*, const std::vector<R*>&> results_;
    Signal<> settings_;
};

// The delegate's way to its element, whatever the element's type.
class MeterDSPHolder : private boost::noncopyable {
public:
    using CommandPoster = boost::function<bool(DSPCommand*)>;

    explicit MeterDSPHolder(String name) : name_(std::move(name)) {}
    virtual ~MeterDSPHolder();

    virtual String GetElementName() const = 0;
    virtual ElementHost* GetHost() const = 0;
    virtual bool IsActive(bool mode) = 0;
    // [ui-thread] Takes ownership; false when the command could not be queued (it is gone then).
    virtual bool PostCommand(DSPCommand* command) = 0;
    // [ui-thread] Commands go through the poster instead of the element's mailbox; empty resets.
    virtual void SetCommandPoster(CommandPoster poster) = 0;
    virtual uint32_t GetSampleRate() const = 0;
    virtual unsigned GetChannelCount() const = 0;
    virtual int GetChannelConfig() const = 0;
    // Frames added to every time stamp of the stream.
    virtual uint32_t GetResultOffset() const = 0;
    // Holds the element as E*.
    virtual boost::any GetElement() const = 0;

    // The stream's name.
    const String& GetName() const { return name_; }

private:
    String name_;
};

template <class E>
class MeterDSPHolderImpl final : public MeterDSPHolder {
public:
    MeterDSPHolderImpl(String name, E* element) : MeterDSPHolder(std::move(name)), element_(element) {}

    String GetElementName() const override { return element_->GetName(); }
    ElementHost* GetHost() const override { return element_->GetHost(); }
    bool IsActive(bool mode) override { return element_->IsActive(mode ? 1 : 0); }
    bool PostCommand(DSPCommand* command) override
    {
        return poster_ ? poster_(command) : element_->PostCommand(command);
    }
    void SetCommandPoster(CommandPoster poster) override { poster_ = std::move(poster); }
    uint32_t GetSampleRate() const override { return static_cast<uint32_t>(element_->GetSampleRate()); }
    unsigned GetChannelCount() const override { return element_->GetNumChannels(); }
    int GetChannelConfig() const override { return element_->GetChannelConfig(); }
    uint32_t GetResultOffset() const override
    {
        // Only elements whose owner places their results elsewhere in time offer one.
        if constexpr (requires(const E& element) { element.GetResultOffset(); })
            return element_->GetResultOffset();
        else
            return 0;
    }
    boost::any GetElement() const override { return boost::any(element_); }

private:
    E* const element_;
    CommandPoster poster_;
};

// The element-side lists of one stream's pool. Between two issues of the pool every result is in
// exactly one place: the free list, the processing thread's hands (between AcquireResult and
// SubmitResult, or held across blocks by the element), the filled list, or a shuttle's carried
// list. Both lists have room for the whole pool, so nothing on the processing side grows them.
// The lists and the flowing flag are touched only under the element host's lock; the results
// themselves on the UI side only while the stream does not flow.
template <class R>
class MeterResultManager : public std::enable_shared_from_this<MeterResultManager<R>> {
public:
    using SetupFunction = boost::function<void(R*)>;

    // Re-issues the whole pool as free, taking it off the processing side first.
    class SetupResultsCommand final : public DSPCommand {
    public:
        // [ui-thread]
        explicit SetupResultsCommand(std::shared_ptr<MeterResultManager> manager) : manager_(std::move(manager)) {}
        // [any-thread, under the processing lock] Never allocates.
        bool ExecuteLocked() override
        {
            manager_->TakeBack();
            return false;
        }

    private:
        // Shared, so that a command still queued keeps the pool alive after the delegate went.
        std::shared_ptr<MeterResultManager> manager_;
    };

    MeterResultManager(MeterDSPHolder* holder, SetupFunction setup) : holder_(holder), setup_(std::move(setup)) {}
    MeterResultManager(const MeterResultManager&) = delete;
    MeterResultManager& operator=(const MeterResultManager&) = delete;

    // [ui-thread, before the stream first flows] Makes the pool of `count` results (0 allowed)
    // and the lists' room; once.
    void MakePool(uint32_t count)
    {
        pool_ = std::make_unique<R[]>(count);
        poolCount_ = count;
        poolMade_ = true;
        free_.reserve(count);
        filled_.reserve(count);
    }
    bool HasPool() const { return poolMade_; }
    uint32_t GetPoolCount() const { return poolCount_; }
    R* GetPool() { return pool_.get(); }

    // [ui-thread, while the stream does not flow] Runs the set-up function over every result.
    void RunSetup()
    {
        for (uint32_t i = 0; i < poolCount_; ++i) {
            if (setup_)
                setup_(&pool_[i]);
            pool_[i].source = holder_;
        }
    }

    // [ui-thread] Posts a SetupResultsCommand. False when the mailbox refused it.
    bool SendSetup() { return holder_->PostCommand(new SetupResultsCommand(this->shared_from_this())); }

    // [processing-thread, or under the processing lock] Stops the flow, lets the element drop
    // what it holds across blocks, and puts the whole pool back into the free list, in index
    // order. Never allocates.
    void TakeBack()
    {
        flowing_ = false;
        if (takeBackHook_)
            takeBackHook_();
        free_.clear();
        filled_.clear();
        for (uint32_t i = 0; i < poolCount_; ++i)
            free_.push_back(&pool_[i]);
    }

    // [ui-thread, while nothing processes] Run by TakeBack under the lock.
    void SetTakeBackHook(boost::function<void()> hook) { takeBackHook_ = std::move(hook); }

    // [processing-thread, or under the processing lock]
    bool IsFlowing() const { return flowing_; }
    void SetFlowing() { flowing_ = true; }
    // The last free result, its flags cleared; null when none is free.
    R* TakeFree()
    {
        if (free_.empty())
            return nullptr;
        R* const result = free_.back();
        free_.pop_back();
        result->timeSet = false;
        result->channelSet = false;
        return result;
    }
    void AddFilled(R* result)
    {
        // The room is the whole pool; a result that finds none was not handed out by this issue.
        if (filled_.size() < filled_.capacity())
            filled_.push_back(result);
    }
    // The shuttle's exchange: `carried` joins the free list, the filled list becomes `carried`.
    void Exchange(std::vector<R*>& carried)
    {
        for (R* result : carried) {
            if (free_.size() < free_.capacity())
                free_.push_back(result);
        }
        carried.clear();
        carried.insert(carried.end(), filled_.begin(), filled_.end());
        filled_.clear();
    }

    const std::vector<R*>& GetFreeResults() const { return free_; }
    const std::vector<R*>& GetFilledResults() const { return filled_; }

private:
    MeterDSPHolder* const holder_;
    const SetupFunction setup_;
    uint32_t poolCount_ = 0;
    bool poolMade_ = false;
    std::vector<R*> free_;
    std::vector<R*> filled_;
    std::unique_ptr<R[]> pool_;
    bool flowing_ = false;
    boost::function<void()> takeBackHook_;
};

// The command that carries one stream's results between the element and the UI thread for as long
// as the stream runs. Its first trip takes the pool back (locked step) and sets it up (UI step);
// every later trip exchanges lists (locked step) and delivers (UI step, outside the lock). The
// mailbox queues it again only after its UI step has returned, so the carried list never changes
// while subscribers read it.
template <class R>
class MeterDataShuttle final : public DSPCommand {
public:
    // [ui-thread] The carried list gets room for the whole pool.
    MeterDataShuttle(MeterResultDelegate<R>* delegate, std::shared_ptr<MeterResultManager<R>> manager)
        : delegate_(delegate), manager_(std::move(manager))
    {
        carried_.reserve(manager_->GetPoolCount());
    }

    // [any-thread, under the processing lock] Never allocates.
    bool ExecuteLocked() override
    {
        if (IsStopped())
            return false;
        switch (trip_) {
        case Trip::kTakeBack:
            manager_->TakeBack();
            trip_ = Trip::kSetUp;
            break;
        case Trip::kSetUp:
            break;
        case Trip::kCarry:
            manager_->SetFlowing();
            manager_->Exchange(carried_);
            break;
        }
        return true;
    }
    // [ui-thread, outside the processing lock]
    bool Execute() override
    {
        if (IsStopped())
            return false;
        if (trip_ == Trip::kSetUp) {
            manager_->RunSetup();
            trip_ = Trip::kCarry;
        } else if (trip_ == Trip::kCarry && !carried_.empty()) {
            delegate_->DeliverResults(this, carried_);
        }
        return true;
    }

    // [ui-thread] The run is over: neither step touches anything again, and the mailbox deletes the
    // command at its next step. What it carries is never delivered.
    void Stop() { stopped_.store(true, std::memory_order_release); }
    bool IsStopped() const { return stopped_.load(std::memory_order_acquire); }

    const std::vector<R*>& GetCarriedResults() const { return carried_; }

private:
    enum class Trip { kTakeBack, kSetUp, kCarry };

    MeterResultDelegate<R>* const delegate_;
    const std::shared_ptr<MeterResultManager<R>> manager_;
    std::vector<R*> carried_;
    Trip trip_ = Trip::kTakeBack;
    // Set on the UI thread while the processing thread may be inside ExecuteLocked.
    std::atomic<bool> stopped_{false};
};

// One result stream of one meter element.
template <class R>
class MeterResultDelegate : public MeterResultProvider<R> {
public:
    using SetupFunction = boost::function<void(R*)>;

    // Pool sizes: about this many bytes per stream, and never more than kMaxPoolResults results.
    static constexpr uint32_t kPoolBytes = 512000;
    static constexpr uint32_t kMaxPoolResults = 4096;

    // [ui-thread, while the element is built] Publishes itself in the element under its name.
    template <class E>
    MeterResultDelegate(E* element, String name, SetupFunction setup = SetupFunction())
        : setup_(setup), holder_(std::make_unique<MeterDSPHolderImpl<E>>(name, element)), name_(std::move(name)),
          sourceTag_(static_cast<MeterDSPHolder*>(holder_.get()))
    {
        if (auto* dispatcher = dynamic_cast<ElementDispatcher*>(element))
            dispatcher->AddMeterResultProvider<R>(this);
        manager_ = std::make_shared<MeterResultManager<R>>(holder_.get(), std::move(setup));
    }
    // [ui-thread, while nothing processes]
    ~MeterResultDelegate() override
    {
        this->destroyed_.Emit();
        StopShuttle();
    }
    MeterResultDelegate(const MeterResultDelegate&) = delete;
    MeterResultDelegate& operator=(const MeterResultDelegate&) = delete;

    void Subscribe() override
    {
        if (subscribers_.fetch_add(1) == 0 && subscribedStreams_ != nullptr)
            subscribedStreams_->fetch_add(1);
        if (shuttle_ == nullptr)
            StartResults();
    }
    void Unsubscribe() override
    {
        const int before = subscribers_.fetch_sub(1);
        if (before <= 0) {
            // More unsubscriptions than subscriptions: the count stays at 0.
            subscribers_.fetch_add(1);
            return;
        }
        if (before != 1)
            return;
        if (subscribedStreams_ != nullptr)
            subscribedStreams_->fetch_sub(1);
        StopShuttle();
        manager_->SendSetup();
    }

    String GetName() const override { return name_; }
    int GetChannelConfig() const override { return holder_->GetChannelConfig(); }
    float GetSampleRate() const override { return static_cast<float>(holder_->GetSampleRate()); }
    uint32_t GetResultInterval() const override { return resultInterval_; }

    // [ui-thread] min(kPoolBytes / size, kMaxPoolResults) for the size of one set-up result.
    virtual uint32_t ResultPoolSize()
    {
        const auto probe = std::make_unique<R>();
        if (setup_)
            setup_(probe.get());
        probe->source = holder_.get();
        const uint32_t size = probe->GetSize();
        return size == 0 ? kMaxPoolResults : std::min(kPoolBytes / size, kMaxPoolResults);
    }
    // [ui-thread] After the pool was made.
    virtual void OnResultsAllocated(R*, uint32_t) {}
    // [ui-thread, outside the processing lock] From the shuttle only. An inactive element shows
    // nothing; the batch goes back to the free list at the next trip either way.
    virtual void DeliverResults(MeterDataShuttle<R>*, const std::vector<R*>& batch)
    {
        if (!holder_->IsActive(true))
            return;
        this->results_.Emit(&sourceTag_, batch);
        const std::vector<ResultBase*> base(batch.begin(), batch.end());
        this->baseResults_.Emit(base);
    }
    // [ui-thread]
    virtual void PostShuttle()
    {
        if (shuttle_ != nullptr && !holder_->PostCommand(shuttle_))
            shuttle_ = nullptr;
    }

    // [processing-thread] A free result to fill, or null: nobody subscribes, the stream does not
    // flow yet, it is disabled, this is not the Nth call of the result interval, or the pool is
    // exhausted until the next trip (the measurement is then dropped). Only calls that pass the
    // first three checks count towards the interval.
    R* AcquireResult()
    {
        if (subscribers_.load(std::memory_order_relaxed) <= 0 || !manager_->IsFlowing() || !enabled_)
            return nullptr;
        ++callCounter_;
        if (resultInterval_ > 1 && callCounter_ % resultInterval_ != 0)
            return nullptr;
        return manager_->TakeFree();
    }
    // [processing-thread] Hands a filled result over, stamping its time (unless the element set
    // it) and the stream's channel tag (when the stream has one and the result none).
    void SubmitResult(R* result, ResultTiming timing = {})
    {
        if (!result->timeSet) {
            result->time = TimeAt(timing.useOffset ? timing.frameOffset : 0);
            result->timeSet = true;
        }
        if (!result->channelSet && channelSet_) {
            result->channel = channelTag_;
            result->channelSet = true;
        }
        manager_->AddFilled(result);
    }

    // [processing-thread] The time SubmitResult stamps on a result `frameOffset` frames into the
    // current block; a negative offset reaches back into earlier blocks.
    uint64_t TimeAt(int64_t frameOffset) const
    {
        return Now() + holder_->GetResultOffset() + static_cast<uint64_t>(frameOffset);
    }

    // ---- the owner's settings, while it builds the element ----
    // A decimation divisor: only every Nth AcquireResult hands out a result. Emit the settings
    // signal after a change.
    void SetResultInterval(uint32_t interval) { resultInterval_ = interval; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetChannelTag(uint32_t channel)
    {
        channelTag_ = channel;
        channelSet_ = true;
    }
    // For an element that holds a result across blocks: the hook drops it. It runs under the
    // processing lock whenever the pool is taken back, before any set-up function runs again.
    void SetTakeBackHook(boost::function<void()> hook) { manager_->SetTakeBackHook(std::move(hook)); }

    // [ui-thread, before the first subscription] A count that several streams of one element
    // share: up when this stream's first subscriber arrives, down when its last one leaves, so that
    // the element asks one number per block whether anyone listens to it.
    void SetSubscribedStreamCount(std::shared_ptr<std::atomic<int>> count) { subscribedStreams_ = std::move(count); }
    // [any-thread]
    int GetSubscriberCount() const { return subscribers_.load(); }
    bool HasSubscribers() const { return GetSubscriberCount() > 0; }

    MeterDSPHolder& GetHolder() { return *holder_; }
    MeterResultManager<R>& GetManager() { return *manager_; }
    // [ui-thread] Null while stopped.
    MeterDataShuttle<R>* GetShuttle() const { return shuttle_; }

private:
    // [ui-thread]
    void StartResults()
    {
        if (!manager_->HasPool()) {
            const uint32_t count = ResultPoolSize();
            manager_->MakePool(count);
            OnResultsAllocated(manager_->GetPool(), count);
        }
        shuttle_ = new MeterDataShuttle<R>(this, manager_);
        PostShuttle();
    }
    void StopShuttle()
    {
        if (shuttle_ != nullptr)
            std::exchange(shuttle_, nullptr)->Stop();
    }
    // [processing-thread] The block's position: the transport's when the host gives a non-zero
    // one, otherwise the host's running sample count (which already counts the sub-block offset).
    uint64_t Now() const
    {
        ElementHost* const host = holder_->GetHost();
        const std::optional<int64_t> transport = host->GetSamplePosition();
        if (transport && *transport != 0)
            return static_cast<uint64_t>(*transport) + host->GetSubBlockOffset();
        return host->GetSampleTime();
    }

    std::shared_ptr<MeterResultManager<R>> manager_;
    // Owned by the element's mailbox while it circulates.
    MeterDataShuttle<R>* shuttle_ = nullptr;
    const SetupFunction setup_;
    const std::unique_ptr<MeterDSPHolder> holder_;
    const String name_;
    // Changed on the UI thread while the processing thread reads it.
    std::atomic<int> subscribers_{0};
    std::shared_ptr<std::atomic<int>> subscribedStreams_;
    uint32_t channelTag_ = 0;
    bool channelSet_ = false;
    uint32_t resultInterval_ = 1;
    uint32_t callCounter_ = 0;
    bool enabled_ = true;
    boost::any sourceTag_;
};

}  // namespace Meter
}  // namespace DSP
