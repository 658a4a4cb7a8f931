#!/usr/bin/env python3
"""The long-function check on small trees of its own: how it reads a function's length, and
each way it refuses a tree.

    check_function_lengths_test.py
"""

import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_function_lengths  # noqa: E402


def body(lines):
    """Statements filling `lines` lines."""
    return ''.join(f'    total += {k};\n' for k in range(lines))


def function(name, lines, head='int {name}(int total) {{\n'):
    """A function `lines` long from its signature's line to its closing brace."""
    head = head.format(name=name)
    text = head + body(lines - head.count('\n') - 2) + '    return total;\n}\n'
    assert text.count('\n') == lines, (name, lines)
    return text


def spans(text):
    return [(f.name, f.first, f.last) for f in check_function_lengths.functions(text)]


class Reading(unittest.TestCase):
    def test_braces_in_comments_and_literals_count_for_nothing(self):
        text = '''namespace {
int Braces(const char* s) {
    // a { in a line comment
    /* and } in a block
       comment { */
    const char* open = "{ \\" {";
    const char* raw = R"x( } " )" } )x";
    const char* wide = u8R"( { )";
    char close = '}';
    char quote = '\\'';
    int big = 1'000'000 + 0x1'F;
    char letter = L'a', brace = u'{';
    return s[0] == '{' ? big : close + quote + open[0] + raw[0] + wide[0] + letter + brace;
}
} // namespace
int After() {
    return 1;
}
'''
        self.assertEqual(spans(text), [('Braces', 2, 14), ('After', 16, 18)])

    def test_what_stands_inside_a_body_counts_with_it(self):
        text = '''template <typename T>
int Outer(T t) {
#define TWICE(x) { (x) + (x); }
    auto add = [&](int a) {
        struct Local { int Get() { return 1; } } local;
        return a + local.Get();
    };
#if SOMETHING
    if (t) {
        t = add(2);
    }
#endif
#undef TWICE
    return t;
}
'''
        self.assertEqual(spans(text), [('Outer', 1, 15)])

    def test_the_forms_of_a_function_and_what_is_none(self):
        text = '''#include "x.h"
extern "C" {
int Exported(int a) noexcept {
    return a;
}
}
namespace orvex {
constexpr int kTable[] = {1, 2, 3};
enum class Side : int { kLeft, kRight };
struct alignas(8) Record : public Base {
    Record(int a) : a_{a}, b_(a), c_{a} {
        Fill();
    }
  public:
    bool operator==(const Record& other) const {
        return a_ == other.a_;
    }
    int operator()(int x) const {
        return x;
    }
    static Record Make() { return Record{1}; }
    int a_, b_, c_;
    std::function<void()> call{[] { Work(); }};
};
auto Lambda = [](int a) {
    return a;
};
int Record::Later() const
{
    return b_;
}
} // namespace orvex
#define BODY(name) int name() { return 0; }
BODY(Generated)
'''
        self.assertEqual(spans(text), [
            ('Exported', 3, 5),
            ('Record::Record', 11, 13),
            ('Record::operator==', 15, 17),
            ('Record::operator()', 18, 20),
            ('Record::Make', 21, 21),
            ('Lambda', 25, 27),
            ('Record::Later', 28, 31),
        ])

    def test_braces_that_do_not_match_stop_the_check(self):
        for text, expected in (('int f() {\n}\n}\n', '<text>:3: a closing brace'),
                               ('int f() {\n  if (x) {\n}\n', '<text>:1: an opening brace')):
            with self.subTest(text=text):
                with self.assertRaises(check_function_lengths.SourceError) as caught:
                    check_function_lengths.functions(text)
                self.assertIn(expected, str(caught.exception))


# A tree with two long functions, one of them a member, and a short one.
TREE = {
    'engine/model/edit/placing.cpp': 'namespace {\n' + function('Helper', 20) + '}\n'
                                     + function('PlaceAll', 160),
    'engine/model/scene/record.cpp': function('SCENE::Build', 170,
                                              head='int {name}(int total) const {{\n'),
    # Outside the engine: not read.
    'tests/long_test.cpp': function('Everything', 400),
}
LIST = '''# long ones
engine/model/edit/placing.cpp PlaceAll 160
engine/model/scene/record.cpp SCENE::Build 170
'''


class ScratchTree(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        for path, text in {**TREE, 'tests/support/long_functions.txt': LIST}.items():
            self.write(path, text)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def reset(self):
        """The tree as it was set up, for the next case of a table."""
        self.tearDown()
        self.setUp()

    def write(self, path, text):
        full = os.path.join(self.folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)

    def run_check(self, *extra):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = check_function_lengths.main(['--root', self.folder, *extra])
        return code, out.getvalue()

    def test_a_tree_as_listed_passes(self):
        code, text = self.run_check()
        self.assertEqual(code, 0, text)
        self.assertIn('no engine function over 150 lines added or grown', text)

    def test_each_refused_form_is_named_with_its_file_and_length(self):
        cases = [
            # A new long function, at the limit and one line past it.
            ('engine/model/edit/new.cpp', function('AtLimit', 150) + function('Past', 151),
             ['engine/model/edit/new.cpp: Past is 151 lines (limit 150)']),
            # A listed one grown by a line.
            ('engine/model/edit/placing.cpp', function('PlaceAll', 161),
             ['engine/model/edit/placing.cpp: PlaceAll is 161 lines (limit 150), 1 more than '
              'the 160 it is listed with']),
            # A listed one shrunk to the limit: its entry is stale.
            ('engine/model/edit/placing.cpp', function('PlaceAll', 150),
             ['engine/model/edit/placing.cpp: PlaceAll is 150 lines now, not over 150: take it '
              'out of the list (listed with 160)']),
            # A listed one gone from its file, moved to another one.
            ('engine/model/edit/placing.cpp', function('Other', 10),
             ['engine/model/edit/placing.cpp: PlaceAll is no longer in this file: take it out '
              'of the list (listed with 160)']),
            # An overload of a listed name, long too: one more than listed.
            ('engine/model/edit/placing.cpp',
             function('PlaceAll', 160) + function('PlaceAll', 155),
             ['engine/model/edit/placing.cpp: PlaceAll is 155 lines (limit 150)']),
            # A lambda inside a listed function makes the function grow, and is no function of
            # its own; a brace in a text or a comment does not end the function early.
            ('engine/model/edit/placing.cpp',
             function('PlaceAll', 165, head='int {name}(int total) {{\n'
                      '    auto more = [&](int a) {{\n        return a + 1;\n    }};\n'
                      '    const char* t = "}}"; // }}\n    total += more(*t);\n'),
             ['engine/model/edit/placing.cpp: PlaceAll is 165 lines (limit 150), 5 more than '
              'the 160 it is listed with']),
            # A function-like macro defined inside it counts with it.
            ('engine/model/edit/placing.cpp',
             function('PlaceAll', 162, head='int {name}(int total) {{\n'
                      '#define ADD(x) {{ total += (x); }}\n'),
             ['engine/model/edit/placing.cpp: PlaceAll is 162 lines (limit 150), 2 more than '
              'the 160 it is listed with']),
        ]
        for path, text, expected in cases:
            with self.subTest(expected=expected[0]):
                self.reset()
                self.write(path, text)
                code, report = self.run_check()
                self.assertEqual(code, 1, report)
                self.assertEqual(report.splitlines()[:-1], expected)
                self.assertIn('--write-baseline', report.splitlines()[-1])

    def test_a_moved_function_names_both_files(self):
        self.write('engine/model/edit/placing.cpp', function('Helper', 20))
        self.write('engine/model/edit/placing_all.cpp', function('PlaceAll', 160))
        code, report = self.run_check()
        self.assertEqual(code, 1, report)
        self.assertEqual(report.splitlines()[:-1], [
            'engine/model/edit/placing.cpp: PlaceAll is no longer in this file (a PlaceAll is '
            'in engine/model/edit/placing_all.cpp): take it out of the list (listed with 160)',
            'engine/model/edit/placing_all.cpp: PlaceAll is 160 lines (limit 150)',
        ])
        # The lead refreshes the list, which then holds the move and passes.
        code, report = self.run_check('--write-baseline')
        self.assertEqual(code, 0, report)
        with open(os.path.join(self.folder, 'tests/support/long_functions.txt')) as f:
            entries = [line for line in f.read().splitlines() if not line.startswith('#')]
        self.assertEqual(entries, ['engine/model/edit/placing_all.cpp PlaceAll 160',
                                   'engine/model/scene/record.cpp SCENE::Build 170'])
        self.assertEqual(self.run_check()[0], 0)

    def test_cannot_run_on_a_damaged_list_or_source(self):
        cases = [
            ('tests/support/long_functions.txt', 'engine/a.cpp Foo many\n',
             'long_functions.txt:1: not "path function lines"'),
            ('engine/model/edit/broken.cpp', 'int f() {\n', 'engine/model/edit/broken.cpp:1: '
             'an opening brace is never closed'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.reset()
                self.write(path, text)
                code, report = self.run_check()
                self.assertEqual(code, 2, report)
                self.assertIn(expected, report)


if __name__ == '__main__':
    unittest.main()
