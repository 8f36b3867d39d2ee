#!/usr/bin/env bash
# The Javadoc's HTML holds text only: no NUL or other control character, as a
# \u escape in a source comment would put there (javac reads the escapes
# before the comments, and the Javadoc tool then writes the character).
# Usage: javadoc_text_test.sh JAVADOC_DIR
set -uo pipefail
dir="$1"
[[ -f "$dir/index.html" ]] || { echo "FAILED: no $dir/index.html"; exit 1; }
# Bytes of the C0 controls but tab, line feed and carriage return, DEL, and
# the UTF-8 form of the C1 controls (U+0080 to U+009F).
found=$(LC_ALL=C grep -rlaP --include='*.html' '[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]|\xC2[\x80-\x9F]' "$dir")
if [[ -n "$found" ]]; then
  echo "FAILED: control characters in: $found"
  exit 1
fi
echo "the Javadoc's $(find "$dir" -name '*.html' | wc -l) HTML files hold no control character"
