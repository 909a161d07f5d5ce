#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"

namespace UI {

class DrawContext;
class Image;

// The family's push button: a picture button drawn from a normal and a pressed image, or a
// rounded block in the palette's dialog grey with a centred caption. Dialogs make the eight
// common buttons (OK, Cancel, Reset, Help, Don't Save, Save, Delete, Keep) by their type, which
// fixes the button to its pictures' size. Enter or Return activates the focused button.
class PelluxPushButton : public PushButton {
public:
    enum CommonType : int {
        kNone = 0,
        kOk = 1,
        kCancel = 2,
        kReset = 3,
        kHelp = 4,
        kDontSave = 5,
        kSave = 6,
        kDelete = 7,
        kKeep = 8,
    };
    static constexpr const char* kDisabledAlphaProperty = "Disabled Alpha";
    static constexpr const char* kBitsNormal = "Bits Normal";
    static constexpr const char* kBitsPressed = "Bits Pressed";
    static constexpr const char* kBitsDisabled = "Bits Disabled";
    static constexpr const char* kEdgeRadius = "Button Edge Radius";
    static constexpr const char* kUndoValue = "Undo Value";
    static constexpr const char* kGreyEntry = "DialogGreyButtons";
    static constexpr const char* kCaptionEntry = "BaseColor";

    // The archive paths of a common type's normal and pressed pictures; null for type 0 and
    // types above 8.
    static const char* NormalImagePath(int type);
    static const char* PressedImagePath(int type);

    // [ui-thread] A type above 8 is a button without common type.
    PelluxPushButton(Frame* frame, Window* parent, const String& name, const String& caption, int commonType);
    ~PelluxPushButton() override;

    // [ui-thread] The window's enabling, then the "Bits Normal" picture back when enabled, or the
    // "Bits Disabled" picture shown unfaded when disabled.
    void SetEnabled(bool enabled);

    int GetCommonType() const { return commonType_; }
    const std::shared_ptr<Image>& GetNormalImage() const { return normalImage_; }
    const std::shared_ptr<Image>& GetPressedImage() const { return pressedImage_; }
    // The look's state: pressed by the mouse or held by Enter.
    bool ShowsPressed() const { return IsPressed() || IsKeyPressed(); }

    String GetTypeName() const override { return "PelluxPushButton"; }
    void Paint(DrawContext& dc) override;
    void DrawCaption(DrawContext& dc) override;
    uint8_t GetDisabledAlpha() const override { return disabledAlpha_; }
    String GetUndoValueText() const override;

private:
    void ApplyCommonType(int type);
    void SetBitsImage(const String& name, std::shared_ptr<Image>& image);
    String BitsName(const char* property) const;

    uint32_t pressedFill_ = 0;
    uint32_t normalFill_ = 0;
    uint32_t pressedCaption_ = 0;
    uint32_t normalCaption_ = 0;
    std::shared_ptr<Image> normalImage_;
    std::shared_ptr<Image> pressedImage_;
    int commonType_ = kNone;
    uint8_t disabledAlpha_ = Button::kDisabledAlpha;
};

}  // namespace UI
