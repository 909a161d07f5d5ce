#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/win/EditBox.h"
#include "platform/win/Window.h"
#include "ui/core/Geometry.h"
#include "ui/core/KeyCodes.h"
#include "ui/platform/DIBSection.h"

namespace UI {
class Canvas;
}

namespace UI::Native {

// One run of the inline edit popup, on the caller's stack: what it opens with, then its result.
struct InlineEditState {
    // False: text entry; true: key capture.
    bool captureKeys = false;
    Win::HWND owner = nullptr;
    // Whose fonts draw the box's text; null: the system renderer's.
    Canvas* canvas = nullptr;
    // The popup's centre on the screen.
    Point centre;
    // The display scale of the frame it opens over: the popup's size, its text and its margins
    // are this many pixels to a unit of the frame.
    float scale = 1.0f;
    // In the frame's units; 29 when not given.
    std::optional<int32_t> width;
    // The initial text, then the entered one.
    String text;
    // Characters that become '-' in the result.
    std::vector<char> replacedCharacters;
    // 0 left, 1 centre, any other right.
    int32_t alignment = 0;
    std::optional<bool> ctrl;
    std::optional<bool> shift;
    std::optional<bool> alt;
    std::optional<bool> win;
    std::optional<int32_t> key;
};

// In the frame's units.
constexpr int32_t kInlineEditDefaultWidth = 29;
constexpr int32_t kInlineEditHeight = 18;
// The longest text the popup hands back, in UTF-16 units: a longer one is not taken.
constexpr int kInlineEditMaxLength = 100000;
// Keypad Enter, told from Enter by the extended-key bit.
constexpr int32_t kKeypadEnter = static_cast<int32_t>(kKeypadEnterKey);

// [ui-thread] Opens the native edit box over the centre and runs a local message loop until the
// user accepts or cancels; every other message of the thread is dispatched meanwhile, so the
// editor may be re-entered. True when accepted: the text (for text entry) or the key combination
// (for key capture) is then in the state. False, the state's text as it was, when the box could
// not be made, the user cancelled, or the text could not be read or was too long.
bool RunInlineEdit(InlineEditState& state, Win::HFONT font);
// [ui-thread] Replaces the text of the text entry that is open now, selected whole as it opened;
// false when none is open.
bool ReplaceOpenInlineText(const String& text);

// What the popup showed when it last painted: where it was on the screen, its text and selection,
// and the image it presented (white, the text black, the selection's text white on blue, the
// caret a black line where nothing is selected). For tests and diagnostics.
struct InlineEditView {
    Win::RECT rect{};
    Win::EditBox::EditDisplay display;
    std::shared_ptr<const DIBSection> image;
};
// [ui-thread] Empty before the first popup painted.
const InlineEditView& GetLastInlineEditView();

}  // namespace UI::Native
