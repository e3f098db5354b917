#!/usr/bin/env bash
# Runs every benchmark beside its reference, alternating the two, and prints one table: our
# figure, the reference's in the same run, the ratio and the goal. Shared machines are noisy, so
# only medians of several alternating runs and their ratios are quoted.
#
#   benchmarks/bench.sh BUILD_DIR [MARKDOWN_OUT]
#
# TARN_BENCH_REPS (default 5) sets the runs per figure, TARN_BENCH_ZIP_FILES (default 3000)
# the files in the test ZIP, TARN_BENCH_ONLY (e.g. "download extraction") the parts that run.
# Scratch files (about 3.5 GiB at most) live in a temporary folder removed at the end.
set -euo pipefail

if [ $# -lt 1 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    [ $# -ge 1 ] && exit 0 || exit 2
fi

build=$(realpath "$1")
out_md=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
reps=${TARN_BENCH_REPS:-5}
zip_files=${TARN_BENCH_ZIP_FILES:-3000}
bench=$build/benchmarks

work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-bench.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

log() { echo "bench: $*" >&2; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command, appending its wall time in milliseconds to $1 and its peak resident memory in
# KiB to $2; its output goes to $3.
timed() {
    local times=$1 rss=$2 output=$3 start end
    shift 3
    start=$(now_ms)
    /usr/bin/time -f %M -o "$work/rss.tmp" "$@" > "$output" 2>&1
    end=$(now_ms)
    echo $((end - start)) >> "$times"
    cat "$work/rss.tmp" >> "$rss"
}

rows=()
# measure | ours | reference | ratio | goal | met
row() { rows+=("| $1 | $2 | $3 | $4 | $5 | $6 |"); }
not_measured() { row "$1" "not measured" "$2" "–" "$3" "–"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "nan"; else printf "%.2f", a / b }'; }
at_most() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "yes" : "no" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# --- download and resume ------------------------------------------------------------------------
download_rows() {
    local site=$work/site port url i
    mkdir -p "$site"
    log "making a 1 GiB file to serve"
    head -c $((1024 * 1024 * 1024)) /dev/urandom > "$site/big.bin"
    echo '{"http": {"port": 0}, "downloads": {"/big.bin": {"file": "big.bin"}}}' > "$site/bench.json"
    "$build/tools/opsim/tarn-opsim" --config "$site/bench.json" > "$work/opsim.log" 2>&1 &
    pids+=($!)
    for i in $(seq 50); do
        port=$(head -n 1 "$work/opsim.log" | sed -n 's/.*"http":\([0-9]*\).*/\1/p')
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { log "tarn-opsim did not start"; return 1; }
    url=http://127.0.0.1:$port/big.bin
    local ours=$work/ours.bin theirs=$work/curl.bin
    for i in $(seq "$reps"); do
        log "download $i/$reps"
        rm -f "$ours" "$ours".*
        timed "$work/dl.ours" "$work/dl.ours.rss" "$work/dl.out" "$bench/tarn_download_driver" "$url" "$ours"
        sed -n 's/.*idle_kib=\([0-9]*\).*/\1/p' "$work/dl.out" >> "$work/dl.idle"
        truncate -s $((512 * 1024 * 1024)) "$ours"
        timed "$work/resume" "$work/resume.rss" "$work/resume.out" "$bench/tarn_download_driver" "$url" "$ours"
        cmp -s "$ours" "$site/big.bin" || { log "resumed file differs"; return 1; }
        rm -f "$theirs"
        timed "$work/dl.curl" "$work/dl.curl.rss" "$work/curl.out" curl -s -o "$theirs" "$url"
    done
    local o c r idle peak
    o=$(median < "$work/dl.ours")
    c=$(median < "$work/dl.curl")
    r=$(ratio "$c" "$o") # throughput ratio: the inverse of the time ratio
    row "download 1 GiB on loopback: throughput" "$(ratio 1024000 "$o") MiB/s" \
        "$(ratio 1024000 "$c") MiB/s (curl -o)" "${r}×" "≥ 0.95×" "$(at_most 0.95 "$r")"
    idle=$(median < "$work/dl.idle")
    peak=$(median < "$work/dl.ours.rss")
    row "download 1 GiB: peak RSS" "$(mib "$peak") MiB (idle $(mib "$idle") MiB)" \
        "$(mib "$(median < "$work/dl.curl.rss")") MiB (curl -o)" \
        "+$(mib $((peak - idle))) MiB over idle" "≤ idle + 16 MiB" \
        "$(at_most $((peak - idle)) 16384)"
    r=$(ratio "$(median < "$work/resume")" "$o")
    row "resume after 50 %" "$(median < "$work/resume") ms" "$o ms (full download)" "${r}×" \
        "≤ 0.55×" "$(at_most "$r" 0.55)"
    rm -f "$ours" "$ours".* "$theirs" "$site/big.bin"
}

# --- extraction ---------------------------------------------------------------------------------
extraction_rows() {
    local src=$work/zipsrc zip=$work/client.zip i
    log "making a ZIP of $zip_files files"
    for i in $(seq 0 $((zip_files - 1))); do
        mkdir -p "$src/data$((i % 40))"
        if [ $((i % 3)) -eq 0 ]; then
            head -c 262144 /dev/urandom > "$src/data$((i % 40))/f$i.pak"
        else
            head -c 51200 /dev/urandom | base64 -w 76 > "$src/data$((i % 40))/f$i.txt"
        fi
    done
    (cd "$src" && zip -q -r "$zip" .)
    local size
    size=$(du -sm "$src" | cut -f1)
    rm -rf "$src"
    for i in $(seq "$reps"); do
        log "extraction $i/$reps"
        rm -rf "$work/x" && mkdir "$work/x"
        timed "$work/x.ours" "$work/x.ours.rss" "$work/x.out" "$bench/tarn_unzip_driver" "$zip" "$work/x"
        rm -rf "$work/x" && mkdir "$work/x"
        timed "$work/x.bsdtar" "$work/x.bsdtar.rss" "$work/x.out" bsdtar -xf "$zip" -C "$work/x"
    done
    rm -rf "$work/x" "$zip"
    local o b r
    o=$(median < "$work/x.ours")
    b=$(median < "$work/x.bsdtar")
    r=$(ratio "$o" "$b")
    row "extract a ZIP of $zip_files files, $size MiB" "$o ms" "$b ms (bsdtar -xf)" "${r}×" \
        "≤ 1.1×" "$(at_most "$r" 1.1)"
}

# --- in-process benchmarks ----------------------------------------------------------------------
# Median real time in ms of each named benchmark of one binary, run interleaved.
gbench() {
    local binary=$1 filter=$2
    "$binary" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null > "$work/gbench.csv"
}
# Medians of CPU time, steadier than wall time on a shared machine, for single-threaded code;
# of wall time for benchmarks timed by it (named NAME/real_time), whose code spreads its work
# over threads.
gmedian() {
    awk -F, -v n="\"$1_median\"" -v r="\"$1/real_time_median\"" \
        '$1 == n { print $4 } $1 == r { print $3 }' "$work/gbench.csv"
}

serverlist_rows() {
    log "server list"
    gbench "$bench/tarn_serverlist_benchmark" '^(LoadLargeServerList|ParseLargeServerListOnly)$'
    local o p r t extra
    o=$(gmedian LoadLargeServerList)
    p=$(gmedian ParseLargeServerListOnly)
    r=$(ratio "$o" "$p")
    row "20 000 servers in 200 groups: load" "$(printf %.1f "$o") ms" \
        "$(printf %.1f "$p") ms (nlohmann-json parse)" "${r}×" "≤ 0.5×" "$(at_most "$r" 0.5)"
    # A process of its own: once the tree's tens of thousands of nodes are freed, a load in the
    # same process has to fault its memory in afresh, which would skew the load row.
    gbench "$bench/tarn_serverlist_benchmark" '^FillAndPaintServerTree$'
    t=$(gmedian FillAndPaintServerTree)
    extra=$(awk -v t="$t" -v o="$o" 'BEGIN { if (o == 0) print "nan"; else printf "%.0f", 100 * t / o }')
    row "the same list: tree filled and painted" "$(printf %.1f "$t") ms" \
        "$(printf %.1f "$o") ms (the load above)" "+${extra} %" "≤ +30 %" "$(at_most "$extra" 30)"
}

skin_rows() {
    log "skin"
    gbench "$bench/tarn_skin_benchmark" '^(DecodeAndReadSkin|ZlibInflateOnly)(/real_time)?$'
    local o z r
    o=$(gmedian DecodeAndReadSkin)
    z=$(gmedian ZlibInflateOnly)
    r=$(ratio "$o" "$z")
    row "5 MiB skin: decipher + inflate + stream" "$(printf %.1f "$o") ms" \
        "$(printf %.1f "$z") ms (zlib inflate)" "${r}×" "≤ 1.5×" "$(at_most "$r" 1.5)"
}

# --- start-up and idle memory -------------------------------------------------------------------
brand_demo() {
    mkdir -p "$work/demo"
    "$build/tools/pack/tarn-pack" build --base "$build/src/startup/tarnwick" \
        --config "$root/demo/operator.json" --skin "$root/demo/skin/skin.json" \
        --out "$work/demo/tarnwick-demo" > /dev/null
}

# Both programs run off screen with their own empty settings; the launcher finds no services.
gui_env=(env QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$work/home/cache"
    XDG_CONFIG_HOME="$work/home/config" TARN_ACCOUNT_URL=http://127.0.0.1:9)

# Runs a program that draws its first painted frame into TARN_SCREENSHOT, stamped with the
# moment it drew, and appends the milliseconds from its start to that stamp to $1; what the
# program does afterwards (writing the picture, the launcher's start-up pass) does not count.
first_frame() {
    local times=$1 shot=$work/shot.png start
    shift
    rm -f "$shot"
    start=$(date +%s%N)
    "${gui_env[@]}" TARN_SCREENSHOT="$shot" TARN_SCREENSHOT_AT=first-frame "$@" \
        > "$work/start.out" 2>&1
    [ -f "$shot" ] || { log "$1 drew no frame"; return 1; }
    echo $((($(stat -c %.9Y "$shot" | tr -d .) - start) / 1000000)) >> "$times"
}

startup_rows() {
    local i
    for i in $(seq "$reps"); do
        log "start-up $i/$reps"
        first_frame "$work/start.ours" "$work/demo/tarnwick-demo"
        first_frame "$work/start.min" "$bench/tarn_minimal_window"
    done
    local o m r
    o=$(median < "$work/start.ours")
    m=$(median < "$work/start.min")
    r=$(ratio "$o" "$m")
    row "start to the first painted frame (warm caches)" "$o ms" "$m ms (minimal Qt Widgets)" \
        "${r}×" "≤ 1.5×" "$(at_most "$r" 1.5)"
}

idle_rss() {
    local pid rss
    "${gui_env[@]}" "$@" > /dev/null 2>&1 &
    pid=$!
    sleep 5
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$rss"
}

idle_rows() {
    local i
    for i in $(seq 3); do
        log "idle memory $i/3"
        idle_rss "$work/demo/tarnwick-demo" >> "$work/idle.ours"
        idle_rss "$bench/tarn_minimal_window" >> "$work/idle.min"
    done
    local o m r
    o=$(median < "$work/idle.ours")
    m=$(median < "$work/idle.min")
    r=$(ratio "$o" "$m")
    row "idle RSS after 5 s" "$(mib "$o") MiB" "$(mib "$m") MiB (minimal Qt Widgets)" "${r}×" \
        "≤ 1.4×" "$(at_most "$r" 1.4)"
}

# TARN_BENCH_ONLY (e.g. "download extraction") runs only those parts.
wanted() { [ -z "${TARN_BENCH_ONLY:-}" ] || [[ " $TARN_BENCH_ONLY " == *" $1 "* ]]; }
wanted serverlist && serverlist_rows
wanted skin && skin_rows
if wanted download; then
    download_rows || not_measured "download 1 GiB on loopback" "curl -o" "≥ 0.95×, peak RSS ≤ idle + 16 MiB"
fi
if wanted extraction; then
    extraction_rows || not_measured "extract a ZIP of thousands of files" "bsdtar -xf" "≤ 1.1×"
fi
if wanted startup; then
    if brand_demo; then
        startup_rows
        idle_rows
    else
        not_measured "start to the first painted frame" "minimal Qt Widgets" "≤ 1.5×"
        not_measured "idle RSS after 5 s" "minimal Qt Widgets" "≤ 1.4×"
    fi
fi

machine() {
    echo "- $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) CPUs online," \
        "$(free -g | awk '/^Mem:/ { print $2 }') GiB memory"
    echo "- $(uname -srm)"
    echo "- $reps alternating runs per figure (idle memory: 3), medians; taken $(date -u +%Y-%m-%d)"
}

table() {
    echo "| measure | ours | reference (same run) | ratio | goal | met |"
    echo "|---|---|---|---|---|---|"
    printf '%s\n' "${rows[@]}"
}

table
machine
if [ -n "$out_md" ]; then
    {
        echo "# Performance"
        echo
        echo "Every figure is measured beside its reference in the same run (\`./run bench\`),"
        echo "alternating the two, and quoted as the median; only the ratios carry from one machine"
        echo "to another. Whole programs are timed by the wall clock, the server-list benchmark by CPU"
        echo "time, steadier on a shared machine, and the skin (deciphered on a second thread while it"
        echo "inflates) by the wall clock again; start-up runs with warm file caches and is timed to"
        echo "the first painted frame."
        echo
        table
        echo
        echo "Taken on:"
        echo
        machine
    } > "$out_md.new"
    # Notes written by hand below the generated part are kept.
    if [ -f "$out_md" ] && grep -q '^## Notes' "$out_md"; then
        { echo; sed -n '/^## Notes/,$p' "$out_md"; } >> "$out_md.new"
    fi
    mv "$out_md.new" "$out_md"
fi
