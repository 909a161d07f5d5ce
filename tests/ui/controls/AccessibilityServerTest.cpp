/*
 * Builds controls in a frame on a native window and questions them as an assistive client would,
 * through IAccessible. The frame's accessibility root mirrors controls, and the containers that
 * hold them, as servers, found by window or by child id. Tests compare names, roles, states,
 * values, screen positions, recorded events and posted rebuild requests, and keep servers beyond
 * their window's life to see that they answer with an error. Strings and object pointers handed
 * out belong to the caller, so they are freed or released here. The last test goes through a real
 * host window's procedure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamTypes.h"
#include "ui/fileview/FileExplorerView.h"
#include "platform/system/TickCount.h"
#include "platform/win/Accessibility.h"
#include "platform/win/Com.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/ManualTickCount.h"
#include "tests/support/TextMutation.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/Window.h"
#include "ui/graphics/DrawContext.h"
#include "ui/platform/AccessibilityServer.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

namespace {

using namespace Win;
using UI::Point;
using UI::Rect;
using UI::Window;
using UI::Native::AccessibilityServer;
using UI::Native::AccessibilityServerRootWin32;
using UI::Native::ChildIdOf;
using UI::Native::ChildVariant;

// CHILDID_SELF is 0 and addresses the object itself, where other ids pick one of its children.
const VARIANT self = ChildVariant(CHILDID_SELF);

// Takes over the string and frees it, so the caller must not use it again. Null gives an empty
// result, and SysFreeString accepts null.
std::string Narrow(BSTR text)
{
    std::string narrow = String::FromWide(text != nullptr ? text : u"").CString();
    SysFreeString(text);
    return narrow;
}

// The caller owns the result and has to free it with SysFreeString.
BSTR Wide(const char* text)
{
    return UI::Native::ToBSTR(String(text));
}

// A horizontal slider whose track leaves room for the positions 0 to range beside the handle.
UI::Slider* NewSlider(UI::Frame* frame, Window* parent, const char* name, int32_t range)
{
    auto* slider = new UI::Slider(frame, parent, name);
    // A range of 10 makes the track ten pixels longer than the handle, which can then rest at 0 to
    // 10.
    slider->SetBounds(0, 0, range + static_cast<int32_t>(UI::Slider::kDefaultHandleLength), 10);
    return slider;
}

// A frame of 400 x 300 in a native window whose client area starts at (100, 50) on the screen,
// with the events of its accessibility tree recorded.
class AccessibilityTree : public ::testing::Test {
protected:
    AccessibilityTree()
    {
        EnsureWindowClass("QxAccessibilityTree", &DefWindowProcW);
        // A popup window without border or caption has its client area at its own position, so
        // frame coordinates become screen coordinates by adding (100, 50).
        native = CreateWindowExW(0, "QxAccessibilityTree", u"Pellux Editor", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300,
                                 nullptr, nullptr, nullptr);
        canvas.SetFocusIndicatorFactory(nullptr);
        frame.AttachHost(native, &dc);
    }
    // The body runs before the members are destroyed, so the native window goes while the frame
    // still exists.
    ~AccessibilityTree() override
    {
        // The root goes with the frame; the sync messages it posted go with the window.
        DestroyWindow(native);
    }

    // The first call makes the root and mirrors the windows present at that time. Tests therefore
    // build their controls first; a control added later gets its server from the next SyncTree.
    AccessibilityServerRootWin32* Root()
    {
        return static_cast<AccessibilityServerRootWin32*>(frame.GetAccessibilityRoot());
    }
    // Null for a window that is not mirrored.
    AccessibilityServer* ServerOf(const Window* window) { return Root()->FindServer(window); }
    // The posted requests for a rebuild of the tree, taken off the queue.
    int TakeSyncPosts()
    {
        int posts = 0;
        MSG message;
        const uint32_t sync = UI::RegisterCanvasMessages().syncAccessibilityTree;
        // The same id at both ends of the filter leaves other messages in the queue, and removal
        // means the next call counts only newer posts.
        while (PeekMessageW(&message, native, sync, sync, PM_REMOVE))
            ++posts;
        return posts;
    }
    LONG ChildCount(IAccessible* object)
    {
        // Starts at -1, so that a failed call cannot pass for an object without children.
        LONG count = -1;
        EXPECT_EQ(object->get_accChildCount(&count), S_OK);
        return count;
    }
    // A null name and an empty one both come out as "". Tests that must tell a failed call apart
    // call get_accName themselves.
    std::string Name(IAccessible* object, LONG id = CHILDID_SELF)
    {
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(ChildVariant(id), &name), S_OK);
        return Narrow(name);
    }
    // Unlike Name, this keeps a null string, shown as "(null)", apart from an empty one, and
    // passes the result code on without judging it.
    std::pair<HRESULT, std::string> Value(IAccessible* object, LONG id = CHILDID_SELF)
    {
        BSTR value = nullptr;
        const HRESULT result = object->get_accValue(ChildVariant(id), &value);
        return {result, value != nullptr ? Narrow(value) : std::string("(null)")};
    }
    LONG State(IAccessible* object, LONG id = CHILDID_SELF)
    {
        VARIANT state;
        EXPECT_EQ(object->get_accState(ChildVariant(id), &state), S_OK);
        return state.lVal;
    }
    LONG Role(IAccessible* object, LONG id = CHILDID_SELF)
    {
        VARIANT role;
        EXPECT_EQ(object->get_accRole(ChildVariant(id), &role), S_OK);
        return role.lVal;
    }
    HRESULT Put(IAccessible* object, const char* text)
    {
        BSTR value = Wide(text);
        const HRESULT result = object->put_accValue(self, value);
        // The string stays the caller's after put_accValue, so it is freed here whatever the
        // result was.
        SysFreeString(value);
        return result;
    }

    UI::Canvas canvas{"UI/Layouts"};
    UI::Frame frame{&canvas, Point(0, 0), Rect(0, 399, 0, 299)};
    UI::DrawContext dc;
    HWND native = nullptr;
    // Records from the start of the test; Clear drops what came earlier, so that a comparison
    // covers a single step.
    WinEventRecorder events;
};

TEST(AccessibleName, EachKindCutsItsOwnSuffixesInOrder)
{
    UI::Canvas canvas("UI/Layouts");
    UI::Frame frame(&canvas, Point(0, 0), Rect(0, 99, 0, 99));
    Window panel(&frame, nullptr, "Panel");
    UI::SimpleSliderGroup labelled(&frame, &panel, "Width SliderGroup");
    // A label, once set, replaces the window's name, as the radio button's own text does below.
    // Groups without a label fall back to the name with its suffix cut.
    labelled.SetLabel("Band 1 Width");
    struct Case {
        Window* window;
        const char* expected;
    };
    // A suffix needs a space before it and is matched in any case, so "PushButton" alone stays
    // whole. Each kind tries its suffixes once in a fixed order: an edit cuts " Edit" and then "
    // Text", so "Gain Text Edit" loses both while "Gain Edit Text" loses only the last word. For a
    // slider, " Slider" comes before " SliderGroup".
    const Case cases[] = {
        {new UI::PushButton(&frame, &panel, "Bypass PushButton"), "Bypass"},
        {new UI::PushButton(&frame, &panel, "Bypass Button"), "Bypass"},
        {new UI::PushButton(&frame, &panel, "bypass pushbutton"), "bypass"},
        {new UI::PushButton(&frame, &panel, "PushButton"), "PushButton"},
        {new UI::Button(&frame, &panel, "Play PushButton"), "Play PushButton"},
        {new UI::CheckBox(&frame, &panel, "Solo Button"), "Solo"},
        {new UI::RadioButton(&frame, &panel, "Left Button", "Left channel"), "Left channel"},
        {new UI::Edit(&frame, &panel, "Gain Edit Text"), "Gain Edit"},
        {new UI::Edit(&frame, &panel, "Gain Text Edit"), "Gain"},
        {new UI::SimpleSliderGroup(&frame, &panel, "Width SliderGroup"), "Width"},
        {&labelled, "Band 1 Width"},
        {new UI::Slider(&frame, &panel, "Pan SliderGroup Slider"), "Pan"},
        {new UI::Slider(&frame, &panel, "Pan Slider SliderGroup"), "Pan Slider"},
        {new UI::ListBox(&frame, &panel, "Presets ListBox"), "Presets"},
        {new UI::Text(&frame, &panel, "Title Label", "Stereo"), "Title"},
        {new UI::ComboBox(&frame, &panel, "Mode ComboBox"), "Mode"},
        {new UI::Knob(&frame, &panel, "Drive Knob"), "Drive"},
        {&panel, "Panel"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(UI::Native::GetAccessibleName(c.window), c.expected);
    }
}

TEST(ChildIds, AreNeverPositiveAndZeroOnlyForNoWindow)
{
    EXPECT_EQ(ChildIdOf(nullptr), 0);
    // The addresses are only turned into numbers, never read through.
    for (const uintptr_t address : {uintptr_t{0x7D0}, uintptr_t{0x12345678FFFFFFF0}, uintptr_t{0x80000000}}) {
        SCOPED_TRACE(address);
        const auto low = static_cast<int32_t>(static_cast<uint32_t>(address));
        const int32_t id = ChildIdOf(reinterpret_cast<const Window*>(address));
        EXPECT_LT(id, 0);
        // The id is the low half of the address, made negative: 0x7D0 gives -2000, and a low half
        // of 0xFFFFFFF0 is -16 already. 0x80000000 has no positive counterpart and stays as it is.
        // Negative ids cannot collide with the positions 1 to n of children and items.
        EXPECT_EQ(id, low > 0 ? -low : low);
    }
}

TEST_F(AccessibilityTree, TheServersMirrorContainersWithControlsAndTheControlsAlone)
{
    Window panel(&frame, nullptr, "Panel");
    Window boxes(&frame, nullptr, "Boxes");
    Window inner(&frame, &boxes, "Inner");
    auto* bypass = new UI::PushButton(&frame, &panel, "Bypass PushButton", "Off");
    auto* group = new UI::SimpleSliderGroup(&frame, &panel, "Width SliderGroup");
    // Taken once the windows exist, so the tree made with the root holds them without a rebuild.
    AccessibilityServerRootWin32* root = Root();

    EXPECT_EQ(ChildCount(root), 1) << "a box of boxes has no server";
    EXPECT_EQ(ServerOf(&boxes), nullptr);
    EXPECT_EQ(ServerOf(&inner), nullptr);
    AccessibilityServer* panelServer = ServerOf(&panel);
    ASSERT_NE(panelServer, nullptr);
    EXPECT_EQ(ChildCount(panelServer), 5)
        << "the button, the group, and beside the group its name label, unit label and readout";
    EXPECT_EQ(ServerOf(group->GetSlider()), nullptr) << "a control's children are not mirrored";
    EXPECT_EQ(panelServer->GetName(), "AccessibilityServer (Panel)");

    IDispatch* child = nullptr;
    // Positive ids are positions counted from 1, in the order the windows were made, so 2 is the
    // group behind the button.
    ASSERT_EQ(panelServer->get_accChild(ChildVariant(2), &child), S_OK);
    EXPECT_EQ(child, static_cast<IAccessible*>(ServerOf(group)));
    // The pointer came with a reference of its own, which has to be given back.
    child->Release();
    EXPECT_EQ(panelServer->get_accChild(ChildVariant(6), &child), E_INVALIDARG) << "6 is looked up as an id";
    // A negative id is resolved from the root even though the button sits one level below the
    // panel.
    ASSERT_EQ(root->get_accChild(ChildVariant(ChildIdOf(bypass)), &child), S_OK);
    EXPECT_EQ(child, static_cast<IAccessible*>(ServerOf(bypass)));
    child->Release();

    IDispatch* parent = nullptr;
    ASSERT_EQ(ServerOf(bypass)->get_accParent(&parent), S_OK);
    EXPECT_EQ(parent, static_cast<IAccessible*>(panelServer));
    parent->Release();

    // The root resolves the ids events name, and forwards to the server.
    EXPECT_EQ(Name(root, ChildIdOf(bypass)), "Bypass");
    EXPECT_EQ(Value(root, ChildIdOf(bypass)), std::make_pair(S_OK, std::string("Off")));
    EXPECT_EQ(Name(root), "Pellux Editor") << "the host window's title";
    EXPECT_EQ(Role(root), ROLE_SYSTEM_DOCUMENT);
    // With these ids get_accName returns other texts than the name: the kind of control, or its
    // label.
    EXPECT_EQ(Name(ServerOf(bypass), DISPID_ACC_TYPE_NAME), "PushButton");
    EXPECT_EQ(Name(ServerOf(group), DISPID_ACC_TEXT), "") << "no label yet";
    BSTR name = nullptr;
    // A negative id could name a window, but none here has this one, so the call is refused and no
    // string is handed out.
    EXPECT_EQ(root->get_accName(ChildVariant(-77), &name), E_INVALIDARG);
}

TEST_F(AccessibilityTree, RolesStatesAndActionsFollowTheControls)
{
    Window panel(&frame, nullptr, "Panel");
    auto* check = new UI::CheckBox(&frame, &panel, "Solo");
    auto* edit = new UI::Edit(&frame, &panel, "Gain Edit");
    auto* toggle = new UI::Button(&frame, &panel, "Link Button", UI::Button::MODE_TOGGLEONMOUSEPRESS);
    auto* group = new UI::SimpleSliderGroup(&frame, &panel, "Width");
    auto* label = new UI::Text(&frame, &panel, "Title Label", "Stereo");
    Window hidden(&frame, nullptr, "Hidden");
    // The knob is two levels below the window that is hidden later, so its state has to take the
    // whole chain of parents into account.
    auto* buried = new UI::Knob(&frame, new Window(&frame, &hidden, "Inner"), "Drive Knob");
    AccessibilityServerRootWin32* root = Root();
    // A text label is a control, mirrored like the others without a sync of its own.
    AccessibilityServer* checkServer = ServerOf(check);

    EXPECT_EQ(Role(checkServer), ROLE_SYSTEM_CHECKBUTTON);
    // An unchecked box is focusable and nothing else; CHECKED and FOCUSED are added by the action
    // below.
    EXPECT_EQ(State(checkServer), STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(Value(checkServer), std::make_pair(S_OK, std::string("0")));
    EXPECT_EQ(checkServer->accDoDefaultAction(self), S_OK);
    EXPECT_TRUE(check->IsChecked()) << "a click at its centre";
    // The press takes the focus, as a click does.
    EXPECT_EQ(State(checkServer), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(Value(checkServer), std::make_pair(S_OK, std::string("1")));

    // The toggle stays down after its click, hence PRESSED, and this second click moves the focus
    // away from the check box.
    EXPECT_EQ(ServerOf(toggle)->accDoDefaultAction(self), S_OK);
    EXPECT_EQ(State(ServerOf(toggle)), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_PRESSED | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(Role(ServerOf(toggle)), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(Role(ServerOf(edit)), ROLE_SYSTEM_TEXT);
    // The edit names a default action in the table below, yet refuses to carry it out.
    EXPECT_EQ(ServerOf(edit)->accDoDefaultAction(self), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Role(ServerOf(group)), ROLE_SYSTEM_SLIDER);
    EXPECT_EQ(Role(ServerOf(label)), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(Role(ServerOf(&panel)), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(State(ServerOf(&panel)), 0) << "a container is not focusable";
    EXPECT_EQ(State(ServerOf(buried)), STATE_SYSTEM_FOCUSABLE);
    hidden.Hide();
    EXPECT_EQ(State(ServerOf(buried)), STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_FOCUSABLE) << "a hidden ancestor";
    edit->SetEnabled(false);
    // Disabling takes FOCUSABLE away as well: READONLY is the only flag left.
    EXPECT_EQ(State(ServerOf(edit)), STATE_SYSTEM_READONLY);

    struct Action {
        AccessibilityServer* server;
        HRESULT shortcutResult;
        const char* shortcut;
        HRESULT actionResult;
        const char* action;
    };
    // The edit is disabled by now and still names its shortcut and action. Controls without one
    // answer S_FALSE with no string, whereas the root answers E_FAIL for a shortcut and S_FALSE
    // for an action.
    const Action actions[] = {
        {ServerOf(edit), S_OK, "Enter", S_OK, "Edit"},           {checkServer, S_OK, "Enter", S_OK, "Press"},
        {ServerOf(toggle), S_FALSE, "(null)", S_OK, "Press"},    {ServerOf(group), S_OK, "Enter", S_OK, "Edit"},
        {ServerOf(label), S_FALSE, "(null)", S_FALSE, "(null)"}, {root, E_FAIL, "(null)", S_FALSE, "(null)"},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.server->GetName().CString());
        BSTR text = nullptr;
        EXPECT_EQ(a.server->get_accKeyboardShortcut(self, &text), a.shortcutResult);
        EXPECT_EQ(text != nullptr ? Narrow(text) : "(null)", a.shortcut);
        // Narrow has freed the first string. Without this reset, a call that writes nothing would
        // leave the old pointer to be freed again.
        text = nullptr;
        EXPECT_EQ(a.server->get_accDefaultAction(self, &text), a.actionResult);
        EXPECT_EQ(text != nullptr ? Narrow(text) : "(null)", a.action);
    }

    // Focus: a focused slider stands for its group, and the tree leads a client down to it.
    frame.SetFocusWindow(group->GetSlider());
    // Only the FOCUSED bit is compared, so the group's other flags do not matter.
    EXPECT_EQ(State(ServerOf(group)) & STATE_SYSTEM_FOCUSED, STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    // The panel hands out the group's server, the group answers with its own id, and the root, two
    // levels above the focus, answers with nothing.
    ASSERT_EQ(ServerOf(&panel)->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    EXPECT_EQ(focus.pdispVal, static_cast<IAccessible*>(ServerOf(group)));
    // Releases the object held in the variant before the variant is used again.
    VariantClear(&focus);
    ASSERT_EQ(ServerOf(group)->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, CHILDID_SELF);
    ASSERT_EQ(root->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_EMPTY);
    ASSERT_EQ(ServerOf(label)->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_EMPTY);
}

TEST_F(AccessibilityTree, ValuesAreReadAndSetAsEachControlTakesThem)
{
    Window panel(&frame, nullptr, "Panel");
    auto* combo = new UI::ComboBox(&frame, &panel, "Mode ComboBox");
    combo->SetItemNames({"Stereo", "Mono"});
    // The prefix goes in front of the chosen item in the undo text: "Mode: Mono".
    combo->SetStringProperty("UndoPrefix", "Mode");
    auto* slider = NewSlider(&frame, &panel, "Pan Slider", 10);
    auto* check = new UI::CheckBox(&frame, &panel, "Solo");
    auto* group = new UI::SimpleSliderGroup(&frame, &panel, "Width");
    auto* edit = new UI::Edit(&frame, &panel, "Gain Edit", "0 dB");
    auto* files = new UI::FileExplorerView(&frame, &panel, "Samples");
    auto* label = new UI::Text(&frame, &panel, "Title Label", "Stereo");
    // The parameter's range of -10 to 10 becomes the group's limits and what it reports as minimum
    // and maximum.
    Controller::FloatParamMemory width(0.0f, {-10.0f, 10.0f});
    group->BindParam(&width);
    int edited = 0;
    edit->editCommitted.Connect(frame, [&edited] { ++edited; });
    std::vector<String> undo;
    // A chosen item asks for an undo text once; the refused "x" asks for none, which leaves two
    // entries.
    combo->GetUndoTextSignal().Connect(frame, [&undo](String& text) { undo.push_back(text); });
    // A text label is a control, mirrored like the others without a sync of its own.

    struct Case {
        Window* window;
        const char* text;
        HRESULT result;
        const char* value;
    };
    // The rows run in order, so each refusal must show the value the row before it left. The combo
    // box matches the start of an item in any case. The slider trims spaces and lowers 12 to 10,
    // but refuses a sign of minus or a fraction. The group rounds to one decimal, turns -0.04 into
    // "0.0" without a minus, and lowers 40 to 10.0.
    const Case cases[] = {
        {combo, "MON", S_OK, "Mono"},
        {combo, "x", E_INVALIDARG, "Mono"},
        {combo, "st", S_OK, "Stereo"},
        {slider, "12", S_OK, "10"},
        {slider, " +7 ", S_OK, "7"},
        {slider, "-1", E_INVALIDARG, "7"},
        {slider, "3.5", E_INVALIDARG, "7"},
        {check, "TRUE", S_OK, "1"},
        {check, "yes", E_INVALIDARG, "1"},
        {check, "False", S_OK, "0"},
        {group, "2.54", S_OK, "2.5"},
        {group, "-0.04", S_OK, "0.0"},
        {group, "40", S_OK, "10.0"},
        {group, "abc", E_INVALIDARG, "10.0"},
        {edit, "-3 dB", S_OK, "-3 dB"},
        {label, "Mono", E_INVALIDARG, "Stereo"},
        {files, "x.wav", E_INVALIDARG, "No selection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window->GetName().CString()) + " <- " + c.text);
        EXPECT_EQ(Put(ServerOf(c.window), c.text), c.result);
        EXPECT_EQ(Value(ServerOf(c.window)), std::make_pair(S_OK, std::string(c.value)));
    }
    // One edit row was taken, and it committed the text once.
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(undo, (std::vector<String>{"Mode: Mono", "Mode: Stereo"}));

    files->SetSelectedPath(String("/samples/Kick 01.wav"));
    // The value is the file's name without its folder and extension.
    EXPECT_EQ(Value(ServerOf(files)), std::make_pair(S_OK, std::string("Kick 01")));
    EXPECT_EQ(Value(ServerOf(&panel)), std::make_pair(S_FALSE, std::string("(null)")));

    // The range of a slider group and of a slider; nothing for others, and always S_OK.
    EXPECT_EQ(Value(ServerOf(group), DISPID_ACC_RANGE_MINIMUM), std::make_pair(S_OK, std::string("-10.000000")));
    // The group's limits are written with six decimals, the slider's as whole numbers.
    EXPECT_EQ(Value(ServerOf(group), DISPID_ACC_RANGE_MAXIMUM), std::make_pair(S_OK, std::string("10.000000")));
    EXPECT_EQ(Value(ServerOf(slider), DISPID_ACC_RANGE_MINIMUM), std::make_pair(S_OK, std::string("0")));
    EXPECT_EQ(Value(ServerOf(slider), DISPID_ACC_RANGE_MAXIMUM), std::make_pair(S_OK, std::string("10")));
    EXPECT_EQ(Value(ServerOf(label), DISPID_ACC_RANGE_MAXIMUM), std::make_pair(S_OK, std::string("")));
    EXPECT_EQ(Value(Root(), DISPID_ACC_RANGE_MINIMUM), std::make_pair(S_OK, std::string("")));

    // A combo box inside its own selection change takes nothing.
    HRESULT inside = S_OK;
    // Tries a second change from within the first one. The result starts as S_OK, so only a call
    // that really ran and was refused can turn it into E_INVALIDARG.
    combo->GetChangedSignal().Connect(frame, [&] { inside = Put(ServerOf(combo), "Mono"); });
    // Stereo is selected already, yet taking it again emits the changed signal, which is what runs
    // the inner attempt.
    EXPECT_EQ(Put(ServerOf(combo), "st"), S_OK);
    EXPECT_EQ(inside, E_INVALIDARG);
    EXPECT_EQ(Value(ServerOf(combo)).second, "Stereo");
}

TEST_F(AccessibilityTree, ValueChangesRaiseEventsWithTheWindowsChildIdUntilDisconnected)
{
    Window panel(&frame, nullptr, "Panel");
    auto* list = new UI::ListBox(&frame, &panel, "Presets ListBox");
    list->SetBounds(10, 20, 100, 60);
    for (const char* item : {"Wide", "Narrow", "Mono"})
        list->InsertItem(item);
    // A click that leaves the focus where it is: the only event is the value's.
    list->focusOnClick = false;
    auto* slider = NewSlider(&frame, &panel, "Pan Slider", 10);
    Window filesPanel(&frame, nullptr, "Files Panel");
    auto* files = new UI::FileExplorerView(&frame, &filesPanel, "Preset FileExplorer");
    AccessibilityServer* server = ServerOf(list);

    EXPECT_EQ(Role(server), ROLE_SYSTEM_LIST);
    EXPECT_EQ(ChildCount(server), 3);
    EXPECT_EQ(Value(server), std::make_pair(S_OK, std::string("No selection")));
    VARIANT selection;
    EXPECT_EQ(server->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.vt, VT_EMPTY);
    // ClickItem counts from 0 and child ids from 1, so the third item is 2 here and 3 in the
    // selection.
    list->ClickItem(2);
    EXPECT_EQ(server->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.vt, VT_I4);
    EXPECT_EQ(selection.lVal, 3);
    EXPECT_EQ(Value(server), std::make_pair(S_OK, std::string("Mono")));
    // The event carries the list's negative window id, which a client hands back to the root to
    // reach the server.
    EXPECT_EQ(events.Events(),
              (std::vector<WinEvent>{{EVENT_OBJECT_VALUECHANGE, native, OBJID_CLIENT, ChildIdOf(list)}}));

    // Items are addressed by 1 to n.
    EXPECT_EQ(Name(server, 1), "Wide");
    // A name beyond the items is empty with S_OK, while a location beyond them is refused further
    // down.
    EXPECT_EQ(Name(server, 9), "") << "beyond the items";
    EXPECT_EQ(Role(server, 2), ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(State(server, 3), STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED);
    EXPECT_EQ(State(server, 1), STATE_SYSTEM_SELECTABLE);
    LONG left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(server->accLocation(&left, &top, &width, &height, ChildVariant(2)), S_OK);
    // The list starts at (100 + 10, 50 + 20) = (110, 70) and its rows are 18 high, so the second
    // row begins at 88.
    EXPECT_EQ(std::vector<LONG>({left, top, width, height}), std::vector<LONG>({110, 88, 100, 18}));
    EXPECT_EQ(server->accLocation(&left, &top, &width, &height, ChildVariant(4)), E_INVALIDARG);
    VARIANT hit;
    // 95 lies 25 pixels below the list's top, which is within the second row, 18 to 35.
    ASSERT_EQ(server->accHitTest(150, 95, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 2);
    // 50 is left of the list's edge at 110.
    EXPECT_EQ(server->accHitTest(50, 105, &hit), S_FALSE);
    list->multiSelect = true;
    // The first item joins the third one, which is still selected from the click.
    list->GetItem(0)->SetSelected(true);
    EXPECT_EQ(server->get_accSelection(&selection), DISP_E_MEMBERNOTFOUND) << "two selected items";

    events.Clear();
    // A value put by a client counts as the user's change, while SetPosition comes from code and
    // raises nothing.
    EXPECT_EQ(Put(ServerOf(slider), "4"), S_OK);
    slider->SetPosition(5);
    EXPECT_EQ(events.Events(),
              (std::vector<WinEvent>{{EVENT_OBJECT_VALUECHANGE, native, OBJID_CLIENT, ChildIdOf(slider)}}))
        << "the user's change only";

    // A file added to the view's selection is its value at once, with one notification.
    events.Clear();
    files->AddSelectedPath("/presets/Wide.xyz");
    // Adding the same path again changes nothing and must not raise a second event.
    files->AddSelectedPath("/presets/Wide.xyz");
    EXPECT_EQ(Value(ServerOf(files)), std::make_pair(S_OK, std::string("Wide")));
    EXPECT_EQ(events.Events(),
              (std::vector<WinEvent>{{EVENT_OBJECT_VALUECHANGE, native, OBJID_CLIENT, ChildIdOf(files)}}));

    // A client keeps a server whose window left: it answers E_FAIL and raises nothing.
    AccessibilityServer* kept = ServerOf(slider);
    // Stands for a client's own reference; without it the server could be freed with its window,
    // and the calls below would reach a dead object.
    kept->AddRef();
    events.Clear();
    delete slider;
    // The slider is gone; its former address serves only as a key for the lookup.
    EXPECT_EQ(ServerOf(slider), nullptr);
    BSTR name = nullptr;
    EXPECT_EQ(kept->get_accName(self, &name), E_FAIL);
    LONG count = 0;
    EXPECT_EQ(kept->get_accChildCount(&count), E_FAIL);
    EXPECT_EQ(kept->accLocation(&left, &top, &width, &height, self), E_FAIL);
    EXPECT_EQ(kept->accHitTest(0, 0, &hit), E_FAIL);
    EXPECT_EQ(ChildCount(ServerOf(&panel)), 3) << "the slider and its readout, counted until the next sync";
    // The rebuild drops the entries of windows that left, so only the list remains under the
    // panel.
    Root()->SyncTree();
    EXPECT_EQ(ChildCount(ServerOf(&panel)), 1);
    // Zero shows that the tree had already given up its own reference.
    EXPECT_EQ(kept->Release(), 0u);
    EXPECT_TRUE(events.Events().empty());
}

TEST_F(AccessibilityTree, LocationsAndHitTestsAreOnTheScreen)
{
    Window panel(&frame, nullptr, "Panel");
    panel.SetBounds(20, 10, 200, 100);
    auto* button = new UI::PushButton(&frame, &panel, "Play PushButton");
    button->SetBounds(5, 5, 40, 20);
    auto* clipped = new UI::PushButton(&frame, &panel, "Stop PushButton");
    clipped->SetBounds(60, 5, 40, 20);
    // A Rect lists left, right, top and bottom with both ends included, so this one is 10 by 10
    // pixels, starting at (10, 2) inside the button.
    clipped->SetHitRect(Rect(10, 19, 2, 11));
    AccessibilityServerRootWin32* root = Root();

    struct Case {
        IAccessible* object;
        std::vector<LONG> location;
    };
    // Places add up along the parents: the button is at 100 + 20 + 5 = 125 and 50 + 10 + 5 = 65. A
    // button with a hit rectangle reports that instead: 100 + 20 + 60 + 10 = 190 and 50 + 10 + 5 +
    // 2 = 67.
    const Case cases[] = {
        {root, {100, 50, 400, 300}},
        {ServerOf(&panel), {120, 60, 200, 100}},
        {ServerOf(button), {125, 65, 40, 20}},
        {ServerOf(clipped), {190, 67, 10, 10}},
    };
    for (const Case& c : cases) {
        LONG left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(c.object->accLocation(&left, &top, &width, &height, self), S_OK);
        EXPECT_EQ(std::vector<LONG>({left, top, width, height}), c.location);
    }
    VARIANT hit;
    // The point is over the button, but the root answers with the panel, and the client has to ask
    // the panel in turn.
    ASSERT_EQ(root->accHitTest(130, 70, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    EXPECT_EQ(hit.pdispVal, static_cast<IAccessible*>(ServerOf(&panel))) << "only direct children";
    VariantClear(&hit);
    ASSERT_EQ(ServerOf(&panel)->accHitTest(130, 70, &hit), S_OK);
    EXPECT_EQ(hit.pdispVal, static_cast<IAccessible*>(ServerOf(button)));
    VariantClear(&hit);
    // The second button starts at 180, so 182 is 2 pixels into it, left of its hit rectangle at
    // 10. The panel answers for itself.
    ASSERT_EQ(ServerOf(&panel)->accHitTest(182, 70, &hit), S_OK) << "outside the hit rectangle";
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, CHILDID_SELF);
    // One pixel left of the frame: no hit, and the variant is left empty.
    EXPECT_EQ(root->accHitTest(99, 70, &hit), S_FALSE);
    EXPECT_EQ(hit.vt, VT_EMPTY);
}

TEST_F(AccessibilityTree, AComboPopupsItemsAreTheComboBoxNamesAndItsHighlightTheSelection)
{
    Window panel(&frame, nullptr, "Panel");
    auto* combo = new UI::ComboBox(&frame, &panel, "Mode ComboBox");
    combo->SetItemNames({"Stereo", "Mono", "Wide"});
    // The list's own frame, shown in the same native window for the test.
    UI::ComboBoxPopup* popup = combo->GetPopup();
    UI::Frame* listFrame = combo->GetPopupHostWindow()->GetFrame();
    UI::DrawContext listDC;
    // Attached to the same native window, the list's frame also starts at (100, 50), which the
    // screen positions below rely on.
    listFrame->AttachHost(native, &listDC);
    // The height holds three rows of 17 pixels and a border of 1 at the top and bottom: 51 + 2 =
    // 53.
    popup->SetBounds(30, 40, 80, 53);
    std::vector<uint32_t> chosen;
    Trackable owner;
    popup->GetChosenSignal().Connect(owner, [&](uint32_t index) { chosen.push_back(index); });
    // The list's frame has a root of its own, so its server is not looked up through the fixture's
    // Root.
    auto* root = static_cast<AccessibilityServerRootWin32*>(listFrame->GetAccessibilityRoot());
    AccessibilityServer* server = root->FindServer(popup);
    ASSERT_NE(dynamic_cast<UI::Native::AccessibilityServerComboBoxPopup*>(server), nullptr);
    EXPECT_EQ(root->FindServerByChildId(ChildVariant(ChildIdOf(popup))), server);

    EXPECT_EQ(Role(server), ROLE_SYSTEM_LIST);
    EXPECT_EQ(Role(server, 3), ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(ChildCount(server), 3);
    EXPECT_EQ(Name(server, 2), "Mono");
    BSTR text = nullptr;
    // Stricter than the list box, which answers an empty name for an id beyond its items.
    EXPECT_EQ(server->get_accName(ChildVariant(4), &text), E_INVALIDARG) << "above the item count";
    EXPECT_EQ(server->get_accName(ChildVariant(-1), &text), E_INVALIDARG);
    EXPECT_EQ(Value(server), std::make_pair(S_FALSE, std::string("(null)"))) << "nothing highlighted";
    // An item has a value of its own even while nothing is highlighted and the list has none.
    EXPECT_EQ(Value(server, 3), std::make_pair(S_OK, std::string("Wide")));
    VARIANT selection;
    EXPECT_EQ(server->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.vt, VT_EMPTY);
    EXPECT_EQ(server->get_accDefaultAction(ChildVariant(2), &text), S_OK);
    EXPECT_EQ(Narrow(text), "Select");
    IDispatch* object = nullptr;
    EXPECT_EQ(server->get_accChild(ChildVariant(1), &object), S_FALSE) << "items are no objects";
    EXPECT_EQ(object, nullptr);

    // The keyboard moves the highlight: a value change names the list, and the item is selected.
    popup->SetHoverIndex(0);
    // The key moves the highlight from index 0 to 1, which is item id 2.
    popup->OnKeyDown(40, 0, false);
    EXPECT_EQ(events.Events(),
              (std::vector<WinEvent>{{EVENT_OBJECT_VALUECHANGE, native, OBJID_CLIENT, ChildIdOf(popup)}}));
    EXPECT_EQ(Value(server), std::make_pair(S_OK, std::string("Mono")));
    EXPECT_EQ(State(server, 2), STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED);
    EXPECT_EQ(State(server, 1), STATE_SYSTEM_SELECTABLE);
    EXPECT_EQ(server->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.vt, VT_I4);
    EXPECT_EQ(selection.lVal, 2);

    // Rows of 17 pixels inside the list, on the screen: the frame at (100, 50), the list at (30, 40).
    LONG left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(server->accLocation(&left, &top, &width, &height, ChildVariant(2)), S_OK);
    // 100 + 30 + 1 for the border gives 131; 50 + 40 + 1 and one row of 17 give 108. The width is
    // 80 less both borders.
    EXPECT_EQ(std::vector<LONG>({left, top, width, height}), std::vector<LONG>({131, 108, 78, 17}));
    EXPECT_EQ(server->accLocation(&left, &top, &width, &height, ChildVariant(4)), E_INVALIDARG);
    VARIANT hit;
    // The rows begin at 91, so 130 is 39 pixels down, in the third row, 34 to 50.
    ASSERT_EQ(server->accHitTest(140, 130, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 3);
    ASSERT_EQ(server->accHitTest(130, 100, &hit), S_OK) << "the border";
    EXPECT_EQ(hit.lVal, CHILDID_SELF);
    // The list's left edge is at 130, so 129 is the first column outside it.
    EXPECT_EQ(server->accHitTest(129, 100, &hit), S_FALSE);

    // Choosing: an item by its id, the highlighted one by the list's own; each closes the list,
    // which gives the focus back to the combo box.
    EXPECT_EQ(server->accDoDefaultAction(ChildVariant(4)), E_INVALIDARG);
    EXPECT_TRUE(chosen.empty());
    // Opened by hand, so that the closing caused by the choice can be seen.
    popup->SetOpen(true);
    EXPECT_EQ(server->accDoDefaultAction(ChildVariant(3)), S_OK);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), combo);
    EXPECT_EQ(server->accDoDefaultAction(self), S_OK);
    // Item id 3 is index 2. The second choice takes the highlight, which still stands at index 1.
    EXPECT_EQ(chosen, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(combo->GetSelection(), 1u);
    // With no highlight the list's own action still succeeds but has nothing to choose.
    popup->SetHoverIndex(std::nullopt);
    EXPECT_EQ(server->accDoDefaultAction(self), S_OK);
    EXPECT_EQ(chosen.size(), 2u) << "nothing highlighted, nothing chosen";

    // Cut off: every checked answer is E_FAIL and the highlight raises nothing.
    server->AddRef();
    // Only the tie between list and server is cut; the popup itself lives on and can still take
    // the key below.
    root->WindowRemoved(popup);
    events.Clear();
    popup->OnKeyDown(40, 0, false);
    EXPECT_TRUE(events.Events().empty());
    LONG count = 0;
    EXPECT_EQ(server->get_accChildCount(&count), E_FAIL);
    EXPECT_EQ(server->get_accName(ChildVariant(1), &text), E_FAIL);
    EXPECT_EQ(server->get_accSelection(&selection), E_FAIL);
    EXPECT_EQ(server->accDoDefaultAction(ChildVariant(1)), E_FAIL);
    root->SyncTree();
    // After the sync the test's reference is the last one on this server.
    EXPECT_EQ(server->Release(), 0u);
}

// The root's posted rebuild: one for a layout's worth of controls, none for containers, and
// held back for 3000 ms after a post, right across the wrap of the tick count.
TEST_F(AccessibilityTree, ControlsAskForOneRebuildPerIntervalAcrossTheWrap)
{
    // Installed before the root is made, so the root's post times are read from this clock.
    TestSupport::ManualTickCount clock(5000);
    ScopedTickClock installed(clock);
    Window panel(&frame, nullptr, "Panel");
    AccessibilityServerRootWin32* root = Root();
    // Making the root builds the tree directly and posts nothing.
    EXPECT_EQ(TakeSyncPosts(), 0);

    Window box(&frame, &panel, "Box");
    EXPECT_EQ(TakeSyncPosts(), 0) << "a container alone";
    // The first button posts at 5000, and the other 49 fall within the 3000 ms after that post.
    for (int i = 0; i < 50; ++i)
        new UI::PushButton(&frame, &panel, String("Button %1").Arg(i));
    EXPECT_EQ(TakeSyncPosts(), 1) << "fifty controls";
    // 1000 ms after the post a new control still has to wait. No request is queued for it, so the
    // test runs the rebuild itself.
    clock.Set(6000);
    auto* late = new UI::Edit(&frame, &panel, "Late Edit");
    EXPECT_EQ(TakeSyncPosts(), 0);
    EXPECT_EQ(ServerOf(late), nullptr) << "mirrored only by the rebuild";
    root->SyncTree();
    EXPECT_NE(ServerOf(late), nullptr);
    EXPECT_EQ(ChildCount(ServerOf(&panel)), 51) << "the empty box pruned";

    struct Case {
        uint32_t tick;
        int posts;
    };
    // A rebuild run directly does not move the post time, so the next post is due at 5000 + 3000 =
    // 8000. 0xFFFFFC18 is 1000 before the wrap: 0xFFFFFFFF is 999 ms later, 0x7CF is 1000 + 1999 =
    // 2999 ms later and still held back, and 0x7D0 makes the full 3000.
    const Case cases[] = {
        {7999, 0}, {8000, 1}, {0xFFFFFC18u, 1}, {0xFFFFFFFFu, 0}, {0x7CFu, 0}, {0x7D0u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        clock.Set(c.tick);
        // It is a new control that asks for a rebuild, so each round makes one.
        new UI::Knob(&frame, &panel, "Knob");
        EXPECT_EQ(TakeSyncPosts(), c.posts);
    }
    EXPECT_EQ(root->GetLastPostTime(), 0x7D0u);
}

TEST_F(AccessibilityTree, FocusEventsNameTheSliderGroupOfAFocusedSlider)
{
    Window panel(&frame, nullptr, "Panel");
    auto* group = new UI::SimpleSliderGroup(&frame, &panel, "Width");
    auto* edit = new UI::Edit(&frame, &panel, "Gain Edit");
    // Focus changes are reported through the root, so nothing is recorded until it exists.
    frame.SetFocusWindow(edit);
    EXPECT_TRUE(events.Events().empty()) << "no root yet";
    Root();
    frame.SetFocusWindow(group->GetSlider());
    // Giving the focus to no window raises no event: three changes, two events.
    frame.SetFocusWindow(nullptr);
    frame.SetFocusWindow(edit);
    EXPECT_EQ(events.Events(), (std::vector<WinEvent>{{EVENT_OBJECT_FOCUS, native, OBJID_CLIENT, ChildIdOf(group)},
                                                      {EVENT_OBJECT_FOCUS, native, OBJID_CLIENT, ChildIdOf(edit)}}));
    EXPECT_LT(ChildIdOf(group), 0);
}

TEST_F(AccessibilityTree, TheFramesEndDisconnectsEveryServer)
{
    auto* panel = new Window(&frame, nullptr, "Panel");
    auto* slider = NewSlider(&frame, panel, "Pan Slider", 10);
    AccessibilityServerRootWin32* root = Root();
    AccessibilityServer* server = ServerOf(slider);
    // Extra references keep both objects alive past the disconnect, as a client's would.
    root->AddRef();
    server->AddRef();
    // Takes the panel and its slider out of the frame, so the test has to delete them itself at
    // the end.
    Window::SetFrame(panel, nullptr);
    root->DisconnectAll();
    EXPECT_EQ(root->CountServers(), 0u);
    BSTR name = nullptr;
    LONG count = 0;
    VARIANT value;
    IDispatch* parent = nullptr;
    // The root and a control's server must fail alike, and before they touch the arguments: the
    // last call passes a null value.
    for (IAccessible* object : {static_cast<IAccessible*>(root), static_cast<IAccessible*>(server)}) {
        EXPECT_EQ(object->get_accName(self, &name), E_FAIL);
        EXPECT_EQ(object->get_accChildCount(&count), E_FAIL);
        EXPECT_EQ(object->get_accParent(&parent), E_FAIL);
        EXPECT_EQ(object->get_accFocus(&value), E_FAIL);
        EXPECT_EQ(object->accSelect(0, self), E_FAIL);
        EXPECT_EQ(object->put_accValue(self, nullptr), E_FAIL);
    }
    EXPECT_EQ(Put(server, "3"), E_FAIL);
    // The slider is still alive here, so an unchanged position shows that the cut-off server no
    // longer writes to it.
    EXPECT_EQ(slider->GetPosition(), 0u);
    // Zero, because DisconnectAll dropped the tree's reference.
    EXPECT_EQ(server->Release(), 0u);
    EXPECT_EQ(root->GetReferenceCount(), 2) << "the frame's and the test's";
    root->Release();
    delete panel;
}

// Mutated values and ids from a client: an answer for each, never a crash, and a control left as
// it was when it refuses the text.
// A window of no control family that answers assistive clients itself, as a view of a higher
// layer may: the server must take every answer from the window, not from its class.
class SelfDescribed : public Window {
public:
    using Window::Window;
    // Being a control gives the window a server of its own and keeps its children from getting
    // one.
    ControlKind GetControlKind() const override { return ControlKind::kControl; }
    UI::AccessibleRole GetAccessibleRole() const override { return UI::AccessibleRole::kSlider; }
    String GetAccessibleName() const override { return "Spread"; }
    String GetAccessibleValueText() const override { return value; }
    String GetAccessibleRangeText(bool maximum) const override { return maximum ? "9" : "1"; }
    // An empty text is refused before anything changes. Otherwise the value is stored first and
    // announced second, so a listener that asks for it reads the new one.
    bool TakeAccessibleValue(const String& text) override
    {
        if (text.IsEmpty())
            return false;
        value = text;
        changed.Emit();
        return true;
    }
    uint32_t GetAccessibleStateFlags() const override { return UI::AccessibleState::kPressed; }
    std::optional<String> GetAccessibleShortcut() const override { return String("Space"); }
    std::optional<String> GetAccessibleDefaultAction() const override { return String("Nudge"); }
    // Counts the calls and reports success, since the count is above 0 after the increment.
    bool DoAccessibleDefaultAction() override { return ++nudges > 0; }
    // Left 2, right 5, top 3, bottom 4, both ends included: 4 pixels wide and 2 high.
    Rect GetAccessibleRect() const override { return Rect(2, 5, 3, 4); }
    // The server listens through this connection, which is how changed becomes a value event for
    // clients.
    void ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot) override
    {
        changed.Connect(tracker, std::move(slot));
    }

    String value = "3";
    int nudges = 0;
    Signal<> changed;
};

TEST_F(AccessibilityTree, AWindowOutsideTheControlFamiliesIsServedAsItAnswers)
{
    Window panel(&frame, nullptr, "Panel");
    auto* own = new SelfDescribed(&frame, &panel, "Spread Dial");
    own->SetBounds(20, 30, 40, 40);
    Window* inside = new Window(&frame, own, "Inside");
    AccessibilityServer* server = ServerOf(own);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(ServerOf(inside), nullptr) << "a control is mirrored alone";

    EXPECT_EQ(Role(server), ROLE_SYSTEM_SLIDER);
    EXPECT_EQ(Name(server), "Spread");
    EXPECT_EQ(Value(server), std::make_pair(S_OK, std::string("3")));
    EXPECT_EQ(Value(server, DISPID_ACC_RANGE_MINIMUM), std::make_pair(S_OK, std::string("1")));
    EXPECT_EQ(Value(server, DISPID_ACC_RANGE_MAXIMUM), std::make_pair(S_OK, std::string("9")));
    // The window reports only PRESSED; FOCUSABLE is added by the server.
    EXPECT_EQ(State(server), STATE_SYSTEM_PRESSED | STATE_SYSTEM_FOCUSABLE);
    BSTR text = nullptr;
    EXPECT_EQ(server->get_accKeyboardShortcut(self, &text), S_OK);
    EXPECT_EQ(Narrow(text), "Space");
    EXPECT_EQ(server->get_accDefaultAction(self, &text), S_OK);
    EXPECT_EQ(Narrow(text), "Nudge");
    EXPECT_EQ(server->accDoDefaultAction(self), S_OK);
    EXPECT_EQ(own->nudges, 1);
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    EXPECT_EQ(server->accLocation(&left, &top, &width, &height, self), S_OK);
    // 100 + 20 + 2 = 122 and 50 + 30 + 3 = 83, with the panel itself at the frame's origin.
    EXPECT_EQ(std::vector<LONG>({left, top, width, height}), std::vector<LONG>({122, 83, 4, 2}))
        << "its own rectangle, moved by its place in the frame and the frame's on the screen";

    events.Clear();
    EXPECT_EQ(Put(server, "7"), S_OK);
    EXPECT_EQ(Value(server), std::make_pair(S_OK, std::string("7")));
    EXPECT_EQ(events.Events(),
              (std::vector<WinEvent>{{EVENT_OBJECT_VALUECHANGE, native, OBJID_CLIENT, ChildIdOf(own)}}));
    EXPECT_EQ(Put(server, ""), E_INVALIDARG) << "the window refused it";
    EXPECT_EQ(own->value, "7");
}

TEST_F(AccessibilityTree, BadValuesAndIdsAreAnsweredWithoutHarm)
{
    Window panel(&frame, nullptr, "Panel");
    std::vector<Window*> controls = {
        [&] {
            // Built in a lambda because the combo box needs its items before it joins the list.
            auto* combo = new UI::ComboBox(&frame, &panel, "Mode ComboBox");
            combo->SetItemNames({"Stereo", "Mono"});
            return static_cast<Window*>(combo);
        }(),
        NewSlider(&frame, &panel, "Pan Slider", 10),
        new UI::CheckBox(&frame, &panel, "Solo"),
        new UI::SimpleSliderGroup(&frame, &panel, "Width"),
        new UI::Edit(&frame, &panel, "Gain Edit"),
        new UI::ListBox(&frame, &panel, "Presets ListBox"),
        new UI::PushButton(&frame, &panel, "Play PushButton"),
    };
    AccessibilityServerRootWin32* root = Root();
    // A fixed seed gives the same sequence in every run, so a failing round can be repeated.
    std::mt19937 random(51);
    const std::vector<std::string> seeds = {"Mono", "12", "TRUE", "-3.5", "false", "+7", "1e3"};
    // The results that count as an answer; any other code fails the test.
    const std::vector<HRESULT> allowed = {S_OK, S_FALSE, E_INVALIDARG, E_FAIL, DISP_E_MEMBERNOTFOUND, E_NOTIMPL};
    const auto expectAllowed = [&allowed](HRESULT result) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), result), allowed.end()) << std::hex << result;
    };
    for (int round = 0; round < 2000; ++round) {
        // The seeds are texts that one control or another takes, so small mutations land close to
        // the border between taken and refused.
        std::string text = seeds[random() % seeds.size()];
        TestSupport::MutateText(text, random, "+-.0123456789eEtrufalsMonSe \t");
        IAccessible* server = ServerOf(controls[random() % controls.size()]);
        // Reads the value before the attempt; a null string counts as empty, here and after it.
        const String before = [&] {
            BSTR value = nullptr;
            server->get_accValue(self, &value);
            const String shown = String::FromWide(value != nullptr ? value : u"");
            SysFreeString(value);
            return shown;
        }();
        BSTR value = Wide(text.c_str());
        const HRESULT result = server->put_accValue(self, value);
        SysFreeString(value);
        expectAllowed(result);
        // A result other than S_OK promises that nothing changed. After S_OK the value may differ,
        // so it is not compared.
        if (result != S_OK) {
            BSTR after = nullptr;
            server->get_accValue(self, &after);
            EXPECT_EQ(String::FromWide(after != nullptr ? after : u""), before) << text;
            SysFreeString(after);
        }

        VARIANT child;
        // One id in four is marked as a string while it holds a number, so a server has to check
        // the type before reading it. For the same reason the variant must not go to VariantClear,
        // which would free the number as a string.
        child.vt = static_cast<VARTYPE>(random() % 4 == 0 ? VT_BSTR : VT_I4);
        // Two ids in three lie between -10 and 9, around the valid positions; the rest come from
        // the full range.
        child.lVal = static_cast<LONG>(random() % 3 == 0 ? random() : random() % 20) - 10;
        IAccessible* target = random() % 2 == 0 ? static_cast<IAccessible*>(root) : server;
        // Starts as null and is reset after being freed, because a refused call may write nothing.
        BSTR out = nullptr;
        expectAllowed(target->get_accName(child, &out));
        SysFreeString(out);
        out = nullptr;
        expectAllowed(target->get_accValue(child, &out));
        SysFreeString(out);
        VARIANT answer;
        expectAllowed(target->get_accState(child, &answer));
        expectAllowed(target->get_accRole(child, &answer));
        LONG left = 0, top = 0, width = 0, height = 0;
        expectAllowed(target->accLocation(&left, &top, &width, &height, child));
        IDispatch* object = nullptr;
        // An answer may be S_OK with an object, which carries a reference to give back, or a
        // refusal with none.
        if (target->get_accChild(child, &object) == S_OK && object != nullptr)
            object->Release();
        // A null place for the result must be answered with a code too.
        expectAllowed(target->get_accName(child, nullptr));
        expectAllowed(target->accHitTest(static_cast<LONG>(random()), static_cast<LONG>(random()), &answer));
        // The hit test may have left an object in the variant, which has to be released in each
        // round.
        VariantClear(&answer);
    }
}

}  // namespace

namespace {

// The host window's procedure hands out the frame's root and runs the rebuilds the root posts.
TEST(HostWindowAccessibility, TheClientObjectIsTheFramesRootMadeOnceAndSyncsRunThroughTheProcedure)
{
    Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
    auto registry = std::make_shared<TestSupport::FakeRegistry>();
    // The settings are kept in the fake registry, so the test leaves the machine's own untouched.
    Util::ConfigFile settings("SOFTWARE/QxTest/Accessibility", registry);
    UI::Canvas canvas("UI/Layouts");
    std::unique_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, &settings));
    host->Open(nullptr, "Pellux", Rect(100, 899, 50, 649), true, UI::Native::HostWindowOptions(), false);
    const HWND native = host->GetNativeHandle();
    UI::Frame* frame = host->GetFrame();
    ASSERT_NE(native, nullptr);
    Window panel(frame, nullptr, "Panel");
    // Opening the host window does not make the root; the first request for the client object
    // does.
    EXPECT_EQ(frame->GetExistingAccessibilityRoot(), nullptr);

    EXPECT_EQ(SendMessageW(native, WM_GETOBJECT, 0, OBJID_WINDOW), 0);
    EXPECT_EQ(frame->GetExistingAccessibilityRoot(), nullptr) << "only the client object is ours";
    void* first = nullptr;
    void* second = nullptr;
    // Each fetch returns a reference of its own, so two are held: one is released soon after the
    // comparison, the other near the end.
    ASSERT_EQ(AccessibleObjectFromWindow(native, OBJID_CLIENT, IID_IAccessible, &first), S_OK);
    ASSERT_EQ(AccessibleObjectFromWindow(native, OBJID_CLIENT, IID_IAccessible, &second), S_OK);
    auto* root = static_cast<IAccessible*>(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(root, static_cast<IAccessible*>(
                        static_cast<AccessibilityServerRootWin32*>(frame->GetExistingAccessibilityRoot())));
    root->Release();
    EXPECT_EQ(CountPendingAccessibleObjects(), 0u);

    BSTR name = nullptr;
    ASSERT_EQ(root->get_accName(self, &name), S_OK);
    EXPECT_EQ(Narrow(name), "Pellux");
    IDispatch* parent = nullptr;
    ASSERT_EQ(root->get_accParent(&parent), S_OK);
    VARIANT role;
    // The parent arrives as an IDispatch pointer but is an accessible object, so it can be asked
    // for its role.
    ASSERT_EQ(static_cast<IAccessible*>(parent)->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_WINDOW) << "the system's object of the host window";
    parent->Release();

    LONG count = -1;
    ASSERT_EQ(root->get_accChildCount(&count), S_OK);
    // The panel holds no control yet and is therefore not mirrored.
    EXPECT_EQ(count, 0);
    auto* play = new UI::PushButton(frame, &panel, "Play PushButton");
    // Delivers the request the new button posted to the host's window procedure, which runs the
    // rebuild. The one child counted is the panel; the button is found below it by its id.
    PumpMessages();
    ASSERT_EQ(root->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 1) << "the posted rebuild ran";
    IDispatch* child = nullptr;
    ASSERT_EQ(root->get_accChild(ChildVariant(ChildIdOf(play)), &child), S_OK);
    child->Release();
    root->Release();
    // The panel lives on the stack and outlasts the host, so it leaves the frame before the host
    // destroys that.
    Window::SetFrame(&panel, nullptr);
    host.reset();
    // Handles what is still queued after the host is gone, so that nothing is left over for a
    // later test.
    PumpMessages();
}

}  // namespace
