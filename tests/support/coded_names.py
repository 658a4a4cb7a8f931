#!/usr/bin/env python3
"""The key to the coded names, kept true.

The engine names many functions by a short code: capitals, then digits (`LCUCS1`, `ST4`,
`PT219`, `SO1000`), sometimes a capital or two after them (`LC27B`, `DLG23A`) or `Sized` (an
overload that takes its buffer's size, `DB0Sized`). The capitals before the digits make the
name's family. docs/coded-names.md gives one line per family:

    | `ST` | reading and job | `engine/base/string.h`, ... | `ST4`: copies field n ... |

This check lists the coded functions that the sources of engine/, wrapper/ and tools/ declare
or define (a name after its return type, not a call), adds the coded flat exports of
tests/support/flat_export_names.txt, and reports, naming the key's line to fix:

- a family of the sources that has no line;
- a line whose family the sources no longer have, or a second line of one family;
- a line naming a file that does not exist or holds none of the family's functions, or
  leaving out a header that declares one (the family's module is the set of headers that
  declare it, or its sources when no header does; the message names the module as it is now);
- a line whose example is not one of the family's functions.

The key ends with a table of the flat exports, one line an export: the automation class and
method that calls it (`Scene.ViewGetObserverHAngle` for `SV0002`), and its family. The table is
written from wrapper/class_tables.h (a method's row names its export, or "@Body", a body of
wrapper/*.cpp whose code, with the helpers of its file that it calls, binds the exports) and
the export list; the check reports every line that is not what --write would write: an export
added or gone, a method renamed, an export that a method no longer calls, a body not found.

    coded_names.py --root ROOT [--key docs/coded-names.md] [--list | --write]

--list prints every family with its functions and the files that hold them, and checks
nothing. --write writes the exports' table into the key (the rest of the key as it stands).
Exit 0 when the key is true (or written), 1 on a finding, 2 when the check could not run.
"""

import argparse
import os
import re
import sys

# The folders whose sources are read, from the root.
SOURCE_FOLDERS = ('engine', 'wrapper', 'tools')
HEADER_SUFFIXES = ('.h', '.hpp')
SOURCE_SUFFIXES = HEADER_SUFFIXES + ('.cpp', '.cc')
# The exported flat calls, one name a line (their code may be made by a macro).
EXPORT_NAMES = 'tests/support/flat_export_names.txt'
DEFAULT_KEY = 'docs/coded-names.md'
# The automation classes' rows, and the folder of the method bodies.
CLASS_TABLES = 'wrapper/class_tables.h'
WRAPPER_FOLDER = 'wrapper'
# The exports' table stands between these two lines of the key.
EXPORTS_BEGIN = ('<!-- The flat exports and their methods, written by '
                 '`python3 tests/support/coded_names.py --root . --write`: change the wrapper or '
                 'the export list, not these lines. -->')
EXPORTS_END = '<!-- End of the flat exports. -->'
NO_METHOD = 'no automation method'
NOT_EXPORTED = 'not exported by the engine: the method answers the missing entry point'

# A coded name: one to six capitals, digits, then up to two capitals or a `Sized` overload.
CODED = re.compile(r'^([A-Z]{1,6})([0-9]+)(?:[A-Z]{1,2}|Sized)?$')
# A name followed by its parameter list, with its class when it has one; not a type before a
# declarator in brackets, "POINT3D (&frame)[3]" or "RESULT (*call)(int)".
CALL = re.compile(r'\b(?:([A-Za-z_]\w*)\s*::\s*)?([A-Z]{1,6}[0-9]+[A-Za-z]*)\s*\('
                  r'(?!\s*[&*]\s*\w+\s*\)\s*[\[(])')
# Words that come before a call rather than before a declared name.
NOT_TYPES = {'return', 'else', 'case', 'new', 'delete', 'throw', 'co_return', 'co_await',
             'sizeof', 'alignof', 'decltype', 'typeid', 'do', 'goto', 'and', 'or', 'not'}
# A type, class, struct, union or enum declared by a name: such a name is not a function.
TYPE_DECL = re.compile(r'\b(?:class|struct|union|enum(?:\s+class)?|typedef\b[^;]*?|using)\s+'
                       r'([A-Z]{1,6}[0-9]+[A-Za-z]*)\b')
# A key line: "| `ST` | what the letters stand for | `file`, `file` | `ST4`: ... |".
KEY_ROW = re.compile(r'^\|\s*`([A-Z]{1,6})`\s*\|')
KEY_FILE = re.compile(r'`((?:engine|wrapper|tools|tests)/[^`]+)`')
# The example cell opens with the example's name: "`ST4`: copies field n ...".
KEY_EXAMPLE = re.compile(r'\s*`([A-Z]{1,6}[0-9]+[A-Za-z]*)`')


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked, lines kept in place."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '/' and i + 1 < n and text[i + 1] == '/':
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif c == '/' and i + 1 < n and text[i + 1] == '*':
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum()
                                                                       or text[i - 1] == '_')):
            k = text.find('(', i + 2)
            delimiter = text[i + 2:k] if k >= 0 else ''
            j = text.find(')' + delimiter + '"', k + 1) if k >= 0 else -1
            j = n if j < 0 else j + len(delimiter) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


# What may stand before a declared name on its line: the return type and its qualifiers
# (`static`, `ORVEX_EXPORT`, `extern "C"`, `[[nodiscard]]`, `const char*`, `std::vector<int>&`).
DECLARATION_HEAD = re.compile(r'^[\w\s:<>,*&"\[\]]*$')
# A lone colon: a label, a case or an access specifier before a call.
LONE_COLON = re.compile(r'(?<!:):(?!:)')


def is_declaration_head(head):
    """Whether the text before a name on its line is a return type and its qualifiers."""
    if not DECLARATION_HEAD.match(head) or '&&' in head or LONE_COLON.search(head):
        return False  # a call inside an expression, or a preprocessor line
    words = re.findall(r'[A-Za-z_]\w*', head)
    if not words or any(word in NOT_TYPES for word in words):
        return False  # a call as a statement of its own, or after `return`
    return not head.rstrip().endswith(('::', ',', '<'))


def declared_names(text):
    """(name, line) of every coded name declared or defined in a source text."""
    clean = strip_comments_and_strings(text)
    types = set(TYPE_DECL.findall(clean))
    found = []
    for match in CALL.finditer(clean):
        owner, name = match.group(1), match.group(2)
        if not CODED.match(name) or name in types or owner == name:
            continue
        line_start = clean.rfind('\n', 0, match.start()) + 1
        head = clean[line_start:match.start()]
        if not head.strip() and line_start > 0:
            # The return type may stand alone on the line before ("static int\nST4(...)").
            end = line_start - 1
            while end > 0 and clean[end - 1] in '\n \t':
                end -= 1
            head = clean[clean.rfind('\n', 0, end) + 1:end]
        if is_declaration_head(head):
            found.append((name, clean.count('\n', 0, match.start()) + 1))
    return found


def family_of(name):
    return CODED.match(name).group(1)


def source_files(root):
    for folder in SOURCE_FOLDERS:
        top = os.path.join(root, folder)
        for directory, subfolders, files in os.walk(top):
            subfolders.sort()
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, file), root).replace(os.sep, '/')


def scan(root):
    """{family: {name: set of files}} of the sources' coded functions and the flat exports."""
    families = {}
    for path in source_files(root):
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for name, _ in declared_names(text):
            families.setdefault(family_of(name), {}).setdefault(name, set()).add(path)
    with open(os.path.join(root, EXPORT_NAMES), encoding='utf-8') as f:
        for line in f:
            name = line.strip()
            if name and not name.startswith('#') and CODED.match(name):
                families.setdefault(family_of(name), {}).setdefault(name, set())
    return families


def read_key(path):
    """[(line number, family, [module files], example name or None)] of the key's family lines
    (the exports' table is checked on its own)."""
    rows = []
    with open(path, encoding='utf-8') as f:
        before, table, after = split_key(f.read())
    numbered = list(enumerate(before, 1))
    if table is not None:
        numbered += list(enumerate(after, len(before) + len(table) + 1))
    for number, line in numbered:
        match = KEY_ROW.match(line)
        if match:
            cells = line.split('|')
            module = cells[3] if len(cells) > 3 else ''
            example = KEY_EXAMPLE.match(cells[4]) if len(cells) > 4 else None
            rows.append((number, match.group(1), KEY_FILE.findall(module),
                         example.group(1) if example else None))
    return rows


def module_of(family):
    """The files a family's line names: the headers that declare it, else its sources."""
    files = set().union(*family.values())
    headers = sorted(f for f in files if f.endswith(HEADER_SUFFIXES))
    return headers or sorted(files)


# A table of automation rows: "inline constexpr MethodRow kSceneRows[] = {".
ROWS_TABLE = re.compile(r'\bMethodRow\s+k([A-Za-z]\w*?)Rows\s*\[\s*\]\s*=\s*\{')
# One row: its method's name, its parameters, its result, then its export ("@Body" or null).
METHOD_ROW = re.compile(r'\{\s*("[^"\n]*")\s*,\s*"[^"\n]*"\s*,\s*Result::\w+\s*,\s*'
                        r'(?:nullptr|NULL|("[^"\n]*"))')
# The bodies a source registers: "constexpr NamedBody kBodies[] = { {"Name", Function}, ... };".
BODIES_TABLE = re.compile(r'\bNamedBody\s+\w+\s*\[\s*\]\s*=\s*\{')
NAMED_BODY = re.compile(r'\{\s*("[^"\n]*")\s*,\s*&?\s*(\w+)\s*\}')
# An export bound by name inside a body or a helper.
BOUND_EXPORT = re.compile(r'\b(?:Export\s*<[^<>;]*(?:<[^<>;]*>[^<>;]*)*>|BindExport)\s*\(\s*'
                          r'("[^"\n]*")')
# A function defined: its name, its parameter list, then its opening brace.
DEFINED = re.compile(r'\b([A-Za-z_]\w*)\s*\(')
NOT_FUNCTIONS = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'alignof',
                 'decltype', 'noexcept', 'static_assert', 'defined'}


def literal(text, match, group):
    """The text of a string literal that a pattern found in the blanked text, read from the
    source itself (blanking keeps every character in its place); None for no literal."""
    if match.group(group) is None:
        return None
    start, end = match.span(group)
    return text[start + 1:end - 1]


def matching(text, open_at, opening='{', closing='}'):
    """The index just after the bracket that closes the one at open_at (len(text) if none)."""
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def function_spans(clean):
    """{name: [(start, end)]} of the functions a source defines, members and helpers included."""
    spans = {}
    for match in DEFINED.finditer(clean):
        name = match.group(1)
        if name in NOT_FUNCTIONS:
            continue
        after = matching(clean, match.end() - 1, '(', ')')
        tail = re.match(r'\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:->[^{;]*)?\{',
                        clean[after:])
        if tail:
            brace = after + tail.end() - 1
            spans.setdefault(name, []).append((brace, matching(clean, brace)))
    return spans


def body_exports(text):
    """{registered body name: set of exports} of one wrapper source: what each body binds
    itself or through the helpers of its file that it calls, at any depth."""
    clean = strip_comments_and_strings(text)
    spans = function_spans(clean)
    binds, calls = {}, {}
    for name, places in spans.items():
        for start, end in places:
            binds.setdefault(name, set()).update(
                literal(text, bound, 1) for bound in BOUND_EXPORT.finditer(clean, start, end))
            calls.setdefault(name, set()).update(
                called for called in DEFINED.findall(clean[start:end])
                if called in spans and called != name)
    bodies = {}
    for table in BODIES_TABLE.finditer(clean):
        end = matching(clean, table.end() - 1)
        for entry in NAMED_BODY.finditer(clean, table.end(), end):
            method, function = literal(text, entry, 1), entry.group(2)
            seen, todo, exports = set(), [function], set()
            while todo:
                current = todo.pop()
                if current in seen:
                    continue
                seen.add(current)
                exports |= binds.get(current, set())
                todo.extend(calls.get(current, ()))
            bodies[method] = exports if function in spans else None
    return bodies


def method_rows(root):
    """[(Class.Method, export or '@Body' or None)] of wrapper/class_tables.h, in slot order."""
    with open(os.path.join(root, CLASS_TABLES), encoding='utf-8') as f:
        text = f.read()
    clean = strip_comments_and_strings(text)
    rows = []
    for table in ROWS_TABLE.finditer(clean):
        end = matching(clean, table.end() - 1)
        for row in METHOD_ROW.finditer(clean, table.end(), end):
            method = f'{table.group(1)}.{literal(text, row, 1)}'
            rows.append((method, literal(text, row, 2) or None))
    if not rows:
        raise OSError(f'{CLASS_TABLES} holds no table of method rows')
    return rows


def export_names(root):
    """The flat exports of the export list, in its order."""
    with open(os.path.join(root, EXPORT_NAMES), encoding='utf-8') as f:
        names = [line.strip() for line in f]
    return [name for name in names if name and not name.startswith('#')]


def export_methods(root):
    """({export: [Class.Method]} of every export a method calls, and the findings: a method
    whose body no wrapper source registers)."""
    bodies = {}
    top = os.path.join(root, WRAPPER_FOLDER)
    for file in sorted(os.listdir(top)):
        if file.endswith(SOURCE_SUFFIXES) and not file.endswith(HEADER_SUFFIXES):
            with open(os.path.join(top, file), encoding='utf-8', errors='replace') as f:
                for method, exports in body_exports(f.read()).items():
                    bodies[method] = (f'{WRAPPER_FOLDER}/{file}', exports)
    methods, findings = {}, []
    for method, export in method_rows(root):
        if export is None:
            continue  # a method without a body in this library: it calls nothing
        if not export.startswith('@'):
            methods.setdefault(export, []).append(method)
            continue
        body = bodies.get(export[1:])
        if body is None or body[1] is None:
            findings.append(f'{CLASS_TABLES}: {method} names the body {export[1:]}, which no '
                            f'source of {WRAPPER_FOLDER}/ registers with its function')
            continue
        for name in sorted(body[1], key=export_order):
            methods.setdefault(name, []).append(method)
    return methods, findings


def export_order(name):
    """Coded exports by family and number, then the named ones by name."""
    return (0, *natural(name)) if CODED.match(name) else (1, '', 0, name)


def exports_table(root):
    """(the lines of the exports' table, markers included; the findings on the wrapper)."""
    methods, findings = export_methods(root)
    listed = export_names(root)
    names = set(listed) | set(methods)
    lines = [EXPORTS_BEGIN, '',
             '| Export | Automation method | Family |',
             '|---|---|---|']
    for name in sorted(names, key=export_order):
        called = ', '.join(methods.get(name, [])) or NO_METHOD
        if name not in listed:
            called += f' ({NOT_EXPORTED})'
        family = f'`{family_of(name)}`' if CODED.match(name) else ''
        lines.append(f'| `{name}` | {called} | {family} |')
    lines += ['', EXPORTS_END]
    return lines, findings


def split_key(text):
    """(lines before the exports' table, its lines with the markers, lines after); the table is
    None when the key has no begin marker, or runs to the end when it has no end marker."""
    lines = text.split('\n')
    if EXPORTS_BEGIN not in lines:
        return lines, None, []
    begin = lines.index(EXPORTS_BEGIN)
    end = lines.index(EXPORTS_END, begin) + 1 if EXPORTS_END in lines[begin:] else len(lines)
    return lines[:begin], lines[begin:end], lines[end:]


EXPORT_LINE = re.compile(r'^\|\s*`([A-Za-z_]\w*)`\s*\|')


def check_exports_table(root, key_path, shown):
    """The findings on the key's exports' table: each line that --write would write otherwise."""
    wanted, findings = exports_table(root)
    with open(key_path, encoding='utf-8') as f:
        before, table, _ = split_key(f.read())
    fix = 'run `python3 tests/support/coded_names.py --root . --write`'
    if table is None:
        return findings + [f'{shown}: the key has no table of the flat exports; {fix}']
    if table == wanted:
        return findings
    first = len(before) + 1

    def keyed(lines):
        return {m.group(1): line for line in lines for m in [EXPORT_LINE.match(line)] if m}

    have, want = keyed(table), keyed(wanted)
    where = {m.group(1): first + i for i, line in enumerate(table)
             for m in [EXPORT_LINE.match(line)] if m}
    lines_wrong = []
    for name in sorted(set(have) | set(want), key=export_order):
        if name not in have:
            lines_wrong.append(f'{shown}: the export {name} has no line in the exports\' table; '
                               f'it reads: {want[name]}')
        elif name not in want:
            lines_wrong.append(f'{shown}:{where[name]}: {name} is no flat export and no method '
                               f'calls it any more; remove the line')
        elif have[name] != want[name]:
            lines_wrong.append(f'{shown}:{where[name]}: the line of {name} reads {have[name]}; '
                               f'the wrapper\'s tables give {want[name]}')
    if lines_wrong:
        return findings + lines_wrong + [f'{shown}: to write the exports\' table again, {fix}']
    differs = next((i for i, (a, b) in enumerate(zip(table, wanted)) if a != b),
                   min(len(table), len(wanted)))
    return findings + [f'{shown}:{first + differs}: the exports\' table is not laid out as --write '
                       f'lays it out; {fix}']


def write_exports_table(root, key_path):
    """Writes the exports' table into the key, in its place or at the end; the rest unchanged."""
    wanted, findings = exports_table(root)
    with open(key_path, encoding='utf-8') as f:
        before, table, after = split_key(f.read())
    if table is None:
        while before and before[-1] == '':
            before.pop()
        before += ['', '## The flat exports', '']
        after = ['']
    text = '\n'.join(before + wanted + after)
    scratch = key_path + '.writing'
    with open(scratch, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(scratch, key_path)
    return findings


def check(root, key_path):
    """The findings, one message each."""
    families = scan(root)
    rows = read_key(key_path)
    shown = os.path.relpath(key_path, root).replace(os.sep, '/')
    findings = []
    keyed = {}
    for number, letters, files, example in rows:
        where = f'{shown}:{number}'
        if letters in keyed:
            findings.append(f'{where}: family {letters} has a line already ({shown}:{keyed[letters]})')
            continue
        keyed[letters] = number
        family = families.get(letters)
        if family is None:
            findings.append(f'{where}: family {letters} has no function in the sources any more; '
                            f'remove the line')
            continue
        now = module_of(family)
        if not now:
            now_text = 'no source (a flat export listed in ' + EXPORT_NAMES + ' only)'
        else:
            now_text = ', '.join(now)
        holding = set().union(*family.values())
        for file in files:
            if not os.path.isfile(os.path.join(root, file)):
                findings.append(f'{where}: family {letters} names {file}, which does not exist; '
                                f'name {now_text}')
            elif file not in holding:
                findings.append(f'{where}: family {letters} names {file}, which holds none of its '
                                f'functions; name {now_text}')
        left_out = [file for file in now if file not in files]
        if left_out:
            findings.append(f'{where}: family {letters} is also declared in {", ".join(left_out)}, '
                            f'which the line does not name; name {now_text}')
        if example is None:
            findings.append(f'{where}: family {letters} gives no example (`NAME`: what it does)')
        elif example not in family:
            names = ' '.join(sorted(family, key=natural)[:6])
            findings.append(f'{where}: family {letters} gives the example {example}, which is not '
                            f'one of its functions; take one of {names} ...')
    for letters in sorted(families):
        if letters not in keyed:
            family = families[letters]
            example = sorted(family, key=natural)[0]
            findings.append(f'{shown}: family {letters} ({len(family)} functions, e.g. {example}) '
                            f'has no line; it lives in {", ".join(module_of(family)) or EXPORT_NAMES}')
    return findings + check_exports_table(root, key_path, shown)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', required=True)
    parser.add_argument('--key', default=None)
    modes = parser.add_mutually_exclusive_group()
    modes.add_argument('--list', action='store_true')
    modes.add_argument('--write', action='store_true')
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    if args.list:
        try:
            families = scan(root)
        except OSError as error:
            print(f'coded_names: cannot run: {error}', file=sys.stderr)
            return 2
        for letters, family in sorted(families.items()):
            print(f'{letters}: {len(family)} names: {" ".join(sorted(family, key=natural))}')
            for file in sorted(set().union(*family.values())):
                print(f'    {file}')
        return 0
    key_path = os.path.join(root, args.key or DEFAULT_KEY)
    if args.write:
        try:
            findings = write_exports_table(root, key_path)
        except OSError as error:
            print(f'coded_names: cannot run: {error}', file=sys.stderr)
            return 2
        for finding in findings:
            print(finding)
        print(f'coded_names: wrote the flat exports\' table of {args.key or DEFAULT_KEY}')
        return 1 if findings else 0
    try:
        findings = check(root, key_path)
    except OSError as error:
        print(f'coded_names: cannot run: {error}', file=sys.stderr)
        return 2
    for finding in findings:
        print(finding)
    if findings:
        print(f'coded_names: {len(findings)} finding(s): fix the key\'s lines named above')
        return 1
    print('coded_names: every family of coded names has a true line in the key, every flat '
          'export its methods')
    return 0


def natural(name):
    match = CODED.match(name)
    return (match.group(1), int(match.group(2)), name)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
