# Shared by install.sh and test.sh: where things are, the Debian packages the
# build needs, and one way of configuring the build directory, so that the
# test run reuses everything the install already compiled.

ZORV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZORV_BUILD_DIR="${ZORV_BUILD_DIR:-$ZORV_ROOT/build}"
ZORV_BUILD_TYPE="${ZORV_BUILD_TYPE:-Release}"
ZORV_JOBS="${ZORV_JOBS:-$(nproc)}"

# Debian 12 packages. juce-modules-source is the framework with its CMake
# package; its own dependencies bring most development headers (GTK, WebKit,
# fontconfig, Xcursor and more, none of which Zorv uses). Named here is what
# the build itself needs: the toolchain, pkg-config (the framework finds
# FreeType with it), the headers the modules include (ALSA, FreeType, Xlib with
# its Xrandr, Xinerama and Xext extensions, OpenGL), GoogleTest and Google
# Benchmark; the two fonts are the ones the editor embeds, and Xvfb with xauth
# lets editor tests open windows on a machine without a display.
ZORV_PACKAGES=(
    cmake
    ninja-build
    g++
    pkg-config
    juce-modules-source
    libasound2-dev
    libfreetype-dev
    libx11-dev
    libxrandr-dev
    libxinerama-dev
    libxext-dev
    libgl-dev
    libgtest-dev
    libbenchmark-dev
    fonts-jura
    fonts-roboto-unhinted
    xvfb
    xauth
)

zorv_log() {
    echo "==> $*"
}

# Installs only what is missing, so a second run touches neither the network
# nor the package database.
zorv_ensure_packages() {
    local missing=()
    local package

    for package in "${ZORV_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done

    if [ "${#missing[@]}" -eq 0 ]; then
        zorv_log "All build dependencies are installed"
        return
    fi

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "error: installing ${missing[*]} needs root" >&2; exit 1; }
        sudo=(sudo)
    fi

    zorv_log "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures once; later runs keep the cache (and with it every object file).
# The benchmarks are built (not run) so that CI notices when they stop compiling.
zorv_configure() {
    if [ -f "$ZORV_BUILD_DIR/CMakeCache.txt" ]; then
        return
    fi

    zorv_log "Configuring $ZORV_BUILD_DIR ($ZORV_BUILD_TYPE)"
    cmake -S "$ZORV_ROOT" -B "$ZORV_BUILD_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE="$ZORV_BUILD_TYPE" \
        -DZORV_BUILD_TESTS=ON \
        -DZORV_BUILD_BENCHMARKS=ON
}

zorv_build() {
    zorv_log "Building ${*:-everything} with $ZORV_JOBS jobs"
    cmake --build "$ZORV_BUILD_DIR" --parallel "$ZORV_JOBS" "$@"
}
