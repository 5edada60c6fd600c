#!/usr/bin/env bash
# Builds the Debian package with scripts/package into a scratch folder, unpacks
# it with dpkg-deb -x and checks what a user gets from it: the files, the
# dependencies, one version and one licence throughout, and the shipped
# examples at work with the unpacked kelmo.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmo-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

failures=0
fail() {
  echo "package test: $*" >&2
  failures=$((failures + 1))
}

if ! scripts/package --out "$work/dist" 2>"$work/package.log"; then
  cat "$work/package.log" >&2
  echo "package test: scripts/package failed" >&2
  exit 1
fi

version=$(sed -n 's/^project(kelmo VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
deb=$work/dist/kelmo_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  ls -l "$work/dist" >&2
  echo "package test: no $(basename "$deb")" >&2
  exit 1
fi
pkg=$work/root
dpkg-deb -x "$deb" "$pkg"
kelmo=$pkg/usr/bin/kelmo
doc=$pkg/usr/share/doc/kelmo

# ---------------------------------------------------------------- the files

# Exactly these, so that a file dropped from the package or one that comes
# along unasked (an install rule, a build leftover) both show.
expected="usr/bin/kelmo
usr/share/doc/kelmo/README.md.gz
usr/share/doc/kelmo/changelog.gz
usr/share/doc/kelmo/copyright
usr/share/doc/kelmo/examples/kelmo.cfg
usr/share/doc/kelmo/examples/readers.txt
usr/share/doc/kelmo/examples/tagfile.txt
usr/share/man/man1/kelmo.1.gz"
actual=$(cd "$pkg" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  fail "the package's files differ from the expected list (< expected, > packaged):"
  diff <(echo "$expected") <(echo "$actual") >&2 || true
fi
[ -x "$kelmo" ] || fail "usr/bin/kelmo is not executable"

# ---------------------------------------------------------------- dependencies

# Every shared library kelmo loads comes from a package that Depends names.
depends=$(dpkg-deb -f "$deb" Depends)
while read -r lib path; do
  owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")" 2>/dev/null) ||
    { fail "no installed package holds $path ($lib)"; continue; }
  owner=${owner%%: *}
  owner=${owner%%:*}
  grep -Eq "(^|, )$owner( |,|$)" <<<"$depends" || fail "Depends ($depends) lacks $owner, which holds $lib"
done < <(ldd "$kelmo" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')

# ---------------------------------------------------------------- one version, one licence

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "control Version is not $version"
first=$(zcat "$doc/changelog.gz" | head -n 1)
[ "$first" = "kelmo ($version) unstable; urgency=medium" ] || fail "changelog starts with '$first'"
version_text=$("$kelmo" --version) || fail "kelmo --version exited with $?"
[ "$(sed -n 1p <<<"$version_text")" = "kelmo $version" ] || fail "kelmo --version does not say $version"
zcat "$pkg/usr/share/man/man1/kelmo.1.gz" | head -n 1 | grep -qF "\"kelmo $version\"" ||
  fail "the man page's title line does not carry $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$doc/copyright" ||
  fail "copyright is not in the machine-readable format"
grep -q '^License: Expat$' "$doc/copyright" || fail "copyright does not name the MIT (Expat) licence"
licence_line=$(sed -n 2p <<<"$version_text")
[[ $licence_line == *"MIT License"* ]] || fail "kelmo --version's licence line '$licence_line' does not name the MIT License"

# ---------------------------------------------------------------- the examples

# The reader lines shipped are those of the README's table, no more, no less.
readme_lines=$(awk '
  /^## Using kelmo with your mail or news reader/ { on = 1; next }
  /^## / { on = 0 }
  on && /^\|/ {
    split($0, cell, "|")
    if (cell[3] ~ /`/) { line = cell[3]; sub(/^[^`]*`/, "", line); sub(/`[^`]*$/, "", line); print line }
  }' README.md | LC_ALL=C sort)
example_lines=$(grep -v -e '^#' -e '^$' "$doc/examples/readers.txt" | LC_ALL=C sort)
if [ -z "$readme_lines" ]; then
  fail "no reader lines in the README's section \"Using kelmo with your mail or news reader\""
elif [ "$readme_lines" != "$example_lines" ]; then
  fail "examples/readers.txt and the README's reader lines differ (< README, > example):"
  diff <(echo "$readme_lines") <(echo "$example_lines") >&2 || true
fi

# As the examples say: kelmo.cfg and tagfile.txt copied to ~/.config/kelmo/,
# with Shuffle = yes added and the tagfile also as a shuffle file there. The
# unpacked kelmo, run in the reader's folder, tags the message silently with a
# line of that tagfile.
home=$work/home
config=$home/.config/kelmo
mkdir -p "$config" "$work/reader"
cp "$doc/examples/kelmo.cfg" "$doc/examples/tagfile.txt" "$config/"
cp "$doc/examples/tagfile.txt" "$config/sayings.tag"
printf 'Shuffle = yes\r\n' >>"$config/kelmo.cfg"
printf 'Hello,\r\nsee you on Friday.\r\n' >"$work/message"
message=$work/reader/neomutt-host-1000-1
cp "$work/message" "$message"
status=0
(cd "$work/reader" && env -u XDG_CONFIG_HOME HOME="$home" timeout 10 "$kelmo" --tag "$message" \
  </dev/null >"$work/pick.out" 2>&1) || status=$?
if [ $status -ne 0 ]; then
  fail "the silent pick exited with $status: $(cat "$work/pick.out")"
else
  size=$(stat -c %s "$work/message")
  cmp -s -n "$size" "$work/message" "$message" || fail "the silent pick changed the message's text"
  last=$(tail -c +$((size + 1)) "$message")
  tagline=${last#'... *'}
  tagline=${tagline%'*'}
  if [[ $last != '... *'*'*' ]] || ! grep -qxF "$tagline"$'\r' "$config/sayings.tag"; then
    fail "the silent pick appended '$last', not a tagline line of the example tagfile"
  fi
fi

if [ $failures -ne 0 ]; then
  echo "package test: $failures check(s) failed" >&2
  exit 1
fi
echo "package test: $(basename "$deb") passed"
