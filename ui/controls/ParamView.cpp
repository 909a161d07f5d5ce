/*
 * Keeps a control tied to one live parameter at a time. SetParam is the centre: the constructor, a
 * key path, BindParam and the loss of an outside parameter all end there, and it swaps the
 * connections, ends an open gesture and creates or drops the private fallback. Values travel from
 * the parameter's signal through the forwarder to OnParamValueChanged, and only while the owner
 * has a frame. Two trackers, one in the forwarder and one in liveness_, cut the callbacks when the
 * view goes.
 */
#include "ui/controls/ParamView.h"

#include "controller/KeyValueCoding.h"
#include "ui/core/Window.h"

namespace UI {

namespace {

// The private parameter of an unbound view: in memory, and its gesture hooks reach no host.
template <typename T>
class DefaultController;

template <>
class DefaultController<float> : public Controller::FloatParamMemory {
public:
    DefaultController() : Controller::FloatParamMemory(0.0f, value_range<float>(0.0f, 1.0f), String("")) {}
};

template <>
class DefaultController<bool> : public Controller::BoolParamMemory {
public:
    DefaultController() : Controller::BoolParamMemory(false) {}
};

// Both ends of the range are 0, so an unbound enum view has just the value 0.
template <>
class DefaultController<unsigned int> : public Controller::EnumParamMemory {
public:
    DefaultController() : Controller::EnumParamMemory(0u, value_range<unsigned int>(0u, 0u)) {}
};

}  // namespace

// The frame is checked at each delivery, not when connecting. A value dropped here is not lost to
// the control: the handler from ConnectFrameChanged delivers the current one when the owner joins
// a frame.
template <typename T>
void ParamValueForwarder<T>::Forward(T value)
{
    if (owner_ != nullptr && owner_->GetFrame() != nullptr && deliver_)
        deliver_(value);
}

template <typename T>
ParamView<T>::ParamView(Window* owner, P* param) : owner_(owner), liveness_(std::make_unique<Trackable>())
{
    // The forwarder must exist before SetParam, which connects the value signal through its
    // tracker.
    forwarder_ = std::make_unique<ParamValueForwarder<T>>([this](T value) { OnParamValueChanged(value); }, owner_);
    RegisterKeyPathProperty(String());
    SetParam(param);
    ConnectFrameChanged();
}

template <typename T>
ParamView<T>::ParamView(Window* owner) : ParamView(owner, nullptr)
{
}

template <typename T>
ParamView<T>::~ParamView()
{
    // The forwarder and the liveness tracker go first, so that nothing triggered by ending the
    // gesture calls back into a view that is being destroyed. The private parameter goes last,
    // because the token may belong to it.
    prefix_ = String();
    forwarder_.reset();
    liveness_.reset();
    // Token before connection: the end-change hook of an open gesture still finds its parameter.
    editToken_.reset();
    valueConnection_.Disconnect();
    destroyedConnection_.Disconnect();
    fallback_.reset();
}

template <typename T>
String ParamView<T>::GetKeyPathPropertyName() const
{
    return prefixSet_ ? prefix_ + String(kKeyPathPropertyName) : String(kKeyPathPropertyName);
}

template <typename T>
bool ParamView<T>::AcceptsKeyPathValue(const boost::any& value)
{
    // The cast matches the stored pointer type exactly. An object held as KVCObject* needs the
    // dynamic cast to show its real class; a null one is refused.
    if (Controller::KVCObject* const* object = boost::any_cast<Controller::KVCObject*>(&value))
        return dynamic_cast<P*>(*object) != nullptr;
    return boost::any_cast<P*>(&value) != nullptr;
}

template <typename T>
void ParamView<T>::RegisterKeyPathProperty(const String& defaultValue)
{
    const String name = GetKeyPathPropertyName();
    // Leaves an existing property and its value alone, and a repeated call adds no second handler.
    if (owner_->GetStringProperty(name).has_value())
        return;
    owner_->AddStringProperty(name, "KeyPath", defaultValue);
    // Tracked by the view rather than by the window: the window outlives the mix-in while it is
    // destroyed, and a change then must not reach a view that is gone.
    owner_->GetPropertyChangedSignal(name).Connect(*liveness_, [this] {
        // The name is worked out when the change arrives, so the path is read from the property
        // under the current prefix.
        SetControllerKeyPath(owner_->GetStringProperty(GetKeyPathPropertyName()).value_or(String()));
    });
}

template <typename T>
void ParamView<T>::SetControllerKeyPath(const String& path)
{
    if (path.IsEmpty())
        return;
    Controller::KeyValueCoding* const keys = owner_->GetFrameKeys();
    if (keys == nullptr)
        return;
    if (P* const found = Controller::KeyValueCoding::FindByKeyPath<P>(keys, path))
        SetParam(found);
}

template <typename T>
void ParamView<T>::SetParam(P* param)
{
    // Cut before the gesture ends, so that whatever the old parameter signals in its end-change
    // hook no longer reaches this view. The old parameter is still alive at this point, even when
    // it is the private one.
    valueConnection_.Disconnect();
    destroyedConnection_.Disconnect();
    editToken_.reset();
    if (param != nullptr) {
        param_ = param;
        // Binding the view's own private parameter again must not delete it.
        if (fallback_.get() != param)
            fallback_.reset();
    } else {
        fallback_ = std::make_unique<DefaultController<T>>();
        param_ = fallback_.get();
    }
    valueConnection_ = param_->GetSignal().Connect(
        forwarder_->GetTracker(), [forwarder = forwarder_.get()](T& value) { forwarder->Forward(value); });
    WatchOutsideParam();
    OnParamReplaced();
    if (owner_->GetFrame() != nullptr)
        OnParamValueChanged(param_->GetValue());
}

template <typename T>
void ParamView<T>::WatchOutsideParam()
{
    destroyedConnection_.Disconnect();
    // The view owns the private parameter and replaces it itself, so there is no outside
    // destruction to watch for.
    if (fallback_ != nullptr)
        return;
    destroyedConnection_ = param_->GetDestroyedSignal().Connect(*liveness_, [this] { OnOutsideParamDestroyed(); });
}

template <typename T>
void ParamView<T>::OnOutsideParamDestroyed()
{
    // The dying parameter's gesture token has already been told (it was connected first), so
    // letting go of it touches nothing; from here on the view works on a value of its own.
    SetParam(nullptr);
}

template <typename T>
void ParamView<T>::BindParam(P* param)
{
    SetParam(param);
    // Clearing the property may run the key-path handler, which ignores an empty path, so the
    // binding just made stays.
    owner_->SetStringProperty(GetKeyPathPropertyName(), String());
}

template <typename T>
void ParamView<T>::SetPropertyPrefix(const String& prefix)
{
    prefix_ = prefix;
    prefixSet_ = true;
    // The new property starts empty; a path stored under the former name is not carried over.
    RegisterKeyPathProperty(String());
}

template <typename T>
void ParamView<T>::ConnectFrameChanged()
{
    owner_->GetFrameChangedSignal().Connect(*liveness_, [this] {
        if (param_ != nullptr && owner_->GetFrame() != nullptr)
            OnParamValueChanged(param_->GetValue());
    });
}

template <typename T>
void ParamView<T>::NotifyParamChanged()
{
    OnParamReplaced();
    OnParamValueChanged(param_->GetValue());
}

template <typename T>
void ParamView<T>::BeginParamChange()
{
    // The new token is held in a local first, and the assignment below then releases the old one.
    std::shared_ptr<Controller::GrabbedParamHandle<T>> token = param_->BeginChange();
    editToken_ = std::move(token);
    WatchOutsideParam();
}

// The member bodies are visible only here, so these are the value types that can be used. Another
// type needs its traits and extern declarations in the header, a DefaultController and its own
// lines here.
template class ParamValueForwarder<float>;
template class ParamValueForwarder<bool>;
template class ParamValueForwarder<unsigned int>;
template class ParamView<float>;
template class ParamView<bool>;
template class ParamView<unsigned int>;

}  // namespace UI
