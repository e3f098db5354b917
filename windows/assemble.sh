#!/usr/bin/env bash
# Gathers the Windows launcher folder that an operator zips: the programs, the DLLs they import
# (followed through the DLLs' own imports, system DLLs left out), the Qt plugins the launcher
# loads and Qt's Chinese translations. Nothing else goes in.
#
#   windows/assemble.sh BUILD_DIR OUT_DIR      (TARN_WINDOWS_PREFIXES names the library prefixes)
set -euo pipefail

if [ $# -ne 2 ] || [ "$1" = "--help" ]; then
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
build=$1 out=$2
objdump=x86_64-w64-mingw32-objdump
qt=$(tr ';' '\n' <<< "${TARN_WINDOWS_PREFIXES:?run windows/deps.sh first}" | grep '/qtbase-' | head -1)

# Folders where our own DLLs are; a DLL found in none of them belongs to Windows.
search=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
while IFS= read -r prefix; do [ -d "$prefix/bin" ] && search+=("$prefix/bin"); done \
    < <(tr ';' '\n' <<< "$TARN_WINDOWS_PREFIXES")

find_dll() {
    local dir
    for dir in "${search[@]}"; do
        [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
    done
    return 1
}

# Copies the DLLs that FILE imports into OUT_DIR, and theirs in turn.
copy_imports() {
    local name path
    for name in $("$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
        [ -f "$out/$name" ] && continue
        path=$(find_dll "$name") || continue
        cp "$path" "$out/$name"
        copy_imports "$out/$name"
    done
}

rm -rf "$out"
mkdir -p "$out/platforms" "$out/styles" "$out/imageformats" "$out/translations"
cp "$build/src/startup/tarnwick.exe" "$build/tools/pack/tarn-pack.exe" \
    "$build/tools/opsim/tarn-opsim.exe" "$out/"
# The Windows platform, the system's look for standard dialogs, and the skin's picture formats
# beyond Qt's built-in PNG and BMP.
cp "$qt/plugins/platforms/qwindows.dll" "$out/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$out/styles/"
for format in qjpeg qgif qico; do cp "$qt/plugins/imageformats/$format.dll" "$out/imageformats/"; done
# Standard dialogs in Chinese; the launcher looks for them in "translations" beside itself.
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$out/translations/"
for file in "$out"/*.exe "$out"/*/*.dll; do copy_imports "$file"; done
x86_64-w64-mingw32-strip --strip-unneeded "$out"/*.exe "$out"/*.dll "$out"/*/*.dll

echo "$out: $(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1)"
