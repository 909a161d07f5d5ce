#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementHostImpl.h"
#include "dsp/framework/ElementImpl.h"

namespace DSPTest {

// A command whose locked step only notes that it ran.
class RanFlagCommand : public DSP::DSPCommand {
public:
    explicit RanFlagCommand(bool& ran) : ran_(ran) {}
    bool ExecuteLocked() override
    {
        ran_ = true;
        return false;
    }

private:
    bool& ran_;
};

// The plug-in's part as element host: the real host machinery, a busy flag the test sets (the
// real one follows processing calls), and notes of the gestures that reached it.
class TestHost : public DSP::ElementHostImpl {
public:
    TestHost() : DSP::ElementHostImpl("Test Processing CritSec") {}

    std::atomic<bool> busy{false};
    std::vector<std::string> gestures;
    // The element of the last gesture or value note.
    DSP::Element* notedElement = nullptr;
    int latencyNotes = 0;

    bool IsBusy() override { return busy; }
    void NotifyLatencyChanged(int) override { ++latencyNotes; }
    Util::TaskQueue* GetTaskQueue() override { return nullptr; }
    bool IsEditorOpen() override { return false; }
    void BeginParamGesture(DSP::Element* element, const String& name) override
    {
        notedElement = element;
        gestures.push_back(std::string("begin ") + name.CString());
    }
    void EndParamGesture(DSP::Element* element, const String& name) override
    {
        notedElement = element;
        gestures.push_back(std::string("end ") + name.CString());
    }
    void NotifyParamValueChanged(DSP::Element* element, const String& name) override
    {
        notedElement = element;
        gestures.push_back(std::string("value ") + name.CString());
    }
};

// An element with the base behaviour throughout.
class PlainElement : public DSP::ElementImpl {
public:
    explicit PlainElement(DSP::ElementHost* host, String name = "Plain", float sampleRate = 44100.0f,
                          DSP::ChannelConfig config = 1, Settings settings = {})
        : DSP::ElementImpl(host, std::move(name), sampleRate, config, settings)
    {
    }
};

}  // namespace DSPTest
