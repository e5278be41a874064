#!/usr/bin/env bash
# Typing and opening in the real window, as a user has them: Codalune in Xvfb on a notebook of
# one record, input through XTest, repaints seen through XDamage (bench/x11/damage_probe.c,
# built here), the process's processor time from /proc. For records of 100 lines, 10,000
# lines, 1 MB and 20 MB, and of one line of 1 MB and of 10 MB, it prints:
#   open:  click on the record -> its text shown and taking keys (the first repaint), -> the
#          repaints settled (a large record's text comes in in idle slices, and the scroll bar
#          repaints with each: settled is the whole text in), and the memory the open record
#          costs (resident set after the open, less before it);
#   keys:  median key -> first repaint and key -> settled repaint, processor time per key.
#
#   bench/measure_typing.sh [KEYS]      (KEYS per record, 40 unless given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keys=${1:-40}
build=${CODALUNE_BUILD_DIR:-$root/build}
program="$build/src/codalune"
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

printf '%-12s %10s %10s %12s %10s %10s %10s\n' record open_ms settled_ms memory_MB \
    key_first key_settled cpu_per_key
for record in "lines 100 100_lines" "lines 10000 10000_lines" "bytes 1048576 1MB" \
    "bytes 20971520 20MB" "line 1048576 1MB_one_line" "line 10485760 10MB_one_line"; do
    set -- $record
    nb="$work/nb_$3"
    mkdir -p "$nb/files"
    printf '[g]\r\nr = r\r\n' >"$nb/codalune.cdl"
    make_body "$1" "$2" "$nb/files/r.txt"
    (cd "$nb" && exec "$program") >"$work/log" 2>&1 &
    pid=$!
    xs_wait_main
    win=$XS_MAIN
    sleep 1
    before=$(rss_kb "$pid")
    # The probe clicks in window coordinates: the first row lies below the menu bar.
    read -r open settled < <("$probe" click "$win" 60 $((62 + XS_BAR)) 300)
    sleep 0.5
    after=$(rss_kb "$pid")
    read -r first settled_key cpu < <("$probe" keys "$win" "$pid" "$keys")
    printf '%-12s %10s %10s %12s %10s %10s %10s\n' "$3" "$open" "$settled" \
        "$(( (after - before) / 1024 ))" "$first" "$settled_key" "$cpu"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
done
