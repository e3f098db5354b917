#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Framing of the gate connection: "#" + payload + "!". Received data are 8-bit text; a frame
// may be split over several reads and one read may hold several frames.

struct TGateFrameSplit {
    std::string_view Message; // payload of the first frame; empty when there is none
    std::string_view Rest;    // what stays buffered: the end of the buffer
};

// Takes the first frame off buffer without copying. Text before the frame's "#" is discarded;
// without any "#" the whole buffer is dropped; an unclosed frame stays as "#" + its text.
TGateFrameSplit ExtractFrame(std::string_view buffer);

// The received side of the framed messages (not the handshake token, which comes unbuffered).
// Its buffer lives across connections, as the messages of a closed connection may complete on
// the next one.
class TGateReceiver {
public:
    // An unclosed frame longer than this is a broken peer, not a message still on its way;
    // it is dropped rather than held without limit, however the bytes are split into reads.
    static constexpr size_t kMaxBufferBytes = 64 * 1024;

    // Appends a read and answers the non-empty payloads of the frames it completes, in order.
    std::vector<std::string> Feed(std::string_view read);

    const std::string& Buffer() const { return FBufferStr; }

private:
    // Takes the complete frames off the buffer.
    void TakeFrames(std::vector<std::string>& messages);

    std::string FBufferStr;
};

// The frame the launcher sends: "#" + the decimal digit code + payload + "!".
std::string GateFrame(int code, std::string_view payload);

// The digit of the next frame sent: 0 first, then 1 to 9 over and over.
class TGateFrameCounter {
public:
    // Answers the current digit and advances.
    int Next();

private:
    int FCode = 0;
};

} // namespace tarn
