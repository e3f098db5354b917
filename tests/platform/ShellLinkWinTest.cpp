// The desktop shortcut on Windows: a shell link that starts the launcher in its folder.

#include "platform/DesktopEntry.h"
#include "platform/WideText.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace tarn {
namespace {

// The three link fields the test compares, as the shell reports them in UTF-16.
struct TLink {
    std::wstring Path, Folder, Description;
};

// What the shell itself reads back from a link file.
TLink ReadLink(const std::wstring& file) {
    TLink link;
    IShellLinkW* shellLink = nullptr;
    IPersistFile* persist = nullptr;
    // The && chain stops at the first failing step, leaving every field of link empty, and the
    // releases below run for whichever interfaces were obtained.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(IShellLinkW), reinterpret_cast<void**>(&shellLink))) &&
        SUCCEEDED(shellLink->QueryInterface(__uuidof(IPersistFile),
                                            reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        // One MAX_PATH buffer serves all three reads; each successful read copies it into link
        // before the next one overwrites it.
        wchar_t text[MAX_PATH] = {};
        // The item the shell starts, as the item list names it.
        PIDLIST_ABSOLUTE item = nullptr;
        if (SUCCEEDED(shellLink->GetIDList(&item)) && item) {
            if (SHGetPathFromIDListW(item, text))
                link.Path = text;
            // The shell allocates the item list, so it is freed with CoTaskMemFree once the path
            // has been copied out.
            CoTaskMemFree(item);
        }
        if (SUCCEEDED(shellLink->GetWorkingDirectory(text, MAX_PATH)))
            link.Folder = text;
        if (SUCCEEDED(shellLink->GetDescription(text, MAX_PATH)))
            link.Description = text;
    }
    if (persist)
        persist->Release();
    if (shellLink)
        shellLink->Release();
    CoUninitialize();
    return link;
}

TEST(ShellLink, StartsTheTargetInItsFolderAndAnExistingLinkIsLeftAlone) {
    test::TTempFolder folder;
    // A space and Chinese folder names test the UTF-8 and UTF-16 conversions on the way to the
    // shell; the desktop is given with a trailing backslash.
    const std::string desktop = Utf8FromWide((folder.Path() / L"桌面").wstring()) + "\\";
    const std::string target = Utf8FromWide((folder.Path() / L"游戏 客户端").wstring());
    std::filesystem::create_directories(PathFromUtf8(target));
    const std::string launcher = target + "\\launcher.exe";
    std::ofstream(folder.Path() / L"游戏 客户端" / L"launcher.exe") << "MZ";

    ASSERT_TRUE(CreateDesktopEntry(desktop, launcher, "演示/a:b"));
    const std::string path = DesktopEntryPath(desktop, "演示/a:b");
    // The title's / and : cannot appear in a file name and become _ in the link's name, while the
    // description keeps the title as given.
    EXPECT_EQ(path, desktop + "演示_a_b.lnk");
    const TLink link = ReadLink(WideFromUtf8(path));
    EXPECT_EQ(Utf8FromWide(link.Path), launcher);
    EXPECT_EQ(Utf8FromWide(link.Folder), target);
    EXPECT_EQ(Utf8FromWide(link.Description), "演示/a:b");

    // Emptying the link and creating it again shows an existing link is left alone: the call still
    // succeeds and the file stays at zero bytes.
    std::filesystem::resize_file(PathFromUtf8(path), 0);
    EXPECT_TRUE(CreateDesktopEntry(desktop, launcher, "演示/a:b"));
    EXPECT_EQ(std::filesystem::file_size(PathFromUtf8(path)), 0u);
}

TEST(ShellLink, TheDesktopFolderIsTheShells) {
    const std::string desktop = DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop.back(), '\\');
}

} // namespace
} // namespace tarn
