#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/win/Cursor.h"
#include "platform/win/Window.h"
#include "ui/core/Cursor.h"

// The native half of UI::Cursor: handles of the system's cursors and of the editor's own
// monochrome pictures.
namespace UI {

namespace {

// An address inside this library: the module whose cursor resources are asked for.
const char kModuleTag = 0;

Win::HCURSOR SharedArrow()
{
    static const Win::HCURSOR arrow = Win::LoadCursorA(nullptr, Win::IDC_ARROW);
    return arrow;
}

const char* SystemCursorName(Cursor::CursorShape shape)
{
    switch (shape) {
    case Cursor::Arrow:
        return Win::IDC_ARROW;
    case Cursor::Hourglass:
        return Win::IDC_WAIT;
    case Cursor::Hand:
        return Win::IDC_HAND;
    case Cursor::ArrowAll:
        return Win::IDC_SIZEALL;
    case Cursor::ArrowNESW:
        return Win::IDC_SIZENESW;
    case Cursor::ArrowNS:
        return Win::IDC_SIZENS;
    case Cursor::ArrowNWSE:
        return Win::IDC_SIZENWSE;
    case Cursor::ArrowWE:
        return Win::IDC_SIZEWE;
    case Cursor::IBeam:
        return Win::IDC_IBEAM;
    case Cursor::Cross:
        return Win::IDC_CROSS;
    default:
        return nullptr;
    }
}

// The pixel kinds of a picture, as (AND, XOR) bits.
enum class Pixel { Transparent, Black, White, Inverted };

class Canvas32 {
public:
    void Set(int32_t x, int32_t y, Pixel pixel)
    {
        if (x >= 0 && x < 32 && y >= 0 && y < 32)
            pixels_[static_cast<size_t>(y * 32 + x)] = pixel;
    }
    void Row(int32_t y, int32_t x1, int32_t x2, Pixel pixel)
    {
        for (int32_t x = x1; x <= x2; ++x)
            Set(x, y, pixel);
    }
    void Column(int32_t x, int32_t y1, int32_t y2, Pixel pixel)
    {
        for (int32_t y = y1; y <= y2; ++y)
            Set(x, y, pixel);
    }
    // Rows of text from (0, 0): '#' black, '.' white, anything else transparent.
    void Draw(std::initializer_list<const char*> rows)
    {
        int32_t y = 0;
        for (const char* row : rows) {
            for (int32_t x = 0; row[x] != '\0'; ++x)
                Set(x, y, row[x] == '#' ? Pixel::Black : row[x] == '.' ? Pixel::White : Pixel::Transparent);
            ++y;
        }
    }
    Cursor::Picture Planes(int32_t hotX, int32_t hotY) const
    {
        Cursor::Picture picture;
        picture.hotX = hotX;
        picture.hotY = hotY;
        for (size_t at = 0; at < pixels_.size(); ++at) {
            const Pixel pixel = pixels_[at];
            const auto bit = static_cast<uint8_t>(0x80u >> (at % 8));
            if (pixel == Pixel::Transparent || pixel == Pixel::Inverted)
                picture.andPlane[at / 8] |= bit;
            if (pixel == Pixel::White || pixel == Pixel::Inverted)
                picture.xorPlane[at / 8] |= bit;
        }
        return picture;
    }

private:
    std::array<Pixel, 32 * 32> pixels_{};
};

// A lens 12 pixels across from (0, 0) with a black rim, white inside, and a handle of 3 pixels
// from (10, 10) down to (14, 15).
void DrawMagnifier(Canvas32& canvas, bool plus)
{
    const auto inLens = [](int32_t x, int32_t y) {
        const double dx = x - 5.5;
        const double dy = y - 5.5;
        return dx * dx + dy * dy <= 36.0;
    };
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            if (!inLens(x, y))
                continue;
            const bool rim = !inLens(x - 1, y) || !inLens(x + 1, y) || !inLens(x, y - 1) || !inLens(x, y + 1);
            canvas.Set(x, y, rim ? Pixel::Black : Pixel::White);
        }
    }
    for (int32_t y = 10; y <= 15; ++y) {
        for (int32_t x = 9; x <= 15; ++x) {
            // Distance from the segment (10, 10)-(14, 15).
            const double ax = x - 10.0;
            const double ay = y - 10.0;
            const double t = std::clamp((ax * 4.0 + ay * 5.0) / 41.0, 0.0, 1.0);
            const double ex = ax - 4.0 * t;
            const double ey = ay - 5.0 * t;
            if (ex * ex + ey * ey <= 1.0 && !(inLens(x, y) && x < 10))
                canvas.Set(x, y, Pixel::Black);
        }
    }
    canvas.Row(5, 3, 8, Pixel::Black);
    canvas.Row(6, 3, 8, Pixel::Black);
    if (plus) {
        canvas.Column(5, 3, 8, Pixel::Black);
        canvas.Column(6, 3, 8, Pixel::Black);
    }
}

}  // namespace

CustomCursorResource::~CustomCursorResource()
{
    if (owned && handle != nullptr)
        Win::DestroyCursor(handle);
}

std::optional<Cursor::Picture> Cursor::PictureOf(CursorShape shape)
{
    Canvas32 canvas;
    constexpr Pixel I = Pixel::Inverted;
    switch (shape) {
    case Blank:
        return canvas.Planes(0, 0);
    case HBeam:
        for (const int32_t column : {0, 15}) {
            canvas.Column(column, 0, 2, I);
            canvas.Column(column, 4, 6, I);
        }
        canvas.Row(3, 1, 14, I);
        return canvas.Planes(8, 3);
    case ZoomIn:
    case ZoomOut:
        DrawMagnifier(canvas, shape == ZoomIn);
        return canvas.Planes(5, 5);
    case CustomIBeam:
        for (const int32_t x : {1, 2, 6, 7}) {
            canvas.Set(x, 0, I);
            canvas.Set(x, 14, I);
        }
        for (const int32_t x : {3, 5}) {
            canvas.Set(x, 1, I);
            canvas.Set(x, 13, I);
        }
        canvas.Column(4, 2, 12, I);
        canvas.Row(7, 3, 5, I);
        return canvas.Planes(4, 7);
    case CustomHBeam:
        for (const int32_t y : {0, 1, 5, 6}) {
            canvas.Set(0, y, I);
            canvas.Set(14, y, I);
        }
        for (const int32_t x : {1, 7, 13}) {
            canvas.Set(x, 2, I);
            canvas.Set(x, 4, I);
        }
        canvas.Row(3, 2, 12, I);
        return canvas.Planes(7, 3);
    case CustomCross:
        canvas.Column(6, 0, 12, I);
        canvas.Row(6, 0, 12, I);
        return canvas.Planes(6, 6);
    case HandGrabOpen:
    case HandGrabClosed:
        canvas.Draw({
            "    #  #  #  #  ",
            "   #.##.##.##.# ",
            "   #.##.##.##.# ",
            "   #.##.##.##.# ",
            "   #.##.##.##.# ",
            "   #.##.##.##.# ",
            " # #..........# ",
            "#.#...........# ",
            "#.............# ",
            " ##...........# ",
            "  #...........# ",
            "  #...........# ",
            "  ###......#### ",
            "    #......#    ",
            "    #......#    ",
            "    ########    ",
        });
        return canvas.Planes(8, 3);
    default:
        return std::nullopt;
    }
}

std::shared_ptr<CustomCursorResource> Cursor::CreateCustomCursor(CursorShape shape)
{
    const auto make = [](CursorShape of) {
        const auto module = static_cast<Win::HINSTANCE>(&kModuleTag);
        Win::HCURSOR handle = nullptr;
        if (of == Lasso || of == MagicWand) {
            handle = Win::LoadCursorA(module, Win::MAKEINTRESOURCEA(of == Lasso ? 503 : 500));
        } else if (const std::optional<Picture> picture = PictureOf(of)) {
            handle = Win::CreateCursor(module, picture->hotX, picture->hotY, 32, 32, picture->andPlane.data(),
                                       picture->xorPlane.data());
        }
        // The library carries no cursor resources: the two resource shapes show the arrow.
        return handle != nullptr ? std::make_shared<CustomCursorResource>(true, handle)
                                 : std::make_shared<CustomCursorResource>(false, SharedArrow());
    };
    // Each made once, thread-safely, and kept until the library unloads.
    static std::once_flag once[kShapeCount];
    static std::array<std::shared_ptr<CustomCursorResource>, kShapeCount> shared;
    switch (shape) {
    case Blank:
    case HBeam:
    case ZoomIn:
    case ZoomOut:
    case CustomIBeam:
    case CustomHBeam:
    case CustomCross:
    case HandGrabOpen:
    case HandGrabClosed:
    case Lasso:
    case MagicWand: {
        // Both grabbing hands are one resource.
        const CursorShape key = shape == HandGrabClosed ? HandGrabOpen : shape;
        std::call_once(once[key], [&] { shared[key] = make(key); });
        return shared[key];
    }
    default:
        return nullptr;
    }
}

Cursor::Cursor(CursorShape shape, String name, uint32_t value)
    : shape_(shape), shownShape_(shape), name_(std::move(name)), value_(value)
{
    if (const char* system = SystemCursorName(shape)) {
        handle_ = Win::LoadCursorA(nullptr, system);
    } else {
        resource_ = CreateCustomCursor(shape);
        if (resource_ == nullptr || resource_->handle == nullptr) {
            shownShape_ = Arrow;
            resource_.reset();
        } else {
            handle_ = resource_->handle;
        }
    }
    if (handle_ == nullptr)
        handle_ = SharedArrow();
}

Point GetCursorPosition()
{
    Win::POINT point;
    if (!Win::GetCursorPos(&point))
        return Point(0, 0);
    return Point(point.x, point.y);
}

}  // namespace UI
