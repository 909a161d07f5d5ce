#include "views/meters/GlyphText.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/graphics/DIBits.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/ImageCache.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace UI {

namespace {

// What the font draws for each glyph; the minus is the typographic one, the strips' "-" glyph.
const char* const kGlyphTexts[GlyphText::kGlyphCount] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "I", "n", "f", ".", "\xE2\x88\x92", "(", ")", "+"};

// Inclusive cell columns of the two strips, in glyph order.
constexpr int kSmallColumns[GlyphText::kGlyphCount][2] = {
    {0, 4},   {5, 8},   {15, 19}, {25, 29}, {32, 36}, {40, 44},  {45, 49},   {49, 53},   {60, 64},
    {67, 71}, {78, 79}, {80, 84}, {92, 95}, {96, 97}, {98, 101}, {104, 106}, {107, 109}, {111, 114}};
constexpr int kSmallestColumns[GlyphText::kGlyphCount][2] = {
    {0, 3},   {4, 6},   {8, 11},  {12, 15}, {16, 19}, {21, 24}, {25, 28}, {29, 32}, {34, 37},
    {38, 41}, {43, 44}, {45, 48}, {49, 51}, {53, 54}, {55, 57}, {58, 60}, {62, 64}, {65, 68}};

int32_t RoundHalfAway(double x)
{
    return static_cast<int32_t>(x < 0 ? x - 0.5 : x + 0.5);
}

}  // namespace

GlyphText::GlyphText(Frame* frame, Window* parent, const String& name, const std::shared_ptr<DIBits>& strip,
                     std::vector<Rect> cells, std::vector<uint32_t> colours, int colourIndex, Font* font)
    : Window(frame, parent, name), cells_(std::move(cells)), colours_(std::move(colours)), font_(font)
{
    if (strip != nullptr)
        strip_ = Image::FromBits(strip);
    if (colours_.empty())
        colours_.push_back(0x00000000u);
    colourIndex_ = colourIndex >= 0 && static_cast<size_t>(colourIndex) < colours_.size()
                       ? static_cast<uint32_t>(colourIndex)
                       : 0u;
    Render();
}

GlyphText::~GlyphText() = default;

float GlyphText::CurrentScale() const
{
    return GetFrameDisplayScale();
}

int GlyphText::GlyphIndex(char byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    switch (byte) {
    case 'I':
        return 10;
    case 'n':
        return 11;
    case 'f':
        return 12;
    case '.':
    case ',':
        return 13;
    case '-':
        return 14;
    case '(':
        return 15;
    case ')':
        return 16;
    case '+':
        return 17;
    default:
        return kNoGlyph;
    }
}

void GlyphText::SetText(const String& text, std::optional<uint32_t> colourIndex)
{
    if (text == text_ && (!colourIndex || *colourIndex == colourIndex_))
        return;
    text_ = text;
    if (colourIndex)
        colourIndex_ = *colourIndex;
    if (colourIndex_ >= tinted_.size())
        colourIndex_ = 0;
    InvalidateWhole();
}

void GlyphText::Render()
{
    ++renderCount_;
    const float scale = CurrentScale();
    renderScale_ = scale;
    if (strip_ != nullptr)
        RenderStrip(scale);
    else if (font_ != nullptr)
        RenderFont(scale);
}

void GlyphText::RenderStrip(float scale)
{
    tinted_.assign(colours_.size(), nullptr);
    for (size_t i = 0; i < colours_.size(); ++i) {
        std::shared_ptr<DIBits> bits = strip_->GetBits(scale);
        int32_t height = 0;
        if (bits != nullptr) {
            height = static_cast<int32_t>(std::ceil(static_cast<float>(bits->height) / scale));
        } else {
            bits = strip_->GetBits(1.0f);
            height = bits != nullptr ? bits->height : 0;
        }
        if (bits != nullptr && GetHeight() != height)
            SetBounds(GetBounds().x1, GetBounds().y1, GetWidth(), height);
        if (bits == nullptr) {
            // A strip that did not load paints nothing.
            tinted_.clear();
            return;
        }
        std::shared_ptr<DIBits> copy = bits->Clone();
        DIBits::Colorize(copy, colours_[i], true);
        tinted_[i] = std::move(copy);
    }
}

void GlyphText::RenderFont(float scale)
{
    const int32_t h = font_->GetHeight();
    if (h <= 0) {
        tinted_.clear();
        return;
    }
    OffscreenMemoryDrawContext temp("Temp");
    temp.Resize(Size(h, h), scale);
    const int32_t device = RoundHalfAway(static_cast<double>(h) * scale);
    const int32_t step = RoundHalfAway(scale);
    tinted_.assign(colours_.size(), nullptr);
    for (std::shared_ptr<DIBits>& bits : tinted_) {
        bits = DIBits::Create(Size(RoundHalfAway(36.0 * h * scale), device), checked_value<uint32_t>(0u));
        bits->hasAlpha = true;
        bits->scale = scale;
    }
    cells_.assign(kGlyphCount, Rect());
    int32_t x = 0;
    for (int k = 0; k < kGlyphCount; ++k) {
        temp.Clear();
        temp.DrawText(*font_, Point(0, 0), String(kGlyphTexts[k]), 0xFFFFFFFFu, 255);
        const int32_t w = font_->GetStringWidth(String(kGlyphTexts[k]), scale);
        const std::shared_ptr<Native::DIBSection> section = temp.GetDIBSection();
        if (section != nullptr && section->pixels != nullptr) {
            const int32_t columns = std::min(RoundHalfAway(static_cast<double>(w) * scale), section->width);
            const int32_t rows = std::min(device, section->height);
            for (size_t i = 0; i < colours_.size(); ++i) {
                DIBits& target = *tinted_[i];
                const uint32_t rgb = colours_[i] & 0x00FFFFFFu;
                const int32_t left = x * step;
                for (int32_t row = 0; row < std::min(rows, target.height); ++row) {
                    const uint32_t* from = section->pixels + static_cast<ptrdiff_t>(row) * section->stride;
                    uint32_t* to = target.pixels.get() + static_cast<ptrdiff_t>(row) * target.stride;
                    for (int32_t column = 0; column < columns && left + column < target.width; ++column)
                        to[left + column] = (from[column] & 0xFF000000u) | rgb;
                }
            }
        }
        cells_[static_cast<size_t>(k)] = Rect(x, x + w, 0, h - 1);
        x += w + 1;
    }
    if (GetHeight() != h)
        SetBounds(GetBounds().x1, GetBounds().y1, GetWidth(), h);
}

int32_t GlyphText::GetExtent(const String& text) const
{
    int64_t sum = 0;
    for (const char byte : text.Bytes()) {
        const int glyph = GlyphIndex(byte);
        if (glyph != kNoGlyph && static_cast<size_t>(glyph) < cells_.size())
            sum += cells_[static_cast<size_t>(glyph)].Width();
    }
    return sum > 0 ? static_cast<int32_t>(sum - 1) : 0;
}

void GlyphText::Paint(DrawContext& dc)
{
    if (CurrentScale() != renderScale_)
        Render();
    if (colourIndex_ >= tinted_.size() || tinted_[colourIndex_] == nullptr)
        return;
    const DIBits& bits = *tinted_[colourIndex_];
    const std::string& bytes = text_.Bytes();
    int32_t x = (GetWidth() - GetExtent(text_)) / 2;
    if (bytes.size() > 1 && (bytes[0] == '-' || bytes[0] == '+')) {
        const int glyph = GlyphIndex(bytes[0]);
        if (static_cast<size_t>(glyph) < cells_.size())
            x -= static_cast<int32_t>(cells_[static_cast<size_t>(glyph)].Width() / 4);
    }
    // The bitmap's logical extent: a cell that reaches past it is cut there.
    const Rect extent(0, static_cast<int32_t>(std::ceil(static_cast<float>(bits.width) / bits.scale)) - 1, 0,
                      static_cast<int32_t>(std::ceil(static_cast<float>(bits.height) / bits.scale)) - 1);
    for (const char byte : bytes) {
        const int glyph = GlyphIndex(byte);
        if (glyph == kNoGlyph || static_cast<size_t>(glyph) >= cells_.size())
            continue;
        const Rect& cell = cells_[static_cast<size_t>(glyph)];
        const Rect source = cell.Intersect(extent);
        if (!source.IsEmpty())
            dc.DrawBits(bits, source, Point(x, 0), 255);
        x += static_cast<int32_t>(cell.Width());
    }
}

bool GlyphText::OnLeftDown(const Point&, uint32_t)
{
    if (!clickable_)
        return false;
    pressSignal_.Emit();
    return true;
}

bool GlyphText::OnLeftDoubleClick(const Point&, uint32_t)
{
    if (!clickable_)
        return false;
    doublePressSignal_.Emit();
    return true;
}

std::vector<Rect> IOPanelGlyphText::StripCells(int variant)
{
    const int(*columns)[2] = variant == kSmall ? kSmallColumns : variant == kSmallest ? kSmallestColumns : nullptr;
    if (columns == nullptr)
        return {};
    const int32_t bottom = variant == kSmall ? 7 : 5;
    std::vector<Rect> cells;
    cells.reserve(kGlyphCount);
    for (int k = 0; k < kGlyphCount; ++k)
        cells.emplace_back(columns[k][0], columns[k][1], 0, bottom);
    return cells;
}

namespace {

std::shared_ptr<DIBits> StripOf(int variant)
{
    if (variant == IOPanelGlyphText::kSmall)
        return LoadImageBits(IOPanelGlyphText::kSmallStrip, 0.0f);
    if (variant == IOPanelGlyphText::kSmallest)
        return LoadImageBits(IOPanelGlyphText::kSmallestStrip, 0.0f);
    return nullptr;
}

}  // namespace

IOPanelGlyphText::IOPanelGlyphText(Frame* frame, Window* parent, const String& name, std::vector<uint32_t> colours,
                                   int variant, Font* font)
    : GlyphText(frame, parent, name, StripOf(variant), StripCells(variant), std::move(colours), 0, font)
{
}

}  // namespace UI
