#!/usr/bin/python3
"""A window that takes file drops through XDND, as a file manager's does, from a client of its own.

    xdnd_target.py X Y W H OUT

Maps an XdndAware window titled "xdnd target" at X, Y (W x H), takes one drop of text/uri-list
and writes the local paths it named to OUT, one a line, then exits 0; 1 when no drop came within
the time allowed.
"""

import sys
import time
import urllib.parse

from Xlib import X, Xatom, Xutil, display
from Xlib.protocol import event

TIMEOUT = 30.0


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    x, y, w, h = (int(a) for a in argv[1:5])
    d = display.Display()
    atom = d.intern_atom
    root = d.screen().root
    window = root.create_window(x, y, w, h, 0, X.CopyFromParent,
                                background_pixel=d.screen().white_pixel,
                                event_mask=X.PropertyChangeMask)
    window.set_wm_name("xdnd target")
    # Where it was asked to be: the window manager keeps a position the user gave.
    window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=x, y=y, width=w,
                               height=h)
    window.change_property(atom("XdndAware"), Xatom.ATOM, 32, [5])
    window.map()
    d.flush()

    uri_list = atom("text/uri-list")
    source = None

    def send(kind, *data):
        message = event.ClientMessage(window=source, client_type=atom(kind),
                                      data=(32, [window.id] + list(data) + [0] * (4 - len(data))))
        source.send_event(message, event_mask=0)
        d.flush()

    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        if not d.pending_events():
            time.sleep(0.02)
            continue
        e = d.next_event()
        if e.type == X.ClientMessage:
            kind = d.get_atom_name(e.client_type)
            data = e.data[1]
            if kind == "XdndEnter":
                source = d.create_resource_object("window", data[0])
            elif kind == "XdndPosition" and source:
                # Taken anywhere in the window, as a copy.
                send("XdndStatus", 1, 0, 0, atom("XdndActionCopy"))
            elif kind == "XdndDrop" and source:
                window.convert_selection(atom("XdndSelection"), uri_list, atom("XDND_DATA"),
                                         data[2])
                d.flush()
        elif e.type == X.SelectionNotify and e.property != X.NONE:
            got = window.get_full_property(e.property, X.AnyPropertyType)
            text = bytes(got.value).decode() if got else ""
            paths = [urllib.parse.unquote(urllib.parse.urlparse(u).path)
                     for u in text.split("\r\n") if u.startswith("file://")]
            with open(argv[5], "w", encoding="utf-8") as out:
                out.write("".join(p + "\n" for p in paths))
            send("XdndFinished", 1 if paths else 0, atom("XdndActionCopy") if paths else 0)
            return 0 if paths else 1
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
