/*
 * Makes the Windows desktop shortcut as a shell link. The desktop folder comes from the shell, and
 * the link's name is the title with characters a file name cannot hold replaced. A COM shell link
 * object is filled with target, folder, description and icon, then saved. CreateDesktopEntry sets
 * up COM around the save and leaves an existing shortcut alone.
 */
#include "platform/DesktopEntry.h"

#include "platform/ComPtrWin.h"
#include "platform/Executable.h"
#include "platform/WideText.h"

#include <windows.h>

#include <filesystem>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace tarn {
namespace {

bool SaveShellLink(const std::wstring& path, const std::string& target, const std::string& title) {
    TComPtr<IShellLinkW> link;
    TComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IShellLinkW), link.OutVoid())))
        return false;
    std::string folder = FolderOf(target);
    if (folder.size() > 3) // "C:\" keeps its delimiter, "C:\Games\" loses it
        folder.pop_back();
    const std::wstring targetWide = WideFromUtf8(target);
    const bool described = SUCCEEDED(link->SetPath(targetWide.c_str())) &&
                           SUCCEEDED(link->SetWorkingDirectory(WideFromUtf8(folder).c_str())) &&
                           SUCCEEDED(link->SetDescription(WideFromUtf8(title).c_str())) &&
                           SUCCEEDED(link->SetIconLocation(targetWide.c_str(), 0));
    // The file is saved only when all four properties were set; the first failing call ends the
    // chain.
    return described && SUCCEEDED(link->QueryInterface(__uuidof(IPersistFile), file.OutVoid())) &&
           SUCCEEDED(file->Save(path.c_str(), TRUE));
}

} // namespace

std::string DesktopFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return WithDelimiter(Utf8FromWide(folder));
}

std::string DesktopEntryPath(const std::string& folder, const std::string& title) {
    std::string name = title;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return folder + name + ".lnk";
}

bool CreateDesktopEntry(const std::string& folder, const std::string& target,
                        const std::string& title) {
    const std::wstring path = WideFromUtf8(DesktopEntryPath(folder, title));
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return true;
    std::filesystem::create_directories(PathFromUtf8(folder), error);
    // COM for this call only: the caller may be any thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool saved = SaveShellLink(path, target, title);
    // CoUninitialize pairs only with a successful CoInitializeEx. S_FALSE counts as success and
    // needs it too. When the thread already uses another apartment model, the save runs in that
    // one.
    if (SUCCEEDED(com))
        CoUninitialize();
    // The shortcut counts as made only when its file is found after the save, not on the save's
    // result alone.
    return saved && std::filesystem::exists(path, error);
}

} // namespace tarn
