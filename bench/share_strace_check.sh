#!/bin/bash
# Shows that the share benchmark's counting sees every file call: runs `share_bench --check` under strace
# and compares, operation by operation, the system calls strace sees on the data folder (a path below it,
# or a descriptor opened there) with the counts of the share library.
#
# Usage: bench/share_strace_check.sh [build/bench/share_bench] [invoices]
set -euo pipefail
bench=${1:-build/bench/share_bench}
n=${2:-200}
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 2; }
log=$(mktemp)
out=$(mktemp)
trap 'rm -f "$log" "$out"' EXIT
strace -f -qq -y -s 256 -o "$log" "$bench" --check "$n" > "$out"
share=$(awk '/^share /{print $2}' "$out")
share=${share%/}
grep '^said:' "$out" || true

awk -v share="$share" '
BEGIN { op = "" }
# The markers of the benchmark around each operation.
/access\("\/zolmar-share-mark\// {
    match($0, /zolmar-share-mark\/[a-z-]+/)
    m = substr($0, RSTART + 18, RLENGTH - 18)
    if (m ~ /-begin$/) { op = substr(m, 1, length(m) - 6); order[++ops] = op }
    else op = ""
    next
}
op != "" {
    line = $0
    sub(/^[0-9]+ +/, "", line)
    if (line ~ /^<\.\.\. /) next                       # the second half of an interrupted call
    if (line ~ /^(write|writev)\((1|2)</) next        # the benchmark'"'"'s own output
    name = line; sub(/\(.*/, "", name)
    args = line; sub(/ = [^=]*$/, "", args)            # the arguments, without the result
    if (index(args, "<" share "/") || index(args, "<" share ">") || index(args, "\"" share "/") \
        || index(args, "\"" share "\"")) {
        seen[op] += 1
        byName[op, name] += 1
        names[name] = 1
    }
}
END {
    for (i = 1; i <= ops; ++i) {
        o = order[i]
        s = ""
        for (nm in names) if ((o, nm) in byName) s = s " " nm "=" byName[o, nm]
        printf "strace  %-12s %6d:%s\n", o, seen[o], s
    }
}' "$log" > "$out.strace"

# The library's counts: every kind, the local calls (seeks, copies of descriptors) included.
awk '/^counted /{ t = 0; for (i = 3; i <= NF; ++i) { split($i, kv, "="); if (kv[1] != "unseen") t += kv[2] }
                  printf "counted %-12s %6d: %s\n", $2, t, substr($0, index($0, $3)) }' "$out" > "$out.counted"
paste -d'\n' "$out.counted" "$out.strace"
echo
awk 'FNR == NR { c[$2] = $3 + 0; next } { s = $3 + 0; st = (c[$2] == s) ? "same" : "DIFFERENT";
     printf "%-12s library %6d, strace %6d: %s\n", $2, c[$2], s, st }' "$out.counted" "$out.strace"
rm -f "$out.strace" "$out.counted"
