#!/usr/bin/env bash
# The fresh-machine check takes its Debian mirror only from the machine's own apt sources (both
# formats of apt) and stops with a clear message when there is none.
# bash fresh_machine_sources.sh <checkout>
set -u
script=$1/scripts/check-fresh-machine.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# expect_sources <case> <apt folder> <expected output of --show-sources>
expect_sources() {
  local got
  got=$(ZOLMAR_APT_ETC=$2 bash "$script" --show-sources 2>&1)
  if [ "$got" != "$3" ]; then
    printf 'FAIL %s:\n  expected: %s\n  got:      %s\n' "$1" "$3" "$got"
    failures=$((failures + 1))
  fi
}

# One-line format: comments, source lines, other suites and components, options in brackets.
a=$tmp/oneline; mkdir -p "$a/sources.list.d"
cat >"$a/sources.list" <<'LIST'
# deb http://commented.example/debian bookworm main
deb-src http://source.example/debian bookworm main
deb http://other.example/debian bookworm contrib
deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] http://mirror.example/debian bookworm main contrib # near
deb http://mirror.example/debian bookworm-updates main
LIST
cat >"$a/sources.list.d/security.list" <<'LIST'
deb [ arch=amd64 ] http://security.example/debian-security bookworm-security main
LIST
printf 'deb http://ignored.example/debian bookworm main\n' >"$a/sources.list.d/old.list.disabled"
expect_sources "one-line format" "$a" $'mirror: http://mirror.example/debian\nsecurity: http://security.example/debian-security'

# deb822: a disabled paragraph, comments inside a paragraph, several URIs and suites, fields
# continued on the next line, field names in any case.
b=$tmp/deb822; mkdir -p "$b/sources.list.d"
cat >"$b/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src deb
# http://comment.example/debian
URIs: http://first.example/debian
 http://second.example/debian
suites: bookworm-updates bookworm
Components: contrib
 main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
SOURCES
expect_sources "deb822 format" "$b" $'mirror: http://first.example/debian\nsecurity: http://security.example/debian-security'

# No bookworm source with "main": none is made up, and the check stops with a clear message.
# (Only --show-sources is run here: a real run as root would fetch a whole system.)
c=$tmp/none; mkdir -p "$c/sources.list.d"
printf 'deb http://trixie.example/debian trixie main\ndeb http://contrib.example/debian bookworm contrib\n' >"$c/sources.list"
printf 'Types: deb\nURIs: http://off.example/debian\nSuites: bookworm\nComponents: main\nEnabled: no\n' >"$c/sources.list.d/off.sources"
out=$(ZOLMAR_APT_ETC=$c bash "$script" --show-sources 2>&1)
rc=$?
if [ "$rc" -ne 2 ] || [[ "$out" != "No Debian 12 source in this machine's apt sources"* ]]; then
  printf 'FAIL no bookworm source: exit %s, output: %s\n' "$rc" "$out"
  failures=$((failures + 1))
fi

# A mirror without a security source: the mirror alone.
d=$tmp/nosecurity; mkdir -p "$d"
printf 'deb http://mirror.example/debian bookworm main\n' >"$d/sources.list"
expect_sources "no security source" "$d" $'mirror: http://mirror.example/debian\nsecurity: (none)'

[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
