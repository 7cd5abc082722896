#!/usr/bin/env bash
# Installs the build dependencies (Debian 12), builds Zorv.vst3, installs it
# into ~/.vst3 and the factory presets into the machine-wide factory preset
# directory. Safe to run again: it only does what is left to do.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zorv_ensure_packages
zorv_configure
zorv_build --target Zorv_VST3

bundle="$ZORV_BUILD_DIR/Zorv_artefacts/$ZORV_BUILD_TYPE/VST3/Zorv.vst3"
destination="$HOME/.vst3/Zorv.vst3"

[ -d "$bundle" ] || { echo "error: the build did not produce $bundle" >&2; exit 1; }

# Replace rather than copy over, so no file of an older build stays behind.
mkdir -p "$(dirname "$destination")"
rm -rf "$destination"
cp -R "$bundle" "$destination"

echo "Installed Zorv.vst3 to $destination"

zorv_install_factory_presets
