#pragma once

#include <cstddef>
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

// The most a cache file is read of: what the largest server list that the list download
// accepts (8 MiB) takes when enciphered as UTF-16 and written as Base64 (8/3 of its size for
// ASCII text), with room to spare. A larger file was not written by the launcher.
inline constexpr size_t kMaxServerListCacheBytes = 24 * 1024 * 1024;

// Replaces the file atomically, readable by the player only. false when it cannot be written.
bool SaveServerListCache(const std::string& path, const std::string& lastText);
// Empty when the file is missing, unreadable or undecipherable. A file larger than
// kMaxServerListCacheBytes is not read: it is set aside (renamed with a suffix) with a log line.
std::string LoadServerListCache(const std::string& path);

} // namespace tarn
