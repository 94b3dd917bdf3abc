#!/usr/bin/python3
# Prints, one JSON object a line as they come, the announcements that the application with the
# given process id makes to screen readers (AT-SPI "object:announcement"), for SECONDS seconds.
# Prints {"listening": true} once it is registered.
import json
import sys

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60


def heard(event):
    try:
        if event.source.get_process_id() != pid:
            return
    except Exception:
        return
    print(json.dumps({"type": event.type, "text": str(event.any_data or "")}, ensure_ascii=False), flush=True)


pyatspi.Registry.registerEventListener(heard, "object:announcement")
print(json.dumps({"listening": True}), flush=True)
GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
