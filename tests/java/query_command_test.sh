#!/usr/bin/env bash
# tools/dirbridge-query as a user runs it: arguments are read as UTF-8
# whatever the locale, the C and POSIX ones included; without a build it
# names the command that makes one; --help, a mistake, and standard output
# that cannot be written each get their exit status and their one line.
# Usage: query_command_test.sh DIRBRIDGE_QUERY WORK_DIR
set -uo pipefail
query="$1" work="$2"
rm -rf "$work" && mkdir -p "$work" || exit 1
file="$work/directory.json"
cat >"$file" <<'JSON'
{"mappingList": {"records": [{"firstCode": "A3", "secondCode": "B7", "scopeCode": "SÜ"}]},
 "entryList": {"entries": [{"entryId": "E1", "entryName": "MÜLLER, JÖRG"}]}}
JSON
failures=0
for locale in C POSIX C.UTF-8 unset; do
  if [[ $locale == unset ]]; then
    run=(env -u LC_ALL -u LANG -u LC_CTYPE)
  else
    run=(env LC_ALL="$locale")
  fi
  answer=$("${run[@]}" DIRECTORY_CLIENT_DATA="$file" bash "$query" findFirstCode 'SÜ' B7 2>&1)
  [[ "$answer" == '"A3      "' ]] || { echo "FAILED: $locale: findFirstCode SÜ B7 answered $answer"; failures=$((failures + 1)); }
  answer=$("${run[@]}" DIRECTORY_CLIENT_DATA="$file" bash "$query" resolveEntry 'MÜLLER' E1 2>&1)
  [[ "$answer" == '["MÜLLER, JÖRG       ", "E1      "]' ]] ||
    { echo "FAILED: $locale: resolveEntry MÜLLER E1 answered $answer"; failures=$((failures + 1)); }
done
# Without a build beside it, the command says which one to make.
mkdir -p "$work/unbuilt/tools" && cp "$query" "$(dirname "$query")/env.sh" "$work/unbuilt/tools/"
answer=$(bash "$work/unbuilt/tools/dirbridge-query" findFirstCode S1 B7 2>&1)
status=$?
[[ $status -eq 1 && "$answer" == "dirbridge-query: no Linux build in build/linux; make one with tools/build linux" ]] ||
  { echo "FAILED: without a build: status $status, $answer"; failures=$((failures + 1)); }
# Help on standard output; mistakes and faults in one line on standard error
# with the exit status the usage names; output that cannot be written (a full
# disk, a closed standard output) is a fault too.
jar="$(dirname "$query")/../build/linux/lib/dirbridge.jar"
expect() {  # expect STATUS STDOUT_START STDERR COMMAND... (STDOUT_START "-": not looked at)
  local status="$1" out_start="$2" err="$3"
  shift 3
  local out_file="$work/out" err_file="$work/err" got
  "$@" >"$out_file" 2>"$err_file"
  got=$?
  if [[ $got -ne $status || "$(cat "$err_file")" != "$err" ]] ||
     [[ "$out_start" != "-" && "$(head -c ${#out_start} "$out_file")" != "$out_start" ]]; then
    echo "FAILED: $*: status $got, stdout $(head -c 80 "$out_file"), stderr $(cat "$err_file")"
    failures=$((failures + 1))
  fi
}
closed() { "$@" >&-; }
full() { "$@" >/dev/full; }
export DIRECTORY_CLIENT_DATA="$file"
expect 0 "usage: dirbridge-query METHOD ARGUMENT..." "" bash "$query" --help
expect 0 "usage: dirbridge-query METHOD ARGUMENT..." "" bash "$query" -h
expect 0 "usage: dirbridge-query METHOD ARGUMENT..." "" java -jar "$jar" --help
expect 2 "" 'dirbridge-query: "findFirstcode" is no method of dirbridge-query; did you mean findFirstCode?' \
  bash "$query" findFirstcode S1 B7
expect 2 "" "dirbridge-query: resolveEntry takes 2 arguments, NAME ID, not 1" bash "$query" resolveEntry NOBODY
expect 1 - "dirbridge-query: cannot write to standard output: No space left on device" full bash "$query" findFirstCode 'SÜ' B7
expect 1 - "dirbridge-query: cannot write to standard output: No space left on device" full bash "$query" --version
expect 1 - "dirbridge-query: cannot write to standard output: No space left on device" full bash "$query" --help
expect 1 - "dirbridge-query: cannot write to standard output: Bad file descriptor" closed bash "$query" findFirstCode 'SÜ' B7
expect 1 - "dirbridge-query: cannot write to standard output: Bad file descriptor" closed bash "$query" --version
expect 1 "" "dirbridge-query: $work, which -Ddirbridge.library names, is a folder; the property names the library's file, such as $work/libdirbridge.so" \
  java -Ddirbridge.library="$work" -jar "$jar" findFirstCode S1 B7
((failures)) && exit 1
echo "every locale reads the arguments as UTF-8; without a build the command says which to make;" \
  "help, mistakes and unwritable output answer as the usage says"
