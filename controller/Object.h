#pragma once

#include <vector>

#include <boost/noncopyable.hpp>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"

// A named object that can own other objects and deletes them with itself. Its Trackable base is
// released last, so connections tracked by the object stay live while derived destructors and
// the children's destructors run, and expire when the base part is gone.
//
// Objects live on one thread at a time (as a rule the host's UI thread); nothing here locks.
class Object : public Trackable, private boost::noncopyable {
public:
    explicit Object(const String& name);
    virtual ~Object();

    const String& GetName() const { return name_; }

    // [any-thread, its owner's] Takes ownership of child: it is deleted with this object. Ignored for null,
    // for a child that has (or ever had) a parent, for a child already in the list, and for this
    // object itself or one of its ancestors; the caller keeps ownership of an ignored child.
    void AdoptChild(Object* child);

    Object* GetParent() const { return parent_; }
    bool IsOwned() const { return owned_; }
    // In adoption order; an entry is null once its child was destroyed before this object.
    const std::vector<Object*>& GetChildren() const { return children_; }

private:
    String name_;
    bool destroyed_ = false;
    bool owned_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
};

// Announces its own destruction through a signal without arguments, so that others can drop
// their pointers. Combined as (KVCObject, Object, DestructorObserver), the signal fires after the
// derived parts are gone but before the Object part (and its tracker): slots may only clear their
// own references, never read the object. Its slots must not throw: the program ends if they do.
class DestructorObserver {
public:
    DestructorObserver() = default;
    DestructorObserver(const DestructorObserver&) = default;
    DestructorObserver& operator=(const DestructorObserver&) = default;
    virtual ~DestructorObserver();

    // [any-thread, its owner's]
    Signal<>& GetDestroyedSignal() { return destroyed_; }
    const Signal<>& GetDestroyedSignal() const { return destroyed_; }

private:
    Signal<> destroyed_;
};
