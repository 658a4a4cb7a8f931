#!/usr/bin/env python3
"""The layer check: what each layer takes from a layer above it.

The layers, from the lowest, are listed in LAYERS below; a layer may use every layer under it,
the automation wrapper stands on the platform and the engine's flat exports alone (it loads the
engine and calls it by export name), and the desktop program and the plug-ins stand on the
platform alone (they reach the engine through the automation client), save for the few headers of
the engine written whole in themselves on the standard library alone (DESKTOP_ENGINE_HEADERS),
which the desktop compiles in so that it follows the engine's own rule; the tools, the tests and
the benchmarks stand on all of them, in that order, and nothing under them includes them. Within
the platform its
parts are ordered as well, so that the device contexts never come to need the windows again;
the model's themes (tables, scene, estimate, view, edit) are its folders, ordered as
MODEL_THEME_PARTS says.

Two things go up a layer, and the check reports both:
- symbols: a global symbol undefined in an object of a layer and defined only in objects of
  layers above it (read from the objects with nm; an object belongs to the layer of the folder
  of its source);
- include lines: an include in a file of a layer that names a header of a layer above it, in
  any spelling that finds a file of the tree (the include graph of include_graph.py).

    check_layers.py --root ROOT [--objects GROUP=OBJECT|OBJECT...]... [--done LAYER;LAYER...]
    check_layers.py @FILE          the same arguments from a file, one a line

GROUP is the top folder of the objects' sources (engine, platform or wrapper), each OBJECT a
path whose part after its target's `.dir/` folder is the path of its source in that top folder
(as CMake lays out its objects). The check prints its report and fails (exit 1) only when a
layer listed as done takes anything from above: a layer once clean stays so. Exit 2 means the
check could not run.
"""

import argparse
import os
import posixpath
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from include_graph import folder_of, include_edges  # noqa: E402

# The model layer's themes, from the lowest: the shared tables (users, sites, suppliers) <
# scene < estimate < view < edit. A theme may use the themes before it and nothing after it.
# The scene has an object priced when it changes through the services the estimate installs
# (scene_estimate.h), never by a call of its own into the estimate.
MODEL_THEMES = ('engine/model/tables', 'engine/model/scene', 'engine/model/estimate',
                'engine/model/view', 'engine/model/edit')
MODEL_THEME_PARTS = [[theme] for theme in MODEL_THEMES]
# The engine's headers the desktop may include: each holds its code whole and includes nothing
# but the standard library, so that the desktop follows the engine's rule without linking it.
DESKTOP_ENGINE_HEADERS = ['engine/base/money_rounding.h', 'engine/geometry/wall_chain.h']


def layer_table(model_themes):
    """(layer, its folders from the lowest of its ordered parts, the layers or folders it stands
    on, or None for every layer below it), from the lowest layer. A folder name ending in /*
    stands for every folder under it. Folders of one list are one part: they may use each other.
    `model_themes` is the model's parts: a list of lists of themes, or False for every
    theme as one part.
    """
    if model_themes is False:
        themes = [list(MODEL_THEMES)]
    else:
        themes = [list(part) for part in model_themes]
    return [
        ('platform', [['platform/kernel'], ['platform/gdi'], ['platform/user'], ['platform/com'],
                      ['platform/outside']], None),
        ('base', [['engine/base']], None),
        ('geometry', [['engine/geometry']], None),
        ('draw', [['engine/draw']], None),
        ('catalog', [['engine/catalog']], None),
        ('model', themes, None),
        ('api', [['engine/api']], None),
        ('wrapper', [['wrapper']], ['platform', 'engine/api/exports']),
        ('desktop', [['desktop/*', 'plugins']], ['platform'] + DESKTOP_ENGINE_HEADERS),
        # The programs built on everything above: the tools (the demo installation's maker),
        # the tests, which lay kitchens with the demo's builders, and the benchmarks, which
        # borrow the tests' fixtures. Nothing under them may include them.
        ('tools', [['tools']], None),
        ('tests', [['tests']], None),
        ('bench', [['bench']], None),
    ]


LAYERS = layer_table(MODEL_THEME_PARTS)
LAYER_NAMES = [name for name, _, _ in LAYERS]
# nm's types of a symbol that an object needs from elsewhere; every other type of a global
# symbol is a definition.
UNDEFINED_TYPES = ('U', 'w', 'v')
# A demangled name longer than this is cut in the report (a template's arguments say little).
NAME_WIDTH = 160


def place_of(folder):
    """(layer index, part index) of a folder, or None when no layer holds it."""
    for index, (_, parts, _) in enumerate(LAYERS):
        for part, folders in enumerate(parts):
            for pattern in folders:
                if folder == pattern or (pattern.endswith('/*')
                                         and folder.startswith(pattern[:-1])):
                    return (index, part)
    return None


def within(path, folder):
    return path == folder or path.startswith(folder + '/')


def goes_up(source, target, path=None):
    """Whether a layer place `source` taking from place `target` goes above it (or past what it
    stands on); `path` is the file taken from, which a folder it stands on may hold."""
    if source[0] == target[0]:
        return target[1] > source[1]
    stands_on = LAYERS[source[0]][2]
    if stands_on is not None:
        return not any(LAYER_NAMES[target[0]] == base or (path is not None and within(path, base))
                       for base in stands_on)
    return target[0] > source[0]


def object_source(group, path):
    """The path from the root of the source an object was compiled from."""
    normal = path.replace(os.sep, '/')
    marker = normal.rfind('.dir/')
    inside = normal[marker + len('.dir/'):] if marker >= 0 else os.path.basename(normal)
    if inside.endswith('.o'):
        inside = inside[:-2]
    return posixpath.normpath(group + '/' + inside)  # CMake may write "target.dir/./area"


def folder_of_source(source):
    """The include graph's folder of a source; a source outside them stands for itself."""
    return folder_of(source) or source


def nm_symbols(objects, nm='nm', defined_only=False):
    """(object, symbol, nm's type) of each global symbol of the objects given, mangled."""
    chunk = 200
    options = ['-g', '-P', '-A'] + (['--defined-only'] if defined_only else [])
    for start in range(0, len(objects), chunk):
        batch = objects[start:start + chunk]
        run = subprocess.run([nm] + options + batch, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError('nm failed: ' + run.stderr.strip())
        for line in run.stdout.splitlines():
            # "path: name type [value size]"; a path of one object holds no ": ".
            path, _, rest = line.partition(': ')
            fields = rest.split()
            if len(fields) >= 2:
                yield path, fields[0], fields[1]


def read_symbols(objects, nm='nm'):
    """{object: (set of defined globals, set of undefined globals)} for the objects given."""
    symbols = {path: (set(), set()) for path in objects}
    for path, name, kind in nm_symbols(objects, nm):
        if path in symbols:
            symbols[path][1 if kind in UNDEFINED_TYPES else 0].add(name)
    return symbols


def demangle(names):
    if not names:
        return {}
    try:
        run = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', capture_output=True,
                             text=True)
        plain = run.stdout.splitlines()
    except OSError:
        plain = []
    if len(plain) != len(names):
        plain = names
    cut = {}
    for name, text in zip(names, plain):
        cut[name] = text if len(text) <= NAME_WIDTH else text[:NAME_WIDTH - 3] + '...'
    return cut


def symbols_up(groups, nm='nm'):
    """[(user layer, defining layer, symbol, [user sources], [defining sources])] of every
    symbol a layer takes from above it, sorted; and the sources that belong to no layer."""
    objects = []
    source_of = {}
    for group, paths in groups:
        for path in paths:
            objects.append(path)
            source_of[path] = object_source(group, path)
    symbols = read_symbols(objects, nm)
    place = {}
    unplaced = set()
    for path in objects:
        where = place_of(folder_of_source(source_of[path]))
        if where is None:
            unplaced.add(source_of[path])
        place[path] = where
    definers = {}
    for path in objects:
        if place[path] is None:
            continue
        for name in symbols[path][0]:
            definers.setdefault(name, []).append(path)
    found = {}
    for path in objects:
        user = place[path]
        if user is None:
            continue
        for name in symbols[path][1]:
            where = definers.get(name)
            if not where or not all(goes_up(user, place[d], source_of[d]) for d in where):
                continue
            key = (user[0], name)
            entry = found.setdefault(key, (set(), set()))
            entry[0].add(source_of[path])
            entry[1].update(source_of[d] for d in where)
    result = []
    for (layer, name), (users, defining) in found.items():
        top = min(place_of(folder_of_source(s))[0] for s in defining)
        result.append((layer, top, name, sorted(users), sorted(defining)))
    result.sort(key=lambda r: (r[0], r[1], r[3][0], r[2]))
    return result, sorted(unplaced)


def includes_up(root):
    """[(user layer, (from folder, to folder), [(file, line, header)])] of every include edge
    that goes up a layer, sorted; and the folders that belong to no layer."""
    result = []
    unplaced = set()
    for (source, target), lines in sorted(include_edges(root).items()):
        a, b = place_of(source), place_of(target)
        for folder, where in ((source, a), (target, b)):
            if where is None:
                unplaced.add(folder)
        if a is None or b is None:
            continue
        up = [line for line in lines if goes_up(a, b, line[3])]
        if up:
            result.append((a[0], (source, target), up))
    result.sort(key=lambda r: (r[0], r[1]))
    return result, sorted(unplaced)


def analyse(root, groups, nm='nm'):
    """What goes up: the symbols and the include edges, with what belongs to no layer."""
    symbols, unplaced_objects = symbols_up(groups, nm) if groups else ([], [])
    edges, unplaced_folders = includes_up(root)
    names = demangle(sorted({s[2] for s in symbols}))
    return {'symbols': symbols, 'names': names, 'edges': edges, 'read_objects': bool(groups),
            'unplaced_objects': unplaced_objects, 'unplaced_folders': unplaced_folders}


def report(found, done):
    """(lines of the report of what `analyse` found, whether a layer listed as done takes
    anything from above)."""
    lines = []
    unknown = [name for name in done if name not in LAYER_NAMES]
    if unknown:
        raise ValueError('no such layer among those done: ' + ', '.join(unknown))
    symbols, names, edges = found['symbols'], found['names'], found['edges']
    unplaced_objects, unplaced_folders = found['unplaced_objects'], found['unplaced_folders']

    order = []
    for name, parts, stands_on in LAYERS:
        text = name
        if len(parts) > 1:
            text += ' [' + ' < '.join(' '.join(p) for p in parts) + ']'
        if stands_on is not None:
            text += ' (on ' + ' '.join(stands_on) + ' only)'
        order.append(text)
    lines.append('Layers from the lowest: ' + ', '.join(order))
    lines.append('Done (must take nothing from above): ' + (' '.join(done) or 'none'))

    lines.append('')
    lines.append('Symbols a layer takes from a layer above it%s:'
                 % ('' if found['read_objects'] else ' (no objects given: not read)'))
    for layer, top, name, users, defining in symbols:
        more = ' and %d more' % (len(users) - 1) if len(users) > 1 else ''
        if top == layer:  # between the ordered parts of one layer: name the folders
            taker = folder_of_source(users[0])
            giver = folder_of_source(defining[0])
        else:
            taker, giver = LAYER_NAMES[layer], LAYER_NAMES[top]
        lines.append('  %s <- %s: %s   used by %s%s; defined in %s'
                     % (taker, giver, names[name], users[0], more, defining[0]))
    lines.append('')
    lines.append('Include edges that go up a layer:')
    for layer, (source, target), found in edges:
        lines.append('  %s: %s -> %s, %d include line(s)'
                     % (LAYER_NAMES[layer], source, target, len(found)))
        for path, number, written, header in found:
            named = written[1:-1]
            lines.append('      %s:%d %s%s' % (path, number, written,
                                               '' if named == header else ' = ' + header))
    for what, items in (('Objects', unplaced_objects), ('Folders', unplaced_folders)):
        if items:
            lines.append('')
            lines.append('%s of no layer (add their folders to the layer table): %s'
                         % (what, ' '.join(items)))

    lines.append('')
    lines.append('Summary:')
    failed = False
    for index, name in enumerate(LAYER_NAMES):
        count_symbols = sum(1 for s in symbols if s[0] == index)
        count_lines = sum(len(e[2]) for e in edges if e[0] == index)
        state = 'done' if name in done else 'report'
        verdict = ''
        if name in done:
            bad = count_symbols or count_lines
            failed = failed or bad
            verdict = '  FAILED: a layer done takes from above' if bad else '  ok'
        lines.append('  %-9s %-6s %5d symbol(s) and %5d include line(s) from above%s'
                     % (name, state, count_symbols, count_lines, verdict))
    return lines, bool(failed)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0],
                                     fromfile_prefix_chars='@')
    parser.add_argument('--root', required=True)
    parser.add_argument('--objects', action='append', default=[], metavar='GROUP=OBJECTS')
    parser.add_argument('--done', default='', help='the layers done, separated by ; or ,')
    parser.add_argument('--nm', default='nm')
    args = parser.parse_args(argv[1:])
    groups = []
    for given in args.objects:
        group, sep, paths = given.partition('=')
        listed = [p for p in paths.replace(';', '|').split('|') if p]
        if not sep or not listed:
            print('check_layers.py: --objects %s names no objects' % given, file=sys.stderr)
            return 2
        groups.append((group, listed))
    done = [n for n in args.done.replace(',', ';').split(';') if n]
    if not os.path.isdir(args.root):
        print('check_layers.py: no folder %s' % args.root, file=sys.stderr)
        return 2
    unknown = [name for name in done if name not in LAYER_NAMES]
    if unknown:
        print('check_layers.py: no such layer among those done: ' + ', '.join(unknown),
              file=sys.stderr)
        return 2
    try:
        lines, failed = report(analyse(args.root, groups, args.nm), done)
    except (RuntimeError, ValueError, OSError) as error:
        print('check_layers.py: %s' % error, file=sys.stderr)
        return 2
    print('\n'.join(lines))
    if failed:
        print('The layer check FAILED: a layer listed as done takes from a layer above it.')
        return 1
    print('The layer check passed: no layer listed as done takes from a layer above it.')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
