# Shared by run.sh, test.sh and bench.sh: installs what a fresh Debian 12
# machine lacks (as root or through sudo) and sets up the compiler cache.

ORVANTA_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    googletest libgtest-dev libbenchmark-dev
    xvfb xauth imagemagick xdotool openbox x11-utils
    fonts-jetbrains-mono fonts-dejavu-core
    libjack-jackd2-dev libebur128-dev libsoxr-dev
    jackd2 ardour python3 gdb
)

# Only ./test.sh --rtsan needs these (Debian 12's security archive has them).
ORVANTA_RTSAN_PACKAGES=(clang-22 libclang-rt-22-dev)

orvanta_install_packages() {
    local missing=()
    local pkg
    for pkg in "${ORVANTA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "need root or sudo to install ${missing[*]}" >&2; return 1; }
        sudo="sudo"
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

orvanta_setup_ccache() {
    # One cache for every build folder: JUCE compiled for the debug tests is
    # reused by the sanitizer-free builds of the same type.
    export CCACHE_BASEDIR="$PWD"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
}

orvanta_configure_and_build() {
    local dir="$1"; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
