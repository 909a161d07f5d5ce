#include "controller/Object.h"

#include <algorithm>

Object::Object(const String& name) : name_(name)
{
}

Object::~Object()
{
    destroyed_ = true;
    // A parent that is itself tearing down is walking its array and nulls our entry itself.
    if (parent_ != nullptr && !parent_->destroyed_) {
        auto& siblings = parent_->children_;
        const auto entry = std::find(siblings.begin(), siblings.end(), this);
        if (entry != siblings.end())
            *entry = nullptr;
    }
    // By index and re-reading the size: a child's destructor may adopt into this object's array.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Object* const child = children_[i];
        if (child == nullptr)
            continue;
        delete child;
        children_[i] = nullptr;
    }
    // The tracker (Trackable base) is released after this body and the members: connections
    // tracked by this object stay live until then.
}

void Object::AdoptChild(Object* child)
{
    if (child == nullptr || child->parent_ != nullptr || child->owned_)
        return;
    if (std::find(children_.begin(), children_.end(), child) != children_.end())
        return;
    // Owning oneself or an ancestor would make an object delete itself from its own destructor.
    for (const Object* owner = this; owner != nullptr; owner = owner->parent_) {
        if (owner == child)
            return;
    }
    child->owned_ = true;
    children_.push_back(child);
    child->parent_ = this;
}

DestructorObserver::~DestructorObserver()
{
    destroyed_.Emit();
}
