#include "serverlist/GateFrame.h"

namespace tarn {

TGateFrameSplit ExtractFrame(std::string_view buffer) {
    const size_t open = buffer.find('#');
    if (open == std::string_view::npos)
        return {};
    const size_t close = buffer.find('!', open + 1);
    if (close == std::string_view::npos)
        return {{}, buffer.substr(open)};
    return {buffer.substr(open + 1, close - open - 1), buffer.substr(close + 1)};
}

std::vector<std::string> TGateReceiver::Feed(std::string_view read) {
    // The buffer is filled to one byte past the limit at most before it is looked at, so an
    // overlong frame goes however the bytes are split into reads.
    std::vector<std::string> messages;
    while (!read.empty()) {
        const std::string_view piece = read.substr(0, kMaxBufferBytes + 1 - FBufferStr.size());
        read.remove_prefix(piece.size());
        FBufferStr += piece;
        TakeFrames(messages);
        if (FBufferStr.size() > kMaxBufferBytes)
            FBufferStr.clear();
    }
    return messages;
}

void TGateReceiver::TakeFrames(std::vector<std::string>& messages) {
    // The frames are read in place and the buffer is cut once, so a read of many small frames
    // costs time in proportion to its length.
    std::string_view rest = FBufferStr;
    while (rest.size() >= 2 && rest.find('!') != std::string_view::npos) {
        const TGateFrameSplit split = ExtractFrame(rest);
        rest = split.Rest;
        if (!split.Message.empty())
            messages.emplace_back(split.Message);
    }
    FBufferStr.erase(0, FBufferStr.size() - rest.size());
}

std::string GateFrame(int code, std::string_view payload) {
    std::string frame = "#";
    frame += static_cast<char>('0' + code);
    frame += payload;
    frame += '!';
    return frame;
}

int TGateFrameCounter::Next() {
    const int code = FCode;
    FCode = FCode + 1 == 10 ? 1 : FCode + 1;
    return code;
}

} // namespace tarn
