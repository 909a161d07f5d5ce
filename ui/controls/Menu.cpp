/*
 * Runs a popup menu whose rows are child windows, each paired with a signal that is emitted when
 * the row is chosen. Rows are added first, each addition updating the menu's size; Show then
 * freezes the list until Clear. Mouse events are offered to the visible submenu of the highlighted
 * row before this menu tests its own rows. The highlighted index is the shared state that ties
 * hovering, submenus and painting together. Hiding the menu, after a choice or a press elsewhere,
 * emits closed_.
 */
#include "ui/controls/Menu.h"

#include <algorithm>
#include <cstdlib>

#include "ui/canvas/Canvas.h"
#include "ui/controls/Text.h"
#include "ui/core/FrameInput.h"
#include "ui/core/FrameSurface.h"
#include "ui/core/PlatformSupport.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace UI {

namespace {

// The design placement of windows made by code, which layouts and the designer leave alone.
constexpr uint32_t kMadeByCode = 4;

constexpr const char* kSeparatorColor = "Menu Separator Color";
constexpr const char* kDisabledItemColor = "Disabled Item Color";
constexpr const char* kDisabledTextColor = "Disabled Text Color";

// Colours carry their alpha in the top byte, so 0xff0ac850 gives 255; the draw calls take it as a
// separate argument.
uint8_t AlphaOf(uint32_t color)
{
    return static_cast<uint8_t>(color >> 24);
}

}  // namespace

Menu::Menu(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    struct ColorProperty {
        const char* property;
        const char* paletteName;
        uint32_t fallback;
        uint32_t Menu::*member;
    };
    // Each entry ties a property to the member that painting reads. The property starts with the
    // palette colour, or with the fallback where the palette has none.
    const ColorProperty entries[] = {
        {kSeparatorColor, "ComboBoxPopupSeparatorColor", 0xff0ac850u, &Menu::separatorColor_},
        {kDisabledItemColor, "MenuUnselectedColor", 0xff646464u, &Menu::disabledRowColor_},
        {kDisabledTextColor, "MenuTextUnselectedColor", 0xffbebebeu, &Menu::disabledTextColor_},
    };
    for (const ColorProperty& entry : entries) {
        const PropertyHandle added =
            AddUIntProperty(entry.property, "Color", GetPaletteColor(entry.paletteName).value_or(entry.fallback));
        this->*entry.member = GetUIntProperty(entry.property).value_or(entry.fallback);
        if (Signal<>* signal = GetAddedPropertySignal(added)) {
            // The handler outlives the local entries array, so it captures copies and not the
            // entry itself.
            const String property = entry.property;
            const uint32_t fallback = entry.fallback;
            uint32_t Menu::*member = entry.member;
            signal->Connect(*this, [this, property, fallback, member] {
                this->*member = GetUIntProperty(property).value_or(fallback);
                InvalidateWhole();
            });
        }
    }
    OnPaletteChanged();
    SetDesignerMode(kMadeByCode);
    // The base version is called because Menu::Hide would emit closed_ for a menu that was never
    // open.
    Window::Hide();
}

Menu::~Menu()
{
    highlightedArrow_.reset();
    arrow_.reset();
    spare_.reset();
    // The row windows are the menu's children but owned through the rows.
    items_.clear();
}

// The constructor also runs this for the first values. It overwrites all five colours given to
// SetMenuColors and leaves the separator and disabled-row colours to their properties.
void Menu::OnPaletteChanged()
{
    frameColor_ = GetPaletteColor("MenuFrameColor").value_or(0xff0a963cu);
    highlightColor_ = GetPaletteColor("MenuSelectedColor").value_or(0xff0aff64u);
    backgroundColor_ = GetPaletteColor("MenuUnselectedColor").value_or(0xff0a9678u);
    highlightedTextColor_ = GetPaletteColor("MenuTextSelectedColor").value_or(0xff960a32u);
    textColor_ = GetPaletteColor("MenuTextUnselectedColor").value_or(0xff960a32u);
    SetColorProperty(GetPaletteColor("DialogBackgroundColor").value_or(0xff3c3c3cu));
}

void Menu::SetMenuColors(const Colors& colors)
{
    frameColor_ = colors.frame;
    highlightColor_ = colors.highlight;
    backgroundColor_ = colors.background;
    highlightedTextColor_ = colors.highlightedText;
    textColor_ = colors.text;
    InvalidateWhole();
}

// Lifts the freeze set by Show, so rows can be added again. The separator and the highlight are
// row indices and have to go with the rows. The emptied menu is 1 pixel high.
void Menu::Clear()
{
    frozen_ = false;
    separatorRow_.reset();
    highlighted_.reset();
    items_.clear();
    UpdateSize();
}

std::shared_ptr<Window> Menu::CreateTextItemWindow(const String& text)
{
    auto window =
        std::make_shared<Text>(GetFrame(), this, String("Text Item %1").Arg(static_cast<int32_t>(items_.size())), text);
    // The shared pointer kept in the row owns the window, so the parent must not delete it as
    // well.
    window->SetOwnedByParent(false);
    // The row is as wide as its text and a line high, whatever size a label gives itself.
    Canvas* const canvas = GetCanvas();
    if (Font* font = canvas != nullptr ? canvas->GetFont() : nullptr)
        window->Resize(font->GetStringWidth(text, GetFrameDisplayScale()), font->GetHeight());
    return window;
}

Signal<>& Menu::AddTextItem(const String& text)
{
    // Tested before the window is made, so a frozen menu gets no stray child. The caller still
    // receives a signal to connect to, but it belongs to no row.
    if (frozen_)
        return *spare_;
    return AddItem(CreateTextItemWindow(text));
}

// The row holds its signal by shared pointer, so the returned reference stays good while later
// rows are added, until Clear drops the row. A frozen menu or a null window adds nothing and
// yields the spare signal.
Signal<>& Menu::AddItem(std::shared_ptr<Window> window)
{
    if (frozen_ || window == nullptr)
        return *spare_;
    if (window->GetParent() != this)
        Window::SetParent(window.get(), this);
    items_.push_back(Item{std::move(window), Rect(), nullptr, std::make_shared<Signal<>>(), false});
    UpdateSize();
    return *items_.back().chosen;
}

void Menu::UpdateSize()
{
    int32_t width = 0;
    for (const Item& item : items_)
        width = std::max(width, 2 * sideMargin_ + item.window->GetWidth());
    if (minimumWidth_)
        width = std::max(width, *minimumWidth_);
    // With a row height of 20 and a gap of 2, three rows take 1 + 3 * 24 = 73 pixels.
    const int32_t height = 1 + static_cast<int32_t>(items_.size()) * (rowHeight_ + 2 * rowGap_);
    if (width == GetWidth() && height == GetHeight()) {
        LayoutItems();
        return;
    }
    // The size is the menu's own: fixed, so that whoever places the menu keeps it.
    SetSize(width, height);
}

void Menu::LayoutItems()
{
    const int32_t w = GetWidth();
    const int32_t m = rowGap_;
    const int32_t h = rowHeight_;
    Canvas* const canvas = GetCanvas();
    Font* const font = canvas != nullptr ? canvas->GetFont() : nullptr;
    const int32_t fontHeight = font != nullptr ? font->GetHeight() : 0;
    for (std::size_t n = 0; n < items_.size(); ++n) {
        Item& item = items_[n];
        const auto row = static_cast<int32_t>(n);
        // Rows repeat every h + 2 * m pixels. With h 20 and m 2, row 1 runs from 26 to 45, both
        // included.
        const int32_t top = m + row * (h + 2 * m);
        item.rect = Rect(m, w - 1 - m, top, top + h - 1);
        if (item.submenu != nullptr) {
            // In frame coordinates, 2 pixels right of the row's right edge and level with its top.
            // It is then made relative to the submenu's own parent, which need not be this menu.
            const Point at(GetFramePosition().x + 2 + (w - 1 - m), GetFramePosition().y + top);
            const Point parentAt =
                item.submenu->GetParent() != nullptr ? item.submenu->GetParent()->GetFramePosition() : Point(0, 0);
            item.submenu->SetPosition(at.x - parentAt.x, at.y - parentAt.y);
        }
        Window* const window = item.window.get();
        // 0 aligns left, 2 aligns right and any other value centres.
        const int32_t x = alignment_ == 0   ? m + sideMargin_
                          : alignment_ == 2 ? w - window->GetWidth() - m - sideMargin_
                                            : (w - window->GetWidth()) / 2;
        // Centred by the height of the menu's font, not of the window: a font height of 14 in a
        // row of 20 leaves 3 pixels above. Without a font the height counts as 0 and the window
        // starts at mid-row.
        window->SetPosition(x, m + (h - fontHeight) / 2 + row * (h + 2 * m));
    }
}

std::optional<uint32_t> Menu::HitTestItem(const Point& point) const
{
    if (items_.empty() || !IsInside(point))
        return std::nullopt;
    // IsInside has already ruled out negative coordinates, which the unsigned cast would turn into
    // huge rows. The gaps count as part of their row: with 24 pixels per row, y 24 is row 1, and
    // in a menu of three rows the last line, y 72, gives 3, which is no row.
    const auto row = static_cast<uint32_t>(point.y / (rowHeight_ + 2 * rowGap_));
    return row < items_.size() ? std::optional<uint32_t>(row) : std::nullopt;
}

bool Menu::IsInside(const Point& point) const
{
    return point.x >= 0 && point.x <= GetWidth() - 1 && point.y >= 0 && point.y <= GetHeight() - 1;
}

// An empty menu stays hidden. Only the first showing since Clear pulls the menu up to keep its
// bottom edge in the frame, so the freeze is set after that test. Hide does not lift the freeze.
void Menu::Show()
{
    if (items_.empty())
        return;
    Window::Show();
    PlaceAbove(this, nullptr);
    const FrameSurface* const frame = FrameSurface::Of(GetFrame());
    if (!frozen_ && frame != nullptr) {
        const Rect& bounds = GetBounds();
        SetPosition(bounds.x1, std::min(bounds.y1, frame->GetHeight() - GetHeight()));
    }
    if (modal_ && frame != nullptr)
        FrameInput::Of(GetFrame())->SetMouseCapture(this);
    frozen_ = true;
}

// The point is relative to the window if one is given, else to the frame; without a point the menu
// opens at the cursor.
void Menu::ShowAt(Window* window, std::optional<Point> point)
{
    if (items_.empty())
        return;
    const FrameSurface* const frame = FrameSurface::Of(GetFrame());
    if (frame == nullptr)
        return;
    Point requested;
    if (point && window != nullptr)
        requested = Point(point->x + window->GetFramePosition().x, point->y + window->GetFramePosition().y);
    else if (point)
        requested = *point;
    else
        requested = Native::PlatformSupportFactoryImpl::Get().GetCursorPosInFrame(GetFrame());
    const int32_t x = requested.x < 0 ? 0 : std::min(requested.x, frame->GetWidth() - GetWidth());
    const int32_t y = requested.y < 0 ? 0 : std::min(requested.y, frame->GetHeight() - GetHeight());
    // The requested point in the menu's own coordinates. In a frame 800 wide, a menu 200 wide
    // requested at x 700 opens at 600 and keeps 100 here. OnRightUp uses it to recognise the
    // release of the opening click.
    clickPoint_ = Point(requested.x - x, requested.y - y);
    const Point parentAt = GetParent() != nullptr ? GetParent()->GetFramePosition() : Point(0, 0);
    SetPosition(x - parentAt.x, y - parentAt.y);
    Show();
}

// The submenu is hidden first, while the highlight still tells which one it is. closed_ is emitted
// on every call and comes last, after the highlight is reset and the base has hidden the window.
void Menu::Hide()
{
    FrameInput* const input = FrameInput::Of(GetFrame());
    if (modal_ && input != nullptr && input->GetCaptureWindow() != nullptr)
        input->ReleaseMouseCapture(input->GetCaptureWindow());
    if (highlighted_ && *highlighted_ < items_.size() && items_[*highlighted_].submenu != nullptr)
        items_[*highlighted_].submenu->Hide();
    highlighted_.reset();
    Window::Hide();
    closed_.Emit();
}

void Menu::Fire(std::optional<uint32_t> row)
{
    if (!row || *row >= items_.size())
        return;
    // A handler may clear the menu: the signal lives until its emission is over.
    const std::shared_ptr<Signal<>> chosen = items_[*row].chosen;
    chosen->Emit();
}

// The submenu passes the event on to its own submenu in the same way, so a chain of menus is
// walked down to the innermost open one. The point may lie outside the submenu; its handlers test
// for that.
bool Menu::ForwardToSubmenu(Event event, const Point& point, uint32_t modifiers)
{
    if (!highlighted_ || *highlighted_ >= items_.size())
        return false;
    Menu* const submenu = items_[*highlighted_].submenu;
    if (submenu == nullptr || !submenu->IsVisible())
        return false;
    // From this menu to the frame and on to the submenu: with the menus at (100, 50) and (220,
    // 50), the point (130, 10) becomes (10, 10).
    const Point inSubmenu(point.x + GetFramePosition().x - submenu->GetFramePosition().x,
                          point.y + GetFramePosition().y - submenu->GetFramePosition().y);
    switch (event) {
    case Event::kLeftDown:
        return submenu->OnLeftDown(inSubmenu, modifiers);
    case Event::kRightDown:
        return submenu->OnRightDown(inSubmenu, modifiers);
    case Event::kRightUp:
        return submenu->OnRightUp(inSubmenu, modifiers);
    case Event::kMouseMove:
        return submenu->OnMouseMove(inSubmenu, modifiers);
    }
    return false;
}

bool Menu::OnMouseMove(const Point& point, uint32_t modifiers)
{
    if (ForwardToSubmenu(Event::kMouseMove, point, modifiers))
        return true;
    // Outside the menu the highlight and its submenu stay as they are, so the pointer can travel
    // to the submenu.
    if (!IsInside(point))
        return false;
    const std::optional<uint32_t> row = HitTestItem(point);
    // The old submenu must be hidden before the index changes, because only the index leads to it.
    if (highlighted_ != row && highlighted_ && *highlighted_ < items_.size() &&
        items_[*highlighted_].submenu != nullptr)
        items_[*highlighted_].submenu->Hide();
    highlighted_ = row;
    if (row && items_[*row].submenu != nullptr && !items_[*row].submenu->IsVisible())
        items_[*row].submenu->Show();
    InvalidateWhole();
    return modal_ || highlighted_.has_value();
}

// A point on no row fires nothing and just closes the menu. A submenu that is not modal returns
// false after closing itself, so this menu then closes too.
bool Menu::OnLeftDown(const Point& point, uint32_t modifiers)
{
    if (ForwardToSubmenu(Event::kLeftDown, point, modifiers))
        return true;
    Fire(HitTestItem(point));
    Hide();
    return modal_;
}

bool Menu::OnRightDown(const Point& point, uint32_t modifiers)
{
    if (ForwardToSubmenu(Event::kRightDown, point, modifiers))
        return true;
    // The row is looked up before Hide, and its handler runs with the menu already closed;
    // OnLeftDown and OnRightUp fire first and hide afterwards.
    const std::optional<uint32_t> row = HitTestItem(point);
    Hide();
    if (row) {
        Fire(row);
        return true;
    }
    return modal_;
}

bool Menu::OnRightUp(const Point& point, uint32_t modifiers)
{
    const auto near = [](const Point& a, const Point& b) {
        return std::abs(a.x - b.x) < kReleaseSlack && std::abs(a.y - b.y) < kReleaseSlack;
    };
    // The release of the right click that opened the menu arrives here and must neither choose a
    // row nor close the menu. Near means less than kReleaseSlack away on both axes. The menu's
    // origin is tested too, which covers a menu shown without a click point.
    if ((clickPoint_ && near(point, *clickPoint_)) || near(point, Point(0, 0)))
        return true;
    if (ForwardToSubmenu(Event::kRightUp, point, modifiers))
        return true;
    Fire(HitTestItem(point));
    Hide();
    return true;
}

void Menu::SetSubmenu(uint32_t row, Menu* submenu)
{
    // The row keeps a bare pointer, so the submenu must live as long as the row refers to it; null
    // detaches it. An index beyond the rows is ignored.
    if (row < items_.size())
        items_[row].submenu = submenu;
    LayoutItems();
}

void Menu::SetItemDisabled(uint32_t row, bool disabled)
{
    if (row < items_.size())
        items_[row].disabled = disabled;
    InvalidateWhole();
}

// An absent width returns the menu to the width of its widest row plus the side margins.
void Menu::SetMinimumWidth(std::optional<int32_t> width)
{
    minimumWidth_ = width;
    UpdateSize();
}

void Menu::SetAlignment(int alignment)
{
    alignment_ = alignment;
    LayoutItems();
}

void Menu::SetArrowBitmaps(std::shared_ptr<DIBits> highlighted, std::shared_ptr<DIBits> other)
{
    highlightedArrow_ = std::move(highlighted);
    arrow_ = std::move(other);
    InvalidateWhole();
}

void Menu::PaintMenu(DrawContext& dc)
{
    const int32_t w = GetWidth();
    const int32_t height = GetHeight();
    const int32_t v = inset_;
    dc.DrawRect(Rect(0, w - 1, 0, height - 1), DrawContext::kFrame, frameColor_, AlphaOf(frameColor_));
    dc.DrawRect(Rect(1, w - 2, 1, height - 2), DrawContext::kFill, backgroundColor_, AlphaOf(backgroundColor_));
    for (std::size_t n = 0; n < items_.size(); ++n) {
        const Item& item = items_[n];
        const Rect& r = item.rect;
        const bool highlighted = highlighted_ && *highlighted_ == n;
        if (highlighted && !item.disabled)
            dc.DrawRect(Rect(r.x1 + v + 1, r.x2 - v - 1, r.y1 + v + 1, r.y2 - v), DrawContext::kFill, highlightColor_,
                        AlphaOf(highlightColor_));
        if (n >= 1) {
            // separatorRow_ is the row above the separator, which is two solid lines, one pixel
            // either side of the next row's top. Other rows are divided by a dot on every second
            // pixel.
            if (separatorRow_ && n == *separatorRow_ + 1) {
                dc.DrawLine(Point(0, r.y1 - 1), Point(w, r.y1 - 1), separatorColor_, false, AlphaOf(separatorColor_),
                            1.0f);
                dc.DrawLine(Point(0, r.y1 + 1), Point(w, r.y1 + 1), separatorColor_, false, AlphaOf(separatorColor_),
                            1.0f);
            } else if (w > 4) {
                for (int32_t x = 2; x < w - 2; x += 2)
                    dc.DrawPixel(Point(x, r.y1), separatorColor_, AlphaOf(separatorColor_));
            }
        }
        const std::shared_ptr<DIBits>& arrow = highlighted ? highlightedArrow_ : arrow_;
        // The chosen bitmap is dereferenced only once both are known to be set. A submenu without
        // rows gets no arrow, as Show would not open it.
        if (item.submenu != nullptr && !item.submenu->GetItems().empty() && highlightedArrow_ && arrow_) {
            dc.DrawBits(*arrow, Rect(0, arrow->width - 1, 0, arrow->height - 1),
                        Point(w - arrow->width - v - 2, r.y1 + (rowHeight_ - arrow->height) / 2), GetEffectiveAlpha());
        }
        uint32_t rowText = highlighted ? highlightedTextColor_ : textColor_;
        // Filled after the arrow, so it covers the arrow as far as its alpha goes. The disabled
        // text colour also wins over the highlighted one.
        if (item.disabled) {
            dc.DrawRect(Rect(r.x1 + v, r.x2 - v, r.y1 + v, r.y2 - v + 1), DrawContext::kFill, disabledRowColor_,
                        AlphaOf(disabledRowColor_));
            rowText = disabledTextColor_;
        }
        // Only a change: the property's signal repaints the row, which must not happen in every pass.
        if (item.window->GetColor() != rowText)
            item.window->SetColorProperty(rowText);
    }
    // The base paints last, so what it draws lies over the row fills.
    Window::Paint(dc);
}

}  // namespace UI
