#!/usr/bin/env python3
"""No engine function over 150 lines is added, and none of the long ones grows.

The engine's sources (engine/**/*.cpp, *.cc, *.h, *.hpp, *.inl) are read with a brace-matching
reader of C++: comments, string and character literals (raw strings too) and preprocessor lines
are blanked first, so that a brace in them counts for nothing. A function is a body `{` at the
scope of a file, a namespace or a class, after a parameter list and what may follow one
(`const`, `noexcept`, `override`, `-> type`, a constructor's initialisers); its length runs from
its signature's first line (its `template <...>` line included) to its closing brace. Whatever
stands inside a body (lambdas, local classes, macros defined there) counts with it.

The functions over the limit that the engine holds today are listed in
tests/support/long_functions.txt, one a line: path, function (qualified by its class), lines.
The check fails, one line each, when a function not listed is over the limit
("engine/model/edit/x.cpp: Foo is 163 lines (limit 150)"), when a listed one grew past its
length, and when a listed one shrank to the limit or under it or is no longer in its file ("take
it out of the list"), so that the list stays true.

Functions move between files when a file is split: the entry keeps its old path and the check
names both. Once the moves are right, the lead refreshes the list:

    check_function_lengths.py --root ROOT [--list FILE] [--limit N]
    check_function_lengths.py --root ROOT --write-baseline    rewrites the list from the sources

Exit 1 when the check fails, 2 when it cannot run (a source whose braces do not match, an
unreadable list).
"""

import argparse
import bisect
import os
import re
import sys

LIMIT = 150
DEFAULT_LIST = 'tests/support/long_functions.txt'
SOURCE_FOLDERS = ('engine',)
SOURCE_SUFFIXES = ('.cpp', '.cc', '.h', '.hpp', '.inl')

IDENTIFIER_CHAR = re.compile(r'[\w$]')
RAW_PREFIXES = ('', 'L', 'u', 'U', 'u8')
# Where a comment, a literal or a preprocessor line may start.
INTERESTING = re.compile(r'^[ \t]*(#)|/[/*]|["\']|R"', re.M)
NOT_LINE_END = re.compile(r'[^\n]')
SIGNIFICANT = re.compile(r'[()\[\];:{}]')


class SourceError(Exception):
    pass


def blank(text):
    """The text with comments, literals and preprocessor lines blanked (each character but a
    line's end turned to a space), lines kept in place."""
    out = list(text)
    n = len(text)

    def clear(start, end):
        end = min(end, n)
        if end > start:
            out[start:end] = NOT_LINE_END.sub(' ', text[start:end])

    def skip_block_comment(i):
        j = text.find('*/', i + 2)
        return n if j < 0 else j + 2

    def skip_quoted(i):
        quote = text[i]
        j = i + 1
        while j < n and text[j] != quote:
            if text[j] == '\\':
                j += 1
            elif text[j] == '\n':
                break  # an unterminated literal ends with its line
            j += 1
        return min(j + 1, n)

    def raw_string_end(i):
        """The end of a raw string whose R is at i, or -1 when none starts there."""
        if not text.startswith('R"', i):
            return -1
        k = i
        while k > 0 and IDENTIFIER_CHAR.match(text[k - 1]):
            k -= 1
        if text[k:i] not in RAW_PREFIXES:
            return -1
        open_at = text.find('(', i + 2)
        if open_at < 0 or '\n' in text[i + 2:open_at] or open_at - i - 2 > 16:
            return -1
        delimiter = text[i + 2:open_at]
        close = text.find(')' + delimiter + '"', open_at + 1)
        return n if close < 0 else close + len(delimiter) + 2

    def digit_separator(i):
        """Whether the quote at i stands inside a number (1'000, 0x1'F), not a literal."""
        if i + 1 >= n or not text[i + 1].isalnum():
            return False
        k = i
        while k > 0 and (IDENTIFIER_CHAR.match(text[k - 1]) or text[k - 1] == "'"):
            k -= 1
        return k < i and text[k].isdigit()

    def directive_end(i):
        """The end of the preprocessor line whose # is at i, over escaped line ends and the
        comments inside it."""
        j = i
        while j < n:
            c = text[j]
            if c == '\n':
                if text[j - 1] == '\\' or text[j - 2:j] == '\\\r':
                    j += 1
                    continue
                return j
            if text.startswith('/*', j):
                j = skip_block_comment(j)
            elif text.startswith('//', j):
                end = text.find('\n', j)
                return n if end < 0 else end
            elif c in '"\'':
                j = skip_quoted(j)
            else:
                j += 1
        return n

    i = 0
    while True:
        found = INTERESTING.search(text, i)
        if not found:
            break
        i = found.start(1) if found.group(1) else found.start()
        c = text[i]
        if c == '#':
            end = directive_end(i)
            clear(i, end)
            i = end
        elif text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            clear(i, end)
            i = end
        elif text.startswith('/*', i):
            end = skip_block_comment(i)
            clear(i, end)
            i = end
        elif c == 'R':
            end = raw_string_end(i)
            if end < 0:
                i += 1
                continue
            clear(i + 1, end)
            i = end
        elif c == '"' or not digit_separator(i):
            end = skip_quoted(i)
            clear(i + 1, end - 1)
            i = end
        else:
            i += 1
    return ''.join(out)


# What may follow a function's parameter list before its body.
TAIL = re.compile(r'^(?:\s|const\b|volatile\b|noexcept\s*\([^()]*\)|noexcept\b|override\b|'
                  r'final\b|mutable\b|try\b|&&?|\(\s*\)|->.*|requires\b.*|\[\[.*?\]\]|'
                  r'__attribute__\s*\(\(.*?\)\))*$', re.S)
INITIALISERS = re.compile(r'^(?:\s|const\b|volatile\b|noexcept\b|try\b)*:(?!:)', re.S)
NAME = re.compile(r'((?:~?[A-Za-z_]\w*\s*(?:<[^<>]*(?:<[^<>]*>[^<>]*)*>)?\s*::\s*)*'
                  r'(?:operator\s*(?:\(\s*\)|\[\s*\]|new\b|delete\b|""\s*\w+|[^\w\s(]+|'
                  r'\w[\w\s:*&<>]*?)|~?[A-Za-z_]\w*))\s*(?:<[^<>]*(?:<[^<>]*>[^<>]*)*>)?\s*$')
SCOPE_KEYWORD = re.compile(r'\b(class|struct|union|enum|namespace)\b')
EXTERN_BLOCK = re.compile(r'^\s*extern\s*"\s*"\s*$')
LABEL = re.compile(r'^\s*(?:public|protected|private)\s*:(?!:)')
LAMBDA = re.compile(r'([A-Za-z_]\w*)\s*(?:\{\s*)?=?\s*\[[^\]]*\]\s*$')


def paren_groups(head):
    """[(open, close)] of the head's parenthesised groups outside any bracket, brace included."""
    groups = []
    depth = 0
    start = 0
    for k, c in enumerate(head):
        if c in '([{':
            if depth == 0 and c == '(':
                start = k
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0 and c == ')':
                groups.append((start, k + 1))
            depth = max(depth, 0)
    return groups


def signature(head):
    """(name, initialisers) when the head is a function's signature; None otherwise."""
    for open_at, close in paren_groups(head):
        rest = head[close:]
        initialisers = INITIALISERS.match(rest) is not None
        if not (TAIL.match(rest) or initialisers):
            continue
        before = head[:open_at]
        match = NAME.search(before)
        if match and not re.fullmatch(r'\s*(?:if|for|while|switch|return|sizeof|decltype|'
                                      r'alignas|alignof|catch)\s*', match.group(1)):
            # One spelling whatever the spaces: `Foo :: operator ==` is `Foo::operator==`.
            name = re.sub(r'\s*([^\w\s])\s*', r'\1', ' '.join(match.group(1).split()))
            return name, initialisers
        assigned = LAMBDA.search(before)
        if assigned:
            # A lambda given to a variable at namespace scope, named after the variable.
            return assigned.group(1), False
    return None


class Function:
    def __init__(self, path, name, first, last):
        self.path = path
        self.name = name
        self.first = first  # 1-based lines
        self.last = last

    @property
    def lines(self):
        return self.last - self.first + 1


def functions(text, path='<text>'):
    """[Function] of one source, in order; SourceError when its braces do not match."""
    clean = blank(text)
    # Scopes: ('file'|'namespace'|'class'|'init'|'function'|'block', name, start).
    stack = [('file', '', 0)]
    found = []
    head_start = 0
    line_ends = [m.start() for m in re.finditer('\n', clean)]

    def line_of(offset):
        return bisect.bisect_left(line_ends, offset) + 1

    def previous_char(k):
        k -= 1
        while k >= 0 and clean[k].isspace():
            k -= 1
        return clean[k] if k >= 0 else ''

    paren_depth = 0
    for match in SIGNIFICANT.finditer(clean):
        k = match.start()
        c = clean[k]
        kind = stack[-1][0]
        inside_body = kind in ('function', 'block', 'init')
        if c in '([':
            paren_depth += not inside_body
        elif c in ')]':
            paren_depth = max(0, paren_depth - (not inside_body))
        elif c == ';' and not inside_body and paren_depth == 0:
            head_start = k + 1
        elif c == ':' and not inside_body and paren_depth == 0 and LABEL.match(
                clean[head_start:k + 1]):
            head_start = k + 1
        elif c == '{':
            if inside_body:
                stack.append(('block' if kind != 'init' else 'init', '', k))
                continue
            head = clean[head_start:k]
            if paren_depth > 0:
                stack.append(('init', '', k))
                continue
            found_signature = signature(head)
            if found_signature:
                name, initialisers = found_signature
                if initialisers and (IDENTIFIER_CHAR.match(previous_char(k) or ' ')
                                     or previous_char(k) == '>'):
                    stack.append(('init', '', k))  # a member's brace initialiser
                    continue
                classes = [s[1] for s in stack if s[0] == 'class' and s[1]]
                if classes and '::' not in name:
                    name = '::'.join(classes) + '::' + name
                start = head_start + (len(head) - len(head.lstrip()))
                label = LABEL.match(clean[start:k])
                if label:
                    start += label.end()
                    start += len(clean[start:k]) - len(clean[start:k].lstrip())
                stack.append(('function', name, start))
            elif EXTERN_BLOCK.match(head):
                stack.append(('namespace', '', k))
                head_start = k + 1
            else:
                keyword = SCOPE_KEYWORD.search(head)
                if keyword and '=' not in head[:keyword.start()]:
                    if keyword.group(1) == 'namespace':
                        stack.append(('namespace', '', k))
                    elif keyword.group(1) == 'enum':
                        stack.append(('init', '', k))
                    else:
                        words = re.findall(r'[A-Za-z_]\w*',
                                           re.split(r'(?<!:):(?!:)', head[keyword.end():])[0])
                        words = [w for w in words if w not in ('final', 'alignas')]
                        stack.append(('class', words[-1] if words else '', k))
                    if keyword.group(1) != 'enum':
                        head_start = k + 1
                else:
                    stack.append(('init', '', k))
        elif c == '}':
            if len(stack) == 1:
                raise SourceError(f'{path}:{line_of(k)}: a closing brace matches no opening one')
            closed = stack.pop()
            if closed[0] == 'function':
                found.append(Function(path, closed[1], line_of(closed[2]), line_of(k)))
            if closed[0] in ('function', 'namespace', 'class'):
                head_start = k + 1
    if len(stack) > 1:
        raise SourceError(f'{path}:{line_of(stack[-1][2])}: an opening brace is never closed')
    return found


def source_files(root):
    for folder in SOURCE_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(base, name)
                    yield os.path.relpath(full, root).replace(os.sep, '/'), full


def long_functions(root, limit=LIMIT):
    """({(path, name): [lines, ...]} of every function, [Function] over the limit)."""
    every = {}
    long = []
    for path, full in source_files(root):
        with open(full, encoding='utf-8', errors='surrogateescape') as f:
            text = f.read()
        for function in functions(text, path):
            every.setdefault((path, function.name), []).append(function.lines)
            if function.lines > limit:
                long.append(function)
    return every, long


def read_list(path):
    """[(path, name, lines)] of the list; ValueError naming a line it cannot read."""
    entries = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            text = line.split('#', 1)[0].strip()
            if not text:
                continue
            parts = text.split()
            if len(parts) < 3 or not parts[-1].isdigit():
                raise ValueError(f'{path}:{number}: not "path function lines": {line.strip()}')
            entries.append((parts[0], ' '.join(parts[1:-1]), int(parts[-1])))
    return entries


def check(root, entries, limit=LIMIT):
    """The failures, one line each."""
    every, long = long_functions(root, limit)
    listed = {}
    for path, name, lines in entries:
        listed.setdefault((path, name), []).append(lines)
    found = {}
    for function in long:
        found.setdefault((function.path, function.name), []).append(function.lines)
    failures = []
    for key in sorted(set(listed) | set(found)):
        path, name = key
        allowed = sorted(listed.get(key, []), reverse=True)
        lengths = sorted(found.get(key, []), reverse=True)
        for lines, was in zip(lengths, allowed):
            if lines > was:
                failures.append(f'{path}: {name} is {lines} lines (limit {limit}), '
                                f'{lines - was} more than the {was} it is listed with')
        for lines in lengths[len(allowed):]:
            failures.append(f'{path}: {name} is {lines} lines (limit {limit})')
        for was in allowed[len(lengths):]:
            now = [n for n in every.get(key, []) if n <= limit]
            if now:
                failures.append(f'{path}: {name} is {max(now)} lines now, not over {limit}: '
                                f'take it out of the list (listed with {was})')
            else:
                elsewhere = sorted({p for (p, n) in every if n == name and p != path})
                where = f' (a {name} is in {", ".join(elsewhere)})' if elsewhere else ''
                failures.append(f'{path}: {name} is no longer in this file{where}: '
                                f'take it out of the list (listed with {was})')
    return failures


def write_list(path, long):
    lines = ['# The engine\'s functions over the limit of lines, which must not grow',
             '# (tests/support/check_function_lengths.py; --write-baseline rewrites this list).',
             '# path function lines']
    for function in sorted(long, key=lambda f: (f.path, f.name, -f.lines)):
        lines.append(f'{function.path} {function.name} {function.lines}')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--root', default=os.path.join(os.path.dirname(__file__), '..', '..'))
    parser.add_argument('--list', help=f'the list of long functions (default {DEFAULT_LIST})')
    parser.add_argument('--limit', type=int, default=LIMIT)
    parser.add_argument('--write-baseline', action='store_true',
                        help='rewrite the list from the sources as they stand')
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    list_path = os.path.join(root, args.list or DEFAULT_LIST)
    try:
        if args.write_baseline:
            _, long = long_functions(root, args.limit)
            write_list(list_path, long)
            print(f'check_function_lengths: wrote {len(long)} function(s) over {args.limit} lines '
                  f'to {os.path.relpath(list_path, root)}')
            return 0
        failures = check(root, read_list(list_path), args.limit)
    except (OSError, ValueError, SourceError) as error:
        print(f'check_function_lengths: cannot run: {error}', file=sys.stderr)
        return 2
    for failure in failures:
        print(failure)
    if failures:
        print(f'check_function_lengths: {len(failures)} finding(s). No engine function over '
              f'{args.limit} lines is added or grows: split the function. When functions only '
              f'moved between files or shrank, refresh {os.path.relpath(list_path, root)} with '
              f'tests/support/check_function_lengths.py --write-baseline')
        return 1
    print(f'check_function_lengths: no engine function over {args.limit} lines added or grown')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
