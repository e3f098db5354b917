#pragma once

#include <string>

namespace tarn {

// The last server-list text that loaded, kept for the next start: one line holding the text
// enciphered with the setting-text codec, as Base64.

// The cache file of a launcher title: the user's private folder, the title and ".txt". Empty
// when the folder is not available.
std::string ServerListCachePath(const std::string& title);

std::string EncodeServerListCache(const std::string& lastText);
// The text of the first line; empty when there is none or it does not decipher.
std::string DecodeServerListCache(const std::string& fileContent);

// Replaces the file atomically, readable by the player only. false when it cannot be written.
bool SaveServerListCache(const std::string& path, const std::string& lastText);
// Empty when the file is missing, unreadable or undecipherable.
std::string LoadServerListCache(const std::string& path);

} // namespace tarn
