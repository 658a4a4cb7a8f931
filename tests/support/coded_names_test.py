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
    'tests/support/flat_export_names.txt': '# exports\nSO1000\nMAIL_Send\nSO1002\nSO1023\n',
    # Rows: an export called straight, one through a body, none (no body yet), one the engine
    # does not export.
    'wrapper/class_tables.h': '''// _Appli
inline constexpr MethodRow kAppliRows[] = {
    {"EmailSend", "Recipient:S", Result::Long, "MAIL_Send", "0", {}},
};
inline constexpr MethodRow kSceneRows[] = {
    {"ObjectGetKeywordInfo", "SessionId:L Keyword:S", Result::String, "SO1000", "0 1 b0", {64}},
    {"ObjectGetKeywordsText", "SessionId:L Text:S", Result::String, "@ObjectGetKeywordsText", "", {}},
    // {"ObjectGetInfo", "SessionId:L", Result::String, "SO1002", "0 b0", {64}},
    {"FileSaveLater", "SessionId:L", Result::Bool, nullptr, "", {}},
    {"IsLoaded", "SessionId:L", Result::Bool, "CAT_IsLoaded", "0", {}},
};
''',
    # A body binds its exports through the members of a helper; a helper no body calls and a
    # comment count for nothing.
    'wrapper/scene_text_bodies.cpp': '''namespace {
struct KeywordExports {
    bool BindScene(const BodyCall& c, HRESULT* hr) {
        return c.Export<decltype(SO1023)>("SO1023", hr) != nullptr;
    }
    bool BindAll(const BodyCall& c, HRESULT* hr) {
        return BindScene(c, hr) && c.Export<decltype(SO1000)>("SO1000", hr) != nullptr;
    }
};
// Once: c.Export<decltype(SO1002)>("SO1002", &hr);
HRESULT ObjectGetKeywordsText(const BodyCall& c) {
    HRESULT hr = S_OK;
    KeywordExports e;
    if (!e.BindAll(c, &hr)) return hr;
    return S_OK;
}
HRESULT ObjectGetInfoText(const BodyCall& c) {
    HRESULT hr = S_OK;
    return c.Export<decltype(SO1002)>("SO1002", &hr) ? S_OK : hr;
}
constexpr NamedBody kBodies[] = {
    {"ObjectGetKeywordsText", ObjectGetKeywordsText},
};
} // namespace
''',
}
KEY = """# key

| Letters | Reading | Module | Example |
|---|---|---|---|
| `I` | Int16 | `engine/catalog/local.cpp` | `I16`: reads an int16 |
| `LCUCS` | spool | `engine/catalog/spool.h` | `LCUCS1`: a catalogue by name |
| `SO` | Scene Objects | | `SO1000`: an object's keyword |
| `ST` | STrings | `engine/base/string.h`, `engine/base/draw_text.h` | `ST4`: field n |
"""
EXPORTS_TABLE = f"""
## The flat exports

{coded_names.EXPORTS_BEGIN}

| Export | Automation method | Family |
|---|---|---|
| `SO1000` | Scene.ObjectGetKeywordInfo, Scene.ObjectGetKeywordsText | `SO` |
| `SO1002` | no automation method | `SO` |
| `SO1023` | Scene.ObjectGetKeywordsText | `SO` |
| `CAT_IsLoaded` | Scene.IsLoaded (not exported by the engine: the method answers the missing entry point) |  |
| `MAIL_Send` | Appli.EmailSend |  |

{coded_names.EXPORTS_END}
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
            # A type before a declarator in brackets; an address handed to a call.
            ('void Lay(const POINT3D (&frame3)[3], int set);', []),
            ('static RESULT2 (*next)(int) = nullptr;', []),
            ('int ST4(char* t);\nint n = ST5(&buffer);', ['ST4']),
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


class ScratchKey(unittest.TestCase):
    """A private copy of the small tree and its true key, for each test."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        for path, text in {**TREE, 'docs/coded-names.md': KEY + EXPORTS_TABLE}.items():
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
        self.assertIn(old, KEY + EXPORTS_TABLE)
        self.write('docs/coded-names.md', (KEY + EXPORTS_TABLE).replace(old, new))

    def edit(self, path, old, new):
        with open(os.path.join(self.folder, path)) as f:
            text = f.read()
        self.assertIn(old, text)
        self.write(path, text.replace(old, new))

    def read(self, path):
        with open(os.path.join(self.folder, path)) as f:
            return f.read()

    def run_check(self, *extra):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = coded_names.main(['--root', self.folder, *extra])
        return code, out.getvalue()



class KeyCheck(ScratchKey):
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
             'family SO (3 functions, e.g. SO1000) has no line; it lives in '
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



class ExportsTable(ScratchKey):
    """The key's table of the flat exports against the wrapper's rows, bodies and export list."""

    def test_each_change_of_the_wrapper_or_the_list_names_the_line_to_fix(self):
        table, row = 'wrapper/class_tables.h', 'wrapper/scene_text_bodies.cpp'
        names = 'tests/support/flat_export_names.txt'
        cases = [
            # A method renamed.
            (table, '"ObjectGetKeywordInfo"', '"ObjectReadKeyword"',
             'the line of SO1000 reads | `SO1000` | Scene.ObjectGetKeywordInfo, '
             'Scene.ObjectGetKeywordsText | `SO` |; the wrapper\'s tables give | `SO1000` | '
             'Scene.ObjectReadKeyword, Scene.ObjectGetKeywordsText | `SO` |'),
            # An export added to the list, one no method calls.
            (names, 'SO1023\n', 'SO1023\nSO1027\n',
             'the export SO1027 has no line in the exports\' table; it reads: | `SO1027` | no '
             'automation method | `SO` |'),
            # An export gone from the list that no method calls.
            (names, 'SO1002\n', '', 'docs/coded-names.md:17: SO1002 is no flat export and no '
                                     'method calls it any more; remove the line'),
            # A row's export changed: the old one loses its method.
            (table, '"CAT_IsLoaded"', '"SO1002"',
             'CAT_IsLoaded is no flat export and no method calls it any more'),
            (table, '"CAT_IsLoaded"', '"SO1002"', 'the line of SO1002 reads | `SO1002` | no '
             'automation method | `SO` |; the wrapper\'s tables give | `SO1002` | Scene.IsLoaded'),
            # A helper of a body binds another export.
            (row, '("SO1023"', '("SO1002"', 'the wrapper\'s tables give | `SO1002` | '
                                           'Scene.ObjectGetKeywordsText | `SO` |'),
            # The helper that binds SO1000 no longer called by the body.
            (row, 'e.BindAll(c', 'e.BindScene(c', 'the wrapper\'s tables give | `SO1000` | '
                                                 'Scene.ObjectGetKeywordInfo | `SO` |'),
            # A body that no source registers.
            (row, '{"ObjectGetKeywordsText", ObjectGetKeywordsText}', '',
             'wrapper/class_tables.h: Scene.ObjectGetKeywordsText names the body '
             'ObjectGetKeywordsText, which no source of wrapper/ registers with its function'),
            # A line edited by hand, and the table's layout changed.
            ('docs/coded-names.md', '| Appli.EmailSend |', '| Appli.SendMail |',
             'docs/coded-names.md:20: the line of MAIL_Send reads | `MAIL_Send` | Appli.SendMail'),
            ('docs/coded-names.md', '| Export | Automation method | Family |',
             '| Export | Method | Family |', 'docs/coded-names.md:14: the exports\' table is not '
                                             'laid out as --write lays it out'),
            ('docs/coded-names.md', coded_names.EXPORTS_BEGIN, '',
             'docs/coded-names.md: the key has no table of the flat exports; run'),
        ]
        for path, old, new, message in cases:
            with self.subTest(message=message):
                try:
                    self.edit(path, old, new)
                    code, text = self.run_check()
                    self.assertEqual(code, 1, text)
                    self.assertIn(message, text)
                finally:
                    self.tearDown()
                    self.setUp()

    def test_write_makes_the_table_true_and_leaves_the_rest_of_the_key(self):
        self.edit('wrapper/class_tables.h', '"ObjectGetKeywordInfo"', '"ObjectReadKeyword"')
        self.edit('tests/support/flat_export_names.txt', 'SO1023\n', 'SO1023\nSO1027\n')
        before = self.read('docs/coded-names.md')
        code, text = self.run_check('--write')
        self.assertEqual(code, 0, text)
        self.assertEqual(self.run_check(), (0, self.run_check()[1]))
        after = self.read('docs/coded-names.md')
        self.assertEqual(after.split(coded_names.EXPORTS_BEGIN)[0],
                         before.split(coded_names.EXPORTS_BEGIN)[0])
        self.assertIn('| `SO1000` | Scene.ObjectReadKeyword, Scene.ObjectGetKeywordsText | `SO` |\n'
                      '| `SO1002` | no automation method | `SO` |\n'
                      '| `SO1023` | Scene.ObjectGetKeywordsText | `SO` |\n'
                      '| `SO1027` | no automation method | `SO` |\n', after)
        self.assertFalse(os.path.exists(os.path.join(self.folder, 'docs/coded-names.md.writing')))

    def test_write_adds_a_missing_table_at_the_end(self):
        self.write('docs/coded-names.md', KEY)
        self.assertEqual(self.run_check('--write')[0], 0)
        self.assertEqual(self.read('docs/coded-names.md'), KEY + EXPORTS_TABLE)
        # Written again, nothing changes.
        self.assertEqual(self.run_check('--write')[0], 0)
        self.assertEqual(self.read('docs/coded-names.md'), KEY + EXPORTS_TABLE)

    def test_write_reports_a_missing_body_and_cannot_run_without_the_rows(self):
        self.edit('wrapper/class_tables.h', '"@ObjectGetKeywordsText"', '"@Gone"')
        code, text = self.run_check('--write')
        self.assertEqual(code, 1, text)
        self.assertIn('names the body Gone, which no source of wrapper/ registers', text)
        os.remove(os.path.join(self.folder, 'wrapper/class_tables.h'))
        self.assertEqual(self.run_check()[0], 2)
        self.assertEqual(self.run_check('--write')[0], 2)


if __name__ == '__main__':
    unittest.main(verbosity=1)
