# Shared by install.sh and test.sh: where things are, the Debian packages the
# build needs, and one way of configuring the build directory, so that the
# test run reuses everything the install already compiled.

ZORV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZORV_BUILD_DIR="${ZORV_BUILD_DIR:-$ZORV_ROOT/build}"
ZORV_BUILD_TYPE="${ZORV_BUILD_TYPE:-Release}"
ZORV_JOBS="${ZORV_JOBS:-$(nproc)}"
# Where the plug-in looks for its factory presets: "Brennic/Zorv Presets"
# below the framework's common application-data directory, which is /opt on
# Linux (C:\ProgramData on Windows).
ZORV_FACTORY_PRESET_DIR="${ZORV_FACTORY_PRESET_DIR:-/opt/Brennic/Zorv Presets}"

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

# Copies the shipped factory presets into the factory directory, replacing
# files of the same name and leaving any others alone. The directory is
# machine-wide: without write access there it goes through sudo, and without
# sudo it says how to finish by hand (the plug-in then lists only its
# built-in presets, nothing else is affected).
zorv_install_factory_presets() {
    local source_dir="$ZORV_ROOT/resources/presets"
    local destination="$ZORV_FACTORY_PRESET_DIR"
    local parent="$destination"
    local sudo=()

    while [ ! -e "$parent" ]; do
        parent="$(dirname "$parent")"
    done

    if [ ! -w "$parent" ] || { [ -d "$destination" ] && [ ! -w "$destination" ]; }; then
        if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "warning: cannot write to $destination; install the factory presets with" >&2
            echo "    sudo mkdir -p \"$destination\" && sudo cp \"$source_dir\"/*.zorv \"$destination/\"" >&2
            return 0
        fi
    fi

    "${sudo[@]}" mkdir -p "$destination"
    "${sudo[@]}" cp "$source_dir"/*.zorv "$destination/"
    zorv_log "Installed $(ls "$source_dir"/*.zorv | wc -l) factory presets to $destination"
}
