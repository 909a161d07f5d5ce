#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "flex/EventListeners.h"
#include "flex/Events.h"
#include "ui/core/FocusWalk.h"
#include "ui/core/Window.h"

namespace Brisvel {
class View;
}

namespace Quendle {

// The classic window that stands for a flex view in the classic window tree. The frame positions,
// clips, orders, paints and hit-tests it like any window; it turns the frame's calls into the flex
// framework's terms: painting into the view's Draw through a draw context over the frame's bitmap,
// input into events for the view's listener parts, and the focus, focus-order and tool-tip
// questions into questions to the view's control parts.
//
// The view owns it and never the other way round; the view's private state tells it when the view
// goes. Every handler answers "not handled" for a view that is gone, that does not accept input or
// that lacks the listener, and no exception of view code leaves a handler: the frame calls them
// from the window procedure.
class BackingView : public UI::Window, public CanFocus {
public:
    // [ui-thread] Outside any frame and parent, with the default design interface until the view's
    // own replaces it (it needs the window to exist).
    BackingView(Brisvel::View& view, const String& name);
    // [ui-thread] Gives up the frame's mouse capture if it holds it.
    ~BackingView() override;

    Brisvel::View* GetHostedView() const { return view_; }
    // [ui-thread, by the view's private state as it goes] From now on nothing reaches the view.
    void ForgetHostedView() { view_ = nullptr; }

    // [ui-thread] The view's content, then the child views' backing windows over it.
    void Paint(UI::DrawContext& dc) override;
    int IsChildOrderReversed() const override;
    UI::Rect GetFocusRect() const override;
    UI::Rect GetClientRect() const override;
    String GetAccessibleLabel() const override;
    // A control view that does not want the classic flag is a control, never picked whole.
    ControlKind GetControlKind() const override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    bool OnLeftDown(const UI::Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const UI::Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const UI::Point& point, uint32_t modifiers) override;
    bool OnRightDown(const UI::Point& point, uint32_t modifiers) override;
    bool OnRightUp(const UI::Point& point, uint32_t modifiers) override;
    bool OnRightDoubleClick(const UI::Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const UI::Point& point, uint32_t modifiers) override;
    void OnMouseEnter(const UI::Point& point, uint32_t modifiers) override;
    void OnMouseLeave(const UI::Point& point, uint32_t modifiers) override;
    bool OnMouseWheel(const UI::Point& point, float dx, float dy, uint32_t modifiers) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // The classic focus walk's questions, answered by the view's focus part.
    CanFocus* GetPreviousFocus() override;
    CanFocus* GetNextFocus() override;
    CanFocus* RedirectFocus(uint32_t direction) override;
    bool SkipsOwnChildren() const override;
    bool AcceptsFocus() const override;

private:
    enum class Press { Left, Right };
    bool OnPress(Press which, const UI::Point& point, uint32_t modifiers, int clickCount);
    bool OnRelease(Press which, const UI::Point& point, uint32_t modifiers);
    // The view's listener of that kind while the view takes input; null otherwise.
    template <typename Listener>
    Listener* InputListener() const;
    // A shared pointer that keeps the view alive through a listener call; null (and one line on
    // stderr) for a view that no shared pointer owns.
    std::shared_ptr<Brisvel::View> KeepAlive() const;
    // The key composite event for the keyboard listener's operation; handled when it answers 1.
    bool DeliverKey(uint32_t key, const char* what,
                    int (Brisvel::KeyboardListener::*operation)(Brisvel::KeyboardCompositeEvent&));
    Brisvel::MouseCompositeEvent MakeMouseEvent(const UI::Point& point, uint32_t modifiers, int button,
                                                int clickCount) const;

    Brisvel::View* view_;
};

}  // namespace Quendle
