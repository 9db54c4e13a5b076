# shellcheck shell=bash
# Sourced by the fuzz-*.sh scripts: the one clang build of every libFuzzer
# target (build-fuzz/, libFuzzer and AddressSanitizer), a home of its own for
# each run, and the bounded run. A crash, a sanitizer report, a leak or a hang
# fails the run and leaves the input in build-fuzz/.
#   COLVEX_FUZZ_BUILT=1   the targets are built already (scripts/fuzz-all.sh)
#   COLVEX_FUZZ_LONG=1    ten times the inputs and the time of each target

out=build-fuzz
jobs=${COLVEX_JOBS:-$(nproc)}
long=1
[ "${COLVEX_FUZZ_LONG:-0}" = 0 ] || long=10

# Configures build-fuzz once and builds the named targets; the libraries they
# share are built once for all of them.
fuzz_build() {
    [ "${COLVEX_FUZZ_BUILT:-0}" = 1 ] && return 0
    CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
        -DCMAKE_C_FLAGS_FUZZ="-O1 -g1" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g1" \
        -DCOLVEX_TESTS=OFF -DCOLVEX_BENCH=OFF -DCOLVEX_LIBFUZZER=ON >/dev/null
    cmake --build "$out" -j "$jobs" --target "$@"
}

# Like every test program, a fuzzer runs in a home of its own: what the
# readers and the font libraries keep goes with it, not into the user's
# folders. Sets $home (removed on exit) and $seeds, a folder for the seeds.
fuzz_home() {
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$home/tmp" "$home/seeds"
    # shellcheck disable=SC2034 # used by the script that sources this
    seeds=$home/seeds
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache TMPDIR=$home/tmp
    unset COLVEX_CONFIG_DIR
}

# fuzz_run TARGET RUNS SECONDS SEED_FOLDER...: the target over at most RUNS
# inputs and SECONDS seconds (both times ten in a long run). New inputs it
# keeps go to a corpus of the build, never into the sources.
fuzz_run() {
    local target=$1 runs=$(($2 * long)) seconds=$(($3 * long))
    shift 3
    mkdir -p "$out/${target%_reader_fuzzer}-corpus"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "$out/bin/$target" -runs="$runs" -max_total_time="$seconds" \
        -timeout=20 -rss_limit_mb=4096 -max_len=65536 -artifact_prefix="$out/" -print_final_stats=1 \
        "$out/${target%_reader_fuzzer}-corpus" "$@"
}
