#!/usr/bin/env bash
# Typing and opening in the real window, as a user has them: Codalune in Xvfb on a notebook of
# one record, input through XTest, repaints seen through XDamage (bench/x11/damage_probe.c,
# built here), the process's processor time from /proc. For records of 100 lines, 10,000
# lines, 1 MB and 20 MB, and of one line of 1 MB and of 10 MB, it prints:
#   open:  click on the record -> its text shown and taking keys (the first repaint), -> the
#          repaints settled (none for 300 ms), -> the editor's scroll bar repainted for the last
#          time (text_in: a large record's text comes in in idle slices, and the scroll bar hears
#          of the lines a few times a second and once all are in; settled can be later than
#          that, as the record list repaints the clicked item 500 ms after the click and the
#          caret blinks 500 ms after the open, each within 300 ms of a late end of the
#          loading), and the memory the open record
#          costs (resident set after the open, less that of a second start of the program on the
#          same notebook at the same moment with no click: at start the search reads the same
#          body, and the heap it frees would otherwise hide the record's);
#   keys:  median key -> first repaint and key -> settled repaint, processor time per key.
# Beside each, KWrite (the peer, when installed; CODALUNE_PEER=none leaves it out) on the same
# file in the same session: its start on the file to its repaints settled, less its start on the
# 100-line file (that is its cost of the file itself), with its processor time likewise, and its
# keys as above; then Codalune's figure over KWrite's for the open (settled, text in, and
# processor time) and for a key (settled). The peer's open is the best of CODALUNE_PEER_ROUNDS starts (3).
#
#   bench/measure_typing.sh [KEYS]      (KEYS per record, 40 unless given)
#
# CODALUNE_RECORDS: the records to measure, by name (say "100_lines 20MB"; the 100-line one is
# the peer's base and is measured first whenever the peer is), all unless set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keys=${1:-40}
build=${CODALUNE_BUILD_DIR:-$root/build}
# CODALUNE_PROGRAM: another build of the program to measure (an older one, say).
program=${CODALUNE_PROGRAM:-$build/src/app/codalune}
[ -x "$program" ] || "$root/scripts/build.sh"
. "$root/scripts/xsession.sh"
xs_start
xs_frame
probe="$work/damage_probe"
cc -O2 -o "$probe" "$root/bench/x11/damage_probe.c" -lX11 -lXtst -lXdamage
export XDG_RUNTIME_DIR=$work

# A PureBasic snippet with comments in Russian (Windows-1251), repeated to the size asked.
block=$(printf '%s\r\n' \
    '; Пауза между кадрами, в миллисекундах' \
    'Procedure.i WaitFrame(delay.i = 16)' \
    '  Protected start.q = ElapsedMilliseconds()' \
    '  While ElapsedMilliseconds() - start < delay' \
    '    Delay(1) ; не занимать процессор' \
    '  Wend' \
    '  ProcedureReturn #True' \
    'EndProcedure' \
    '' \
    'If OpenWindow(0, 100, 200, 640, 480, "Окно", #PB_Window_SystemMenu)' \
    '  Repeat : Until WaitWindowEvent() = #PB_Event_CloseWindow' \
    'EndIf' | iconv -f UTF-8 -t WINDOWS-1251 | base64 -w0)
make_body() { # make_body lines|bytes|line VALUE FILE
    local one="$work/block" n
    if [ "$1" = line ]; then # the bytes' lines joined into one
        make_body bytes "$2" "$3"
        tr '\r\n' '  ' <"$3" >"$3.one" && mv "$3.one" "$3"
        return
    fi
    echo "$block" | base64 -d >"$one"
    : >"$3"
    if [ "$1" = lines ]; then
        n=$(( ($2 + 11) / 12 ))
        for _ in $(seq "$n"); do cat "$one"; done >"$3"
        head -n "$2" "$3" >"$3.cut" && mv "$3.cut" "$3"
    else
        cat "$one" >"$3"
        while [ "$(stat -c %s "$3")" -lt "$2" ]; do cat "$3" "$3" >"$3.2" && mv "$3.2" "$3"; done
        head -c "$2" "$3" >"$3.cut" && mv "$3.cut" "$3"
    fi
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# The processor time of a process so far, in milliseconds.
cpu_ms() { awk -v tick="$(getconf CLK_TCK)" '{sub(/.*\) /, ""); print ($12 + $13) * 1000 / tick}' "/proc/$1/stat"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b > 0) printf "%.2f", a / b; else print "-" }'; }

peer=${CODALUNE_PEER:-kwrite}
peer_rounds=${CODALUNE_PEER_ROUNDS:-3}
command -v "$peer" >/dev/null 2>&1 || peer=none
# peer_run FILE KEYS -> "open_ms cpu_ms key_first key_settled cpu_per_key" of the peer on the file:
# from its start to its repaints settled (its window's, seen through XDamage), then KEYS keys.
peer_run() {
    local t0 kpid kwin last cpu
    t0=$(date +%s%N)
    HOME="$work/peer_home" XDG_CONFIG_HOME="$work/peer_home/config" \
        XDG_DATA_HOME="$work/peer_home/data" XDG_CACHE_HOME="$work/peer_home/cache" \
        "$peer" "$1" >"$work/peer_log" 2>&1 &
    kpid=$!
    kwin=
    for _ in $(seq 1200); do
        kwin=$(xdotool search --all --onlyvisible --pid "$kpid" --name 'r\.txt' 2>/dev/null |
            head -n 1 || true)
        [ -n "$kwin" ] && break
        sleep 0.05
    done
    last=$("$probe" watch "$kwin" 200)
    cpu=$(cpu_ms "$kpid")
    kfirst=- ksettled=- kcpu=-
    if [ "$2" -gt 0 ]; then
        xdotool windowactivate --sync "$kwin" 2>/dev/null || true
        sleep 0.3
        read -r kfirst ksettled kcpu < <("$probe" keys "$kwin" "$kpid" "$2")
    fi
    # Killed outright: it would ask whether to save the keys' edits.
    kill -9 "$kpid" 2>/dev/null || true
    wait "$kpid" 2>/dev/null || true
    rm -rf "$work/peer_home"
    awk -v last="$last" -v t0="$t0" -v cpu="$cpu" -v f="$kfirst" -v s="$ksettled" -v k="$kcpu" \
        'BEGIN { printf "%.1f %.0f %s %s %s\n", last - t0 / 1e6, cpu, f, s, k }'
}

printf '%-12s %10s %10s %10s %10s %12s %10s %10s %10s\n' record open_ms settled_ms text_in \
    open_cpu memory_MB key_first key_settled cpu_per_key >"$work/ours"
printf '%-12s %10s %10s %10s %10s %10s | %9s %9s %9s %9s\n' record open_ms open_cpu key_first \
    key_settled cpu_per_key settled/ in/ cpu/ key/ >"$work/peers"
base_open=
base_cpu=
# start_program NOTEBOOK: Codalune started on it ($pid), its main window shown ($win), and the
# real-time clock then in milliseconds ($shown_ms).
start_program() {
    (cd "$1" && exec "$program") >"$work/log" 2>&1 &
    pid=$!
    xs_wait_main
    win=$XS_MAIN
    shown_ms=$(( $(date +%s%N) / 1000000 ))
}
stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}
records=${CODALUNE_RECORDS:-}
[ -n "$records" ] && [ "$peer" != none ] && records="100_lines $records"
for record in "lines 100 100_lines" "lines 10000 10000_lines" "bytes 1048576 1MB" \
    "bytes 20971520 20MB" "line 1048576 1MB_one_line" "line 10485760 10MB_one_line"; do
    set -- $record
    [ -z "$records" ] || [[ " $records " == *" $3 "* ]] || continue
    nb="$work/nb_$3"
    mkdir -p "$nb/files"
    printf '[g]\r\nr = r\r\n' >"$nb/codalune.cdl"
    make_body "$1" "$2" "$nb/files/r.txt"
    start_program "$nb"
    sleep 1
    cpu_before=$(cpu_ms "$pid")
    # The probe clicks in window coordinates: the first row lies below the menu bar. The
    # editor's vertical scroll bar: the right edge of the editor (285, 95, 650 x 500 in the
    # client area at the window's starting size), inside its frame, above the other bar.
    read -r open settled text_in < <("$probe" click "$win" 60 $((62 + XS_BAR)) 300 \
        920 $((96 + XS_BAR)) 935 $((580 + XS_BAR)))
    [ "$text_in" = -1.0 ] && text_in=-
    open_cpu=$(awk -v a="$(cpu_ms "$pid")" -v b="$cpu_before" 'BEGIN { printf "%.0f", a - b }')
    sleep 0.5
    after=$(rss_kb "$pid")
    after_ms=$(( $(date +%s%N) / 1000000 - shown_ms ))
    read -r first settled_key cpu < <("$probe" keys "$win" "$pid" "$keys")
    stop_program
    # The base: the same start without the click, its resident set as long after the window
    # showed (the search's work at start is in both).
    start_program "$nb"
    sleep "$(awk -v ms="$after_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    before=$(rss_kb "$pid")
    stop_program
    printf '%-12s %10s %10s %10s %10s %12s %10s %10s %10s\n' "$3" "$open" "$settled" \
        "$text_in" "$open_cpu" "$(( (after - before) / 1024 ))" "$first" "$settled_key" \
        "$cpu" >>"$work/ours"
    [ "$peer" = none ] && continue
    # Its start varies from run to run: the best of a few starts, keys after the last.
    best_open= best_cpu=
    for round in $(seq "$peer_rounds"); do
        read -r popen pcpu pfirst psettled pkey < <(peer_run "$nb/files/r.txt" \
            "$([ "$round" = "$peer_rounds" ] && echo "$keys" || echo 0)")
        best_open=$(awk -v a="$popen" -v b="${best_open:-$popen}" 'BEGIN { print (a < b ? a : b) }')
        best_cpu=$(awk -v a="$pcpu" -v b="${best_cpu:-$pcpu}" 'BEGIN { print (a < b ? a : b) }')
    done
    popen=$best_open
    pcpu=$best_cpu
    if [ -z "$base_open" ]; then
        # The 100-line file: the peer's start itself, taken off every open after it.
        base_open=$popen
        base_cpu=$pcpu
    fi
    popen=$(awk -v a="$popen" -v b="$base_open" 'BEGIN { printf "%.1f", a - b }')
    pcpu=$(awk -v a="$pcpu" -v b="$base_cpu" 'BEGIN { printf "%.0f", a - b }')
    printf '%-12s %10s %10s %10s %10s %10s | %9s %9s %9s %9s\n' "$3" "$popen" "$pcpu" \
        "$pfirst" "$psettled" "$pkey" "$(ratio "$settled" "$popen")" \
        "$(ratio "$text_in" "$popen")" "$(ratio "$open_cpu" "$pcpu")" \
        "$(ratio "$settled_key" "$psettled")" >>"$work/peers"
done
echo "Codalune (open: click on the record; memory: the open record's)"
cat "$work/ours"
if [ "$peer" != none ]; then
    echo
    echo "$peer on the same files (open: its start less its start on 100 lines), and Codalune / $peer"
    cat "$work/peers"
fi
