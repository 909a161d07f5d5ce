#pragma once

#include <mutex>

#include "QxBase/Util/String.h"

namespace DSP {

class DSPCommand;
class Element;

// The recursive lock that serialises element state against block processing.
using ProcessingLock = std::recursive_mutex;

// What an element needs from the object that runs it. The plug-in instance is the one host of all
// its elements.
class ElementHost {
public:
    virtual ~ElementHost() = default;

    // [any-thread] True while audio is being processed (and a while after the last block); a
    // command posted then waits for the processing thread instead of running at once.
    virtual bool IsBusy() = 0;
    // [any-thread] Processing enters it; posting and draining only try it.
    virtual ProcessingLock& GetProcessingLock() = 0;

    // [ui-thread] A command was posted to an element's mailbox (null arguments are ignored).
    virtual void TrackCommand(Element* element, DSPCommand* command) = 0;
    // [ui-thread] The command is finished and about to be deleted.
    virtual void UntrackCommand(Element* element, DSPCommand* command) = 0;

    // [ui-thread] The user starts or ends changing an element parameter; the host tells the audio
    // host about the host parameter that carries it, when there is one.
    virtual void BeginParamGesture(Element* element, const String& paramName) = 0;
    virtual void EndParamGesture(Element* element, const String& paramName) = 0;
    // [ui-thread] An element parameter's UI-side value changed.
    virtual void NotifyParamValueChanged(Element* element, const String& paramName) = 0;
};

}  // namespace DSP
