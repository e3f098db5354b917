/*
 * Feeds arbitrary bytes to the sealed-text, Base64, setting-text and Blowfish decoders. It aborts
 * only when Base64 fails to round-trip: bytes that decode must re-encode to text that decodes to
 * the same bytes.
 */
#include "config/Base64.h"
#include "config/BlowfishCodec.h"
#include "config/SealedText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarn::OpenSealedText(bytes);
    // Decoded Base64 encodes back to text that decodes the same.
    if (auto decoded = tarn::Base64Decode(bytes)) {
        auto again = tarn::Base64Decode(tarn::Base64Encode(*decoded));
        if (!again || *again != *decoded)
            abort();
    }
    tarn::DecryptSettingText(bytes);
    tarn::BlowfishDecryptText(bytes, u"password");
    return 0;
}
