#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/MeterSubscriberSentry.h"
#include "ui/core/Window.h"
#include "ui/graphics/AncestorChainWatcher.h"

namespace UI {

// Handed unchanged from a delivery to the window's hooks; deliveries from a provider carry (0,
// false).
struct MeterResultTag {
    uint32_t number = 0;
    bool flag = false;
};

// The mix-in through which a meter window binds result streams of type T: it finds providers by
// key path (the owner's "<name> Result Delegate" properties), subscribes to them, hands each
// delivered batch to the window's hooks and, if asked, keeps copies of the results. A provider
// that goes away is forgotten (its entry becomes null); a provider's settings signal makes every
// subscription anew; with the only-while-shown option the subscriptions live only while the owner
// and all its ancestors are shown.
//
// A meter window derives from UI::Window first and from MeterUI<T> after it. UI thread only: the
// providers deliver there, and nothing here locks.
template <class T>
class MeterUI {
public:
    using Provider = DSP::Meter::MeterResultProvider<T>;
    using Batch = std::vector<T*>;
    using Callback = boost::function<void(Batch&, MeterResultTag)>;

    enum StoreMode : uint32_t { kStoreNone = 0, kStoreLast = 1, kStoreHistory = 2, kStoreCustom = 3 };
    static constexpr uint32_t kDefaultHistoryCapacity = 255;
    static constexpr const char* kPropertySuffix = " Result Delegate";

    // [ui-thread] The initial provider (or null) is subscribed at once. An empty callback gets the
    // matching hook: results -> OnNewResults, custom store -> StoreResultsCustom, batch ->
    // OnMultipleResults, entry -> OnResults.
    MeterUI(Window* owner, Provider* initial, const String& resultName, Callback results = Callback(),
            Callback customStore = Callback(), Callback batch = Callback(), Callback entry = Callback())
        : owner_(owner), results_(std::move(results)), customStore_(std::move(customStore)), batch_(std::move(batch)),
          entry_(std::move(entry)), tracker_(std::make_shared<qx_signal_detail::TrackableInternals>())
    {
        names_[resultName] = initial;
        if (initial != nullptr)
            providers_.push_back(initial);
        RegisterResultDelegateProperties();
    }
    // [ui-thread] Several named roles at once: name i maps to provider i (which may be null), and
    // every name gets its key-path property.
    MeterUI(Window* owner, const std::vector<Provider*>& providers, const std::vector<String>& resultNames)
        : owner_(owner), tracker_(std::make_shared<qx_signal_detail::TrackableInternals>())
    {
        for (size_t i = 0; i < resultNames.size(); ++i) {
            Provider* const provider = i < providers.size() ? providers[i] : nullptr;
            names_[resultNames[i]] = provider;
            if (provider != nullptr)
                providers_.push_back(provider);
        }
        RegisterResultDelegateProperties();
    }
    MeterUI(const MeterUI&) = delete;
    MeterUI& operator=(const MeterUI&) = delete;

    // [ui-thread] Unsubscribes from every provider that still exists; the providers are not
    // touched otherwise.
    virtual ~MeterUI()
    {
        DropSubscriptions();
        goingAway_.clear();
        watcher_.reset();
        tracker_.reset();
    }

    // [ui-thread] Hooks, in this order of a delivery: OnResults (the entry) calls OnMultipleResults
    // for two or more results, then OnNewResults, then stores. The base hooks do nothing.
    virtual void OnResultDelegatesChanged(std::vector<Provider*>) {}
    virtual void OnMultipleResults(Batch&, MeterResultTag) {}
    virtual void StoreResultsCustom(Batch&, MeterResultTag) {}
    virtual void OnNewResults(Batch&, MeterResultTag) {}
    // An empty batch is ignored. Throws boost::bad_function_call when a window replaced a
    // callback with an empty one.
    virtual void OnResults(Batch& batch, MeterResultTag tag)
    {
        if (batch.empty())
            return;
        if (batch.size() >= 2)
            batch_(batch, tag);
        results_(batch, tag);
        StoreResults(batch, tag);
    }

    // [ui-thread] Resolves the named property's key path from the owner's frame and binds the
    // provider found there. An empty path, no frame, nothing found or a provider of another
    // result type change nothing: the old subscriptions stay.
    void OnResultDelegatePathChanged(const String& name)
    {
        const std::optional<String> path =
            owner_ != nullptr ? owner_->GetStringProperty(PropertyName(name)) : std::nullopt;
        if (!path || path->IsEmpty())
            return;
        Controller::KeyValueCoding* const keys = owner_->GetFrameKeys();
        if (keys == nullptr)
            return;
        if (Provider* const found = Resolve(*keys, *path))
            SetResultDelegate(found, name);
    }

    // [ui-thread] With a name, the provider replaces every entry of the one the name mapped to (or
    // is appended when none was there) and the name maps to it; without one it is appended.
    void SetResultDelegate(Provider* provider, const std::optional<String>& name = std::nullopt)
    {
        DropSubscriptions();
        goingAway_.clear();
        if (name) {
            Provider*& mapped = names_[*name];
            bool replaced = false;
            for (Provider*& entry : providers_) {
                if (entry == mapped) {
                    entry = provider;
                    replaced = true;
                }
            }
            if (!replaced)
                providers_.push_back(provider);
            mapped = provider;
        } else {
            providers_.push_back(provider);
        }
        WatchProviders();
        Subscribe();
        OnResultDelegatesChanged(providers_);
    }

    // [ui-thread] Replaces the provider list; names as many as providers map name i to provider i.
    void SetResultDelegates(std::vector<Provider*> providers, const std::vector<String>& names = {})
    {
        DropSubscriptions();
        goingAway_.clear();
        if (!names.empty() && names.size() == providers.size()) {
            for (size_t i = 0; i < names.size(); ++i)
                names_[names[i]] = providers[i];
        }
        providers_ = std::move(providers);
        WatchProviders();
        Subscribe();
        OnResultDelegatesChanged(providers_);
    }

    // [ui-thread] Disconnects the result and restart connections and ends every subscription; the
    // going-away connections stay, so that a hidden meter still learns of a provider that goes.
    void DropSubscriptions()
    {
        resultConnections_.clear();
        restartConnections_.clear();
        subscriptions_.clear();
    }

    // [ui-thread] Only-while-shown: subscriptions are dropped while the owner or an ancestor is
    // hidden and made again when all are shown.
    void SetOnlyWhileShown(bool onlyWhileShown)
    {
        onlyWhileShown_ = onlyWhileShown;
        if (!onlyWhileShown_ || watcher_ == nullptr)
            return;
        if (watcher_->IsChainVisible()) {
            if (subscriptions_.empty())
                Subscribe();
        } else {
            DropSubscriptions();
        }
    }
    void SetStoreMode(uint32_t mode) { storeMode_ = mode; }
    // At least 1 in the history mode; 0 is taken as 1.
    void SetHistoryCapacity(uint32_t capacity) { historyCapacity_ = capacity == 0 ? 1 : capacity; }

    // A key-path property accepts a key-value object that is a provider of T, or a held pointer to
    // one.
    static bool AcceptsKeyPathValue(const boost::any& value)
    {
        if (value.type() == typeid(Controller::KVCObject*))
            return dynamic_cast<Provider*>(boost::any_cast<Controller::KVCObject*>(value)) != nullptr;
        return value.type() == typeid(Provider*);
    }
    static String PropertyName(const String& resultName) { return resultName + String(kPropertySuffix); }

    const std::vector<T>& GetStoredResults() const { return stored_; }
    const std::vector<Provider*>& GetResultDelegates() const { return providers_; }
    const std::map<String, Provider*>& GetResultDelegateNames() const { return names_; }
    // One per subscribed provider; each keeps its provider counting one subscriber.
    size_t GetSubscriptionCount() const { return subscriptions_.size(); }
    uint32_t GetStoreMode() const { return storeMode_; }
    uint32_t GetHistoryCapacity() const { return historyCapacity_; }
    bool IsOnlyWhileShown() const { return onlyWhileShown_; }
    Window* GetOwnerWindow() const { return owner_; }
    AncestorChainWatcher* GetVisibilityWatcher() const { return watcher_.get(); }

protected:
    // [ui-thread] The store step of a delivery, by store mode.
    void StoreResults(Batch& batch, MeterResultTag tag)
    {
        switch (storeMode_) {
        case kStoreLast:
            stored_.clear();
            stored_.push_back(*batch.back());
            break;
        case kStoreHistory:
            for (const T* result : batch) {
                if (stored_.size() + 1 > historyCapacity_)
                    stored_.erase(stored_.begin());
                stored_.push_back(*result);
            }
            break;
        case kStoreCustom:
            customStore_(batch, tag);
            break;
        default:
            break;
        }
    }

private:
    // The provider at the path: a key-value object of T's provider class, else a held pointer.
    static Provider* Resolve(Controller::KeyValueCoding& root, const String& path)
    {
        if (Provider* const object = dynamic_cast<Provider*>(root.KVCObjectForKeyPath(path)))
            return object;
        const boost::any value = root.ValueForKeyPath(path);
        if (Provider* const* held = boost::any_cast<Provider*>(&value))
            return *held;
        return nullptr;
    }

    void RegisterResultDelegateProperties()
    {
        if (owner_ != nullptr) {
            for (const auto& [name, provider] : names_) {
                String path;
                if (!providers_.empty() && provider != nullptr)
                    path = provider->GetName();
                const String property = PropertyName(name);
                if (!owner_->GetStringProperty(property).has_value())
                    owner_->AddStringProperty(property, "KeyPath", path);
                // Tracked by the mix-in rather than by the window: the window outlives the mix-in
                // while it is destroyed, and a change then must not reach a mix-in that is gone.
                owner_->GetPropertyChangedSignal(property).ConnectOwned(
                    tracker_, [this, key = name] { OnResultDelegatePathChanged(key); });
            }
        }
        if (!results_)
            results_ = [this](Batch& batch, MeterResultTag tag) { OnNewResults(batch, tag); };
        if (!customStore_)
            customStore_ = [this](Batch& batch, MeterResultTag tag) { StoreResultsCustom(batch, tag); };
        if (!batch_)
            batch_ = [this](Batch& batch, MeterResultTag tag) { OnMultipleResults(batch, tag); };
        if (!entry_)
            entry_ = [this](Batch& batch, MeterResultTag tag) { OnResults(batch, tag); };
        if (owner_ != nullptr) {
            watcher_ = std::make_unique<AncestorChainWatcher>(owner_);
            watcher_->GetChangedSignal().ConnectOwned(tracker_, [this](bool shown) { OnVisibilityChanged(shown); });
        }
        WatchProviders();
        Subscribe();
    }

    void WatchProviders()
    {
        for (Provider* provider : providers_) {
            if (provider == nullptr)
                continue;
            goingAway_.emplace_back(provider->GetDestroyedSignal().ConnectOwned(tracker_, [this, provider] {
                for (Provider*& entry : providers_) {
                    if (entry == provider)
                        entry = nullptr;
                }
            }));
        }
    }

    void Subscribe()
    {
        if (onlyWhileShown_ && watcher_ != nullptr && !watcher_->IsChainVisible())
            return;
        for (Provider* provider : providers_) {
            if (provider == nullptr)
                continue;
            resultConnections_.emplace_back(provider->GetResultsSignal().ConnectOwned(
                tracker_, [this](boost::any*, const std::vector<T*>& batch) { Deliver(batch); }));
            restartConnections_.emplace_back(
                provider->GetSettingsSignal().ConnectOwned(tracker_, [this] { Restart(); }));
            subscriptions_.emplace_back(std::make_shared<DSP::Meter::MeterSubscriberSentry>(provider));
        }
    }

    void Deliver(const std::vector<T*>& batch)
    {
        if (batch.empty())
            return;
        // The hooks take the batch by reference; the scratch keeps its room, so a delivery copies
        // pointers without allocating once it has seen its largest batch.
        delivered_.assign(batch.begin(), batch.end());
        entry_(delivered_, MeterResultTag{});
    }

    void Restart() { SetResultDelegates(providers_); }

    void OnVisibilityChanged(bool shown)
    {
        if (!onlyWhileShown_)
            return;
        if (shown)
            Subscribe();
        else
            DropSubscriptions();
    }

    std::vector<T> stored_;
    bool onlyWhileShown_ = false;
    std::vector<Provider*> providers_;
    std::vector<qx_signal_detail::ScopedConnection> resultConnections_;
    std::vector<qx_signal_detail::ScopedConnection> goingAway_;
    std::vector<qx_signal_detail::ScopedConnection> restartConnections_;
    // Each holds a std::shared_ptr<DSP::Meter::MeterSubscriberSentry>.
    std::vector<boost::any> subscriptions_;
    Window* owner_;
    uint32_t storeMode_ = kStoreNone;
    uint32_t historyCapacity_ = kDefaultHistoryCapacity;
    std::map<String, Provider*> names_;
    Callback results_;
    Callback customStore_;
    Callback batch_;
    Callback entry_;
    // Every connection to a provider, a property or the visibility watcher dies with it.
    std::shared_ptr<qx_signal_detail::TrackableInternals> tracker_;
    std::unique_ptr<AncestorChainWatcher> watcher_;
    Batch delivered_;
};

}  // namespace UI
