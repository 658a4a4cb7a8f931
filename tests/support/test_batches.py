#!/usr/bin/env python3
"""Groups a test program's sources into batches that compile as one translation unit each.

Sources of one batch share a translation unit, so a helper one source declares at namespace
scope (in its anonymous namespace, or static, or a macro) is seen by the sources after it and
by the headers they include first: the same name declared twice fails to compile, and worse,
one source's helper can be chosen silently in place of what another source meant to call. A
source therefore joins a batch only when it declares no name another source of the batch uses
(in its own text or in the test headers it includes), and uses no name one of them declares;
a source that fits no batch starts a new one.

Names are read without a compiler: comments, strings and character literals are blanked, and
every statement at namespace scope (outside any class, function or initialiser braces) gives
the identifiers it declares: a function's name, a class, struct, union or enum name, an alias,
a variable's name, a macro, a name a using-declaration brings in, an operator. Reading too many
names, or too many uses, only makes batches smaller; the reader leans that way.

Usage: test_batches.py <batch size> <list file> (see main).
"""
import os
import re
import sys

IDENT = re.compile(r'[A-Za-z_]\w*')
# The mark of a name brought in by a using-declaration: "using ns::Name".
USING = 'using '
KEYWORDS = {
    'const', 'constexpr', 'consteval', 'constinit', 'static', 'inline', 'extern', 'volatile',
    'unsigned', 'signed', 'struct', 'class', 'union', 'enum', 'typename', 'template', 'using',
    'namespace', 'operator', 'return', 'auto', 'void', 'int', 'long', 'short', 'char', 'bool',
    'float', 'double', 'thread_local', 'mutable', 'noexcept', 'override', 'final', 'typedef',
    'decltype', 'sizeof', 'alignas', 'new', 'delete', 'true', 'false', 'nullptr', 'this',
    'static_assert', 'public', 'private', 'protected',
}


def blank_literals(text):
    """The text with comments, string and character literals replaced by spaces (line breaks
    kept), so that braces and names inside them are not read."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ')' + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def statement_names(statement):
    """The names one namespace-scope statement declares."""
    s = statement.strip()
    if not s:
        return set()
    names = set()
    m = re.match(r'#\s*define\s+(\w+)', s)
    if m:
        return {m.group(1)}
    if s.startswith('#'):
        return set()
    # Test macros (TEST, TEST_F, TEST_P ...) declare classes named after their arguments, which
    # GoogleTest keeps unique within a program anyway.
    if re.match(r'(TEST\w*|INSTANTIATE_\w+|TYPED_TEST\w*|REGISTER_\w+)\s*\(', s):
        return set()
    s = re.sub(r'^template\s*<.*?>\s*', '', s, flags=re.S)
    m = re.match(r'(?:typedef\b.*?)(\w+)\s*;?$', s, flags=re.S)
    if s.startswith('typedef') and m:
        return {m.group(1)}
    m = re.match(r'using\s+(\w+)\s*=', s)
    if m:
        return {m.group(1)}
    # A using-declaration brings a name in from elsewhere: it stands for "using <qualified
    # name>", which the same declaration in another source may repeat but another thing of the
    # same name may not meet. A using-directive or a namespace alias declares nothing here.
    m = re.match(r'using\s+(?!namespace\b)((?:\w+\s*::\s*)+)(\w+)\s*$', s)
    if m:
        return {USING + re.sub(r'\s', '', m.group(1)) + m.group(2)}
    m = re.match(r'using\s+namespace\s+([\w:]+)\s*$', s)
    if m:
        return {USING + 'namespace ' + m.group(1).lstrip(':')}
    if re.match(r'(using|namespace)\b', s):
        return set()
    m = re.match(r'(?:\[\[.*?\]\]\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+'
                 r'(?:\[\[.*?\]\]\s*)?(\w+)', s)
    if m:
        # A class and, after its closing brace, the variables of its type declared with it.
        names.add(m.group(1))
        tail = s.rsplit('{', 1)[-1] if '{' in s else ''
        names.update(t for t in IDENT.findall(tail) if t not in KEYWORDS)
        return names
    # Declarators: the identifier before the first "(" (a function), or before "=", "{", "["
    # or the end (a variable), and each name after a top-level comma.
    head = s.split('{', 1)[0]
    paren = head.find('(')
    equal = re.search(r'(?<![=!<>])=(?!=)', head)
    if equal and (paren < 0 or equal.start() < paren) and 'operator' not in head[:equal.start()]:
        # Variables with their initialisers: the name before each "=" (one declaration may
        # declare several, "int a = 1, b = 2").
        for m in re.finditer(r'(\w+)\s*(?:\[[^\]]*\])?\s*=(?!=)', head):
            if m.group(1) not in KEYWORDS:
                names.add(m.group(1))
        return names
    if paren >= 0:
        op = re.search(r'\boperator\s*([^\w\s(][^(]*|\(\))\s*\(', head)
        before = IDENT.findall(head[:paren])
        if op:
            names.add('operator' + op.group(1).strip())
        elif before and before[-1] not in KEYWORDS:
            names.add(before[-1])
    else:
        for part in re.split(r',(?![^<]*>)', re.split(r'[={\[]', s, 1)[0]):
            ids = [t for t in IDENT.findall(part) if t not in KEYWORDS]
            if ids:
                names.add(ids[-1])
    return names


def declared_names(text):
    """Every name the source declares at namespace scope, qualified by the named namespaces it
    stands in ("ns::Name"); a using-declaration gives "using ns::Name", a using-directive
    "using namespace ns"."""
    text = blank_literals(text)
    names = set()
    depth = 0          # braces that are not namespaces or extern blocks
    transparent = []   # for each open brace: the namespace's name ('' anonymous or extern), or None
    statement = []

    def add(found):
        prefix = '::'.join(n for n in transparent if n) if transparent else ''
        for name in found:
            if name.startswith(USING) or not prefix:
                names.add(name)
            else:
                names.add(prefix + '::' + name)

    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if depth == 0 and c == '#' and text[:i].rsplit('\n', 1)[-1].strip() == '':
            j = i
            while True:
                k = text.find('\n', j)
                k = n if k < 0 else k
                if text[j:k].rstrip().endswith('\\') and k < n:
                    j = k + 1
                    continue
                break
            add(statement_names(text[i:k]))
            i = k
            continue
        if c == '{':
            head = ''.join(statement).strip()
            m = re.search(r'\bnamespace\b\s*([\w:]*)\s*$', head) if depth == 0 else None
            if m or (depth == 0 and re.search(r'extern\s*"\s*"\s*$', head)):
                transparent.append(m.group(1) if m else '')
                statement = []
            else:
                if depth == 0:
                    statement.append('{')
                transparent.append(None)
                depth += 1
        elif c == '}':
            if transparent and transparent.pop() is not None:
                statement = []
            else:
                depth = max(depth - 1, 0)
                if depth == 0:
                    # A function or class body ends its statement; an initialiser's braces do
                    # not (a ";" follows them).
                    rest = text[i + 1:i + 200].lstrip()
                    if not rest.startswith((';', ',', ')')) and not re.match(r'\w+\s*[;,=]', rest):
                        add(statement_names(''.join(statement)))
                        statement = []
        elif c == ';' and depth == 0:
            add(statement_names(''.join(statement)))
            statement = []
        elif depth == 0:
            statement.append(c)
        i += 1
    add(statement_names(''.join(statement)))
    return names


def read_text(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
OPERATOR_TOKENS = re.compile(r'[-+*/%^&|~!=<>]+|\[\]|\(\)')


class Tree:
    """The project's sources as the batches need them: each file's namespace-scope names and
    the tokens it and the project headers it includes use, read once."""

    def __init__(self, root, read=read_text):
        self.root = root
        self.read = read
        self.tests = os.path.join(root, 'tests') + os.sep
        self.tokens_of = {}
        self.includes_of = {}
        self.declared_of = {}

    def resolve(self, name, source):
        for base in (os.path.dirname(source), self.root):
            path = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(path):
                return path
        return None

    def file(self, path):
        if path not in self.tokens_of:
            text = blank_literals(self.read(path))
            tokens = set(IDENT.findall(text))
            tokens.update('operator' + op for op in OPERATOR_TOKENS.findall(text))
            self.tokens_of[path] = tokens
            includes = []
            for name in INCLUDE.findall(self.read(path)):
                found = self.resolve(name, path)
                if found and found.startswith(self.tests):
                    includes.append(found)
            self.includes_of[path] = includes
        return self.tokens_of[path]

    def declared(self, path):
        if path not in self.declared_of:
            self.declared_of[path] = declared_names(self.read(path))
        return self.declared_of[path]

    def headers(self, source):
        """The test headers the source includes, directly or not."""
        self.file(source)
        seen, todo = [], list(self.includes_of[source])
        while todo:
            path = todo.pop()
            if path in seen or path == source:
                continue
            seen.append(path)
            self.file(path)
            todo.extend(self.includes_of[path])
        return seen

    def names(self, source):
        """(names the source declares, {name: qualified name} of what it brings in)."""
        own, brought = set(), {}
        directive = USING + 'namespace '
        headers = self.headers(source)
        # The namespaces a using-directive opens, with those the headers' own directives open
        # in turn (a directive inside a namespace carries on through a directive for it).
        spaces = [n[len(directive):] for n in self.declared(source) if n.startswith(directive)]
        if spaces:
            spaces += [n[len(directive):] for header in headers for n in self.declared(header)
                       if n.startswith(directive)]
        for space in set(spaces):
            for header in headers:
                for declared in self.declared(header):
                    rest = declared[len(space) + 2:]
                    if declared.startswith(space + '::') and '::' not in rest:
                        brought[rest] = declared
        for name in self.declared(source):
            if name.startswith(directive):
                continue
            if name.startswith(USING):
                brought[name[len(USING):].rsplit('::', 1)[-1]] = name[len(USING):]
            else:
                own.add(name.rsplit('::', 1)[-1])
        return own, brought

    def used(self, source):
        """Every token of the source and of the test headers it includes, directly or not: a
        name one source declares captures another's use of it, in the other source or in a
        test header first included there. The engine's and platform's headers are left out:
        their inline code calls their own names, qualified or declared beside it, and most of
        them are parsed before any test source, in the precompiled header or the first source
        of a batch."""
        tokens = set(self.file(source))
        for header in self.headers(source):
            tokens |= self.file(header)
        return tokens


def batches(sources, size, root=None, read=read_text, tree=None):
    """[(batch number, source)] in the order of the sources. Two sources may share a batch when
    neither declares at namespace scope a name the other uses (in its text or its project
    headers): a helper one declares could otherwise clash with, or silently stand in for, what
    the other calls."""
    root = root or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tree = tree or Tree(root, read)
    groups = []  # [names declared, {name: what using-declarations bring}, tokens used, size]
    placed = []
    for source in sources:
        own, brought = tree.names(source)
        used = tree.used(source)
        for number, group in enumerate(groups):
            if group[3] < size and not clash(own, brought, used, *group[:3]):
                group[0] |= own
                group[1].update(brought)
                group[2] |= used
                group[3] += 1
                placed.append((number, source))
                break
        else:
            groups.append([set(own), dict(brought), set(used), 1])
            placed.append((len(groups) - 1, source))
    return placed


def clash(own, brought, used, group_own, group_brought, group_used):
    """Whether a source clashes with a batch. A name a source declares must be used by none of
    the batch, and the source must use none the batch declares. A name a using-declaration
    brings in is used by the batch only as brought in from the same place."""
    if own & group_used or group_own & used:
        return True
    if any(name in group_used and group_brought.get(name) != origin
           for name, origin in brought.items()):
        return True
    return any(name in used and brought.get(name) != origin
               for name, origin in group_brought.items())


def main(argv):
    """test_batches.py <batch size> <list file>: the list file has "<program> <source>" lines;
    prints "<program> <batch number> <source>" lines, each program's sources in their order."""
    if len(argv) != 3:
        print(main.__doc__, file=sys.stderr)
        return 2
    size = int(argv[1])
    programs = {}
    with open(argv[2], encoding='utf-8') as f:
        for line in f:
            if line.strip():
                program, source = line.rstrip('\n').split(' ', 1)
                programs.setdefault(program, []).append(source)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tree = Tree(root)
    for program, sources in programs.items():
        for number, source in batches(sources, size, root, tree=tree):
            print(program, number, source)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
