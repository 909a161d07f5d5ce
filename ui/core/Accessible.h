#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "ui/core/Geometry.h"

namespace UI {

// What a window is to assistive clients; the platform's accessibility server maps each to its
// own role number. A window answers for itself (Window::GetAccessibleRole).
enum class AccessibleRole {
    kClient,
    kText,
    kCheckButton,
    kPushButton,
    kSlider,
    kList,
    kComboBox,
    kStaticText,
};

// The flags a control adds to the state every window has (visible, enabled, focused).
namespace AccessibleState {
inline constexpr uint32_t kChecked = 1u << 0;
inline constexpr uint32_t kPressed = 1u << 1;
}  // namespace AccessibleState

// The text less the suffix when it ends with it, ASCII case aside: an accessible name drops the
// kind that a window name carries ("Gain Knob" reads "Gain").
inline String WithoutSuffix(const String& text, const char* suffix)
{
    const String tail(suffix);
    return text.EndsWith(tail, false) ? text.Left(text.Length() - tail.Length()) : text;
}

// The rows of a list-like control, which assistive clients see as simple items 1 to n rather than
// as windows of their own. The control hands it out (Window::GetAccessibleItems).
//
// UI thread only, as the control.
class AccessibleItems {
public:
    // A list's rows are picked by selecting them; a choice list's by choosing one, which closes it.
    enum class Kind { kList, kChoices };

    virtual Kind GetAccessibleItemsKind() const = 0;
    virtual uint32_t GetAccessibleItemCount() const = 0;
    // The name of item `id` (1 to n); none where the id names no item.
    virtual std::optional<String> GetAccessibleItemName(int32_t id) const = 0;
    // The row of the item at `index` (0 to n - 1) in frame coordinates, inclusive.
    virtual Rect GetAccessibleItemFrameRect(uint32_t index) const = 0;
    // Whether item `id` (1 to n) is selected.
    virtual bool IsAccessibleItemSelected(int32_t id) const = 0;
    // The indexes (0 to n - 1) of the selected items, in order.
    virtual std::vector<uint32_t> GetAccessibleSelection() const = 0;
    // Chooses the item at `index` (a choice list); none chooses the highlighted item, if any. The
    // list then closes.
    virtual void ChooseAccessibleItem(std::optional<uint32_t> index) { (void)index; }

protected:
    virtual ~AccessibleItems() = default;
};

}  // namespace UI
