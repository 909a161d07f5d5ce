/*
 * Supplies what a product gets for each creation step it does not override: a plain context, a
 * plain instance, an untouched canvas and no main window.
 */
#include "plugin/PluginFactory.h"

#include <utility>

#include "controller/ContextBase.h"
#include "plugin/Plugin.h"

Context::ContextBase* PluginFactory::CreateContext(std::shared_ptr<UI::CanvasUICodeToken> token)
{
    return new Context::ContextBase(std::move(token));
}

Plugin* PluginFactory::CreatePlugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
                                    const HostProtocol::HostInfoBlock& hostInfo, float sampleRate,
                                    int32_t channelConfig, uint32_t, bool trackAllocations)
{
    return new Plugin(callback, hostHandle, hostText, hostInfo, sampleRate, channelConfig, trackAllocations);
}

void PluginFactory::PrepareCanvas(UI::Canvas*)
{
}

UI::MainPluginWindow* PluginFactory::CreateMainWindow(UI::Canvas& canvas, Win::HWND, std::pair<int32_t, int32_t>,
                                                      Plugin&, const std::shared_ptr<UI::MainPluginWindowNativeState>&)
{
    // The call is virtual, so a product's own PrepareCanvas still runs on the canvas although this
    // base then answers null.
    PrepareCanvas(&canvas);
    return nullptr;
}
