#include "console/ParamRandomizationVisitor.h"

#include <type_traits>

namespace {

String KindName(int kind)
{
    switch (kind) {
    case 0:
        return "param";
    case 1:
        return "config";
    default:
        return "none";
    }
}

String Text(float value)
{
    return String::Number(static_cast<double>(value));
}
String Text(bool value)
{
    return value ? "1" : "0";
}
String Text(unsigned int value)
{
    return String::Number(static_cast<uint32_t>(value));
}

// The value the draw gives a parameter of this range and default.
float SeedValue(float draw, value_range<float> range, float defaultValue, bool nonDefault)
{
    float value = range.minimum + (range.maximum - range.minimum) * draw;
    if (nonDefault && value == defaultValue)
        value = range.minimum == defaultValue ? range.maximum : range.minimum;
    return value;
}

bool SeedValue(float draw, value_range<bool>, bool defaultValue, bool nonDefault)
{
    bool value = draw >= 0.5f;
    if (nonDefault && value == defaultValue)
        value = !defaultValue;
    return value;
}

unsigned int SeedValue(float draw, value_range<unsigned int> range, unsigned int defaultValue, bool nonDefault)
{
    const float minimum = static_cast<float>(range.minimum);
    const float scaled = minimum + (static_cast<float>(range.maximum) - minimum) * draw;
    // Half away from zero; the scaled value of an empty range can fall below zero.
    const float rounded = scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f;
    auto value = static_cast<unsigned int>(static_cast<int64_t>(rounded));
    if (nonDefault && value == defaultValue)
        value = value == range.minimum ? range.maximum : range.minimum;
    return value;
}

}  // namespace

float ParamRandomizationVisitor::RandGeneratorDelegate::NextValue()
{
    // 24 random bits: every float of the sequence is exact, and the same on every platform.
    return static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
}

bool ParamRandomizationVisitor::Passes(int kind) const
{
    if (kind == 0)
        return !options_.filterIsConfig;
    if (kind == 1)
        return !options_.filterIsSession;
    return false;
}

float ParamRandomizationVisitor::Draw()
{
    return generator_ ? generator_->NextValue() : 0.0f;
}

template <typename T, typename Handle>
void ParamRandomizationVisitor::Visit(const char* typeName, const String& name, Handle& param)
{
    const int kind = param.GetInfo().kind;
    if (!Passes(kind))
        return;
    const T defaultValue = param.GetDefault();
    const value_range<T> range = param.GetRange();
    const T original = param.GetValue(DSP::kUISide);
    const String tab("\t");
    table_ += elementName_ + tab + typeName + tab + name + tab + KindName(kind) + tab + Text(range.minimum) + tab +
              Text(range.maximum) + tab + Text(defaultValue) + tab + Text(original) + tab;

    const T seedValue = SeedValue(Draw(), range, defaultValue, options_.nonDefault);
    if (options_.apply)
        param.SetValue(DSP::kUISide, options_.modeIsScramble ? seedValue : defaultValue, {0, 1});

    const T value = param.GetValue(DSP::kUISide);
    const bool isDefault = value == defaultValue;
    const bool isSeed = value == seedValue;
    table_ += Text(value) + tab + Text(!(value == original)) + tab + Text(isDefault) + tab + Text(seedValue) + tab +
              Text(isSeed) + "\n";

    const String described =
        String("Element ") + elementName_ + " " + typeName + " param " + name + " value " + Text(value);
    if (!isDefault && firstDefaultMismatch_.IsNull())
        firstDefaultMismatch_ = described + " default " + Text(defaultValue);
    if (!isSeed && firstSeedMismatch_.IsNull())
        firstSeedMismatch_ = described + " seed " + Text(seedValue);

    ++counters_.visited;
    if (!(range.minimum < range.maximum))
        ++counters_.singleValueRange;
    if (isDefault)
        ++counters_.equalToDefault;
    if (isSeed)
        ++counters_.equalToSeedValue;
}

void ParamRandomizationVisitor::VisitFloat(const String& name, DSP::ElementParam<float>& param)
{
    Visit<float>("float", name, param);
}

void ParamRandomizationVisitor::VisitBool(const String& name, DSP::ElementParam<bool>& param)
{
    Visit<bool>("bool", name, param);
}

void ParamRandomizationVisitor::VisitEnum(const String& name, DSP::ElementParamEnum& param)
{
    Visit<unsigned int>("enum", name, param);
}
