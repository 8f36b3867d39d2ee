#!/usr/bin/env bash
# cmake/wine-run, the emulator of the Windows tests, over a wine of its own
# (a script on PATH) that acts out what a real wine does: its verdicts and
# what it says when the exit status is not the program's own answer.
# Usage: wine_run_test.sh WINE_RUN WORK_DIR
set -uo pipefail
wine_run="$1" work="$2"
rm -rf "$work" && mkdir -p "$work/bin" && cd "$work" || exit 1
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The stand-in wine: the "program" names what it does. A real wine's lines
# on standard error are "TID:class:channel:function message".
cat >bin/wine <<'EOF'
#!/usr/bin/env bash
passed() { printf '[==========] 1 test from 1 test suite ran. (0 ms total)\r\n[  PASSED  ] 1 test.\r\n'; }
case "$1" in
  passes) passed; echo "0024:err:ntdll:a_function an error of wine's" >&2; echo "the program's own line" >&2 ;;
  crashes-after-passing)
    passed; echo "0024:err:ntdll:a_function the line before the crash" >&2
    kill -SEGV $$ ;;
  exits-3-after-passing) passed; exit 3 ;;
  fails-a-test)
    printf '[==========] 1 test from 1 test suite ran. (0 ms total)\r\n[  PASSED  ] 0 tests.\r\n'
    printf '[  FAILED  ] 1 test, listed below:\r\n'; exit 1 ;;
  says-failed-yet-exits-0)
    printf '[==========] 1 test from 1 test suite ran. (0 ms total)\r\n[  PASSED  ] 0 tests.\r\n'
    printf '[  FAILED  ] 1 test, listed below:\r\n' ;;
  prints-nothing) ;;
  lists) printf 'Suite.\r\n  Test\r\n' ;;
  answers-1) echo "a refusal" ; exit 1 ;;
esac
EOF
chmod +x bin/wine
export PATH="$work/bin:$PATH"

# run NAME PROGRAM ARGUMENT...: leaves $status, out.NAME and err.NAME.
run() {
  local name="$1"
  shift
  "$wine_run" "$work/prefix" "$@" >"out.$name" 2>"err.$name"
  status=$?
}
expect_status() { [[ $status -eq $2 ]] || fail "$1: exit status $status, expected $2: $(cat "err.$1")"; }
expect_in() { grep -qF -- "$3" "$2.$1" || fail "$1: no '$3' in std$2: $(cat "$2.$1")"; }
expect_not_in() { ! grep -qF -- "$3" "$2.$1" || fail "$1: '$3' in std$2: $(cat "$2.$1")"; }

# A pass: the program's own standard error passes, wine's lines stay aside.
run passes passes --gtest_filter=Suite.Test
expect_status passes 0
expect_in passes out "[  PASSED  ] 1 test."
expect_in passes err "the program's own line"
expect_not_in passes err "an error of wine's"
expect_not_in passes err "wine-run:"

# The summary passed, and wine's process died of SIGSEGV: said, with the
# status in decimal and hex and wine's last line.
run crash crashes-after-passing --gtest_filter=Suite.Test
expect_status crash 139
expect_in crash err "wine-run: crashes-after-passing printed a GoogleTest summary of tests that all passed; wine exited with status 139 (0x8b), wine's process killed by signal SEGV"
expect_in crash err "  0024:err:ntdll:a_function the line before the crash"

run status-3 exits-3-after-passing --gtest_filter=Suite.Test
expect_status status-3 3
expect_in status-3 err "wine exited with status 3 (0x03)"
expect_in status-3 err "wine printed no line of its own on standard error"

# A test's own failure is GoogleTest's to say, and fails whatever the status.
run failed fails-a-test --gtest_filter=Suite.Test
expect_status failed 1
expect_not_in failed err "wine-run:"
run failed-0 says-failed-yet-exits-0 --gtest_filter=Suite.Test
expect_status failed-0 1

# No summary, no listing: wine may not have run the program at all.
run silent prints-nothing --gtest_filter=Suite.Test
expect_status silent 1
expect_in silent err "wine-run: prints-nothing printed no GoogleTest summary"
run no-list prints-nothing --gtest_list_tests
expect_status no-list 1
expect_in no-list err "wine-run: prints-nothing listed no test"
run list lists --gtest_list_tests
expect_status list 0

# Any other program's exit status is its own answer.
run refusal answers-1
expect_status refusal 1
expect_in refusal out "a refusal"
expect_not_in refusal err "wine-run:"
run crash-plain crashes-after-passing
expect_status crash-plain 139
expect_in crash-plain err "wine-run: crashes-after-passing ended; wine exited with status 139 (0x8b)"

((failures == 0)) && echo "wine-run: all cases hold"
exit $((failures > 0))
