"""The launch row: a signed-out start to the sign-in screen's first frame, against GTK drawing
the same screen (bench/bare_signin.c) and an empty window (bench/bare_gtk.c).

Each run starts the three one after the other (the client and the same screen taking turns
at going first), so the client's time pairs with the baselines' of the same run; the row gives
the medians and the worst run's ratio to the same screen."""
import os
import shutil
import statistics
import sys

PROGRAMS = (("client", "quorix"), ("same", "quorix_bench_bare_signin"), ("empty", "quorix_bench_bare_gtk"))


def renderer():
    """The renderer the programs use: GSK_RENDERER where it is set (they all inherit it), else
    GTK's own choice, which is the same for each of them."""
    return os.environ.get("GSK_RENDERER") or "GTK's default"


def run(b):
    fresh = b.home_env("fresh")
    bare = b.home_env("bare")

    def signed_out():
        # As on an operator's machine: no preferences or sign-in, the caches of earlier starts.
        for d in (fresh["XDG_CONFIG_HOME"], fresh["XDG_DATA_HOME"]):
            shutil.rmtree(d, ignore_errors=True)
        b.defaults(fresh, "write", "server", "-string", b.base)

    def start(side, name):
        if side == "client":
            signed_out()
        pid, t = b.watch(fresh if side == "client" else bare, [b.exe(name)])
        b.stop(pid)
        return t["damage"] - t["start"]

    # One untimed start of each fills the caches (shaders, unpacked fonts) the timed ones find.
    for side, name in PROGRAMS:
        start(side, name)
    times = {side: [] for side, _ in PROGRAMS}
    for i in range(b.runs):
        # The client and the same screen take turns at going first, so neither always follows
        # the other.
        order = PROGRAMS if i % 2 == 0 else (PROGRAMS[1], PROGRAMS[0], PROGRAMS[2])
        for side, name in order:
            times[side].append(start(side, name))
        print(f"launch run {i + 1}/{b.runs} done", file=sys.stderr)
    return times


def report(times):
    med = {side: statistics.median(v) for side, v in times.items()}
    ratios = [c / s for c, s in zip(times["client"], times["same"])]
    worst = max(range(len(ratios)), key=ratios.__getitem__)
    print(f"launch -> first frame (s), renderer: {renderer()}")
    print(f"  {'client':>12} {'same screen':>12} {'empty window':>12}   (bench/bare_signin.c, bench/bare_gtk.c)")
    print(f"  {med['client']:12.3f} {med['same']:12.3f} {med['empty']:12.3f}   medians of {len(ratios)}")
    print(f"  client / same screen {med['client'] / med['same']:.2f}x (worst run {ratios[worst]:.2f}x, run {worst + 1}),"
          f" client / empty window {med['client'] / med['empty']:.2f}x")
    for side, label in (("client", "client"), ("same", "same screen"), ("empty", "empty window")):
        print(f"  {label + ' runs':20} " + " ".join(f"{v:.3f}" for v in times[side]))
    print(f"  {'ratios, run by run':20} " + " ".join(f"{v:.2f}" for v in ratios))
