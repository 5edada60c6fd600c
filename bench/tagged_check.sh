#!/usr/bin/env bash
# The tagged-message check of kelmo against `wc -l` on the same message.
#
# kelmo runs as a mail reader starts it, on a large .TMP message that already
# ends with a tagline line and a CR LF, with kelmo.cfg beside it: it reads the
# configuration, streams the whole message to find its last non-empty line,
# cuts the final CR LF and exits. `wc -l` reads the same file, so the ratio
# shows what the check costs beyond reading the bytes. Both run with the file
# in the page cache, best of several runs each, alternating.
#
# Usage: bench/tagged_check.sh [--quick] [--size BYTES] [--runs N] [--kelmo PATH]
#   --size   message size in bytes (default 1 GiB; suffixes K, M, G allowed)
#   --quick  a 4 MiB message, for a smoke test (the goals are not judged)
#   --kelmo  the binary to measure (default: build/kelmo of this tree)
# Goals: kelmo/wc at most 1.0, kelmo's peak memory under 8 MiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
size=1G
runs=5
quick=0
kelmo="$root/build/kelmo"
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1; size=4M; runs=3 ;;
    --size) size=$2; shift ;;
    --runs) runs=$2; shift ;;
    --kelmo) kelmo=$2; shift ;;
    *) echo "usage: $0 [--quick] [--size BYTES] [--runs N] [--kelmo PATH]" >&2; exit 2 ;;
  esac
  shift
done
bytes=$(numfmt --from=iec "$size")
if [ ! -x "$kelmo" ]; then
  echo "no kelmo binary at $kelmo: build it first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build)" >&2
  exit 2
fi
kelmo=$(cd "$(dirname "$kelmo")" && pwd)/$(basename "$kelmo")

scratch=$(mktemp -d /tmp/kelmo-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# One MiB of lines of 60 to 80 bytes (CR LF included), repeated up to the size;
# the last line is the tagline line. Each run first adds the CR LF that kelmo
# is to cut.
awk 'BEGIN {
  srand(20261222); total = 0;
  while (total < 1048576) {
    n = 58 + int(rand() * 21); line = "";
    for (i = 0; i < n; i++) line = line sprintf("%c", 97 + int(rand() * 26));
    printf "%s\r\n", line; total += n + 2;
  }
}' > chunk
chunk_bytes=$(stat -c %s chunk)
tagline='... *Never trust a smiling cat*'
repeats=$(( (bytes + chunk_bytes / 2) / chunk_bytes ))  # the nearest whole number of chunks
[ "$repeats" -ge 1 ] || repeats=1
for ((i = 0; i < repeats; i++)); do cat chunk; done > MSG.TMP
rm chunk
printf '%s' "$tagline" >> MSG.TMP
: > kelmo.cfg
message_bytes=$(( $(stat -c %s MSG.TMP) + 2 ))

# Runs "$@" and sets elapsed_us to its wall time, read from the shell's own
# clock so that no helper process is timed along with it.
run_timed() {
  local start=${EPOCHREALTIME/[.,]/}
  "$@"
  local end=${EPOCHREALTIME/[.,]/}
  elapsed_us=$((end - start))
}

best_kelmo=0 best_wc=0
wc -l MSG.TMP > /dev/null  # into the page cache
for ((r = 0; r < runs; r++)); do
  printf '\r\n' >> MSG.TMP  # each run strips one CR LF again
  run_timed "$kelmo" MSG.TMP
  if [ "$best_kelmo" -eq 0 ] || [ "$elapsed_us" -lt "$best_kelmo" ]; then best_kelmo=$elapsed_us; fi
  run_timed wc -l MSG.TMP > /dev/null
  if [ "$best_wc" -eq 0 ] || [ "$elapsed_us" -lt "$best_wc" ]; then best_wc=$elapsed_us; fi
done

# The run really was config, check, strip: exactly the final CR LF is gone.
after=$(stat -c %s MSG.TMP)
if [ "$after" -ne $((message_bytes - 2)) ] || [ "$(tail -c ${#tagline} MSG.TMP)" != "$tagline" ]; then
  echo "kelmo did not strip the final CR LF of the tagged message" >&2
  exit 1
fi

# Peak resident memory of one kelmo run, in KiB.
printf '\r\n' >> MSG.TMP
if [ -x /usr/bin/time ]; then
  peak_kib=$(/usr/bin/time -f '%M' "$kelmo" MSG.TMP 2>&1 >/dev/null | tail -n 1)
elif command -v python3 > /dev/null; then
  peak_kib=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$kelmo" MSG.TMP)
else
  peak_kib=unknown
fi

ratio=$(awk -v k="$best_kelmo" -v w="$best_wc" 'BEGIN { printf "%.2f", k / w }')
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1e3 }'; }
echo "message:      $(awk -v b="$message_bytes" 'BEGIN { printf "%.1f MiB", b / 1048576 }') ($message_bytes bytes), best of $runs runs"
echo "kelmo check:  $(ms "$best_kelmo")"
echo "wc -l:        $(ms "$best_wc")"
echo "ratio kelmo/wc: $ratio (goal: at most 1.0)"
echo "kelmo peak memory: $peak_kib KiB (goal: under 8192 KiB)"

if [ "$quick" -eq 1 ]; then exit 0; fi
missed=0
awk -v r="$ratio" 'BEGIN { exit !(r > 1.0) }' && { echo "goal missed: ratio" >&2; missed=1; }
if [ "$peak_kib" != unknown ] && [ "$peak_kib" -ge 8192 ]; then echo "goal missed: memory" >&2; missed=1; fi
exit "$missed"
