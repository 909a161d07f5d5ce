#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "QxBase/Util/String.h"
#include "platform/win/Window.h"
#include "protocol/HostProtocol.h"

class Plugin;
class PluginDefinition;

namespace DSP {
class TransformBase;
}

namespace UI {
class Canvas;
class CanvasUICodeToken;
class MainPluginWindow;
struct MainPluginWindowNativeState;
}  // namespace UI

namespace Context {
class ContextBase;
}

// The one place where the product's own parts are chosen. The entry, the instance and the
// editor never name a product class; they ask the process-wide factory.
class PluginFactory {
public:
    virtual ~PluginFactory() = default;

    // [any-thread]
    virtual const PluginDefinition& GetDefinition() const = 0;

    // [ui-thread] A new transform for the instance, owned by the caller; null while the product
    // has no transform to make, which callers treat as "no transform".
    virtual DSP::TransformBase* CreateTransform(Plugin& plugin) = 0;

    // [ui-thread] A new context for the instance that holds the token, owned by the caller. The
    // base makes a plain context that keeps no state.
    virtual Context::ContextBase* CreateContext(std::shared_ptr<UI::CanvasUICodeToken> token);

    // [ui-thread] The first step of opening an editor, before its main window is built on the
    // canvas: the product's look for the windows the window core makes itself. The base changes
    // nothing; null is no canvas.
    virtual void PrepareCanvas(UI::Canvas* canvas);

    // [ui-thread] The editor's main window in the parent at the position, on the canvas, for the
    // instance: PrepareCanvas first, then the product's window. Owned by the caller; throws what
    // the window's construction throws, with nothing left behind. The base has no window to make
    // (null: the instance then opens no editor).
    virtual UI::MainPluginWindow* CreateMainWindow(UI::Canvas& canvas, Win::HWND parent,
                                                   std::pair<int32_t, int32_t> position, Plugin& plugin,
                                                   const std::shared_ptr<UI::MainPluginWindowNativeState>& state);

    // [any-thread] A new instance from the arguments of the create selector, owned by the caller.
    // The reserved word is not used.
    virtual Plugin* CreatePlugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
                                 const HostProtocol::HostInfoBlock& hostInfo, float sampleRate, int32_t channelConfig,
                                 uint32_t reserved, bool trackAllocations);
};
