#!/usr/bin/python3
"""Drops files or a text on a window through XDND, from a client of its own: as a file manager
drags files, as an editor drags a text.

    xdnd_drop.py WINDOW X Y PATH...
    xdnd_drop.py WINDOW X Y --text TEXT

WINDOW is the X window id of the target (a top-level window that is XdndAware), X and Y the
drop point in its coordinates. Files go as text/uri-list, a text as UTF-8 text/plain. Exit 0
when the target took the drop (XdndFinished accepted), 1 when it refused or did not answer in
time, 2 for bad use.
"""

import os
import sys
import time
import urllib.parse

from Xlib import X, display
from Xlib.protocol import event

VERSION = 5
TIMEOUT = 10.0


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    d = display.Display()
    root = d.screen().root
    target = d.create_resource_object("window", int(argv[1], 0))
    at = root.translate_coords(target, int(argv[2]), int(argv[3]))
    atom = d.intern_atom
    if argv[4] == "--text" and len(argv) == 6:
        offered = {atom("text/plain;charset=utf-8"): argv[5].encode(),
                   atom("text/plain"): argv[5].encode()}
    else:
        offered = {atom("text/uri-list"): "".join(
            "file://" + urllib.parse.quote(os.path.abspath(p)) + "\r\n" for p in argv[4:]).encode()}
    types = list(offered)
    selection = atom("XdndSelection")
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(selection, X.CurrentTime)

    def send(kind, *data):
        message = event.ClientMessage(window=target, client_type=atom(kind),
                                      data=(32, list(data) + [0] * (5 - len(data))))
        target.send_event(message, event_mask=0)
        d.flush()

    def wait_for(kind):
        """Answers the target's requests for the data until a message of that kind comes."""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            if not d.pending_events():
                time.sleep(0.02)
                continue
            e = d.next_event()
            if e.type == X.SelectionRequest:
                answer(e)
            elif e.type == X.ClientMessage and e.client_type == atom(kind):
                return e.data[1]
        return None

    def answer(request):
        prop = request.property or request.target
        if request.target in offered:
            request.requestor.change_property(prop, request.target, 8, offered[request.target])
        elif request.target == atom("TARGETS"):
            request.requestor.change_property(prop, atom("ATOM"), 32, types)
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(notify)
        d.flush()

    send("XdndEnter", source.id, VERSION << 24, *types)
    send("XdndPosition", source.id, 0, (at.x << 16) | at.y, X.CurrentTime,
         atom("XdndActionCopy"))
    status = wait_for("XdndStatus")
    if status is None or not status[1] & 1:
        send("XdndLeave", source.id)
        print("the target refused the drag" if status else "no XdndStatus", file=sys.stderr)
        return 1
    send("XdndDrop", source.id, 0, X.CurrentTime)
    finished = wait_for("XdndFinished")
    if finished is None:
        print("no XdndFinished", file=sys.stderr)
        return 1
    return 0 if finished[1] & 1 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
