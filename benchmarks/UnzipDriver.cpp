// Extracts one ZIP with the launcher's client-package extraction, as the update worker does.
#include "update/Archive.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: %s ARCHIVE FOLDER\nExtracts the ZIP ARCHIVE below FOLDER.\n",
                     argv[0]);
        return argc == 2 ? 0 : 2;
    }
    std::string why;
    // The worker reports per-file progress; the callback costs what it costs there.
    int calls = 0;
    const bool ok = tarn::UnZipTo(
        argv[1], argv[2],
        [&calls](const std::string&, int) {
            ++calls;
            return true;
        },
        &why);
    if (!ok) {
        std::fprintf(stderr, "extraction failed: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
