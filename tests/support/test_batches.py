#!/usr/bin/env python3
"""Writes the batches in which a test program's sources compile, several to a compiler run.

Most of a test source's compile time goes to the same GoogleTest and standard templates, which a
batch instantiates once. A batch is a file of the build that includes its sources one after the
other, and the compiler keeps each source's names to itself:

    #include <the headers every source of the batch includes, at file scope>
    namespace { namespace orvex_test_source_1 {
    #include "tests/.../test_a.cpp"      // its own #include lines find their headers included
    } }                                 // already, and add nothing inside the namespace
    #undef A_MACRO                      // a macro test_a.cpp defined
    namespace { namespace orvex_test_source_2 {
    #include "tests/.../test_b.cpp"
    } }

Each source's helpers, fixtures, tests and using-directives stand in a namespace of their own
that no other source names, so a source batched sees exactly the names it sees compiled alone,
plus those of the headers the other sources include (which every test shares through the
precompiled header anyway): the compiler, not a reading of the names, keeps one source's helper
from standing in for another's. Its macros are undefined after it.

A source compiles alone when wrapping it would change what it means, which this reads from its
text (a wrong reading makes the build fail, never bind otherwise):
- it includes a header after its first line of code, or under a condition, or after a macro
  of its own (the header's text could depend on where it stands);
- it includes a header of the project that has no include guard (it would be read again inside
  the namespace);
- at file scope, outside every namespace, it defines `main`, an operator or a `PrintTo` (found
  by argument-dependent lookup only from where the type lives), declares something `extern`,
  specialises a template, or defines a member or function declared in another namespace
  (`void ns::Name()`);
- it opens a named namespace that a header of the project opens too (it adds to a namespace
  other files share, which must stay outside its own);
- it is not a test source (a program may compile a source of the system itself).

Usage: test_batches.py <batch size> <list file> <output folder>; the list file has
"<program> <source>" lines. Each program's batched sources are cut in their order into batches of
up to <batch size>, written as <output folder>/<program>_<n>.cpp (a file left as it is when its
text is unchanged, so that configuring again rebuilds nothing); prints "<program> <batch file>
<source>" for every batched source, and "<program> - <source> <why>" for a source compiled alone.
"""
import functools
import os
import re
import sys

IDENT = re.compile(r'[A-Za-z_]\w*')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
DEFINE = re.compile(r'^\s*#\s*define\s+(\w+)')
CONDITION = re.compile(r'^\s*#\s*(if|ifdef|ifndef)\b')
END_CONDITION = re.compile(r'^\s*#\s*endif\b')
GUARD = re.compile(r'^\s*#\s*pragma\s+once\b|^\s*#\s*ifndef\s+(\w+)\s*\n\s*#\s*define\s+\1\b', re.M)
NAMESPACE_PREFIX = 'orvex_test_source_'


LITERALS = re.compile(r"""//[^\n]*|/\*.*?(?:\*/|\Z)|(?<![\w'])R"([^(\s"]*)\(.*?(?:\)\1"|\Z)"""
                      r"""|"(?:\\.|[^"\\\n])*"?|(?<![\w'])'(?:\\.|[^'\\\n])*'?""", re.S)


@functools.lru_cache(maxsize=None)
def blank_literals(text):
    """The text with comments, string and character literals replaced by spaces (line breaks
    kept), so that braces and names inside them are not read. A literal keeps its quotes."""
    def blank(m):
        found = m.group(0)
        inner = ''.join(c if c == '\n' else ' ' for c in found)
        if found[0] in '"\'' and len(found) >= 2:
            return found[0] + inner[1:-1] + found[-1]
        if found.startswith('R"'):
            return '""' + inner[2:]
        return inner
    return LITERALS.sub(blank, text)


def read_text(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def logical_lines(text):
    """(first line number, text) of each line, a preprocessor line joined with its
    continuations."""
    lines = text.split('\n')
    i = 0
    while i < len(lines):
        start, line = i, lines[i]
        while line.rstrip().endswith('\\') and i + 1 < len(lines):
            i += 1
            line = line.rstrip()[:-1] + ' ' + lines[i]
        yield start, line
        i += 1


def prologue(source_text):
    """(hoisted include lines, why the source must compile alone or None, macros it defines).
    The prologue is what stands before the first line of code: comments, blank lines and
    preprocessor lines."""
    blank = blank_literals(source_text)
    raw_lines = source_text.split('\n')
    includes, macros = [], []
    in_code = False
    depth = 0
    own_macro_before = False
    why = None
    for number, line in logical_lines(blank):
        stripped = line.strip()
        raw = raw_lines[number]
        m = DEFINE.match(line)
        if m:
            macros.append(m.group(1))
            if not in_code:
                own_macro_before = True
            continue
        if INCLUDE.match(raw) and stripped.startswith('#'):
            if in_code:
                why = why or 'it includes a header after its first line of code'
            elif depth:
                why = why or 'it includes a header under a condition'
            elif own_macro_before:
                why = why or 'it includes a header after a macro of its own'
            else:
                includes.append(raw.strip())
            continue
        if CONDITION.match(line):
            depth += 1
            continue
        if END_CONDITION.match(line):
            depth = max(depth - 1, 0)
            continue
        if not stripped or stripped.startswith('#'):
            continue
        in_code = True
    return includes, why, macros


@functools.lru_cache(maxsize=None)
def file_scope_statements(text):
    """(the named namespaces a statement stands in, outermost first, '' for an anonymous one;
    the statement's text) of every statement outside functions and classes."""
    text = blank_literals(text)
    text = '\n'.join('' if line.lstrip().startswith('#') else line
                     for _, line in logical_lines(text))
    out = []
    depth = 0
    spaces = []   # for each open brace: the namespace's name ('' anonymous or extern), or None
    statement = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '{':
            head = ''.join(statement).strip()
            m = re.search(r'\bnamespace\b\s*([\w:]*)\s*$', head) if depth == 0 else None
            if m or (depth == 0 and re.search(r'extern\s*"\s*"\s*$', head)):
                if not m:
                    out.append((tuple(n for n in spaces if n is not None), head))
                spaces.append(m.group(1) if m else '')
                statement = []
            else:
                if depth == 0:
                    statement.append('{')
                spaces.append(None)
                depth += 1
        elif c == '}':
            if spaces and spaces.pop() is not None:
                statement = []
            else:
                depth = max(depth - 1, 0)
                if depth == 0:
                    rest = text[i + 1:i + 200].lstrip()
                    if not rest.startswith((';', ',', ')')) and not re.match(r'\w+\s*[;,=]', rest):
                        out.append((tuple(n for n in spaces if n is not None), ''.join(statement)))
                        statement = []
        elif c == ';' and depth == 0:
            out.append((tuple(n for n in spaces if n is not None), ''.join(statement)))
            statement = []
        elif depth == 0:
            statement.append(c)
        i += 1
    if ''.join(statement).strip():
        out.append((tuple(n for n in spaces if n is not None), ''.join(statement)))
    return out


def opened_namespaces(text):
    """The named namespaces the text opens at file scope ("a::b" opens "a" and "a::b")."""
    names = set()
    for spaces, _ in file_scope_statements(text):
        for k in range(1, len(spaces) + 1):
            if all(spaces[:k]):
                names.add('::'.join(spaces[:k]))
    for m in re.finditer(r'\bnamespace\s+([\w:]+)\s*\{', blank_literals(text)):
        parts = m.group(1).split('::')
        for k in range(1, len(parts) + 1):
            names.add('::'.join(parts[:k]))
    return names


def file_scope_reason(text):
    """Why a declaration at file scope, outside every namespace, must stay there; or None."""
    for spaces, statement in file_scope_statements(text):
        s = statement.strip()
        if spaces or not s:
            continue
        if re.match(r'(TEST\w*|INSTANTIATE_\w+|TYPED_TEST\w*|REGISTER_\w+)\s*\(', s):
            continue
        if re.match(r'extern\b', s):
            return 'it declares something extern at file scope'
        if re.match(r'template\s*<\s*>', s):
            return 'it specialises a template at file scope'
        head = s.split('{', 1)[0]
        paren = head.find('(')
        before = head[:paren] if paren >= 0 else head
        if re.search(r'\boperator\b', before):
            return 'it defines an operator at file scope'
        names = IDENT.findall(before)
        if paren >= 0 and names and names[-1] in ('main', 'PrintTo'):
            return 'it defines %s at file scope' % names[-1]
        if paren >= 0 and re.search(r'\w\s*::\s*~?\w+\s*$', before) and not re.search(r'=', before):
            return 'it defines a function declared in another namespace'
    return None


def may_join_a_lookup(statement):
    """Whether a statement of the file scope may declare a function, an operator or a name
    brought in by a using-declaration or directive (leaning to yes when unsure)."""
    s = re.sub(r'^\s*(?:\[\[.*?\]\]\s*)?', '', statement.strip(), flags=re.S)
    if not s or s.startswith('#'):
        return False
    s = re.sub(r'^template\s*<.*?>\s*(?=(?:class|struct|union)\b)', '', s, flags=re.S)
    if re.match(r'(?:class|struct|union|enum)\b', s) and (
            '{' in s or not re.search(r'[()]', s)):
        # A class, its definition or a forward declaration (a function returning a class
        # type, "struct P Make()", is read below).
        head = s.split('{', 1)[0]
        if '(' not in head:
            return False
    if re.match(r'typedef\b', s) or re.match(r'using\s+\w+\s*=', s):
        return False
    if re.match(r'using\b', s) or re.match(r'extern\s*"', s):
        return True
    head = s.split('{', 1)[0]
    paren = head.find('(')
    if paren < 0:
        return False
    equal = re.search(r'(?<![=!<>])=(?!=)', head)
    if equal and equal.start() < paren and 'operator' not in head[:equal.start()]:
        return False   # a variable whose initialiser calls something
    return True


class Tree:
    """The project's files as the batches need them, each read once."""

    def __init__(self, root, read=read_text):
        self.root = os.path.normpath(root)
        self.read = read
        self.tests = os.path.join(self.root, 'tests') + os.sep
        self.cache = {}
        self.plans = {}
        self.opened = {}
        self.leaks = {}
        self._shared = None

    def text(self, path):
        if path not in self.cache:
            self.cache[path] = self.read(path)
        return self.cache[path]

    def resolve(self, quote, name, source):
        bases = [os.path.dirname(source), self.root] if quote == '"' else [self.root]
        for base in bases:
            path = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(path):
                return path
        return None

    def namespace_owners(self):
        """{namespace: the project's headers that open it}. A namespace only sources open is
        each source's own once wrapped; one a header opens is shared."""
        if self._shared is None:
            self._shared = {}
            for folder, subfolders, files in os.walk(self.root):
                subfolders[:] = [d for d in subfolders if not d.startswith(('.', 'build'))]
                for name in files:
                    if name.endswith(('.h', '.hpp', '.inc')):
                        path = os.path.join(folder, name)
                        for space in self.opened_by(path):
                            self._shared.setdefault(space, set()).add(path)
        return self._shared

    def test_headers(self, source):
        """The headers of the tests the source includes, directly or not."""
        seen, todo = set(), [source]
        while todo:
            path = todo.pop()
            for m in INCLUDE.finditer(self.text(path)):
                found = self.resolve(m.group(1), m.group(2), path)
                if found and found.startswith(self.tests) and found not in seen and found != source:
                    seen.add(found)
                    todo.append(found)
        return seen

    def leaky(self, header):
        """Whether a header of the tests defines a macro, or declares outside every namespace
        what could join a name another source looks up without a word from the compiler: a
        function or operator (an overload), a using-declaration or a using-directive. A class,
        a variable or an alias of the file scope cannot: a source's own name of the same
        spelling hides it, and any other use of it would not compile alone."""
        if header not in self.leaks:
            text = self.text(header)
            self.leaks[header] = bool(prologue(text)[2]) or any(
                not spaces and may_join_a_lookup(statement)
                for spaces, statement in file_scope_statements(text))
        return self.leaks[header]

    def shared_ground(self, source):
        """The headers of the tests, declaring outside every namespace, that the source sees:
        the sources of a batch all see the same."""
        return frozenset(h for h in self.test_headers(source) if self.leaky(h))

    def opened_by(self, path):
        if path not in self.opened:
            self.opened[path] = opened_namespaces(self.text(path))
        return self.opened[path]

    def plan(self, source):
        """(hoisted include lines, macros to undefine, why it compiles alone or None)."""
        if source not in self.plans:
            self.plans[source] = self.make_plan(source)
        return self.plans[source]

    def make_plan(self, source):
        if not source.startswith(self.tests):
            return [], [], 'it is not a test source'
        text = self.text(source)
        includes, why, macros = prologue(text)
        hoisted = []
        for line in includes:
            m = INCLUDE.match(line)
            path = self.resolve(m.group(1), m.group(2), source)
            if path is None:
                if m.group(1) == '"':
                    why = why or 'it includes "%s", which is not found beside it' % m.group(2)
                hoisted.append(line)
                continue
            if path.startswith(self.root + os.sep) and not GUARD.search(self.text(path)):
                why = why or 'it includes %s, which has no include guard' % os.path.relpath(path, self.root)
            hoisted.append('#include "%s"' % path)
        why = why or file_scope_reason(text)
        if not why:
            owners = self.namespace_owners()
            for space in sorted(self.opened_by(source)):
                others = owners.get(space, set()) - {os.path.normpath(source)}
                if others:
                    why = 'it opens namespace %s, which %s opens too' % (
                        space, os.path.relpath(sorted(others)[0], self.root))
                    break
        return hoisted, macros, why


def batch_text(program, number, sources, tree):
    lines = ['// The batch %d of %s: made by tests/support/test_batches.py when CMake configures.'
             % (number, program),
             '// Each source below stands in a namespace of its own; an error in one names its file.',
             '// First, every header the sources include, at file scope:']
    seen = set()
    plans = [tree.plan(source) for source in sources]
    for hoisted, _, _ in plans:
        for line in hoisted:
            if line not in seen:
                seen.add(line)
                lines.append(line)
    for k, (source, (_, macros, _)) in enumerate(zip(sources, plans), 1):
        space = NAMESPACE_PREFIX + str(k)
        lines.append('')
        lines.append('namespace { namespace %s {' % space)
        lines.append('#include "%s"' % source)
        lines.append('}  // namespace %s' % space)
        lines.append('}  // namespace')
        for macro in dict.fromkeys(macros):
            lines.append('#undef %s' % macro)
    return '\n'.join(lines) + '\n'


def write_if_changed(path, text):
    try:
        if read_text(path) == text:
            return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def batches(program, sources, size, out_dir, tree):
    """[(batch file or None, source, why alone)], each program's sources in their order; writes
    the batch files and removes this program's batch files no longer made. Sources share a batch
    only when they see the same headers of the tests that declare outside every namespace, so
    that a batch shows no source a helper of a header it does not include."""
    open_batches = {}   # shared ground: the sources of the batch being filled
    placed, made = [], []
    batch_of = {}

    def flush(ground):
        members = open_batches.pop(ground, [])
        if members:
            path = os.path.join(out_dir, '%s_%d.cpp' % (program, len(made)))
            write_if_changed(path, batch_text(program, len(made), members, tree))
            made.append(path)
            for member in members:
                batch_of[member] = path

    order = []
    for source in sources:
        source = os.path.normpath(source)
        order.append(source)
        why = tree.plan(source)[2]
        if why:
            placed.append(source)
            batch_of[source] = (None, why)
            continue
        ground = tree.shared_ground(source)
        open_batches.setdefault(ground, []).append(source)
        placed.append(source)
        if len(open_batches[ground]) == size:
            flush(ground)
    for ground in list(open_batches):
        flush(ground)
    pattern = re.compile(re.escape(program) + r'_\d+\.cpp$')
    for name in os.listdir(out_dir):
        path = os.path.join(out_dir, name)
        if pattern.match(name) and path not in made:
            os.remove(path)
    out = []
    for source in order:
        where = batch_of[source]
        out.append((None, source, where[1]) if isinstance(where, tuple) else (where, source, None))
    return out


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    size = int(argv[1])
    programs = {}
    with open(argv[2], encoding='utf-8') as f:
        for line in f:
            if line.strip():
                program, source = line.rstrip('\n').split(' ', 1)
                programs.setdefault(program, []).append(source)
    out_dir = argv[3]
    os.makedirs(out_dir, exist_ok=True)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tree = Tree(root)
    for program, sources in programs.items():
        for path, source, why in batches(program, sources, size, out_dir, tree):
            if path:
                print(program, path, source)
            else:
                print(program, '-', source, why)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
