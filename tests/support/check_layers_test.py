#!/usr/bin/env python3
"""The layer check on small trees of its own: a few sources in the layers' folders, compiled
to objects laid out as CMake lays them out. In the first, one include and one call go up from
the base to the api and one include goes up inside the platform; in the second, includes go up
in each spelling the compiler finds, the wrapper reaches past the engine's exports, and the
model's scene theme takes from its edit theme.

    check_layers_test.py CXX        CXX compiles the tree's sources
"""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402
import include_graph  # noqa: E402

CXX = 'c++'

# (path from the root, text); the .cpp files are compiled.
TREE = [
    ('platform/kernel/heap.h', 'int HeapSize();\n'),
    ('platform/kernel/heap.cpp', 'int HeapSize() { return 1; }\n'),
    ('platform/user/window.h', 'int WindowCount();\n'),
    ('platform/user/window.cpp', '#include "platform/gdi/pen.h"\n'
                                 'int WindowCount() { return PenWidth(); }\n'),
    ('platform/gdi/pen.h', 'int PenWidth();\n'),
    ('platform/gdi/pen.cpp', '#include "platform/user/window.h"\n'
                             '#include "platform/kernel/heap.h"\n'
                             'int PenWidth() { return HeapSize() + WindowCount(); }\n'),
    ('engine/base/list.h', 'int ListLength();\nint Shared();\n'),
    # Shared() is defined in the base as well as in the api: the base takes it from itself.
    ('engine/base/list.cpp', '#include "engine/api/session.h"\n'
                             'int Shared() { return 2; }\n'
                             'int ListLength() { return SessionCount() + Shared(); }\n'),
    ('engine/api/session.h', 'int SessionCount();\n'),
    ('engine/api/session.cpp', '#include "engine/base/list.h"\n'
                               '#include "platform/user/window.h"\n'
                               'int Shared() { return 3; }\n'
                               'int SessionCount() { return ListLength() + WindowCount(); }\n'),
    ('desktop/shell/form.cpp', '#include "platform/user/window.h"\n'
                               '#include "engine/api/session.h"\n'),
    # Of the geometry, the desktop may include the one header written whole for it, no other.
    ('engine/geometry/wall_chain.h', 'inline int ChainLength() { return 2; }\n'),
    ('engine/geometry/offset.h', 'int Offset();\n'),
    ('desktop/panels/room.cpp', '#include "engine/geometry/wall_chain.h"\n'
                                '#include "engine/geometry/offset.h"\n'),
]


# Headers of inline code only are taken up by their include lines alone: no symbol shows them.
SPELLINGS_TREE = [
    ('engine/base/list.h', 'int ListLength();\n'),
    # Beside the including file, and a system header: neither is an edge.
    ('engine/base/list.cpp', '#include "list.h"\n#include <vector>\n'
                             'int ListLength() { return int(std::vector<int>(2).size()); }\n'),
    ('engine/model/scene/object.h', 'inline int ObjectCount() { return 3; }\nint ObjectKind();\n'),
    ('engine/model/scene/object.cpp', '#include "object.h"\n#include "engine/model/edit/move.h"\n'
                                      'int ObjectKind() { return MoveObject(); }\n'),
    ('engine/model/view/plan.cpp', '#include "../scene/object.h"\n'
                                   'int PlanCount() { return ObjectKind(); }\n'),
    ('engine/model/edit/move.h', 'int MoveObject();\n'),
    ('engine/model/edit/move.cpp', '#include "engine/model/edit/move.h"\n'
                                   '#include "engine/model/scene/object.h"\n'
                                   'int MoveObject() { return ObjectCount(); }\n'),
    # Up from the draw layer, written relative to the including file.
    ('engine/draw/brush.cpp', '#include "../model/scene/object.h"\n'
                              'int BrushWidth() { return ObjectCount(); }\n'),
    # Up from the catalogue, in angle brackets.
    ('engine/catalog/table.cpp', '#include <engine/model/scene/object.h>\n'
                                 'int TableWidth() { return ObjectCount(); }\n'),
    ('engine/api/session.h', 'int SessionCount();\n'),
    ('engine/api/session.cpp', '#include "engine/api/session.h"\n'
                               'int SessionCount() { return 4; }\n'),
    ('engine/api/exports/calls.h', 'extern "C" int ExportedCount();\n'),
    ('engine/api/exports/calls.cpp', '#include "engine/api/exports/calls.h"\n'
                                     '#include "engine/api/session.h"\n'
                                     'extern "C" int ExportedCount() { return SessionCount(); }\n'),
    ('platform/kernel/heap.h', 'int HeapSize();\n'),
    ('platform/kernel/heap.cpp', 'int HeapSize() { return 1; }\n'),
    # The wrapper on what it stands on: the engine's exports and the platform.
    ('wrapper/bodies.cpp', '#include "engine/api/exports/calls.h"\n'
                           '#include "platform/kernel/heap.h"\n'
                           'int Bodies() { return ExportedCount() + HeapSize(); }\n'),
    # The wrapper past the exports: a model header from the root and written relative, and a
    # call of the api that is no export.
    ('wrapper/frame.cpp', '#include "engine/model/scene/object.h"\n'
                          '#include "../engine/api/session.h"\n'
                          'int Frame() { return ObjectCount() + SessionCount(); }\n'),
]

# The themes around the scene: the shared tables under it, taking nothing from it; the estimate
# above it, taking from it and giving it nothing; the view above the estimate.
THEMES_TREE = [
    ('engine/model/tables/tmem.h', 'int SiteCount();\n'),
    ('engine/model/tables/tmem.cpp', '#include "engine/model/tables/tmem.h"\n'
                                     '#include "engine/model/scene/scene.h"\n'
                                     'int SiteCount() { return SceneCount(); }\n'),
    ('engine/model/scene/scene.h', 'int SceneCount();\n'),
    ('engine/model/scene/scene.cpp', '#include "engine/model/scene/scene.h"\n'
                                     '#include "engine/model/estimate/prices.h"\n'
                                     'int SceneCount() { return 2; }\n'
                                     'int ScenePrice() { return Price(); }\n'),
    ('engine/model/estimate/prices.h', 'int Price();\n'),
    ('engine/model/estimate/prices.cpp', '#include "engine/model/estimate/prices.h"\n'
                                         '#include "engine/model/scene/scene.h"\n'
                                         '#include "engine/model/view/plan.h"\n'
                                         'int Price() { return SceneCount() + PlanWidth(); }\n'),
    ('engine/model/view/plan.h', 'int PlanWidth();\n'),
    ('engine/model/view/plan.cpp', '#include "engine/model/view/plan.h"\n'
                                   '#include "engine/model/estimate/prices.h"\n'
                                   'int PlanWidth() { return 1; }\n'
                                   'int PlanPrice() { return Price(); }\n'),
]


def make_tree(folder, tree):
    """Writes the tree's files under `folder`/src and compiles its sources (the desktop's
    excepted) to objects under `folder`/build; (the root, {group: [objects]})."""
    root = os.path.join(folder, 'src')
    objects = os.path.join(folder, 'build')
    groups = {}
    for path, text in tree:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
    compiling = []
    for path, _ in tree:
        top, inside = path.split('/', 1)
        if not path.endswith('.cpp') or top == 'desktop':
            continue
        # As CMake names them: <target>.dir/./<source path>.o
        target = os.path.join(objects, top, 'CMakeFiles', top + '_obj.dir', '.', inside + '.o')
        os.makedirs(os.path.dirname(target), exist_ok=True)
        compiling.append(subprocess.Popen(
            [CXX, '-c', '-I', root, os.path.join(root, path), '-o', target]))
        groups.setdefault(top, []).append(target)
    for compiler in compiling:
        assert compiler.wait() == 0, 'the tree does not compile'
    return root, groups


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root, cls.groups = make_tree(cls.folder.name, TREE)
        cls.found = check_layers.analyse(cls.root, sorted(cls.groups.items()))
        cls.text = '\n'.join(check_layers.report(cls.found, [])[0])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_check(self, done):
        argv = ['check_layers.py', '--root', self.root, '--done', done]
        for group, paths in sorted(self.groups.items()):
            argv.append('--objects=%s=%s' % (group, '|'.join(paths)))
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = check_layers.main(argv)
        return code, out.getvalue()

    def test_report_lists_what_goes_up(self):
        text = self.text
        self.assertIn('base <- api: SessionCount()   used by engine/base/list.cpp; '
                      'defined in engine/api/session.cpp', text)
        self.assertIn('platform/gdi <- platform/user: WindowCount()', text)
        self.assertIn('base: engine/base -> engine/api, 1 include line(s)', text)
        self.assertIn('engine/base/list.cpp:1 "engine/api/session.h"', text)
        self.assertIn('platform: platform/gdi -> platform/user, 1 include line(s)', text)
        # The desktop stands on the platform alone.
        self.assertIn('desktop: desktop/shell -> engine/api, 1 include line(s)', text)
        self.assertNotIn('desktop/shell -> platform/user', text)
        self.assertIn('desktop: desktop/panels -> engine/geometry, 1 include line(s)', text)
        self.assertIn('desktop/panels/room.cpp:2 "engine/geometry/offset.h"', text)
        self.assertNotIn('"engine/geometry/wall_chain.h"', text)
        # Down is no fault, nor a symbol the layer defines itself too.
        self.assertNotIn('Shared()', text)
        self.assertNotIn('engine/api -> engine/base', text)
        self.assertNotIn('platform/user -> platform/gdi', text)
        self.assertNotIn('HeapSize', text)
        self.assertNotIn('PenWidth', text)

    def test_fails_only_for_a_layer_done_that_takes_from_above(self):
        for done, failed in ((['api'], False), (['geometry', 'api', 'wrapper'], False),
                             (['base'], True), (['platform'], True), (['desktop'], True),
                             (['api', 'base'], True)):
            with self.subTest(done=done):
                lines, found = check_layers.report(self.found, done)
                self.assertEqual(found, failed, '\n'.join(lines))
                self.assertEqual(failed, any('FAILED' in line for line in lines))

    def test_exit_codes(self):
        for done, code in (('api;base', 1), ('api,no_such_layer', 2)):
            with self.subTest(done=done):
                found, text = self.run_check(done)
                self.assertEqual(found, code, text)

    def test_include_graph_names_its_two_way_pairs_and_cycles(self):
        edges = include_graph.include_edges(self.root)
        text = '\n'.join(include_graph.describe(edges))
        self.assertIn('  platform/gdi         -> platform/user            1', text)
        self.assertIn('Two-way pairs: 2', text)
        self.assertIn('  engine/api <-> engine/base (1 and 1 include lines)', text)
        self.assertIn('  platform/gdi <-> platform/user (1 and 1 include lines)', text)
        self.assertIn('2 elementary cycles through 2 group(s)', text)
        # Without the lines that go up, nothing reaches back.
        down = {edge: lines for edge, lines in edges.items()
                if edge not in (('engine/base', 'engine/api'), ('platform/gdi', 'platform/user'))}
        self.assertIn('The include graph is acyclic.', include_graph.describe(down))

    def test_reports_folders_of_no_layer(self):
        extra = os.path.join(self.root, 'engine', 'stray')
        os.makedirs(extra)
        try:
            with open(os.path.join(extra, 'stray.cpp'), 'w') as f:
                f.write('#include "engine/base/list.h"\n')
            text = '\n'.join(check_layers.report(
                {**self.found, **dict(zip(('edges', 'unplaced_folders'),
                                          check_layers.includes_up(self.root)))}, [])[0])
        finally:
            os.remove(os.path.join(extra, 'stray.cpp'))
            os.rmdir(extra)
        self.assertIn('Folders of no layer (add their folders to the layer table): engine/stray',
                      text)


class IncludeSpellings(unittest.TestCase):
    """Every spelling of an include that the compiler resolves to a file of the tree, the
    wrapper's boundary and the model's themes ordered."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root, groups = make_tree(cls.folder.name, SPELLINGS_TREE)
        cls.groups = sorted(groups.items())
        cls.found = check_layers.analyse(cls.root, cls.groups)
        cls.text = '\n'.join(check_layers.report(cls.found, [])[0])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_an_include_goes_up_in_every_spelling(self):
        text = self.text
        for shown in ('draw: engine/draw -> engine/model/scene, 1 include line(s)',
                      '      engine/draw/brush.cpp:1 "../model/scene/object.h" = '
                      'engine/model/scene/object.h',
                      'catalog: engine/catalog -> engine/model/scene, 1 include line(s)',
                      '      engine/catalog/table.cpp:1 <engine/model/scene/object.h>'):
            with self.subTest(shown=shown):
                self.assertIn(shown + '\n', text)

    def test_wrapper_takes_the_engine_through_its_exports_alone(self):
        text = self.text
        self.assertIn('wrapper: wrapper -> engine/model/scene, 1 include line(s)\n'
                      '      wrapper/frame.cpp:1 "engine/model/scene/object.h"\n', text)
        # Of the two include lines into the api's folder, the one past the exports.
        self.assertIn('wrapper: wrapper -> engine/api, 1 include line(s)\n'
                      '      wrapper/frame.cpp:2 "../engine/api/session.h" = '
                      'engine/api/session.h\n', text)
        self.assertIn('wrapper <- api: SessionCount()   used by wrapper/frame.cpp; '
                      'defined in engine/api/session.cpp', text)
        self.assertNotIn('wrapper/bodies.cpp', text)
        self.assertNotIn('ExportedCount', text)
        self.assertNotIn('wrapper -> platform', text)

    def test_a_relative_include_within_a_folder_and_a_system_header_are_no_edge(self):
        edges = include_graph.include_edges(self.root)
        self.assertEqual(sorted(edges), [
            ('engine/catalog', 'engine/model/scene'),
            ('engine/draw', 'engine/model/scene'),
            ('engine/model/edit', 'engine/model/scene'),
            ('engine/model/scene', 'engine/model/edit'),
            ('engine/model/view', 'engine/model/scene'),
            ('wrapper', 'engine/api'),
            ('wrapper', 'engine/model/scene'),
            ('wrapper', 'platform/kernel')])
        lines = [line for found in edges.values() for line in found]
        self.assertNotIn('engine/base/list.cpp', [line[0] for line in lines])
        self.assertIn(('engine/model/view/plan.cpp', 1, '"../scene/object.h"',
                       'engine/model/scene/object.h'), lines)

    def test_fails_for_each_layer_done_that_includes_from_above(self):
        for done, failed in ((['base', 'api', 'platform'], False), (['model'], True),
                             (['draw'], True), (['catalog'], True), (['wrapper'], True)):
            with self.subTest(done=done):
                lines, found = check_layers.report(self.found, done)
                self.assertEqual(found, failed, '\n'.join(lines))

    def report_with_model_parts(self, parts):
        with mock.patch.object(check_layers, 'LAYERS', check_layers.layer_table(parts)):
            found = check_layers.analyse(self.root, self.groups)
            lines, failed = check_layers.report(found, ['model'])
        return '\n'.join(lines), failed

    def test_model_themes_ordered_scene_below_view_below_edit(self):
        # The themes as one part may use each other.
        text, failed = self.report_with_model_parts(False)
        self.assertFalse(failed, text)
        # The scene below the view and edit themes as one part, then each theme a part, as the
        # table stands.
        for parts, order in (
                ([['engine/model/scene'], ['engine/model/view', 'engine/model/edit']],
                 'model [engine/model/scene < engine/model/view engine/model/edit]'),
                (check_layers.MODEL_THEME_PARTS,
                 'model [engine/model/tables < engine/model/scene < engine/model/estimate < '
                 'engine/model/view < engine/model/edit]')):
            with self.subTest(order=order):
                text, failed = self.report_with_model_parts(parts)
                self.assertTrue(failed, text)
                self.assertIn(order, text)
                self.assertIn('engine/model/scene <- engine/model/edit: MoveObject()   used by '
                              'engine/model/scene/object.cpp; defined in engine/model/edit/move.cpp',
                              text)
                self.assertIn('model: engine/model/scene -> engine/model/edit, 1 include line(s)\n'
                              '      engine/model/scene/object.cpp:2 "engine/model/edit/move.h"\n',
                              text)
                # Down the themes is no fault: the view and edit take from the scene.
                self.assertNotIn('ObjectKind', text)
                self.assertNotIn('ObjectCount', text)
                self.assertNotIn('engine/model/view ->', text)
                self.assertNotIn('engine/model/edit ->', text)

class ModelThemes(unittest.TestCase):
    def test_tables_under_the_scene_under_the_estimate_under_the_view(self):
        with tempfile.TemporaryDirectory() as folder:
            root, groups = make_tree(folder, THEMES_TREE)
            found = check_layers.analyse(root, sorted(groups.items()))
            lines, failed = check_layers.report(found, ['model'])
        text = '\n'.join(lines)
        self.assertTrue(failed, text)
        for shown in ('engine/model/tables <- engine/model/scene: SceneCount()   used by '
                      'engine/model/tables/tmem.cpp; defined in engine/model/scene/scene.cpp',
                      'model: engine/model/tables -> engine/model/scene, 1 include line(s)\n'
                      '      engine/model/tables/tmem.cpp:2 "engine/model/scene/scene.h"\n',
                      'engine/model/scene <- engine/model/estimate: Price()   used by '
                      'engine/model/scene/scene.cpp; defined in engine/model/estimate/prices.cpp',
                      'model: engine/model/scene -> engine/model/estimate, 1 include line(s)\n'
                      '      engine/model/scene/scene.cpp:2 "engine/model/estimate/prices.h"\n',
                      'engine/model/estimate <- engine/model/view: PlanWidth()   used by '
                      'engine/model/estimate/prices.cpp; defined in engine/model/view/plan.cpp',
                      'model: engine/model/estimate -> engine/model/view, 1 include line(s)\n'
                      '      engine/model/estimate/prices.cpp:3 "engine/model/view/plan.h"\n'):
            self.assertIn(shown, text)
        # The estimate takes from the scene, the view from the estimate: no fault.
        self.assertNotIn('engine/model/estimate -> engine/model/scene', text)
        self.assertNotIn('engine/model/estimate <- engine/model/scene', text)
        self.assertNotIn('engine/model/view ->', text)
        self.assertNotIn('PlanPrice', text)


# The programs above the system: the tools, the tests and the benchmarks, in that order. Each
# folder under them includes one of the three (headers only: include lines alone are read).
TOP_TREE = [
    ('tools/demo/builder.h', '#include "engine/base/list.h"\n'),
    ('tests/support/checker.h', '#include "tools/demo/builder.h"\n#include "engine/base/list.h"\n'),
    ('bench/kitchen.h', '#include "tests/support/checker.h"\n'),
    ('engine/base/list.h', 'int ListLength();\n'),
    ('engine/geometry/ring.h', '#include "tests/support/checker.h"\n'),
    ('engine/api/session.h', '#include <bench/kitchen.h>\n'),
    ('platform/kernel/heap.h', '#include "../../tools/demo/builder.h"\n'),
    ('wrapper/bodies.h', '#include "tests/support/checker.h"\n'),
    ('desktop/shell/form.h', '#include "bench/kitchen.h"\n'),
    ('plugins/wizard/page.h', '#include "tools/demo/builder.h"\n'),
    ('tools/demo/rooms.h', '#include "tests/support/checker.h"\n'),
    ('tests/support/timing.h', '#include "bench/kitchen.h"\n'),
]


class TopFolders(unittest.TestCase):
    """Nothing includes a header of a program above it: the engine, the platform, the wrapper,
    the desktop and the plug-ins none of the tools, tests or benchmarks; the tools none of the
    tests, the tests none of the benchmarks."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root = cls.folder.name
        for path, text in TOP_TREE:
            full = os.path.join(cls.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        cls.found = check_layers.analyse(cls.root, [])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_an_include_of_a_program_above_goes_up(self):
        lines, failed = check_layers.report(self.found, check_layers.LAYER_NAMES)
        text = '\n'.join(lines)
        self.assertTrue(failed, text)
        for shown in ('geometry: engine/geometry -> tests, 1 include line(s)',
                      'api: engine/api -> bench, 1 include line(s)\n'
                      '      engine/api/session.h:1 <bench/kitchen.h>',
                      'platform: platform/kernel -> tools, 1 include line(s)',
                      'wrapper: wrapper -> tests, 1 include line(s)',
                      'desktop: desktop/shell -> bench, 1 include line(s)',
                      'desktop: plugins -> tools, 1 include line(s)',
                      'tools: tools -> tests, 1 include line(s)',
                      'tests: tests -> bench, 1 include line(s)'):
            with self.subTest(shown=shown):
                self.assertIn(shown + '\n', text)
        # Down is no fault: the tests take the tools and the engine, the benchmarks the tests.
        for down in ('tests -> tools', 'tests -> engine', 'bench -> tests', 'tools -> engine'):
            with self.subTest(down=down):
                self.assertNotIn(down, text)
        self.assertNotIn('of no layer', text)

    def test_each_layer_under_a_program_fails_when_done(self):
        for done in ('geometry', 'api', 'platform', 'wrapper', 'desktop', 'tools', 'tests'):
            with self.subTest(done=done):
                self.assertTrue(check_layers.report(self.found, [done])[1])
        self.assertFalse(check_layers.report(self.found, ['base', 'bench'])[1])


if __name__ == '__main__':
    if len(sys.argv) > 1:
        CXX = sys.argv.pop(1)
    unittest.main(verbosity=1)
