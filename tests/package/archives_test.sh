#!/usr/bin/env bash
# The release archives as a user meets them: each unpacked into an empty
# folder and run from there. Both: the licence in the archive and in every
# jar, one jar (its sources and Javadoc too) the same file in both, a
# manifest naming the version, the commit and the native access it needs,
# entries sorted with fixed owners. Linux: every run path stays inside the
# package, the query command through java -jar in the 64-bit VM (and its
# one-line reasons when the library does not load, a 32-bit VM's among them
# when one is installed; no warning on Java 24 and later), the tools, which
# start without the client. Windows, under wine in a running session: the
# version resources, the tools and check-deployment.cmd, also from folders
# whose names hold the characters cmd reads as commands.
# Usage: archives_test.sh DIST_DIR VERSION COMMIT WORK_DIR VERSION_INFO_EXE CDECL_CLIENT_DLL FAKE_JAVA_EXE
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dist="$(realpath "$1")" version="$2" commit="$3" work="$4" version_info="$(realpath "$5")"
cdecl_client="$(realpath "$6")" fake_java="$(realpath "$7")"
java32=/usr/lib/jvm/java-17-openjdk-i386/bin/java
java25=/usr/lib/jvm/temurin-25-jdk-amd64/bin/java
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
work="$PWD"
failures=0
unset DIRECTORY_CLIENT_DATA LD_LIBRARY_PATH JAVA WINEPATH

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run NAME COMMAND...: leaves $status, out.NAME and err.NAME (without CRs) in
# $work; run_in FOLDER NAME COMMAND... runs it from FOLDER.
run() { run_in "$PWD" "$@"; }
run_in() {
  local folder="$1" name="$2"
  shift 2
  (cd "$folder" && "$@") >"$work/out.$name" 2>"$work/err.$name"
  status=$?
  sed -i 's/\r$//' "$work/out.$name" "$work/err.$name"
}
expect_status() { [[ $status -eq $2 ]] || fail "$1: exit status $status, expected $2: $(cat "$work/err.$1")"; }
expect_line() { grep -qxF -- "$3" "$work/$2.$1" || fail "$1: no line '$3' in std$2: $(cat "$work/$2.$1")"; }
# expect_only_line NAME STREAM LINE: the stream holds that line and nothing else.
expect_only_line() {
  [[ "$(cat "$work/$2.$1")" == "$3" ]] || fail "$1: std$2 is not just '$3': $(cat "$work/$2.$1")"
}

# unpack ARCHIVE FOLDER: into an empty folder; the archive's one top folder is dirbridge-VERSION.
unpack() {
  if ! { mkdir "$work/$2" && (cd "$work/$2" && cmake -E tar xf "$dist/$1"); }; then fail "$1 does not unpack"; fi
  local top
  top="$(ls -A "$work/$2")"
  [[ "$top" == "dirbridge-$version" ]] || fail "$1: top folder '$top', expected dirbridge-$version"
}

expect_files() {
  local file
  for file in "$@"; do [[ -f "$file" ]] || fail "no $file in $(basename "$(dirname "$PWD")")"; done
}

linux="dirbridge-$version-linux-x86_64.tar.gz" windows="dirbridge-$version-windows-x86.zip"

# The three files, and their sums.
held="$(cd "$dist" && printf '%s ' *)"  # a glob's names come sorted
[[ "$held" == "SHA256SUMS $linux $windows " ]] || fail "dist holds $held, not SHA256SUMS $linux $windows"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"

# Entries in name order, folder by folder (each folder's entries right after
# it), the tar's owned by 0:0 with two modes, all of one time.
for archive in "$linux" "$windows"; do
  cmake -E tar tf "$dist/$archive" >"$work/entries.$archive" || fail "$archive does not list"
  tr '/' '\001' <"$work/entries.$archive" | LC_ALL=C sort -c 2>/dev/null || fail "$archive: the entries are not in name order"
  times="$(cmake -E tar tvf "$dist/$archive" | awk '{print $6, $7, $8}' | sort -u | wc -l)"
  [[ "$times" -eq 1 ]] || fail "$archive: its entries carry $times different times"
done
owners="$(tar --numeric-owner -tvzf "$dist/$linux" | awk '{print $2}' | sort -u)"
[[ "$owners" == "0/0" ]] || fail "$linux: entries owned by $owners, not 0/0 alone"
modes="$(tar -tvzf "$dist/$linux" | awk '{print $1}' | LC_ALL=C sort -u | tr '\n' ' ')"
[[ "$modes" == "-rw-r--r-- -rwxr-xr-x drwxr-xr-x " ]] || fail "$linux: modes $modes"

# The licence, byte for byte, as a jar entry: META-INF/LICENSE.
expect_jar_license() {
  rm -rf "$work/jar-entry" && mkdir "$work/jar-entry"
  (cd "$work/jar-entry" && cmake -E tar xf "$1" META-INF/LICENSE) 2>/dev/null
  cmp -s "$root/LICENSE" "$work/jar-entry/META-INF/LICENSE" || fail "$1 holds no META-INF/LICENSE that is the licence"
}

# What both archives hold alike: the jar with its manifest, the Maven files, the Javadoc.
common_files=(README.txt lib/dirbridge.jar standin/sample-directory.json javadoc/index.html
  javadoc/org/dirbridge/DirectoryBridge.html maven/pom.xml "maven/dirbridge-$version.jar"
  "maven/dirbridge-$version-sources.jar" "maven/dirbridge-$version-javadoc.jar")
check_common() {
  expect_files "${common_files[@]}"
  cmp -s lib/dirbridge.jar "maven/dirbridge-$version.jar" || fail "maven's jar is not lib/dirbridge.jar"
  local jar="$PWD/lib/dirbridge.jar" line
  mkdir -p "$work/manifest" && (cd "$work/manifest" && cmake -E tar xf "$jar" META-INF/MANIFEST.MF)
  for line in "Manifest-Version: 1.0" "Implementation-Title: dirbridge" "Implementation-Version: $version" \
    "Git-Commit: $commit" "Automatic-Module-Name: org.dirbridge" "Main-Class: org.dirbridge.DirectoryQuery" \
    "Enable-Native-Access: ALL-UNNAMED"; do
    tr -d '\r' <"$work/manifest/META-INF/MANIFEST.MF" | grep -qxF "$line" || fail "no '$line' in the jar's manifest"
  done
  rm -rf "$work/manifest"
  for jar in lib/dirbridge.jar "maven/dirbridge-$version-sources.jar" "maven/dirbridge-$version-javadoc.jar"; do
    expect_jar_license "$PWD/$jar"
  done
  for line in "<groupId>org.dirbridge</groupId>" "<artifactId>dirbridge</artifactId>" "<version>$version</version>" \
    "<name>Apache-2.0</name>" "<url>https://www.apache.org/licenses/LICENSE-2.0.txt</url>"; do
    grep -qF "$line" maven/pom.xml || fail "no $line in maven/pom.xml"
  done
  grep -qF "mvn install:install-file -Dfile=maven" README.txt || fail "README.txt gives no mvn install:install-file"
}

# --- Linux
unpack "$linux" linux
cd "$work/linux/dirbridge-$version" || exit 1
expect_files lib/libdirbridge.so bin/dirclient-check bin/dirclient-dump standin/libDirectoryClient.so LICENSE NOTICE
check_common
cmp -s LICENSE "$root/LICENSE" || fail "the Linux archive's LICENSE is not the licence"
cmp -s NOTICE "$root/NOTICE" || fail "the Linux archive's NOTICE is not the project's"
top="$PWD"

# Every run path is $ORIGIN or below it, inside the package, and none reaches the stand-in.
for binary in lib/*.so bin/* standin/*.so; do
  paths="$(readelf -d "$binary" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')"
  IFS=: read -ra entries <<<"$paths"
  for entry in "${entries[@]}"; do
    # shellcheck disable=SC2016  # $ORIGIN is the loader's, not the shell's
    if [[ "$entry" != '$ORIGIN' && "$entry" != '$ORIGIN/'* ]]; then
      fail "$binary: run path entry '$entry' is not relative to \$ORIGIN"
      continue
    fi
    resolved="$(realpath -m "$(dirname "$top/$binary")${entry#\$ORIGIN}")"
    [[ "$resolved" == "$top" || "$resolved" == "$top/"* ]] || fail "$binary: run path entry '$entry' leaves the package"
    [[ "$resolved" == "$top/standin"* ]] && fail "$binary: run path entry '$entry' reaches the stand-in"
  done
  echo "run path of $binary: ${paths:-none}"
done

run query-version java -jar lib/dirbridge.jar --version
expect_only_line query-version out "dirbridge-query (dirbridge) $version, commit $commit"

# Before the client is in place: one line saying why, exit 1.
run not-found java -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status not-found 1
if ! grep -q "^dirbridge-query: libdirbridge.so is in none of the folders of java.library.path (.*)" "$work/err.not-found" ||
  [[ $(wc -l <"$work/err.not-found") -ne 1 ]]; then
  fail "not-found: $(cat "$work/err.not-found")"
fi
run no-client java -Djava.library.path=lib -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status no-client 1
expect_only_line no-client err "dirbridge-query: $PWD/lib/libdirbridge.so needs libDirectoryClient.so, which is neither beside it, nor named by -Ddirbridge.client, nor on the system's library search path; put it beside $PWD/lib/libdirbridge.so or name it with -Ddirbridge.client"
# The tools load the client themselves: without it they answer --help and
# --version, and say that it was not found.
for tool in dirclient-check dirclient-dump; do
  run "$tool-version" "bin/$tool" --version
  expect_only_line "$tool-version" out "$tool (dirbridge) $version, commit $commit"
  run "$tool-help" "bin/$tool" --help
  expect_status "$tool-help" 0
  grep -q "^usage: $tool" "$work/out.$tool-help" || fail "$tool --help: $(cat "$work/out.$tool-help")"
done
not_found="NOT FOUND: libDirectoryClient.so is neither beside this program, nor in ../lib, nor on the library search path: put it in lib/, beside libdirbridge.so"
run tool-no-client bin/dirclient-check
expect_status tool-no-client 1
expect_only_line tool-no-client out "$not_found"
run dump-no-client bin/dirclient-dump
expect_status dump-no-client 1
expect_only_line dump-no-client err "dirclient-dump: $not_found; nothing written"

# The stand-in where README.txt puts it, beside libdirbridge.so: first without its directory file.
cp standin/libDirectoryClient.so lib/
run check-unset bin/dirclient-check
expect_status check-unset 3
[[ "$(tail -1 "$work/out.check-unset")" == "ANSWERS ERRORS: libDirectoryClient.so fits, but answers errors (returnCode 100): it may not be set up, or not connected to its directory; what it wrote is above" ]] ||
  fail "check-unset: $(cat "$work/out.check-unset")"
export DIRECTORY_CLIENT_DATA="$top/standin/sample-directory.json"
run query java -Djava.library.path=lib -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status query 0
expect_only_line query out '"A3      "'
run resolve java -Djava.library.path=lib -jar lib/dirbridge.jar resolveEntry SMITH E0000001
expect_only_line resolve out '["SMITH, JOHN          ", "E0000001"]'
run check bin/dirclient-check
expect_status check 0
expect_line check out "all 7 assumptions hold"
run dump bin/dirclient-dump
expect_status dump 0
expect_line dump out '  "currentId": "U0000001",'
if [[ -x "$java32" ]]; then
  run word-size "$java32" -Djava.library.path=lib -jar lib/dirbridge.jar findFirstCode S1 B7
  expect_status word-size 1
  expect_only_line word-size err "dirbridge-query: $PWD/lib/libdirbridge.so is a 64-bit library and this Java VM is 32-bit; run it in a 64-bit Java VM"
else
  echo "no 32-bit VM at $java32: the word size is not tried"
fi
# Java 24 and later: java -jar prints no warning of native access, the manifest allows it.
if [[ -x "$java25" ]]; then
  run java25 "$java25" -Djava.library.path=lib -jar lib/dirbridge.jar findFirstCode S1 B7
  expect_status java25 0
  expect_only_line java25 out '"A3      "'
  [[ -s "$work/err.java25" ]] && fail "java -jar in $("$java25" -version 2>&1 | head -1) warns: $(cat "$work/err.java25")"
else
  echo "no Java 25 at $java25: the native access warning is not tried"
fi
unset DIRECTORY_CLIENT_DATA

# --- Windows, under wine
unpack "$windows" windows
cd "$work/windows/dirbridge-$version" || exit 1
expect_files bin/dirbridge.dll bin/dirclient-check.exe bin/dirclient-dump.exe standin/DirectoryClient.dll \
  check-deployment.cmd LICENSE.txt NOTICE.txt
check_common
for text in check-deployment.cmd README.txt LICENSE.txt NOTICE.txt; do
  [[ $(grep -c $'\r$' "$text") -eq $(wc -l <"$text") ]] || fail "$text has lines that do not end in CR LF"
done
cmp -s <(tr -d '\r' <LICENSE.txt) "$root/LICENSE" || fail "the Windows archive's LICENSE.txt is not the licence"
cmp -s <(tr -d '\r' <NOTICE.txt) "$root/NOTICE" || fail "the Windows archive's NOTICE.txt is not the project's NOTICE"
# One jar, one sources jar, one Javadoc: the same files in both archives.
for part in lib/dirbridge.jar "maven/dirbridge-$version.jar" "maven/dirbridge-$version-sources.jar" \
  "maven/dirbridge-$version-javadoc.jar" maven/pom.xml; do
  cmp -s "$part" "$work/linux/dirbridge-$version/$part" || fail "$part differs between the two archives"
done
diff -r javadoc "$work/linux/dirbridge-$version/javadoc" >/dev/null || fail "javadoc/ differs between the two archives"

run resources wine "$version_info" "$version" bin/dirbridge.dll bin/dirclient-check.exe bin/dirclient-dump.exe \
  standin/DirectoryClient.dll
expect_status resources 0
expect_line resources out "all 4 binaries carry version $version"
# The packaged DLL read as a 64-bit VM on Windows reads it before it tries the load.
run pe-word-size java -Ddirbridge.library="$PWD/bin/dirbridge.dll" -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status pe-word-size 1
expect_only_line pe-word-size err "dirbridge-query: $PWD/bin/dirbridge.dll is a 32-bit library and this Java VM is 64-bit; run it in a 32-bit Java VM"
here="$(winepath -w "$PWD")"
run win-check-alone-version wine bin/dirclient-check.exe --version
expect_only_line win-check-alone-version out "dirclient-check (dirbridge) $version, commit $commit"
run win-dump-alone-version wine bin/dirclient-dump.exe --version
expect_only_line win-dump-alone-version out "dirclient-dump (dirbridge) $version, commit $commit"
run deploy-no-client wine cmd /c check-deployment.cmd
expect_status deploy-no-client 1
expect_line deploy-no-client out "NOT FOUND: DirectoryClient.dll is neither beside this program nor on the DLL search path: put it in bin\\, beside dirbridge.dll"
expect_line deploy-no-client out "FAILS  DirectoryClient.dll was not found: put it in \"${here}\\bin\", beside dirbridge.dll"

# The stand-in where README.txt puts it, beside dirbridge.dll; first without
# its directory file: it fits and answers errors, its own line and the hint
# come last, and nothing says it does not fit.
cp standin/DirectoryClient.dll bin/
run deploy-client-fails wine cmd /c check-deployment.cmd
expect_status deploy-client-fails 1
expect_line deploy-client-fails out "fits: this build's dirbridge.dll calls __stdcall and imports the names DirectoryClient.dll exports"
expect_line deploy-client-fails out "3 of 7 assumptions fail, 4 not tried"
[[ "$(tail -3 "$work/out.deploy-client-fails")" == "  DirectoryClient stand-in: DIRECTORY_CLIENT_DATA does not name a directory file
ANSWERS ERRORS: DirectoryClient.dll fits, but answers errors (returnCode 100): it may not be set up, or not connected to its directory; what it wrote is above
FAILS  DirectoryClient.dll fits this dirbridge.dll, but answers errors: it may not be set up, or not connected to its directory; its own lines are above" ]] ||
  fail "deploy-client-fails: the output does not end with the client's line and the hints: $(cat "$work/out.deploy-client-fails")"
grep -qi "not fit" "$work/out.deploy-client-fails" && fail "deploy-client-fails: a client that answers errors is said not to fit"

# A client DLL of another calling convention: refused before any VM loads the library.
cp "$cdecl_client" bin/DirectoryClient.dll
run deploy-cdecl-client wine cmd /c check-deployment.cmd
expect_status deploy-cdecl-client 1
expect_line deploy-cdecl-client out "DOES NOT FIT: this build's dirbridge.dll calls __stdcall where DirectoryClient.dll is __cdecl"
expect_line deploy-cdecl-client out "FAILS  DirectoryClient.dll does not load, or does not fit this dirbridge.dll: see the lines above"
cp standin/DirectoryClient.dll bin/

export DIRECTORY_CLIENT_DATA="$PWD/standin/sample-directory.json"
run deploy-no-java wine cmd /c check-deployment.cmd
expect_status deploy-no-java 1
expect_line deploy-no-java out "all 7 assumptions hold"
expect_line deploy-no-java out "FAILS  no java on PATH: put the bin folder of a 32-bit Java VM, Java 8 or later, first on PATH, or set JAVA to its java.exe"

# Past wine's reach, a stand-in java.exe: it reports the word size that
# FAKE_BITS gives, prints each argument it was called with and exits with
# FAKE_STATUS. Found on PATH, or named by JAVA.
fake_folder="$(winepath -w "$(dirname "$fake_java")")"
FAKE_BITS=32 FAKE_STATUS=0 WINEPATH="$fake_folder" run deploy-path-java wine cmd /c check-deployment.cmd
expect_status deploy-path-java 0
expect_line deploy-path-java out "holds  dirbridge $version loads in \"$fake_folder\\java.exe\" and answers"
export JAVA
JAVA="$(winepath -w "$fake_java")"
FAKE_BITS=64 FAKE_STATUS=0 run deploy-64-bit wine cmd /c check-deployment.cmd
expect_status deploy-64-bit 1
expect_line deploy-64-bit out "FAILS  \"$JAVA\" is a 64-bit Java VM, which cannot load the 32-bit dirbridge.dll: put a 32-bit Java VM, Java 8 or later, first on PATH, or set JAVA to its java.exe"
FAKE_BITS=32 FAKE_STATUS=1 run deploy-query-fails wine cmd /c check-deployment.cmd
expect_status deploy-query-fails 1
expect_line deploy-query-fails out "FAILS  the query did not run in \"$JAVA\": see the line above"

# deploy_in NAME FOLDER ARGUMENTS...: check-deployment.cmd, with the stand-in
# java.exe, from a copy of the package in FOLDER/dirbridge-VERSION; checks
# that every path it printed and passed is whole, and that no part of the
# folder's name ran as a command.
deploy_in() {
  local name="$1" folder="$2"
  shift 2
  local copy="$folder/dirbridge-$version"
  rm -rf "$folder" && mkdir -p "$folder" && cp -R "$work/windows/dirbridge-$version" "$copy"
  local path
  path="$(winepath -w "$copy")"
  DIRECTORY_CLIENT_DATA="$copy/standin/sample-directory.json" FAKE_BITS=32 FAKE_STATUS=0 \
    run_in "$copy" "$name" wine cmd /c check-deployment.cmd "$@"
  expect_status "$name" 0
  expect_line "$name" out "dirbridge $version in \"$path\\\""
  expect_line "$name" out "VM called with 6 arguments"
  expect_line "$name" out "VM argument 1: -Djava.library.path=$path\\bin"
  expect_line "$name" out "VM argument 2: -jar"
  expect_line "$name" out "VM argument 3: $path\\lib\\dirbridge.jar"
  expect_line "$name" out "VM argument 4: resolveEntry"
  expect_line "$name" out "holds  dirbridge $version loads in \"$JAVA\" and answers"
  grep -qx INJECTED "$work/out.$name" "$work/err.$name" && fail "$name: a part of the folder's name ran as a command"
  [[ -s "$work/err.$name" ]] && fail "$name: stderr: $(cat "$work/err.$name")"
  # And without the client: the advice names the folder whole.
  rm "$copy/bin/DirectoryClient.dll"
  run_in "$copy" "$name-no-client" wine cmd /c check-deployment.cmd
  expect_status "$name-no-client" 1
  expect_line "$name-no-client" out "FAILS  DirectoryClient.dll was not found: put it in \"$path\\bin\", beside dirbridge.dll"
  grep -qx INJECTED "$work/out.$name-no-client" "$work/err.$name-no-client" &&
    fail "$name-no-client: a part of the folder's name ran as a command"
}
# Folders whose names cmd would read as commands, escapes or expansions.
# (Not a percent sign: wine's cmd expands the percent signs in the value of
# %~dp0 again, which Windows' cmd does not; the script uses no CALL and no
# second expansion of any path, so Windows reads them as they are.)
deploy_in deploy-ampersand "$work/names/R&D" resolveEntry SMITH E0000001
deploy_in deploy-injection "$work/names/R&echo INJECTED&rem x" resolveEntry SMITH E0000001
deploy_in deploy-caret "$work/names/a^b^^c" resolveEntry SMITH E0000001
deploy_in deploy-exclamation "$work/names/wow! !HERE! x" resolveEntry SMITH E0000001
deploy_in deploy-x86 "$work/names/Program Files (x86)" resolveEntry SMITH E0000001
deploy_in deploy-mixed "$work/names/two  spaces & (paren) ^ ! x86)" resolveEntry SMITH E0000001

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "both archives work from an empty folder"
