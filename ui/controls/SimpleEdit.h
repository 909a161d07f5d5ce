#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "ui/controls/Edit.h"

namespace UI {

class Borders;

// The code-drawn text field of the design tools and the colour picker: a white field with a black
// outline. A "Border Type" of 2 keeps the text 2 pixels clear of the shadowed border; style 0
// draws no border. Hidden behind the native box while the inline entry is open.
class SimpleEdit : public Edit {
public:
    // [ui-thread]
    SimpleEdit(Frame* frame, Window* parent, const String& name, const String& text = String(""));
    // [ui-thread] The border object goes before the field.
    ~SimpleEdit() override;

    const Borders& GetBorders() const { return *borders_; }
    // 2 while a border colour is set and the style shadows from the top, else 0.
    int32_t GetBorderInset() const { return inset_; }

    void Paint(DrawContext& dc) override;
    void BorderColorChanged() override;
    void BackgroundColorChanged() override;
    void BorderTypeChanged() override;

private:
    bool DrawsBorder() const;
    void UpdateInset();

    std::unique_ptr<Borders> borders_;
    int32_t inset_ = 0;
};

}  // namespace UI
