#pragma once

#include <cstdint>

namespace tarn {

// The process handles of the programs the launcher started, by process id (Windows only). A
// handle keeps its process's id from being reused, so asking about a started client never
// reaches an unrelated process that later got the same id.

// Takes over the handle of a started process.
void KeepChildHandle(int64_t pid, void* process);

// Hands back the handle kept for pid (the caller closes it), or null.
void* TakeChildHandle(int64_t pid);

} // namespace tarn
