#!/usr/bin/env bash
# Installs what Velmora needs on Debian 12, builds it, and plays the demo game or runs the tests.
#   ./velmora.sh play    build and start the game (the demo game)
#   ./velmora.sh test    build and run every test
#   ./velmora.sh check   build with AddressSanitizer and UndefinedBehaviorSanitizer, run the tests
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev libvorbis-dev
          libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
          fonts-ipafont-gothic fonts-ipafont-mincho)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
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
    *)
        echo "usage: $0 play | test | check" >&2
        exit 2
        ;;
esac
