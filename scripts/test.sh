#!/usr/bin/env bash
# Builds and runs the whole test suite (unit, integration and the rest) in the
# same build directory as install.sh, so nothing is compiled twice.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zorv_ensure_packages
zorv_configure
zorv_build

zorv_log "Running the tests"
cd "$ZORV_BUILD_DIR"
ctest --output-on-failure --no-tests=error
