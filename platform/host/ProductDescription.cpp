/*
 * Turns the flat record a plug-in library describes itself in into a ProductDescription.
 * DescribeInto goes first, passing the caller's record to the library by pointer; FromRecord then
 * picks fields out of that record by byte offset.
 */
#include "platform/host/ProductDescription.h"

#include <cstddef>

#include "QxBase/Util/ThreadRoles.h"
#include "platform/host/PluginLibrary.h"

namespace Host {

// Each Text call takes an offset and a field width, and the offsets leave gaps: the full company
// name ends at 64 + 256 = 320, the next field read starts at 576. The last one ends at 6616 + 64 =
// 6680, so the record must reach that far.
ProductDescription ProductDescription::FromRecord(const ArgumentBlock& record)
{
    ProductDescription d;
    d.companyName = record.Text(0, 64);
    d.companyFullName = record.Text(64, 256);
    d.productCode = record.Text(576, 64);
    d.productName = record.Text(640, 64);
    d.productNameWithVersion = record.Text(704, 256);
    d.versionText = record.Text(960, 64);
    d.versionNumber = record.Get<int32_t>(1024);
    d.buildNumber = record.Get<int32_t>(1028);
    d.stateIdentifier = record.Get<int32_t>(1032);
    d.productNumber = record.Get<int32_t>(1144);
    d.editorWidth = record.Get<int32_t>(1164);
    d.editorHeight = record.Get<int32_t>(1168);
    d.productFourCC = record.Get<uint32_t>(2316);
    d.companyNameVariants = record.Text(2324, 1024);
    d.companyFourCC = record.Get<uint32_t>(3348);
    d.productNameVariants = record.Text(3352, 1024);
    d.displayName = record.Text(6616, 64);
    return d;
}

// Highest byte first: 0x41424344 gives "ABCD". Zero bytes are kept, so the text is four characters
// long for every code.
std::string FourCCText(uint32_t code)
{
    std::string text;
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
    block.PutText(offsetof(DescriptionBlock, hostInfo) + offsetof(HostInfoBlock, optionText),
                  sizeof HostInfoBlock::optionText, optionText);
    block.Put<int32_t>(offsetof(DescriptionBlock, hostInfo) + offsetof(HostInfoBlock, formatKind), formatKind);
    // A record shorter than kRecordSize is withheld as a null pointer, but the call is still made.
    block.PutPointer(offsetof(DescriptionBlock, record),
                     record.Size() >= ProductDescription::kRecordSize ? record.Data() : nullptr);
    return library.Call(HostProtocol::Selector::Describe, Util::kUIThread, nullptr, block.Data());
}

}  // namespace Host
