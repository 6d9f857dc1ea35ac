#!/usr/bin/env bash
# Runs `.ci/run` as a new user would: inside a minimal Debian 12 system (debootstrap minbase,
# nothing else installed) that holds a clean copy of one commit of this repository.
# It downloads a whole system, so it is a check to run by hand, never part of .ci/run.
#
# Usage (as root):  bash scripts/check-fresh-machine.sh [options] [COMMIT]
#   COMMIT          what to copy in (default HEAD); only committed files go in, no build folders
#   --workdir DIR   working folder (default /var/tmp/zolmar-fresh); it keeps the pristine base
#                   system as base-bookworm.tar, and the throw-away system of the run in root/
#   --new-base      bootstrap the base system again even if base-bookworm.tar is there
#   --cpus N        run on N processors only (nproc inside then tells N; default: all)
#   --keep          leave root/ in place after the run, to look into it
#   --show-sources  print the Debian mirror and the security source that a new base system
#                   would come from, and stop (needs no root; exit 2 when there is no mirror)
# The base system comes from this machine's own apt sources (/etc/apt/sources.list,
# /etc/apt/sources.list.d/*.list and the deb822 files /etc/apt/sources.list.d/*.sources): the first
# enabled "deb" source of bookworm with "main", and bookworm-security where the machine has it.
# Without a bookworm source the script stops and says so.
# Exits with the exit status of .ci/run inside the system.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
workdir=/var/tmp/zolmar-fresh
rev=HEAD
new_base=0
keep=0
cpus=""
show_sources=0
# The apt configuration folder whose sources are read (tests point it at sample files).
apt_etc=${ZOLMAR_APT_ETC:-/etc/apt}
while [ $# -gt 0 ]; do
  case "$1" in
    --workdir) workdir=$2; shift 2 ;;
    --new-base) new_base=1; shift ;;
    --cpus) cpus=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --show-sources) show_sources=1; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) rev=$1; shift ;;
  esac
done

# The Debian sources of this machine ("URI SUITE" lines of the enabled "deb" sources with the
# component "main"), so the system is fetched from where this machine may fetch. Both formats of
# apt: one-line ("deb [options] URI SUITE COMPONENTS...") and deb822 paragraphs.
host_sources() {
  local f
  for f in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '{ sub(/#.*/, "") }
         $1 == "deb" {
           line = $0
           sub(/^[ \t]*deb[ \t]+/, "", line)
           if (line ~ /^\[/) sub(/^\[[^]]*\][ \t]*/, "", line)
           n = split(line, w, /[ \t]+/)
           for (i = 3; i <= n; i++) if (w[i] == "main") { print w[1], w[2]; break }
         }' "$f"
  done
  for f in "$apt_etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(   i, j, nu, ns, u, s) {
           if ((" " types " ") ~ / deb / && enabled != "no" && (" " comps " ") ~ / main /) {
             nu = split(uris, u, / +/); ns = split(suites, s, / +/)
             for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) if (u[i] != "" && s[j] != "") print u[i], s[j]
           }
           types = uris = suites = comps = key = ""; enabled = "yes"
         }
         function add(v) {
           gsub(/[ \t]+/, " ", v)
           if (key == "types") types = types " " v
           else if (key == "uris") uris = uris " " v
           else if (key == "suites") suites = suites " " v
           else if (key == "components") comps = comps " " v
           else if (key == "enabled") { gsub(/ /, "", v); enabled = tolower(v) }
         }
         BEGIN { enabled = "yes" }
         /^#/ { next }
         /^[ \t]*$/ { flush(); next }
         /^[ \t]/ { add($0); next }
         { c = index($0, ":"); key = tolower(substr($0, 1, c - 1)); add(substr($0, c + 1)) }
         END { flush() }' "$f"
  done
}
mirror=$(host_sources | awk '$2 == "bookworm" { print $1; exit }')
security=$(host_sources | awk '$2 == "bookworm-security" { print $1; exit }')
no_mirror() {
  echo "No Debian 12 source in this machine's apt sources ($apt_etc/sources.list," \
       "$apt_etc/sources.list.d/*.list, $apt_etc/sources.list.d/*.sources): an enabled \"deb\"" \
       "source of bookworm with \"main\" is needed to fetch the base system. Add your mirror" \
       "there (for example the line \"deb <mirror URL> bookworm main\") and run again." >&2
  exit 2
}
if [ "$show_sources" -eq 1 ]; then
  [ -n "$mirror" ] || no_mirror
  echo "mirror: $mirror"
  echo "security: ${security:-(none)}"
  exit 0
fi
# A new base system needs a mirror: without one, stop before anything else is done.
if [ -z "$mirror" ] && { [ "$new_base" -eq 1 ] || [ ! -s "$workdir/base-bookworm.tar" ]; }; then
  no_mirror
fi

[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap, mount and chroot need it)" >&2; exit 2; }
commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}") || { echo "no such commit: $rev" >&2; exit 2; }
mkdir -p "$workdir"
workdir=$(cd "$workdir" && pwd -P)
case "$workdir/" in
  "$repo"/*) echo "the working folder must lie outside the repository: $workdir" >&2; exit 2 ;;
esac
# One run at a time in a working folder (taken before the trap below, which would undo another
# run's mounts).
exec 9>"$workdir/lock"
flock -n 9 || { echo "another check runs in $workdir" >&2; exit 2; }
base_tar=$workdir/base-bookworm.tar
root=$workdir/root

# Mount points below the system, deepest last.
mounts=(proc dev dev/pts dev/shm)

mounted_below() {  # prints the mount points that lie in or below $1
  awk -v p="$1" '{ gsub(/\\040/, " ", $2) } $2 == p || index($2, p "/") == 1 { print $2 }' /proc/self/mounts
}

stop_leftovers() {  # ends processes that still run inside the system (started by this run)
  local sig proc
  for sig in TERM KILL; do
    for proc in /proc/[0-9]*; do
      if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
        kill -"$sig" "${proc#/proc/}" 2>/dev/null || true
      fi
    done
    [ "$sig" = KILL ] || sleep 1
  done
}

unmount_all() {
  local i m
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=$root/${mounts[i]}
    if mounted_below "$m" | grep -qx "$m"; then
      umount "$m" 2>/dev/null || umount -l "$m" || true
    fi
  done
}

remove_root() {
  [ -e "$root" ] || return 0
  if [ -n "$(mounted_below "$root")" ]; then
    echo "still mounted below $root, not removing it:" >&2
    mounted_below "$root" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

# shellcheck disable=SC2317  # called by the trap
cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -d "$root" ]; then
    stop_leftovers
    unmount_all
    [ "$keep" -eq 1 ] || remove_root || true
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A leftover of an interrupted run.
if [ -d "$root" ]; then
  stop_leftovers
  unmount_all
  remove_root
fi

if [ "$new_base" -eq 1 ] || [ ! -s "$base_tar" ]; then
  if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
  fi
  fresh=$workdir/base.new
  rm -rf --one-file-system "$fresh"
  echo "== debootstrap --variant=minbase bookworm from $mirror"
  debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$workdir/debootstrap.log" 2>&1 \
    || { tail -n 30 "$workdir/debootstrap.log" >&2; echo "debootstrap failed, see $workdir/debootstrap.log" >&2; exit 1; }
  # The sources of an installed Debian 12: the release, its updates and the security updates.
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    if [ -n "$security" ]; then
      echo "deb $security bookworm-security main"
    fi
  } >"$fresh/etc/apt/sources.list"
  [ -n "$security" ] || echo "== note: this machine has no bookworm-security source; the system gets none"
  tar --numeric-owner -C "$fresh" -cf "$base_tar.new" .
  mv "$base_tar.new" "$base_tar"
  rm -rf --one-file-system "$fresh"
fi

echo "== system from $base_tar"
mkdir -p "$root"
tar --numeric-owner -C "$root" -xpf "$base_tar"
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== repository at $commit"
mkdir -p "$root/root/zolmar"
git -C "$repo" archive --format=tar "$commit" | tar -C "$root/root/zolmar" -xf -

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"

# A clean environment as CI's: no variables of this shell, only CI=true, and the language setting
# of this machine (C.UTF-8 is in every Debian 12; without LANG the C locale applies).
run=(chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb CI=true ${LANG:+LANG=$LANG}
     PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
     bash -c 'cd /root/zolmar && bash .ci/run')
[ -z "$cpus" ] || run=(taskset -c "0-$((cpus - 1))" "${run[@]}")

echo "== bash .ci/run (CI=true) inside the system"
start=$(date +%s)
# In the background, so that a signal to this script is handled at once (the trap then ends what
# still runs inside and unmounts), not only when .ci/run is done.
set +e
"${run[@]}" </dev/null &
wait $!
rc=$?
set -e
secs=$(( $(date +%s) - start ))
echo "== .ci/run inside a minimal Debian 12 exited with $rc after $((secs / 60)) min $((secs % 60)) s (commit ${commit:0:12})"
exit "$rc"
