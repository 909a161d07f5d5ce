#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"

namespace UI {

// The editor's named values that windows read through their canvas: colours (0xAARRGGBB), alphas,
// flags and numbers, each table ordered by name (byte order, letter case counts). The four tables
// are independent: a name is found only through the table it was set in. A skin derives from it
// and fills the tables in DefineEntries, which its constructor calls after its base's, so a later
// layer overwrites what an earlier one set under the same name. The canvas owns its palette and
// deletes it through the virtual destructor. UI thread only.
class Palette {
public:
    Palette() = default;
    Palette(const Palette&) = default;
    Palette& operator=(const Palette&) = default;
    virtual ~Palette() = default;

    // [ui-thread] A skin layer's list of setter calls; the base defines nothing.
    virtual void DefineEntries() {}

    // [ui-thread] Each lookup gives nothing for a name without entry.
    std::optional<uint32_t> GetColor(const String& name) const;
    std::optional<uint8_t> GetAlpha(const String& name) const;
    std::optional<bool> GetBool(const String& name) const;
    std::optional<int32_t> GetInt(const String& name) const;
    // [ui-thread] Adds or replaces the entry.
    void SetColor(const String& name, uint32_t color);
    void SetAlpha(const String& name, uint8_t alpha);
    // [ui-thread] Stores the value; an absent value removes the entry.
    void SetBool(const String& name, std::optional<bool> value);
    void SetInt(const String& name, std::optional<int32_t> value);

    // [ui-thread] Append the table's names, in name order. The bool listing is for those that walk
    // the whole palette (its editor and code export); the canvas offers none.
    void GetColorNames(std::vector<String>& names) const;
    void GetAlphaNames(std::vector<String>& names) const;
    void GetIntNames(std::vector<String>& names) const;
    void GetBoolNames(std::vector<String>& names) const;

    // [ui-thread] A product palette calls it last, once its entries are defined.
    void SetModifiedFlag() { modified_ = true; }
    bool IsModified() const { return modified_; }

private:
    std::map<String, uint32_t> colors_;
    std::map<String, uint8_t> alphas_;
    std::map<String, bool> bools_;
    std::map<String, int32_t> ints_;
    bool modified_ = false;
};

}  // namespace UI
