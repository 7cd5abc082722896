#!/usr/bin/env bash
# The editor tests once more in a debug build with AddressSanitizer and UBSan.
# The framework's assertions are on there and logged, among them the checks
# that a component is only touched on the message thread; the thread tests of
# the control row record them and fail on any. Release builds skip that check.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ZORV_UI_DEBUG_DIR="${ZORV_UI_DEBUG_DIR:-$ZORV_ROOT/build-debug-sanitize}"

if [ ! -f "$ZORV_UI_DEBUG_DIR/CMakeCache.txt" ]; then
    zorv_log "Configuring $ZORV_UI_DEBUG_DIR (debug, assertions logged, AddressSanitizer, UndefinedBehaviorSanitizer)"
    cmake -S "$ZORV_ROOT" -B "$ZORV_UI_DEBUG_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS=-DJUCE_LOG_ASSERTIONS=1 -O1" \
        -DZORV_SANITIZE=ON \
        -DZORV_BUILD_TESTS=ON \
        -DZORV_BUILD_BENCHMARKS=OFF
fi

zorv_log "Building the editor tests (debug, sanitizers) with $ZORV_JOBS jobs"
cmake --build "$ZORV_UI_DEBUG_DIR" --parallel "$ZORV_JOBS" --target zorv_ui_tests

zorv_log "Running the editor tests under the sanitizers"
cd "$ZORV_UI_DEBUG_DIR"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --no-tests=error -L ui
