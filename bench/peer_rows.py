"""The peer rows of the benchmark: what an operator would use instead of the client, run by
bench.py with its own helpers (`b`), alternating with the client and the bare web view, each
started from outside through quorix_bench_xwatch with the same page (`/app`) and the same
session cookie (the stored sign-in's token).

- Chromium: `chromium --app=URL` with its own profile folder. The cookie is written into the
  profile's cookie database before the start, after one untimed start on about:blank made the
  profile, so no request comes before the measured one. The UI process is the browser process
  (the one started; Debian's wrapper script execs it).
- GNOME Web in web-app mode: `epiphany-browser --application-mode --profile=DIR URL`, DIR a
  web-app profile as Web makes one (org.gnome.Epiphany.WebApp_<sha1 of the name> under the data
  folder, with its .desktop file, `.app` and `.migrated`); the cookie goes into its
  cookies.sqlite the same way. The UI process is the epiphany process.

Rows: start -> the page's first `GET /app` (the client: unlock drawn + last digit -> request),
PSS of the UI process and of its whole family (its descendants and its session's processes),
wake-ups shown and minimized (the window iconified through the window manager, from outside,
as an operator's minimize button does: Chromium's app window quits on Ctrl+W), and the UI
process's memory from the 1,000th to the last page message of the soak's messages."""
import hashlib
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time

SOAK = int(os.environ.get("BENCH_PEER_SOAK", "3000"))
FIRST = 1000  # the memory row is from this message to the last
NAMES = ("client", "bare", "chromium", "web")


def family(b, pid):
    """The process, its descendants, and what it started into its session (xwatch starts each
    program in a session of its own) even once reparented away."""
    out = set(b.tree(pid))
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                stat = open(f"/proc/{d}/stat").read()
                if int(stat[stat.rfind(")") + 2:].split()[3]) == pid:
                    out.add(int(d))
            except (OSError, ValueError, IndexError):
                pass
    return sorted(out)


def chromium_args(profile, url):
    args = ["chromium", f"--user-data-dir={profile}",
            "--no-first-run",            # no welcome page or first-run dialogs
            "--password-store=basic",    # no keyring unlock prompt at start
            "--disable-sync",            # no sign-in-to-sync promotion or its requests
            f"--app={url}"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium refuses to start as root otherwise
    return args


def chrome_time(t):
    return int((t + 11644473600) * 1_000_000)  # microseconds since 1601


def chromium_cookie(profile, port, token):
    db = sqlite3.connect(os.path.join(profile, "Default", "Cookies"))
    cols = [r[1] for r in db.execute("PRAGMA table_info(cookies)")]
    now = time.time()
    row = {"creation_utc": chrome_time(now), "host_key": "127.0.0.1", "top_frame_site_key": "",
           "name": "quorix_sid", "value": token, "encrypted_value": b"", "path": "/",
           "expires_utc": chrome_time(now + 30 * 86400), "is_secure": 0, "is_httponly": 1,
           "last_access_utc": chrome_time(now), "has_expires": 1, "is_persistent": 1, "priority": 1,
           "samesite": -1, "source_scheme": 1, "source_port": port, "last_update_utc": chrome_time(now),
           "source_type": 0, "has_cross_site_ancestor": 0}
    missing = [c for c in cols if c not in row]
    if missing:
        sys.exit(f"bench: Chromium's cookie table has columns this bench does not know: {missing}")
    db.execute("DELETE FROM cookies WHERE name = 'quorix_sid'")
    db.execute(f"INSERT INTO cookies ({','.join(cols)}) VALUES ({','.join('?' * len(cols))})", [row[c] for c in cols])
    db.commit()
    db.close()


def web_profile(env, url):
    """A web-app profile as Web 43 makes one for an app named "Quorix"."""
    gid = "org.gnome.Epiphany.WebApp_" + hashlib.sha1(b"Quorix").hexdigest()
    profile = os.path.join(env["XDG_DATA_HOME"], gid)
    os.makedirs(profile, exist_ok=True)
    open(os.path.join(profile, ".app"), "w").close()
    with open(os.path.join(profile, ".migrated"), "w") as f:
        f.write("37")  # Web 43's profile version: no migration at start
    with open(os.path.join(profile, gid + ".desktop"), "w") as f:
        f.write(f"[Desktop Entry]\nName=Quorix\nExec=epiphany --application-mode \"--profile={profile}\" {url}\n"
                f"StartupNotify=true\nTerminal=false\nType=Application\nCategories=GNOME;GTK;\n"
                f"StartupWMClass={gid}\n")
    return profile


def web_cookie(profile, token):
    db = sqlite3.connect(os.path.join(profile, "cookies.sqlite"))
    db.execute("DELETE FROM moz_cookies WHERE name = 'quorix_sid'")
    db.execute("INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure, isHttpOnly, "
               "sameSite) VALUES ('quorix_sid', ?, '127.0.0.1', '/', ?, ?, 0, 1, 0)",
               (token, int(time.time()) + 30 * 86400, int(time.time())))
    db.commit()
    db.close()


def prepare(b):
    """Each peer's home and profile, made by one untimed start on about:blank, the cookie then
    written in. Every program of these rows gets a runtime folder, as on a desktop session
    (Web's web process cannot reach its UI process without one)."""
    runtime = os.path.join(b.work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    envs = {"client": dict(b.signed, XDG_RUNTIME_DIR=runtime), "bare": dict(b.bare, XDG_RUNTIME_DIR=runtime)}
    url = b.base + "/app"
    chromium = dict(b.home_env("chromium"), XDG_RUNTIME_DIR=runtime)
    profile = os.path.join(b.work, "chromium-profile")
    pid, _ = b.watch(chromium, chromium_args(profile, "about:blank"))
    time.sleep(3)
    b.stop(pid)
    chromium_cookie(profile, b.port, b.token)
    web = dict(b.home_env("web"), XDG_RUNTIME_DIR=runtime)
    web_dir = web_profile(web, url)
    pid, _ = b.watch(web, ["epiphany-browser", "--application-mode", f"--profile={web_dir}", "about:blank"])
    time.sleep(3)
    b.stop(pid)
    web_cookie(web_dir, b.token)
    programs = {
        "client": (envs["client"], [b.exe("quorix")], b.PIN),
        "bare": (envs["bare"], [b.exe("quorix_bench_bare_webkit"), url, "-"], None),
        "chromium": (chromium, chromium_args(profile, url), None),
        "web": (web, ["epiphany-browser", "--application-mode", f"--profile={web_dir}", url], None),
    }
    return programs


def first_request(b):
    for e in (b.call("GET", "/dev/requests") or {}).get("requests", []):
        if e.get("method") == "GET" and e.get("path", "").startswith("/app"):
            return e
    return None


def start(b, name, program):
    env, args, keys = program
    b.call("DELETE", "/dev/requests")
    pid, t = b.watch(env, args, keys=keys)
    e = b.wait_for(lambda: first_request(b), 20)
    if not e or not e.get("session_live"):
        b.stop(pid)
        sys.exit(f"bench: {name} did not load the page with the session cookie "
                 f"({'no request' if not e else 'the cookie did not name the live session'})")
    at = e["at"]
    return pid, (t["damage"] - t["start"] + at - t["keys"]) if keys else at - t["start"]


def windows(pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    return r.stdout.split()


def wakeups(b, pids):
    before = {p: b.switches(p) for p in pids}
    time.sleep(b.idle)
    after = {p: b.switches(p) for p in pids}
    ui = pids[0]
    # A process gone in between counts nothing (its switches read 0).
    return (after[ui] - before[ui]) / b.idle, sum(max(0, after[p] - before[p]) for p in pids) / b.idle


def measure(b, name, pid, out):
    time.sleep(3)  # the page's scripts and the engine's first paints
    pids = family(b, pid)
    pids.remove(pid)
    pids.insert(0, pid)
    out.setdefault("pss_ui", []).append(b.pss_kib(pid) / 1024)
    out.setdefault("pss_tree", []).append(sum(b.pss_kib(p) for p in pids) / 1024)
    out.setdefault("anon_ui", []).append(b.anonymous_kib(pid) / 1024)
    ui, tree = wakeups(b, pids)
    out.setdefault("wake_ui", []).append(ui)
    out.setdefault("wake_tree", []).append(tree)
    # Minimized through the window manager (an ICCCM iconify request, as the title bar's button
    # sends); the program and its page run on.
    for w in windows(pid):
        subprocess.run(["xdotool", "windowminimize", w], check=False)
    if not b.wait_for(lambda: not windows(pid), 5):
        print(f"bench: the window of {name} did not minimize", file=sys.stderr)
    time.sleep(1)
    pids = [p for p in pids if b.alive(p)]
    ui, tree = wakeups(b, pids)
    out.setdefault("wake_ui_hidden", []).append(ui)
    out.setdefault("wake_tree_hidden", []).append(tree)


def run(b):
    programs = prepare(b)
    result = {n: {} for n in NAMES}
    for i in range(b.runs):
        for name in NAMES:
            pid, took = start(b, name, programs[name])
            result[name].setdefault("start", []).append(took)
            measure(b, name, pid, result[name])
            b.stop(pid)
        print(f"peer run {i + 1}/{b.runs} done", file=sys.stderr)
    result["programs"] = programs
    return result


def soaks(b, result):
    """After the alert rows, whose soak's conversations these take (the service keeps 200)."""
    programs = result.pop("programs")
    daemon = subprocess.Popen(["dunst"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
        if shutil.which("dunst") else None
    time.sleep(0.5)
    try:
        dialogs = conversations(b)
        for name in ("client", "chromium", "web"):
            pid, _ = start(b, name, programs[name])
            time.sleep(3)
            result[name]["soak"] = soak(b, pid, dialogs)
            b.stop(pid)
    finally:
        if daemon:
            daemon.terminate()
            daemon.wait()


def conversations(b):
    """100 conversations for every program's soak: the alert rows' soak's, made here when those
    rows did not run."""
    ids = [d["id"] for d in b.call("GET", "/dev/dialogs")["dialogs"]][-100:]
    while len(ids) < 100:
        ids.append(b.call("POST", "/dev/visitor/message", {"text": "Здравствуйте"})["dialog"])
    return ids


def soak(b, pid, dialogs):
    """The soak's messages at its pace (about 60 a second) into the same conversations; the UI
    process's anonymous memory and PSS after the FIRST-th and the last."""
    samples, first = {}, FIRST if SOAK > FIRST else SOAK // 2
    for i in range(SOAK):
        b.call("POST", "/dev/visitor/message", {"text": f"Сообщение {i} посетителя", "dialog": dialogs[i % 100]})
        if i + 1 in (first, SOAK):
            time.sleep(3)  # the page's next poll and what it raises
            samples[i + 1] = (b.anonymous_kib(pid) / 1024, b.pss_kib(pid) / 1024)
        else:
            time.sleep(1 / 60)
    (a0, p0), (a1, p1) = samples[min(samples)], samples[SOAK]
    return a0, a1, p0, p1


def report(result):
    med = {n: {k: statistics.median(v) for k, v in result[n].items() if k != "soak"} for n in NAMES}
    c, ch, w, bare = med["client"], med["chromium"], med["web"], med["bare"]
    print(f"\npeers: medians of {len(result['client']['start'])} alternating runs, the client's start is "
          f"unlock drawn + last digit -> request; minimized through the window manager")
    print(f"{'what':38} {'client':>8} {'bare':>8} {'chromium':>9} {'web':>8} {'/chr':>6} {'/web':>6}  target")

    def line(label, key, target):
        vals = [m[key] for m in (c, bare, ch, w)]
        print(f"{label:38} " + " ".join(f"{v:{8 if k != 2 else 9}.3f}" for k, v in enumerate(vals)) +
              f" {c[key] / ch[key]:5.2f}x {c[key] / w[key]:5.2f}x  {target}")
    line("start -> page's first request (s)", "start", "<= 0.8x Chromium's")
    line("PSS, UI process, page up (MiB)", "pss_ui", "")
    line("  anonymous, UI process (MiB)", "anon_ui", "")
    line("PSS, whole tree, page up (MiB)", "pss_tree", f"<= 0.9x the smaller peer's "
         f"({c['pss_tree'] / min(ch['pss_tree'], w['pss_tree']):.2f}x)")
    line(f"wake-ups/s shown, UI process", "wake_ui", "<= 1.0x GNOME Web's")
    line(f"wake-ups/s shown, whole tree", "wake_tree", "")
    line(f"wake-ups/s minimized, UI process", "wake_ui_hidden", "")
    line(f"wake-ups/s minimized, whole tree", "wake_tree_hidden", "")
    soaks = {n: result[n]["soak"] for n in ("client", "chromium", "web") if "soak" in result[n]}
    if soaks:
        print(f"UI process from the {FIRST if SOAK > FIRST else SOAK // 2:,}th to the {SOAK:,}th page message, target: within 1 %")
        for n, (a0, a1, p0, p1) in soaks.items():
            print(f"  {n:10} anonymous {a0:.1f} -> {a1:.1f} MiB ({(a1 / a0 - 1) * 100:+.2f} %), "
                  f"PSS {p0:.1f} -> {p1:.1f} MiB ({(p1 / p0 - 1) * 100:+.2f} %)")
