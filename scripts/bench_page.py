#!/usr/bin/env python3
"""The benchmark page (docs/BENCHMARKS.md) and the sources its figures were measured on.

  bench_page.py declared
      The benchmarks the checkout's CMake files declare, one a line.
  bench_page.py record BUILD RUNS BENCH...
      Before a run: the commit, and per benchmark the sources it is built from and their digest,
      into RUNS/<bench>.sources: the benchmark's own sources and every source and header of the
      libraries it links, as the build's ninja files list them (the link's inputs and the
      compiler's header dependencies), with the CMakeLists.txt of their folders.
  bench_page.py write PAGE RUNS STARTED ELAPSED LOAD_BEFORE LOAD_AFTER JOBS BENCH...
      Writes the rows of the named benchmarks from their outputs in RUNS (what scripts/bench.sh
      keeps there) and keeps the page's other rows as they are (dropping those of benchmarks the
      checkout no longer declares). Each row carries the commit and the digest of its sources; the
      paths go to the page's sources file (PAGE with .sources for .md).
  bench_page.py check [--root DIR] [--page PAGE] [BENCH...]
      Fails when a row's digest differs from that of the same files in the checkout (or DIR), when
      a benchmark the build declares has no row or a row names one it no longer declares; names
      the benchmarks to run again. Only the named benchmarks, when some are named. Needs no build.
KQ_BENCH_PAGE_ROOT, where set, is the tree the page describes (default: this checkout); `record`
always lists the files of the checkout its build was made from.
"""
import hashlib
import os
import platform
import re
import subprocess
import sys

SPREAD = re.compile(r"\d\s*\(\s*-?\d+(\.\d+)?(e[-+]?\d+)?\s*(\.\.|to)\s*-?\d")
MEMORY = re.compile(r"\s*(memory|peak memory|peak RSS|resident peak)\b", re.I)
MACHINE = "machine:"
# The platform log's lines ("E/Tag: text"): what the engines say as they work, not figures.
LOG = re.compile(r"^[VDIWEFS]/[^:\n]*: ")
# A figure with its spread: "M (L..H)", "M (spread L .. H)", "M (min L, max H)", "M, spread L .. H".
NUM = r"(-?\d+(?:\.\d+)?(?:e[-+]?\d+)?)"
SPREAD_OF = re.compile(NUM + r"(?:\s*\(\s*(?:spread\s*|min\s*)?|,\s*spread\s*)" + NUM +
                       r"\s*(?:\.\.|,\s*max|to)\s*" + NUM)
ROW = re.compile(r"^\| `([^`]+)` \|")
DIGEST_CELL = re.compile(r"sources `([0-9a-f]{16})`")
DECLARED = re.compile(r"\bkq_bench\(\s*([A-Za-z0-9_]+)")


def tree_root():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.abspath(os.environ.get("KQ_BENCH_PAGE_ROOT") or here)


def read(path, default=""):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return default


def sources_path(page):
    return re.sub(r"\.md$", "", page) + ".sources"


# The files that set how every benchmark is built (build type, optimisation, compile and link
# options). Only their settings lines count, so a deliverable added to the top CMakeLists.txt or a
# test helper changed in Kq.cmake leaves every row fresh, while a change of build type fails them.
SETTINGS_FILES = ("CMakeLists.txt", "cmake/Kq.cmake", "scripts/setup.sh", "scripts/bench.sh")
SETTINGS_MARK = "#build-settings"
SETTINGS_LINE = re.compile(r"CMAKE_BUILD_TYPE|compile_options|link_options|compile_definitions|"
                           r"CMAKE_[A-Z_]*FLAGS|INTERPROCEDURAL|LP_NUM_THREADS|MESA_|"
                           r"(^|\s)-(O[0-3gs]?|g[0-9]?|f[a-z-]+|m[a-z0-9=-]+)(\s|$|\))")


def settings_content(data):
    """The settings lines of a build file, comments left out."""
    lines = []
    for line in data.decode("utf-8", "replace").splitlines():
        code = line.split("#", 1)[0].strip() if not line.lstrip().startswith("#!") else ""
        if code and SETTINGS_LINE.search(code):
            lines.append(code)
    return "\n".join(lines).encode()


def digest(root, paths):
    """One digest of the files' paths and contents (a missing file counts as such); for a path
    marked with SETTINGS_MARK, of the file's settings lines only."""
    h = hashlib.sha256()
    for p in sorted(paths):
        name = p[:-len(SETTINGS_MARK)] if p.endswith(SETTINGS_MARK) else p
        try:
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if name != p:
                data = settings_content(data)
            content = hashlib.sha256(data).hexdigest()
        except OSError:
            content = "missing"
        h.update(("%s\0%s\n" % (p, content)).encode())
    return h.hexdigest()[:16]


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", build, "-t"] + list(args), check=True,
                          capture_output=True, text=True).stdout


def header_deps(build):
    """The compiler's dependencies of every object built, keyed by the object's own source."""
    deps, current = {}, None
    for line in ninja(build, "deps").splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = []
        elif current is not None:
            name = line.strip()
            if not current:
                deps[os.path.normpath(os.path.join(build, name))] = current
            current.append(name)
    return deps


def measured_sources(root, build, bench, deps):
    """The checkout's files whose contents the benchmark's program is built from."""
    found = set()
    for src in ninja(build, "inputs", "bench/" + bench).split():
        src = os.path.normpath(os.path.join(build, src))
        for f in deps.get(src, [src]):
            found.add(os.path.normpath(os.path.join(build, f)))
    inside = set()
    for f in found:
        if f.startswith(build + os.sep) or not f.startswith(root + os.sep):
            continue  # generated in the build, or a system file
        rel = os.path.relpath(f, root)
        inside.add(rel)
        # The folder's build description and those above it (not the top one, which every
        # benchmark would share): a source added to a library changes one of them.
        d = os.path.dirname(rel)
        while d:
            if os.path.exists(os.path.join(root, d, "CMakeLists.txt")):
                inside.add(os.path.join(d, "CMakeLists.txt"))
            d = os.path.dirname(d)
    inside.update(f + SETTINGS_MARK for f in SETTINGS_FILES)
    return sorted(inside)


def cell(lines):
    return "<br>".join(l.strip().replace("|", "\\|") for l in lines) if lines else ""


def ratios(lines):
    """The (label, median, low, high) of each figure printed with its spread, in order."""
    out = []
    for l in lines:
        if l.startswith(("timed:", "peer:", MACHINE)) or MEMORY.match(l):
            continue
        for m in SPREAD_OF.finditer(l):
            # What the figure is: its line up to the figure, without the sides' own times.
            label = re.sub(r"\s+", " ", l[:m.start()]).split(";")[0]
            label = re.sub(r"(:\s+ours\b.*|\b(time )?ratio( median)?|\bmedian)\W*$", "",
                           label.strip(" :;,")).strip(" :;,")
            out.append((label or "figure", float(m.group(1)), float(m.group(2)),
                        float(m.group(3))))
    return out


def second_run(first, out, rc):
    """What the second run's ratios were beside the first run's spread."""
    if not out:
        return "not run again"
    if rc != "0":
        return "FAILED (exit %s)" % rc
    again = ratios(out.splitlines())
    if len(again) != len(first):
        return "%d figures with a spread, the first run %d" % (len(again), len(first))
    if not first:
        return "no figure with a spread"
    moved = ["%s %g (first run %g (%g..%g))" % (a[0], a[1], f[1], f[2], f[3])
             for f, a in zip(first, again) if not f[2] <= a[1] <= f[3]]
    return "<br>".join(["%d of %d figures within the first run's spread" %
                        (len(first) - len(moved), len(first))] +
                       [m.replace("|", "\\|") for m in moved])


def split_page(text):
    """The page's rows and output sections by benchmark."""
    rows, outputs = {}, {}
    for line in text.splitlines():
        m = ROW.match(line)
        if m:
            rows[m.group(1)] = line
    for m in re.finditer(r"^### `([^`]+)`\n\n```\n.*?\n```\n", text, re.S | re.M):
        outputs[m.group(1)] = m.group(0)
    return rows, outputs


def read_sources(path):
    """{benchmark: (digest, [paths])} of a sources file."""
    out, name = {}, None
    for line in read(path).splitlines():
        if line.startswith("#") or not line.strip():
            continue
        if line.startswith(" "):
            if name:
                out[name][1].append(line.strip())
        else:
            name, dig = line.split()[:2]
            out[name] = (dig, [])
    return out


def record(argv):
    build, runs = os.path.abspath(argv[0]), argv[1]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    commit = subprocess.run(["git", "-C", root, "rev-parse", "--short=12", "HEAD"],
                            capture_output=True, text=True).stdout.strip() or "?"
    deps = header_deps(build)
    for b in argv[2:]:
        paths = measured_sources(root, build, b, deps)
        # A commit with changes not yet committed to the files measured is marked so.
        dirty = subprocess.run(["git", "-C", root, "status", "--porcelain", "--"] + paths,
                               capture_output=True, text=True).stdout.strip()
        with open(os.path.join(runs, b + ".sources"), "w", encoding="utf-8") as f:
            f.write("%s %s %s\n" % (b, digest(root, paths), commit + ("+changes" if dirty else "")))
            f.write("".join("  %s\n" % p for p in paths))
    return 0


def write(argv):
    page, runs, started, elapsed, before, after, jobs = argv[:7]
    benches = sorted(argv[7:])
    root = tree_root()
    rows, outputs = split_page(read(page))
    sources = read_sources(sources_path(page))
    built = declared(root)
    for b in list(rows):
        if b not in built:
            del rows[b]
            outputs.pop(b, None)
    failed, unsaid = [], []
    commit = "?"
    day = started.split()[0] if started != "?" else "?"
    for b in benches:
        out = read(os.path.join(runs, b + ".full.out"))
        rc = read(os.path.join(runs, b + ".full.rc"), "?").strip()
        secs = read(os.path.join(runs, b + ".seconds"), "?").strip()
        lines = out.splitlines()
        logged = sum(1 for l in lines if LOG.match(l))
        lines = [l for l in lines if not LOG.match(l)]
        timed = [l[len("timed:"):].strip() for l in lines if l.startswith("timed:")]
        peer = [l[len("peer:"):].strip() for l in lines if l.startswith("peer:")]
        machine = [l[len(MACHINE):].strip() for l in lines if l.startswith(MACHINE)]
        memory = [l for l in lines if MEMORY.match(l)]
        # Every other line is a figure or the caption of one: ratio lines, result rows and the
        # headings of their tables.
        figures = [l for l in lines if l.strip() and not l.startswith(("timed:", "peer:", MACHINE))
                   and not MEMORY.match(l)]
        if rc == "0" and not machine:
            unsaid.append(b)
        if rc != "0":
            failed.append((b, "exit %s" % rc))
            figures = ["FAILED (exit %s): %s" % (rc, (lines[-1] if lines else "no output"))]
        run_sources = os.path.join(runs, b + ".sources")
        if b not in read_sources(run_sources):
            print("no sources recorded for %s in %s" % (b, runs), file=sys.stderr)
            return 2
        dig, paths = read_sources(run_sources)[b]
        commit = read(run_sources).split()[2]
        sources[b] = (dig, paths)
        measured = "sources `%s` (%d files), commit `%s`, %s" % (dig, len(paths), commit, day)
        again = second_run(ratios(lines), read(os.path.join(runs, b + ".again.out")),
                           read(os.path.join(runs, b + ".again.rc"), "?").strip())
        if again.startswith("FAILED"):
            failed.append((b, "second run: " + again))
        rows[b] = "| `%s` | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            b, cell(timed), cell(peer), cell(figures), cell(memory), cell(machine), again, secs,
            measured)
        kept = "\n".join(lines).rstrip()
        if logged:
            kept += "\n(%d lines of the platform log left out)" % logged
        outputs[b] = "### `%s`\n\n```\n%s\n```\n" % (b, kept)

    cpu, mem_kib = "?", 0
    for line in read("/proc/cpuinfo").splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    for line in read("/proc/meminfo").splitlines():
        if line.startswith("MemTotal:"):
            mem_kib = int(line.split()[1])
    stale = [m for m in rows if ROW.match(rows[m]) and not DIGEST_CELL.search(rows[m])]
    with open(page, "w", encoding="utf-8") as f:
        f.write("# Benchmarks\n\n")
        f.write("Written by `scripts/bench.sh` (do not edit by hand: run it again; "
                "`scripts/bench.sh build NAME...` runs the named benchmarks again and rewrites "
                "their rows, keeping the others). Each row names the commit and the digest of the "
                "sources it was measured on (the benchmark's own sources and every source and "
                "header of the libraries it links; the paths are in `%s`); "
                "`scripts/check_bench_page.sh` names the rows whose sources have changed since.\n\n"
                % os.path.relpath(sources_path(page), os.path.dirname(os.path.abspath(page))))
        f.write("The last run: %s benchmarks (%s), each pinned to a core of its own with "
                "`taskset`, %s at once, longest first; %s s in all.\n\n"
                % (len(benches), ", ".join("`%s`" % b for b in benches), jobs, elapsed))
        f.write("- started: %s, at commit `%s`\n" % (started, commit))
        f.write("- machine: %s, %d cores, %.1f GiB of memory; Linux %s\n"
                % (cpu, os.cpu_count(), mem_kib / 1048576, platform.release()))
        f.write("- load average (1, 5, 15 min) when the run began: %s; when it ended: %s "
                "(other builds and tests shared the machine; the benchmarks time the thread's or "
                "process's CPU time where they can, so other work counts less)\n" % (before, after))
        f.write("- build: the normal build (RelWithDebInfo), `LP_NUM_THREADS=0` "
                "`MESA_SHADER_CACHE_DISABLE=true`\n\n")
        f.write("Each benchmark first checks that both sides give the same answers, then times "
                "interleaved rounds. The figures are every line the benchmark prints but what "
                "is timed, the peer and the memory lines. A ratio is our time over the peer's "
                "(below 1: ours is faster) as the median of the rounds with the smallest and "
                "largest in brackets, unless the line says otherwise. Where a side has no outside "
                "peer the line says what it is compared with. Memory lines are the resident peak "
                "of the work (or what is kept between calls) of each side, measured in a child "
                "process. The column \"on another machine\" is what the benchmark says of its "
                "own ratios: whether a run on another machine would give them within their spread, "
                "or what of the machine moves them. Every benchmark ran twice, the second pass "
                "after the first had ended; \"second run\" names the ratios it gave outside the "
                "first run's spread (the spread is of the rounds of one run). Lines of the "
                "platform log are left out.\n\n")
        if failed:
            f.write("**Failed:** %s\n\n" % ", ".join("`%s` (%s)" % x for x in failed))
        if stale:
            f.write("**Measured before sources were recorded** (run again): %s\n\n"
                    % ", ".join("`%s`" % b for b in sorted(stale)))
        if unsaid:
            f.write("**Saying nothing of the machine** (a `machine:` line is missing): %s\n\n"
                    % ", ".join("`%s`" % b for b in unsaid))
        f.write("| benchmark | what is timed | peer | figures | memory | on another machine "
                "| second run | seconds | measured |\n")
        f.write("|---|---|---|---|---|---|---|---|---|\n")
        for b in sorted(rows):
            f.write(rows[b] + "\n")
        f.write("\n## Output of each run\n\n")
        f.write("\n".join(outputs[b] for b in sorted(outputs)))
    with open(sources_path(page), "w", encoding="utf-8") as f:
        f.write("# Generated by scripts/bench.sh: per benchmark, the digest of the sources its "
                "figures in BENCHMARKS.md were measured on, then those files.\n")
        for b in sorted(sources):
            if b in rows:
                f.write("%s %s\n" % (b, sources[b][0]))
                f.write("".join("  %s\n" % p for p in sources[b][1]))
    print("wrote %s (%d benchmarks run, %d failed)" % (page, len(benches), len(failed)))
    if unsaid:
        print("no machine: line from %s" % " ".join(unsaid), file=sys.stderr)
    return 1 if failed or unsaid else 0


def declared(root):
    """The benchmarks the checkout's CMake files declare."""
    names = set()
    for d, subdirs, files in os.walk(root):
        subdirs[:] = [s for s in subdirs if not s.startswith((".", "build"))]
        for f in files:
            if f == "CMakeLists.txt" or f.endswith(".cmake"):
                text = read(os.path.join(d, f))
                text = "\n".join(l.split("#", 1)[0] for l in text.splitlines())
                names.update(DECLARED.findall(text))
    names.discard("target")  # the function's own definition
    return names


def check(argv):
    root = tree_root()
    page, only = None, []
    while argv:
        if argv[0] == "--root":
            root = os.path.abspath(argv[1])
            argv = argv[2:]
        elif argv[0] == "--page":
            page = argv[1]
            argv = argv[2:]
        elif argv[0].startswith("-"):
            print("unknown argument %s" % argv[0], file=sys.stderr)
            return 2
        else:
            only.append(argv[0])
            argv = argv[1:]
    page = page or os.path.join(root, "docs", "BENCHMARKS.md")
    rows, _ = split_page(read(page))
    sources = read_sources(sources_path(page))
    built = declared(root)
    stale = []
    for b in sorted(only or (set(rows) | built)):
        m = DIGEST_CELL.search(rows.get(b, ""))
        if b not in rows:
            why = "no row on the page"
        elif b not in built:
            why = "no longer declared by the build"
        elif not m or b not in sources:
            why = "no digest of its sources on the page"
        elif m.group(1) != sources[b][0]:
            why = "the page's digest differs from its sources file"
        elif digest(root, sources[b][1]) != m.group(1):
            changed = [p for p in sources[b][1]
                       if not os.path.exists(os.path.join(root, p.replace(SETTINGS_MARK, "")))]
            why = "sources changed since it ran" + (" (gone: %s)" % ", ".join(changed[:3])
                                                    if changed else "")
        else:
            continue
        stale.append(b)
        print("stale: %-32s %s" % (b, why))
    if stale:
        gone = [b for b in stale if b not in built]
        again = [b for b in stale if b in built]
        if again:
            print("run again: scripts/bench.sh build %s" % " ".join(again))
        if gone:
            print("and drop the rows of %s" % " ".join(gone))
        return 1
    print("every figure of %s was measured on the checkout's sources (%d benchmarks)"
          % (os.path.relpath(page, root), len(only or rows)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "declared":
        print("\n".join(sorted(declared(tree_root()))))
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == "record":
        sys.exit(record(sys.argv[2:]))
    if len(sys.argv) > 1 and sys.argv[1] == "write":
        sys.exit(write(sys.argv[2:]))
    if len(sys.argv) > 1 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2:]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
