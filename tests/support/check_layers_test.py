#!/usr/bin/env python3
"""The layer check on a small tree of its own: a few sources in the layers' folders, compiled
to objects laid out as CMake lays them out, one include and one call going up from the base to
the api and one include going up inside the platform.

    check_layers_test.py CXX        CXX compiles the tree's sources
"""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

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
]


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.folder.name, 'src')
        objects = os.path.join(cls.folder.name, 'build')
        cls.groups = {}
        for path, text in TREE:
            full = os.path.join(cls.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        compiling = []
        for path, _ in TREE:
            top, inside = path.split('/', 1)
            if not path.endswith('.cpp') or top == 'desktop':
                continue
            # As CMake names them: <target>.dir/./<source path>.o
            target = os.path.join(objects, top, 'CMakeFiles', top + '_obj.dir', '.',
                                  inside + '.o')
            os.makedirs(os.path.dirname(target), exist_ok=True)
            compiling.append(subprocess.Popen(
                [CXX, '-c', '-I', cls.root, os.path.join(cls.root, path), '-o', target]))
            cls.groups.setdefault(top, []).append(target)
        for compiler in compiling:
            assert compiler.wait() == 0, 'the tree does not compile'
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


if __name__ == '__main__':
    if len(sys.argv) > 1:
        CXX = sys.argv.pop(1)
    unittest.main(verbosity=1)
