#!/usr/bin/env python3
"""Runs the client and its bare baselines alternately and prints medians and ratios.

Times come from outside the programs: quorix_bench_xwatch (a second X connection) for the
window's map and first damage, the local service's request log for the page's first request;
both on CLOCK_MONOTONIC. Memory is the PSS of every process of the program's tree."""
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

build = sys.argv[1]
runs = int(os.environ.get("BENCH_RUNS", "7"))
idle = float(os.environ.get("BENCH_IDLE", "10"))
# BENCH_ONLY=launch,unlock,bare,handler,alerts,fps,peers: only those parts (all by default).
only = set(filter(None, os.environ.get("BENCH_ONLY", "launch,unlock,bare,handler,alerts,fps,peers").split(",")))
if os.environ.get("BENCH_PEERS") == "0":  # without Chromium and GNOME Web
    only.discard("peers")
# BENCH_RENDERER=gl|ngl|cairo|vulkan: GTK's renderer for the client and the bare programs alike.
if os.environ.get("BENCH_RENDERER"):
    os.environ["GSK_RENDERER"] = os.environ["BENCH_RENDERER"]
PIN = "1357"
work = tempfile.mkdtemp(prefix="quorix-bench-")
procs = []


def exe(name):
    # QUORIX_BENCH_CLIENT: another build's folder to take the client from (to compare two).
    client = os.environ.get("QUORIX_BENCH_CLIENT")
    dirs = [build, os.path.join(build, "bench")]
    if client and name in ("quorix", "quorix-defaults"):
        dirs = [client]
    for d in dirs:
        p = os.path.join(d, name)
        if os.path.exists(p):
            return p
    sys.exit(f"bench: {name} not built in {build}")


def home_env(name):
    home = os.path.join(work, name)
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_DATA_HOME": home + "/.local/share",
                "XDG_CACHE_HOME": home + "/.cache", "XDG_STATE_HOME": home + "/.local/state",
                "QUORIX_PROFILE": "bench", "GTK_A11Y": "none", "NO_AT_BRIDGE": "1"})
    return env


def defaults(env, *args):
    subprocess.run([exe("quorix-defaults"), *args], env=env, check=True, stdout=subprocess.DEVNULL)


def wait_for(done, seconds=30, step=0.02):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        v = done()
        if v:
            return v
        time.sleep(step)
    return None


# The local service.
log = open(os.path.join(work, "devservice.log"), "w")
service = subprocess.Popen([exe("quorix-devservice"), "--port", "0", "--resend-after", "0",
                            "--sessions", os.path.join(work, "sessions.json")], stdout=log, stderr=log)
port = wait_for(lambda: (m := re.search(r"listening on http://127\.0\.0\.1:(\d+)",
                                        open(os.path.join(work, "devservice.log")).read())) and int(m[1]), 10)
base = f"http://127.0.0.1:{port}"


def call(method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(base + path, data=data, method=method, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as r:
        text = r.read().decode()
    return json.loads(text) if text else None


def first_page_request():
    for e in (call("GET", "/dev/requests") or {}).get("requests", []):
        if e.get("method") == "GET" and e.get("path", "").startswith("/app"):
            return e["at"]
    return None


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                stat = open(f"/proc/{d}/stat").read()
                ppid = int(stat[stat.rfind(")") + 2:].split()[1])
                children.setdefault(ppid, []).append(int(d))
            except (OSError, ValueError):
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += children.get(p, [])
    return out


def proc_kib(pid, name, field):
    """A "Field: N kB" line of /proc/PID/NAME; 0 once the process is gone."""
    try:
        for line in open(f"/proc/{pid}/{name}"):
            if line.startswith(field + ":"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def pss_kib(pid):
    return proc_kib(pid, "smaps_rollup", "Pss")


def anonymous_kib(pid):
    return proc_kib(pid, "smaps_rollup", "Anonymous")


def switches(pid):
    total = 0
    try:
        for t in os.listdir(f"/proc/{pid}/task"):
            for line in open(f"/proc/{pid}/task/{t}/status"):
                if "ctxt_switches" in line:
                    total += int(line.split()[1])
    except OSError:
        pass
    return total


def watch(env, program, keys=None):
    args = [exe("quorix_bench_xwatch"), "--log", os.path.join(work, os.path.basename(program[0]) + ".log")]
    if keys:
        args += ["--keys", keys, "--keys-after", "400"]
    r = subprocess.run(args + ["--", *program], env=env, capture_output=True, text=True, timeout=60)
    fields = dict(kv.split("=") for kv in r.stdout.split())
    pid = int(fields.get("pid", 0))
    if pid:
        procs.append(pid)
    if r.returncode != 0:
        stop(pid)
        sys.exit(f"bench: {program[0]} drew no window: {r.stderr}")
    return pid, {k: float(v) for k, v in fields.items() if k != "pid"}


def alive(pid):
    try:
        stat = open(f"/proc/{pid}/stat").read()
    except OSError:
        return False
    return stat[stat.rfind(")") + 2] != "Z"


def stop(pid):
    if pid <= 0:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pid, sig)
        except OSError:
            break
        if wait_for(lambda: not alive(pid), 5):
            break
    if pid in procs:
        procs.remove(pid)
    time.sleep(0.3)


def settle_and_measure(pid, out):
    time.sleep(3)  # the page's scripts and the engine's first paints
    pids = tree(pid)
    if os.environ.get("BENCH_SMAPS"):  # to see what the UI process holds
        n = len(out.get("pss_ui", []))
        shutil.copyfile(f"/proc/{pid}/smaps", os.path.join(os.environ["BENCH_SMAPS"], f"{os.path.basename(exe_of(pid))}-{n}.smaps"))
    out.setdefault("pss_ui", []).append(pss_kib(pid) / 1024)
    out.setdefault("pss_tree", []).append(sum(pss_kib(p) for p in pids) / 1024)
    out.setdefault("anon_ui", []).append(anonymous_kib(pid) / 1024)
    before = switches(pid)
    time.sleep(idle)
    out.setdefault("wakeups", []).append((switches(pid) - before) / idle)
    # Then the window closed with Ctrl+W (both programs only hide it; the page runs on).
    subprocess.run(["xdotool", "key", "ctrl+w"], check=False)
    if not wait_for(lambda: not visible(pid), 5):
        print(f"bench: the window of {pid} did not hide on Ctrl+W", file=sys.stderr)
    time.sleep(1)
    before = switches(pid)
    time.sleep(idle)
    out.setdefault("wakeups_hidden", []).append((switches(pid) - before) / idle)


def exe_of(pid):
    return os.readlink(f"/proc/{pid}/exe")


def visible(pid):
    """Whether a window of the process is mapped (xdotool reads the window's _NET_WM_PID)."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    return bool(r.stdout.strip())


import launch_rows  # noqa: E402  (beside this file)
launch = launch_rows.run(sys.modules[__name__]) if "launch" in only else None
# BENCH_ONLY=launch: that row alone.
if only == {"launch"}:
    launch_rows.report(launch)
    service.terminate()
    service.wait()
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(0)

# A stored sign-in for the unlock rows: signed in once through the self-test directory.
signed = home_env("signed")
defaults(signed, "write", "server", "-string", base)
debug = os.path.join(work, "debug")
os.makedirs(debug)
defaults(signed, "write", "debugDir", "-string", debug)
data = os.path.join(signed["XDG_DATA_HOME"], "Quorix-bench")


def latest_code(email):
    """The code of the latest sign-in mail; nothing while none has come (the service says 404)."""
    try:
        return call("GET", f"/dev/mailbox/latest?email={email}").get("code")
    except urllib.error.HTTPError as e:
        if e.code == 404:
            return None
        raise


def send(text):
    tmp = os.path.join(debug, "cmd.tmp")
    open(tmp, "w").write(text)
    os.rename(tmp, os.path.join(debug, "cmd.txt"))
    wait_for(lambda: not os.path.exists(os.path.join(debug, "cmd.txt")), 10)


pid, _ = watch(signed, [exe("quorix")])
time.sleep(2)
send("type:operator@example.com\nkey:return\n")
code = wait_for(lambda: latest_code("operator@example.com"), 10)
time.sleep(1.5)
send(f"type:{code}\n")
wait_for(lambda: os.path.exists(os.path.join(data, "token")), 10)
time.sleep(1.5)
send(f"type:{PIN}\n")
time.sleep(0.5)
send(f"type:{PIN}\n")
if not wait_for(lambda: os.path.exists(os.path.join(data, "pin")), 10) or not wait_for(first_page_request, 20):
    stop(pid)
    sys.exit("bench: the sign-in did not reach the cabinet")
time.sleep(2)
stop(pid)
defaults(signed, "delete", "debugDir")
# The first-run card (launch at login) was answered once, as on an operator's machine: the
# timed starts show the cabinet itself, not the card over it.
defaults(signed, "write", "launchAsked", "-bool", "true")
token = open(os.path.join(data, "token")).read()

bare = home_env("bare")
bare["BENCH_COOKIE"] = token
r = {"client": {}, "bare": {}}
for i in range(runs):
    # Stored sign-in: unlock drawn, the PIN typed, the page's first request; against a bare
    # web view started with the cookie and the page.
    if "unlock" in only:
        call("DELETE", "/dev/requests")
        pid, t = watch(signed, [exe("quorix")], keys=PIN)
        at = wait_for(first_page_request, 20)
        if not at:
            stop(pid)
            failures = json.load(open(os.path.join(signed["XDG_CONFIG_HOME"], "quorix", "ru.quorix.Quorix.bench.json")))
            sys.exit("bench: the right PIN did not load the cabinet (failed PIN attempts: "
                     f"{failures.get('pinFailures')}); the client's output: {work}/quorix.log")
        r["client"].setdefault("unlock_drawn", []).append(t["damage"] - t["start"])
        r["client"].setdefault("digit_to_page", []).append(at - t["keys"])
        r["client"].setdefault("cabinet", []).append(t["damage"] - t["start"] + at - t["keys"])
        settle_and_measure(pid, r["client"])
        stop(pid)
    if "bare" in only:
        call("DELETE", "/dev/requests")
        pid, t = watch(bare, [exe("quorix_bench_bare_webkit"), base + "/app", "-"])
        at = wait_for(first_page_request, 20)
        if not at:
            stop(pid)
            sys.exit("bench: the bare web view did not load the page")
        r["bare"].setdefault("cabinet", []).append(at - t["start"])
        settle_and_measure(pid, r["bare"])
        stop(pid)
    # The same bare view taking the page's messages as the bridge does: what the engine
    # itself holds for a registered handler (its script engine in this process).
    if "handler" in only:
        call("DELETE", "/dev/requests")
        pid, t = watch(dict(bare, BENCH_HANDLER="1"), [exe("quorix_bench_bare_webkit"), base + "/app", "-"])
        if not wait_for(first_page_request, 20):
            stop(pid)
            sys.exit("bench: the bare web view with a handler did not load the page")
        time.sleep(3)
        r["bare"].setdefault("pss_ui_handler", []).append(pss_kib(pid) / 1024)
        r["bare"].setdefault("anon_ui_handler", []).append(anonymous_kib(pid) / 1024)
        if os.environ.get("BENCH_SMAPS"):
            shutil.copyfile(f"/proc/{pid}/smaps", os.path.join(os.environ["BENCH_SMAPS"], f"handler-{i}.smaps"))
        stop(pid)
    print(f"run {i + 1}/{runs} done", file=sys.stderr)

import alert_rows  # noqa: E402  (beside this file)
# Chromium's and GNOME Web's page rows before the alert rows (the page as quiet as above),
# their soak after them (on that soak's conversations).
import peer_rows  # noqa: E402
peers = peer_rows.run(sys.modules[__name__]) if "peers" in only else None
alerts = alert_rows.run(sys.modules[__name__]) if "alerts" in only else None
if peers:
    peer_rows.soaks(sys.modules[__name__], peers)
import frame_rows  # noqa: E402
frames = frame_rows.run(sys.modules[__name__], runs) if "fps" in only else None

med = {side: {k: statistics.median(v) for k, v in rows.items()} for side, rows in r.items()}
c, b = med["client"], med["bare"]
print(f"medians of {runs} alternating runs" + (f", GSK_RENDERER={os.environ['GSK_RENDERER']}" if os.environ.get("GSK_RENDERER") else ""))
print(f"{'what':44} {'client':>10} {'bare':>10} {'ratio':>7}")
rows = [("stored sign-in -> page's first request (s)", "cabinet", "cabinet"),
        ("PSS, UI process, cabinet up (MiB)", "pss_ui", "pss_ui"),
        ("  against a bare view with the handler (MiB)", "pss_ui", "pss_ui_handler"),
        ("  anonymous, against the view with the handler", "anon_ui", "anon_ui_handler"),
        ("PSS, whole tree, cabinet up (MiB)", "pss_tree", "pss_tree"),
        ("  anonymous, UI process (MiB)", "anon_ui", "anon_ui"),
        (f"idle {idle:.0f} s, UI process wake-ups (/s)", "wakeups", "wakeups"),
        (f"idle {idle:.0f} s hidden, UI wake-ups (/s)", "wakeups_hidden", "wakeups_hidden")]
for label, ck, bk in rows:
    if ck not in c or bk not in b:
        continue
    print(f"{label:44} {c[ck]:10.3f} {b[bk]:10.3f} {c[ck] / b[bk] if b[bk] else float('nan'):6.2f}x")
if "unlock_drawn" in c:
    print(f"  of which: unlock screen drawn {c['unlock_drawn']:.3f} s, last digit -> request {c['digit_to_page']:.3f} s")
if launch:
    launch_rows.report(launch)
if alerts:
    alert_rows.report(alerts)
if frames:
    frame_rows.report(frames)
if peers:
    peer_rows.report(peers)
for pid in list(procs):
    stop(pid)
service.terminate()
service.wait()
shutil.rmtree(work, ignore_errors=True)
