#!/usr/bin/python3
"""A clipboard manager that keeps only what is handed over to it: it owns CLIPBOARD_MANAGER,
and when a program that owns the clipboard asks it to SAVE_TARGETS (as a program does at its
end), it copies the clipboard's text and then serves that text as the clipboard's new owner.
It never reads the clipboard on its own, so a text outlives its program only by the handover.

    clipboard_manager.py   (runs until killed; prints "ready" once it owns CLIPBOARD_MANAGER)
"""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

d = display.Display()
window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
atom = lambda name: d.intern_atom(name)
MANAGER, SAVE, CLIPBOARD = atom("CLIPBOARD_MANAGER"), atom("SAVE_TARGETS"), atom("CLIPBOARD")
TARGETS, UTF8, SAVED = atom("TARGETS"), atom("UTF8_STRING"), atom("CODALUNE_SAVED")

window.set_selection_owner(MANAGER, X.CurrentTime)
d.flush()
if d.get_selection_owner(MANAGER) != window:
    sys.exit("cannot own CLIPBOARD_MANAGER")
print("ready", flush=True)
saved = None


def notify(request, prop):
    reply = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                  selection=request.selection, target=request.target,
                                  property=prop)
    request.requestor.send_event(reply)
    d.flush()


def fetch_text():
    window.convert_selection(CLIPBOARD, UTF8, SAVED, X.CurrentTime)
    d.flush()
    while True:
        e = d.next_event()
        if e.type == X.SelectionNotify and e.requestor == window:
            if e.property == X.NONE:
                return None
            return window.get_full_property(SAVED, X.AnyPropertyType).value
        if e.type == X.SelectionRequest:  # not ours yet: refuse
            notify(e, X.NONE)


while True:
    e = d.next_event()
    if e.type != X.SelectionRequest:
        continue
    if e.selection == MANAGER and e.target == SAVE:
        text = fetch_text()
        if text is not None:
            saved = bytes(text)
            window.set_selection_owner(CLIPBOARD, X.CurrentTime)
        notify(e, e.property)
    elif e.selection == CLIPBOARD and saved is not None and e.target == TARGETS:
        e.requestor.change_property(e.property, Xatom.ATOM, 32, [TARGETS, UTF8])
        notify(e, e.property)
    elif e.selection == CLIPBOARD and saved is not None and e.target in (UTF8, Xatom.STRING):
        e.requestor.change_property(e.property, e.target, 8, saved)
        notify(e, e.property)
    else:
        notify(e, X.NONE)
