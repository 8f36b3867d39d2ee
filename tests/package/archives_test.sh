#!/usr/bin/env bash
# The release archives as a user meets them: each unpacked into an empty
# folder and run from there. Linux: every run path stays inside the package,
# the query command through java -jar in the 64-bit VM (and its one-line
# reasons when the library does not load, a 32-bit VM's among them when
# one is installed), the tools. Windows, under wine in a running session: the
# version resources, the tools and check-deployment.cmd.
# Usage: archives_test.sh DIST_DIR VERSION WORK_DIR VERSION_INFO_EXE CDECL_CLIENT_DLL
set -uo pipefail
dist="$(realpath "$1")" version="$2" work="$3" version_info="$(realpath "$4")" cdecl_client="$(realpath "$5")"
java32=/usr/lib/jvm/java-17-openjdk-i386/bin/java
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
work="$PWD"
failures=0
unset DIRECTORY_CLIENT_DATA LD_LIBRARY_PATH JAVA

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run NAME COMMAND...: leaves $status, out.NAME and err.NAME (without CRs) in $work.
run() {
  local name="$1"
  shift
  "$@" >"$work/out.$name" 2>"$work/err.$name"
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
  mkdir "$work/$2" && (cd "$work/$2" && cmake -E tar xf "$dist/$1") || fail "$1 does not unpack"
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
[[ "$(cd "$dist" && ls | sort | tr '\n' ' ')" == "SHA256SUMS $linux $windows " ]] ||
  fail "dist holds $(ls "$dist" | tr '\n' ' '), not SHA256SUMS $linux $windows"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"

# What both archives hold alike: the jar with its manifest, the Maven files, the Javadoc.
common_files=(README.txt lib/dirbridge.jar standin/sample-directory.json javadoc/index.html
  javadoc/org/dirbridge/DirectoryBridge.html maven/pom.xml "maven/dirbridge-$version.jar"
  "maven/dirbridge-$version-sources.jar" "maven/dirbridge-$version-javadoc.jar")
check_common() {
  expect_files "${common_files[@]}"
  cmp -s lib/dirbridge.jar "maven/dirbridge-$version.jar" || fail "maven's jar is not lib/dirbridge.jar"
  local jar="$PWD/lib/dirbridge.jar" line
  mkdir -p "$work/manifest" && (cd "$work/manifest" && cmake -E tar xf "$jar" META-INF/MANIFEST.MF)
  for line in "Implementation-Title: dirbridge" "Implementation-Version: $version" \
    "Automatic-Module-Name: org.dirbridge" "Main-Class: org.dirbridge.DirectoryQuery"; do
    tr -d '\r' <"$work/manifest/META-INF/MANIFEST.MF" | grep -qxF "$line" || fail "no '$line' in the jar's manifest"
  done
  rm -rf "$work/manifest"
  for line in "<groupId>org.dirbridge</groupId>" "<artifactId>dirbridge</artifactId>" "<version>$version</version>"; do
    grep -qF "$line" maven/pom.xml || fail "no $line in maven/pom.xml"
  done
  grep -qF "mvn install:install-file -Dfile=maven" README.txt || fail "README.txt gives no mvn install:install-file"
}

# --- Linux
unpack "$linux" linux
cd "$work/linux/dirbridge-$version" || exit 1
expect_files lib/libdirbridge.so bin/dirclient-check bin/dirclient-dump standin/libDirectoryClient.so
check_common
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
expect_only_line query-version out "dirbridge-query (dirbridge) $version"

# Before the client is in place: one line saying why, exit 1.
run not-found java -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status not-found 1
grep -qx "dirbridge-query: libdirbridge.so is in none of the folders of java.library.path (.*); name its folder with -Djava.library.path" \
  "$work/err.not-found" && [[ $(wc -l <"$work/err.not-found") -eq 1 ]] || fail "not-found: $(cat "$work/err.not-found")"
run no-client java -Djava.library.path=lib -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status no-client 1
expect_only_line no-client err "dirbridge-query: $PWD/lib/libdirbridge.so needs libDirectoryClient.so, which is neither beside it, nor named by -Ddirbridge.client, nor on the system's library search path; put it beside $PWD/lib/libdirbridge.so or name it with -Ddirbridge.client"
run tool-no-client bin/dirclient-check
[[ $status -ne 0 ]] || fail "dirclient-check ran without a client: the stand-in was found where it was not put"

# The stand-in where README.txt puts it, beside libdirbridge.so.
cp standin/libDirectoryClient.so lib/
# The tools link the client: they start only once it is in place.
run check-version bin/dirclient-check --version
expect_only_line check-version out "dirclient-check (dirbridge) $version"
run dump-version bin/dirclient-dump --version
expect_only_line dump-version out "dirclient-dump (dirbridge) $version"
export DIRECTORY_CLIENT_DATA="$top/standin/sample-directory.json"
run query java -Djava.library.path=lib -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status query 0
expect_only_line query out '"A3      "'
run resolve java -Djava.library.path=lib -jar lib/dirbridge.jar resolveEntry SMITH E0000001
expect_only_line resolve out '["SMITH, JOHN          ", "E0000001"]'
run check bin/dirclient-check
expect_status check 0
expect_line check out "all 11 assumptions hold"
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
unset DIRECTORY_CLIENT_DATA

# --- Windows, under wine
unpack "$windows" windows
cd "$work/windows/dirbridge-$version" || exit 1
expect_files bin/dirbridge.dll bin/dirclient-check.exe bin/dirclient-dump.exe standin/DirectoryClient.dll \
  check-deployment.cmd
check_common
[[ $(grep -c $'\r$' check-deployment.cmd) -eq $(wc -l <check-deployment.cmd) ]] ||
  fail "check-deployment.cmd has lines that do not end in CR LF"

run resources wine "$version_info" "$version" bin/dirbridge.dll bin/dirclient-check.exe bin/dirclient-dump.exe \
  standin/DirectoryClient.dll
expect_status resources 0
expect_line resources out "all 4 binaries carry version $version"
# The packaged DLL read as a 64-bit VM on Windows reads it before it tries the load.
run pe-word-size java -Ddirbridge.library="$PWD/bin/dirbridge.dll" -jar lib/dirbridge.jar findFirstCode S1 B7
expect_status pe-word-size 1
expect_only_line pe-word-size err "dirbridge-query: $PWD/bin/dirbridge.dll is a 32-bit library and this Java VM is 64-bit; run it in a 32-bit Java VM"
here="$(winepath -w "$PWD")"
run deploy-no-client wine cmd /c check-deployment.cmd
expect_status deploy-no-client 1
expect_line deploy-no-client out "FAILS  DirectoryClient.dll was not found: put it in ${here}\\bin, beside dirbridge.dll, or in a folder on PATH"

# The stand-in where README.txt puts it, beside dirbridge.dll; first without its directory file.
cp standin/DirectoryClient.dll bin/
run win-check-version wine bin/dirclient-check.exe --version
expect_only_line win-check-version out "dirclient-check (dirbridge) $version"
run win-dump-version wine bin/dirclient-dump.exe --version
expect_only_line win-dump-version out "dirclient-dump (dirbridge) $version"
run deploy-client-fails wine cmd /c check-deployment.cmd
expect_status deploy-client-fails 1
expect_line deploy-client-fails out "11 of 11 assumptions fail"
expect_line deploy-client-fails out "FAILS  DirectoryClient.dll does not fit this dirbridge.dll or does not behave as it relies on: see the lines above"

# A client DLL of another calling convention: refused before any VM loads the library.
cp "$cdecl_client" bin/DirectoryClient.dll
run deploy-cdecl-client wine cmd /c check-deployment.cmd
expect_status deploy-cdecl-client 1
expect_line deploy-cdecl-client out "DOES NOT FIT: this build's dirbridge.dll calls __stdcall where DirectoryClient.dll is __cdecl"
expect_line deploy-cdecl-client out "FAILS  DirectoryClient.dll does not fit this dirbridge.dll or does not behave as it relies on: see the lines above"
cp standin/DirectoryClient.dll bin/

export DIRECTORY_CLIENT_DATA="$PWD/standin/sample-directory.json"
run deploy-no-java wine cmd /c check-deployment.cmd
expect_status deploy-no-java 1
expect_line deploy-no-java out "all 11 assumptions hold"
expect_line deploy-no-java out "FAILS  no java on PATH: put the bin folder of a 32-bit Java VM, Java 8 or later, first on PATH, or set JAVA to its java.exe"

# Past wine's reach, a stand-in VM that JAVA names: it reports the word size
# that FAKE_BITS gives, prints how it was called and exits with FAKE_STATUS.
printf '%s\r\n' '@echo off' \
  'if "%1"=="-XshowSettings:properties" echo     sun.arch.data.model = %FAKE_BITS%' \
  'if "%1"=="-XshowSettings:properties" exit /b 0' \
  'echo VM called with %*' \
  'exit /b %FAKE_STATUS%' >"$work/fake-java.cmd"
export JAVA
JAVA="$(winepath -w "$work/fake-java.cmd")"
FAKE_BITS=64 FAKE_STATUS=0 run deploy-64-bit wine cmd /c check-deployment.cmd
expect_status deploy-64-bit 1
expect_line deploy-64-bit out "FAILS  $JAVA is a 64-bit Java VM, which cannot load the 32-bit dirbridge.dll: put a 32-bit Java VM, Java 8 or later, first on PATH, or set JAVA to its java.exe"
FAKE_BITS=32 FAKE_STATUS=1 run deploy-query-fails wine cmd /c check-deployment.cmd
expect_status deploy-query-fails 1
expect_line deploy-query-fails out "FAILS  the query did not run in $JAVA: see the line above"
FAKE_BITS=32 FAKE_STATUS=0 run deploy-works wine cmd /c check-deployment.cmd resolveEntry SMITH E0000001
expect_status deploy-works 0
expect_line deploy-works out "VM called with -jar \"${here}\\lib\\dirbridge.jar\" resolveEntry SMITH E0000001"
expect_line deploy-works out "holds  dirbridge $version loads in $JAVA and answers"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "both archives work from an empty folder"
