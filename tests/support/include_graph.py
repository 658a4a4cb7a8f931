#!/usr/bin/env python3
"""The include graph between the project's folders.

Every include line of a source or header that names a file of the tree is an edge from the
folder of the file that holds it to the folder of the header. The header is found as the
compiler finds it: `#include "x"` first beside the including file (so "object.h" and
"../model/scene/object.h" are seen), then from the project's root (the one include folder the
build gives); `#include <x>` from the root only, where a system header such as <vector> names
no file of the tree and is no edge. A folder is engine/<area>, engine/model/<theme>,
platform/<area>, desktop/<area>, wrapper, plugins, tools, tests or bench (what lies deeper
belongs to the folder above it), and an include within one folder is no edge. The script prints each edge with its
count of include lines, the pairs of folders that include each other, the groups of folders
that reach each other (the graph's strongly connected parts) and how many elementary cycles
run through them; a graph without cycles is said to be acyclic.

    include_graph.py [ROOT]        the project's root; the current folder when none is given

The layer check (check_layers.py) reads the same graph through `include_edges`.
"""

import os
import posixpath
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.in', '.inc')
TOP_FOLDERS = ('engine', 'platform', 'desktop', 'wrapper', 'plugins', 'tools', 'tests', 'bench')
# Top folders that are one folder of the graph each, whatever lies under them.
WHOLE_FOLDERS = ('wrapper', 'plugins', 'tools', 'tests', 'bench')
# An include line in either spelling: the delimiters ("" or <>) and the path between them.
INCLUDE = re.compile(r'\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# The engine's model layer is cut in themes, each a folder of its own.
MODEL = ('engine', 'model')
# An enumeration of elementary cycles stops here: the count is a measure, not a list.
CYCLE_LIMIT = 1000000


def folder_of(path):
    """The folder a path from the root belongs to, or None outside the graph's folders."""
    parts = path.split('/')
    if parts[0] not in TOP_FOLDERS:
        return None
    if parts[0] in WHOLE_FOLDERS:
        return parts[0]
    if len(parts) < 3:  # a file straight in engine/, platform/ or desktop/
        return None
    if tuple(parts[:2]) == MODEL and len(parts) > 3:
        return '/'.join(parts[:3])
    return parts[0] + '/' + parts[1]


def resolve(root, including, written, quoted):
    """The path from the root of the file an include line names, or None when it names no file
    of the tree. `including` is the path from the root of the file that holds the line."""
    candidates = [posixpath.join(posixpath.dirname(including), written)] if quoted else []
    candidates.append(written)
    for candidate in candidates:
        path = posixpath.normpath(candidate)
        if path.startswith('../') or path.startswith('/'):
            continue
        if os.path.isfile(os.path.join(root, path)):
            return path
    # A quoted path from the root that is not in the tree (a header the build would make)
    # still names its folder.
    return posixpath.normpath(written) if quoted and not written.startswith('.') else None


def include_edges(root):
    """{(from folder, to folder): [(file, line number, include as written with its delimiters,
    path of the included file from the root), ...]}, every list in the order of the files'
    paths and their lines."""
    edges = {}
    for top in TOP_FOLDERS:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(folder, name)
                relative = os.path.relpath(full, root).replace(os.sep, '/')
                source = folder_of(relative)
                if source is None:
                    continue
                with open(full, encoding='utf-8', errors='replace') as f:
                    for number, text in enumerate(f, 1):
                        if 'include' not in text:
                            continue
                        match = INCLUDE.match(text)
                        if not match:
                            continue
                        quoted = match.group(1) is not None
                        written = match.group(1) if quoted else match.group(2)
                        path = resolve(root, relative, written, quoted)
                        target = folder_of(path) if path else None
                        if target is None or target == source:
                            continue
                        shown = '"%s"' % written if quoted else '<%s>' % written
                        edges.setdefault((source, target), []).append(
                            (relative, number, shown, path))
    return edges


def strongly_connected(nodes, successors):
    """The graph's strongly connected parts of more than one folder, each sorted (Tarjan)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    parts = []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in successors.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                parts.append(sorted(part))

    for node in nodes:
        if node not in index:
            visit(node)
    return sorted(parts)


def count_cycles(nodes, successors, limit=CYCLE_LIMIT):
    """The number of elementary cycles, each counted once from its least folder; stops at
    `limit` (then the count is a lower bound)."""
    order = {node: i for i, node in enumerate(nodes)}
    count = 0
    for start in nodes:
        first = order[start]
        path = {start}
        # Depth-first over the folders after `start`, an explicit stack of iterators.
        stack = [(start, iter(successors.get(start, ())))]
        while stack:
            node, it = stack[-1]
            nxt = next(it, None)
            if nxt is None:
                stack.pop()
                path.discard(node)
                continue
            if nxt == start:
                count += 1
                if count >= limit:
                    return count
            elif order[nxt] > first and nxt not in path:
                path.add(nxt)
                stack.append((nxt, iter(successors.get(nxt, ()))))
    return count


def describe(edges):
    """The report's lines."""
    nodes = sorted({f for edge in edges for f in edge})
    successors = {}
    for (source, target) in sorted(edges):
        successors.setdefault(source, []).append(target)
    lines = ['Include graph: %d folders, %d edges, %d include lines between folders'
             % (len(nodes), len(edges), sum(len(v) for v in edges.values()))]
    for (source, target) in sorted(edges):
        lines.append('  %-20s -> %-20s %5d' % (source, target, len(edges[(source, target)])))
    pairs = [(a, b) for (a, b) in sorted(edges) if a < b and (b, a) in edges]
    lines.append('Two-way pairs: %d' % len(pairs))
    for a, b in pairs:
        lines.append('  %s <-> %s (%d and %d include lines)'
                     % (a, b, len(edges[(a, b)]), len(edges[(b, a)])))
    parts = strongly_connected(nodes, successors)
    if not parts:
        lines.append('The include graph is acyclic.')
        return lines
    cycles = count_cycles(nodes, successors)
    lines.append('The include graph has cycles: %s%d elementary cycles through %d group(s) of '
                 'folders that reach each other:'
                 % ('at least ' if cycles >= CYCLE_LIMIT else '', cycles, len(parts)))
    for part in parts:
        lines.append('  ' + ' '.join(part))
    return lines


def main(argv):
    root = argv[1] if len(argv) > 1 else '.'
    if not os.path.isdir(os.path.join(root, 'engine')):
        print('include_graph.py: %s is not the project\'s root (no engine folder)' % root,
              file=sys.stderr)
        return 2
    print('\n'.join(describe(include_edges(root))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
