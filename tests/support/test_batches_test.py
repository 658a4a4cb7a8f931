#!/usr/bin/env python3
"""The test-source batches, on small trees written for the test and compiled with the build's
compiler: a source batched calls what it calls compiled alone, however the sources before it
were written; the sources that must compile alone are told apart, with the reason.

Usage: test_batches_test.py <C++ compiler>
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_batches  # noqa: E402

COMPILER = 'c++'

# What each source records, printed by the program's main in the order recorded.
REGISTRY = '''#pragma once
#include <cstdio>
#include <string>
#include <vector>
namespace registry {
inline std::vector<std::string>& Lines() { static std::vector<std::string> l; return l; }
struct Record {
    Record(const char* what, long value) { Lines().push_back(std::string(what) + "=" + std::to_string(value)); }
};
}  // namespace registry
'''
MAIN = '''#include "registry.h"
int main() {
    for (const auto& line : registry::Lines()) std::printf("%s\\n", line.c_str());
    return 0;
}
'''
# A namespace of the project outside the tests, with an overload a test never meant to call.
OUTSIDE = '''#pragma once
namespace outside {
inline long Pick(int) { return 2; }
}  // namespace outside
'''
PICKING = '''#pragma once
inline long Pick(long) { return 1; }
'''
# The first source: a using-directive of the outside namespace, a helper in its anonymous
# namespace, a macro, and a fixture in the anonymous namespace that a class at file scope
# derives from. Each would change what the second source calls or how it compiles, were the two
# simply put one after the other.
FIRST = '''#include "registry.h"
#include "picking.h"
#include "engine/outside.h"
using namespace outside;
namespace {
long Helper(int) { return 20; }
struct Fixture { int base = 1; };
}  // namespace
#define LIMIT 5
struct FirstTest : Fixture { long Value() const { return Pick(0) + Helper(0) + LIMIT; } };
static registry::Record first("first", FirstTest().Value());
'''
SECOND = '''#include "registry.h"
#include "picking.h"
namespace {
long Helper(long) { return 10; }
}  // namespace
#ifndef LIMIT
#define LIMIT 7
#endif
static registry::Record pick("second.pick", Pick(0));
static registry::Record helper("second.helper", Helper(0));
static registry::Record limit("second.limit", LIMIT);
'''
ALONE_RESULTS = ['first=27', 'second.pick=1', 'second.helper=10', 'second.limit=7']


class Tree(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        for folder in ('tests', 'engine', 'out'):
            os.makedirs(os.path.join(self.root, folder))

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def tree(self):
        flags = ['-std=c++20', '-I', self.root, '-I', os.path.join(self.root, 'tests')]
        check = test_batches.NameCheck(COMPILER, {'test_scratch': flags},
                                       os.path.join(self.root, 'out', 'names'), jobs=2)
        return test_batches.Tree(self.root, names=check)

    def batch(self, program, sources, size=8):
        return test_batches.batches(program, sources, size, os.path.join(self.root, 'out'),
                                    self.tree())


class Compiled(Tree):
    """A tree whose sources record what they compute, built into a program and run."""

    def build_and_run(self, sources, flags=()):
        exe = os.path.join(self.root, 'out', 'program')
        command = [COMPILER, '-std=c++20', '-Wall', '-Wextra', '-Werror', '-Wsubobject-linkage',
                   '-I', self.root, '-I', os.path.join(self.root, 'tests'), *flags, *sources,
                   os.path.join(self.root, 'tests', 'main.cpp'), '-o', exe]
        done = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return subprocess.run([exe], capture_output=True, text=True, check=True).stdout.split()

    def setUp(self):
        super().setUp()
        self.write('tests/registry.h', REGISTRY)
        self.write('tests/main.cpp', MAIN)
        self.write('engine/outside.h', OUTSIDE)
        self.write('tests/picking.h', PICKING)


class BatchedAsAlone(Compiled):
    def setUp(self):
        super().setUp()
        self.first = self.write('tests/first.cpp', FIRST)
        self.second = self.write('tests/second.cpp', SECOND)

    def test_sources_put_one_after_the_other_would_call_another_s_helpers(self):
        # The hazard the batches guard against, shown on this tree: a plain concatenation
        # changes three of the second source's results without a word from the compiler.
        plain = self.write('out/plain.cpp', '#include "%s"\n#include "%s"\n' % (self.first, self.second))
        results = self.build_and_run([plain], flags=['-Wno-error'])
        self.assertEqual(results, ['first=27', 'second.pick=2', 'second.helper=20', 'second.limit=5'])

    def test_a_batched_source_calls_what_it_calls_compiled_alone(self):
        alone = self.build_and_run([self.first, self.second])
        self.assertEqual(alone, ALONE_RESULTS)
        placed = self.batch('test_scratch', [self.first, self.second])
        files = {path for path, _, _ in placed}
        self.assertEqual(len(files), 1, placed)
        self.assertNotIn(None, files)
        # Compiled with -Wsubobject-linkage as an error: a fixture of one source's anonymous
        # namespace stays the base of a class of its own source's namespace, in a batch too.
        self.assertEqual(self.build_and_run(sorted(files)), alone)

    def test_the_order_of_the_sources_in_a_batch_changes_nothing(self):
        placed = self.batch('test_scratch', [self.second, self.first])
        self.assertEqual(sorted(self.build_and_run(sorted({p for p, _, _ in placed}))),
                         sorted(ALONE_RESULTS))


# Headers declaring a function where a source's file scope sees it: at file scope, and in the
# engine's namespace, which a source brings in with a using-directive.
CHOOSING = """#pragma once
inline long Choose(int) { return 1; }
"""
ENGINE_CHOOSING = """#pragma once
namespace orvex {
inline long Pick(int) { return 1; }
struct Marker {};
}  // namespace orvex
"""
# Sources with helpers of their own of the same names, worse matches for the calls: compiled
# alone each calls the header's function, each helper joining the header's in one lookup.
OWN_CHOOSE = """#include "registry.h"
#include "choosing.h"
[[maybe_unused]] static long Choose(long) { return 2; }
static registry::Record choose("choose", Choose(0));
"""
OWN_PICK = """#include "registry.h"
#include "engine/choosing.h"
using namespace orvex;
namespace {
[[maybe_unused]] long Pick(long) { return 2; }
}  // namespace
static registry::Record pick("pick", Pick(0));
"""
# A helper in a namespace of the source's own, brought in by a using-directive.
OWN_NAMESPACE = """#include "registry.h"
#include "engine/choosing.h"
namespace helpers {
inline long Pick(long) { return 3; }
}  // namespace helpers
using namespace orvex;
using namespace helpers;
static registry::Record pick("helpers", Pick(0) + 2);
"""
# Its helper's name is nowhere in its headers: batched.
OWN_OTHER = """#include "registry.h"
#include "engine/choosing.h"
using namespace orvex;
namespace {
long Choice(long) { return 4; }
}  // namespace
static registry::Record choice("choice", Choice(0) + Pick(0));
"""


class OwnNamesMeetingHeaders(Compiled):
    """A source whose own names its headers declare where its file scope sees them compiles
    alone: wrapped in a namespace, its helper would hide the header's function and take its
    calls, even in a batch of one, without a word from the compiler."""

    def setUp(self):
        super().setUp()
        self.write('tests/choosing.h', CHOOSING)
        self.write('engine/choosing.h', ENGINE_CHOOSING)
        self.sources = [self.write('tests/own_%s.cpp' % name, text) for name, text in
                        (('choose', OWN_CHOOSE), ('pick', OWN_PICK), ('namespace', OWN_NAMESPACE),
                         ('other', OWN_OTHER))]

    def built(self, sources, size=8):
        placed = self.batch('test_scratch', sources, size)
        files = sorted({path for path, _, _ in placed if path} |
                       {source for path, source, _ in placed if not path})
        return placed, self.build_and_run(files)

    def test_each_binds_as_alone_batched_alone_or_with_others(self):
        alone = self.build_and_run(self.sources)
        self.assertEqual(alone, ['choose=1', 'pick=1', 'helpers=3', 'choice=5'])
        for sources in ([s] for s in self.sources):
            with self.subTest(source=os.path.basename(sources[0])):
                self.assertEqual(self.built(sources)[1],
                                 [r for r in alone if r.startswith(
                                     dict(zip(self.sources, ('choose=', 'pick=', 'helpers=', 'choice=')))[sources[0]])])
        placed, results = self.built(self.sources)
        self.assertEqual(sorted(results), sorted(alone))
        whys = {os.path.basename(source): why for path, source, why in placed}
        self.assertEqual(whys, {
            'own_choose.cpp': 'its own Choose meets the same name in its headers',
            'own_pick.cpp': 'its own Pick meets the same name in its headers',
            'own_namespace.cpp': 'its own Pick meets the same name in its headers',
            'own_other.cpp': None})

    def test_names_of_a_header_class_variable_or_template_count_too(self):
        self.write('tests/kinds.h', '#pragma once\nstruct Shape {};\ninline int gCount = 0;\n'
                                    'template <class T> T Twice(T x) { return x + x; }\n'
                                    'namespace orvex { enum Side { kLeft, kRight }; }\n')
        cases = [
            ('namespace {\nstruct Shape { int sides = 4; };\n}\n', ['Shape']),
            ('static int gCount = 2;\n', ['gCount']),
            ('namespace {\nlong Twice(long x) { return 3 * x; }\n}\n', ['Twice']),
            ('using namespace orvex;\nenum Local { kLeft = 5 };\n', ['Local', 'kLeft']),
            ('namespace {\nint kRight = 1;\n}\n', []),   # orvex not brought in
        ]
        for text, met in cases:
            with self.subTest(text=text):
                source = self.write('tests/kind.cpp', '#include "kinds.h"\n' + text)
                placed = self.batch('test_scratch', [source])
                why = placed[0][2]
                if met:
                    self.assertIsNotNone(why)
                    self.assertIn('its own %s meet' % ', '.join(
                        n for n in met if n in ('Shape', 'gCount', 'Twice', 'kLeft')), why)
                else:
                    self.assertIsNone(why, placed)

    def test_a_check_that_does_not_compile_keeps_its_sources_alone(self):
        source = self.write('tests/broken.cpp', '#include "registry.h"\nusing namespace nowhere;\n'
                                                'static int Helper() { return 1; }\n')
        why = self.batch('test_scratch', [source])[0][2]
        self.assertTrue(why.startswith('the check of its names against its headers failed: '), why)


class PrecompiledHeader(Tree):
    """The check compiles a program's precompiled header once and answers as its text would."""

    def tree(self, flags=None):
        flags = ['-std=c++20', '-I', self.root, '-I', os.path.join(self.root, 'tests'),
                 '-DWANTED=1', '-include', os.path.join(self.root, 'tests', 'common.h')]
        check = test_batches.NameCheck(COMPILER, {'test_scratch': flags},
                                       os.path.join(self.root, 'out', 'names'), jobs=2)
        return test_batches.Tree(self.root, names=check)

    def setUp(self):
        super().setUp()
        self.write('tests/common.h', '#pragma once\n#include "engine/deep.h"\n')
        self.write('engine/deep.h', '#pragma once\ninline long Shared(int) { return 2; }\n')
        self.write('tests/other.h', '#pragma once\ninline int Other() { return 0; }\n')
        self.source = self.write('tests/source.cpp', '#include "other.h"\n'
                                                     'static long Shared(long) { return 1; }\n'
                                                     'static long kept = Shared(0L);\n')

    def why(self):
        return self.batch('test_scratch', [self.source])[0][2]

    def test_a_name_the_precompiled_header_declares_keeps_the_source_alone(self):
        self.assertEqual(self.why(), 'its own Shared meets the same name in its headers')
        folder = os.path.join(self.root, 'out', 'names', 'precompiled')
        compiled = [name for _, _, names in os.walk(folder) for name in names
                    if name.endswith('.gch')]
        self.assertEqual(compiled, ['common.h.gch'])

    def test_an_edit_of_a_header_it_includes_is_seen_at_the_next_check(self):
        self.assertIsNotNone(self.why())
        self.write('engine/deep.h', '#pragma once\ninline long Elsewhere(int) { return 2; }\n')
        os.utime(os.path.join(self.root, 'engine', 'deep.h'), (1, 1))
        self.assertIsNone(self.why())

    def test_a_header_that_does_not_compile_alone_is_read_as_text(self):
        self.write('tests/common.h', '#pragma once\n#if !WANTED\n#error needs its macro\n'
                                     '#endif\n#include "engine/deep.h"\n')
        self.assertEqual(self.why(), 'its own Shared meets the same name in its headers')


class CompiledAlone(Tree):
    def why(self, text, name='tests/source.cpp'):
        return self.tree().plan(self.write(name, text))[2]

    def test_sources_wrapping_would_change_say_why_they_compile_alone(self):
        self.write('tests/shared.h', '#pragma once\nnamespace shared {\nint Count();\n}\n')
        self.write('tests/unguarded.h', 'inline int Twice(int x) { return 2 * x; }\n')
        cases = [
            ('#include <vector>\nint main() { return 0; }\n', 'it defines main at file scope'),
            ('struct P {};\nbool operator==(const P&, const P&) { return true; }\n',
             'it defines an operator at file scope'),
            ('#include <ostream>\nvoid PrintTo(const int&, std::ostream*) {}\n',
             'it defines PrintTo at file scope'),
            ('extern int counter;\n', 'it declares something extern at file scope'),
            ('template <> struct std::hash<int>;\n', 'it specialises a template at file scope'),
            ('#include "shared.h"\nint shared::Count() { return 1; }\n',
             'it defines a function declared in another namespace'),
            ('#include "shared.h"\nnamespace shared {\nint Count() { return 1; }\n}\n',
             'it opens namespace shared, which tests/shared.h opens too'),
            ('int x = 1;\n#include <vector>\n', 'it includes a header after its first line of code'),
            ('#ifdef FEATURE\n#include <vector>\n#endif\n', 'it includes a header under a condition'),
            ('#define WANTED 1\n#include <vector>\n', 'it includes a header after a macro of its own'),
            ('#include "unguarded.h"\n', 'it includes tests/unguarded.h, which has no include guard'),
            ('#include "missing.h"\n', 'it includes "missing.h", which is not found beside it'),
        ]
        for text, why in cases:
            with self.subTest(text=text):
                self.assertEqual(self.why(text), why)

    def test_what_stays_inside_a_source_lets_it_be_batched(self):
        cases = [
            'namespace {\nstruct P {};\nbool operator==(const P&, const P&) { return true; }\n'
            'void PrintTo(const P&, std::ostream*) {}\n}\n',
            'using namespace std::string_literals;\nnamespace fs = std::filesystem;\n',
            'namespace local_only {\nint Count() { return 1; }\n}\n'
            'TEST(Suite, Name) { EXPECT_EQ(local_only::Count(), 1); }\n',
            'static int Helper() { return 1; }\nconst char* kText = "extern int x; int main()";\n'
            '// int main() {}\n',
            'struct Fixture : ::testing::Test {\n  void SetUp() override {}\n};\n'
            'TEST_F(Fixture, Works) {}\n',
            '#include <vector> // a comment\n#include <map>\n',
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assertIsNone(self.why(text))

    def test_a_source_s_macros_are_undefined_after_it(self):
        source = self.write('tests/macros.cpp', '#include <vector>\n#define ONE 1\n'
                                                '#define TWO(x) \\\n  (x + x)\n')
        self.assertEqual(self.tree().plan(source)[1], ['ONE', 'TWO'])


class Files(Tree):
    def test_batches_hold_their_size_keep_order_and_leave_the_alone_out(self):
        sources = [self.write('tests/s%d.cpp' % i, 'TEST(S%d, T) {}\n' % i) for i in range(5)]
        sources.insert(2, self.write('tests/main_here.cpp', 'int main() { return 0; }\n'))
        placed = self.batch('test_scratch', sources, size=2)
        names = [(os.path.basename(p) if p else None, os.path.basename(s)) for p, s, _ in placed]
        self.assertEqual(names, [
            ('test_scratch_0.cpp', 's0.cpp'), ('test_scratch_0.cpp', 's1.cpp'),
            (None, 'main_here.cpp'),
            ('test_scratch_1.cpp', 's2.cpp'), ('test_scratch_1.cpp', 's3.cpp'),
            ('test_scratch_2.cpp', 's4.cpp')])

    def test_sources_share_a_batch_only_with_those_seeing_the_same_file_scope_helpers(self):
        # describe.h declares outside every namespace: a batch of its includers and others would
        # show its helper to a source that never included it (found by argument-dependent lookup
        # for a type of the file scope); a header keeping its names in a namespace is shared.
        self.write('tests/describe.h', '#pragma once\nstruct Point {};\n'
                                       'inline long Describe(const Point&) { return 3; }\n')
        self.write('tests/named.h', '#pragma once\nnamespace named {\ninline int One() { return 1; }\n}\n'
                                    '#include "classes.h"\n')
        # Classes, constants and aliases of the file scope join no overload set: shared.
        self.write('tests/classes.h', '#pragma once\nstruct Shape { int Area() const { return 1; } };\n'
                                      'template <class T> struct Box : Shape {};\n'
                                      'constexpr int kSize = 3;\nconst Shape kUnit = Shape();\n'
                                      'using Shapes = Box<Shape>;\ntypedef int (*Maker)(int);\n')
        self.write('tests/wraps.h', '#pragma once\n#include "describe.h"\n')
        sources = [
            self.write('tests/a.cpp', '#include "describe.h"\nTEST(A, B) {}\n'),
            self.write('tests/b.cpp', '#include "named.h"\nTEST(B, C) {}\n'),
            self.write('tests/c.cpp', '#include "wraps.h"\n#include "named.h"\nTEST(C, D) {}\n'),
            self.write('tests/d.cpp', 'TEST(D, E) {}\n'),
        ]
        placed = self.batch('test_scratch', sources)
        together = {}
        for path, source, _ in placed:
            together.setdefault(path, []).append(os.path.basename(source))
        self.assertEqual(sorted(together.values()), [['a.cpp', 'c.cpp'], ['b.cpp', 'd.cpp']])

    def test_what_a_file_scope_statement_of_a_header_may_join(self):
        cases = [
            ('inline long Describe(const Point&) { return 3; }', True),
            ('bool operator==(const P& a, const P& b)', True),
            ('template <class T> T Twice(T x) { return x + x; }', True),
            ('using gditest::Canvas', True),
            ('using namespace gditest', True),
            ('extern "C" { int Open(); }', True),
            ('static Widget gWidget(1, 2)', True),
            ('struct P Make(int x)', True),
            ('class PickScene : public SceneTest { void SetUp() override {} }', False),
            ('template <typename T> struct Items { T At(int i); }', False),
            ('struct SCENE', False),
            ('constexpr int32_t kTol = 50', False),
            ('const double kHalf = std::sqrt(0.25)', False),
            ('using Points = std::vector<POINT2D>', False),
            ('typedef int (*Proc)(int)', False),
        ]
        for text, joins in cases:
            with self.subTest(text=text):
                self.assertEqual(test_batches.may_join_a_lookup(text), joins)

    def test_an_unchanged_batch_is_not_written_again_and_a_stale_one_goes(self):
        sources = [self.write('tests/s%d.cpp' % i, 'TEST(S%d, T) {}\n' % i) for i in range(3)]
        self.batch('test_scratch', sources, size=2)
        out = os.path.join(self.root, 'out')
        first = os.path.join(out, 'test_scratch_0.cpp')
        os.utime(first, (1, 1))
        self.write('out/test_other_0.cpp', '// another program\n')
        self.batch('test_scratch', sources[:2], size=2)
        self.assertEqual(os.stat(first).st_mtime, 1)
        self.assertEqual(sorted(os.listdir(out)), ['test_other_0.cpp', 'test_scratch_0.cpp'])


if __name__ == '__main__':
    if len(sys.argv) > 1:
        COMPILER = sys.argv.pop(1)
    unittest.main(verbosity=1)
