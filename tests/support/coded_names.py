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

    coded_names.py --root ROOT [--key docs/coded-names.md] [--list]

--list prints every family with its functions and the files that hold them, and checks
nothing. Exit 0 when the key is true, 1 on a finding, 2 when the check could not run.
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

# A coded name: one to six capitals, digits, then up to two capitals or a `Sized` overload.
CODED = re.compile(r'^([A-Z]{1,6})([0-9]+)(?:[A-Z]{1,2}|Sized)?$')
# A name followed by its parameter list, with its class when it has one.
CALL = re.compile(r'\b(?:([A-Za-z_]\w*)\s*::\s*)?([A-Z]{1,6}[0-9]+[A-Za-z]*)\s*\(')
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
    """[(line number, family, [module files], example name or None)] of the key's family lines."""
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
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
    return findings


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', required=True)
    parser.add_argument('--key', default=None)
    parser.add_argument('--list', action='store_true')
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
    print('coded_names: every family of coded names has a true line in the key')
    return 0


def natural(name):
    match = CODED.match(name)
    return (match.group(1), int(match.group(2)), name)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
