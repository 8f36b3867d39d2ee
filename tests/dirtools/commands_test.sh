#!/usr/bin/env bash
# The two commands as a user runs them: exit statuses, what they print, and
# that a dump that fails leaves the output file as it was.
# Usage: commands_test.sh BIN_DIR SAMPLE_DIRECTORY WORK_DIR
set -uo pipefail
bin="$1" sample="$2" work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run NAME FILE COMMAND...: runs with the stand-in serving FILE; leaves
# $status, out.NAME and err.NAME.
run() {
  local name="$1" file="$2"
  shift 2
  DIRECTORY_CLIENT_DATA="$file" "$@" >"out.$name" 2>"err.$name"
  status=$?
}

expect_status() { [[ $status -eq $2 ]] || fail "$1: exit status $status, expected $2: $(cat "err.$1")"; }
expect_line() { grep -qxF -- "$3" "$2.$1" || fail "$1: no line '$3' in std$2: $(cat "$2.$1")"; }

# A dump of the sample, then a dump of that dump: the same bytes.
run dump "$sample" "$bin/dirclient-dump" --output first.json
expect_status dump 0
expect_line dump err "dirclient-dump: 5 mapping records, 4 entries, the current identifier; written to first.json"
run again first.json "$bin/dirclient-dump"
expect_status again 0
cmp -s first.json out.again || fail "a dump of the dump differs from it"
ls ./*.partial-* >/dev/null 2>&1 && fail "a file written aside was left behind"

# A next that fails: named on stderr, and the output file left as it was.
sed 's/"needsInitialize": true,/"needsInitialize": true, "nextFailure": {"at": 2, "returnCode": 7},/' \
  "$sample" >next-fails.json
cp first.json kept.json
run failing next-fails.json "$bin/dirclient-dump" --output kept.json
expect_status failing 1
expect_line failing err "dirclient-dump: NextEntry at position 2 of 4 failed: returnCode 7; nothing written"
cmp -s first.json kept.json || fail "a failed dump changed the output file"
[[ -s out.failing ]] && fail "a failed dump wrote to stdout"

# An open that fails after InitializeClient, written to stdout: nothing on it.
sed 's/"needsInitialize": true,/"needsInitialize": true, "initializeHelps": false,/' "$sample" >no-init.json
run no-init no-init.json "$bin/dirclient-dump"
expect_status no-init 1
expect_line no-init err \
  "dirclient-dump: OpenEntryList failed: returnCode -1445, InitializeClient returnCode 0, then returnCode -1445; nothing written"
[[ -s out.no-init ]] && fail "a failed dump wrote to stdout"

run unwritable "$sample" "$bin/dirclient-dump" --output missing-folder/out.json
expect_status unwritable 1

run usage "$sample" "$bin/dirclient-dump" --outputs
expect_status usage 2

# The check: every line holds on the sample; a fault fails its line.
run check "$sample" "$bin/dirclient-check"
expect_status check 0
expect_line check out "all 11 assumptions hold"
[[ $(grep -c '^holds  ' out.check) -eq 11 ]] || fail "check: not 11 lines that hold: $(cat out.check)"
run check-fault next-fails.json "$bin/dirclient-check"
expect_status check-fault 1
expect_line check-fault out \
  "FAILS  NextEntry hands out a record with returnCode 0 for each of the count: NextEntry at position 2 of 4 failed: returnCode 7"
expect_line check-fault out "3 of 11 assumptions fail"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "all commands behave"
