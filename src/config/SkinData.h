#pragma once

#include "config/BlowfishCodec.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The skin as carried in a launcher: a binary component stream (it starts "TPF0"),
// zlib-compressed (RFC 1950), then enciphered with the skin password.

inline constexpr std::string_view kComponentStreamSignature = "TPF0";

std::string EncodeSkinData(std::string_view componentStream,
                           TIvSource ivSource = TIvSource::isRandom);

// nullopt when the bytes do not inflate, or would inflate past maxSize.
std::optional<std::string> DecodeSkinData(std::string_view stored,
                                          size_t maxSize = 64 * 1024 * 1024);

} // namespace tarn
