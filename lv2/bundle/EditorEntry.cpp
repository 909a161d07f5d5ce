// The plug-in's editor as an LV2 X11 UI: the library's own editor, opened through selector 29
// inside the host's window (ui:parent), on the running instance that instance-access hands over.
// The host's idle calls pump the editor; its changes reach the host through write_function (and
// ui:touch around a drag), the host's through port_event.
#include <X11/Xlib.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "QxBase/Util/ThreadRoles.h"
#include "lv2/FindFeature.h"
#include "lv2/PluginHandle.h"
#include "lv2/PortLayout.h"
#include "host/ArgumentBlock.h"
#include "host/ParameterAccess.h"
#include "protocol/HostProtocol.h"

namespace {

using Lv2Bridge::PluginHandle;
using Util::kUIThread;

using namespace HostProtocol;
constexpr size_t kEditorBlockSize = sizeof(EditorBlock);

struct Editor {
    PluginHandle* plugin = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    bool open = false;

    int32_t Call(Host::ArgumentBlock& block, EditorOperation operation) const
    {
        block.Put<uint32_t>(offsetof(EditorBlock, operation), operation);
        return plugin->adapter->Instance().Call(Selector::EditorCommand, kUIThread, block.Data());
    }

    // [ui-thread] A change the editor made, to the host's port.
    void Tell(uint32_t kind, uint32_t index, float value) const
    {
        const std::vector<Lv2Bridge::ControlPort>& ports = plugin->adapter->Ports();
        if (index >= ports.size())
            return;
        const Lv2Bridge::ControlPort& port = ports[index];
        if (kind == kValueChanged) {
            const float portValue = port.PortValue(value);
            write(controller, port.index, sizeof portValue, 0, &portValue);
        } else if (touch != nullptr) {
            touch->touch(touch->handle, port.index, kind == kGestureBegin);
        }
    }
};

// The editor's X11 window: the last child of the host's window once the editor opened in it.
Window EditorWindowIn(Window parent)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    XSync(display, False);
    Window root = 0, up = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) != 0 && count > 0)
        found = children[count - 1];
    if (children != nullptr)
        XFree(children);
    XCloseDisplay(display);
    return found;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin =
        static_cast<PluginHandle*>(const_cast<void*>(Lv2Bridge::FindFeature(features, LV2_INSTANCE_ACCESS_URI)));
    const auto parent = reinterpret_cast<uintptr_t>(Lv2Bridge::FindFeature(features, LV2_UI__parent));
    // Without the running instance (a host that offers no instance-access, or one that runs the
    // plug-in in another process) the host shows its generic controls instead.
    if (plugin == nullptr || parent == 0 || std::strcmp(pluginUri, Lv2Bridge::kPluginUri) != 0 ||
        plugin->pumpWindows == nullptr) {
        std::fprintf(stderr, "Pellux Imager: the editor needs the host's window and the running instance\n");
        return nullptr;
    }
    auto editor = std::make_unique<Editor>();
    editor->plugin = plugin;
    editor->write = write;
    editor->controller = controller;
    editor->resize = static_cast<const LV2UI_Resize*>(Lv2Bridge::FindFeature(features, LV2_UI__resize));
    editor->touch = static_cast<const LV2UI_Touch*>(Lv2Bridge::FindFeature(features, LV2_UI__touch));

    Editor* self = editor.get();
    Host::HostSide& side = plugin->adapter->Side();
    side.SetParameterListener([self](uint32_t kind, uint32_t index, float value) { self->Tell(kind, index, value); });
    // The editor asks for sizes in its points; it shows at display scale 1 here, where they are the
    // host's pixels, as ui:resize takes them.
    side.SetResizeListener([self](int32_t width, int32_t height) {
        Host::ArgumentBlock clamp(kEditorBlockSize);
        clamp.Put<int32_t>(offsetof(EditorBlock, width), width);
        clamp.Put<int32_t>(offsetof(EditorBlock, height), height);
        self->Call(clamp, kEditorClampSize);
        if (self->resize != nullptr)
            self->resize->ui_resize(self->resize->handle, clamp.Get<int32_t>(offsetof(EditorBlock, width)),
                                    clamp.Get<int32_t>(offsetof(EditorBlock, height)));
    });

    Host::ArgumentBlock open(kEditorBlockSize);
    open.Put<uint64_t>(offsetof(EditorBlock, parentWindow), parent);
    if (editor->Call(open, kEditorOpen) != 0) {
        side.SetParameterListener({});
        side.SetResizeListener({});
        std::fprintf(stderr, "Pellux Imager: the editor cannot open in the host's window\n");
        return nullptr;
    }
    editor->open = true;
    // The editor's own size; the host's window follows it.
    if (editor->resize != nullptr)
        editor->resize->ui_resize(editor->resize->handle, 720, 370);
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(EditorWindowIn(parent)));
    plugin->pumpWindows();
    return editor.release();
}

void Cleanup(LV2UI_Handle handle)
{
    auto* editor = static_cast<Editor*>(handle);
    Host::HostSide& side = editor->plugin->adapter->Side();
    side.SetParameterListener({});
    side.SetResizeListener({});
    if (editor->open) {
        Host::ArgumentBlock close(kEditorBlockSize);
        editor->Call(close, kEditorClose);
        editor->plugin->pumpWindows();
    }
    delete editor;
}

// A host's change of a control port: the editor's side of its parameter follows, unless it
// already has the value (the echo of the editor's own change).
void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    auto* editor = static_cast<Editor*>(handle);
    if (format != 0 || size != sizeof(float) || port < Lv2Bridge::kFirstControl)
        return;
    const std::vector<Lv2Bridge::ControlPort>& ports = editor->plugin->adapter->Ports();
    if (port - Lv2Bridge::kFirstControl >= ports.size())
        return;
    const Lv2Bridge::ControlPort& control = ports[port - Lv2Bridge::kFirstControl];
    float portValue;
    std::memcpy(&portValue, buffer, sizeof portValue);
    const float wanted = control.ParameterValue(portValue);
    const Host::ParameterAccess access(editor->plugin->adapter->Instance(), Host::ParameterList::kAutomatable);
    float current = 0.0f;
    if (access.Get(kUIThread, control.parameter, current) == 0 && current != wanted)
        access.Set(kUIThread, control.parameter, wanted);
}

int Idle(LV2UI_Handle handle)
{
    static_cast<Editor*>(handle)->plugin->pumpWindows();
    return 0;
}

const void* ExtensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idle = {Idle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &idle;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {Lv2Bridge::kEditorUri, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
