#!/usr/bin/env python3
"""Compiles the syllable tagger's trees (pos_trees.txt) into constant tables (korean_pos_data.cpp).

Usage: gen_pos_trees.py <pos_trees.txt> <output.cpp>      write the tables
       gen_pos_trees.py --check <pos_trees.txt> <file.cpp> fail when the file is not what the
                                                           source compiles to
The source format is described at its top. Every node is checked: indices in order, children
later than their parents, values inside the feature's domain, branch sets disjoint, leaf tags
valid for the stage.
"""
import sys

FEATURES = ['lastEndClass', 'prevTag', 'prevSyl', 'curSyl', 'nextSyl1', 'nextSyl2', 'nextSyl3',
            'sylIndex', 'sylsAfter']
SYLLABLE = {'prevSyl', 'curSyl', 'nextSyl1', 'nextSyl2', 'nextSyl3'}
TREES = {'stage1': 'kStage1Tree', 'stage2': 'kStage2Tree', 'stage3': 'kStage3Tree'}
SYLLABLE_TAGS = set(range(1, 30)) | set(range(34, 65))
LEAF = 0x8000


class SourceError(Exception):
    pass


def value(feature, text):
    if feature in SYLLABLE:
        if text == '0':
            return 0
        if text.startswith('x') and len(text) == 5:
            return int(text[1:], 16)
        if len(text) == 1:
            code = text.encode('euc_kr')
            if len(code) != 2:
                raise SourceError('not a two-byte character: %s' % text)
            return code[0] * 256 + code[1]
        raise SourceError('bad syllable: %s' % text)
    if not text.isdigit() or int(text) > 255:
        raise SourceError('bad %s value: %s' % (feature, text))
    return int(text)


def value_set(feature, text):
    ranges = []
    for item in text.split(','):
        if '-' in item and feature not in SYLLABLE:
            lo, hi = (value(feature, v) for v in item.split('-', 1))
        else:
            lo = hi = value(feature, item)
        if lo > hi:
            raise SourceError('empty range: %s' % item)
        ranges.append((lo, hi))
    return ranges


def child(text, index, count, stage):
    if text.startswith('@'):
        target = int(text[1:])
        if target <= index:
            raise SourceError('child @%d is not later than node %d' % (target, index))
        return ('node', target)
    tag = int(text)
    allowed = SYLLABLE_TAGS | ({0} if stage != 'stage3' else set())
    if tag not in allowed:
        raise SourceError('tag %d is not an answer of %s' % (tag, stage))
    return ('leaf', tag)


def parse(lines):
    trees, current = {}, None
    for number, raw in enumerate(lines, 1):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        try:
            words = line.split()
            if words[0] == 'tree':
                if words[1] not in TREES or words[1] in trees:
                    raise SourceError('unknown or repeated tree %s' % words[1])
                current = trees[words[1]] = {'nodes': [], 'entries': {}}
                continue
            if current is None:
                raise SourceError('node outside a tree')
            if words[0] == 'entry':
                current['entries'][words[1]] = int(words[2].lstrip('@'))
                continue
            index, feature = int(words[0]), words[1]
            if index != len(current['nodes']):
                raise SourceError('node %d out of order' % index)
            if feature not in FEATURES:
                raise SourceError('unknown feature %s' % feature)
            stage = [k for k, v in trees.items() if v is current][0]
            node = {'feature': feature, 'default': child(words[2], index, 0, stage), 'branches': []}
            for branch in words[3:]:
                values, target = branch.rsplit(':', 1)
                node['branches'].append((value_set(feature, values),
                                         child(target, index, 0, stage)))
            spans = sorted(r for rs, _ in node['branches'] for r in rs)
            for a, b in zip(spans, spans[1:]):
                if b[0] <= a[1]:
                    raise SourceError('values %x and %x overlap' % (a[0], b[0]))
            current['nodes'].append(node)
        except (SourceError, ValueError, IndexError) as e:
            raise SourceError('line %d: %s' % (number, e))
    for name, tree in trees.items():
        count = len(tree['nodes'])
        for node in tree['nodes']:
            for _, c in node['branches'] + [(None, node['default'])]:
                if c[0] == 'node' and c[1] >= count:
                    raise SourceError('%s: child @%d does not exist' % (name, c[1]))
        for entry, target in tree['entries'].items():
            if not 0 <= target < count:
                raise SourceError('%s: entry %s does not exist' % (name, entry))
    if set(trees) != set(TREES):
        raise SourceError('trees missing: %s' % ', '.join(sorted(set(TREES) - set(trees))))
    return trees


def sizes(tree):
    """Test nodes, branches (defaults included), leaves, depth and tests by feature."""
    nodes = tree['nodes']
    branches = sum(len(n['branches']) + 1 for n in nodes)
    leaves = sum(1 for n in nodes for _, c in n['branches'] + [(None, n['default'])] if c[0]
                 == 'leaf')
    depth = [1] * len(nodes)
    for i in reversed(range(len(nodes))):
        below = [depth[c[1]] for _, c in nodes[i]['branches'] + [(None, nodes[i]['default'])]
                 if c[0] == 'node']
        depth[i] = 1 + max(below, default=0)
    by_feature = {}
    for n in nodes:
        by_feature[n['feature']] = by_feature.get(n['feature'], 0) + 1
    return len(nodes), branches, leaves, depth[0] if nodes else 0, by_feature


def encode(c):
    return LEAF | c[1] if c[0] == 'leaf' else c[1]


def emit(trees, source_name):
    out = ['// Generated by tools/gen_pos_trees.py from tools/%s. Do not edit.' % source_name]
    for name in TREES:
        n, b, l, d, f = sizes(trees[name])
        out.append('// %s: %d test nodes, %d branches, %d leaves, depth %d; %s.' % (
            name, n, b, l, d,
            ', '.join('%s %d' % kv for kv in sorted(f.items(), key=lambda kv: -kv[1]))))
    out += ['#include "korean_pos_trees.h"', '', 'namespace korean {', '', 'namespace {', '']
    for name in TREES:
        nodes, ranges, table = trees[name]['nodes'], [], []
        for node in nodes:
            spans = sorted((lo, hi, encode(c)) for rs, c in node['branches'] for lo, hi in rs)
            table.append((FEATURES.index(node['feature']), encode(node['default']), len(spans),
                          len(ranges)))
            ranges += spans
        out.append('const PosNode k%sNodes[] = {' % name.capitalize())
        out += ['    {%d, 0x%04X, %d, %d},' % t for t in table]
        out += ['};', '', 'const PosRange k%sRanges[] = {' % name.capitalize()]
        out += ['    {0x%04X, 0x%04X, 0x%04X},' % r for r in ranges] or ['    {0, 0, 0},']
        out += ['};', '']
    out += ['}  // namespace', '']
    for name, symbol in TREES.items():
        out.append('const PosTree %s = {k%sNodes, %d, k%sRanges};' % (
            symbol, name.capitalize(), len(trees[name]['nodes']), name.capitalize()))
    out.append('const uint16_t kStage2WordStartNode = %d;'
               % trees['stage2']['entries']['wordstart'])
    out += ['', '}  // namespace korean', '']
    return '\n'.join(out)


def main(argv):
    check = argv[1:2] == ['--check']
    args = argv[2:] if check else argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = args
    with open(source, encoding='utf-8') as f:
        try:
            trees = parse(f.readlines())
        except SourceError as e:
            print('%s: %s' % (source, e), file=sys.stderr)
            return 1
    if 'wordstart' not in trees['stage2']['entries']:
        print('%s: stage2 has no wordstart entry' % source, file=sys.stderr)
        return 1
    text = emit(trees, source.replace('\\', '/').rsplit('/', 1)[-1])
    if check:
        with open(target, encoding='utf-8') as f:
            if f.read() != text:
                print('%s is not what %s compiles to: run the generator' % (target, source),
                      file=sys.stderr)
                return 1
        return 0
    with open(target, 'w', encoding='utf-8') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
