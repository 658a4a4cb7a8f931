#!/usr/bin/env python3
"""The coded-names check on a small tree of its own: what counts as a declared coded name, and
each way a key line goes false.

    coded_names_test.py
"""

import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import coded_names  # noqa: E402

TREE = {
    'engine/base/string.h': 'int ST4(const char* text);\nchar* ST10Sized(char* t, int n);\n',
    'engine/base/string.cpp': 'int ST4(const char* text) { return text != 0; }\n',
    'engine/base/draw_text.h': 'int ST5(int dc);\n',
    'engine/catalog/spool.h': 'CATALOG* LCUCS1(const char* name, int* handle);\n',
    'engine/catalog/local.cpp': 'namespace {\nint I16(const unsigned char* p) { return p[0]; }\n}\n'
                                'int Use() { return I16(0) + ST4("x") + LCUCS1("a", 0) != 0; }\n',
    'tests/support/flat_export_names.txt': '# exports\nSO1000\nMAIL_Send\n',
}
KEY = """# key

| Letters | Reading | Module | Example |
|---|---|---|---|
| `I` | Int16 | `engine/catalog/local.cpp` | `I16`: reads an int16 |
| `LCUCS` | spool | `engine/catalog/spool.h` | `LCUCS1`: a catalogue by name |
| `SO` | Scene Objects | | `SO1000`: an object's keyword |
| `ST` | STrings | `engine/base/string.h`, `engine/base/draw_text.h` | `ST4`: field n |
"""


class DeclaredNames(unittest.TestCase):
    def test_declarations_and_definitions_count_calls_do_not(self):
        cases = [
            ('int ST4(const char* t);', ['ST4']),
            ('ORVEX_EXPORT int32_t SE1011(int32_t session) {', ['SE1011']),
            ('extern "C" int A10001(const char* ini);', ['A10001']),
            ('static const char*\nST8B(const char* p) {', ['ST8B']),
            ('[[nodiscard]] std::vector<int>& LC27H(int c);', ['LC27H']),
            ('char* DB0Sized(double v, char* t, int n);', ['DB0Sized']),
            ('int SCENE::ST4(int a) const {', ['ST4']),
            # Calls: in an expression, as a statement, after return, through an object.
            ('x = ST4(a);', []),
            ('if (ok && ST4(a)) {}', []),
            ('ok = read &&\n    D2003(read, path);', []),
            ('    ST4(a);', []),
            ('foo();\nST4(a);', []),
            ('return ST4(a);', []),
            ('return\n    ST4(a);', []),
            ('case 1:\n    ST4(a);', []),
            ('default:\n    ST4(a);', []),
            ('if (a ||\n    b &&\n    ST4(x)) {}', []),
            ('s.ST4(a); p->ST4(b);', []),
            ('int v = f(a, ST4(b));', []),
            # Not functions: words in comments and texts, macros, types and their constructors.
            ('// int ST4(const char* t);\n/* int ST5(int dc); */', []),
            ('const char* t = "int ST4(int a);";', []),
            ('#define ST4(x) (x)', []),
            ('struct POINT3D { POINT3D(int x); };', []),
            ('int P2(int a) { return a; }', ['P2']),
            ('int HeapSize(int a);', []),
        ]
        for text, names in cases:
            with self.subTest(text=text):
                self.assertEqual([name for name, _ in coded_names.declared_names(text)], names)

    def test_families_are_the_capitals_before_the_digits(self):
        for name, family in (('LCUCS1', 'LCUCS'), ('ST41Sized', 'ST'), ('CTRSM2D', 'CTRSM'),
                             ('DLG23A', 'DLG'), ('D10000', 'D'), ('SSL011', 'SSL')):
            with self.subTest(name=name):
                self.assertEqual(coded_names.family_of(name), family)


class KeyCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        for path, text in {**TREE, 'docs/coded-names.md': KEY}.items():
            full = os.path.join(self.folder, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, path, text):
        with open(os.path.join(self.folder, path), 'w') as f:
            f.write(text)

    def edit_key(self, old, new):
        self.assertIn(old, KEY)
        self.write('docs/coded-names.md', KEY.replace(old, new))

    def run_check(self, *extra):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = coded_names.main(['--root', self.folder, *extra])
        return code, out.getvalue()

    def test_a_true_key_passes(self):
        code, text = self.run_check()
        self.assertEqual(code, 0, text)
        self.assertEqual(coded_names.check(self.folder, os.path.join(
            self.folder, 'docs/coded-names.md')), [])

    def test_each_false_line_is_named_with_where_its_family_is_now(self):
        cases = [
            # A family without a line, the flat export's family among them.
            ('| `ST` | STrings | `engine/base/string.h`, `engine/base/draw_text.h` | `ST4`: field n |\n',
             '', 'docs/coded-names.md: family ST (3 functions, e.g. ST4) has no line; it lives in '
                 'engine/base/draw_text.h, engine/base/string.h'),
            ('| `SO` | Scene Objects | | `SO1000`: an object\'s keyword |\n', '',
             'family SO (1 functions, e.g. SO1000) has no line; it lives in '
             'tests/support/flat_export_names.txt'),
            # A file renamed, or one that no longer holds the family.
            ('`engine/catalog/spool.h`', '`engine/catalog/catalog_spool.h`',
             'docs/coded-names.md:6: family LCUCS names engine/catalog/catalog_spool.h, which does '
             'not exist; name engine/catalog/spool.h'),
            ('`engine/catalog/spool.h`', '`engine/base/string.h`',
             'docs/coded-names.md:6: family LCUCS names engine/base/string.h, which holds none of '
             'its functions; name engine/catalog/spool.h'),
            # A header of the family left out.
            ('`engine/base/string.h`, `engine/base/draw_text.h`', '`engine/base/string.h`',
             'docs/coded-names.md:8: family ST is also declared in engine/base/draw_text.h, which '
             'the line does not name'),
            # An example that is gone, and a family that is gone.
            ('`ST4`: field n', '`ST3`: a number',
             'docs/coded-names.md:8: family ST gives the example ST3, which is not one of its'),
            ('| `I` |', '| `IX` |', 'docs/coded-names.md:5: family IX has no function in the '
                                    'sources any more; remove the line'),
        ]
        for old, new, message in cases:
            with self.subTest(message=message):
                self.edit_key(old, new)
                code, text = self.run_check()
                self.assertEqual(code, 1, text)
                self.assertIn(message, text)

    def test_a_moved_declaration_is_found_in_its_new_header(self):
        os.remove(os.path.join(self.folder, 'engine/base/draw_text.h'))
        self.write('engine/base/text_draw.h', 'int ST5(int dc);\n')
        code, text = self.run_check()
        self.assertEqual(code, 1, text)
        self.assertIn('family ST names engine/base/draw_text.h, which does not exist; name '
                      'engine/base/string.h, engine/base/text_draw.h', text)

    def test_cannot_run_without_key_or_export_names(self):
        self.assertEqual(self.run_check('--key', 'docs/none.md')[0], 2)
        os.remove(os.path.join(self.folder, 'tests/support/flat_export_names.txt'))
        self.assertEqual(self.run_check()[0], 2)
        self.assertEqual(self.run_check('--list')[0], 2)

    def test_list_shows_every_family_and_its_files(self):
        code, text = self.run_check('--list')
        self.assertEqual(code, 0, text)
        self.assertIn('ST: 3 names: ST4 ST5 ST10Sized', text)
        self.assertIn('    engine/base/draw_text.h', text)
        self.assertIn('I: 1 names: I16', text)


if __name__ == '__main__':
    unittest.main(verbosity=1)
