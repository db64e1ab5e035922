#!/usr/bin/env bash
# Installs what Velmora needs on Debian 12, builds it, and plays the demo game or runs the tests.
#   ./velmora.sh play    build and start the game (the demo game)
#   ./velmora.sh test    build and run every test
#   ./velmora.sh check   build with AddressSanitizer and UndefinedBehaviorSanitizer, run the tests
#   ./velmora.sh fuzz [SECONDS [TARGET...]]  build the fuzz targets with libFuzzer (clang) and
#                        run each (or those named) for SECONDS (default 60); a finding stops
#                        its target and is kept
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev
          libvorbis-dev libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
          fonts-ipafont-gothic fonts-ipafont-mincho
          xvfb x11-apps xdotool)

# libFuzzer and its sanitizers come with clang.
fuzz_packages=(clang libclang-rt-14-dev)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing: ${missing[*]}" >&2
            echo "Installing them needs root: run it as root, or install sudo." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    # Through env: sudo drops the caller's environment, and a debconf question would stop here.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
    "${apt[@]}" update
    "${apt[@]}" install -y "${missing[@]}"
}

build() {  # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

run_tests() {  # run_tests DIR
    ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 600
}

# Every target at once, as many side by side as there are cores; each keeps its corpus in
# build-fuzz/corpus/ and stops at its first finding, whose input lands in build-fuzz/findings/.
run_fuzzers() {  # run_fuzzers SECONDS [TARGET...]
    local seconds=$1 dir=build-fuzz/fuzz targets=() target found=0
    shift
    if [ $# -gt 0 ]; then
        targets=("$@")
    else
        for target in "$dir"/fuzz_*; do
            [ "$(basename "$target")" = fuzz_seeds ] || targets+=("$(basename "$target" | sed 's/^fuzz_//')")
        done
    fi
    for target in "${targets[@]}"; do
        mkdir -p "build-fuzz/corpus/$target" "build-fuzz/findings/$target"
        while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 1; done
        LSAN_OPTIONS=suppressions=tests/fuzz/leak_suppressions.txt \
            "$dir/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
            -report_slow_units=30 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target/" \
            "build-fuzz/corpus/$target" "$dir/seeds/$target" >"build-fuzz/$target.log" 2>&1 &
    done
    wait || true
    for target in "${targets[@]}"; do
        local runs cov
        runs=$(sed -n 's/^stat::number_of_executed_units: //p' "build-fuzz/$target.log")
        cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "build-fuzz/$target.log" | tail -1 || true)
        echo "fuzz $target: ${runs:-0} runs, $cov"
        if [ -n "$(ls -A "build-fuzz/findings/$target")" ]; then
            found=1
            echo "  FINDING (log build-fuzz/$target.log); keep it as a test in tests/fuzz/reproducers/$target/:"
            ls "build-fuzz/findings/$target" | sed "s|^|    build-fuzz/findings/$target/|"
        fi
    done
    return $found
}

case "${1:-}" in
    play)
        install_packages
        build build -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
        cd build/bin && exec ./velmora
        ;;
    test)
        install_packages
        build build -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON
        run_tests build
        ;;
    check)
        install_packages
        build build-sanitize -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-sanitize
        ;;
    fuzz)
        packages+=("${fuzz_packages[@]}")
        install_packages
        CC=clang CXX=clang++ build build-fuzz -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF \
            -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy run_fuzzers "${2:-60}" "${@:3}"
        ;;
    *)
        echo "usage: $0 play | test | check | fuzz [SECONDS [TARGET...]]" >&2
        exit 2
        ;;
esac
