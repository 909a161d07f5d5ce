#pragma once

#include <memory>

#include "QxBase/Util/Value.h"
#include "controller/Object.h"

namespace UI {
class Canvas;
class CanvasUICodeToken;
}  // namespace UI

namespace Util {
class ConfigFile;
class HistoryDelegate;
}  // namespace Util

namespace Controller {
class KeyValueCoding;
}

namespace Context {

// The per-instance context that the plug-in factory makes for every plug-in instance. Every
// operation does nothing here, so a bare context is a valid one that keeps no state (what the base
// factory makes); the product's context derives from it and gives the hooks their meaning. The
// order of the virtual operations is part of the interface that derived contexts rely on.
//
// Used on the host's UI thread.
class ContextBase {
public:
    // [ui-thread] Keeps the token for the context's whole life.
    explicit ContextBase(std::shared_ptr<UI::CanvasUICodeToken> token);
    ContextBase(const ContextBase&) = delete;
    ContextBase& operator=(const ContextBase&) = delete;
    // [ui-thread] Deletes the owned object (when set), then releases the token.
    virtual ~ContextBase();

    // [ui-thread] The plug-in's configuration call, with its DSP set and its settings store.
    virtual void Initialize(Controller::KeyValueCoding* dspRoot, Util::ConfigFile* configFile);
    // [ui-thread] The editor's canvas, when the editor opens.
    virtual void SetCanvas(UI::Canvas* canvas);
    // [ui-thread]
    virtual void SetHistoryDelegate(Util::HistoryDelegate* delegate);

    // [ui-thread] What the plug-in keeps under "Context State" in its state chunk; empty here.
    virtual Util::Dictionary GetState();
    // [ui-thread] The same layout for the plug-in's second state record; empty here.
    virtual Util::Dictionary GetDefaultState();
    // [ui-thread] Restores the context; ignored here.
    virtual void SetState(Util::Dictionary state);
    // [ui-thread] A state the host marks as its default one. Passes it on to SetState through the
    // virtual call, so an override of SetState serves both.
    virtual void SetDefaultState(Util::Dictionary state);

    // [ui-thread] Further hooks of the product's context.
    virtual void OnTimer();
    virtual void ResetControllers();
    virtual void Refresh();
    virtual void RegisterKeyValueRoots();
    virtual void UnregisterKeyValueRoots();

    const std::shared_ptr<UI::CanvasUICodeToken>& GetToken() const { return token_; }

protected:
    // [ui-thread] Takes ownership; an earlier object is deleted.
    void SetOwnedObject(std::unique_ptr<Object> object) { owned_ = std::move(object); }
    Object* GetOwnedObject() const { return owned_.get(); }

private:
    std::shared_ptr<UI::CanvasUICodeToken> token_;
    std::unique_ptr<Object> owned_;
};

}  // namespace Context
