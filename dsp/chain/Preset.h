#pragma once

#include <map>
#include <optional>

#include "QxBase/Util/Error.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/Result.h"
#include "QxBase/Util/String.h"
#include "QxBase/Util/Value.h"
#include "dsp/chain/PresetDSPValues.h"

namespace Preset {

// The file is no typed JSON text (domain "Preset", code 1).
class ParseError : public Util::BasicError<ParseError> {
public:
    explicit ParseError(String message) : BasicError<ParseError>("Preset", 1, std::move(message)) {}
};

// The text parsed but does not hold a preset's members in their kinds (domain "Preset", code 2).
class ValueError : public Util::BasicError<ValueError> {
public:
    explicit ValueError(String message) : BasicError<ValueError>("Preset", 2, std::move(message)) {}
};

using ReadError = Util::ErrorVariant<ParseError, ValueError, Util::File::Error>;

// One preset as kept in a file of the preset folder: its string properties ("ReadOnly",
// "Comments") and the stored settings, which the preset bridge compares with the set's own.
//
// The file is typed JSON of one dictionary (Util::ValueToJsonText, the stored NUL included):
//   "Format"     UInt 1
//   "Properties" dictionary of name -> String
//   "Settings"   dictionary:
//     "Values"        array of dictionaries {"Element", "Param": String; "Kind": "Float", "Bool"
//                     or "Enum"; "Default", "Minimum", "Maximum" and, when captured, "Value", each
//                     of the kind's type (Float, Bool, UInt); "Scope Entry": String}
//     "Extra Bytes"   array of dictionaries {"Element": String; "Bytes": Bytes;
//                     "Has Extra Bytes": Bool; "Scope Entry": String}
//     "Scope Entries" dictionary of scope entry name -> Bool
// A read takes the whole file or nothing: on any error the preset keeps what it held.
// [ui-thread]
class Preset {
public:
    static constexpr uint32_t kFormat = 1;

    virtual ~Preset() = default;

    // True when "ReadOnly" is "1".
    bool IsReadOnly() const;
    // Null when the property is not there.
    String GetProperty(const String& name) const;
    void SetProperty(const String& name, const String& value) { properties[name] = value; }

    std::optional<ReadError> Read(const FilePath& path);
    Util::Result<void, Util::File::Error> Write(const FilePath& path) const;

    // The file's dictionary, and back; a dictionary of another shape gives the error.
    Util::Dictionary ToDictionary() const;
    std::optional<ValueError> FromDictionary(const Util::Dictionary& entries);

    std::map<String, String> properties;
    PresetDSPValues settings;
    // A built-in preset, never editable.
    bool isFactory = false;
    bool isDeletable = false;
    bool isUpdatable = false;
};

}  // namespace Preset
