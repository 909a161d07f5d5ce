#pragma once

#include "QxBase/Util/String.h"
#include "controller/KeyValueCoding.h"
#include "controller/Object.h"
#include "controller/Signal.h"

namespace Controller {

// An observable value of one type: it answers its current value and announces every change of it.
// Reachable by key path (KVCObject) and announces its own destruction (DestructorObserver).
// Used on the thread that owns it, as a rule the host's UI thread; nothing here locks.
template <typename T>
class ValueReporter : public KVCObject, public Object, public DestructorObserver {
public:
    explicit ValueReporter(const String& name) : Object(name) {}
    ~ValueReporter() override = default;

    // [ui-thread] Fires with a reference to the value as it is held after a change.
    virtual Signal<T&>& GetSignal() = 0;
    // [ui-thread]
    virtual T GetValue() const = 0;
};

}  // namespace Controller
