#!/usr/bin/env python3
"""The test-source batches: the names a source declares at namespace scope, and sources kept
apart when one declares a name the other uses, on small sources written for the test."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_batches  # noqa: E402


class DeclaredNames(unittest.TestCase):
    def test_what_a_statement_at_namespace_scope_declares(self):
        cases = [
            ('int Twice(int x) { return 2 * x; }', {'Twice'}),
            ('static std::vector<int> Ranks(const LIST& l);', {'Ranks'}),
            ('constexpr int32_t kEyeY = 10, kEyeZ = 20;', {'kEyeY', 'kEyeZ'}),
            ('const double kPi = std::acos(-1.0);', {'kPi'}),
            ('constexpr COLORREF kWhite = RGB(255, 255, 255);', {'kWhite'}),
            ('const std::vector<int> kList{1, 2, 3};', {'kList'}),
            ('struct Box : public SceneTest { int Add(int r) { return r; } };', {'Box'}),
            ('class Fixture final : public ::testing::Test {};', {'Fixture'}),
            ('template <class T> struct TestList : LIST { T At(int i); };', {'TestList'}),
            ('using Points = std::vector<POINT2D>;', {'Points'}),
            ('using finishtest::Items;', {'using finishtest::Items'}),
            ('using namespace cattest;', {'using namespace cattest'}),
            ('namespace fs = std::filesystem;', set()),
            ('#define EXPECT_RECT(r, a) EXPECT_TRUE(Same(r, a))', {'EXPECT_RECT'}),
            ('bool operator==(const POINT2D& a, const POINT2D& b) { return a.x == b.x; }',
             {'operator=='}),
            ('auto Near = [](double a, double b) { return a - b < 1; };', {'Near'}),
            ('TEST_F(Fixture, Name) { int local = 0; Helper(local); }', set()),
            ('static_assert(sizeof(int) == 4);', set()),
            ('// int Commented(int);\nconst char* kText = "int InString(int);";', {'kText'}),
        ]
        for text, names in cases:
            with self.subTest(text=text):
                self.assertEqual(test_batches.declared_names(text), names)

    def test_namespaces_qualify_and_the_anonymous_one_does_not(self):
        text = ('namespace {\nint Local();\n}\nnamespace finishtest {\n'
                'inline int Items();\nusing namespace other;\n}\n')
        self.assertEqual(test_batches.declared_names(text),
                         {'Local', 'finishtest::Items', 'using namespace other'})

    def test_bodies_and_initialisers_declare_nothing(self):
        text = ('void Outer() {\n  int inner = 0;\n  struct Local {};\n}\n'
                'const Case kCases[] = {{1, "a"}, {2, "b"}};\n')
        self.assertEqual(test_batches.declared_names(text), {'Outer', 'kCases'})


class Batches(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        os.makedirs(os.path.join(self.root, 'tests'))

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, 'tests', name)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def groups(self, sources, size=8):
        placed = test_batches.batches(sources, size, self.root)
        out = {}
        for number, source in placed:
            out.setdefault(number, []).append(os.path.basename(source))
        return sorted(out.values())

    def test_sources_that_neither_declare_what_the_other_uses_share_a_batch(self):
        a = self.write('a.cpp', 'namespace {\nint Alpha() { return 1; }\n}\nTEST(A, B) { Alpha(); }\n')
        b = self.write('b.cpp', 'namespace {\nint Beta() { return 2; }\n}\nTEST(B, C) { Beta(); }\n')
        self.assertEqual(self.groups([a, b]), [['a.cpp', 'b.cpp']])

    def test_a_helper_another_source_calls_keeps_them_apart(self):
        # b's Article(int, double) would be chosen over c's Article(short, double) for c's call
        # Article(0, 10): the overload a batch must never make.
        b = self.write('b.cpp', 'namespace {\nOBJECT Article(int g, double p);\n}\n')
        c = self.write('c.cpp', 'namespace {\nOBJECT Article(int16_t g, double p);\n}\n'
                                'TEST(C, D) { Article(0, 10); }\n')
        d = self.write('d.cpp', 'TEST(D, E) { Unrelated(); }\n')
        self.assertEqual(self.groups([b, c, d]), [['b.cpp', 'd.cpp'], ['c.cpp']])

    def test_a_name_used_only_in_an_included_test_header_counts(self):
        self.write('fixture.h', '#pragma once\ninline int Count(const LIST& l) { return Same(l); }\n')
        user = self.write('user.cpp', '#include "fixture.h"\nTEST(U, V) { Count(list); }\n')
        other = self.write('other.cpp', 'namespace {\nbool Same(const LIST&);\n}\n')
        self.assertEqual(self.groups([user, other]), [['other.cpp'], ['user.cpp']])

    def test_a_using_directive_brings_the_namespace_names_of_the_headers(self):
        self.write('finish.h', '#pragma once\nnamespace finishtest {\n'
                               'inline std::vector<short> Items(const LSSHORT& l);\n}\n')
        self.write('view.h', '#pragma once\ntemplate <typename T> struct Items {};\n')
        opening = self.write('opening.cpp', '#include "finish.h"\nusing namespace finishtest;\n'
                                            'TEST(O, P) { Items(l); }\n')
        viewing = self.write('viewing.cpp', '#include "view.h"\nTEST(V, W) { Items<int> i; }\n')
        same = self.write('same.cpp', '#include "finish.h"\nusing finishtest::Items;\n'
                                      'TEST(S, T) { Items(l); }\n')
        # The same name brought in from the same place may share a batch; another thing of
        # that name may not.
        self.assertEqual(self.groups([opening, viewing, same]),
                         [['opening.cpp', 'same.cpp'], ['viewing.cpp']])

    def test_a_batch_holds_no_more_than_its_size(self):
        sources = [self.write('s%d.cpp' % i, 'TEST(S%d, T) {}\n' % i) for i in range(5)]
        self.assertEqual([len(g) for g in self.groups(sources, size=2)], [2, 2, 1])

    def test_the_list_file_gives_each_program_its_batches(self):
        a = self.write('a.cpp', 'namespace {\nint Shared();\n}\nTEST(A, B) { Shared(); }\n')
        b = self.write('b.cpp', 'namespace {\nint Shared();\n}\nTEST(B, C) { Shared(); }\n')
        listed = os.path.join(self.root, 'list.txt')
        with open(listed, 'w', encoding='utf-8') as f:
            f.write('test_one %s\ntest_one %s\ntest_two %s\n' % (a, b, b))
        import io
        import contextlib
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.assertEqual(test_batches.main(['test_batches.py', '8', listed]), 0)
        self.assertEqual(out.getvalue().splitlines(),
                         ['test_one 0 %s' % a, 'test_one 1 %s' % b, 'test_two 0 %s' % b])


if __name__ == '__main__':
    unittest.main(verbosity=1)
