#pragma once

namespace tarn {

// For its lifetime a console shows what the tool prints, UTF-8 throughout, as the characters
// they are. POSIX terminals take UTF-8 already; a Windows console reads bytes in its output
// code page, which is set to UTF-8 and restored afterwards, since the console outlives the tool.
class TUtf8Console {
public:
    TUtf8Console();
    ~TUtf8Console();
    TUtf8Console(const TUtf8Console&) = delete;
    TUtf8Console& operator=(const TUtf8Console&) = delete;

private:
    // The code page to restore, 0 for none; POSIX systems have none to keep.
    [[maybe_unused]] unsigned FSaved = 0;
};

} // namespace tarn
