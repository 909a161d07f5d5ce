#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/WindowRef.h"

namespace UI {

class Frame;
class Window;

// x mapped from [a, b] onto [c, d] in single precision, rounded half away from zero; c when the
// source span is empty.
template <typename T>
T LinearMap(T x, T a, T b, T c, T d)
{
    if (a == b)
        return c;
    const float mapped = (static_cast<float>(x) - static_cast<float>(a)) /
                             (static_cast<float>(b) - static_cast<float>(a)) *
                             (static_cast<float>(d) - static_cast<float>(c)) +
                         static_cast<float>(c);
    return static_cast<T>(std::round(mapped));
}

// The time-based animations of one frame's windows: fades, moves, typed-in text and a float value,
// stepped by the canvas tick. Each start returns the animation's id (the smallest free one from 1),
// or 0 when the end values were applied at once; an animation started after another stays still
// until that one finishes, and its clock starts then.
//
// UI thread only.
class WindowAnimator {
public:
    using Completion = std::function<void()>;
    // A completion that is given but holds no function raises std::bad_function_call when it
    // would run.
    using OptionalCompletion = std::optional<Completion>;
    using Tag = std::optional<int>;
    using After = std::optional<uint32_t>;

    static constexpr uint32_t kValueDurationMs = 500;

    explicit WindowAnimator(Frame* frame) : frame_(frame) {}
    WindowAnimator(const WindowAnimator&) = delete;
    WindowAnimator& operator=(const WindowAnimator&) = delete;

    Frame* GetFrame() const { return frame_; }

    // Off: fades, moves and typing take their end values at once (forced moves and value
    // animations still run).
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Off: the focus indicator jumps instead of sliding.
    bool GetAnimateFocusIndicator() const { return animateFocusIndicator_; }
    void SetAnimateFocusIndicator(bool animate) { animateFocusIndicator_ = animate; }

    // [ui-thread] A null window adds nothing: the completion runs at once and the result is 0.
    uint32_t StartFade(Tag tag, Window* window, uint32_t duration, uint8_t fromAlpha, uint8_t toAlpha,
                       After after = std::nullopt, OptionalCompletion completion = std::nullopt);
    uint32_t FadeIn(Tag tag, Window* window, uint32_t duration, After after = std::nullopt,
                    OptionalCompletion completion = std::nullopt);
    uint32_t FadeOut(Tag tag, Window* window, uint32_t duration, After after = std::nullopt,
                     OptionalCompletion completion = std::nullopt);
    // Bounds from inclusive rectangles; force animates even while the animator is off.
    uint32_t StartMove(Tag tag, Window* window, uint32_t duration, const Rect& from, const Rect& to,
                       After after = std::nullopt, OptionalCompletion completion = std::nullopt, bool force = false);
    // For a text label (Window::TakesTypedText): the text grows from `from` to `to` while it fades
    // in. Any other window only becomes opaque.
    uint32_t StartTyping(Tag tag, Window* window, uint32_t duration, const String& from, const String& to,
                         After after = std::nullopt, OptionalCompletion completion = std::nullopt);
    // Always animates, over kValueDurationMs: the window's animation value, followed by
    // OnAnimationValue.
    uint32_t StartValue(Tag tag, Window* window, float from, float to, After after = std::nullopt,
                        OptionalCompletion completion = std::nullopt);

    // [ui-thread] Releases the animations waiting on the id (their clocks start now), runs its
    // completion once and removes it. 0 does nothing.
    void Finish(uint32_t id);
    // [ui-thread] Remove the animations of the tag (an unset tag matches unset ones) or of the
    // window. What waited on them starts now, and their completions run at the next Tick, so that
    // nothing waits for ever on an animation that is gone.
    void CancelTag(Tag tag);
    void CancelWindow(const Window* window);

    // [ui-thread, canvas tick] One step of every running animation; end values exactly on the
    // first tick at or after start + duration. Completions run after the pass.
    void Tick();

    bool IsRunning(uint32_t id) const { return animations_.count(id) != 0; }
    std::size_t GetAnimationCount() const { return animations_.size(); }

private:
    struct Animation {
        Tag tag;
        After after;
        uint32_t start = 0;
        uint32_t duration = 0;
        // A window of another frame, or of none, goes without this animator hearing of it.
        WindowRef target;
        bool alpha = false;
        bool bounds = false;
        bool text = false;
        bool value = false;
        std::optional<uint8_t> fromAlpha;
        std::optional<uint8_t> toAlpha;
        Rect fromRect;
        Rect toRect;
        String fromText;
        String toText;
        std::optional<float> fromValue;
        std::optional<float> toValue;
        OptionalCompletion completion;

        bool IsWaiting() const { return after.has_value() && *after != 0; }
    };

    uint32_t NextId() const;
    // What every kind of animation records; the start is set when it is added.
    static Animation Record(Tag tag, Window* window, uint32_t duration, After after);
    uint32_t Add(Animation animation, OptionalCompletion completion);
    // Applies the end values at once and runs the completion: the answer to a start that does not
    // animate.
    static uint32_t Complete(const OptionalCompletion& completion);
    // Takes out every animation that matches; its waiters start now and its completion waits for
    // the next Tick.
    template <typename Match>
    void Cancel(Match matches);
    void Release(uint32_t id, uint32_t now);
    // One step of one animation; false when the animation or its window went away on the way.
    bool Step(uint32_t id, Animation& animation, uint32_t now);

    Frame* frame_;
    bool enabled_ = true;
    bool animateFocusIndicator_ = true;
    std::map<uint32_t, Animation> animations_;
    // Completions of cancelled animations, run by the next Tick.
    std::vector<OptionalCompletion> cancelledCompletions_;
    // Reused by every Tick.
    std::vector<uint32_t> finished_;
    // Counts removals, so that a step notices when a window callback removed animations.
    uint64_t removals_ = 0;
};

}  // namespace UI
