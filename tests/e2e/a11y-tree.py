#!/usr/bin/python3
# Prints, one JSON object a line, what a screen reader finds in the running client's windows:
# every visible object under the application with the given process id. With --page, also
# the web page's own objects (marked "page"), which the web engine's process serves.
import json
import sys

import pyatspi

pid = int(sys.argv[1])
into_page = "--page" in sys.argv[2:]
ROLES_WITH_TEXT = {pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT}


# Roles by their constant's name (ROLE_PUSH_BUTTON: "push button"): newer AT-SPI gives some
# roles other names to read out ("button"), the constants stay.
ROLE_NAMES = {int(getattr(pyatspi, n)): n[len("ROLE_"):].lower().replace("_", " ")
              for n in dir(pyatspi) if n.startswith("ROLE_") and isinstance(getattr(pyatspi, n), pyatspi.Role)}


def role_name(role, node):
    return ROLE_NAMES.get(int(role)) or node.getRoleName()


def served_elsewhere(node):
    try:
        return node.get_process_id() != pid
    except Exception:
        return False


def walk(node, depth, in_page=False):
    if node is None or depth > 60:
        return
    try:
        # The page's objects are served by the web engine's own process.
        in_page = in_page or served_elsewhere(node)
        if in_page and not into_page:
            return
        states = node.getState()
        # The page's objects, and the toolkit's stand-in that holds them (the socket to the
        # web process), do not all report themselves visible: the page is read whole.
        if not states.contains(pyatspi.STATE_VISIBLE) and not (into_page and (in_page or node.childCount)):
            return
        role = node.getRole()
        item = {
            "role": role_name(role, node),
            "name": node.name or "",
            "description": node.description or "",
            "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
            "focused": states.contains(pyatspi.STATE_FOCUSED),
            "showing": states.contains(pyatspi.STATE_SHOWING),
            "depth": depth,
            "children": node.childCount,
        }
        if in_page:
            item["page"] = True
            item["visible"] = states.contains(pyatspi.STATE_VISIBLE)
        if role in ROLES_WITH_TEXT:
            try:
                item["text"] = node.queryText().getText(0, -1)
            except NotImplementedError:
                pass
        print(json.dumps(item, ensure_ascii=False))
        # The web page's own tree is not the client's.
        if not into_page and role in (pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME):
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1, in_page)
    except Exception as error:  # an object gone while it was read
        print(f"a11y-tree: at depth {depth}: {error!r}", file=sys.stderr)
        return


desktop = pyatspi.Registry.getDesktop(0)
found = False
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    try:
        if app is None or app.get_process_id() != pid:
            continue
    except Exception:
        continue
    found = True
    for j in range(app.childCount):
        walk(app.getChildAtIndex(j), 0)
if not found:
    print(f"a11y-tree: no application of process {pid} among {desktop.childCount} on the bus", file=sys.stderr)
