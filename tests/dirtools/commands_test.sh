#!/usr/bin/env bash
# The two commands as a user runs them: exit statuses, what they print, and
# that a dump that fails leaves the output file as it was.
# Usage: commands_test.sh BIN_DIR SAMPLE_DIRECTORY WORK_DIR INTERPOSER EMPTY_CLIENT
# INTERPOSER: the library (interposer.cpp) preloaded to make a directory
# change, or a signal arrive, at a chosen moment of a dump. EMPTY_CLIENT: a
# shared library that exports none of the client's operations.
set -uo pipefail
bin="$1" sample="$2" work="$3" interposer="$4" empty_client="$5"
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
expect_only_line() { [[ "$(cat "$2.$1")" == "$3" ]] || fail "$1: std$2 is not just '$3': $(cat "$2.$1")"; }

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
  find . \( -name '.tmp-*' -o -name '*.partial-*' \) -delete
done

# A signal the dump's parent ignores stays ignored: the dump goes on.
for signal in HUP INT PIPE TERM; do
  # shellcheck disable=SC2016 # the inner shell expands "$1" and "$@"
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

# Output that does not reach standard output is a failure of both tools,
# whatever they were asked for: the report, the dump, the usage, the version.
for tool in dirclient-check dirclient-dump; do
  for arguments in "" --help -h --version; do
    # shellcheck disable=SC2086  # no arguments, or one
    DIRECTORY_CLIENT_DATA="$sample" "$bin/$tool" $arguments >/dev/full 2>"err.$tool-full"
    status=$?
    expect_status "$tool-full" 1
    expect_only_line "$tool-full" err "$tool: standard output cannot be written: No space left on device"
    # shellcheck disable=SC2086
    DIRECTORY_CLIENT_DATA="$sample" "$bin/$tool" $arguments >&- 2>"err.$tool-closed"
    status=$?
    expect_status "$tool-closed" 1
    expect_only_line "$tool-closed" err "$tool: standard output cannot be written: Bad file descriptor"
  done
done

# The usage on standard output, status 0: what the tool needs and its exit
# statuses. A misspelt option: one line naming the option meant, status 2.
for tool in dirclient-check dirclient-dump; do
  for option in --help -h; do
    run "$tool-help$option" "$sample" "$bin/$tool" "$option"
    expect_status "$tool-help$option" 0
    [[ "$(head -1 "out.$tool-help$option")" == "usage: $tool"* ]] || fail "$tool $option: no usage line: $(cat "out.$tool-help$option")"
    for needed in libDirectoryClient.so DIRECTORY_CLIENT_DATA "Exit status:" "  2  the command line is wrong"; do
      grep -qF -- "$needed" "out.$tool-help$option" || fail "$tool $option: the usage says nothing of '$needed'"
    done
    [[ -s "err.$tool-help$option" ]] && fail "$tool $option wrote to stderr: $(cat "err.$tool-help$option")"
  done
  run "$tool-misspelt" "$sample" "$bin/$tool" --verison
  expect_status "$tool-misspelt" 2
  expect_only_line "$tool-misspelt" err "$tool: no option '--verison'; did you mean --version? ($tool --help shows the usage)"
  [[ -s "out.$tool-misspelt" ]] && fail "$tool --verison wrote to stdout"
  run "$tool-stray" "$sample" "$bin/$tool" findFirstCode
  expect_status "$tool-stray" 2
  expect_only_line "$tool-stray" err "$tool: no argument 'findFirstCode' ($tool --help shows the usage)"
  run "$tool-version" "$sample" "$bin/$tool" --version
  expect_status "$tool-version" 0
  grep -qxE "$tool \(dirbridge\) [0-9]+\.[0-9]+\.[0-9]+, commit ([0-9a-f]{7,40}(-dirty)?|unknown)" "out.$tool-version" ||
    fail "$tool --version: $(cat "out.$tool-version")"
done
run check-help-and-more "$sample" "$bin/dirclient-check" --help more
expect_status check-help-and-more 2
expect_only_line check-help-and-more err "dirclient-check: no argument 'more' (dirclient-check --help shows the usage)"
run dump-output-twice "$sample" "$bin/dirclient-dump" --output a.json --output b.json
expect_status dump-output-twice 2
expect_only_line dump-output-twice err "dirclient-dump: --output takes one FILE, once (dirclient-dump --help shows the usage)"

# The tools load the client at run time: a copy of them in a folder with no
# client beside it, nor in ../lib, still answers --help and --version; the
# dump is one line and status 1; the check says it was not found.
mkdir -p alone/bin
cp "$bin/dirclient-check" "$bin/dirclient-dump" alone/bin/
not_found="NOT FOUND: libDirectoryClient.so is neither beside this program, nor in ../lib, nor on the library search path: put it in lib/, beside libdirbridge.so"
for tool in dirclient-check dirclient-dump; do
  run "$tool-alone-help" "$sample" "alone/bin/$tool" --help
  expect_status "$tool-alone-help" 0
  run "$tool-alone-version" "$sample" "alone/bin/$tool" --version
  expect_status "$tool-alone-version" 0
done
run dump-alone "$sample" alone/bin/dirclient-dump
expect_status dump-alone 1
expect_only_line dump-alone err "dirclient-dump: $not_found; nothing written"
run check-alone "$sample" alone/bin/dirclient-check
expect_status check-alone 1
expect_only_line check-alone out "$not_found"
# A library of that name that does not export the operations: it does not fit.
cp "$empty_client" alone/bin/libDirectoryClient.so
run check-empty "$sample" alone/bin/dirclient-check
expect_status check-empty 1
expect_line check-empty out "DOES NOT FIT: no build of libdirbridge.so can use it: it exports no OpenMappingList, NextMapping, CloseMappingList, OpenEntryList, NextEntry, CloseEntryList, GetCurrentId, InitializeClient"
run dump-empty "$sample" alone/bin/dirclient-dump
expect_status dump-empty 1
[[ $(wc -l <err.dump-empty) -eq 1 ]] || fail "dump-empty: not one line: $(cat err.dump-empty)"

# The check: every assumption holds on the sample; a fault fails its line.
run check "$sample" "$bin/dirclient-check"
expect_status check 0
expect_line check out "all 7 assumptions hold"
[[ $(grep -c '^holds  ' out.check) -eq 7 ]] || fail "check: not 7 lines that hold: $(cat out.check)"
[[ $(grep -c '^note   ' out.check) -eq 5 ]] || fail "check: not 5 notes: $(cat out.check)"
[[ "$(tail -1 out.check)" == "all 7 assumptions hold" ]] || fail "check: the last line is not the verdict"
run check-fault next-fails.json "$bin/dirclient-check"
expect_status check-fault 3
expect_line check-fault out \
  "FAILS  NextEntry hands out a record with returnCode 0 for each of the count: NextEntry at position 2 of 4 failed: returnCode 7"
expect_line check-fault out "1 of 7 assumptions fail, 1 not tried"

# The client without its directory file fits and answers errors: its own
# line and the hint come last, and nothing says it does not fit.
run check-unset "" "$bin/dirclient-check"
expect_status check-unset 3
expect_line check-unset out "3 of 7 assumptions fail, 4 not tried"
[[ "$(tail -2 out.check-unset)" == "  DirectoryClient stand-in: DIRECTORY_CLIENT_DATA does not name a directory file
ANSWERS ERRORS: libDirectoryClient.so fits, but answers errors (returnCode 100): it may not be set up, or not connected to its directory; what it wrote is above" ]] ||
  fail "check-unset: the output does not end with the client's line and the hint: $(cat out.check-unset)"
grep -qi "not fit" out.check-unset && fail "check-unset: a client that answers errors is said not to fit"
[[ -s err.check-unset ]] && fail "check-unset: the client's line went to stderr, not after the report"

# A close that fails is a note, not a failure: the library never reads it.
sed 's/"mappingList": {/"mappingList": {"closeReturnCode": 4,/' "$sample" >close-fails.json
run check-close close-fails.json "$bin/dirclient-check"
expect_status check-close 0
expect_line check-close out "note   CloseMappingList answers returnCode 0: returnCode 4, which the library does not read"
expect_line check-close out "all 7 assumptions hold"
# A count below the records: the client does not behave as the library relies on.
sed 's/"mappingList": {/"mappingList": {"reportedCount": 2,/' "$sample" >short-count.json
run check-count short-count.json "$bin/dirclient-check"
expect_status check-count 4
[[ "$(tail -1 out.check-count)" == "DOES NOT BEHAVE: libDirectoryClient.so fits, but does not do what dirbridge relies on: see the FAILS lines above" ]] ||
  fail "check-count: $(tail -1 out.check-count)"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "all commands behave"
