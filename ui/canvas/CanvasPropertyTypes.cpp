#include "ui/canvas/CanvasPropertyTypes.h"

#include <limits>
#include <utility>
#include <vector>

#include "controller/CheckedValue.h"
#include "controller/ValueRange.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Color.h"
#include "ui/core/Geometry.h"

namespace UI {

namespace {

using Util::PropertySerializer;

constexpr const char* kInvalidText = Canvas::kInvalidValueText;

template <typename T>
checked_value<T> FromOptional(const std::optional<T>& value)
{
    return value ? checked_value<T>(*value) : checked_value<T>();
}

String IntText(const int& value)
{
    return String::Number(static_cast<int32_t>(value));
}
checked_value<int> IntFromText(const String& text)
{
    return FromOptional<int>(text.ToInt());
}

String UIntText(const unsigned int& value)
{
    return String::Number(static_cast<uint32_t>(value));
}
checked_value<unsigned int> UIntFromText(const String& text)
{
    return FromOptional<unsigned int>(text.ToUInt());
}

// Always with '.', whatever the user's separator: a text written on one system reads on every
// other, and a range's own comma never meets a comma inside a number.
String FloatText(const float& value)
{
    const String text = String::Number(static_cast<double>(value), 6, 'f');
    return String::UserDecimalSeparator == '.' ? text : text.Replace(String::UserDecimalSeparator, '.');
}
checked_value<float> FloatFromText(const String& text)
{
    return FromOptional<float>(text.ToFloat());
}

String BoolText(const bool& value)
{
    return String(value ? "true" : "false");
}
checked_value<bool> BoolFromText(const String& text)
{
    std::string lower = text.Bytes();
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "true")
        return checked_value<bool>(true);
    if (lower == "false")
        return checked_value<bool>(false);
    return {};
}

String TextText(const String& value)
{
    return value.IsNull() ? String("") : value;
}
checked_value<String> TextFromText(const String& text)
{
    return checked_value<String>(text.IsNull() ? String("") : text);
}

// The pieces between commas, untrimmed; empty pieces count. Exactly `count` of them, each read by
// `read`, or nothing.
template <typename N, typename Read>
std::optional<std::vector<N>> ReadSeparated(const String& text, std::size_t count, Read read)
{
    std::vector<String> pieces;
    text.Split(',', pieces);
    if (pieces.size() != count)
        return std::nullopt;
    std::vector<N> numbers;
    for (const String& piece : pieces) {
        const std::optional<N> number = read(piece);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

std::optional<int32_t> ReadInt(const String& piece)
{
    return piece.ToInt();
}
std::optional<uint32_t> ReadUInt(const String& piece)
{
    return piece.ToUInt();
}
std::optional<float> ReadFloat(const String& piece)
{
    return piece.ToFloat();
}

String PointText(const Point& p)
{
    return String("%1, %2").Arg(p.x).Arg(p.y);
}
checked_value<Point> PointFromText(const String& text)
{
    const auto numbers = ReadSeparated<int32_t>(text, 2, ReadInt);
    return numbers ? checked_value<Point>(Point((*numbers)[0], (*numbers)[1])) : checked_value<Point>();
}

String SizeText(const Size& s)
{
    return String("%1, %2").Arg(s.width).Arg(s.height);
}
checked_value<Size> SizeFromText(const String& text)
{
    const auto numbers = ReadSeparated<int32_t>(text, 2, ReadInt);
    return numbers ? checked_value<Size>(Size((*numbers)[0], (*numbers)[1])) : checked_value<Size>();
}

// Written and read as x, y, width, height.
String RectText(const Rect& r)
{
    return String("%1, %2, %3, %4").Arg(r.x1).Arg(r.y1).Arg(r.Width()).Arg(r.Height());
}
checked_value<Rect> RectFromText(const String& text)
{
    const auto numbers = ReadSeparated<int32_t>(text, 4, ReadInt);
    if (!numbers)
        return {};
    const int64_t x = (*numbers)[0], y = (*numbers)[1];
    const int64_t right = x + (*numbers)[2] - 1;
    const int64_t bottom = y + (*numbers)[3] - 1;
    // Corners beyond the 32-bit range are not a rectangle of this system.
    constexpr int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    if (right < low || right > high || bottom < low || bottom > high)
        return {};
    return checked_value<Rect>(Rect(static_cast<int32_t>(x), static_cast<int32_t>(right), static_cast<int32_t>(y),
                                    static_cast<int32_t>(bottom)));
}

String FloatRangeText(const value_range<float>& r)
{
    return String("%1, %2").Arg(FloatText(r.minimum)).Arg(FloatText(r.maximum));
}
checked_value<value_range<float>> FloatRangeFromText(const String& text)
{
    const auto numbers = ReadSeparated<float>(text, 2, ReadFloat);
    if (!numbers)
        return {};
    const auto [low, high] = std::minmax((*numbers)[0], (*numbers)[1]);
    return checked_value<value_range<float>>(value_range<float>(low, high));
}

String UIntRangeText(const value_range<unsigned int>& r)
{
    return String("%1, %2").Arg(r.minimum).Arg(r.maximum);
}
checked_value<value_range<unsigned int>> UIntRangeFromText(const String& text)
{
    const auto numbers = ReadSeparated<uint32_t>(text, 2, ReadUInt);
    if (!numbers)
        return {};
    const auto [low, high] = std::minmax((*numbers)[0], (*numbers)[1]);
    return checked_value<value_range<unsigned int>>(value_range<unsigned int>(low, high));
}

String ColorText(const unsigned int& color)
{
    return ColorToString(color, false);
}
checked_value<unsigned int> ColorFromText(const String& text)
{
    return ColorFromString(text);
}

// The checked form of a plain pair: exactly "invalid" stands for no value. Any other text the
// plain reader rejects fails like a plain type's, so the property keeps its value instead of
// losing it to an unset one that would be saved as "invalid".
template <typename T>
void RegisterWithCheckedForm(PropertySerializer& serializer, const char* plainName, const char* checkedName,
                             String (*toText)(const T&), checked_value<T> (*fromText)(const String&))
{
    if (plainName != nullptr)
        serializer.RegisterType<T>(plainName, toText, fromText);
    serializer.RegisterType<checked_value<T>>(
        checkedName,
        [toText](const checked_value<T>& value) {
            return value.IsValid() ? toText(value.value) : String(kInvalidText);
        },
        [fromText](const String& text) {
            if (text.Bytes() == kInvalidText)
                return checked_value<checked_value<T>>(checked_value<T>());
            const checked_value<T> plain = fromText(text);
            return plain.IsValid() ? checked_value<checked_value<T>>(plain) : checked_value<checked_value<T>>();
        });
}

}  // namespace

void AddCanvasTypes(PropertySerializer& serializer)
{
    serializer.RegisterType<int>("Int", IntText, IntFromText);
    serializer.RegisterType<unsigned int>("UInt", UIntText, UIntFromText);
    serializer.RegisterType<Point>("Point", PointText, PointFromText);
    serializer.RegisterType<Size>("Size", SizeText, SizeFromText);
    RegisterWithCheckedForm<Rect>(serializer, "Rect", "Checked Rect", RectText, RectFromText);
    serializer.RegisterType<String>("String", TextText, TextFromText);
    serializer.RegisterType<String>("KeyPath", TextText, TextFromText);
    serializer.RegisterType<String>("Image", TextText, TextFromText);
    serializer.RegisterType<float>("Float", FloatText, FloatFromText);
    RegisterWithCheckedForm<unsigned int>(serializer, nullptr, "Checked UInt", UIntText, UIntFromText);
    RegisterWithCheckedForm<int>(serializer, nullptr, "Checked Int", IntText, IntFromText);
    RegisterWithCheckedForm<Point>(serializer, nullptr, "Checked Point", PointText, PointFromText);
    RegisterWithCheckedForm<float>(serializer, nullptr, "Checked Float", FloatText, FloatFromText);
    serializer.RegisterType<bool>("Bool", BoolText, BoolFromText);
    serializer.RegisterType<value_range<float>>("Float Range", FloatRangeText, FloatRangeFromText);
    serializer.RegisterType<value_range<unsigned int>>("UInt Range", UIntRangeText, UIntRangeFromText);
    RegisterWithCheckedForm<unsigned int>(serializer, "Color", "Checked Color", ColorText, ColorFromText);
    serializer.RegisterType<String>("CommandID", TextText, TextFromText);
}

}  // namespace UI
