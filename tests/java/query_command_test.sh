#!/usr/bin/env bash
# tools/dirbridge-query as a user runs it: arguments are read as UTF-8
# whatever the locale, the C and POSIX ones included; without a build it
# names the command that makes one.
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
((failures)) && exit 1
echo "every locale reads the arguments as UTF-8; without a build the command says which to make"
