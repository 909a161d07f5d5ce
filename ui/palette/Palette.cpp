/*
 * Keeps named skin values in four separate maps, one per kind, so the same name may exist in
 * several of them. Setters overwrite, and getters return a copy, or no value for an unknown name.
 * Three small templates do the shared work.
 */
#include "ui/palette/Palette.h"

namespace UI {

namespace {

template <typename T>
std::optional<T> Find(const std::map<String, T>& table, const String& name)
{
    const auto found = table.find(name);
    return found != table.end() ? std::optional<T>(found->second) : std::nullopt;
}

template <typename T>
void Store(std::map<String, T>& table, const String& name, std::optional<T> value)
{
    // Tests whether a value was given, not what it is: SetBool with false stores false, while
    // nullopt removes the entry. Removing an unknown name does nothing.
    if (value)
        table[name] = *value;
    else
        table.erase(name);
}

template <typename T>
void AppendNames(const std::map<String, T>& table, std::vector<String>& names)
{
    // Appends in map order without emptying the vector, so one vector can gather several kinds; a
    // name held in two tables then appears twice.
    for (const auto& entry : table)
        names.push_back(entry.first);
}

}  // namespace

std::optional<uint32_t> Palette::GetColor(const String& name) const
{
    return Find(colors_, name);
}

std::optional<uint8_t> Palette::GetAlpha(const String& name) const
{
    return Find(alphas_, name);
}

std::optional<bool> Palette::GetBool(const String& name) const
{
    return Find(bools_, name);
}

std::optional<int32_t> Palette::GetInt(const String& name) const
{
    return Find(ints_, name);
}

void Palette::SetColor(const String& name, uint32_t color)
{
    colors_[name] = color;
}

void Palette::SetAlpha(const String& name, uint8_t alpha)
{
    alphas_[name] = alpha;
}

void Palette::SetBool(const String& name, std::optional<bool> value)
{
    Store(bools_, name, value);
}

void Palette::SetInt(const String& name, std::optional<int32_t> value)
{
    Store(ints_, name, value);
}

void Palette::GetColorNames(std::vector<String>& names) const
{
    AppendNames(colors_, names);
}

void Palette::GetAlphaNames(std::vector<String>& names) const
{
    AppendNames(alphas_, names);
}

void Palette::GetIntNames(std::vector<String>& names) const
{
    AppendNames(ints_, names);
}

void Palette::GetBoolNames(std::vector<String>& names) const
{
    AppendNames(bools_, names);
}

}  // namespace UI
