#!/usr/bin/env bash
# Measures Codalune as a user runs it, in Xvfb on the sample notebook:
#   start-up: from starting the process to MainWindow shown (mapped), over several runs;
#   idle:     processor time the whole process uses in 10 s without input.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/xsession.sh"
xs_sample_session "$root"

ticks=$(getconf CLK_TCK)
runs=5
total=0
best=
for i in $(seq $runs); do
    start=$(date +%s%N)
    "$program" &
    pid=$!
    win=
    while [ -z "$win" ]; do
        win=$(xdotool search --onlyvisible --name "$XS_MAIN_TITLE" 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] || sleep 0.005
        kill -0 "$pid" 2>/dev/null || { echo "codalune ended before its window showed" >&2; exit 1; }
    done
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    total=$((total + ms))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    if [ "$i" -lt "$runs" ]; then
        xs_close "$win"
        wait "$pid" || true
    fi
done
echo "start-up to shown main window: mean $((total / runs)) ms, best $best ms ($runs runs)"

sleep 1
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
before=$(cpu "$pid")
sleep 10
after=$(cpu "$pid")
used_ms=$(( (after - before) * 1000 / ticks ))
echo "idle for 10 s: $used_ms ms of processor time (whole process)"
xs_close "$win"
wait "$pid" || true
