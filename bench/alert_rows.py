"""The alert rows of the benchmark, run by bench.py with its own helpers (`b`):

- popup: a visitor writes while the cabinet is up and another window is in front; from the
  service's answer to the page's poll that carries the message (its request log stamp) to
  the popup's map and first damage (quorix_bench_popupwatch on a second X connection). The
  bare web view with the same page and a bare window of the popup's size gives the page's and
  the engine's own cost of a post; the row is the client's time over it.
- soak: BENCH_SOAK (20000, a long shift) messages into 100 conversations at about 60 a second;
  the UI process's PSS, RSS and anonymous memory after the first 1,000 and at the end. The anonymous
  figure (what the process allocated itself, no file's pages) does not move when other
  programs that map the same libraries start or end, as PSS does."""
import os
import shutil
import statistics
import subprocess
import time

SOAK = int(os.environ.get("BENCH_SOAK", "20000"))
FIRST = min(1000, SOAK)
POPUPS = int(os.environ.get("BENCH_POPUPS", "15"))


def served(b, seq):
    """When the service's answer to the page's poll carried the entry."""
    return b.wait_for(lambda: b.call("GET", f"/dev/served?seq={seq}").get("at"), 5)


def up(b, side):
    """The client unlocked, or the bare web view, with the page loaded and another window in front."""
    b.call("DELETE", "/dev/requests")
    if side == "client":
        pid, _ = b.watch(b.signed, [b.exe("quorix")], keys=b.PIN)
    else:
        env = dict(b.bare, BENCH_POPUP="1")
        pid, _ = b.watch(env, [b.exe("quorix_bench_bare_webkit"), b.base + "/app", "-"])
    if not b.wait_for(b.first_page_request, 20):
        b.stop(pid)
        raise SystemExit(f"bench: the {side} did not load the cabinet")
    time.sleep(3)
    cover, _ = b.watch(b.bare, [b.exe("quorix_bench_bare_gtk")])
    time.sleep(0.5)
    return pid, cover


def popups(b, pid, dialog):
    watcher = subprocess.Popen([b.exe("quorix_bench_popupwatch"), "--pid", str(pid)], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    out = []
    for i in range(POPUPS + 1):
        watcher.stdin.write("arm\n")
        watcher.stdin.flush()
        if watcher.stdout.readline().strip() != "armed":
            break
        time.sleep(0.3)
        posted = b.call("POST", "/dev/visitor/message", {"dialog": dialog, "text": f"Сообщение {i}"})
        fields = dict(kv.split("=") for kv in watcher.stdout.readline().split())
        at = served(b, posted["seq"])
        if "damage" in fields and at and i > 0:  # the first showing is untimed
            out.append((float(fields["damage"]) - at) * 1000)
    watcher.stdin.write("quit\n")
    watcher.stdin.close()
    watcher.wait()
    return out


def soak(b, pid):
    dialogs, samples = [], {}
    for i in range(SOAK):
        body = {"text": f"Сообщение {i} посетителя"}
        if len(dialogs) >= 100:
            body["dialog"] = dialogs[i % 100]
        r = b.call("POST", "/dev/visitor/message", body)
        if len(dialogs) < 100:
            dialogs.append(r["dialog"])
        if i + 1 in (FIRST, SOAK) or (i + 1) % 2000 == 0:
            time.sleep(3)  # the page's next poll and the alerts it raises
            samples[i + 1] = (b.pss_kib(pid) / 1024, b.proc_kib(pid, "status", "VmRSS") / 1024, b.anonymous_kib(pid) / 1024)
            if os.environ.get("BENCH_SOAK_SMAPS"):  # to see what grew
                with open(os.path.join(os.environ["BENCH_SOAK_SMAPS"], f"soak-{i + 1}.smaps"), "w") as f:
                    f.write(open(f"/proc/{pid}/smaps").read())
        else:
            time.sleep(1 / 60)
    return samples


def run(b):
    result = {}
    # The desktop's notification daemon, as an operator has one.
    daemon = subprocess.Popen(["dunst"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
        if shutil.which("dunst") else None
    time.sleep(0.5)
    for side in ("client", "bare"):
        pid, cover = up(b, side)
        first = b.call("POST", "/dev/visitor/message", {"text": "Здравствуйте", "visitor": "Анна"})
        time.sleep(2)
        result[side] = {"popup": popups(b, pid, first["dialog"])}
        if side == "client":
            result[side]["soak"] = soak(b, pid)
        b.stop(cover)
        b.stop(pid)
    if daemon:
        daemon.terminate()
        daemon.wait()
    return result


def report(result):
    c, bare = result["client"]["popup"], result["bare"]["popup"]
    if c and bare:
        over = statistics.median(bare)
        print(f"{'page notify -> popup drawn (ms)':44} {statistics.median(c):10.3f} {over:10.3f}"
              f"   over the bare: median {statistics.median(c) - over:.1f} ms, slowest {max(c) - over:.1f} ms"
              f" ({len(c)} showings; client slowest {max(c):.1f}, fastest {min(c):.1f})")
    else:
        print("page notify -> popup drawn: no figure (popup not seen)")
    s = result["client"].get("soak", {})
    if FIRST in s and SOAK in s:
        (p0, r0, u0), (p1, r1, u1) = s[FIRST], s[SOAK]
        print("  soak samples (messages: PSS, RSS, anonymous MiB): " +
              ", ".join(f"{n}: {p:.1f}, {r:.1f}, {u:.1f}" for n, (p, r, u) in sorted(s.items())))
        print(f"soak, {SOAK} messages, UI process: PSS {p0:.1f} -> {p1:.1f} MiB ({(p1 / p0 - 1) * 100:+.1f} %), "
              f"RSS {r0:.1f} -> {r1:.1f} MiB ({(r1 / r0 - 1) * 100:+.1f} %), "
              f"anonymous {u0:.1f} -> {u1:.1f} MiB ({(u1 / u0 - 1) * 100:+.1f} %), after {FIRST} -> at the end")
