#pragma once

#include <map>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "dsp/layouts/ChannelConfig.h"

namespace DSP {

class ElementDispatcher;

namespace LazyDSPSet_detail {
class LazyDSPSetPresetInterface;
}

// What a DSP set's preset support keeps for the set: made once by the setup's factory, owned by
// the set, destroyed with it. It decides which parameters and extra bytes belong to presets, each
// under a named scope entry (a module, say) that a capture can leave out as a whole. The base
// scope has no entries and takes nothing in.
class DSPSetPresetScope {
public:
    struct Record {
        String scopeEntry;
        bool included = false;
    };

    virtual ~DSPSetPresetScope();

    virtual std::vector<String> GetScopeEntries() const { return {}; }
    virtual Record GetParamRecord(const String& /*elementName*/, const String& /*paramName*/) const { return {}; }
    virtual Record GetExtraBytesRecord(const String& /*elementName*/) const { return {}; }
};

// The set of every DSP element of one plug-in instance, as the transform and the plug-in see it.
// Key-value coding: the element names are the keys; each answers the element's persistent
// parameter holder, so "Stereo Imager.Bypass" outlives the element behind it.
class DSPSetBase : public Controller::KeyValueCoding {
public:
    using ElementMap = std::map<String, std::shared_ptr<ElementDispatcher>>;

    ~DSPSetBase() override;

    // [ui-thread, while no block is processed] Creates or re-prepares every element.
    virtual void Prepare(float sampleRate, ChannelConfig config) = 0;
    // [ui-thread] The UI timer's tick.
    virtual void ServiceMainContext() = 0;
    // [ui-thread] A refresh asked for by the plug-in.
    virtual void Refresh() = 0;
    // [ui-thread] The UI-side step of every element's commands, now rather than at the next tick:
    // what a closing editor stopped is deleted here even where nothing runs the UI timer.
    virtual void CompleteCommands() {}

    virtual DSPSetPresetScope* GetPresetScope() { return nullptr; }
    virtual const DSPSetPresetScope* GetPresetScope() const { return nullptr; }
    virtual LazyDSPSet_detail::LazyDSPSetPresetInterface* GetPresetInterface() { return nullptr; }

    // [ui-thread] The main context's view: changed as soon as an element is created.
    virtual std::shared_ptr<ElementDispatcher> GetElement(const String& name) = 0;
    virtual const ElementMap& GetElements() const = 0;
    // [processing-thread] The processing context's view: changed only between blocks, when a new
    // element is published.
    virtual ElementDispatcher* FindElement(const String& name) = 0;
    virtual const ElementMap& GetProcessingElements() const = 0;

    // What a reader of the processing view is given: the whole map, which stays as it is while
    // the reader has it.
    class ProcessingElementsReader {
    public:
        virtual void Read(const ElementMap& elements) = 0;

    protected:
        ~ProcessingElementsReader() = default;
    };
    // [any-thread] Hands the processing view to the reader. A set whose view another thread
    // publishes into hands it over, off the processing thread, under the lock its publish step
    // holds (waited for); on the processing thread only when that lock is free at once: while
    // it is taken the reader is not called and the answer is false. The base always hands it
    // over. Allocates nothing.
    virtual bool ReadProcessingElements(ProcessingElementsReader& reader);
    // [any-thread] How many entries the processing view has, without the lock that reading it
    // takes; a publish under way may or may not count yet. Allocates nothing.
    virtual size_t GetProcessingElementCount() const { return GetProcessingElements().size(); }
    // The same with a callable taking the map.
    template <class Fn>
    bool WithProcessingElements(Fn&& fn)
    {
        struct Adapter final : ProcessingElementsReader {
            explicit Adapter(Fn& f) : fn(f) {}
            void Read(const ElementMap& elements) override { fn(elements); }
            Fn& fn;
        } adapter(fn);
        return ReadProcessingElements(adapter);
    }
    // Walks the processing view element by element in map order, a callable (name, element) a
    // present element; false, and nothing walked, where the view could not be had at once.
    template <class Fn>
    bool ForEachProcessingElement(Fn&& fn)
    {
        return WithProcessingElements([&fn](const ElementMap& elements) {
            for (const auto& [name, element] : elements) {
                if (element)
                    fn(name, *element);
            }
        });
    }
    // [processing-thread] At the start of every block; never blocks, never allocates.
    virtual void ServiceProcessingContext() {}
};

}  // namespace DSP
