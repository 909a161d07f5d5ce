#pragma once

#include <memory>

#include "QxBase/Util/String.h"
#include "ui/controls/Button.h"

namespace UI {

class Borders;

// The code-drawn push button of the basic control set: a grey rounded face with a rounded border
// that carries a shadow on its bottom and right edges while released, and a black centred caption.
// While the left button holds it (or while a toggle keeps it pressed) the face sits two pixels
// smaller without the shadow. Behaviour is the push button's; only the painting differs.
class SimplePushButton : public PushButton {
public:
    static constexpr const char* kBorderType = "Border Type";
    static constexpr const char* kColorFillOn = "Color Fill On";
    static constexpr const char* kColorFillOff = "Color Fill Off";
    static constexpr uint32_t kFaceColor = 0xFF888888u;

    // [ui-thread]
    SimplePushButton(Frame* frame, Window* parent, const String& name, std::optional<String> caption = std::nullopt,
                     std::optional<String> label = std::nullopt);
    // [ui-thread] The border object goes before the push button.
    ~SimplePushButton() override;

    // Whether it paints pressed: pressed, or held by the mouse unless it toggles on the press.
    bool HasPressedLook() const;
    const Borders& GetBorders() const { return *borders_; }

    void Paint(DrawContext& dc) override;

private:
    void OnBorderTypeChanged();

    std::unique_ptr<Borders> borders_;
};

}  // namespace UI
