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
#   --mirror URL    Debian mirror (default: the machine's own apt sources, else deb.debian.org)
# Exits with the exit status of .ci/run inside the system.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
workdir=/var/tmp/zolmar-fresh
rev=HEAD
new_base=0
keep=0
cpus=""
mirror=""
while [ $# -gt 0 ]; do
  case "$1" in
    --workdir) workdir=$2; shift 2 ;;
    --new-base) new_base=1; shift ;;
    --cpus) cpus=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --mirror) mirror=$2; shift 2 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) rev=$1; shift ;;
  esac
done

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

# The Debian sources this machine uses for bookworm ("URI SUITE" lines), so the system is fetched
# from where this machine may fetch.
host_sources() {
  # shellcheck disable=SC2016  # apt expands the $(...) fields itself
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null \
    | awk '$2 ~ /^bookworm(-updates|-security)?$/ && $3 == "main" { print $1, $2 }' | sort -u
}
if [ -z "$mirror" ]; then
  mirror=$(host_sources | awk '$2 == "bookworm" { print $1; exit }')
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian/
fi
security=$(host_sources | awk '$2 == "bookworm-security" { print $1; exit }')
[ -n "$security" ] || security=http://deb.debian.org/debian-security/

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
  cat >"$fresh/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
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
