/*
 * Asks the library for its product description and turns the raw answer into strings and numbers.
 * DescribeInto points an argument block at the caller's record and makes the call; FromRecord then
 * copies the fields out by fixed offsets. FromRecord sees no call result, so the caller checks for
 * 0 first.
 */
#include "host/ProductDescription.h"

#include <cstddef>

#include "QxBase/Util/ThreadRoles.h"
#include "host/PluginLibrary.h"

namespace Host {

ProductDescription ProductDescription::FromRecord(const ArgumentBlock& record)
{
    namespace Record = HostProtocol::DescriptionRecord;
    ProductDescription d;
    d.companyName = record.Text(Record::kCompanyName, Record::kCompanyNameSize);
    d.companyFullName = record.Text(Record::kCompanyFullName, Record::kCompanyFullNameSize);
    d.productCode = record.Text(Record::kProductCode, Record::kProductCodeSize);
    d.productName = record.Text(Record::kProductName, Record::kProductNameSize);
    d.productNameWithVersion = record.Text(Record::kProductNameWithVersion, Record::kProductNameWithVersionSize);
    d.versionText = record.Text(Record::kVersionText, Record::kVersionTextSize);
    d.versionNumber = record.Get<int32_t>(Record::kVersionNumber);
    d.buildNumber = record.Get<int32_t>(Record::kBuildNumber);
    d.stateIdentifier = record.Get<int32_t>(Record::kStateIdentifier);
    d.productNumber = record.Get<int32_t>(Record::kProductNumber);
    d.editorWidth = record.Get<int32_t>(Record::kEditorWidth);
    d.editorHeight = record.Get<int32_t>(Record::kEditorHeight);
    d.productFourCC = record.Get<uint32_t>(Record::kProductFourCC);
    d.companyNameVariants = record.Text(Record::kCompanyNameVariants, Record::kCompanyNameVariantsSize);
    d.companyFourCC = record.Get<uint32_t>(Record::kCompanyFourCC);
    d.productNameVariants = record.Text(Record::kProductNameVariants, Record::kProductNameVariantsSize);
    d.displayName = record.Text(Record::kDisplayName, Record::kDisplayNameSize);
    return d;
}

std::string FourCCText(uint32_t code)
{
    std::string text;
    // Shifts of 24, 16, 8 and 0 take one byte each: 0x41424344 gives "ABCD". Zero bytes are kept,
    // so the text is 4 characters long for every code.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

int32_t DescribeInto(const PluginLibrary& library, const std::string& optionText, int32_t formatKind,
                     ArgumentBlock& record)
{
    using HostProtocol::DescriptionBlock;
    using HostProtocol::HostInfoBlock;
    ArgumentBlock block(sizeof(DescriptionBlock));
    // The host info lies inside the description block, so the two offsets add up to the field's
    // place.
    block.PutText(offsetof(DescriptionBlock, hostInfo) + offsetof(HostInfoBlock, optionText),
                  sizeof HostInfoBlock::optionText, optionText);
    block.Put<int32_t>(offsetof(DescriptionBlock, hostInfo) + offsetof(HostInfoBlock, formatKind), formatKind);
    // For a record shorter than kRecordSize the block carries null, so the library gets no address
    // of a buffer too small for a full record.
    block.PutPointer(offsetof(DescriptionBlock, record),
                     record.Size() >= ProductDescription::kRecordSize ? record.Data() : nullptr);
    return library.Call(HostProtocol::Selector::Describe, Util::kUIThread, nullptr, block.Data());
}

}  // namespace Host
