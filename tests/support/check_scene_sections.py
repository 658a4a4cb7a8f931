#!/usr/bin/env python3
"""The sections of a record's header: each method declared in the section of the source that
defines it.

engine/model/scene/scene.h declares every method of SCENE, wherever it is defined: C++ wants
them all in the class body. The body groups them in blocks, one per folder that defines them,
from the lowest theme, each under a banner line, and inside a block in sections, one per
defining source:

    // ======== <what the block holds> (engine/model/view) ========
    // ---- <what the section holds> (engine/model/view/scene_zoom.cpp) ----

The same check runs over engine/model/scene/scene2d.h for SCENE2D, the store of drawing
entries, all of whose methods are defined in the scene theme (--header, --record); the view
theme's operations on a store are free functions taking the store first.

The check reads the built objects (nm) and fails when a method is declared in the section of
a file that does not define it, naming the method, the section's file and the real one; when
a method is declared outside every section or defined nowhere; when a section names a file
outside its block's folder, a missing file, or one another section already names; and when the
blocks are out of the order given. A method defined in the class body belongs to the header's
own folder and may sit in any section of that block. The estimate, view and edit themes and
the session layer (engine/api) define no method of the record: a method defined in one of them,
and a block of their folder, are refused, the author told to write a free function in the
theme's own header taking the scene first.

    check_scene_sections.py --root ROOT [--header H] [--record R] [--order F;F...]
                            --objects GROUP=OBJECT|OBJECT... [--fix]
    check_scene_sections.py @FILE          the same arguments from a file, one a line

GROUP and OBJECT as for check_layers.py (an object's path after its target's `.dir/` folder is
its source's path in the GROUP folder); objects whose source no longer exists are skipped, so
a build folder's stale objects may be given. With --fix the header is rewritten instead: each
misplaced declaration, with its comment when every declaration under that comment goes to the
same file, moves to the end of its file's section (made at the end of its folder's block when
missing, named after the section it came from when that one empties); a comment shared by
declarations going to different files stays with the first of them, and the lines to read
again are printed. A method defined in the estimate, view or edit theme or in the session
layer is not moved: no section can hold it. Exit 1 when the check fails, 2 when it cannot run.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import nm_symbols, object_source  # noqa: E402

HEADER = 'engine/model/scene/scene.h'
RECORD = 'SCENE'
# The defining folders from the lowest: a block may only come after the blocks of the folders
# before it.
ORDER = ('engine/model/scene',)
# The themes whose operations on the record are free functions of orvex declared in the theme's
# own headers, taking the scene first: they define no method of it, so a method defined there,
# or a block of theirs, is refused wherever it sits.
FREE_FUNCTION_THEMES = ('engine/model/estimate', 'engine/model/view', 'engine/model/edit',
                        'engine/api')

BANNER = re.compile(r'^\s*// ={4,} (?P<title>.*?) \((?P<folder>[\w./-]+)\) ={4,}\s*$')
SECTION = re.compile(r'^\s*// ---- (?P<title>.*?) \((?P<path>[\w./-]+\.(?:cpp|cc|c|h))\) ----\s*$')
# A section head of another form (the record's data regions, a head without a file) ends the
# section before it.
OTHER_HEAD = re.compile(r'^\s*// ---- .* ----\s*$')
IDENTIFIER = re.compile(r'[A-Za-z_]\w*')
BUILTIN = {'void', 'bool', 'char', 'short', 'int', 'long', 'float', 'double', 'signed',
           'unsigned', 'const', 'volatile', 'wchar_t'}
# Fixed-width names as the compiler spells them in a demangled symbol.
SPELLED = {'int8_t': 'signed char', 'uint8_t': 'unsigned char', 'int16_t': 'short',
           'uint16_t': 'unsigned short', 'int32_t': 'int', 'uint32_t': 'unsigned int',
           'int64_t': 'long', 'uint64_t': 'unsigned long', 'size_t': 'unsigned long',
           'unsigned': 'unsigned int', 'signed': 'int', 'long int': 'long',
           'short int': 'short', 'unsigned short int': 'unsigned short'}


class Declaration:
    """One method declared in the record's body."""

    def __init__(self, record, name, params, const, inline, first, last, section):
        self.record = record
        self.name = name
        self.params = params  # normalised parameter types
        self.const = const
        self.inline = inline  # defined in the body
        self.first, self.last = first, last  # its lines, 0-based, inclusive
        self.section = section  # index into Body.sections, None outside every section

    def text(self):
        return '%s::%s(%s)%s' % (self.record, self.name, ', '.join(self.params),
                                 ' const' if self.const else '')


class Body:
    """The record's body in a header: its banners, sections and method declarations."""

    def __init__(self, lines, record):
        self.lines = lines
        self.record = record
        self.open, self.close = body_lines(lines, record)
        self.banners = []   # (line, title, folder)
        self.sections = []  # dicts: line, end (exclusive), title, path, banner (index)
        self.declarations = []
        self.comment_of = {}  # declaration index -> first line of the comment above it
        self.parse()

    def parse(self):
        section = None
        statement = []
        comment_start = None
        group = []  # declarations under the comment that starts at comment_start
        for number in range(self.open + 1, self.close):
            line = self.lines[number]
            stripped = line.strip()
            banner = BANNER.match(line)
            head = SECTION.match(line)
            if statement:
                statement.append((number, line))
                if statement_ends(statement):
                    self.add(statement, section, comment_start)
                    statement = []
                continue
            if banner or head or OTHER_HEAD.match(line):
                if section is not None:
                    self.sections[section]['end'] = number
                section = None
                comment_start = None
                if banner:
                    self.banners.append((number, banner.group('title'), banner.group('folder')))
                elif head:
                    self.sections.append({'line': number, 'end': None,
                                          'title': head.group('title'),
                                          'path': head.group('path'),
                                          'banner': len(self.banners) - 1})
                    section = len(self.sections) - 1
                continue
            if not stripped:
                comment_start = None
                continue
            if stripped.startswith('//'):
                if comment_start is None or self.last_was_code(number):
                    comment_start = number
                continue
            statement = [(number, line)]
            if statement_ends(statement):
                self.add(statement, section, comment_start)
                statement = []
        if section is not None:
            self.sections[section]['end'] = self.close

    def last_was_code(self, number):
        previous = self.lines[number - 1].strip()
        return bool(previous) and not previous.startswith('//')

    def add(self, statement, section, comment_start):
        found = parse_method(' '.join(strip_comment(text) for _, text in statement))
        if found is None:
            return
        name, params, const, inline = found
        self.declarations.append(Declaration(self.record, name, params, const, inline,
                                             statement[0][0], statement[-1][0], section))
        if comment_start is not None:
            self.comment_of[len(self.declarations) - 1] = comment_start


def body_lines(lines, record):
    """(the line opening the record's body, the line closing it), 0-based."""
    opening = re.compile(r'^struct\s+(?:\w+\s+)*%s\s*\{' % re.escape(record))
    for number, line in enumerate(lines):
        if opening.match(line):
            for end in range(number + 1, len(lines)):
                if lines[end].startswith('};'):
                    return number, end
            break
    raise ValueError('no body of struct %s found' % record)


def strip_comment(text):
    at = text.find('//')
    return text if at < 0 else text[:at]


def statement_ends(statement):
    text = ' '.join(strip_comment(t) for _, t in statement).strip()
    depth = text.count('{') - text.count('}')
    return depth == 0 and (text.endswith(';') or text.endswith('}'))


def split_top(text, separator=','):
    """Parts of text split at separators outside brackets."""
    parts, depth, current = [], 0, ''
    for char in text:
        if char in '(<[':
            depth += 1
        elif char in ')>]':
            depth -= 1
        if char == separator and depth == 0:
            parts.append(current)
            current = ''
        else:
            current += char
    if current.strip():
        parts.append(current)
    return parts


def matching(text, start):
    """The index of the bracket closing the one at start."""
    depth = 0
    for index in range(start, len(text)):
        if text[index] == '(':
            depth += 1
        elif text[index] == ')':
            depth -= 1
            if depth == 0:
                return index
    return -1


def parse_method(text):
    """(name, normalised parameter types, const, defined in the body) of a member function
    declaration, None for anything else (data, constants, types)."""
    text = text.strip()
    at = text.find('(')
    if at < 0:
        return None
    before = text[:at].strip()
    names = IDENTIFIER.findall(before)
    if not names or names[-1] in ('operator', 'alignas', 'static_assert'):
        return None
    close = matching(text, at)
    if close < 0:
        return None
    after = text[close + 1:]
    const = re.match(r'\s*const\b', after) is not None
    inline = '{' in after
    params = [normal_type(p, named=True) for p in split_top(text[at + 1:close])]
    if params == ['void']:
        params = []
    return names[-1], params, const, inline


def normal_type(text, named):
    """A parameter's type as a demangled symbol spells it (as near as a reading without the
    typedefs goes): no parameter name or default, no elaborated keyword, const after what it
    qualifies, fixed-width names as the compiler sees them."""
    if named:
        text = split_top(text, '=')[0]
    text = re.sub(r'\b(struct|class|enum|union)\s+', '', text)
    tokens = re.findall(r'[A-Za-z_]\w*|::|\.\.\.|[*&<>,\[\]()]|\d+', text)
    if named and len(tokens) > 1 and IDENTIFIER.fullmatch(tokens[-1]) \
            and tokens[-1] not in BUILTIN and tokens[-2] != '::':
        tokens.pop()
    if tokens and tokens[0] == 'const':
        tokens.pop(0)
        at = next((i for i, t in enumerate(tokens) if t in ('*', '&')), len(tokens))
        tokens.insert(at, 'const')
    words = []  # runs of built-in words ("unsigned short") as one
    plain = BUILTIN - {'const', 'volatile'}
    for token in tokens:
        if token in plain and words and words[-1].split(' ')[-1] in plain:
            words[-1] += ' ' + token
        else:
            words.append(token)
    out = ''
    for word in (SPELLED.get(w, w) for w in words):
        if out and word not in ('*', '&', ',', '<', '>', ']', ')') and out[-1] not in '<([':
            out += ' '
        out += word
    return out


def parse_symbol(text, record):
    """(name, parameter types, const) of a demangled method of the record, else None."""
    prefix = record + '::'
    if not text.startswith(prefix):
        return None
    rest = text[len(prefix):]
    at = rest.find('(')
    if at < 0 or not IDENTIFIER.fullmatch(rest[:at]):
        return None  # a static data member, a nested type's member
    close = matching(rest, at)
    inside = rest[at + 1:close]
    params = [normal_type(p, named=False) for p in split_top(inside)]
    return rest[:at], params, rest[close + 1:].strip().startswith('const')


def read_definitions(objects, record, nm='nm'):
    """{(name, params, const): {'strong': set of sources, 'weak': set of sources}} of the
    record's methods defined in the objects, given as (source, object) pairs."""
    by_object = {path: source for source, path in objects}
    mangled = {}
    marker = '%d%s' % (len(record), record)
    for path, name, kind in nm_symbols(sorted(by_object), nm, defined_only=True):
        if path not in by_object or kind not in 'TtWw':
            continue
        if name.startswith('_ZN' + marker) or name.startswith('_ZNK' + marker):
            mangled.setdefault(name, []).append((by_object[path], kind in 'Ww'))
    names = sorted(mangled)
    plain = demangle(names)
    found = {}
    for name in names:
        parsed = parse_symbol(plain[name], record)
        if parsed is None:
            continue
        key = (parsed[0], tuple(parsed[1]), parsed[2])
        entry = found.setdefault(key, {'strong': set(), 'weak': set()})
        for source, weak in mangled[name]:
            entry['weak' if weak else 'strong'].add(source)
    return found


def demangle(names):
    if not names:
        return {}
    run = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', capture_output=True,
                         text=True)
    plain = run.stdout.splitlines()
    if run.returncode != 0 or len(plain) != len(names):
        raise RuntimeError('c++filt failed')
    return dict(zip(names, plain))


def match_definitions(declarations, definitions):
    """[(declaration, its defining sources)]: each declaration matched to the definition of
    its name, const-ness and parameter count; overloads alike in both are told apart by their
    parameter types."""
    by_shape = {}
    for key in definitions:
        by_shape.setdefault((key[0], len(key[1]), key[2]), []).append(key)
    result = []
    for declaration in declarations:
        keys = by_shape.get((declaration.name, len(declaration.params), declaration.const), [])
        if len(keys) > 1:
            exact = [k for k in keys if list(k[1]) == declaration.params]
            if exact:
                keys = exact
            else:
                best = max(sum(a == b for a, b in zip(k[1], declaration.params)) for k in keys)
                keys = [k for k in keys
                        if sum(a == b for a, b in zip(k[1], declaration.params)) == best]
        sources = set()
        for key in keys:
            entry = definitions[key]
            sources |= entry['strong'] or entry['weak']
        result.append((declaration, sorted(sources)))
    return result


def folder(path):
    return path.rsplit('/', 1)[0]


def within(path, parent):
    return path == parent or path.startswith(parent + '/')


def free_theme(path, themes=FREE_FUNCTION_THEMES):
    """The theme among `themes` that holds path, None when none does."""
    return next((theme for theme in themes if within(path, theme)), None)


# What the first parameter of a record's free functions is called, when not "scene".
FIRST_PARAMETER = {'SCENE2D': 'store'}


def free_function_advice(record, theme):
    first = FIRST_PARAMETER.get(record, 'scene')
    return ('write it as a free function of orvex declared in the theme\'s own header (%s/'
            '<source>.h), taking the %s first (%s* %s, ...)' % (theme, first, record, first))


def find_faults(root, body, matched, header, order, free_themes=FREE_FUNCTION_THEMES):
    """The check's findings, one line each."""
    faults = []
    here = folder(header)
    ranks = []
    for line, title, banner_folder in body.banners:
        theme = free_theme(banner_folder, free_themes)
        if theme is not None:
            faults.append('line %d: the block of %s: %s defines no method of %s; its '
                          'operations on it are free functions in the theme\'s own headers'
                          % (line + 1, banner_folder, theme, body.record))
            continue
        rank = next((i for i, f in enumerate(order) if f == banner_folder), None)
        if rank is None:
            faults.append('line %d: the block of %s is of no folder among %s'
                          % (line + 1, banner_folder, ', '.join(order)))
        else:
            if ranks and rank <= ranks[-1]:
                faults.append('line %d: the block of %s comes after a block of a folder above '
                              'it or of the same' % (line + 1, banner_folder))
            ranks.append(rank)
    named = {}
    for section in body.sections:
        path = section['path']
        where = 'line %d: the section of %s' % (section['line'] + 1, path)
        if section['banner'] < 0:
            faults.append(where + ' comes before every block')
        elif not within(path, body.banners[section['banner']][2]):
            faults.append(where + ' lies outside its block\'s folder %s'
                          % body.banners[section['banner']][2])
        if not os.path.isfile(os.path.join(root, path)):
            faults.append(where + ' names a file that does not exist')
        if path in named:
            faults.append(where + ' repeats the section of line %d' % (named[path] + 1))
        named.setdefault(path, section['line'])
    for declaration, sources in matched:
        section = body.sections[declaration.section] if declaration.section is not None else None
        line = declaration.first + 1
        refused = [s for s in sources if free_theme(s, free_themes) is not None]
        if refused and not declaration.inline:
            theme = free_theme(refused[0], free_themes)
            faults.append('line %d: %s is defined in %s, but %s defines no method of %s: %s'
                          % (line, declaration.text(), ', '.join(refused), theme, body.record,
                             free_function_advice(body.record, theme)))
            continue
        if section is None:
            faults.append('line %d: %s is declared outside every section; defined in %s'
                          % (line, declaration.text(), ', '.join(sources) or 'no object'))
            continue
        if declaration.inline:
            if folder(section['path']) != here:
                faults.append('line %d: %s, defined in the header, is declared in the section '
                              'of %s, outside the header\'s folder %s'
                              % (line, declaration.text(), section['path'], here))
            continue
        if not sources:
            faults.append('line %d: %s is declared in the section of %s and defined in no '
                          'object' % (line, declaration.text(), section['path']))
        elif section['path'] not in sources:
            faults.append('line %d: %s is declared in the section of %s but defined in %s'
                          % (line, declaration.text(), section['path'], ', '.join(sources)))
    return faults


def home_of(declaration, sources, body, header):
    """The file whose section a declaration belongs in, None when it cannot be told."""
    if declaration.inline:
        if declaration.section is not None and \
                folder(body.sections[declaration.section]['path']) == folder(header):
            return body.sections[declaration.section]['path']
        return None
    if declaration.section is not None and body.sections[declaration.section]['path'] in sources:
        return body.sections[declaration.section]['path']
    return sources[0] if len(sources) == 1 else None


def fix(body, matched, header, order):
    """The header's lines with each misplaced declaration moved to its file's section, and the
    notes of what to read again."""
    lines = body.lines
    homes = {}
    for index, (declaration, sources) in enumerate(matched):
        home = home_of(declaration, sources, body, header)
        current = body.sections[declaration.section]['path'] \
            if declaration.section is not None else None
        if home is not None and home != current and free_theme(home) is None:
            homes[index] = home
    if not homes:
        return lines, []
    notes = []
    # The lines that move, as units: a comment and the declarations under it that all go to
    # one file move together; otherwise each declaration goes alone.
    groups = {}
    for index, start in body.comment_of.items():
        groups.setdefault(start, []).append(index)
    owner = {}
    for start, members in groups.items():
        members.sort()
        for position, index in enumerate(members):
            owner[index] = (start, members)
    moving = {}  # home -> [lines]
    removed = set()
    for index in sorted(homes):
        declaration = matched[index][0]
        start, members = owner.get(index, (None, [index]))
        together = start is not None and all(homes.get(m) == homes[index] for m in members)
        if together and index == members[0]:
            span = range(start, matched[members[-1]][0].last + 1)
        elif together:
            continue
        else:
            span = range(declaration.first, declaration.last + 1)
            if start is not None:
                notes.append('%s moved to %s without its comment (line %d), which it shares'
                             % (declaration.text(), homes[index], start + 1))
        moving.setdefault(homes[index], []).extend(lines[n] for n in span)
        removed.update(span)
    # Where each file's lines go: the end of its section, or of a new section.
    existing = {section['path']: section for section in body.sections}
    emptied = {}
    for section in body.sections:
        members = [i for i, (d, _) in enumerate(matched)
                   if d.section is not None and body.sections[d.section] is section]
        if members and all(i in homes for i in members):
            emptied[section['path']] = section
    insert_at = {}
    new_sections = {}
    for home, moved in moving.items():
        if home in existing:
            insert_at.setdefault(section_end(lines, existing[home]), []).extend(moved)
        else:
            title = next((s['title'] for path, s in emptied.items()
                          if all(homes.get(i) == home for i, (d, _) in enumerate(matched)
                                 if d.section is not None and body.sections[d.section] is s)),
                         os.path.splitext(os.path.basename(home))[0].replace('_', ' '))
            new_sections.setdefault(folder_block(home, order), []).append(
                ['', '    // ---- %s (%s) ----' % (title, home)] + moved)
            notes.append('a new section for %s: read its title' % home)
    # Blocks: a new section goes at the end of its folder's block (a new block at its place).
    blocks = block_ends(body, order)
    out = []
    for number, line in enumerate(lines):
        if number in insert_at:
            out.extend(insert_at[number])
        for block_folder, end in blocks.items():
            if end == number and block_folder in new_sections:
                for section_lines in new_sections.pop(block_folder):
                    out.extend(section_lines)
        if number == body.close:
            for block_folder in [f for f in order if f in new_sections]:
                out.extend(['', '    // ======== methods defined in %s (%s) ========'
                            % (block_folder, block_folder)])
                for section_lines in new_sections.pop(block_folder):
                    out.extend(section_lines)
        if number not in removed:
            out.append(line)
    return drop_empty_sections(out), notes


def section_end(lines, section):
    """The line before which a section's last declaration ends plus one (blank lines at its
    end stay after what is added)."""
    end = section['end']
    while end > section['line'] + 1 and not lines[end - 1].strip():
        end -= 1
    return end


def folder_block(path, order):
    return next((f for f in order if within(path, f)), folder(path))


def block_ends(body, order):
    """{folder: the line its block ends before}."""
    ends = {}
    for position, (line, _, banner_folder) in enumerate(body.banners):
        following = body.banners[position + 1][0] if position + 1 < len(body.banners) \
            else body.close
        end = following
        while end > line + 1 and not body.lines[end - 1].strip():
            end -= 1
        ends[banner_folder] = end
    return ends


def drop_empty_sections(lines):
    """Section heads with nothing but blank lines or a bare `// ---` under them go, then
    banners left without a section."""
    out = []
    for head in (SECTION, BANNER):
        out = []
        number = 0
        while number < len(lines):
            if head.match(lines[number]):
                following = number + 1
                while following < len(lines) and (not lines[following].strip()
                                                  or lines[following].strip() == '// ---'):
                    following += 1
                if following >= len(lines) or BANNER.match(lines[following]) \
                        or (head is SECTION and SECTION.match(lines[following])) \
                        or lines[following].startswith('};'):
                    while out and not out[-1].strip():
                        out.pop()
                    if following < len(lines) and not lines[following].startswith('};'):
                        out.append('')
                    number = following
                    continue
            out.append(lines[number])
            number += 1
        lines = out
    return out


def load_objects(given):
    """[(group, [objects])] from the --objects arguments."""
    groups = []
    for text in given:
        group, sep, paths = text.partition('=')
        listed = [p for p in paths.replace(';', '|').split('|') if p]
        if not sep or not listed:
            raise ValueError('--objects %s names no objects' % text)
        groups.append((group, listed))
    return groups


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0],
                                     fromfile_prefix_chars='@')
    parser.add_argument('--root', required=True)
    parser.add_argument('--header', default=HEADER)
    parser.add_argument('--record', default=RECORD)
    parser.add_argument('--order', default=';'.join(ORDER))
    parser.add_argument('--objects', action='append', default=[], metavar='GROUP=OBJECTS')
    parser.add_argument('--fix', action='store_true')
    parser.add_argument('--nm', default='nm')
    args = parser.parse_args(argv[1:])
    order = [f for f in args.order.replace(',', ';').split(';') if f]
    try:
        groups = load_objects(args.objects)
        if not groups:
            raise ValueError('no objects given')
        objects = []
        for group, paths in groups:
            for path in paths:
                source = object_source(group, path)
                if os.path.isfile(os.path.join(args.root, source)):
                    objects.append((source, path))
        header_path = os.path.join(args.root, args.header)
        with open(header_path) as f:
            lines = f.read().split('\n')
        body = Body(lines, args.record)
        matched = match_definitions(body.declarations,
                                    read_definitions(objects, args.record, args.nm))
    except (RuntimeError, ValueError, OSError) as error:
        print('check_scene_sections.py: %s' % error, file=sys.stderr)
        return 2
    if args.fix:
        out, notes = fix(body, matched, args.header, order)
        if out != lines:
            with open(header_path, 'w') as f:
                f.write('\n'.join(out))
        for note in notes:
            print(note)
        print('%s: %s' % (args.header, 'rewritten' if out != lines else 'nothing to move'))
        lines = out
        body = Body(lines, args.record)
        matched = match_definitions(body.declarations,
                                    read_definitions(objects, args.record, args.nm))
    faults = find_faults(args.root, body, matched, args.header, order)
    for fault in faults:
        print('%s:%s' % (args.header, fault[len('line '):] if fault.startswith('line ') else
                         ' ' + fault))
    if faults:
        print('The section check of %s FAILED: %d fault(s); `%s --fix` with the same arguments '
              'moves the declarations (a method of the estimate, view or edit theme or of the '
              'session layer stays: make it a free function).'
              % (args.header, len(faults), os.path.basename(argv[0])))
        return 1
    print('The section check of %s passed: %d methods, each in the section of the file that '
          'defines it.' % (args.header, len(matched)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
