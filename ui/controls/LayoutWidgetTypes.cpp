#include "ui/controls/LayoutWidgetTypes.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/Box.h"
#include "ui/controls/Button.h"
#include "ui/controls/FilmStripAnimationLoop.h"
#include "ui/controls/Hyperlink.h"
#include "ui/controls/ImageSliderGroup.h"
#include "ui/controls/LabeledMouseOverPixmapButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/MouseOverPixmapButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/PixmapKnob.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/SimpleBannerBG.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleSlider.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/controls/Text.h"
#include "ui/core/Window.h"

namespace UI {

namespace {

// A simple slider group of one fixed orientation: a class of its own, so that the factory finds
// the type name back from the window. The label colour follows the group's colour.
template <int O>
class CanvasSimpleSliderGroupFixedOrientation : public SimpleSliderGroup {
public:
    CanvasSimpleSliderGroupFixedOrientation(Frame* frame, Window* parent, const String& name)
        : SimpleSliderGroup(frame, parent, name, String("SimpleSliderGroup"), static_cast<Orientation>(O), nullptr)
    {
        SetLabelColorFollows(true);
    }
};

// The simple slider of one fixed orientation, a class of its own for the factory's reverse look-up.
// A layout's slider shows the caption "SimpleSlider" to its left.
template <int O>
class CanvasSimpleSliderFixedOrientation : public SimpleSlider {
public:
    CanvasSimpleSliderFixedOrientation(Frame* frame, Window* parent, const String& name)
        : SimpleSlider(frame, parent, name, String("SimpleSlider"))
    {
    }
};

// A type whose constructor takes a text after the name: made with an empty text, not a null one.
template <typename W>
void RegisterWithEmptyText(WindowFactory& factory, const String& typeName)
{
    factory.RegisterIfNew<W>(typeName, [](Frame* frame, Window* parent, const String& name) {
        return new W(frame, parent, name, String(""));
    });
}

}  // namespace

void RegisterLayoutWidgetTypes(WindowFactory& factory)
{
    // The caption "SimpleSlider" to the slider's left.
    factory.RegisterIfNew<CanvasSimpleSliderFixedOrientation<kHorizontal>>("CanvasSimpleSlider_Horizontal");
    // Both optional texts unset: no caption, no label window.
    factory.RegisterIfNew<SimplePushButton>("SimplePushButton");
    // An empty text, not a null one.
    factory.RegisterIfNew<SimpleEdit>("SimpleEdit");
    factory.RegisterIfNew<Window>("Window");
    factory.RegisterIfNew<Box>("Box");
    factory.RegisterIfNew<SimpleComboBox>("SimpleComboBox");
    // A label made by a layout is empty until its "Text" property is read.
    RegisterWithEmptyText<Text>(factory, "Text");
    // Empty until its "Text" property is read, as a label.
    factory.RegisterIfNew<MultiText>("MultiText", &MultiText::Create);
    // Texts and colours unset: the push button's own defaults.
    factory.RegisterIfNew<PushButton>("PushButton");
    // No label text until the layout gives "ButtonText".
    RegisterWithEmptyText<RadioButton>(factory, "RadioButton");
    // No images until the layout's "NormalImage" and "PressedImage" are read.
    factory.RegisterIfNew<PixmapButton>("PixmapButton");
    // Colour and image from the layout's "Color" and "Image".
    factory.RegisterIfNew<SimpleBannerBG>("SimpleBannerBG");
    // An empty label, not a null one.
    factory.RegisterIfNew<SimpleCheckBox>("SimpleCheckBox");
    factory.RegisterIfNew<CanvasSimpleSliderGroupFixedOrientation<kHorizontal>>("SimpleSliderGroup Horizontal");
    factory.RegisterIfNew<CanvasSimpleSliderGroupFixedOrientation<kVertical>>("SimpleSliderGroup Vertical");
    // No image until its "Image" property is read; design mode 3.
    factory.RegisterIfNew<Bitmap>(
        "Bitmap", [](Frame* frame, Window* parent, const String& name) { return new Bitmap(frame, parent, name, 3); });
    // No controller: a private parameter until "Controller Key Path" binds one.
    factory.RegisterIfNew<OnOffButton>("OnOffButton");
    factory.RegisterIfNew<MouseOverPixmapButton>("MouseOverPixmapButton");
    // Every option unset: the layout places the icon and the caption.
    factory.RegisterIfNew<LabeledMouseOverPixmapButton>("LabeledMouseOverPixmapButton");
    factory.RegisterIfNew<ImageSliderGroup>("ImageSliderGroup");
    // No strip until the layout's "Filmstrip Image" and "Filmstrip Frame Size" are read.
    factory.RegisterIfNew<PixmapKnob>("PixmapKnob");
    factory.RegisterIfNew<FilmStripAnimationLoop>("FilmStripAnimationLoop");
    // Text, URL and palette entry null and no font: the layout's properties give them.
    factory.RegisterIfNew<Hyperlink>("Hyperlink", [](Frame* frame, Window* parent, const String& name) {
        return new Hyperlink(frame, parent, name, String(), String(), String());
    });
    factory.RegisterIfNew<Line>("Line");
    factory.RegisterIfNew<ListBox>("ListBox");
    // No parameter: its own until a key path binds one.
    factory.RegisterIfNew<ScrubText>("ScrubText");
}

}  // namespace UI
