#include "views/options/PelluxKeyboardHandler.h"

#include "controller/ParamTypes.h"
#include "design/Design.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/HostWindow.h"

namespace Command {

namespace {

// The modifier flags as host windows deliver them.
constexpr uint32_t kFlagExtra = 0x20;
constexpr uint32_t kFlagShift = 0x10;
constexpr uint32_t kFlagControl = 0x08;

bool IsMinimalKey(uint32_t key)
{
    return key == static_cast<uint32_t>(Win::VK_TAB) || (key >= 37 && key <= 40) ||
           key == PelluxKeyboardHandler::kKeypadEnter;
}

}  // namespace

PelluxKeyboardHandler::PelluxKeyboardHandler(UI::Native::HostWindow* hostWindow, Controller::EnumParam* support)
    : Object("PelluxKeyboardHandler"), hostWindow_(hostWindow), support_(support)
{
    // "FIle.Options" is the options dialog's own spelling. Several commands have no registrant in
    // this product: their keys are used by nobody and reach the frame.
    const std::pair<uint32_t, const char*> bindings[] = {
        {0x48, "File.History"},        {0x4F, "FIle.Options"},          {0x50, "File.Preset Browser"},
        {0x70, "File.Help"},           {0xBE, "Presets.Next Preset"},   {0xBC, "Presets.Previous Preset"},
        {0x44, "Audio.Bypass Dither"}, {0x42, "Audio.Bypass"},          {0x47, "Audio.Auto Match Effective Gain"},
        {0x4D, "Audio.Sum to Mono"},   {0x46, "Audio.Left/Right Swap"},
    };
    for (const auto& [key, command] : bindings)
        bindings_.emplace(key, String(command));
    // The desktop's undo and redo chords, for the history's steps: with full support the editor
    // takes every key, and Control+Z that changed nothing would leave the user no way back by key.
    bindings_.emplace(kControlBit | 0x5A, String("Edit.Undo"));
    bindings_.emplace(kControlBit | 0x59, String("Edit.Redo"));
}

PelluxKeyboardHandler::~PelluxKeyboardHandler() = default;

unsigned int PelluxKeyboardHandler::GetSupportLevel(uint32_t, uint32_t) const
{
    return support_ != nullptr ? support_->GetValue() : static_cast<unsigned int>(kMinimal);
}

uint32_t PelluxKeyboardHandler::LookupKey(uint32_t key, uint32_t modifiers)
{
    uint32_t lookup = key & 0xFFFFu;
    if ((modifiers & kFlagExtra) != 0)
        lookup |= kExtraBit;
    if (Win::GetKeyState(Win::VK_MENU) < 0)
        lookup |= kAltBit;
    if ((modifiers & kFlagShift) != 0)
        lookup |= kShiftBit;
    if ((modifiers & kFlagControl) != 0)
        lookup |= kControlBit;
    return lookup;
}

bool PelluxKeyboardHandler::HandleKey(uint32_t key, uint32_t modifiers, bool& passToHost)
{
    const unsigned int level = GetSupportLevel(key, modifiers);
    if (level == kNone) {
        passToHost = true;
        keyPassedToHost.Emit();
        return false;
    }
    if (level == kMinimal && !IsMinimalKey(key)) {
        passToHost = true;
        return false;
    }
    const auto found = bindings_.find(LookupKey(key, modifiers));
    if (found == bindings_.end())
        return false;
    UI::Canvas* canvas = hostWindow_ != nullptr ? hostWindow_->GetCanvas() : nullptr;
    return canvas != nullptr && canvas->GetCommandManager().InvokeCommand(found->second);
}

bool PelluxKeyboardHandler::HandleKeyboardMessage(uint32_t, uint32_t kind, uint32_t key, uint8_t, uint32_t modifiers,
                                                  bool, bool& forwardToParent)
{
    if (kind != 0)
        return false;
    UI::Frame* frame = hostWindow_ != nullptr ? hostWindow_->GetFrame() : nullptr;
    if (frame != nullptr && GetDesign(*frame).IsDesignOn())
        return false;
    return HandleKey(key, modifiers, forwardToParent);
}

}  // namespace Command
