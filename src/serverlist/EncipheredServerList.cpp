/*
 * Opens an enciphered server list by Base64 decoding, sealed-text opening and ANSI-to-UTF-8
 * conversion; if either of the first two steps gives nothing, the text is returned unchanged.
 */
#include "serverlist/EncipheredServerList.h"

#include "config/Base64.h"
#include "config/SealedText.h"
#include "platform/CodePage.h"

namespace tarn {

std::string OpenEncipheredServerList(const std::string& text) {
    const std::optional<std::string> image = Base64Decode(text);
    if (!image)
        return text;
    const std::optional<std::string> ansi = OpenSealedText(*image);
    if (!ansi)
        return text;
    return AnsiToUtf8(*ansi);
}

} // namespace tarn
