# The program on a notebook in an X session, as session_end.sh and crash_recovery.sh drive it:
# started in $nb and found as MainWindow ($main), clicked in client coordinates, its boxes
# answered, its end awaited. Needs xs_frame's $work, steps.sh's check/fail, and $program, $nb.
bytes() { od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n'; }
hex() { printf "$1" | od -An -tx1 | tr -d ' \n'; }

click() { xs_click "$main" "$1" "$2"; }
answer_box() { # answer_box KEY: a box of the program is up; answer it with a key
    xs_answer_box "$pid" "$main" "$1" || fail "no box came up"
    sleep 0.1
}
ended() { # waits for the program's end; its exit code must be ${1:-0}
    local i
    for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "the program is still running"; return 1; fi
    wait "$pid"
    check "the exit code is ${1:-0}" [ "$?" -eq "${1:-0}" ]
    pid=""
}
# The notebook of both: group g with record a, body "A\r\n"; then the X server.
make_notebook() {
    mkdir -p "$nb/files"
    printf '[g]\r\na = a\r\n' >"$nb/codalune.cdl"
    printf 'A\r\n' >"$nb/files/a.txt"
    xs_start || exit 1
    export XDG_RUNTIME_DIR="$work"
    export XDG_CONFIG_HOME="$work/config"
}
# The program started, record a opened and TEXT typed at its end, a key each DELAY ms.
type_into_a() { # type_into_a DELAY TEXT
    start_program
    click 60 62   # the record
    click 600 300 # below the text: the caret goes to the end
    xdotool type --delay "$1" "$2"
}
# The next start: the text kept of record a ("A\r\ntyped") is offered and restored; the body file
# changes only with the user's own save, and the recovery file has then served.
restore_and_save() {
    start_program
    answer_box Return # the first answer: restore it into the record
    check "the body file is still untouched" [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\n')" ]
    xs_close "$main"  # unsaved edits: the save question
    answer_box Return # Да
    answer_box Return # "Фаил сохранен"
    ended
    check "the save wrote the restored text" \
        [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\ntyped\r\n')" ]
    check "the recovery file has served" \
        [ -z "$(ls -A "$nb/.codalune/recovery" 2>/dev/null | grep -v '^\.')" ]
}
start_program() {
    (cd "$nb" && exec "$program" >>"$work/program.log" 2>&1) &
    pid=$!
    # The boxes are titled "Codalune" too: MainWindow is the one of its width.
    local id i
    main=""
    for i in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "$pid" --name '^[*]?Codalune( .+)?$' \
            2>/dev/null); do
            [ "$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" \
                -ge 900 ] && main=$id
        done
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { fail "MainWindow did not appear"; exit 1; }
    sleep 0.5
    # Clicks are in client coordinates, below the menu bar (the status line under the client
    # area is as tall as the bar).
    XS_TOP[$main]=$((($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - 645) / 2))
    XS_BOTTOM[$main]=${XS_TOP[$main]}
}
