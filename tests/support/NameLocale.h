#pragma once

#include <memory>

namespace tarn::test {

// libarchive's ZIP writer passes names on as they are and marks a name beyond ASCII as UTF-8
// exactly when the thread's locale is a UTF-8 one; this picks the locale per entry (POSIX systems
// only: on Windows the writer converts names through the system's code pages instead).
class TNameLocale {
public:
    explicit TNameLocale(bool utf8);
    ~TNameLocale();
    TNameLocale(const TNameLocale&) = delete;
    TNameLocale& operator=(const TNameLocale&) = delete;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

} // namespace tarn::test
