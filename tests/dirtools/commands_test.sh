#!/usr/bin/env bash
# The two commands as a user runs them: exit statuses, what they print, and
# that a dump that fails leaves the output file as it was.
# Usage: commands_test.sh BIN_DIR SAMPLE_DIRECTORY WORK_DIR INTERPOSER
# INTERPOSER: the library (interposer.cpp) preloaded to make a directory
# change, or a signal arrive, at a chosen moment of a dump.
set -uo pipefail
bin="$1" sample="$2" work="$3" interposer="$4"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run NAME FILE COMMAND...: runs with the stand-in serving FILE; leaves
# $status, out.NAME and err.NAME.
run() {
  local name="$1" file="$2"
  shift 2
  # (the shell's own line on a command a signal ended goes nowhere)
  { DIRECTORY_CLIENT_DATA="$file" "$@" >"out.$name" 2>"err.$name"; } 2>/dev/null
  status=$?
}

expect_status() { [[ $status -eq $2 ]] || fail "$1: exit status $status, expected $2: $(cat "err.$1")"; }
expect_line() { grep -qxF -- "$3" "$2.$1" || fail "$1: no line '$3' in std$2: $(cat "$2.$1")"; }
expect_match() { grep -qxE -- "$3" "$2.$1" || fail "$1: no line matching '$3' in std$2: $(cat "$2.$1")"; }

# A dump of the sample, then a dump of that dump: the same bytes.
run dump "$sample" "$bin/dirclient-dump" --output first.json
expect_status dump 0
expect_line dump err "dirclient-dump: 5 mapping records, 4 entries, the current identifier; written to first.json"
run again first.json "$bin/dirclient-dump"
expect_status again 0
cmp -s first.json out.again || fail "a dump of the dump differs from it"

# The file written aside is new and of a random name: a link planted where a
# predictable name would be (FILE.partial-PID, the dump's own PID) is never
# written through.
echo "kept" >victim.txt
DIRECTORY_CLIENT_DATA="$sample" bash -c 'ln -s victim.txt planted.json.partial-$$ && exec "$0" --output planted.json' \
  "$bin/dirclient-dump" >out.planted 2>err.planted
status=$?
expect_status planted 0
[[ $(cat victim.txt) == kept ]] || fail "a link planted beside the output was written through"
cmp -s first.json planted.json || fail "planted: the output is not the dump"
rm -f planted.json.partial-*

# The output keeps its mode, and its owner where permitted (as root).
cp first.json mode.json
chmod 640 mode.json
((EUID == 0)) && chown 12345:23456 mode.json
run mode "$sample" "$bin/dirclient-dump" --output mode.json
expect_status mode 0
[[ $(stat -c %a mode.json) == 640 ]] || fail "mode: the output's mode became $(stat -c %a mode.json)"
if ((EUID == 0)); then
  [[ $(stat -c %u:%g mode.json) == 12345:23456 ]] || fail "mode: the output's owner became $(stat -c %u:%g mode.json)"
fi

# A link in the output's place stays a link; its target gets the dump.
echo "old" >target.json
ln -s target.json link.json
run link "$sample" "$bin/dirclient-dump" --output link.json
expect_status link 0
[[ -L link.json ]] || fail "link: the link was replaced by a file"
cmp -s first.json target.json || fail "link: the link's target is not the dump"

# A name as long as a file name may be: the file written aside has a short one.
long="$(printf 'd%.0s' {1..250})"
run long "$sample" "$bin/dirclient-dump" --output "$long"
expect_status long 0
cmp -s first.json "$long" || fail "long: the output is not the dump"

# A signal that ends the process, arriving while the dump writes (at its
# sync, preloaded): the file written aside is removed, the output stays as it
# was, and the signal ends the dump as it would have. No core files.
ulimit -c 0
preloaded=(env LD_PRELOAD="$interposer" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0")
for signal in HUP INT QUIT PIPE USR1 USR2 ALRM TERM XFSZ VTALRM PROF SYS; do
  cp first.json "signal-$signal.json"
  run "signal-$signal" "$sample" "${preloaded[@]}" INTERPOSER_SIGNAL_AT_FSYNC="$(kill -l $signal)" \
    "$bin/dirclient-dump" --output "signal-$signal.json"
  expected=$((128 + $(kill -l $signal)))
  [[ $status -eq $expected ]] || fail "SIG$signal: exit status $status, expected $expected"
  cmp -s first.json "signal-$signal.json" || fail "SIG$signal: the output changed"
  leftovers=$(find . -name '.tmp-*' -o -name '*.partial-*')
  [[ -z "$leftovers" ]] || fail "SIG$signal: the file written aside was left behind: $leftovers"
  rm -f $leftovers
done

# A signal the dump's parent ignores stays ignored: the dump goes on.
for signal in HUP INT PIPE TERM; do
  run "ignored-$signal" "$sample" bash -c 'trap "" "$1"; shift; exec "$@"' - "$signal" \
    "${preloaded[@]}" INTERPOSER_SIGNAL_AT_FSYNC="$(kill -l $signal)" "$bin/dirclient-dump" --output "ignored-$signal.json"
  expect_status "ignored-$signal" 0
  cmp -s first.json "ignored-$signal.json" || fail "ignored SIG$signal: the output is not the dump"
done

# A file size limit: its signal ends the dump and removes the file written
# aside; ignored, the write fails, and the message names the output.
temporary='\(temporary file ([^ ]*/)?\.tmp-[a-z0-9]{12}\)'
cp first.json limited.json
run limited "$sample" bash -c 'ulimit -f 1; exec "$@"' - "$bin/dirclient-dump" --output limited.json
expect_status limited $((128 + $(kill -l XFSZ)))
cmp -s first.json limited.json || fail "limited: the output changed"
run limited-ignored "$sample" bash -c 'trap "" XFSZ; ulimit -f 1; exec "$@"' - "$bin/dirclient-dump" --output limited.json
expect_status limited-ignored 1
expect_match limited-ignored err "dirclient-dump: limited\.json: cannot be written: File too large $temporary"
cmp -s first.json limited.json || fail "limited-ignored: the output changed"
leftovers=$(find . -name '.tmp-*' -o -name '*.partial-*')
[[ -z "$leftovers" ]] || fail "limited: files written aside were left behind: $leftovers"

# A directory that changes between the two lists (preloaded: after each close
# of the mapping list): no dump that the directory never was.
cp "$sample" version-a.json
sed 's/"A3"/"Z3"/' "$sample" >version-b.json
ln -s version-a.json changing.json
run changing changing.json env LD_PRELOAD="$interposer" INTERPOSER_SWAP=version-a.json:version-b.json \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$bin/dirclient-dump" --output changing-dump.json
expect_status changing 1
expect_line changing err "dirclient-dump: the directory changed during the dump; nothing written"
[[ -e changing-dump.json ]] && fail "changing: a dump was written"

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
expect_match unwritable err \
  "dirclient-dump: missing-folder/out\.json: cannot be written: No such file or directory $temporary"

# Something other than a file in the output's place is left alone: a FIFO, a folder.
mkfifo fifo-output && mkdir folder-output
for output in fifo-output folder-output; do
  run "$output" "$sample" "$bin/dirclient-dump" --output "$output"
  expect_status "$output" 1
  expect_line "$output" err "dirclient-dump: $output: cannot be replaced: not a regular file"
done
[[ -p fifo-output && -d folder-output ]] || fail "a dump replaced a FIFO or a folder"

run usage "$sample" "$bin/dirclient-dump" --outputs
expect_status usage 2

# Output that does not reach standard output is a failure of both tools.
for tool in dirclient-check dirclient-dump; do
  DIRECTORY_CLIENT_DATA="$sample" "$bin/$tool" >/dev/full 2>"err.$tool-full"
  status=$?
  expect_status "$tool-full" 1
  expect_line "$tool-full" err "$tool: standard output cannot be written: No space left on device"
  DIRECTORY_CLIENT_DATA="$sample" "$bin/$tool" >&- 2>"err.$tool-closed"
  status=$?
  expect_status "$tool-closed" 1
  expect_line "$tool-closed" err "$tool: standard output cannot be written: Bad file descriptor"
done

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
