#!/usr/bin/env bash
# dirclient-check.exe and dirclient-dump.exe under wine, as a user runs them:
# --help, -h and /? print the usage to standard output with status 0; a
# misspelt option is one line on standard error with status 2; output to
# /dev/full is one line and status 1, for the usage and the version as for the
# report; without DirectoryClient.dll beside them they still answer --help
# and --version, the dump says so in one line; the check's verdicts and their
# exit statuses.
# Usage: commands_test.sh WINEPREFIX BIN_DIR SAMPLE_DIRECTORY UNTIDY_DIRECTORY WORK_DIR
set -uo pipefail
export WINEPREFIX="$1" WINEDEBUG=-all
bin="$(realpath "$2")" sample="$3" untidy="$4" work="$5"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
unset DIRECTORY_CLIENT_DATA

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run NAME DIRECTORY_FILE PROGRAM ARGUMENT...: leaves $status, out.NAME and
# err.NAME (without CRs) in $work; run_in FOLDER NAME ... runs it from FOLDER.
run() { run_in "$work" "$@"; }
run_in() {
  local folder="$1" name="$2" file="$3"
  shift 3
  (cd "$folder" && DIRECTORY_CLIENT_DATA="$file" wine "$@") >"$work/out.$name" 2>"$work/err.$name"
  status=$?
  sed -i 's/\r$//' "$work/out.$name" "$work/err.$name"
}
expect_status() { [[ $status -eq $2 ]] || fail "$1: exit status $status, expected $2: $(cat "out.$1" "err.$1")"; }
expect_line() { grep -qxF -- "$3" "$2.$1" || fail "$1: no line '$3' in std$2: $(cat "$2.$1")"; }
expect_only_line() { [[ "$(cat "$2.$1")" == "$3" ]] || fail "$1: std$2 is not just '$3': $(cat "$2.$1")"; }

# Wine without wine32 runs a 32-bit program as exit 0 printing nothing.
run probe "$sample" "$bin/dirclient-check.exe" --version
[[ -s out.probe ]] || { echo "wine ran no 32-bit program: is wine32:i386 installed?"; exit 1; }

for tool in dirclient-check dirclient-dump; do
  exe="$bin/$tool.exe"
  for option in --help -h /?; do
    name="$tool-help${option//\//slash}"
    run "$name" "$sample" "$exe" "$option"
    expect_status "$name" 0
    [[ "$(head -1 "out.$name")" == "usage: $tool"* ]] || fail "$tool $option: no usage line: $(cat "out.$name")"
    for needed in DirectoryClient.dll DIRECTORY_CLIENT_DATA "Exit status:" "  2  the command line is wrong"; do
      grep -qF -- "$needed" "out.$name" || fail "$tool $option: the usage says nothing of '$needed'"
    done
    [[ -s "err.$name" ]] && fail "$tool $option wrote to stderr: $(cat "err.$name")"
  done
  run "$tool-misspelt" "$sample" "$exe" --hlep
  expect_status "$tool-misspelt" 2
  expect_only_line "$tool-misspelt" err "$tool: no option '--hlep'; did you mean --help? ($tool --help shows the usage)"
  [[ -s "out.$tool-misspelt" ]] && fail "$tool --hlep wrote to stdout"
  run "$tool-version" "$sample" "$exe" --version
  expect_status "$tool-version" 0
  grep -qxE "$tool \(dirbridge\) [0-9]+\.[0-9]+\.[0-9]+, commit ([0-9a-f]{7,40}(-dirty)?|unknown)" "out.$tool-version" ||
    fail "$tool --version: $(cat "out.$tool-version")"
  for arguments in "" --help --version; do
    # shellcheck disable=SC2086  # no arguments, or one
    DIRECTORY_CLIENT_DATA="$sample" wine "$exe" $arguments >/dev/full 2>"err.$tool-full"
    status=$?
    sed -i 's/\r$//' "err.$tool-full"
    expect_status "$tool-full" 1
    expect_only_line "$tool-full" err "$tool: standard output cannot be written: No space left on device"
  done
done

# Copies with no DirectoryClient.dll beside them, nor in the current folder.
mkdir alone
cp "$bin/dirclient-check.exe" "$bin/dirclient-dump.exe" alone/
not_found='NOT FOUND: DirectoryClient.dll is neither beside this program nor on the DLL search path: put it in bin\, beside dirbridge.dll'
for tool in dirclient-check dirclient-dump; do
  run_in alone "$tool-alone-help" "$sample" "$tool.exe" --help
  expect_status "$tool-alone-help" 0
  [[ "$(head -1 "out.$tool-alone-help")" == "usage: $tool"* ]] || fail "$tool --help without a client: $(cat "out.$tool-alone-help")"
  run_in alone "$tool-alone-version" "$sample" "$tool.exe" --version
  expect_status "$tool-alone-version" 0
done
run_in alone dump-alone "$sample" dirclient-dump.exe
expect_status dump-alone 1
expect_only_line dump-alone err "dirclient-dump: $not_found; nothing written"
run_in alone check-alone "$sample" dirclient-check.exe
expect_status check-alone 1
expect_only_line check-alone out "$not_found"

# The stand-in without its directory file fits and answers errors: its own
# line and the hint come last, and nothing says it does not fit.
run check-unset "" "$bin/dirclient-check.exe"
expect_status check-unset 3
[[ "$(tail -2 out.check-unset)" == "  DirectoryClient stand-in: DIRECTORY_CLIENT_DATA does not name a directory file
ANSWERS ERRORS: DirectoryClient.dll fits, but answers errors (returnCode 100): it may not be set up, or not connected to its directory; what it wrote is above" ]] ||
  fail "check-unset: the output does not end with the client's line and the hint: $(cat out.check-unset)"
grep -qi "not fit" out.check-unset && fail "check-unset: a client that answers errors is said not to fit"
# An untidy client whose closes fail: notes, and every assumption holds.
run check-untidy "$untidy" "$bin/dirclient-check.exe"
expect_status check-untidy 0
expect_line check-untidy out "note   CloseMappingList answers returnCode 0: returnCode 4, which the library does not read"
expect_line check-untidy out "all 7 assumptions hold"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "the Windows tools' command lines behave"
