#include "ui/controls/Hyperlink.h"

#include "QxBase/Util/Shell.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/KeyCodes.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"

namespace UI {
namespace {

// The numeric keypad's Enter key as the platform layer reports it; the main Enter key (13) does
// not activate.
constexpr uint32_t kKeypadEnter = 4096;

}  // namespace

Hyperlink::Hyperlink(Frame* frame, Window* parent, const String& name, const String& text, const String& url,
                     const String& paletteColorName, std::optional<unsigned int> fontId)
    : Window(frame, parent, name), text_(text), url_(url), paletteColorName_(paletteColorName),
      fontId_(fontId.value_or(0))
{
    const auto connect = [this](const PropertyHandle& added, void (Hyperlink::*effect)()) {
        if (Signal<>* signal = GetAddedPropertySignal(added))
            signal->Connect(this, effect);
    };
    connect(AddStringProperty(kText, "String", text_), &Hyperlink::OnTextChanged);
    connect(AddUIntProperty(kTextColor, "Color", kDefaultColor), &Hyperlink::OnTextColorChanged);
    connect(AddStringProperty(kImageLocation, "Image", String()), &Hyperlink::OnImageChanged);
    connect(AddStringProperty(kUrl, "String", String()), &Hyperlink::OnUrlChanged);
    AddBoolProperty(kAutoSizeToImage, "Bool", false);
    SetDesignerMode(0);
    ShowHandCursor();
    if (!paletteColorName_.IsEmpty()) {
        linkColor_ = GetPaletteColor(paletteColorName_).value_or(0);
        InvalidateWhole();
    }
    AutoSize();
}

Hyperlink::~Hyperlink() = default;

void Hyperlink::ShowHandCursor()
{
    // The frame shows it whenever the pointer is over the link; the arrow when the system has no
    // hand.
    SetOwnCursor(true);
    SetCursor(Cursor(Cursor::Hand), false);
}

Font* Hyperlink::GetTextFont() const
{
    Canvas* canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(static_cast<int32_t>(fontId_)) : nullptr;
}

void Hyperlink::OnTextChanged()
{
    text_ = GetStringProperty(kText).value_or(String());
    AutoSize();
    InvalidateWhole();
}

void Hyperlink::OnTextColorChanged()
{
    linkColor_ = GetUIntProperty(kTextColor).value_or(kDefaultColor);
    InvalidateWhole();
}

void Hyperlink::OnImageChanged()
{
    const String location = GetStringProperty(kImageLocation).value_or(String());
    if (location.IsEmpty())
        return;
    image_ = Image::Create(location);
    const Size size = image_->GetSize1x();
    if (GetBoolProperty(kAutoSizeToImage).value_or(false) && size.width > 0 && size.height > 0)
        SetSize(size.width, size.height);
    InvalidateWhole();
}

void Hyperlink::OnUrlChanged()
{
    const String url = GetStringProperty(kUrl).value_or(String());
    if (!url.IsEmpty())
        url_ = url;
    InvalidateWhole();
}

void Hyperlink::AutoSize()
{
    if (image_) {
        // An image missing from the archive (-1 x -1) leaves the size as it is.
        const Size size = image_->GetSize1x();
        if (size.width > 0 && size.height > 0)
            SetSize(size.width, size.height);
        return;
    }
    if (Font* font = GetTextFont()) {
        const float scale = GetFrameDisplayScale();
        SetSize(font->GetStringWidth(text_, scale), font->GetHeight());
    }
}

void Hyperlink::Paint(DrawContext& dc)
{
    Window::Paint(dc);
    if (image_) {
        const Size size = image_->GetSize1x();
        dc.DrawImagePart(*image_, Rect(0, size.width - 1, 0, size.height - 1), Point(0, 0), GetEffectiveAlpha());
    }
    if (Font* font = GetTextFont())
        dc.DrawText(*font, Point(0, 0), text_, linkColor_ | 0xFF000000u, GetEffectiveAlpha());
}

void Hyperlink::OnPaletteChanged()
{
    if (paletteColorName_.IsEmpty())
        return;
    linkColor_ = GetPaletteColor(paletteColorName_).value_or(0);
    InvalidateWhole();
}

void Hyperlink::OnTimer(uint32_t id)
{
    Window::OnTimer(id);
    Frame* frame = GetFrame();
    if (GetFrameHostWindow() == nullptr)
        return;
    const Point pointer = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(frame);
    if (GetFrameRect().Contains(pointer))
        ShowHandCursor();
}

bool Hyperlink::OnLeftDown(const Point&, uint32_t)
{
    CaptureMouse();
    return true;
}

bool Hyperlink::OnLeftUp(const Point& point, uint32_t)
{
    if (!HasMouseCapture())
        return false;
    ReleaseMouse();
    if (point.x >= 0 && point.x <= GetWidth() - 1 && point.y >= 0 && point.y <= GetHeight() - 1)
        Activate();
    return true;
}

bool Hyperlink::OnKeyDown(uint32_t key, uint32_t, bool)
{
    if (key != kKeypadEnter)
        return false;
    Activate();
    return true;
}

void Hyperlink::Activate()
{
    Clicked.Emit();
    if (!url_.IsEmpty())
        Util::OpenURL(url_);
}

}  // namespace UI
