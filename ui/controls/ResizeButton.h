#pragma once

#include <memory>

#include "controller/ParamTypes.h"
#include "controller/Signal.h"
#include "ui/controls/Button.h"

namespace UI {

class Image;

// The corner handle that resizes the editor: an image button that, while pressed, reports every
// mouse move as the offset from the press point. Its resizing parameter is true from the press to
// the release, for others to watch. Tabbing passes over it. [ui-thread]
class ResizeButton : public Button {
public:
    ResizeButton(Frame* frame, Window* parent, const String& name, const String& imageName,
                 const String& secondImageName);
    ~ResizeButton() override;

    Signal<Point>& GetDragSignal() { return dragged_; }
    Controller::BoolParam& GetResizingParam() { return *resizing_; }
    const std::shared_ptr<Image>& GetImage() const { return image_; }

    void Paint(DrawContext& dc) override;
    bool OnLeftDown(const Point& point, uint32_t modifiers) override;
    bool OnLeftUp(const Point& point, uint32_t modifiers) override;
    bool OnMouseMove(const Point& point, uint32_t modifiers) override;
    Quendle::CanFocus* RedirectFocus(uint32_t direction) override;

private:
    Signal<Point> dragged_;
    std::unique_ptr<Controller::BoolParamMemory> resizing_;
    std::shared_ptr<Image> image_;
    // Kept with the button; nothing draws it.
    std::shared_ptr<Image> secondImage_;
    Point pressPoint_;
    bool pressValid_ = false;
};

}  // namespace UI
