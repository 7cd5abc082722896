#!/usr/bin/env bash
# Builds and runs the whole test suite (unit, integration and the rest) in the
# same build directory as install.sh, so nothing is compiled twice.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zorv_ensure_packages
zorv_configure
zorv_build

# The editor tests open real windows: give them a virtual X server of their
# own (-a picks a free display number, so a second run can go side by side).
# It must not reset when a test process leaves it as its last client: a
# process that connects while it resets is refused, and the window-manager
# atoms its windows need are gone.
xvfb_server="-screen 0 1280x1024x24 -noreset"
zorv_log "Running the tests"
cd "$ZORV_BUILD_DIR"
xvfb-run -a -s "$xvfb_server" ctest --output-on-failure --no-tests=error

# The unit, stress, golden and editor tests once more with AddressSanitizer
# and UndefinedBehaviorSanitizer, in a build directory of their own; the editor
# tests include the module's editor opened by zorv-host while audio runs. Any
# report (a leak included) aborts the test that caused it, so ctest fails.
# The framework's own checks are on there too (_DEBUG) and logged rather than
# trapped, among them that a component is touched only on the message thread:
# the control row's thread tests record them and fail on any.
ZORV_SANITIZE_DIR="${ZORV_SANITIZE_DIR:-$ZORV_ROOT/build-sanitize}"
sanitize_flags="-O1 -g1 -DNDEBUG -D_DEBUG -DJUCE_LOG_ASSERTIONS=1"

if [ ! -f "$ZORV_SANITIZE_DIR/CMakeCache.txt" ]; then
    zorv_log "Configuring $ZORV_SANITIZE_DIR (AddressSanitizer, UndefinedBehaviorSanitizer, framework checks)"
    cmake -S "$ZORV_ROOT" -B "$ZORV_SANITIZE_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$sanitize_flags" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitize_flags" \
        -DZORV_SANITIZE=ON \
        -DZORV_BUILD_TESTS=ON
fi

zorv_log "Building the sanitizer tests with $ZORV_JOBS jobs"
cmake --build "$ZORV_SANITIZE_DIR" --parallel "$ZORV_JOBS" --target zorv_unit_tests zorv_stress_tests zorv_golden_tests \
    zorv_ui_tests zorv_editor_integration_tests

# The editor tests run one at a time, as in the first run: windows of
# parallel test processes would share one screen and one pointer.
zorv_log "Running the unit, stress, golden and ui tests under the sanitizers"
cd "$ZORV_SANITIZE_DIR"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure --no-tests=error -L "unit|stress|golden" --parallel "$ZORV_JOBS"
xvfb-run -a -s "$xvfb_server" ctest --output-on-failure --no-tests=error -L ui
