"""The frame-rate row of the benchmark, run by bench.py with its own helpers (`b`).

The cabinet page (client unlocked, or the bare web view) is given the same animation from
outside: a square moved on every requestAnimationFrame for BENCH_FPS_SECONDS (5). The page
counts its frames and reports the rate with a request the service logs (`GET /app/bench-fps/N`);
meanwhile quorix_bench_damagecount counts the pictures the window itself gets on a second X
connection, so the row says both what the page got and whether the window kept up; and the
UI process's processor time and wake-ups over the animation. The client runs with its
self-test folder here (the script goes in through it), which adds a picture of the page a
second."""
import os
import re
import statistics
import subprocess
import time

SECONDS = float(os.environ.get("BENCH_FPS_SECONDS", "5"))

SCRIPT = ("(() => { const el = document.createElement('div');"
          " el.style.cssText = 'position:fixed;left:0;top:120px;width:160px;height:160px;background:#e4572e;z-index:99999';"
          " document.body.appendChild(el); let n = 0; const t0 = performance.now();"
          " const step = (t) => { n++; el.style.transform = 'translateX(' + ((t - t0) / 3 % 900) + 'px)';"
          f" if (t - t0 < {SECONDS * 1000:.0f}) requestAnimationFrame(step);"
          " else { el.remove(); fetch('/app/bench-fps/' + (n * 1000 / (t - t0)).toFixed(2)); } };"
          " requestAnimationFrame(step); return 'started'; })()")


def reported(b):
    for e in (b.call("GET", "/dev/requests") or {}).get("requests", []):
        m = re.match(r"/app/bench-fps/([0-9.]+)", e.get("path", ""))
        if m:
            return float(m[1])
    return None


def window_of(pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    ids = r.stdout.split()
    return ids[0] if ids else None


def cpu_seconds(pid):
    try:
        stat = open(f"/proc/{pid}/stat").read()
    except OSError:
        return 0.0
    fields = stat[stat.rfind(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(b, pid, start):
    """Starts the animation with `start()`, counts the window's pictures meanwhile; gives the
    page's frames, the window's pictures, processor seconds and wake-ups, each a second."""
    window = window_of(pid)
    if not window:
        raise SystemExit(f"bench: no window of {pid} for the frame-rate row")
    b.call("DELETE", "/dev/requests")
    counter = subprocess.Popen([b.exe("quorix_bench_damagecount"), window, str(SECONDS)],
                               stdout=subprocess.PIPE, text=True)
    cpu, switched = cpu_seconds(pid), b.switches(pid)
    start()
    out = counter.communicate(timeout=SECONDS + 10)[0]
    cpu, switched = cpu_seconds(pid) - cpu, b.switches(pid) - switched
    frames = int(dict(kv.split("=") for kv in out.split())["frames"])
    fps = b.wait_for(lambda: reported(b), 10)
    if fps is None:
        raise SystemExit("bench: the page did not report its frame rate")
    return fps, frames / SECONDS, cpu / SECONDS, switched / SECONDS


def keep(side, measured):
    for key, value in zip(("page", "window", "cpu", "wakeups"), measured):
        side.setdefault(key, []).append(value)


def run(b, runs):
    out = {"client": {}, "bare": {}}
    debug = os.path.join(b.work, "debug")
    b.defaults(b.signed, "write", "debugDir", "-string", debug)
    for _ in range(runs):
        b.call("DELETE", "/dev/requests")
        pid, _ = b.watch(b.signed, [b.exe("quorix")], keys=b.PIN)
        if not b.wait_for(b.first_page_request, 20):
            b.stop(pid)
            raise SystemExit("bench: the client did not load the cabinet")
        time.sleep(3)
        keep(out["client"], measure(b, pid, lambda: b.send(f"js:{SCRIPT}\n")))
        b.stop(pid)

        b.call("DELETE", "/dev/requests")
        script = os.path.join(b.work, "fps.js")
        open(script, "w").write(SCRIPT)
        pid, _ = b.watch(dict(b.bare, BENCH_JS_FILE=script), [b.exe("quorix_bench_bare_webkit"), b.base + "/app", "-"])
        if not b.wait_for(b.first_page_request, 20):
            b.stop(pid)
            raise SystemExit("bench: the bare web view did not load the page")
        time.sleep(3)
        keep(out["bare"], measure(b, pid, lambda: os.kill(pid, 10)))  # SIGUSR1: run the script
        b.stop(pid)
    b.defaults(b.signed, "delete", "debugDir")
    return out


def report(result):
    c = {k: statistics.median(v) for k, v in result["client"].items()}
    r = {k: statistics.median(v) for k, v in result["bare"].items()}
    for label, key in (("page animation, frames the page got (/s)", "page"),
                       ("  pictures the window got meanwhile (/s)", "window"),
                       ("  UI process's processor meanwhile (s/s)", "cpu"),
                       ("  UI process's wake-ups meanwhile (/s)", "wakeups")):
        print(f"{label:44} {c[key]:10.3f} {r[key]:10.3f} {c[key] / r[key] if r[key] else float('nan'):6.2f}x")
