#!/usr/bin/env bash
# The real program on a notebook of 100,000 records (100 groups, about 100 MB of bodies) in
# Xvfb: the time its search takes to index the notebook into an empty cache, and its resident
# memory then (VmRSS); then a second start on the same cache, with the files checked against it.
# In the search window (keys through XTest, the list's repaints seen through XDamage,
# bench/x11/damage_probe.c), from the last key of a word typed to the list repainted and settled:
# the first query of the second start, typed as soon as the window is up (the check still
# running), and, once the program is idle, a word in 1, about 700 and about 50,000 of the
# records. Then the peer in the same run: one `rg -F -i -l` process over the same body files for
# each word (skipped when ripgrep is not installed).
#
#   bench/measure_search_memory.sh [PROGRAM] [RECORDS]
#
# The notebook and the cache live in a temporary directory, removed at the end. Indexing, or the
# check, counts as done once the program has used no processor time for two seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/src/app/codalune}")
records=${2:-100000}
. "$root/scripts/xsession.sh"

xs_frame
probe="$work/damage_probe"
cc -O2 -o "$probe" "$root/bench/x11/damage_probe.c" -lX11 -lXtst -lXdamage

python3 - "$work/notebook" "$records" <<'EOF'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(os.path.join(folder, "files"), exist_ok=True)
random.seed(42)
lines = [
    'If OpenWindow(0, 100, 200, 320, 240, "Title", #PB_Window_SystemMenu)',
    '  Repeat : Event = WaitWindowEvent() : Until Event = #PB_Event_CloseWindow',
    'EndIf',
    '; Пауза перед следующим кадром, иначе процессор занят полностью',
    'Delay(10)',
    '  MessageRequester("Ошибка", "Файл не найден: " + Name$)',
    'For i = 0 To 100 : Sum + i : Next',
    '; Сортировка массива по возрастанию',
    'SortArray(Values(), #PB_Sort_Ascending)',
    'Procedure.i Compute(a.i, b.i)',
    '  ProcedureReturn a * b + 1',
]
names = ["Proc%d_%s" % (random.randrange(100000, 1000000), chr(97 + i % 26)) for i in range(5000)]
index = []
for i in range(count):
    if i % 1000 == 0:
        index.append("[Группа %d]" % (i // 1000))
    name = "Запись %d" % i
    index.append("%s = %s" % (name, name))
    body, size = [], 0
    target = 940 + random.randrange(120)
    while size < target:
        pick = random.randrange(len(lines) + 3)
        line = lines[pick] if pick < len(lines) else "  Result = %s(x, y)" % random.choice(names)
        body.append(line)
        size += len(line.encode("cp1251")) + 2
    if i % 2 == 0:
        body.append("EndProcedure")
    if i == count // 3:
        body.append("Unique_Needle_Word()")
    with open(os.path.join(folder, "files", name + ".txt"), "wb") as f:
        f.write(("\r\n".join(body) + "\r\n").encode("cp1251"))
with open(os.path.join(folder, "codalune.cdl"), "wb") as f:
    f.write(("\r\n".join(index) + "\r\n").encode("cp1251"))
EOF
echo "notebook: $records records, $(find "$work/notebook/files" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s / 1e6 }') MB of bodies"

xs_start
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
cd "$work/notebook"

since() { awk -v a="$1" -v b="$(date +%s.%N)" -v c="${2:-0}" 'BEGIN { printf "%.1f", b - a - c }'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS:/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }

# The search window's list begins below this row of the window (the field and the options above).
list_y=72
# query LABEL WORD: the field emptied, then WORD typed; the list's first repaint after the last
# key and its last one.
query() {
    local first last
    xdotool key --clearmodifiers ctrl+a BackSpace
    "$probe" watch "$search" 300 >/dev/null
    read -r first last < <("$probe" type "$search" 500 "$2" "$list_y")
    echo "$1: \"$2\" typed: the list repainted $first ms after the last key, settled after $last ms"
}

run() { # run LABEL FIRST_WORD: start, the first query, wait for the indexing or the check to end,
    # the queries, report, quit
    local began window before after idle=0
    began=$(date +%s.%N)
    "$program" >"$work/program.log" 2>&1 &
    pid=$!
    xs_wait_main
    window=$XS_MAIN
    echo "$1: window shown after $(since "$began") s, $(rss_mb "$pid") MB resident"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+shift+f
    search=$(xs_other_window "$pid" "$window")
    sleep 0.3
    [ -n "$2" ] && query "$1, at once" "$2"
    before=$(cpu_ticks "$pid")
    while [ "$idle" -lt 20 ]; do
        sleep 0.1
        after=$(cpu_ticks "$pid")
        if [ "$after" = "$before" ]; then idle=$((idle + 1)); else idle=0; fi
        before=$after
    done
    echo "$1: idle after $(since "$began" 2) s, $(rss_mb "$pid") MB resident (VmRSS)," \
        "peak $(awk '/^VmHWM:/ {printf "%.0f", $2 / 1024}' "/proc/$pid/status") MB;" \
        "cache $(du -sm "$work/cache" | cut -f1) MB"
    for word in unique_needle proc123 endprocedure; do
        query "$1" "$word"
    done
    echo "$1: with the search window open on a query found in half the records: $(rss_mb "$pid") MB resident"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}
run "first start, empty cache" ""
run "second start, cache in place" proc123

if command -v rg >/dev/null; then
    for word in unique_needle proc123 endprocedure; do
        rg -F -i -l -- "$word" files >/dev/null || true # the files in the page cache, as for the program
        began=$(date +%s.%N)
        found=$(rg -F -i -l -- "$word" files | wc -l)
        echo "ripgrep: \"$word\" in $found files, $(awk -v a="$began" -v b="$(date +%s.%N)" \
            'BEGIN { printf "%.0f", (b - a) * 1000 }') ms"
    done
fi
