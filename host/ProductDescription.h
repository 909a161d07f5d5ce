#pragma once

#include <cstdint>
#include <string>

#include "host/ArgumentBlock.h"
#include "protocol/HostProtocol.h"

namespace Host {

class PluginLibrary;

// What selector 0 tells a host about the product, read from the description record.
struct ProductDescription {
    // Bytes of the record the host hands over.
    static constexpr size_t kRecordSize = HostProtocol::kDescriptionRecordSize;

    std::string companyName;
    std::string companyFullName;
    std::string productCode;
    std::string productName;
    std::string productNameWithVersion;
    std::string versionText;
    int32_t versionNumber = 0;
    int32_t buildNumber = 0;
    int32_t stateIdentifier = 0;
    int32_t productNumber = 0;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    uint32_t productFourCC = 0;
    uint32_t companyFourCC = 0;
    std::string companyNameVariants;
    std::string productNameVariants;
    std::string displayName;

    // Reads the fields from a filled record.
    static ProductDescription FromRecord(const ArgumentBlock& record);
};

// The four characters of a code, most significant byte first.
std::string FourCCText(uint32_t code);

// [any-thread] Calls selector 0 with the option text and format kind into `record` (at least
// kRecordSize bytes); the entry's result.
int32_t DescribeInto(const PluginLibrary& library, const std::string& optionText, int32_t formatKind,
                     ArgumentBlock& record);

}  // namespace Host
