#include "views/shell/DSPFrame.h"

#include <memory>
#include <utility>

#include <boost/any.hpp>

#include "controller/KeyValueCoding.h"
#include "flex/BackingView.h"
#include "flex/ControlMixins.h"
#include "flex/View.h"
#include "platform/win/Window.h"
#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"
#include "views/shell/MainPluginWindow.h"

namespace DSP {
class Element;
}

namespace UI {

namespace {

// The record of a parameter that names an element parameter; none for one that does not.
template <class P>
bool AddRecord(const P* param, std::vector<ControllerRecord>& records)
{
    if (param == nullptr)
        return false;
    const boost::any binding = param->GetElementBinding();
    const auto* element = boost::any_cast<std::pair<DSP::Element*, String>>(&binding);
    if (element == nullptr || element->first == nullptr)
        return false;
    records.push_back(ControllerRecord{element->first, 0, element->second});
    return true;
}

// A view's own private parameter stands for nothing the host knows.
template <class T>
bool AddViewRecord(Window* window, std::vector<ControllerRecord>& records)
{
    auto* view = dynamic_cast<ParamView<T>*>(window);
    if (view == nullptr || view->IsBoundToOwnParam())
        return false;
    return AddRecord(view->GetParam(), records);
}

// A flex control reports through the classic window that stands for it; its children's windows
// (a slider's track and readout, a button's face) report nothing, so one control gives one record.
void AddFlexControlRecords(Window* window, std::vector<ControllerRecord>& records)
{
    auto* backing = dynamic_cast<Quendle::BackingView*>(window);
    auto* control = backing != nullptr ? dynamic_cast<Brisvel::UIControl*>(backing->GetHostedView()) : nullptr;
    if (control == nullptr)
        return;
    for (Controller::KVCObject* controller : control->GetControllers()) {
        // Float, then enumeration, then boolean, as for a classic view.
        if (!AddRecord(dynamic_cast<const Controller::FloatParam*>(controller), records) &&
            !AddRecord(dynamic_cast<const Controller::EnumParam*>(controller), records))
            AddRecord(dynamic_cast<const Controller::BoolParam*>(controller), records);
    }
}

}  // namespace

Frame::WindowVisitor::WindowVisitorResult DSPFrame::GetControllersWindowVisitor::PostVisit(Window* window)
{
    if (window == nullptr)
        return Continue;
    // Float, then enumeration, then boolean: the first kind a window binds gives its record.
    if (!AddViewRecord<float>(window, records_) && !AddViewRecord<unsigned int>(window, records_) &&
        !AddViewRecord<bool>(window, records_))
        AddFlexControlRecords(window, records_);
    return Continue;
}

DSPFrame::DSPFrame(Canvas* canvas, const Point& origin, const Rect& rect, const String& name, EditorPlugin* plugin,
                   MainPluginWindow* mainWindow)
    : Frame(canvas, origin, rect, name), plugin_(plugin), mainWindow_(mainWindow)
{
}

DSPFrame::~DSPFrame() = default;

bool DSPFrame::PreviewMouseEvent(uint32_t kind, Point& framePoint, uint32_t modifiers, float, float)
{
    return OnMouseEvent(kind, framePoint, modifiers);
}

bool DSPFrame::OnMouseEvent(uint32_t kind, const Point& framePoint, uint32_t flags)
{
    const bool cornerKind = kind == 2 || kind == 5;
    const bool altHeld = Win::GetKeyState(Win::VK_MENU) < 0;
    if (cornerKind && (flags & kFlagBit8) != 0 && altHeld && (flags & kFlagBit16) != 0 && framePoint.x >= 0 &&
        framePoint.x < kConsoleCorner && framePoint.y >= 0 && framePoint.y < kConsoleCorner) {
        Frame* target =
            mainWindow_ != nullptr && mainWindow_->GetRootFrame() != nullptr ? mainWindow_->GetRootFrame() : this;
        String text("");
        // The entry's loop dispatches the host's messages: a host that closes the editor there
        // takes this frame and its main window along.
        const std::weak_ptr<void> alive = GetTrackableInternals();
        const bool entered = Frame::EditTextInline(target, Point(kConsoleEntryX, kConsoleEntryY), text,
                                                   kConsoleEntryWidth, {}, kConsoleEntryAlignment);
        if (entered && !alive.expired() && mainWindow_ != nullptr)
            mainWindow_->ExecuteConsoleCommand(text);
        return true;
    }
    const std::vector<ControllerRecord> records = CollectControllers(framePoint);
    if (records.empty() || plugin_ == nullptr)
        return false;
    return plugin_->NotifyParameterGroup(kind, flags, records);
}

std::vector<ControllerRecord> DSPFrame::CollectControllers(const Point& framePoint)
{
    GetControllersWindowVisitor visitor(framePoint);
    HitTestVisit(framePoint, visitor);
    return visitor.GetRecords();
}

namespace {

Controller::KeyValueCoding* RootOf(EditorPlugin* plugin)
{
    return plugin != nullptr ? plugin->GetRootController() : nullptr;
}

String PathOf(const String& element, const String& key)
{
    return element + String(".") + key;
}

}  // namespace

Controller::FloatParam* DSPFrame::FindFloatParam(const String& element, const String& key) const
{
    return Controller::KeyValueCoding::FindByKeyPath<Controller::FloatParam>(RootOf(plugin_), PathOf(element, key));
}

Controller::EnumParam* DSPFrame::FindEnumParam(const String& element, const String& key) const
{
    return Controller::KeyValueCoding::FindByKeyPath<Controller::EnumParam>(RootOf(plugin_), PathOf(element, key));
}

Controller::BoolParam* DSPFrame::FindBoolParam(const String& element, const String& key) const
{
    return Controller::KeyValueCoding::FindByKeyPath<Controller::BoolParam>(RootOf(plugin_), PathOf(element, key));
}

}  // namespace UI
