#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/Signal.h"
#include "ui/core/FrameDialogInterface.h"
#include "ui/core/Geometry.h"
#include "ui/core/KeyCodes.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"

namespace UI {

class Box;
class DrawContext;
class Line;
class Text;

namespace Dialog {

// The base of the dialogs that open inside the editor window: a framed panel with a caption, shown
// and closed with short animations through the frame's animator, swallowing the mouse over itself,
// and the one active dialog of its frame. UI thread only.
class Base : public Window, public FrameDialogInterface {
public:
    enum State : int { kHidden = 0, kShowing = 1, kShown = 2, kClosing = 3 };
    // 0 slides up from below, 1 down from above (no caption), 2 grows down from its top edge (no
    // caption), 3 zooms from the cursor, 4 shows and closes at once.
    static constexpr int kStyleCount = 5;
    static constexpr int kAnimatorTag = 1;
    static constexpr uint32_t kDefaultDurationMs = 155;
    static constexpr uint32_t kEscapeKey = UI::kEscapeKey;
    static constexpr uint32_t kDefaultForegroundColor = 0xFF919191u;
    static constexpr uint32_t kDefaultBackgroundColor = 0xE1505050u;
    // The area in which the cursor is a zoom origin; elsewhere the dialog zooms from its centre.
    static constexpr int32_t kZoomAreaWidth = 482;
    static constexpr int32_t kZoomAreaHeight = 345;

    // [ui-thread] A hidden top-level window of the frame named "Dialog <name>", at (50, 50),
    // 300 × 100, with its five children coloured from the palette.
    Base(Frame* frame, const String& name, const String& caption, int style);
    ~Base() override;

    void Paint(DrawContext& dc) override;
    void Layout() override;
    void OnPaletteChanged() override;
    // The dialog swallows the mouse over itself while it blocks it.
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnLeftDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnRightDown(const Point& point, uint32_t modifiers) override;
    bool OnRightUp(const Point& point, uint32_t modifiers) override;
    bool OnRightDoubleClick(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    bool OnMouseWheel(const Point& point, float dx, float dy, uint32_t modifiers) override;
    // The frame calls these while this is its active dialog. Key down: the focused window may
    // claim the key first (false then); Escape cancels; anything else is not taken.
    bool OnKeyDown(uint32_t key, uint32_t modifiers, bool repeat) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // Before the show animations start.
    virtual void OnShowing() {}
    // The dialog's focusable windows in Tab order; Show hands them to the frame.
    virtual void GetFocusChain(std::vector<Window*>& chain) = 0;
    virtual void OnAccept();
    virtual void OnCancel();
    // A dialog that a page shows and hides itself: the page runs it on both ways, after the
    // visibility changed. Base::Show does not run it.
    virtual void OnAboutToShow() {}
    virtual void OnShown() {}
    virtual void OnClosed() {}
    virtual bool SetsOwnInitialFocus() { return false; }
    // Hooks for animations of a derived dialog's own: the animator tag, duration and the id to
    // start after (0: at once).
    virtual void AnimateExtrasIn(int, uint32_t, uint32_t) {}
    virtual void AnimateExtrasOut(int, uint32_t, uint32_t) {}
    virtual void AfterClose(int, uint32_t, uint32_t) {}

    // [ui-thread] Nothing while showing or shown; closes the frame's other active dialog at once.
    void Show(bool animated = true);
    // [ui-thread] Nothing while hidden or closing; a dialog still showing closes at once.
    void Close(bool animated = true);

    Signal<>& GetShownSignal() { return shown_; }
    Signal<>& GetClosedSignal() { return closed_; }
    Signal<unsigned int>& GetValueSignal() { return value_; }

    int GetState() const { return state_; }
    int GetStyle() const { return style_; }
    const String& GetCaption() const { return caption_; }
    bool IsModal() const { return modal_; }
    void SetModal(bool modal) { modal_ = modal; }
    bool GetBlocksMouse() const { return blocksMouse_; }
    void SetBlocksMouse(bool blocks) { blocksMouse_ = blocks; }
    bool GetAnimateCaption() const { return animateCaption_; }
    void SetAnimateCaption(bool animate) { animateCaption_ = animate; }
    void SetDurations(uint32_t box, uint32_t caption, uint32_t content)
    {
        boxDuration_ = box;
        captionDuration_ = caption;
        contentDuration_ = content;
    }
    uint32_t GetBoxDuration() const { return boxDuration_; }
    uint32_t GetCaptionDuration() const { return captionDuration_; }
    uint32_t GetContentDuration() const { return contentDuration_; }
    const std::optional<Point>& GetZoomOrigin() const { return zoomOrigin_; }
    // The windows whose content fades; the dialog itself first.
    std::vector<Window*>& GetContentRoots() { return contentRoots_; }

    Box* GetBorderBox() const { return borderBox_; }
    Box* GetTopBox() const { return topBox_; }
    Box* GetInteriorBox() const { return interiorBox_; }
    Text* GetCaptionText() const { return captionText_; }
    Line* GetCaptionLine() const { return captionLine_; }

private:
    // What the frame asks of its active dialog.
    Window* GetDialogWindow() override { return this; }
    bool IsDialogTransitioning() const override { return GetState() == kShowing || GetState() == kClosing; }
    bool IsDialogModal() const override { return IsModal(); }

    // Reads both palette colours and gives them to the children.
    void ApplyColors();
    // Fades the root's fadeable windows, children before their parents; the number faded.
    uint32_t FadeContent(Window* root, bool in, uint32_t after, bool& completionGiven);
    // Shown: focus, the indicator and (unless told otherwise) the layout.
    void FinishShowing(bool layOut);
    void FinishShown();
    void FinishClosing();
    // The animator's completions run later, maybe after the dialog is gone or shown anew.
    WindowAnimator::Completion Guarded(int state, void (Base::*finish)());

    Signal<> shown_;
    Signal<> closed_;
    Signal<unsigned int> value_;
    Box* borderBox_ = nullptr;
    Box* topBox_ = nullptr;
    Box* interiorBox_ = nullptr;
    Text* captionText_ = nullptr;
    Line* captionLine_ = nullptr;
    String caption_;
    bool animateCaption_ = true;
    int style_ = 0;
    bool modal_ = false;
    bool blocksMouse_ = true;
    uint32_t boxDuration_ = kDefaultDurationMs;
    uint32_t captionDuration_ = kDefaultDurationMs;
    uint32_t contentDuration_ = kDefaultDurationMs;
    int state_ = kHidden;
    std::optional<Point> zoomOrigin_;
    uint32_t borderAnimation_ = 0;
    bool borderAnimationRunning_ = false;
    std::vector<Window*> contentRoots_;
    // Counts the shows and closes begun, so that a late completion knows whether it is current.
    uint64_t transition_ = 0;
};

}  // namespace Dialog
}  // namespace UI
