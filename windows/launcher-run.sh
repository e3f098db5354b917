#!/usr/bin/env bash
# Runs the Windows launcher whole, as a player would: the Linux tarn-pack brands tarnwick.exe
# with the demo's configuration and skin, and the branded launcher runs under wine on a plain X
# server (Xvfb, no window manager) against the Linux tarn-opsim. An input script logs in with
# the demo account; the launcher installs the client package, whose game is the Windows
# stand-in client tarn-democlient.exe, and starts it. The run passes when the stand-in client
# has printed the start record it was handed. A screenshot of the ready launcher goes into
# OUT_DIR.
#
#   windows/launcher-run.sh LINUX_BUILD WINDOWS_BUILD OUT_DIR
set -euo pipefail

if [ $# -ne 3 ] || [ "$1" = "--help" ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$(realpath "$1") win=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
rm -rf "${out:?}"/*
log() { echo "launcher run: $*" >&2; }

# The folder as the player unzips it, with the launcher branded and then signed in it, as the
# operator guide says (a throwaway certificate stands in for the operator's).
cp -r "$win/Tarnwick" "$out/Tarnwick"
"$linux/tools/pack/tarn-pack" build --base "$win/Tarnwick/tarnwick.exe" \
    --config "$root/demo/operator.json" --skin "$root/demo/skin/skin.json" \
    --out "$out/branded.exe" > "$out/pack.log"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/key.pem" -out "$out/cert.pem" -days 1 \
    -subj "/CN=Tarnwick demo operator" 2> "$out/sign.log"
rm "$out/Tarnwick/tarnwick.exe"
osslsigncode sign -certs "$out/cert.pem" -key "$out/key.pem" -n "Tarnwick demo" \
    -in "$out/branded.exe" -out "$out/Tarnwick/tarnwick.exe" >> "$out/sign.log"
"$linux/tools/pack/tarn-pack" inspect "$out/Tarnwick/tarnwick.exe" > "$out/inspect.json"
grep -q '"signed": true' "$out/inspect.json" || { log "the signed launcher does not read as signed"; exit 1; }

# The operator's site: the client package with the stand-in client as its game, and a patch.
mkdir -p "$out/site/package"
cp "$win/tools/democlient/tarn-democlient.exe" "$out/site/package/Game.exe"
(cd "$out/site/package" && zip -q -r ../mod_brisk.zip .)
(cd "$root/demo/site" && zip -q "$out/site/mod_brisk_patch.zip" patch-notes.txt)
sed -e "s#\"\.\./build/demo/site/#\"$out/site/#" -e "s#\"site/#\"$root/demo/site/#" \
    "$root/demo/opsim.json" > "$out/opsim.json"

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

"$linux/tools/opsim/tarn-opsim" --config "$out/opsim.json" > "$out/opsim.log" 2>&1 &
pids+=($!)

# A plain X server without a window manager, as many players' desktops are drawn.
display=:$((70 + RANDOM % 20))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
pids+=($!)

export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    DISPLAY=$display
log "preparing a wine prefix in $WINEPREFIX"
wineboot -i > "$out/wineboot.log" 2>&1

# The script holds one step at first; the login steps follow once the screenshot is taken (the
# launcher reads the file again when its steps run out).
echo "wait-status 服务器状态良好" > "$out/script.txt"
export TARN_ACCOUNT_URL=http://127.0.0.1:18080
export TARN_INPUT_SCRIPT TARN_DEMOCLIENT_OUTPUT
TARN_INPUT_SCRIPT=$(winepath -w "$out/script.txt")
TARN_DEMOCLIENT_OUTPUT=$(winepath -w "$out/client-output.txt")
log "starting the branded launcher under wine on $display"
wine "$out/Tarnwick/tarnwick.exe" > "$out/wine-output.txt" 2>&1 &
pids+=($!)

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local until=$((SECONDS + $2))
    while [ $SECONDS -lt $until ]; do
        eval "$1" && return 0
        sleep 1
    done
    return 1
}
launcher_log() { find "$WINEPREFIX/drive_c" -name tarnwick.log -print -quit 2>/dev/null; }

status=0
if wait_for 'grep -qs "input script: line 1: status shows" "$(launcher_log)"' 180; then
    # The status is logged before wine has drawn the whole window.
    sleep 10
    import -display "$display" -window root "$out/screenshot.png"
    log "screenshot of the ready launcher: $out/screenshot.png"
else
    log "the launcher did not get ready; see $(launcher_log)"
    status=1
fi
printf 'type edtAccount demo\ntype edtPassword demo1234\nclick btnStart\n' >> "$out/script.txt"
if wait_for 'grep -qs "\"record\"" "$out/client-output.txt"' 300; then
    log "the stand-in client was started with its start record and env.json:"
    cat "$out/client-output.txt" >&2
else
    log "the stand-in client did not start; see $(launcher_log) and $out/client-output.txt"
    status=1
fi
exit $status
