#!/usr/bin/env python3
"""Fails when the flight game's files include each other in a circle.

A unit is one header of include/ together with the sources that implement it:
a source's first quoted include names its own header (a source whose first
quoted include is not one of ours is a unit of its own). A unit depends on
every header of ours that one of its files includes. The check prints each
circle it finds, with the include lines that close it, and exits 1.

Usage: include_graph.py <flight folder>
       include_graph.py --self-test   (the check on small generated folders)
"""

import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def quoted_includes(path):
    with open(path, encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def resolve(including, name, include_dir):
    """The header of ours an include line names, or None."""
    for base in (os.path.dirname(including), include_dir):
        candidate = os.path.realpath(os.path.join(base, name))
        if os.path.dirname(candidate) == include_dir and os.path.isfile(candidate):
            return os.path.basename(candidate)
    return None


def build_graph(root):
    include_dir = os.path.realpath(os.path.join(root, "include"))
    headers = sorted(n for n in os.listdir(include_dir) if n.endswith(".h"))
    sources = sorted(n for n in os.listdir(root) if n.endswith(".cpp"))
    members = {h: ["include/" + h] for h in headers}  # unit -> its files
    files = [("include/" + h, h) for h in headers]
    for s in sources:
        names = quoted_includes(os.path.join(root, s))
        own = resolve(os.path.join(root, s), names[0], include_dir) if names else None
        unit = own if own is not None else s
        members.setdefault(unit, []).append(s)
        files.append((s, unit))
    edges = {u: {} for u in members}  # unit -> {unit it depends on: (file, include)}
    for path, unit in files:
        full = os.path.join(root, path)
        for name in quoted_includes(full):
            target = resolve(full, name, include_dir)
            if target is not None and target != unit:
                edges[unit].setdefault(target, (path, name))
    return members, edges


def strongly_connected(edges):
    """Tarjan's components, iterative; only those with more than one unit."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def one_circle(component, edges):
    """A shortest path from the first unit back to itself inside the component."""
    inside = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(edges[node]):
            if child not in inside:
                continue
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child not in previous:
                previous[child] = node
                queue.append(child)
    return [start]


def self_test():
    """Folders whose answer is known: a circle through a part's source, through
    a header, through an include by a relative path, and the same folders with
    the back edge removed or hidden behind a forward declaration."""
    cases = [
        # (files, circle expected)
        ({"include/Craft.h": "", "include/Game.h": '#include "Craft.h"\n',
          "craft.cpp": '#include "Craft.h"\n',
          "craft_part.cpp": '#include "Craft.h"\n#include "Game.h"\n',
          "game.cpp": '#include "Game.h"\n'}, True),
        ({"include/Craft.h": "", "include/Game.h": '#include "Craft.h"\n',
          "craft.cpp": '#include "Craft.h"\n', "craft_part.cpp": '#include "Craft.h"\n',
          "game.cpp": '#include "Game.h"\n'}, False),
        ({"include/A.h": '#include "B.h"\n', "include/B.h": '#include "C.h"\n',
          "include/C.h": "", "c.cpp": '#include "C.h"\n#include "../flight/include/A.h"\n'}, True),
        ({"include/A.h": "class B;\n", "include/B.h": '#include "A.h"\n',
          "a.cpp": '#include "A.h"\n',
          "b.cpp": '#include "B.h"\n'}, False),
        # A source naming another unit's header first belongs to that unit.
        ({"include/A.h": "", "include/B.h": '#include "A.h"\n',
          "b.cpp": '#include "B.h"\n', "a.cpp": '#include "A.h"\n#include "B.h"\n'}, True),
    ]
    failures = 0
    for number, (files, circle) in enumerate(cases):
        with tempfile.TemporaryDirectory() as top:
            root = os.path.join(top, "flight")
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            members, edges = build_graph(root)
            found = bool(strongly_connected(edges))
        if found != circle:
            failures += 1
            print("self-test case %d: circle %s, expected %s" % (number, found, circle))
    print("self-test: %d of %d cases right" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2 or not os.path.isdir(os.path.join(argv[1], "include")):
        sys.stderr.write("usage: include_graph.py <flight folder with include/>\n")
        return 2
    members, edges = build_graph(argv[1])
    if not any(u.endswith(".h") for u in members):
        sys.stderr.write("include_graph.py: no headers under %s/include\n" % argv[1])
        return 2
    components = strongly_connected(edges)
    for component in components:
        files = sorted(f for u in component for f in members[u])
        print("circle of %d units (%d files): %s" % (len(component), len(files), " ".join(files)))
        circle = one_circle(component, edges)
        for a, b in zip(circle, circle[1:]):
            path, name = edges[a][b]
            print('  %s -> %s  (%s: #include "%s")' % (a, b, path, name))
    if components:
        return 1
    print("no circle among %d units" % len(members))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
