#include "serverlist/GateFrame.h"

namespace tarn {

TGateFrameSplit ExtractFrame(std::string_view buffer) {
    const size_t open = buffer.find('#');
    if (open == std::string_view::npos)
        return {};
    const std::string_view frame = buffer.substr(open + 1);
    const size_t close = frame.find('!');
    if (close == std::string_view::npos)
        return {{}, "#" + std::string(frame)};
    return {std::string(frame.substr(0, close)), std::string(frame.substr(close + 1))};
}

std::vector<std::string> TGateReceiver::Feed(std::string_view read) {
    FBufferStr += read;
    std::vector<std::string> messages;
    while (FBufferStr.size() >= 2 && FBufferStr.find('!') != std::string::npos) {
        TGateFrameSplit split = ExtractFrame(FBufferStr);
        FBufferStr = std::move(split.Rest);
        if (!split.Message.empty())
            messages.push_back(std::move(split.Message));
        else if (FBufferStr.find('!') == std::string::npos)
            break;
    }
    if (FBufferStr.size() > kMaxBufferBytes)
        FBufferStr.clear();
    return messages;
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
