/*
 * Drives fades, moves, typed text and float values on windows from a millisecond tick count. A
 * start either applies the end values and completes at once, or sets the first values and stores a
 * record in an id-ordered map. Tick then steps the records that wait on nothing and finishes those
 * whose duration has passed. Finishing or cancelling a record releases those waiting on its id.
 * Window callbacks and completions can re-enter and change the map, so stepping looks records up
 * again by id and a removal counter, and completions from a tick run after its pass.
 */
#include "ui/core/WindowAnimator.h"

#include <algorithm>

#include "platform/system/TickCount.h"
#include "ui/core/Window.h"

namespace UI {

namespace {

// The first n bytes of the text, less the lead bytes of a character that n would cut.
String TypedPrefix(const String& text, uint32_t n)
{
    const std::string& bytes = text.Bytes();
    if (n >= bytes.size())
        return text;
    // Here bytes[n] is the first byte left out, in range because n is below the size. While it is
    // a UTF-8 continuation byte the cut lies inside a character. For 61 C3 A9 and n = 2, A9 moves
    // the cut to 1 and the result is "a".
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0u) == 0x80u)
        --n;
    return String(bytes.substr(0, n));
}

// Whether now has reached start + offset, on the wrapping 32-bit tick count.
bool Reached(uint32_t start, uint32_t offset, uint32_t now)
{
    // Unsigned subtraction survives the wrap: start 0xFFFFFFF0 and now 0x10 give 32 elapsed
    // milliseconds.
    return now - start >= offset;
}

}  // namespace

uint32_t WindowAnimator::NextId() const
{
    uint32_t id = 1;
    // The map iterates in ascending id order, so the first mismatch is the lowest gap: 1, 2, 4
    // gives 3. Ids are therefore reused after a removal.
    for (const auto& [used, animation] : animations_) {
        (void)animation;
        if (used != id)
            break;
        ++id;
    }
    return id;
}

WindowAnimator::Animation WindowAnimator::Record(Tag tag, Window* window, uint32_t duration, After after)
{
    Animation animation;
    animation.tag = tag;
    animation.after = after;
    animation.duration = duration;
    animation.target = WindowRef(window);
    return animation;
}

uint32_t WindowAnimator::Add(Animation animation, OptionalCompletion completion)
{
    const uint32_t id = NextId();
    // For an animation that waits, this start is provisional; Release overwrites it.
    animation.start = Win::GetTickCount();
    animation.completion = std::move(completion);
    animations_.emplace(id, std::move(animation));
    return id;
}

// The caller has already applied any end values. The 0 can be passed on as another start's after:
// NextId never hands it out, IsWaiting treats it as not waiting, and Finish ignores it.
uint32_t WindowAnimator::Complete(const OptionalCompletion& completion)
{
    if (completion)
        (*completion)();
    return 0;
}

uint32_t WindowAnimator::StartFade(Tag tag, Window* window, uint32_t duration, uint8_t fromAlpha, uint8_t toAlpha,
                                   After after, OptionalCompletion completion)
{
    if (window == nullptr)
        return Complete(completion);
    if (!enabled_ || duration == 0) {
        window->SetAlpha(toAlpha);
        return Complete(completion);
    }
    // The first value shows immediately, even when the fade has to wait for another animation.
    window->SetAlpha(fromAlpha);
    Animation animation = Record(tag, window, duration, after);
    animation.alpha = true;
    animation.fromAlpha = fromAlpha;
    animation.toAlpha = toAlpha;
    return Add(std::move(animation), std::move(completion));
}

uint32_t WindowAnimator::FadeIn(Tag tag, Window* window, uint32_t duration, After after, OptionalCompletion completion)
{
    return StartFade(tag, window, duration, 0, 255, after, std::move(completion));
}

uint32_t WindowAnimator::FadeOut(Tag tag, Window* window, uint32_t duration, After after, OptionalCompletion completion)
{
    return StartFade(tag, window, duration, 255, 0, after, std::move(completion));
}

uint32_t WindowAnimator::StartMove(Tag tag, Window* window, uint32_t duration, const Rect& from, const Rect& to,
                                   After after, OptionalCompletion completion, bool force)
{
    if (window == nullptr)
        return Complete(completion);
    if (!(enabled_ || force) || duration == 0) {
        window->SetBounds(to);
        return Complete(completion);
    }
    window->SetBounds(from);
    Animation animation = Record(tag, window, duration, after);
    animation.bounds = true;
    animation.fromRect = from;
    animation.toRect = to;
    return Add(std::move(animation), std::move(completion));
}

uint32_t WindowAnimator::StartTyping(Tag tag, Window* window, uint32_t duration, const String& from, const String& to,
                                     After after, OptionalCompletion completion)
{
    if (window == nullptr)
        return Complete(completion);
    const bool text = window->TakesTypedText();
    if (!enabled_ || duration == 0 || !text) {
        window->SetAlpha(255);
        if (text)
            Window::SetText(window, to);
        return Complete(completion);
    }
    // Typing sets both the text and alpha flags, so Step fades the label in over the same span in
    // which its text grows.
    window->SetAlpha(0);
    Window::SetText(window, from);
    Animation animation = Record(tag, window, duration, after);
    animation.text = true;
    animation.alpha = true;
    animation.fromAlpha = 0;
    animation.toAlpha = 255;
    animation.fromText = from;
    animation.toText = to;
    return Add(std::move(animation), std::move(completion));
}

uint32_t WindowAnimator::StartValue(Tag tag, Window* window, float from, float to, After after,
                                    OptionalCompletion completion)
{
    if (window == nullptr)
        return Complete(completion);
    // There is no check of enabled_ here, so value animations run even while the animator is off.
    window->SetAnimationValue(from);
    window->OnAnimationValue();
    Animation animation = Record(tag, window, kValueDurationMs, after);
    animation.value = true;
    animation.fromValue = from;
    animation.toValue = to;
    return Add(std::move(animation), std::move(completion));
}

// Clears the wait and restarts the clock, so time spent waiting does not count towards the
// duration. Several animations may wait on one id, and all of them start at the same now.
void WindowAnimator::Release(uint32_t id, uint32_t now)
{
    for (auto& [waiting, animation] : animations_) {
        (void)waiting;
        if (animation.after && *animation.after == id) {
            animation.after.reset();
            animation.start = now;
        }
    }
}

void WindowAnimator::Finish(uint32_t id)
{
    if (id == 0)
        return;
    // Waiters are released before the lookup, so they start even if the id has no record, and
    // before the completion runs.
    Release(id, Win::GetTickCount());
    auto found = animations_.find(id);
    if (found == animations_.end())
        return;
    // Taken out first: a cancel from inside the completion must not queue it a second time.
    const OptionalCompletion completion = std::move(found->second.completion);
    // A moved-from optional stays engaged. Without the reset, Cancel would see a completion here
    // and queue it, although its function has been moved away.
    found->second.completion.reset();
    // The destructor removes the record even if the completion throws. Until then the record keeps
    // its id taken, so a start made by the completion is not given the same one.
    struct Remove {
        WindowAnimator& animator;
        uint32_t id;
        ~Remove()
        {
            // The completion may have cancelled this record itself; erase then returns 0 and the
            // removal is not counted twice.
            if (animator.animations_.erase(id) != 0)
                ++animator.removals_;
        }
    } remove{*this, id};
    if (completion)
        (*completion)();
}

template <typename Match>
void WindowAnimator::Cancel(Match matches)
{
    // Ids are collected first and released after the loop, with one time for all, so the waiters
    // of everything cancelled together start together.
    std::vector<uint32_t> removed;
    for (auto it = animations_.begin(); it != animations_.end();) {
        if (matches(it->second)) {
            removed.push_back(it->first);
            // Only queued, not called: a completion running here could change the map under the
            // iterator.
            if (it->second.completion)
                cancelledCompletions_.push_back(std::move(it->second.completion));
            it = animations_.erase(it);
            ++removals_;
        } else {
            ++it;
        }
    }
    if (removed.empty())
        return;
    const uint32_t now = Win::GetTickCount();
    for (uint32_t id : removed)
        Release(id, now);
}

void WindowAnimator::CancelTag(Tag tag)
{
    Cancel([&](const Animation& animation) { return animation.tag == tag; });
}

void WindowAnimator::CancelWindow(const Window* window)
{
    if (window == nullptr)
        return;
    // By identity: the frame asks while the window is being destroyed, when its references
    // have expired.
    Cancel([&](const Animation& animation) { return animation.target.Refers(window); });
}

bool WindowAnimator::Step(uint32_t id, Animation& animation, uint32_t now)
{
    const uint64_t removals = removals_;
    // A window callback may remove animations (and with them this one's window): look again.
    const auto stillHere = [&] {
        if (removals != removals_) {
            // Ids are reused, so finding the id is not enough: a new animation may have taken it.
            // Map nodes keep their address, hence the comparison with the record being stepped.
            const auto found = animations_.find(id);
            if (found == animations_.end() || &found->second != &animation)
                return false;
        }
        return static_cast<bool>(animation.target);
    };
    Window* const window = animation.target.Get();
    if (window == nullptr)
        return false;
    const uint32_t elapsed = now - animation.start;
    // Stretching the span to the elapsed time makes a late tick land exactly on the end value.
    // With duration 200, elapsed 50 maps alpha 0 to 255 at a quarter, 64 after rounding; elapsed
    // 230 gives span 230 and so 255.
    const uint32_t span = std::max(animation.duration, elapsed);
    if (animation.alpha) {
        const uint8_t from = animation.fromAlpha.value_or(255);
        const uint8_t to = animation.toAlpha.value_or(from);
        const uint8_t alpha =
            from == to ? from
                       : static_cast<uint8_t>(std::clamp(
                             LinearMap<int>(static_cast<int>(elapsed), 0, static_cast<int>(span), from, to), 0, 255));
        window->SetAlpha(alpha);
        if (!stillHere())
            return false;
    }
    if (animation.bounds) {
        const auto map = [&](int32_t from, int32_t to) {
            return from == to ? from : LinearMap<int>(static_cast<int>(elapsed), 0, static_cast<int>(span), from, to);
        };
        const Rect& a = animation.fromRect;
        const Rect& b = animation.toRect;
        window->SetBounds(Rect(map(a.x1, b.x1), map(a.x2, b.x2), map(a.y1, b.y1), map(a.y2, b.y2)));
        if (!stillHere())
            return false;
    }
    if (animation.text) {
        if (!window->TakesTypedText())
            return false;
        // Only the length of fromText matters here; the characters shown come from toText. Lengths
        // 0 to 10 at half the span give n = 5.
        const uint32_t n =
            LinearMap<unsigned int>(elapsed, 0, span, animation.fromText.Length(), animation.toText.Length());
        Window::SetText(window, TypedPrefix(animation.toText, n));
        if (!stillHere())
            return false;
    }
    if (animation.value) {
        const float from = animation.fromValue.value_or(0.0f);
        const float to = animation.toValue.value_or(from);
        const float v =
            span == 0 ? from : from + (static_cast<float>(elapsed) / static_cast<float>(span)) * (to - from);
        window->SetAnimationValue(v);
        window->OnAnimationValue();
        if (!stillHere())
            return false;
    }
    return true;
}

void WindowAnimator::Tick()
{
    if (animations_.empty() && cancelledCompletions_.empty())
        return;
    // Animations whose window went unannounced end as cancelled ones do.
    Cancel([](const Animation& animation) { return !animation.target; });
    // Read after the cancel above, so that waiters it released do not have a start later than this
    // now.
    const uint32_t now = Win::GetTickCount();
    // By id rather than by iterator: a window callback may start or remove animations.
    for (auto it = animations_.begin(); it != animations_.end();) {
        const uint32_t id = it->first;
        Animation& animation = it->second;
        // Not before its start, on the wrapping tick count.
        const bool started = now - animation.start < 0x80000000u;
        // A callback in this pass may start an animation after now was read. With now 1000 and
        // start 1016 the difference wraps to 0xFFFFFFF0, so it is left for a later tick instead of
        // seeming long overdue.
        if (!animation.IsWaiting() && started) {
            // Copied because the callbacks in Step may erase the record behind the reference.
            const uint32_t start = animation.start;
            const uint32_t duration = animation.duration;
            if (Step(id, animation, now) && Reached(start, duration, now))
                finished_.push_back(id);
        }
        // Finds the next higher id even if this record has been erased. An animation added under a
        // lower id gets its first step on the next tick.
        it = animations_.upper_bound(id);
    }
    // Completions run outside the pass; they may start or cancel animations. Each batch is taken
    // whole, so what the completions queue waits for the next tick.
    std::vector<OptionalCompletion> cancelled = std::move(cancelledCompletions_);
    // A moved-from vector has an unspecified state; clearing it gives later cancels an empty
    // queue.
    cancelledCompletions_.clear();
    for (const OptionalCompletion& completion : cancelled) {
        if (completion)
            (*completion)();
    }
    std::vector<uint32_t> finished;
    finished.swap(finished_);
    for (uint32_t id : finished)
        Finish(id);
    // Swapping the emptied vector back keeps its capacity for the next tick.
    finished.clear();
    finished_.swap(finished);
}

}  // namespace UI
