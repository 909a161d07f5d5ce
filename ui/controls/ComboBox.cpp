/*
 * Shows one name out of a list and lets the user change it by click, by press-drag-release, by key
 * or through accessibility. User choices run through CommitSelection, which moves the selection,
 * writes a followed parameter and then raises the signals; a parameter change comes back through
 * OnParamValueChanged to SetSelection, which raises none of them. Items count from 0 and parameter
 * values from the range's minimum, so that minimum is added or subtracted wherever the two meet.
 * The list's window and scroll view are made once, during construction, and serve each opening
 * again.
 */
#include "ui/controls/ComboBox.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Window.h"
#include "ui/canvas/BasicWindowCreators.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ComboBoxPopup.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameTool.h"
#include "ui/core/FrameInput.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/platform/AccessibilityServerRoot.h"
#include "ui/platform/HostWindowWindows.h"

namespace UI {

namespace {

double Distance(const Point& a, const Point& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

}  // namespace

// With a null controller the box is unbound, and AddProperties then takes neither items nor a
// value from a parameter.
ComboBox::ComboBox(Frame* frame, Window* parent, const String& name, const String& labelText,
                   Controller::EnumParam* controller, std::optional<uint32_t> borderColor, int ownPopup)
    : Window(frame, parent, name), ParamView<unsigned int>(this, controller), bound_(controller != nullptr)
{
    Native::AnnounceControl(this);
    AddProperties(labelText, borderColor, ownPopup);
}

ComboBox::~ComboBox()
{
    // The label stays with the parent, which deletes it; it must not point at a box that is gone.
    if (Text* const label = GetLabel())
        label->SetOwningControl(nullptr);
    itemColors_.clear();
    // The host window deletes its frame, and with it the scroll view and the list.
    popup_ = nullptr;
    scrollView_ = nullptr;
    popupHost_.reset();
}

void ComboBox::AddProperties(const String& labelText, std::optional<uint32_t> borderColor, int ownPopup)
{
    SetDesignerMode(0);
    if (!labelText.IsEmpty())
        CreateLabel(labelText);
    // Set before the label colour property below takes GetColor as its first value.
    SetUIntProperty("Color", 0xFFFFFFFFu);
    borderColor_ = borderColor.value_or(kDefaultBorderColor);
    AddUIntProperty(kBorderColor, "Color", borderColor_);
    // Connected once the property has its first value, so that value does not run the handler;
    // borderColor_ was set directly above. The other properties follow the same order.
    GetPropertyChangedSignal(kBorderColor).Connect(this, &ComboBox::OnBorderColorChanged);
    AddStringProperty(kLabelText, "String", labelText);
    GetPropertyChangedSignal(kLabelText).Connect(this, &ComboBox::OnLabelTextChanged);
    AddUIntProperty(kLabelColor, "Color", GetColor());
    GetPropertyChangedSignal(kLabelColor).Connect(this, &ComboBox::OnLabelColorChanged);
    if (bound_) {
        // Items before value: SetSelection refuses an index that is not below the number of items,
        // so the value could not be taken while the list is still empty.
        OnParamReplaced();
        OnParamValueChanged(GetParam()->GetValue());
    }
    AddCheckedUIntProperty(kMaxPopupStringWidth, "Checked UInt", checked_value<unsigned int>());
    GetPropertyChangedSignal(kMaxPopupStringWidth).Connect(this, &ComboBox::OnMaxPopupStringWidthChanged);

    // A frame without a canvas has no platform window to open a list in: the box then only shows.
    if (Canvas* const canvas = GetCanvas(); canvas != nullptr) {
        popupHost_.reset(Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
            canvas, "ComboBox Popup Host Window", nullptr, nullptr));
        popupHost_->SetPopupHost(true);
        Frame* const popupFrame = popupHost_->GetFrame();
        scrollView_ =
            new ScrollView(popupFrame, nullptr, "Popup Scroll View", ScrollView::kOwnerPlaced, ScrollView::kNever, 0);
        popupFrame->SetRootWindow(scrollView_);
        scrollView_->SetSize(30, 30);
        // No scroll bar before a list needs one: the first size computed must not make room for it.
        scrollView_->SetContentSize(30, 30);
        const BasicWindowCreators& creators = canvas->GetBasicWindowCreators();
        // With ownPopup at 1 no list is made here; one handed to SetPopup later goes into the same
        // scroll view.
        if (ownPopup != 1 && creators.comboBoxPopup)
            popup_ = creators.comboBoxPopup(popupHost_.get(), this);
        if (popup_ != nullptr) {
            Window::SetParent(popup_, scrollView_);
            scrollView_->InsertContent(scrollView_->GetItems().size(), popup_);
            scrollView_->SetContentPosition(popup_, Point(0, 0));
        }
        ConnectPopup();
    }
    SetBounds(GetBounds().x1, GetBounds().y1, 100, 20);
    resetRequested_.Connect(this, &ComboBox::ResetToDefault);
}

void ComboBox::CreateLabel(const String& text)
{
    // The label is the box's sibling, not its child. That is why Layout places it in the parent's
    // coordinates, why OnShow and OnHide pass visibility on, and why the destructor only detaches
    // it. A new font changes its size, so the font signal leads to Layout.
    auto* label = new Text(GetFrame(), GetParent(), String("%1 Label Text").Arg(GetName()), text, std::nullopt, 4,
                           std::nullopt, std::nullopt, std::nullopt, true);
    label_ = WindowRef(label);
    label->SetOwningControl(this);
    label->GetFontChangedSignal().Connect(this, &ComboBox::Layout);
}

void ComboBox::ConnectPopup()
{
    if (popup_ == nullptr || popupHost_ == nullptr)
        return;
    popupHost_->GetFrame()->SetPaintEnabled(true);
    popup_->GetChosenSignal().Connect(this, &ComboBox::CommitSelection);
    // The list is also the tracker of this connection, which is what lets the lambda hold it as a
    // plain pointer.
    popupHost_->Deactivated.Connect(*popup_, [popup = popup_] { popup->Close(); });
}

void ComboBox::SetPopup(ComboBoxPopup* popup)
{
    // A null list leaves a box that shows its name but does not open, as OpenPopup then returns at
    // once. Without a canvas there is no scroll view to put a list in.
    popup_ = popup;
    if (popup_ == nullptr || scrollView_ == nullptr)
        return;
    Window::SetParent(popup_, scrollView_);
    scrollView_->InsertContent(scrollView_->GetItems().size(), popup_);
    scrollView_->SetContentPosition(popup_, Point(0, 0));
    ConnectPopup();
}

void ComboBox::SetItemNames(std::vector<String> names)
{
    // The old index need not mean the same item among the new names, so nothing stays selected.
    // The parameter is not written and no signal is raised.
    itemNames_ = std::move(names);
    selection_.reset();
    Invalidate();
}

void ComboBox::SetItemColors(std::vector<uint32_t> colors)
{
    // Colours go with items by position, so a list of another length is ignored and the former
    // colours stay. Names therefore have to be set before colours.
    if (colors.size() == itemNames_.size())
        itemColors_ = std::move(colors);
}

void ComboBox::AddItem(const String& name)
{
    itemNames_.push_back(name);
}

// Moves the selection without the signals of CommitSelection. Null clears it and leaves the
// parameter alone; an index past the items changes nothing.
void ComboBox::SetSelection(std::optional<unsigned int> index)
{
    if (index == selection_)
        return;
    if (index && *index >= itemNames_.size())
        return;
    // Stored before the parameter is written: when that change comes back through
    // OnParamValueChanged, the index already matches and the first test ends the round trip.
    selection_ = index;
    if (index && FollowsParam()) {
        Controller::EnumParam* const param = GetParam();
        // With a range of 3 to 7, index 2 stands for the value 5.
        const unsigned int value = *index + param->GetRange().minimum;
        if (value != param->GetValue())
            param->SetValue(value);
    }
    Invalidate();
}

void ComboBox::SetBorderColor(uint32_t color)
{
    SetUIntProperty(kBorderColor, color);
}

int ComboBox::GetPreferredWidth()
{
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(0) : nullptr;
    if (itemNames_.empty() || font == nullptr)
        return 0;
    const float scale = GetFrame() != nullptr ? GetFrame()->GetDisplayScale() : 1.0f;
    int32_t widest = 0;
    for (const String& name : itemNames_)
        widest = std::max(widest, font->GetStringWidth(name, scale));
    // The margin counts on both sides of the widest name. With no items or no font there is
    // nothing to measure, and the answer is 0.
    return widest + 2 * textMargin_;
}

// The text need only be part of a name, and the first match in list order is taken. While a commit
// is running the answer is false, because CommitSelection would ignore the choice and the caller
// must not be told it was taken.
bool ComboBox::TakeAccessibleValue(const String& text)
{
    const String wanted = text.ToLower();
    const auto found = std::find_if(itemNames_.begin(), itemNames_.end(), [&wanted](const String& name) {
        return name.IndexOf(wanted.CString(), false).has_value();
    });
    if (found == itemNames_.end() || committing_)
        return false;
    CommitSelection(static_cast<uint32_t>(found - itemNames_.begin()));
    return true;
}

void ComboBox::ConnectAccessibleValueChange(const Trackable& tracker, std::function<void()> slot)
{
    changed_.Connect(tracker, std::move(slot));
}

void ComboBox::CommitSelection(unsigned int index)
{
    // A slot that commits again while the signals below go out is ignored, which keeps them from
    // nesting.
    if (committing_)
        return;
    SetSelection(index);
    committing_ = true;
    // The signals go out even when the index was selected already; Step and ResetToDefault test
    // for that before they call.
    changed_.Emit();
    indexChosen_.Emit(index);
    committed_.Emit();
    committing_ = false;
    // Last, with the flag down again, so a slot of the undo text may itself commit.
    EmitUndoText();
}

void ComboBox::ResetToDefault()
{
    // Nothing happens without a default, when it is selected already, or when the items have since
    // become too few for it.
    if (!defaultIndex_ || defaultIndex_ == selection_ || *defaultIndex_ >= itemNames_.size())
        return;
    CommitSelection(*defaultIndex_);
}

void ComboBox::EmitUndoText()
{
    const String prefix = GetStringProperty("UndoPrefix").value_or(String(""));
    if (prefix.IsEmpty() || !selection_ || *selection_ >= itemNames_.size())
        return;
    String text = String("%1: %2").Arg(prefix).Arg(itemNames_[*selection_]);
    GetUndoTextSignal().Emit(text);
}

void ComboBox::SetNoSelectionText(const String& text)
{
    noSelectionText_ = text;
    Invalidate();
}

String ComboBox::GetDisplayedName() const
{
    if (!selection_)
        return noSelectionText_;
    return *selection_ < itemNames_.size() ? itemNames_[*selection_] : String("");
}

void ComboBox::SetLabelOffset(int x, int y)
{
    labelOffset_ = Point(x, y);
    Layout();
}

Point ComboBox::ToScreen(const Point& point) const
{
    const Point origin = Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(GetFrame());
    // The screen has the display's pixels: the box's units at its frame's scale.
    const float scale = GetFrame() != nullptr ? GetFrame()->GetDisplayScale() : 1.0f;
    // Both parts are added in the box's units and scaled together, so rounding happens once per
    // axis. At scale 1.5 a box at x 10 and a point at x 3 give 13 units, or 19.5, which rounds to
    // 20 pixels right of the frame's origin.
    const Point inFrame(GetFramePosition().x + point.x, GetFramePosition().y + point.y);
    return Point(origin.x + static_cast<int32_t>(std::lround(static_cast<float>(inFrame.x) * scale)),
                 origin.y + static_cast<int32_t>(std::lround(static_cast<float>(inFrame.y) * scale)));
}

// The way back from the screen, but into the list: first the client area of the list's window,
// then frame units at that window's scale, which may differ from the box's, and last the list's
// own place in its frame. Without a list the point comes back unchanged.
Point ComboBox::ScreenToPopup(const Point& screen) const
{
    if (popup_ == nullptr || popupHost_ == nullptr)
        return screen;
    const Point client = popupHost_->GetClientOrigin();
    const Point inFrame =
        Native::FramePointOf(Point(screen.x - client.x, screen.y - client.y), popupHost_->GetDisplayScale());
    return Point(inFrame.x - popup_->GetFramePosition().x, inFrame.y - popup_->GetFramePosition().y);
}

bool ComboBox::HoldsCapture() const
{
    return GetFrame() != nullptr && GetFrame()->GetInput().GetCaptureWindow() == this;
}

// Sizes and places the list, opens or moves its window, and then sets up the state that
// OnMouseMove and OnLeftUp read. The point is in the box's coordinates, and byMouse says that a
// button is being held down on the box.
void ComboBox::OpenPopup(const Point& point, bool byMouse)
{
    if (itemNames_.empty() || popup_ == nullptr || popupHost_ == nullptr)
        return;
    const auto [w, h] = popup_->ComputeSize();
    popup_->SetSize(w, h);
    // Only the view is cut to the maximum height. The list keeps its full height h as the scroll
    // view's content, so the rest can be scrolled to.
    const int32_t viewHeight = std::min(h, GetMaxPopupHeight());
    scrollView_->SetSize(w, viewHeight);

    // In the display's pixels: the list's size at its window's scale, its place at the box's.
    const float listScale = popupHost_->GetDisplayScale();
    const auto pixels = [](int32_t units, float scale) {
        return static_cast<int32_t>(std::lround(static_cast<float>(units) * scale));
    };
    const auto [dx, dy] = popup_->GetOffset();
    const Point topLeft = ToScreen(Point(dx, dy));
    Rect rect = Rect::FromPointAndSize(topLeft, Size(pixels(w, listScale), pixels(viewHeight, listScale)));
    // Without room below the box on its monitor the list opens above it.
    if (const Win::HMONITOR monitor = Win::MonitorFromRect(Native::ToNative(rect), Win::MONITOR_DEFAULTTONEAREST);
        monitor != nullptr) {
        Win::MONITORINFO info;
        // The work area's bottom is one row past its last usable one, hence the minus 1 against
        // the rectangle's last row.
        if (Win::GetMonitorInfoW(monitor, &info) && info.rcWork.bottom - 1 < rect.y2) {
            // Box height plus list height, in pixels. A box 20 units high at scale 1.5 takes 30
            // pixels: with its top at 800, a list of 200 pixels placed at 830 moves up by 230 to
            // 600 and ends just above the box. Taking the difference of two ToScreen results gives
            // the same rounding as the box's own edges.
            const int32_t shift =
                ToScreen(Point(0, GetHeight())).y - ToScreen(Point(0, 0)).y + static_cast<int32_t>(rect.Height());
            rect.y1 -= shift;
            rect.y2 -= shift;
        }
    }
    // Clamped after the shift, which may have carried a tall list past the top of the monitor.
    rect = Native::ClampRectToMonitor(rect);

    if (scrollView_->GetContentSize() != Size(w, h))
        scrollView_->SetContentSize(w, h);
    popup_->SetHoverIndex(selection_);
    popup_->SetOpen(true);

    if (popupHost_->GetNativeHandle() != nullptr) {
        popupHost_->SetBounds(rect.x1, rect.y1, static_cast<int32_t>(rect.Width()),
                              static_cast<int32_t>(rect.Height()));
    } else {
        Native::HostWindowOptions options;
        options.popup = true;
        options.toolWindow = true;
        options.resizable = false;
        options.minimizeBox = false;
        options.maximizeBox = false;
        Native::HostWindow* const boxHost = GetFrame() != nullptr ? GetFrame()->GetHostWindow() : nullptr;
        // An owned window stays above its owner, so the list cannot slip behind the window of its
        // box.
        const Win::HWND owner = boxHost != nullptr ? boxHost->GetNativeHandle() : nullptr;
        popupHost_->OpenAt(nullptr, owner, String("%1 Popup").Arg(GetName()), rect, false, options, true);
        if (GetFrame() != nullptr) {
            if (FrameTool* const tool = popupHost_->GetFrame()->GetTool()) {
                const FrameTool* const own = GetFrame()->GetTool();
                // The list's frame takes on the exclusion state of the box's frame. This is done
                // when the platform window is created, not when an existing one is moved.
                tool->SetExcluded(own != nullptr && own->IsExcluded());
                tool->UpdateOnState();
            }
        }
    }
    Frame* const popupFrame = popupHost_->GetFrame();
    popupFrame->ActivateHostWindow();
    popupFrame->SetFocusWindow(popup_);
    OnPopupOpened();
    popup_->OnOpened();
    popupHost_->Show(true);
    Native::PlatformSupportFactoryImpl::Get().AfterPopupOpened();
    if (GetFrame() != nullptr && GetFrame()->GetHostWindow() != nullptr)
        GetFrame()->GetHostWindow()->AboutToClose.Connect(*popup_,
                                                          [popup = popup_](Native::HostWindow*) { popup->Close(); });
    // The box takes the capture although the list now has the focus: the held button's moves and
    // release must reach the box, which passes them to the list. Opening by key holds no button,
    // so it leaves capture and drag origin unset.
    if (byMouse && GetFrame() != nullptr)
        GetFrame()->SetMouseCapture(this);
    pressPoint_ = point;
    dragOrigin_ = byMouse ? std::optional<Point>(point) : std::nullopt;
    releaseSelects_ = false;
    listTracking_ = false;
    Invalidate();
}

bool ComboBox::OnLeftDown(const Point& point, uint32_t)
{
    if (takeFocusOnClick_ && GetFrame() != nullptr)
        GetFrame()->SetFocusWindow(this);
    if (Native::IsAltDown()) {
        // The signal leads to ResetToDefault. Tested before the list is looked at, so an Alt click
        // resets the box and neither opens nor closes the list.
        resetRequested_.Emit();
        return true;
    }
    if (popup_ != nullptr && popup_->IsOpen()) {
        popup_->Close();
        return true;
    }
    // The click that took the activation from the list (and so closed it) does not open it again.
    if (popupHost_ != nullptr && popupHost_->IsClosePending())
        return true;
    if (!itemNames_.empty())
        OpenPopup(point, true);
    return true;
}

bool ComboBox::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (!HoldsCapture() || popup_ == nullptr || !popup_->IsOpen() || !dragOrigin_)
        return false;
    // With the capture held, the point is in the box's coordinates even over the list's window, so
    // it goes by way of the screen to reach the list's own.
    const Point screen = ToScreen(point);
    if (!popupHost_->GetWindowRect().Contains(screen))
        return true;
    const Point inPopup = ScreenToPopup(screen);
    // The pointer has to be over the list and away from the press point before a release may
    // choose. Otherwise the small movement within a plain click could pick an item. Once set,
    // releaseSelects_ stays set until the drag ends, even if the pointer turns back.
    if (inPopup.x >= 0 && inPopup.x <= popup_->GetWidth() - 1 && inPopup.y >= 0 &&
        inPopup.y <= popup_->GetHeight() - 1 && Distance(point, *dragOrigin_) >= kDragThreshold) {
        releaseSelects_ = true;
        listTracking_ = true;
    }
    return popup_->OnMouseMove(inPopup, modifiers);
}

bool ComboBox::OnLeftUp(const Point& point, uint32_t)
{
    if (!HoldsCapture())
        return false;
    // After a plain click releaseSelects_ is still false, so the list stays open for a second
    // click on an item.
    if (releaseSelects_ && popup_ != nullptr && popup_->IsOpen())
        popup_->CommitAndClose(ScreenToPopup(ToScreen(point)));
    EndDrag();
    Invalidate();
    return true;
}

void ComboBox::EndDrag()
{
    dragOrigin_.reset();
    releaseSelects_ = false;
    if (GetFrame() != nullptr)
        GetFrame()->ReleaseMouseCapture(this);
}

bool ComboBox::OnKeyDown(uint32_t key, uint32_t, bool)
{
    const bool vertical = key == kUpKey || key == kDownKey;
    const bool horizontal = key == kLeftKey || key == kRightKey;
    if (key == kKeypadEnterKey || (vertical && VerticalArrowsOpenPopup()) ||
        (horizontal && HorizontalArrowsOpenPopup())) {
        if (!itemNames_.empty() && GetFrame() != nullptr) {
            // A key press has no point of its own. The cursor's place is used instead, turned into
            // the box's coordinates as OpenPopup expects.
            const Point cursor = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(GetFrame());
            OpenPopup(Point(cursor.x - GetFramePosition().x, cursor.y - GetFramePosition().y), false);
        }
        return true;
    }
    if (!vertical && !horizontal)
        return false;
    // Arrows that do not open the list change the choice directly: right and down go forward, left
    // and up go back.
    Step(key == kRightKey || key == kDownKey);
    return true;
}

unsigned int ComboBox::StepIndex(std::optional<unsigned int> current, unsigned int count, bool forward)
{
    if (!current || count == 0)
        return 0;
    // Wraps at both ends. The count is added before 1 is taken off because the numbers are
    // unsigned: with 4 items, back from 0 is (0 + 4 - 1) % 4 = 3, and forward from 3 is 0.
    return forward ? (*current + 1) % count : (*current + count - 1) % count;
}

void ComboBox::Step(bool forward)
{
    const auto n = static_cast<unsigned int>(itemNames_.size());
    if (n == 0)
        return;
    const unsigned int next = StepIndex(selection_, n, forward);
    // With a single item a step leads back to it, and committing would report a change that did
    // not happen. With nothing selected, the first item is committed.
    if (selection_ && next == *selection_)
        return;
    CommitSelection(next);
}

void ComboBox::Paint(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Drawn before the early returns below, so a box without a name to show still has its border.
    // The alpha is the colour's top byte.
    dc.DrawRect(Rect(0, w - 1, 0, h - 1), DrawContext::kFrame, borderColor_, static_cast<uint8_t>(borderColor_ >> 24));
    if (selection_ && *selection_ >= itemNames_.size())
        return;
    const String name = GetDisplayedName();
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont(0) : nullptr;
    if (font == nullptr || name.IsEmpty())
        return;
    const int32_t x = captionCentered_ ? w / 2 - font->GetStringWidth(name, dc.GetScale()) / 2 : textMargin_;
    // A box 20 high with a font 14 high starts its text at 3, before the vertical offset is added.
    const int32_t y = (h - font->GetHeight()) / 2 + textVerticalOffset_;
    dc.DrawText(*font, Point(x, y), name, GetColor(), GetEffectiveAlpha());
}

Text* ComboBox::GetLabel() const
{
    // The cast holds because CreateLabel stores a Text in this reference. Callers test for null,
    // since a box built without label text has none.
    return static_cast<Text*>(label_.Get());
}

void ComboBox::OnShow()
{
    if (Text* const label = GetLabel())
        label->Show();
}

void ComboBox::OnHide()
{
    if (Text* const label = GetLabel())
        label->Hide();
}

void ComboBox::Layout()
{
    Text* const label = GetLabel();
    if (label == nullptr)
        return;
    const Rect& box = GetBounds();
    const int32_t lw = label->GetWidth();
    const int32_t lh = label->GetHeight();
    if (labelPlacement_ == LabelPlacement::kLeft) {
        // The label ends labelGap_ before the box's left edge. The added 1 rounds an odd remainder
        // down the screen: a label 13 high beside a box 20 high starts at (20 - 13 + 1) / 2 = 4.
        label->SetBounds(box.x1 + labelOffset_.x - labelGap_ - lw, box.y1 + labelOffset_.y + (GetHeight() - lh + 1) / 2,
                         lw, lh);
        return;
    }
    // Above or below, the gap is not used: the label clears the box by three pixels above and
    // by one below.
    const int32_t x = box.x1 + labelOffset_.x + (labelCentred_ ? (GetWidth() - lw) / 2 : 0);
    const int32_t y =
        labelPlacement_ == LabelPlacement::kAbove ? box.y1 + labelOffset_.y - lh - 3 : box.y2 + 1 + labelOffset_.y;
    label->SetBounds(x, y, lw, lh);
}

void ComboBox::SetControllerKeyPath(const String& path)
{
    // BindParam clears the key path, and that change arrives here: an empty path keeps the binding.
    if (path.IsEmpty())
        return;
    // Set before the base class is called, so whatever that call runs in this box finds it bound
    // already. BindParam keeps the same order.
    bound_ = true;
    ParamView<unsigned int>::SetControllerKeyPath(path);
}

void ComboBox::BindParam(Controller::EnumParam* param)
{
    bound_ = param != nullptr;
    ParamView<unsigned int>::BindParam(param);
}

void ComboBox::OnParamReplaced()
{
    // Only the parameter followed now may move the default: the one before is let go.
    defaultConnection_.Disconnect();
    // The private parameter of an unbound box has no items to give: code sets them.
    if (!FollowsParam())
        return;
    Controller::EnumParam* const param = GetParam();
    const value_range<unsigned int> range = param->GetRange();
    // An inverted range has no values to list, so the present items and selection stay.
    if (range.maximum < range.minimum)
        return;
    // A default index that is set already is kept; only a later change of the parameter's default
    // replaces it.
    if (!defaultIndex_)
        defaultIndex_ = param->GetDefault() - range.minimum;
    // The minimum is read when the signal arrives, not captured here. With a minimum of 3, a new
    // default of 5 becomes index 2.
    defaultConnection_ = param->GetDefaultSignal().Connect(
        *this, [this](unsigned int value) { defaultIndex_ = value - GetParam()->GetRange().minimum; });
    itemNames_.clear();
    selection_.reset();
    noSelectionText_ = String("");
    Invalidate();
    // The end is tested after adding, not in the loop head: with a maximum at the top of unsigned
    // int, v <= maximum would hold forever.
    for (unsigned int v = range.minimum;; ++v) {
        AddItem(param->GetValueName(v));
        if (v == range.maximum)
            break;
    }
    // Assigned directly because SetSelection would write the default into the parameter and lose
    // its current value. That value is taken separately, through OnParamValueChanged.
    selection_ = param->GetDefault() - range.minimum;
}

void ComboBox::OnParamValueChanged(unsigned int value)
{
    if (!FollowsParam())
        return;
    const value_range<unsigned int> range = GetParam()->GetRange();
    // A value below the minimum wraps to a huge index, which SetSelection refuses: 2 with a
    // minimum of 3 gives 4294967295. The selection then stays as it was.
    if (range.minimum <= range.maximum)
        SetSelection(value - range.minimum);
}

void ComboBox::OnBorderColorChanged()
{
    borderColor_ = GetUIntProperty(kBorderColor).value_or(borderColor_);
    Invalidate();
}

void ComboBox::OnLabelTextChanged()
{
    const String text = GetStringProperty(kLabelText).value_or(String(""));
    // A box built with an empty label text has no label yet; the first change of the property
    // makes it.
    if (GetLabel() == nullptr)
        CreateLabel(text);
    GetLabel()->SetText(text);
    Layout();
}

void ComboBox::OnLabelColorChanged()
{
    if (const std::optional<unsigned int> color = GetUIntProperty(kLabelColor); color && GetLabel() != nullptr)
        GetLabel()->SetColorProperty(*color);
}

void ComboBox::OnMaxPopupStringWidthChanged()
{
    // The limit is the list's to apply, so it is handed on as the list's own property. Without a
    // list it stays in the box's property alone.
    if (popup_ != nullptr)
        popup_->SetCheckedUIntProperty(
            ComboBoxPopup::kMaxStringWidth,
            GetCheckedUIntProperty(kMaxPopupStringWidth).value_or(checked_value<unsigned int>()));
}

}  // namespace UI
