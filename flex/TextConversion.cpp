#include "flex/TextConversion.h"

#include <unicode/unorm2.h>

#include <string>

#include "platform/win/Utf8.h"

namespace Brisvel {

std::u16string NormalizeToNFC(std::u16string_view text)
{
    if (text.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return std::u16string(text);
    const auto length = static_cast<int32_t>(text.size());
    // Composition never lengthens text by much; a first guess of the input's length fits almost
    // always, and ICU reports the real length when it does not.
    std::u16string result(text.size(), u'\0');
    int32_t needed = unorm2_normalize(nfc, text.data(), length, result.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        result.assign(static_cast<size_t>(needed), u'\0');
        needed = unorm2_normalize(nfc, text.data(), length, result.data(), needed, &status);
    }
    if (U_FAILURE(status))
        return std::u16string(text);
    result.resize(static_cast<size_t>(needed));
    return result;
}

String WideToUtf8String(std::u16string_view text)
{
    return String(Win::Utf8FromUtf16(text));
}

}  // namespace Brisvel
