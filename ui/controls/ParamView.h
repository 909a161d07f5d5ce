#pragma once

#include <functional>
#include <memory>

#include <boost/any.hpp>

#include "QxBase/Util/String.h"
#include "controller/GrabbedParamHandle.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"

namespace UI {

class Window;

// The parameter class a view of T binds.
template <typename T>
struct ParamViewTraits;
template <>
struct ParamViewTraits<float> {
    using Param = Controller::FloatParam;
};
template <>
struct ParamViewTraits<bool> {
    using Param = Controller::BoolParam;
};
template <>
struct ParamViewTraits<unsigned int> {
    using Param = Controller::EnumParam;
};

// Receives the bound parameter's value signal and hands the value on only while the owner window
// belongs to a frame: a control outside any frame shows nothing and must not be asked to.
template <typename T>
class ParamValueForwarder {
public:
    ParamValueForwarder(std::function<void(T)> deliver, Window* owner) : deliver_(std::move(deliver)), owner_(owner) {}
    ParamValueForwarder(const ParamValueForwarder&) = delete;
    ParamValueForwarder& operator=(const ParamValueForwarder&) = delete;

    // [ui-thread]
    void Forward(T value);
    // The value connection is tracked by this, so it dies with the forwarder.
    const Trackable& GetTracker() const { return tracker_; }

private:
    Trackable tracker_;
    std::function<void(T)> deliver_;
    Window* owner_;
};

// The mix-in that binds a classic control to one parameter: one handed over in code, one found by
// the owner's "Controller Key Path" property, or else a private in-memory parameter of the view's
// own, so that the view is always bound. Mixed in beside UI::Window; the owner is that window.
//
// A parameter from outside is watched: when it is destroyed the view falls back to a private
// parameter of its own, so a control that outlives its parameter never touches it again.
//
// UI thread only, as are the parameters' signals that reach it.
template <typename T>
class ParamView {
public:
    using P = typename ParamViewTraits<T>::Param;

    static constexpr const char* kKeyPathPropertyName = "Controller Key Path";

    // [ui-thread] Null binds the private parameter.
    ParamView(Window* owner, P* param);
    explicit ParamView(Window* owner);
    ParamView(const ParamView&) = delete;
    ParamView& operator=(const ParamView&) = delete;
    // [ui-thread] An open gesture ends here (the parameter's end-change hook runs).
    virtual ~ParamView();

    // [ui-thread] Binds the parameter of the view's class found at the path from the owner's frame;
    // an empty path, no frame, nothing found or a parameter of another class keep the binding.
    virtual void SetControllerKeyPath(const String& path);
    // [ui-thread] Binds the parameter and clears the key-path property, so that a path left over
    // there does not replace a binding made in code.
    virtual void BindParam(P* param);
    virtual const P* GetParam() const { return param_; }
    virtual P* GetParam() { return param_; }
    // [ui-thread] The key-path property is from now on the prefix followed directly by
    // "Controller Key Path"; the property under the old name stays registered.
    virtual void SetPropertyPrefix(const String& prefix);
    // [ui-thread] Hooks for the control: another parameter was bound; the bound value changed.
    virtual void OnParamReplaced() {}
    virtual void OnParamValueChanged(T) {}

    // [ui-thread] Binds the parameter, or a fresh private one (at its default) for null. A gesture
    // still open on the old parameter ends first.
    void SetParam(P* param);
    // [ui-thread] Registers the key-path property under the current name unless it exists.
    void RegisterKeyPathProperty(const String& defaultValue);
    // [ui-thread] Shows the bound value once the owner joins a frame.
    void ConnectFrameChanged();
    // [ui-thread] Both hooks with the current value, frame or not; a control calls it at the end of
    // its construction, when its overrides exist.
    void NotifyParamChanged();
    // [ui-thread] Opens an edit gesture on the bound parameter; the previous one ends after the new
    // one began.
    void BeginParamChange();
    // [ui-thread] Ends the open gesture, if any.
    void EndParamChange() { editToken_.reset(); }
    bool IsParamChanging() const { return editToken_ != nullptr; }

    String GetKeyPathPropertyName() const;
    // Whether a value could be bound by this view: a KVCObject* that is a P, or a P*.
    static bool AcceptsKeyPathValue(const boost::any& value);
    bool IsBoundToOwnParam() const { return fallback_ != nullptr; }

private:
    // Connected after every new gesture token, so that the token has heard of the destruction
    // (and will not touch the parameter) before this view lets go of it.
    void WatchOutsideParam();
    void OnOutsideParamDestroyed();

    Window* owner_;
    P* param_ = nullptr;
    std::unique_ptr<P> fallback_;
    Connection valueConnection_;
    Connection destroyedConnection_;
    std::shared_ptr<Controller::GrabbedParamHandle<T>> editToken_;
    std::unique_ptr<Trackable> liveness_;
    std::unique_ptr<ParamValueForwarder<T>> forwarder_;
    String prefix_;
    bool prefixSet_ = false;
};

extern template class ParamValueForwarder<float>;
extern template class ParamValueForwarder<bool>;
extern template class ParamValueForwarder<unsigned int>;
extern template class ParamView<float>;
extern template class ParamView<bool>;
extern template class ParamView<unsigned int>;

}  // namespace UI
