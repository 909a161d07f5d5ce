#pragma once

#include "tasks/Task.h"
#include "controller/Signal.h"

namespace Tasks {

// The signals a task emits on: three plain notifications, its state changes (old, new) and its
// progress. Made shared with std::make_shared; a running task emits on a block of its own, and the
// master re-emits on the block observers connected to.
class TaskSignalBlock {
public:
    Signal<> signalA;
    Signal<> signalB;
    Signal<> signalC;
    Signal<State, State> stateChanged;
    Signal<float> progressChanged;
};

}  // namespace Tasks
