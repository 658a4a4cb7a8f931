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
that no other source names, so that no source sees another's helpers, fixtures or
using-directives; its macros are undefined after it. A source batched also sees the names of
the headers the other sources of its batch include: sources share a batch only when they see
the same headers of the tests that declare outside every namespace what could join an overload
set (a function, an operator, a using-declaration or directive); the headers of the engine and
the platform they may see beyond their own are not compared.

Wrapped in a namespace, a source's own name hides a header's of the same spelling where compiled
alone the two meet in one lookup (a helper `Pick(long)` beside a header's `Pick(int)`: `Pick(0)`
calls the header's alone, the helper batched). So a source compiles alone when one of its own
names (of its file scope, its anonymous namespaces, or a namespace of its own that it brings in
with a using-directive; the enumerators of its enumerations) is declared by its headers, the
precompiled header included, at file scope or in a namespace it brings in with a
using-directive: the compiler says which, compiling the headers once for a group of sources
with a line naming each of their names (see NameCheck; its answers are kept beside the batches
while no file it read changes). The source's own names are read from its text, leaning to more
names when unsure.

A source compiles alone too when wrapping it would change what it means in a way its text shows
(a wrong reading makes the build fail, never bind otherwise):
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

Usage: test_batches.py <batch size> <list file> <output folder> <compiler> <flags file>; the
list file has "<program> <source>" lines, the flags file "<program><tab><flag><tab>..." lines
(the flags each program's sources compile with: the language, include folders, macros, the
precompiled header as -include). Each program's batched sources are cut in their order into
batches of up to <batch size>, written as <output folder>/<program>_<n>.cpp (a file left as it is when its
text is unchanged, so that configuring again rebuilds nothing); prints "<program> <batch file>
<source>" for every batched source, and "<program> - <source> <why>" for a source compiled alone.
"""
import concurrent.futures
import functools
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import threading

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


KEYWORDS = frozenset("""
    alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class concept
    const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
    default delete do double dynamic_cast else enum explicit export extern false float for friend
    goto if inline int long mutable namespace new noexcept nullptr operator private protected
    public register reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef typeid typename
    union unsigned using virtual void volatile wchar_t while final override""".split())
TEST_MACRO = re.compile(r'(TEST\w*|INSTANTIATE_\w+|TYPED_TEST\w*|REGISTER_\w+)\s*\(')
USING_DIRECTIVE = re.compile(r'\busing\s+namespace\s+((?:::)?\w+(?:\s*::\s*\w+)*)\s*;')
UNSCOPED_ENUM = re.compile(r'\benum\b(?!\s+(?:class|struct)\b)[^;{}()]*\{([^{}]*)\}')


def skip_template_heads(s):
    """The statement without its leading `template <...>` heads."""
    while True:
        m = re.match(r'template\s*<', s)
        if not m:
            return s
        depth, i = 1, m.end()
        while i < len(s) and depth:
            depth += {'<': 1, '>': -1}.get(s[i], 0)
            i += 1
        s = s[i:].lstrip()


def top_level_split(text, separator=','):
    """The text cut at each separator outside brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in '([<{':
            depth += 1
        elif c in ')]>}':
            depth = max(depth - 1, 0)
        elif c == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def plain_names(text):
    return [name for name in IDENT.findall(text) if name not in KEYWORDS]


def declared_names(statement):
    """The names a statement of namespace scope declares, leaning to more when unsure: a
    function's, a variable's, a class's, an alias's, a using-declaration's; for what reads as a
    macro at file scope (a name and parentheses, no type), every name in the parentheses."""
    s = re.sub(r'\[\[.*?\]\]', ' ', statement, flags=re.S).strip()
    if not s or TEST_MACRO.match(s):
        return set()
    s = skip_template_heads(s)
    if re.match(r'using\s+namespace\b', s) or re.match(r'static_assert\b', s):
        return set()
    m = re.match(r'(?:using|namespace)\s+(\w+)\s*=', s)
    if m:
        return {m.group(1)}
    if re.match(r'using\b', s):   # using-declarations: the last part of each name
        return {plain_names(part)[-1] for part in s[5:].split(',') if plain_names(part)}
    if re.match(r'typedef\b', s):
        pointers = re.findall(r'\(\s*[*&]+\s*(\w+)\s*\)', s)
        names = set(pointers) or set(plain_names(s)[-1:])
        m = re.match(r'typedef\s+(?:struct|class|union|enum)\s+(\w+)', s)
        return names | ({m.group(1)} if m else set())
    head = s.split('{', 1)[0]
    m = re.match(r'(?:(?:static|inline|constexpr|const|volatile|thread_local|constinit)\s+)*'
                 r'(?:class|struct|union|enum)\b(?:\s+(?:class|struct)\b)?\s*(\w+)?', s)
    if m and '(' not in head:
        # A class (its declarators after the body too: "struct P {...} a, b;").
        names = {m.group(1)} if m.group(1) and m.group(1) not in KEYWORDS else set()
        if '{' in s:
            for part in top_level_split(s.split('{', 1)[1]):
                names.update(plain_names(re.split(r'[=({\[]', part, maxsplit=1)[0])[-1:])
        return names
    names = set()
    for number, part in enumerate(top_level_split(s)):
        part = part.split('{', 1)[0] if number == 0 else part
        paren = part.find('(')
        equal = re.search(r'(?<![=!<>])=(?!=)', part)
        m = re.search(r'\boperator\s*([^\w\s(]+|\(\s*\))', part)
        if m and (paren < 0 or m.start() < paren or part[m.start():].startswith('operator(')):
            names.add('operator' + re.sub(r'\s', '', m.group(1)))
            continue
        if paren >= 0 and (equal is None or paren < equal.start()):
            before = part[:paren]
            pointer = re.match(r'\(\s*[*&]+\s*(\w+)', part[paren:])
            if pointer:   # a pointer to a function: "int (*Make)(int)"
                names.add(pointer.group(1))
                continue
            if len(IDENT.findall(before)) == 1 and number == 0:
                # No type before the name: a macro's call, whatever it declares.
                names.update(plain_names(part))
                continue
            names.update(plain_names(before)[-1:])
            continue
        declarator = re.split(r'[=(\[]', part, maxsplit=1)[0]
        names.update(plain_names(declarator)[-1:])
    return names


def own_names(text):
    """(the names the source declares where its file scope sees them, the namespaces it brings
    in with using-directives): names of its file scope and anonymous namespaces, of a namespace
    of its own that it brings in, the enumerators of every enumeration without a scope (leaning
    to more), and the namespaces named by every using-directive, wherever it stands."""
    blank = blank_literals(text)
    directives = [re.sub(r'\s', '', m.group(1)) for m in USING_DIRECTIVE.finditer(blank)]
    brought = {d.lstrip(':').split('::')[0] for d in directives}
    names = set()
    for spaces, statement in file_scope_statements(text):
        if all(space == '' or space.split('::')[0] in brought for space in spaces[:1]):
            names.update(declared_names(statement))
    for m in UNSCOPED_ENUM.finditer(re.sub(r'^\s*#.*$', '', blank, flags=re.M)):
        for part in m.group(1).split(','):
            names.update(plain_names(part)[:1])
    return sorted(names), list(dict.fromkeys(directives))


class NameCheck:
    """Asks the compiler which of a source's own names its headers declare where its file scope
    sees them (at file scope, or in a namespace the source brings in): compiled alone, such a
    name of the source joins the header's in one lookup; wrapped in a namespace, the source's
    hides the header's, and a call may bind to another function without a word. One check
    compiles the headers of a group of sources once, then for each source, in a namespace of its
    own with the source's using-directives, a function naming each of its names; the compiler's
    "not declared" on a line says the headers do not declare that name. Each answer is kept in
    a file beside the batches, with every file the check read, and taken again while none of
    those files changed."""

    NOT_DECLARED = re.compile(r"was not declared in this scope|' not defined|has not been declared")
    ERROR = re.compile(r'^(.*?):(\d+):\d+: (?:fatal )?error: (.*)$')

    def __init__(self, compiler, flags, folder, jobs=None):
        self.compiler = compiler
        self.flags = flags          # {program: [flag, ...]}
        self.folder = folder
        self.jobs = jobs or int(os.environ.get('JOBS') or 0) or os.cpu_count() or 1
        self.cache_path = os.path.join(folder, 'header_names.json')
        self.precompiled = {}           # key: (the flags that use it, files it read) or None
        self.precompiled_lock = threading.Lock()
        try:
            with open(self.cache_path, encoding='utf-8') as f:
                self.cache = json.load(f)
        except (OSError, ValueError):
            self.cache = {}
        self.used = {}

    def save(self):
        text = json.dumps(self.used, sort_keys=True, indent=0)
        os.makedirs(self.folder, exist_ok=True)
        write_if_changed(self.cache_path, text)

    @staticmethod
    def probe_text(includes, members):
        """(the check's text, {line: (member index, name or None)})."""
        lines = ['// Which names of the sources below their headers declare.'] + list(includes)
        where = {}
        for k, (names, directives) in enumerate(members):
            lines.append('namespace orvex_names_%d {' % k)
            for directive in directives:
                lines.append('using namespace %s;' % directive)
                where[len(lines)] = (k, None)
            for j, name in enumerate(names):
                lines.append('void orvex_names_%d_%d() { %s; }' % (k, j, name))
                where[len(lines)] = (k, name)
            lines.append('}')
        return '\n'.join(lines) + '\n', where

    def stamp(self, paths):
        out = {}
        for path in paths:
            try:
                st = os.stat(path)
                out[path] = [st.st_mtime_ns, st.st_size]
            except OSError:
                out[path] = None
        return out

    @staticmethod
    def read_deps(path, leave_out):
        try:
            with open(path, encoding='utf-8') as f:
                return [p for p in f.read().replace('\\\n', ' ').split(':', 1)[1].split()
                        if p != leave_out]
        except (OSError, IndexError):
            return []

    def precompile(self, flags):
        """The flags with their precompiled header (the first -include) compiled once for every
        check, and the files that header read; (flags, []) as given when it cannot be.

        Every check would otherwise parse GoogleTest and the standard headers again: most of a
        check's time. The compiled header stands in a folder of its own beside a one-line header
        of the same name that includes the real one, which the compiler reads instead wherever
        it finds the compiled one unfit for a check's flags (it says nothing under -w), so the
        answers are the same either way. A compiler's dependency list does not name the files a
        compiled header read, so they are added to every check's own."""
        if '-include' not in flags[:-1]:
            return flags, []
        at = flags.index('-include')
        header = flags[at + 1]
        base = [f for f in flags[:at] + flags[at + 2:] if not f.startswith('-D')]
        key = hashlib.sha1('\0'.join([self.compiler, header, *base]).encode()).hexdigest()[:16]
        with self.precompiled_lock:
            if key not in self.precompiled:
                self.precompiled[key] = self.compile_header(key, header, base)
        made = self.precompiled[key]
        if made is None:
            return flags, []
        stand_in, read = made
        return flags[:at] + ['-include', stand_in] + flags[at + 2:], read

    def compile_header(self, key, header, base):
        folder = os.path.join(self.folder, 'precompiled', key)
        name = os.path.basename(header)
        stand_in = os.path.join(folder, name)
        compiled = stand_in + '.gch'
        record = os.path.join(folder, 'read.json')
        try:
            with open(record, encoding='utf-8') as f:
                kept = json.load(f)
            if (os.path.exists(compiled) and kept['read']
                    and self.stamp(kept['read']) == kept['stamp']):
                return stand_in, kept['read']
        except (OSError, ValueError, KeyError, TypeError):
            pass
        os.makedirs(folder, exist_ok=True)
        with open(stand_in, 'w', encoding='utf-8') as f:
            f.write('#pragma once\n#include "%s"\n' % os.path.abspath(header))
        deps = os.path.join(folder, 'header.d')
        done = subprocess.run(
            [self.compiler, *base, '-w', '-x', 'c++-header', '-MD', '-MF', deps, header,
             '-o', compiled], capture_output=True, text=True, env={**os.environ, 'LC_ALL': 'C'})
        read = self.read_deps(deps, compiled)
        if done.returncode != 0 or not read:
            for path in (compiled, record):
                if os.path.exists(path):
                    os.remove(path)
            return None
        with open(record, 'w', encoding='utf-8') as f:
            json.dump({'read': read, 'stamp': self.stamp(read)}, f)
        return stand_in, read

    def run(self, program, text):
        """(errors [(line, message)] of the check's own file, error of another file or None,
        files read)."""
        os.makedirs(self.folder, exist_ok=True)
        flags, read_before = self.precompile(self.flags.get(program, []))
        with tempfile.TemporaryDirectory(dir=self.folder) as work:
            probe = os.path.join(work, 'names.cpp')
            with open(probe, 'w', encoding='utf-8') as f:
                f.write(text)
            deps = os.path.join(work, 'names.d')
            done = subprocess.run(
                [self.compiler, *flags, '-fsyntax-only', '-w', '-MD', '-MF', deps, probe],
                capture_output=True, text=True, env={**os.environ, 'LC_ALL': 'C'})
            errors, other = [], None
            for line in done.stderr.splitlines():
                m = self.ERROR.match(line)
                if not m:
                    continue
                if os.path.normpath(m.group(1)) == os.path.normpath(probe):
                    errors.append((int(m.group(2)), m.group(3)))
                elif other is None:
                    other = '%s:%s: %s' % (m.group(1), m.group(2), m.group(3))
            if done.returncode != 0 and not errors and other is None:
                other = (done.stderr.strip().splitlines() or ['the compiler failed'])[-1]
            read = self.read_deps(deps, probe)
            read += [p for p in read_before if p not in read]
        return errors, other, read

    def answer(self, program, text):
        key = hashlib.sha1('\0'.join([self.compiler, *self.flags.get(program, []), text])
                           .encode()).hexdigest()
        kept = self.cache.get(key)
        if kept and kept['read'] and self.stamp(kept['read']) == kept['stamp']:
            self.used[key] = kept
            return kept
        errors, other, read = self.run(program, text)
        kept = {'errors': errors, 'other': other, 'read': read, 'stamp': self.stamp(read)}
        self.used[key] = self.cache[key] = kept
        return kept

    def prefetch(self, checks):
        """Answers the checks [(program, group)] of every program at once, so that the checks
        of all programs share the processors."""
        jobs = []
        for program, (includes, members) in checks:
            members = [m for m in members if m[1]]
            if members:
                jobs.append((program, self.probe_text(includes, [(n, d) for _, n, d in members])[0]))
        with concurrent.futures.ThreadPoolExecutor(max(1, self.jobs)) as pool:
            list(pool.map(lambda job: self.answer(*job), jobs))

    def meetings(self, program, groups):
        """For each group (the includes, [(source, own names, directives)]): {source: why it
        must compile alone}, for each source whose own names its headers declare, or whose
        check did not compile."""
        jobs = []
        for includes, members in groups:
            members = [m for m in members if m[1]]
            if members:
                text, where = self.probe_text(includes, [(n, d) for _, n, d in members])
                jobs.append((members, text, where))
        found = {}
        with concurrent.futures.ThreadPoolExecutor(max(1, self.jobs)) as pool:
            answers = list(pool.map(lambda job: self.answer(program, job[1]), jobs))
        for (members, _, where), kept in zip(jobs, answers):
            missing = {}   # member: names the headers do not declare
            broken = {}
            for line, message in kept['errors']:
                if line not in where:
                    kept = dict(kept, other=kept['other'] or 'line %d: %s' % (line, message))
                    continue
                k, name = where[line]
                if name is None or not self.NOT_DECLARED.search(message):
                    if name is None:
                        broken.setdefault(k, message)
                    continue
                missing.setdefault(k, set()).add(name)
            for k, (source, names, _) in enumerate(members):
                if kept['other']:
                    found[source] = 'the check of its names against its headers failed: ' + kept['other']
                elif k in broken:
                    found[source] = 'the check of its names against its headers failed: ' + broken[k]
                else:
                    met = [n for n in names if n not in missing.get(k, set())]
                    if met:
                        found[source] = ('its own %s meet%s the same name%s in its headers'
                                         % (', '.join(met), 's' if len(met) == 1 else '',
                                            '' if len(met) == 1 else 's'))
        return found


class Tree:
    """The project's files as the batches need them, each read once."""

    def __init__(self, root, read=read_text, names=None):
        self.root = os.path.normpath(root)
        self.read = read
        self.names = names   # the NameCheck of the sources' own names, or None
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


def names_meeting_headers(program, sources, size, tree):
    """{source: why it compiles alone} for each source the wrapping could not leave as it is
    alone: one whose own names its headers declare too (asked of the compiler, a group of the
    sources that could share batches at a time). None without a check."""
    if tree.names is None:
        return {}
    return tree.names.meetings(program, name_checks(program, sources, size, tree))


def name_checks(program, sources, size, tree):
    """[(the includes, [(source, own names, using-directives)])]: the groups of the program's
    sources whose names are checked together, those that could share a batch."""
    groups = {}
    for source in sources:
        source = os.path.normpath(source)
        hoisted, _, why = tree.plan(source)
        if why:
            continue
        names, directives = own_names(tree.text(source))
        own = tree.opened_by(source)
        directives = [d for d in directives if d.lstrip(':').split('::')[0] not in own]
        members = groups.setdefault(tree.shared_ground(source), [[]])
        if len(members[-1]) == size:
            members.append([])
        members[-1].append((source, hoisted, names, directives))
    checks = []
    for cut in groups.values():
        for members in cut:
            includes = list(dict.fromkeys(line for m in members for line in m[1]))
            checks.append((includes, [(m[0], m[2], m[3]) for m in members]))
    return checks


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
    meeting = names_meeting_headers(program, sources, size, tree)
    for source in sources:
        source = os.path.normpath(source)
        order.append(source)
        why = tree.plan(source)[2] or meeting.get(source)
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
    if len(argv) != 6:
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
    flags = {}
    with open(argv[5], encoding='utf-8') as f:
        for line in f:
            if line.strip():
                program, *given = line.rstrip('\n').split('\t')
                flags[program] = [flag for flag in given if flag]
    check = NameCheck(argv[4], flags, os.path.join(out_dir, 'names'))
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tree = Tree(root, names=check)
    check.prefetch([(program, group) for program, sources in programs.items()
                    for group in name_checks(program, sources, size, tree)])
    for program, sources in programs.items():
        for path, source, why in batches(program, sources, size, out_dir, tree):
            if path:
                print(program, path, source)
            else:
                print(program, '-', source, why)
    check.save()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
