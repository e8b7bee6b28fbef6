#!/usr/bin/python3
"""Reads and drives one application over AT-SPI, as a screen reader does.

One command a line on stdin, a JSON array: [command, arguments...]; one JSON object a line on
stdout in reply. Objects are found by role name and accessible name within the application.
"""
import ctypes
import json
import sys
import time

import pyatspi


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1)


def states(node):
    # Read afresh: the client's cache keeps what the last events said, not what holds now.
    try:
        node.clear_cache()
    except Exception:
        pass
    return node.getState()


def showing(node):
    s = states(node)
    return s.contains(pyatspi.STATE_SHOWING) or s.contains(pyatspi.STATE_VISIBLE)


def find(app, role, name=None, description=None):
    for node in walk(app):
        try:
            if node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if description is not None and node.description != description:
                continue
            if not states(node).contains(pyatspi.STATE_VISIBLE):
                continue
            return node
        except Exception:
            continue
    return None


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def give_input_focus(min_size):
    """What a window manager does for a new window: the X input focus to the first viewable
    top-level window of at least min_size pixels each way. No pointer event is made."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
    d = x.XOpenDisplay(None)
    if not d:
        return False
    root = x.XDefaultRootWindow(d)
    r, p = ctypes.c_ulong(), ctypes.c_ulong()
    kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    x.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n))
    done = False
    for i in range(n.value):
        attributes = WindowAttributes()
        if not x.XGetWindowAttributes(d, kids[i], ctypes.byref(attributes)) or attributes.map_state != 2:
            continue  # only a viewable window can take the focus
        if attributes.width < min_size or attributes.height < min_size:
            continue
        x.XSetInputFocus(d, kids[i], 1, 0)  # RevertToPointerRoot, CurrentTime
        done = True
        break
    x.XSync(d, 0)
    return done


def press_key(keysym, modifier_keysyms):
    """A key pressed and released on the X server's keyboard (XTest), with modifier keys held."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    d = x.XOpenDisplay(None)
    if not d:
        return False
    codes = [x.XKeysymToKeycode(d, k) for k in modifier_keysyms + [keysym]]
    if 0 in codes:
        return False
    for code in codes:
        xtst.XTestFakeKeyEvent(d, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(d, code, 0, 0)
    x.XSync(d, 0)
    x.XCloseDisplay(d)
    return True


def reply(**kw):
    sys.stdout.write(json.dumps(kw, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def main():
    app = None
    for line in sys.stdin:
        cmd = json.loads(line)
        op, args = cmd[0], cmd[1:]
        try:
            if op == "wait_app":
                deadline = time.time() + float(args[1])
                while time.time() < deadline:
                    app = app_named(args[0])
                    if app is not None and find(app, "push button") is not None:
                        break
                    time.sleep(0.1)
                reply(ok=app is not None)
            elif op == "windows":
                reply(windows=[{"role": w.getRoleName(), "name": w.name,
                                "children": [c.name for c in w if c is not None][:8]} for w in app if w is not None])
            elif op == "focus_window":
                reply(ok=give_input_focus(int(args[0])))
            elif op in ("describe", "describe_by_description"):
                if op == "describe":
                    node = find(app, args[0], args[1] if len(args) > 1 else None)
                else:
                    node = find(app, args[0], None, args[1])
                if node is None:
                    reply(found=False)
                    continue
                reply(found=True, name=node.name, description=node.description,
                      actions=[node.queryAction().getName(i) for i in range(node.queryAction().nActions)]
                      if "Action" in pyatspi.listInterfaces(node) else [])
            elif op == "action":
                node = find(app, args[0], args[1])
                if node is None:
                    reply(ok=False, why="not found")
                    continue
                act = node.queryAction()
                names = [act.getName(i) for i in range(act.nActions)]
                if args[2] not in names:
                    reply(ok=False, why="actions: %s" % names)
                    continue
                reply(ok=bool(act.doAction(names.index(args[2]))))
            elif op == "grab_focus":
                node = find(app, args[0], args[1])
                reply(ok=node is not None and bool(node.queryComponent().grabFocus()))
            elif op == "slider":
                node = find(app, "slider", args[0])
                if node is None:
                    reply(found=False)
                    continue
                value = node.queryValue()
                reply(found=True, value=value.currentValue, maximum=value.maximumValue,
                      text=node.description)
            elif op == "set_value":
                node = find(app, "slider", args[0])
                node.queryValue().currentValue = float(args[1])
                reply(ok=True)
            elif op == "playing_row":
                rows = []
                for node in walk(app):
                    if node.getRoleName() == "list" and showing(node):
                        for row in node:
                            if row is not None and states(row).contains(pyatspi.STATE_ACTIVE):
                                rows.append({"name": row.name, "description": row.description})
                reply(rows=rows)
            elif op == "focused":
                found = []
                for node in walk(app):
                    try:
                        if states(node).contains(pyatspi.STATE_FOCUSED):
                            found.append({"role": node.getRoleName(), "name": node.name})
                    except Exception:
                        continue
                reply(focused=found)
            elif op == "key":
                reply(ok=press_key(int(args[0], 16), [int(m, 16) for m in args[1:]]))
            else:
                reply(error="unknown command " + op)
        except Exception as e:  # the test reads the failure from the reply
            reply(error=repr(e))


if __name__ == "__main__":
    main()
