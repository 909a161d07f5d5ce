#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"
#include "dsp/framework/ElementParam.h"
#include "dsp/framework/ElementParamValue.h"

namespace DSP {

class DSPSetBase;

// What every host-parameter description starts with: the host's name for it and a copy of the
// element parameter's info record.
struct AutomatableParamHeader {
    std::string hostName;
    int infoKind = 0;
    std::string infoText;
    bool infoFlag = false;
    int infoCode = 25;

    friend bool operator==(const AutomatableParamHeader&, const AutomatableParamHeader&) = default;
};

struct AutomatableFloatParam : AutomatableParamHeader {
    float defaultValue = 0.0f;
    value_range<float> range{1.0f, 0.0f};

    friend bool operator==(const AutomatableFloatParam&, const AutomatableFloatParam&) = default;
};

struct AutomatableBoolParam : AutomatableParamHeader {
    bool defaultValue = false;

    friend bool operator==(const AutomatableBoolParam&, const AutomatableBoolParam&) = default;
};

struct AutomatableEnumParam : AutomatableParamHeader {
    unsigned int defaultValue = 0;
    value_range<unsigned int> range{1u, 0u};
    // One name per value of the range, as the parameter names it (empty for a value it does not).
    std::map<unsigned int, std::string> valueNames;

    friend bool operator==(const AutomatableEnumParam&, const AutomatableEnumParam&) = default;
};

// The alternative's index is the parameter kind: 0 float, 1 bool, 2 enumeration.
using AutomatableParamDescriptor = std::variant<AutomatableFloatParam, AutomatableBoolParam, AutomatableEnumParam>;

// One host-automatable parameter: which element parameter it stands for and how the host shows it.
struct AutomatableParam {
    String elementName{""};
    String paramName{""};
    AutomatableParamDescriptor descriptor;

    int GetKind() const { return static_cast<int>(descriptor.index()); }
    const AutomatableParamHeader& GetHeader() const;
    const std::string& GetHostName() const { return GetHeader().hostName; }
};

// One line of an automatable-parameter list.
struct AutomatableParamLine {
    String elementName;
    String paramName;
    String hostName;

    friend bool operator==(const AutomatableParamLine&, const AutomatableParamLine&) = default;
};

// Receives the reason a list line was left out of the table. There is no developer log to write
// to, so whoever builds the table decides where the text goes.
using AutomatableParamReport = std::function<void(const String& message)>;

// Hands out an archive member by its path; data null when there is none.
using AutomatableParamFetch = std::function<Util::ResourceArchive::Member(const String& path)>;

// [any-thread] The lines of one list, "host name<TAB>element<TAB>parameter" each. Empty data gives
// an empty list; data that does not parse, or whose lines do not have three fields, gives none.
std::optional<std::vector<AutomatableParamLine>> ParseAutomatableParamList(const void* data, size_t size);

// [ui-thread] The record for one line, described from the set's element parameter (an empty float
// record when the element has no such parameter). Nullopt, with the reason given to the report,
// when the set holds no element of that name.
std::optional<AutomatableParam> MakeAutomatableParam(const AutomatableParamLine& line, DSPSetBase& set,
                                                     const AutomatableParamReport& report = {});

// [ui-thread] Every list in the given order, its records in line order. An empty name, a missing
// member or a list that does not parse contributes nothing. Without a fetch, members come from
// the process-wide archive.
std::vector<AutomatableParam> BuildAutomatableParams(DSPSetBase& set, const std::vector<String>& listNames,
                                                     const AutomatableParamReport& report = {},
                                                     const AutomatableParamFetch& fetch = {});

// [any-thread, the side's] The handle's value on that side, tagged
// with its kind; an empty handle reads float 0. Never allocates.
ElementParamValue GetAutomatableValue(const ElementParamVariant& handle, unsigned int side);

// [any-thread, the side's] Sets the value on that side as a change
// the host made (so it is not told back) and answers true; answers false and changes nothing when
// the handle is empty, the value is of another kind or equals the current value. Never allocates.
bool SetAutomatableValue(const ElementParamVariant& handle, unsigned int side, const ElementParamValue& value);

}  // namespace DSP
