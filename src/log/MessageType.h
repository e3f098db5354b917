#pragma once

#include <cstdint>

namespace tarn {

// Kinds of status-line messages, in this order (the spelling is part of the interface).
enum class TMessageType { mtNormal, mtError, mtWaringin };

// Colour of a status message as a TColor value: 0x00BBGGRR.
constexpr uint32_t MessageColour(TMessageType kind) {
    switch (kind) {
    case TMessageType::mtNormal:
        return 0x0000FF00; // green
    case TMessageType::mtError:
        return 0x000000FF; // red
    case TMessageType::mtWaringin:
        return 0x0000FFFF; // yellow
    }
    return 0x0000FF00;
}

} // namespace tarn
