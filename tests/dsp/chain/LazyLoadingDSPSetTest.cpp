/*
 * Takes a LazyLoadingDSPSet through preparing, predicate-driven reloads and publishing, with
 * factories that build countable elements. The set has two views: the main one, which changes as
 * soon as an element is loaded, and the processing one, which changes at a publish step. On an
 * idle host the main side publishes by itself; on a busy host the new element waits for
 * ServiceProcessingContext, and a later ServiceMainContext releases the replaced one. Elements
 * record the thread that destroys them, so the tests can tell which side freed them. Several tests
 * run the two sides on real threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller/ParamTypes.h"
#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MemoElement.h"
#include "tests/support/TestElementHost.h"

namespace {

using Controller::KeyValueCoding;
using DSP::ElementDispatcher;
using DSP::kUISide;
using DSP::LazyLoadingDSPSet;

// Where and how often the test elements were destroyed.
struct Lifetimes {
    // Guards destroyedOn. The alive counter is atomic because constructors raise it without taking
    // this lock.
    std::mutex mutex;
    std::vector<std::thread::id> destroyedOn;
    std::atomic<int> alive{0};

    // Takes the lock itself, so it must not be called by code that already holds the mutex;
    // std::mutex is not recursive.
    size_t Destroyed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return destroyedOn.size();
    }
};

// A dispatcher with a saved float and bool, a parameter kept nowhere (kind 2), four extra bytes,
// a deep-map key and a choice whether it takes a new format in place.
class SetElement : public TestSupport::MemoElement {
public:
    SetElement(DSP::ElementHost* host, String name, float sampleRate, DSP::ChannelConfig config, bool acceptsSetup,
               Lifetimes* lifetimes, int generationNumber)
        : MemoElement(host, std::move(name), sampleRate, config), generation(generationNumber),
          acceptsSetup_(acceptsSetup), lifetimes_(lifetimes)
    {
        // Each parameter is registered with the address of the member declared below, so the
        // element has to stay at one address for its lifetime.
        AddFloatParam(0, "Width", {0.0f, 200.0f}, 100.0f, &width);
        AddBoolParam(1, "Bypass", false, &bypass);
        AddFloatParam(2, "Meter", {0.0f, 1.0f}, 0.0f, &meter);
        // Marks the one parameter that a reload leaves behind: a Meter of 0.75 on the old element
        // reads 0.0 on its replacement, while Width and Bypass are carried over.
        GetParamInfo("Meter").kind = 2;
        FinishParamRegistration();
        // Stored as a plain int, since boost::any drops the const of the member. Readers have to
        // cast to exactly int to get it back.
        GetKeyValueMap()["Generation"] = boost::any(generation);
        if (lifetimes_ != nullptr)
            ++lifetimes_->alive;
    }
    // Notes the destroying thread under the lock, because elements may be released from different
    // threads. Without a Lifetimes object nothing is counted, on construction or here.
    ~SetElement() override
    {
        if (lifetimes_ == nullptr)
            return;
        std::lock_guard<std::mutex> lock(lifetimes_->mutex);
        lifetimes_->destroyedOn.push_back(std::this_thread::get_id());
        --lifetimes_->alive;
    }

    // Decides what a second Prepare does with this element: true keeps it and calls Setup, false
    // has the factory make a new one.
    bool AcceptsSetup(float, DSP::ChannelConfig) override { return acceptsSetup_; }
    void Setup(float sampleRate, DSP::ChannelConfig config) override
    {
        ElementDispatcher::Setup(sampleRate, config);
        // Counts in-place setups. An element that was replaced instead starts again at 0.
        ++setups;
    }

    // Identifies the element even after it is gone. Tests compare this number and not the address
    // where the old element may already be freed, since a new one could reuse its memory.
    const int generation;
    float width = 0.0f;
    bool bypass = false;
    float meter = 0.0f;
    int setups = 0;

private:
    const bool acceptsSetup_;
    // Not owned. It has to outlive the element, whose destructor writes to it.
    Lifetimes* const lifetimes_;
};

// A persistent stand-in for one key that notes what it was told.
class NotingProxy : public LazyLoadingDSPSet::ElementProxy, public Controller::KVCObject {
public:
    // Keeps a reference to the caller's notes, so that vector must outlive the proxy and, with it,
    // the set that holds it.
    NotingProxy(std::string name, std::vector<std::string>& notes) : name_(std::move(name)), notes_(notes) {}
    std::string GetName() const override { return name_; }
    // The proxy itself is the object found under its key, which is why a key path can keep
    // returning the same pointer while the elements behind it come and go.
    Controller::KVCObject* GetKVCObject() override { return this; }
    void Attach(const boost::any& value) override
    {
        // The pointer form of any_cast returns null on a type mismatch instead of throwing, so an
        // unexpected value is noted as "?".
        const int* generation = boost::any_cast<int>(&value);
        notes_.push_back("attach " + (generation != nullptr ? std::to_string(*generation) : std::string("?")));
    }
    void Detach(float sampleRate, DSP::ChannelConfig) override
    {
        // The rate is cut to an integer for a readable note: 44100.0f gives "detach 44100".
        notes_.push_back("detach " + std::to_string(static_cast<int>(sampleRate)));
    }

private:
    std::string name_;
    std::vector<std::string>& notes_;
};

// The instance's elements as the tests configure them: "Global" takes new formats in place,
// "Stereo Imager" is re-created, "Snapshot" follows a predicate and has a stand-by form and a
// proxy. Every factory counts the elements it made.
struct SetFixture {
    // The callbacks and factories capture this, so the fixture has to stay where it was
    // constructed for as long as the set exists.
    explicit SetFixture(bool withSnapshot = true, bool withScope = false)
    {
        LazyLoadingDSPSet::Setup setup;
        // The pair in braces is the slot number and whether to publish there: the element appears
        // in slot 3 for GetPublishedElement.
        setup.entries.push_back({"Global", Maker(true), {3, true}, {}, {}, {}});
        setup.entries.push_back({"Stereo Imager", Maker(false), {7, true}, {}, {}, {}});
        if (withSnapshot) {
            // Of the two factories the first builds the full form, load state 1, and the second
            // the stand-by form, load state 2. The publish pair stays at its default, so this
            // entry gets no slot.
            LazyLoadingDSPSet::ElementEntry snapshot{"Snapshot", Maker(false), {}, {}, Maker(false), {}};
            snapshot.loadPredicate = [this](LazyLoadingDSPSet&) {
                // Counted so that a test can show that the predicate is not consulted before the
                // set is prepared.
                ++predicateCalls;
                return wantFull.load();
            };
            // Named after the key that SetElement puts in its key-value map, so the deep map
            // reaches it as "Snapshot.Generation".
            snapshot.proxyFactories.push_back(
                [this](float, DSP::ChannelConfig) { return std::make_unique<NotingProxy>("Generation", proxyNotes); });
            setup.entries.push_back(std::move(snapshot));
        }
        setup.createdCallback = [this](std::string& name) { created.push_back(name); };
        setup.publishedCallback = [this](std::string& name) {
            // Raised before the hook runs, so a hook that reads the counter already sees the
            // publish it is called for.
            ++publishedCount;
            if (onPublished)
                onPublished(name);
        };
        if (withScope) {
            setup.presetScopeFactory = [this](LazyLoadingDSPSet&) {
                ++scopesMade;
                return std::make_unique<DSP::DSPSetPresetScope>();
            };
        }
        set = std::make_unique<LazyLoadingDSPSet>(&host, std::move(setup));
    }

    LazyLoadingDSPSet::Factory Maker(bool acceptsSetup)
    {
        // The flag is captured by value because the factory outlives this call. The increment
        // comes first, so generations start at 1 and 0 can stand for "none seen".
        return [this, acceptsSetup](float rate, DSP::ChannelConfig config, LazyLoadingDSPSet&) {
            return std::make_shared<SetElement>(&host, "Made", rate, config, acceptsSetup, &lifetimes, ++generations);
        };
    }

    // The cast is valid because the fixture's factories make nothing but SetElement. The result
    // owns nothing: the pointer is good only while the set, or someone else, keeps the element.
    SetElement* Main(const char* name) { return static_cast<SetElement*>(set->GetElement(name).get()); }
    // Looks in the processing view, which may still hold the old element while Main already
    // returns the new one.
    SetElement* Processing(const char* name) { return static_cast<SetElement*>(set->FindElement(name)); }

    DSPTest::TestHost host;
    Lifetimes lifetimes;
    std::atomic<int> generations{0};
    // Atomic because the predicate can run on another thread than the one that changes it, as when
    // Prepare is called off the main thread.
    std::atomic<bool> wantFull{true};
    int predicateCalls = 0;
    int scopesMade = 0;
    std::vector<std::string> created;
    std::atomic<int> publishedCount{0};
    // Called from inside the publish step on whichever thread performs it, on an idle host with
    // the set's mutex held.
    std::function<void(std::string&)> onPublished;
    std::vector<std::string> proxyNotes;
    // Last member, so it is destroyed first, while the host, the lifetimes and the notes that its
    // elements and proxies refer to still exist.
    std::unique_ptr<LazyLoadingDSPSet> set;
};

// The host's processing thread: runs each block the test hands it and waits for the next.
class ProcessingThread {
public:
    ProcessingThread() : thread_([this] { Run(); }) {}
    ~ProcessingThread()
    {
        {
            // The flag is set under the lock so that Run cannot miss it between testing its
            // condition and going to sleep. The lock is released before the join, since Run needs
            // the mutex to wake up and return.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Runs the block on the processing thread and returns when it is done.
    void RunBlock(std::function<void()> block)
    {
        // One condition variable serves both directions, and a filled block_ means work is
        // pending. Waiting below releases the mutex, which lets Run take the block; an emptied
        // block_ tells the caller that it has finished.
        std::unique_lock<std::mutex> lock(mutex_);
        block_ = std::move(block);
        wake_.notify_all();
        wake_.wait(lock, [this] { return !block_; });
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || static_cast<bool>(block_); });
            if (stop_)
                return;
            // Runs with the mutex held, so a block must not call RunBlock on the same object. An
            // exception leaving the block would end the process, as it would leave the thread
            // function.
            block_();
            block_ = nullptr;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> block_;
    bool stop_ = false;
    // Declared last so that the mutex, the condition and the flags are constructed before the
    // thread starts running Run.
    std::thread thread_;
};

TEST(LazyLoadingDSPSet, CreatesNothingBeforeItIsPrepared)
{
    SetFixture f;
    EXPECT_FALSE(f.set->IsPrepared());
    EXPECT_EQ(f.set->GetElement("Global"), nullptr);
    EXPECT_EQ(f.set->FindElement("Global"), nullptr);
    EXPECT_TRUE(f.set->AllKeys().empty());
    EXPECT_TRUE(f.set->ValueForKey("Global").empty());
    // The service calls must do nothing on an unprepared set: there is no sample rate yet with
    // which to call a factory.
    f.set->LoadPendingElements();
    f.set->ServiceMainContext();
    f.set->Refresh();
    f.set->ServiceProcessingContext();
    EXPECT_EQ(f.generations, 0);
    EXPECT_EQ(f.predicateCalls, 0);
    EXPECT_TRUE(f.set->GetElements().empty());
    EXPECT_TRUE(f.set->GetProcessingElements().empty());
    EXPECT_EQ(f.set->GetProcessingElementCount(), 0u);
    // Load state 0 means that neither the full nor the stand-by form has been loaded.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.set->GetLoadState(i), 0);
    // An explicit load is treated as a caller error at this stage and throws, while the periodic
    // services above return quietly.
    EXPECT_THROW(f.set->LoadElement(0, 1, false), std::logic_error);
}

TEST(LazyLoadingDSPSet, PrepareCreatesAndPublishesEveryEntry)
{
    SetFixture f;
    f.set->Prepare(48000.0f, 2);

    EXPECT_TRUE(f.set->IsPrepared());
    EXPECT_EQ(f.set->AllKeys(), (std::set<String>{"Global", "Snapshot", "Stereo Imager"}));
    ASSERT_EQ(f.set->GetElements().size(), 3u);
    ASSERT_EQ(f.set->GetProcessingElements().size(), 3u);
    // What the processing thread reads without the set's mutex.
    EXPECT_EQ(f.set->GetProcessingElementCount(), 3u);
    for (const auto& [name, element] : f.set->GetElements()) {
        SCOPED_TRACE(name.CString());
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(f.set->FindElement(name), element.get());
        EXPECT_EQ(f.set->GetProcessingElements().at(name), element);
        EXPECT_EQ(element->GetSampleRate(), 48000.0f);
        EXPECT_EQ(element->GetChannelConfig(), 2);
        // Kept in a named local because the pointer form of any_cast points into the any object
        // itself.
        const boost::any holder = f.set->ValueForKey(name);
        EXPECT_NE(boost::any_cast<KeyValueCoding*>(&holder), nullptr);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.set->GetLoadState(i), 1);
    // Creation follows the order of the entries, whereas the keys above compare as a sorted set.
    EXPECT_EQ(f.created, (std::vector<std::string>{"Global", "Stereo Imager", "Snapshot"}));
    EXPECT_EQ(f.publishedCount, 3);
    EXPECT_EQ(f.set->GetPublishedElement(3), f.Main("Global"));
    EXPECT_EQ(f.set->GetPublishedElement(7), f.Main("Stereo Imager"));
    EXPECT_EQ(f.set->GetPublishedElement(0), nullptr) << "Snapshot does not ask to be published";
    // Slot 40 is one past the last valid slot, 39. Reading it gives null, while asking to publish
    // there is refused when the set is constructed.
    EXPECT_EQ(f.set->GetPublishedElement(40), nullptr);
    EXPECT_EQ(f.set->GetPresetScope(), nullptr);
    EXPECT_EQ(f.set->GetPresetInterface(), nullptr);
}

TEST(LazyLoadingDSPSet, PresetScopeIsMadeOnceByTheFirstPrepare)
{
    SetFixture f(false, true);
    EXPECT_EQ(f.set->GetPresetScope(), nullptr);
    f.set->Prepare(44100.0f, 2);
    DSP::DSPSetPresetScope* scope = f.set->GetPresetScope();
    EXPECT_NE(scope, nullptr);
    // A new format goes through the elements but must not touch the scope, since callers may hold
    // on to its pointer.
    f.set->Prepare(96000.0f, 2);
    EXPECT_EQ(f.set->GetPresetScope(), scope);
    EXPECT_EQ(f.scopesMade, 1);
}

TEST(LazyLoadingDSPSet, SecondPrepareSetsUpInPlaceOrReplacesAndKeyPathsFollow)
{
    SetFixture f(false);
    f.set->Prepare(44100.0f, 2);
    SetElement* global = f.Main("Global");
    SetElement* oldImager = f.Main("Stereo Imager");
    // The parameter object is bound to the key path, not to the element found at the time, so
    // setting it reaches whichever element is current.
    auto* width = KeyValueCoding::FindByKeyPath<Controller::FloatParam>(*f.set, "Stereo Imager.Width");
    auto* bypass = KeyValueCoding::FindByKeyPath<Controller::BoolParam>(*f.set, "Stereo Imager.Bypass");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(bypass, nullptr);
    width->SetValue(150.0f);
    EXPECT_EQ(oldImager->GetFloatValue(kUISide, "Width"), 150.0f);
    // Copied now, because the next Prepare destroys the old imager and its pointer must not be
    // followed after that.
    const int oldGeneration = oldImager->generation;

    f.set->Prepare(96000.0f, 1);

    EXPECT_EQ(f.Main("Global"), global) << "set up in place";
    EXPECT_EQ(global->setups, 1);
    EXPECT_EQ(global->GetSampleRate(), 96000.0f);
    SetElement* newImager = f.Main("Stereo Imager");
    ASSERT_NE(newImager, nullptr);
    EXPECT_NE(newImager->generation, oldGeneration) << "re-created";
    EXPECT_EQ(newImager->GetSampleRate(), 96000.0f);
    EXPECT_EQ(newImager->GetChannelConfig(), 1);
    EXPECT_EQ(f.Processing("Stereo Imager"), newImager);
    EXPECT_EQ(f.set->GetPublishedElement(7), newImager);
    // One destruction for two entries: "Global" was kept and set up in place, so only the imager
    // was replaced.
    EXPECT_EQ(f.lifetimes.Destroyed(), 1u) << "the replaced element is gone before Prepare returns";
    EXPECT_EQ(f.lifetimes.destroyedOn[0], std::this_thread::get_id());

    // The bindings made before are the same objects and now follow the new element, which
    // starts from its defaults: preparing carries no values over.
    EXPECT_EQ(KeyValueCoding::FindByKeyPath<Controller::FloatParam>(*f.set, "Stereo Imager.Width"), width);
    EXPECT_EQ(width->GetValue(), 100.0f);
    width->SetValue(30.0f);
    bypass->SetValue(true);
    EXPECT_EQ(newImager->GetFloatValue(kUISide, "Width"), 30.0f);
    EXPECT_TRUE(newImager->GetBoolValue(kUISide, "Bypass"));
    EXPECT_EQ(f.set->AllKeys(), (std::set<String>{"Global", "Stereo Imager"}));
}

// The deep map looks up "Stereo Imager.Generation" as one key, so the part before the dot finds
// nothing on its own. The set, in contrast, splits the path and asks the element's parameter
// holder, which has no parameter called Generation.
TEST(LazyLoadingDSPSet, DeepMapKeepsDottedKeysWholeAndFollowsReplacement)
{
    SetFixture f(false);
    f.set->Prepare(44100.0f, 2);
    Controller::DeepKeyValueCodingMap& deep = f.set->GetDeepMap();
    const int first = f.Main("Stereo Imager")->generation;
    const boost::any found = deep.ValueForKeyPath("Stereo Imager.Generation");
    ASSERT_NE(boost::any_cast<int>(&found), nullptr);
    EXPECT_EQ(boost::any_cast<int>(found), first);
    EXPECT_TRUE(deep.ValueForKeyPath("Stereo Imager").empty());

    // Through the set the same path is split at the dot and ends in the parameter holder.
    EXPECT_NE(KeyValueCoding::FindByKeyPath<Controller::BoolParam>(*f.set, "Stereo Imager.Bypass"), nullptr);
    EXPECT_TRUE(f.set->ValueForKeyPath("Stereo Imager.Generation").empty());

    f.set->Prepare(48000.0f, 2);
    const boost::any again = deep.ValueForKeyPath("Stereo Imager.Generation");
    ASSERT_NE(boost::any_cast<int>(&again), nullptr);
    EXPECT_EQ(boost::any_cast<int>(again), f.Main("Stereo Imager")->generation);
    EXPECT_NE(boost::any_cast<int>(again), first);
}

// Unlike a second Prepare, a reload caused by the predicate carries state across: parameter
// values, the extra bytes and the suspend depth all move from the old element to the new one.
TEST(LazyLoadingDSPSet, PredicateChangeReloadsWithValuesExtraBytesAndSuspendDepth)
{
    SetFixture f;
    f.set->Prepare(44100.0f, 2);
    EXPECT_EQ(f.proxyNotes, (std::vector<std::string>{"attach " + std::to_string(f.Main("Snapshot")->generation)}));
    Controller::DeepKeyValueCodingMap& deep = f.set->GetDeepMap();
    Controller::KVCObject* proxy = deep.KVCObjectForKeyPath("Snapshot.Generation");
    ASSERT_NE(proxy, nullptr);

    SetElement* full = f.Main("Snapshot");
    full->SetParamValue(kUISide, "Width", 42.0f);
    full->SetParamValue(kUISide, "Bypass", true);
    full->SetParamValue(kUISide, "Meter", 0.75f);
    full->memo = 0xC0FFEEu;
    // Suspended twice, so that a reload which merely copied an on or off state would show up as
    // depth 1 instead of 2.
    full->Suspend();
    full->Suspend();
    f.proxyNotes.clear();

    // The predicate now asks for the stand-by form, and the tick notices the change and loads it,
    // moving the load state from 1 to 2.
    f.wantFull = false;
    f.set->ServiceMainContext();

    EXPECT_EQ(f.set->GetLoadState(2), 2);
    SetElement* standBy = f.Main("Snapshot");
    ASSERT_NE(standBy, full);
    EXPECT_EQ(standBy->GetFloatValue(kUISide, "Width"), 42.0f);
    EXPECT_TRUE(standBy->GetBoolValue(kUISide, "Bypass"));
    EXPECT_EQ(standBy->GetFloatValue(kUISide, "Meter"), 0.0f) << "kept nowhere, so not carried over";
    EXPECT_EQ(standBy->memo, 0xC0FFEEu);
    EXPECT_EQ(standBy->GetSuspendDepth(), 2);
    EXPECT_EQ(f.Processing("Snapshot"), standBy) << "an idle host publishes on the tick";
    // The old element is told to let go at its own rate, then the proxy stands alone at the
    // prepared one.
    EXPECT_EQ(f.proxyNotes, (std::vector<std::string>{"detach 44100", "detach 44100"}));
    EXPECT_EQ(deep.KVCObjectForKeyPath("Snapshot.Generation"), proxy) << "made once, kept";

    f.proxyNotes.clear();
    f.wantFull = true;
    // Going back to the full form attaches the proxy to the new element after a single detach,
    // while going to stand-by ended without any attach.
    f.set->ServiceMainContext();
    EXPECT_EQ(f.set->GetLoadState(2), 1);
    EXPECT_EQ(f.proxyNotes,
              (std::vector<std::string>{"detach 44100", "attach " + std::to_string(f.Main("Snapshot")->generation)}));
    // An unchanged predicate loads nothing.
    const int made = f.generations;
    f.set->ServiceMainContext();
    f.set->Refresh();
    EXPECT_EQ(f.generations, made);
}

TEST(LazyLoadingDSPSet, BusyHostPublishesOnlyAtTheNextBlockWithoutAllocating)
{
    SetFixture f;
    f.set->Prepare(44100.0f, 2);
    ProcessingThread audio;
    // From here on the main side may load elements but has to leave the swap to
    // ServiceProcessingContext.
    f.host.busy = true;

    SetElement* full = f.Main("Snapshot");
    const size_t destroyedBefore = f.lifetimes.Destroyed();
    f.wantFull = false;
    f.set->ServiceMainContext();
    SetElement* standBy = f.Main("Snapshot");
    // The addresses are sure to differ, since the processing view still holds the old element
    // while the new one exists.
    ASSERT_NE(standBy, full);

    SetElement* seenBefore = nullptr;
    SetElement* seenAfter = nullptr;
    // Any value but 0 will do: if the block did not run, the check for zero allocations fails.
    size_t allocations = 99;
    audio.RunBlock([&] {
        seenBefore = f.Processing("Snapshot");
        // Created after the first lookup and read before the block ends, so it covers the publish
        // and the lookup that follows it.
        TestSupport::AllocationCounter counter;
        f.set->ServiceProcessingContext();
        seenAfter = f.Processing("Snapshot");
        allocations = counter.Count();
    });
    EXPECT_EQ(seenBefore, full) << "the processing view keeps the old element until a block publishes";
    EXPECT_EQ(seenAfter, standBy);
    EXPECT_EQ(allocations, 0u);
    // The swap has to hand the old element back to the main side. Dropping the last reference here
    // would run its destructor on the processing thread.
    EXPECT_EQ(f.lifetimes.Destroyed(), destroyedBefore) << "the processing thread destroys nothing";

    // The next tick releases the replaced element on the UI thread.
    f.set->ServiceMainContext();
    ASSERT_EQ(f.lifetimes.Destroyed(), destroyedBefore + 1);
    EXPECT_EQ(f.lifetimes.destroyedOn.back(), std::this_thread::get_id());

    // A block with nothing queued allocates nothing either.
    audio.RunBlock([&] {
        TestSupport::AllocationCounter counter;
        f.set->ServiceProcessingContext();
        allocations = counter.Count();
    });
    EXPECT_EQ(allocations, 0u);
}

TEST(LazyLoadingDSPSet, PublishedSlotChangesOnlyAtThePublishStep)
{
    SetFixture f;
    // Republishing a slot that another element held must not free it on the processing thread.
    f.set->Prepare(44100.0f, 2);
    ProcessingThread audio;
    f.host.busy = true;
    SetElement* oldImager = f.Main("Stereo Imager");
    // Loading state 1 again for an entry already in state 1 still makes a new element, which gives
    // the test a replacement to publish in slot 7.
    f.set->LoadElement(1, 1, true);
    EXPECT_EQ(f.set->GetPublishedElement(7), oldImager);
    size_t allocations = 99;
    ElementDispatcher* seen = nullptr;
    audio.RunBlock([&] {
        TestSupport::AllocationCounter counter;
        f.set->ServiceProcessingContext();
        // Read right after the service, in the same block, as the processing code would use the
        // slot.
        seen = f.set->GetPublishedElement(7);
        allocations = counter.Count();
    });
    EXPECT_EQ(seen, f.Main("Stereo Imager"));
    EXPECT_NE(seen, oldImager);
    EXPECT_EQ(allocations, 0u);
}

TEST(LazyLoadingDSPSet, ProcessingServiceReturnsAtOnceWhileTheUiThreadHoldsTheMutex)
{
    SetFixture f;
    f.set->Prepare(44100.0f, 2);
    ProcessingThread audio;
    f.host.busy = true;
    // Two loads queued while the host is busy.
    f.set->LoadElement(0, 1, true);
    f.set->LoadElement(1, 1, true);
    SetElement* newImager = f.Main("Stereo Imager");
    // Taken after the two loads were queued; the host is busy, so neither has been published yet.
    const int publishedBefore = f.publishedCount;

    // The host goes idle: the UI thread publishes under the set mutex, and while it is inside the
    // first publish the processing thread's service must not wait for it.
    bool returned = false;
    // The starting values are the wrong answers, so the checks below fail if the block does not
    // run.
    int publishedDuringBlock = -1;
    bool imagerVisibleDuringBlock = true;
    bool first = true;
    f.onPublished = [&](std::string&) {
        // Lets the hook act on the first publish only. The second one, "Stereo Imager", has to
        // pass straight through.
        if (!std::exchange(first, false))
            return;
        // The main thread waits here while holding the set's mutex. If the service waited for that
        // mutex, neither thread could go on and the test would hang, so the service may only try
        // the lock.
        audio.RunBlock([&] {
            f.set->ServiceProcessingContext();
            returned = true;
            publishedDuringBlock = f.publishedCount;
            imagerVisibleDuringBlock = f.set->FindElement("Stereo Imager") == newImager;
        });
    };
    f.host.busy = false;
    f.set->ServiceMainContext();

    EXPECT_TRUE(returned);
    // One of the two queued loads had been published when the hook ran; had the block consumed the
    // other, the count would already be two higher.
    EXPECT_EQ(publishedDuringBlock, publishedBefore + 1) << "the blocked service consumed nothing";
    EXPECT_FALSE(imagerVisibleDuringBlock);
    EXPECT_EQ(f.publishedCount, publishedBefore + 2) << "the UI thread went on with the rest";
    EXPECT_EQ(f.Processing("Stereo Imager"), newImager);
}

TEST(LazyLoadingDSPSet, ReplacementBetweenFreeRunningBlocksNeverLeavesAGapNorRacesAWalk)
{
    SetFixture f;
    f.set->Prepare(44100.0f, 2);
    f.host.busy = true;
    std::atomic<bool> stop{false};
    std::atomic<size_t> allocations{0};
    std::atomic<int> gaps{0};
    std::atomic<int> blocks{0};
    std::atomic<int> lastSeen{0};
    std::thread audio([&] {
        while (!stop) {
            // One counter per pass, so its scope covers the service call as well as the lookup and
            // the bookkeeping, which touches only atomics.
            TestSupport::AllocationCounter counter;
            f.set->ServiceProcessingContext();
            SetElement* snapshot = f.Processing("Snapshot");
            // The old element has to stay visible until the new one takes its place, so a null
            // here is a gap that would leave a block without its element.
            if (snapshot == nullptr)
                ++gaps;
            else
                lastSeen = snapshot->generation;
            allocations += counter.Count();
            ++blocks;
        }
    });

    for (int round = 0; round < 200; ++round) {
        // The set starts in the full form, so round 0 changes nothing; from round 1 on each tick
        // asks for the other form and queues a replacement.
        f.wantFull = round % 2 == 0;
        f.set->ServiceMainContext();
        // The UI thread walks the processing view, as the latency selectors do, while the
        // processing thread publishes into it: the walk holds the set mutex.
        std::vector<std::string> names;
        f.set->ForEachProcessingElement([&](const String& name, ElementDispatcher& element) {
            names.emplace_back(name.CString());
            // Touches every element, so that a walk over one already released would be visible to
            // a memory or race checker.
            static_cast<void>(static_cast<SetElement&>(element).generation);
        });
        EXPECT_EQ(names, (std::vector<std::string>{"Global", "Snapshot", "Stereo Imager"}));
        std::this_thread::yield();
    }
    // Let the last publish through, then stop.
    const int wanted = f.Main("Snapshot")->generation;
    // Waits in steps of 1 ms, about 5 seconds at the least if the publish does not arrive, so a
    // failure ends in the check below and not in an endless loop.
    for (int wait = 0; wait < 5000 && lastSeen != wanted; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    audio.join();
    // Releases the element replaced by the last publish. Without this tick one more than the three
    // current elements could still be alive.
    f.set->ServiceMainContext();

    EXPECT_EQ(lastSeen, wanted);
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(blocks, 0);
    std::lock_guard<std::mutex> lock(f.lifetimes.mutex);
    for (const std::thread::id& id : f.lifetimes.destroyedOn)
        ASSERT_EQ(id, std::this_thread::get_id()) << "every element is destroyed on the main context";
    EXPECT_EQ(f.lifetimes.alive, 3) << "every replaced element was released";
}

// While the host is idle the UI thread publishes under the set mutex; a block that begins just
// then must neither wait for it nor read the view being changed: it goes without the view.
TEST(LazyLoadingDSPSet, ABlockBeginningDuringAnIdlePublishGoesWithoutTheView)
{
    SetFixture f;
    f.set->Prepare(44100.0f, 2);
    f.host.busy = false;

    // One read of the processing view as a processing call makes it: answered, and how many
    // elements it saw.
    const auto readOnProcessingThread = [&f] {
        std::pair<bool, int> result{false, 0};
        std::thread processing([&] {
            // The begin and end calls bracket the read so that the host takes this thread for one
            // that is processing.
            f.host.BeginProcessingCall(std::nullopt, false, false);
            result.first = f.set->ForEachProcessingElement([&](const String&, ElementDispatcher&) { ++result.second; });
            f.host.EndProcessingCall();
        });
        // Joining makes the result safe to read without a lock. It also means that a walk which
        // waited for the set's mutex would never return, since the publishing thread holds it.
        processing.join();
        return result;
    };

    std::optional<std::pair<bool, int>> duringPublish;
    f.onPublished = [&](std::string&) {
        // Only the first publish is observed; the optional also records whether the hook ran at
        // all.
        if (!duringPublish)
            duringPublish = readOnProcessingThread();
    };
    // "Snapshot" goes to its stand-by form, published on this thread since nothing processes.
    f.wantFull = false;
    f.set->ServiceMainContext();
    // The hook refers to locals of this test, so it is removed once the publish is over.
    f.onPublished = nullptr;

    ASSERT_TRUE(duringPublish.has_value()) << "nothing was published on the UI thread";
    EXPECT_EQ(*duringPublish, std::make_pair(false, 0));
    // With the mutex free again the same read is answered and sees all three elements, so the
    // earlier refusal came from the publish in progress.
    EXPECT_EQ(readOnProcessingThread(), std::make_pair(true, 3));
}

TEST(LazyLoadingDSPSet, PrepareOnAnotherThreadAndTheTimerTakeTurns)
{
    SetFixture f;
    f.set->Prepare(44100.0f, 2);
    std::atomic<bool> done{false};
    std::thread preparing([&] {
        // The rates alternate so that every call brings a changed format and makes the set replace
        // the elements that do not accept it in place.
        for (int round = 0; round < 100; ++round)
            f.set->Prepare(round % 2 == 0 ? 48000.0f : 44100.0f, 2);
        done = true;
    });
    int ticks = 0;
    while (!done) {
        // False on every third tick, starting with the first, so predicate reloads overlap with
        // the formats changing on the other thread.
        f.wantFull = ticks % 3 != 0;
        f.set->ServiceMainContext();
        f.set->Refresh();
        ++ticks;
    }
    preparing.join();
    // Run after the join, with no other thread in play, so that pending loads and releases can
    // finish before the elements are counted.
    f.set->ServiceMainContext();
    f.set->ServiceMainContext();

    ASSERT_EQ(f.set->GetElements().size(), 3u);
    for (const auto& [name, element] : f.set->GetElements()) {
        SCOPED_TRACE(name.CString());
        EXPECT_EQ(f.set->FindElement(name), element.get());
    }
    EXPECT_EQ(f.lifetimes.alive, 3);
}

// A load that fails must leave no key with a null element behind, since walks over the elements
// dereference what they find. The exception itself reaches the caller unchanged.
TEST(LazyLoadingDSPSet, FactoryFailuresPropagateAndLeaveNoEmptyElement)
{
    DSPTest::TestHost host;
    LazyLoadingDSPSet::Setup setup;
    LazyLoadingDSPSet::ElementEntry entry{"Standby Only", {}, {}, {}, {}, {}};
    // Asks for the stand-by form, for which this entry has no factory. Calling the empty
    // std::function is what throws std::bad_function_call.
    entry.loadPredicate = [](LazyLoadingDSPSet&) { return false; };
    setup.entries.push_back(std::move(entry));
    setup.entries.push_back({"Throws",
                             [](float, DSP::ChannelConfig, LazyLoadingDSPSet&) -> std::shared_ptr<ElementDispatcher> {
                                 throw std::runtime_error("no memory for the element");
                             },
                             {},
                             {},
                             {},
                             {}});
    LazyLoadingDSPSet set(&host, std::move(setup));
    EXPECT_THROW(set.Prepare(44100.0f, 2), std::bad_function_call);
    EXPECT_EQ(set.GetElement("Standby Only"), nullptr);
    EXPECT_TRUE(set.GetElements().empty());
    // Getting the factory's own error shows that the set counts as prepared although Prepare
    // threw; otherwise this would be the std::logic_error of an unprepared set.
    EXPECT_THROW(set.LoadElement(1, 1, false), std::runtime_error);
    EXPECT_TRUE(set.GetElements().empty());
    // The tick retries the load and fails the same way, without tripping over a half-made entry.
    EXPECT_THROW(set.ServiceMainContext(), std::bad_function_call);
    EXPECT_TRUE(set.GetElements().empty());
    EXPECT_TRUE(set.GetProcessingElements().empty());
}

TEST(LazyLoadingDSPSet, PublishedSlotPastTheTableIsRefusedAtConstruction)
{
    DSPTest::TestHost host;
    struct Case {
        uint32_t slot;
        bool publish;
        bool throws;
    };
    // The table has slots 0 to 39. Slot 1000 passes when publishing is off, because the number is
    // then not used.
    const Case cases[] = {{39, true, false}, {40, true, true}, {1000, true, true}, {1000, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Built anew for each case, as the constructor takes it by move. The entry needs no
        // factory, since nothing is loaded during construction.
        LazyLoadingDSPSet::Setup setup;
        setup.entries.push_back({"Gain Input", {}, {c.slot, c.publish}, {}, {}, {}});
        if (c.throws)
            EXPECT_THROW(LazyLoadingDSPSet(&host, std::move(setup)), std::out_of_range);
        else
            EXPECT_NO_THROW(LazyLoadingDSPSet(&host, std::move(setup)));
    }
}

}  // namespace
