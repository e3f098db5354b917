#include "serverlist/GateFrame.h"
#include "serverlist/GateHandshake.h"
#include "serverlist/GateMessage.h"
#include "serverlist/GateText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The first byte picks the reads' size for the frame receiver; the rest is what the gate sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    size_t chunk = data[0] % 64 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    tarn::TGateReceiver receiver;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        for (const std::string& message : receiver.Feed(bytes.substr(at, chunk))) {
            if (message.empty())
                abort();
        }
        if (receiver.Buffer().size() > tarn::TGateReceiver::kMaxBufferBytes)
            abort();
    }

    // Decoding gate text and encoding it again gives text that decodes to the same bytes.
    if (auto decoded = tarn::DecodeGateText(bytes)) {
        auto again = tarn::DecodeGateText(tarn::EncodeGateText(*decoded));
        if (!again || *again != *decoded)
            abort();
    }
    tarn::AnswerGateToken(bytes);
    static tarn::TMessageCoder coder;
    coder.DecodeMessage(bytes);
    tarn::ParseGateMessage(coder, bytes);
    return 0;
}
