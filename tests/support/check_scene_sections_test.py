#!/usr/bin/env python3
"""The section check of a record's header on a small tree of its own: a record whose methods
are defined in a scene, a pricing, an estimate, a view, an edit and a session source, compiled
to objects laid out as CMake lays them out, then the header's declarations put in wrong places
one at a time. The tree's blocks go in the order of ORDER below, its pricing folder standing for
a theme that defines methods of the record after the scene's.

    check_scene_sections_test.py CXX        CXX compiles the tree's sources
"""

import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_scene_sections  # noqa: E402

CXX = 'c++'
HEADER = 'engine/model/scene/room.h'
ORDER = 'engine/model/scene;engine/model/pricing'

# The header as it should be; the faults below are made by replacing one of its lines.
GOOD = '''#pragma once
#include <cstdint>

struct HOST;

struct ROOM {
    // ---- saved fields ----
    int32_t width;
    int32_t depth;

    // ======== the scene theme (engine/model/scene) ========

    // ---- life of a room (engine/model/scene/room.cpp) ----
    // An empty room.
    void Clear();
    int GetWidth() const { return width; }
    // Overloads alike in count and const-ness, defined in two files.
    int Area(int scale) const;
    // Moves what the room hosts.
    static int MoveHosted(ROOM* room, const HOST* host);

    // ======== the pricing (engine/model/pricing) ========

    // ---- prices (engine/model/pricing/room_price.cpp) ----
    int Price(int mode);
    int Area(const HOST* host) const;
    // Both price the room's growth.
    int GrowthPrice(int by);
    int WideningPrice(int by, int16_t step = 1);
};
'''

SOURCES = [
    ('engine/model/scene/room.cpp', '#include "engine/model/scene/room.h"\n'
                                    'void ROOM::Clear() { width = depth = 0; }\n'
                                    'int ROOM::Area(int scale) const { return width * scale; }\n'
                                    'int ROOM::MoveHosted(ROOM*, const HOST*) { return 0; }\n'),
    ('engine/model/pricing/room_price.cpp',
     '#include "engine/model/scene/room.h"\n'
     'int ROOM::Price(int mode) { return mode + GetWidth(); }\n'
     'int ROOM::Area(const HOST*) const { return depth; }\n'
     'int ROOM::GrowthPrice(int by) { return by; }\n'
     'int ROOM::WideningPrice(int by, int16_t step) { return by * step; }\n'),
]

# Methods defined in the estimate, the view and the edit theme and in the session layer, which
# define none of the record's: their sources are compiled against GOOD with THEMED_BLOCKS before
# its end, the way they once declared them.
THEMED_BLOCKS = '''
    // ======== the estimate theme (engine/model/estimate) ========

    // ---- totals (engine/model/estimate/room_totals.cpp) ----
    int Total(int mode) const;

    // ======== the view theme (engine/model/view) ========

    // ---- drawing (engine/model/view/room_draw.cpp) ----
    int Draw(int mode);

    // ======== the edit theme (engine/model/edit) ========

    // ---- moves (engine/model/edit/room_move.cpp) ----
    void Move(int by);

    // ======== the session layer (engine/api) ========

    // ---- edits (engine/api/room_edit.cpp) ----
    void Grow(int by);
'''
THEMED_SOURCES = [
    ('engine/model/estimate/room_totals.cpp',
     '#include "engine/model/scene/room.h"\n'
     'int ROOM::Total(int mode) const { return mode * width * depth; }\n'),
    ('engine/model/view/room_draw.cpp', '#include "engine/model/scene/room.h"\n'
                                        'int ROOM::Draw(int mode) { return mode + width; }\n'),
    ('engine/model/edit/room_move.cpp', '#include "engine/model/scene/room.h"\n'
                                        'void ROOM::Move(int by) { depth += by; }\n'),
    ('engine/api/room_edit.cpp', '#include "engine/model/scene/room.h"\n'
                                 'void ROOM::Grow(int by) { width += by; }\n'),
]


def with_themed_blocks(text=GOOD):
    return text.replace('\n};\n', THEMED_BLOCKS + '};\n')


def compile_tree(folder):
    """Writes the sources under `folder`/src and compiles them to objects under
    `folder`/build; (the root, the objects of SOURCES, the objects of THEMED_SOURCES)."""
    root = os.path.join(folder, 'src')
    themed = os.path.join(folder, 'themed')  # the header the themed sources see
    files = [(root, path, text) for path, text in SOURCES + THEMED_SOURCES + [(HEADER, GOOD)]]
    for base, path, text in files + [(themed, HEADER, with_themed_blocks())]:
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
    compiling = []

    def compile_all(sources, includes):
        objects = []
        for path, _ in sources:
            # As CMake names them: <target>.dir/<source path inside the group's folder>.o
            target = os.path.join(folder, 'build', 'engine', 'CMakeFiles', 'engine_obj.dir',
                                  path.split('/', 1)[1] + '.o')
            os.makedirs(os.path.dirname(target), exist_ok=True)
            compiling.append(subprocess.Popen(
                [CXX, '-std=c++17', '-c'] + [a for i in includes for a in ('-I', i)]
                + [os.path.join(root, path), '-o', target]))
            objects.append(target)
        return objects

    objects = compile_all(SOURCES, [root])
    themed_objects = compile_all(THEMED_SOURCES, [themed, root])
    for compiler in compiling:
        assert compiler.wait() == 0, 'the tree does not compile'
    return root, objects, themed_objects


def replaced(old, new, text=GOOD):
    assert text.count(old) == 1, old
    return text.replace(old, new)


def swapped_blocks():
    """GOOD with the pricing's block before the scene theme's."""
    scene = GOOD.index('    // ======== the scene theme')
    pricing = GOOD.index('    // ======== the pricing')
    end = GOOD.index('};')
    return GOOD[:scene] + GOOD[pricing:end] + '\n' + GOOD[scene:pricing] + GOOD[end:]


class SectionCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root, cls.objects, cls.themed_objects = compile_tree(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_check(self, header_text, fix=False, objects=None):
        """(exit code, output, the header afterwards) of the check on the header given."""
        path = os.path.join(self.root, HEADER)
        with open(path, 'w') as f:
            f.write(header_text)
        argv = ['check_scene_sections.py', '--root', self.root, '--header', HEADER,
                '--record', 'ROOM', '--order', ORDER,
                '--objects=engine=' + '|'.join(self.objects if objects is None else objects)]
        if fix:
            argv.append('--fix')
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = check_scene_sections.main(argv)
        with open(path) as f:
            after = f.read()
        return code, out.getvalue(), after

    def test_passes_when_every_method_is_in_its_files_section(self):
        code, text, _ = self.run_check(GOOD)
        self.assertEqual(code, 0, text)
        self.assertIn('passed: 8 methods', text)

    def test_names_each_fault(self):
        cases = [
            ('a method in the section of another file',
             replaced('    void Clear();\n', '').replace(
                 '    int Price(int mode);\n', '    int Price(int mode);\n    void Clear();\n'),
             'ROOM::Clear() is declared in the section of engine/model/pricing/room_price.cpp '
             'but defined in engine/model/scene/room.cpp'),
            ('an overload in the section of its twin\'s file',
             replaced('    int Area(const HOST* host) const;\n', '').replace(
                 '    int Area(int scale) const;\n',
                 '    int Area(int scale) const;\n    int Area(const HOST* host) const;\n'),
             'ROOM::Area(HOST const*) const is declared in the section of '
             'engine/model/scene/room.cpp but defined in engine/model/pricing/room_price.cpp'),
            ('a static method outside every section',
             replaced('    // ---- life of a room (engine/model/scene/room.cpp) ----\n',
                      '    // ---- life of a room ----\n'),
             'ROOM::MoveHosted(ROOM*, HOST const*) is declared outside every section; defined '
             'in engine/model/scene/room.cpp'),
            ('a method defined nowhere',
             replaced('    int Price(int mode);\n', '    int Price(int mode);\n    void Shrink();\n'),
             'ROOM::Shrink() is declared in the section of engine/model/pricing/room_price.cpp '
             'and defined in no object'),
            ('a method of the header in a section of another folder',
             replaced('    int GetWidth() const { return width; }\n', '').replace(
                 '    int Price(int mode);\n',
                 '    int Price(int mode);\n    int GetWidth() const { return width; }\n'),
             'ROOM::GetWidth() const, defined in the header, is declared in the section of '
             'engine/model/pricing/room_price.cpp, outside the header\'s folder '
             'engine/model/scene'),
            ('a section outside its block\'s folder',
             replaced('(engine/model/pricing/room_price.cpp) ----',
                      '(engine/api/room_price.cpp) ----'),
             'the section of engine/api/room_price.cpp lies outside its block\'s folder '
             'engine/model/pricing'),
            ('a section of a file that is gone',
             replaced('(engine/model/pricing/room_price.cpp) ----',
                      '(engine/model/pricing/room_prices.cpp) ----'),
             'the section of engine/model/pricing/room_prices.cpp names a file that does not '
             'exist'),
            ('two sections of one file',
             replaced('    // Both price the room\'s growth.\n',
                      '    // ---- more prices (engine/model/pricing/room_price.cpp) ----\n'),
             'repeats the section of line'),
            ('blocks out of order', swapped_blocks(),
             'the block of engine/model/scene comes after a block of a folder above it'),
        ]
        for what, header, expected in cases:
            with self.subTest(what):
                code, text, _ = self.run_check(header)
                self.assertEqual(code, 1, text)
                self.assertIn(expected, text)
                self.assertIn('FAILED', text)

    def test_fix_moves_declarations_with_their_own_comments(self):
        # Clear with its comment to the pricing's section by mistake, WideningPrice alone to
        # the scene's.
        wrong = replaced('    // An empty room.\n    void Clear();\n', '')
        wrong = replaced('    int Area(const HOST* host) const;\n',
                         '    int Area(const HOST* host) const;\n    // An empty room.\n'
                         '    void Clear();\n', wrong)
        wrong = replaced('    int WideningPrice(int by, int16_t step = 1);\n', '', wrong)
        wrong = replaced('    int Area(int scale) const;\n',
                         '    int Area(int scale) const;\n'
                         '    int WideningPrice(int by, int16_t step = 1);\n', wrong)
        code, text, after = self.run_check(wrong, fix=True)
        self.assertEqual(code, 0, text)
        self.assertIn('rewritten', text)
        # Each goes to the end of its file's section; WideningPrice leaves the comment it
        # shared with Area, which stays.
        self.assertIn('    static int MoveHosted(ROOM* room, const HOST* host);\n'
                      '    // An empty room.\n    void Clear();\n'
                      '\n    // ======== the pricing', after)
        self.assertIn('    // Overloads alike in count and const-ness, defined in two files.\n'
                      '    int Area(int scale) const;\n    // Moves', after)
        self.assertIn('ROOM::WideningPrice(int, short) moved to '
                      'engine/model/pricing/room_price.cpp without its comment', text)
        self.assertIn('    int GrowthPrice(int by);\n'
                      '    int WideningPrice(int by, int16_t step = 1);\n};', after)

    def test_fix_makes_a_section_for_a_file_that_has_none(self):
        # The pricing file's methods are defined in a new file of the scene theme: the
        # section moves to the end of the scene's block under its title, each comment with the
        # declarations under it, and the emptied pricing block goes.
        moved = os.path.join(self.root, 'engine/model/scene/room_price.cpp')
        shutil.copy(os.path.join(self.root, 'engine/model/pricing/room_price.cpp'), moved)
        objects = [o.replace('/pricing/room_price.cpp.o', '/scene/room_price.cpp.o')
                   for o in self.objects]
        os.makedirs(os.path.dirname(objects[1]), exist_ok=True)
        shutil.copy(self.objects[1], objects[1])
        try:
            code, text, after = self.run_check(GOOD, fix=True, objects=objects)
        finally:
            os.remove(moved)
            os.remove(objects[1])
        self.assertIn('a new section for engine/model/scene/room_price.cpp', text)
        self.assertIn('    static int MoveHosted(ROOM* room, const HOST* host);\n\n'
                      '    // ---- prices (engine/model/scene/room_price.cpp) ----\n'
                      '    int Price(int mode);\n', after)
        self.assertIn('    // Both price the room\'s growth.\n    int GrowthPrice(int by);\n'
                      '    int WideningPrice(int by, int16_t step = 1);\n};', after)
        self.assertNotIn('(engine/model/pricing', after)
        self.assertEqual(code, 0, text)

    def test_refuses_a_method_defined_in_the_view_or_the_edit_theme(self):
        # Their operations on the record are free functions in the theme's own headers, as the
        # session layer's are: a method defined there is refused wherever it is declared, with
        # what to write instead, and --fix moves none of it; the record's other methods stay
        # accepted.
        objects = self.objects + self.themed_objects
        in_scene_section = replaced('    int Area(int scale) const;\n',
                                    '    int Area(int scale) const;\n    int Draw(int mode);\n'
                                    '    void Move(int by);\n    void Grow(int by);\n')
        cases = [
            ('in blocks of their themes', with_themed_blocks(), 8,
             ['the block of engine/model/view: engine/model/view defines no method of ROOM; its '
              'operations on it are free functions in the theme\'s own headers',
              'the block of engine/model/edit: engine/model/edit defines no method of ROOM',
              'the block of engine/api: engine/api defines no method of ROOM']),
            ('in the scene theme\'s section', in_scene_section, 3, []),
        ]
        for what, header, count, blocks in cases:
            for fix in (False, True):
                with self.subTest(what, fix=fix):
                    code, text, after = self.run_check(header, fix=fix, objects=objects)
                    self.assertEqual(code, 1, text)
                    self.assertIn('ROOM::Draw(int) is defined in engine/model/view/room_draw.cpp, '
                                  'but engine/model/view defines no method of ROOM: write it as a '
                                  'free function of orvex declared in the theme\'s own header '
                                  '(engine/model/view/<source>.h), taking the scene first '
                                  '(ROOM* scene, ...)', text)
                    self.assertIn('ROOM::Move(int) is defined in engine/model/edit/room_move.cpp, '
                                  'but engine/model/edit defines no method of ROOM', text)
                    self.assertIn('ROOM::Grow(int) is defined in engine/api/room_edit.cpp, but '
                                  'engine/api defines no method of ROOM: write it as a free '
                                  'function of orvex declared in the theme\'s own header '
                                  '(engine/api/<source>.h)', text)
                    for block in blocks:
                        self.assertIn(block, text)
                    self.assertIn('FAILED: %d fault(s)' % count, text)
                    self.assertEqual(after, header)

    def test_refuses_a_method_defined_in_the_estimate_theme(self):
        # The estimate's operations on the record are free functions of its own headers too:
        # its block and its method are refused, in its block or in an accepted one, and --fix
        # leaves the header as it was.
        objects = self.objects + self.themed_objects
        in_pricing_section = replaced('    int Price(int mode);\n',
                                      '    int Price(int mode);\n    int Total(int mode) const;\n')
        cases = [
            ('in the block of its theme', with_themed_blocks(), 8,
             ['the block of engine/model/estimate: engine/model/estimate defines no method of '
              'ROOM; its operations on it are free functions in the theme\'s own headers']),
            ('in the pricing\'s section', in_pricing_section, 1, []),
        ]
        for what, header, count, blocks in cases:
            for fix in (False, True):
                with self.subTest(what, fix=fix):
                    code, text, after = self.run_check(header, fix=fix, objects=objects)
                    self.assertEqual(code, 1, text)
                    self.assertIn('ROOM::Total(int) const is defined in '
                                  'engine/model/estimate/room_totals.cpp, but '
                                  'engine/model/estimate defines no method of ROOM: write it as a '
                                  'free function of orvex declared in the theme\'s own header '
                                  '(engine/model/estimate/<source>.h), taking the scene first '
                                  '(ROOM* scene, ...)', text)
                    for block in blocks:
                        self.assertIn(block, text)
                    self.assertIn('FAILED: %d fault(s)' % count, text)
                    self.assertEqual(after, header)

    def test_cannot_run_without_objects_or_record(self):
        for argv, expected in ((['--record', 'ROOM'], 'no objects given'),
                               (['--record', 'NOSUCH', '--objects=engine=' + self.objects[0]],
                                'no body of struct NOSUCH')):
            with self.subTest(expected):
                out = io.StringIO()
                with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
                    code = check_scene_sections.main(
                        ['check_scene_sections.py', '--root', self.root, '--header', HEADER]
                        + argv)
                self.assertEqual(code, 2)
                self.assertIn(expected, out.getvalue())


# A second record checked in its own header beside the first, as the drawing store is: its
# methods all in one block, the scene theme's, and those the view and edit themes once
# defined as free functions of theirs.
STORE_HEADER = 'engine/model/scene/scene2d.h'
STORE_GOOD = '''#pragma once
#include <cstdint>

struct SCENE2D {
    int32_t count;

    // ======== the scene theme (engine/model/scene) ========

    // ---- entries (engine/model/scene/scene2d.cpp) ----
    int NewEntry();
    int GetEntryNb() const { return count; }

    // ---- reading entries (engine/model/scene/scene2d_read.cpp) ----
    int FindEntry(int type) const;
};
'''
STORE_SOURCES = [
    ('engine/model/scene/scene2d.cpp', '#include "engine/model/scene/scene2d.h"\n'
                                       'int SCENE2D::NewEntry() { return ++count; }\n'),
    ('engine/model/scene/scene2d_read.cpp', '#include "engine/model/scene/scene2d.h"\n'
                                            'int SCENE2D::FindEntry(int t) const { return t; }\n'),
]
# Compiled against STORE_GOOD with these members added to its scene section, as the view and
# edit themes declared them there before they became free functions.
STORE_THEMED_MEMBERS = '''    int DrawEntries(int mode);
    void MoveEntry(int by);
'''
STORE_THEMED_SOURCES = [
    ('engine/model/view/draw_entries.cpp',
     '#include "engine/model/scene/scene2d.h"\n'
     'int SCENE2D::DrawEntries(int mode) { return mode + count; }\n'),
    ('engine/model/edit/entry_moves.cpp', '#include "engine/model/scene/scene2d.h"\n'
                                          'void SCENE2D::MoveEntry(int by) { count += by; }\n'),
]


def with_store_members(text, members=STORE_THEMED_MEMBERS):
    return replaced('    int GetEntryNb() const { return count; }\n',
                    '    int GetEntryNb() const { return count; }\n' + members, text)


class StoreSectionCheck(unittest.TestCase):
    """The check run over the store's header: the record and its own operations only."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        folder = cls.folder.name
        cls.root = os.path.join(folder, 'src')
        themed = os.path.join(folder, 'themed')
        files = [(cls.root, path, text)
                 for path, text in STORE_SOURCES + STORE_THEMED_SOURCES + [(STORE_HEADER, STORE_GOOD)]]
        files.append((themed, STORE_HEADER, with_store_members(STORE_GOOD)))
        for base, path, text in files:
            full = os.path.join(base, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        compiling, cls.objects, cls.themed_objects = [], [], []
        for sources, includes, objects in ((STORE_SOURCES, [cls.root], cls.objects),
                                           (STORE_THEMED_SOURCES, [themed, cls.root],
                                            cls.themed_objects)):
            for path, _ in sources:
                target = os.path.join(folder, 'build', 'engine', 'CMakeFiles', 'engine_obj.dir',
                                      path.split('/', 1)[1] + '.o')
                os.makedirs(os.path.dirname(target), exist_ok=True)
                compiling.append(subprocess.Popen(
                    [CXX, '-std=c++17', '-c'] + [a for i in includes for a in ('-I', i)]
                    + [os.path.join(cls.root, path), '-o', target]))
                objects.append(target)
        for compiler in compiling:
            assert compiler.wait() == 0, 'the tree does not compile'

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_check(self, header_text, objects, fix=False):
        path = os.path.join(self.root, STORE_HEADER)
        with open(path, 'w') as f:
            f.write(header_text)
        argv = ['check_scene_sections.py', '--root', self.root, '--header', STORE_HEADER,
                '--record', 'SCENE2D', '--objects=engine=' + '|'.join(objects)]
        if fix:
            argv.append('--fix')
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = check_scene_sections.main(argv)
        with open(path) as f:
            after = f.read()
        return code, out.getvalue(), after

    def test_passes_with_the_store_and_its_own_operations(self):
        # The view and edit objects beside it change nothing while the header declares none
        # of their methods.
        for objects in (self.objects, self.objects + self.themed_objects):
            code, text, _ = self.run_check(STORE_GOOD, objects)
            self.assertEqual(code, 0, text)
            self.assertIn('passed: 3 methods', text)

    def test_refuses_a_store_method_of_the_view_or_the_edit_theme(self):
        objects = self.objects + self.themed_objects
        in_view_block = replaced('\n};\n', '\n    // ======== the view theme (engine/model/view) '
                                 '========\n\n    // ---- drawing (engine/model/view/'
                                 'draw_entries.cpp) ----\n    int DrawEntries(int mode);\n};\n',
                                 STORE_GOOD)
        outside = replaced('    // ======== the scene theme', '    int DrawEntries(int mode);\n'
                           '    void MoveEntry(int by);\n\n    // ======== the scene theme',
                           STORE_GOOD)
        cases = [
            ('in the scene theme\'s section', with_store_members(STORE_GOOD), 2,
             ['SCENE2D::MoveEntry(int) is defined in engine/model/edit/entry_moves.cpp, but '
              'engine/model/edit defines no method of SCENE2D']),
            ('in a block of the view theme', in_view_block, 2,
             ['the block of engine/model/view: engine/model/view defines no method of '
              'SCENE2D']),
            ('outside every section', outside, 2,
             ['SCENE2D::MoveEntry(int) is defined in engine/model/edit/entry_moves.cpp']),
        ]
        for what, header, count, expected in cases:
            for fix in (False, True):
                with self.subTest(what, fix=fix):
                    code, text, after = self.run_check(header, objects, fix=fix)
                    self.assertEqual(code, 1, text)
                    self.assertIn('SCENE2D::DrawEntries(int) is defined in '
                                  'engine/model/view/draw_entries.cpp, but engine/model/view '
                                  'defines no method of SCENE2D: write it as a free function of '
                                  'orvex declared in the theme\'s own header '
                                  '(engine/model/view/<source>.h), taking the store first '
                                  '(SCENE2D* store, ...)', text)
                    for line in expected:
                        self.assertIn(line, text)
                    self.assertIn('FAILED: %d fault(s)' % count, text)
                    self.assertEqual(after, header)

    def test_a_store_method_in_another_files_section(self):
        wrong = replaced('    int NewEntry();\n', '', STORE_GOOD)
        wrong = replaced('    int FindEntry(int type) const;\n',
                         '    int FindEntry(int type) const;\n    int NewEntry();\n', wrong)
        code, text, _ = self.run_check(wrong, self.objects)
        self.assertEqual(code, 1, text)
        self.assertIn('SCENE2D::NewEntry() is declared in the section of '
                      'engine/model/scene/scene2d_read.cpp but defined in '
                      'engine/model/scene/scene2d.cpp', text)
        code, text, after = self.run_check(wrong, self.objects, fix=True)
        self.assertEqual(code, 0, text)
        # To the end of its file's section.
        self.assertEqual(after, replaced('    int NewEntry();\n    int GetEntryNb() const { return '
                                         'count; }\n', '    int GetEntryNb() const { return '
                                         'count; }\n    int NewEntry();\n', STORE_GOOD))


if __name__ == '__main__':
    if len(sys.argv) > 1 and not sys.argv[1].startswith('-'):
        CXX = sys.argv.pop(1)
    unittest.main()
