#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "QxBase/Util/String.h"
#include "flex/Color.h"
#include "flex/ControlMixins.h"
#include "flex/DrawContext.h"
#include "flex/EventListeners.h"
#include "flex/FlexEnums.h"
#include "flex/Image.h"
#include "flex/View.h"

namespace Brisvel::Primitive {

class ImageView;
class Label;

// The pressable core of the flex button: an image view and a label arranged by the text position,
// over a rounded background and border. Every colour and the image exist per interaction mode and
// state; the pointer, the press and the active flag choose the entry in force. A press by the
// mouse or by the keypad's Enter runs three callbacks: on press, on a release that counts as a
// click, and on every release.
class Button : public View, public KeyboardListener, public MouseListener, public UIControl {
public:
    enum Mode : int { Normal = 0, Hover = 1, Pressed = 2, HoverPressed = 3 };
    enum State : int { Active = 0, Inactive = 1 };
    enum class PressSource : int { Keyboard = 0, Mouse = 1 };

    // The key code of the numeric keypad's Enter, the one key that presses.
    static constexpr int kPressKey = 4096;

    struct Callbacks {
        std::function<void()> OnPressed;
        std::function<void()> OnClicked;
        std::function<void()> OnReleased;
    };

    // What the owning button writes: the text, text position, spacing and active flag (each then
    // followed by UpdateContent) and the border width (followed by a repaint). The tables hold the
    // four modes of Inactive, then the four of Active.
    struct Impl {
        std::variant<float, CornerRadii::Four> cornerRadius = 3.0f;
        float borderWidth = 1.0f;
        std::array<std::optional<Color>, 8> backgroundColors;
        std::array<std::optional<Color>, 8> borderColors;
        std::array<std::optional<Color>, 8> textColors;
        std::array<std::optional<Image>, 8> images;
        std::optional<String> text;
        ButtonTextPosition textPosition = ButtonTextPosition::Left;
        float spacing = 5.0f;
        bool hover = false;
        bool pressed = false;
        bool active = false;
        std::optional<Callbacks> callbacks;
        std::optional<PressSource> press;
    };

    // [ui-thread] Made shared and set up.
    static std::shared_ptr<Button> Create(const Rect& frame);

    // [ui-thread] The default colours, padding 10 and centred content; the backing window hears
    // the pointer's moves, enter and leave.
    explicit Button(const Rect& frame);
    ~Button() override;

    // [ui-thread] The background and the border; the image view and the label draw themselves.
    void Draw(const Rect& bounds, DrawContext& context) override;
    // [ui-thread] Arranges the content.
    void Setup() override;

    // [ui-thread] Inside the bounds, edges included.
    bool HitTest(Point point) override;
    void OnMouseDown(MouseCompositeEvent& event) override;
    void OnMouseUp(MouseCompositeEvent& event) override;
    void OnMouseEnter(MouseCompositeEvent& event) override;
    void OnMouseExit(MouseCompositeEvent& event) override;
    int OnKeyDown(KeyboardCompositeEvent& event) override;
    int OnKeyUp(KeyboardCompositeEvent& event) override;

    // [ui-thread] An empty colour clears the entry. Background and border wait for the next paint;
    // text colours and images re-arrange the content at once.
    void SetBackgroundColor(const std::optional<Color>& color, Mode mode, State state);
    void SetBorderColor(const std::optional<Color>& color, Mode mode, State state);
    void SetTextColor(const std::optional<Color>& color, Mode mode, State state);
    void SetImage(const std::optional<Image>& image, Mode mode, State state);
    // [ui-thread] Repaints.
    void SetCornerRadius(const CornerRadii& radii);
    // [ui-thread] A copy, or none.
    void SetCallbacks(const std::optional<Callbacks>& callbacks);

    // [ui-thread] Gives the label and the image view the text and the entries in force and
    // arranges them by the text position; then repaints.
    void UpdateContent();

    Mode GetMode() const;
    State GetState() const;
    // The entry in force for the mode within the state's half of the table: Hover and Pressed
    // fall back to Normal, HoverPressed to Pressed, Hover, then Normal; never to the other state.
    static std::optional<Color> GetColorEntry(const std::array<std::optional<Color>, 8>& table, Mode mode, State state);
    static std::optional<Image> GetImageEntry(const std::array<std::optional<Image>, 8>& table, Mode mode, State state);

    Impl& GetImpl() { return *impl_; }
    const Impl& GetImpl() const { return *impl_; }
    const std::shared_ptr<Label>& GetLabel() const { return label_; }
    const std::shared_ptr<ImageView>& GetImageView() const { return imageView_; }

private:
    void SetHover(bool hover);
    void SetPressed(bool pressed);
    void BeginPress(PressSource source);
    // Ends the press: a click when the position lies inside the button in window coordinates, or
    // for a key press (no position); a release in every case.
    void Release(std::optional<Point> position);
    void DrawBackground(const Rect& bounds, DrawContext& context);
    void DrawBorder(const Rect& bounds, DrawContext& context);

    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> label_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Brisvel::Primitive
