#!/usr/bin/env python3
"""Grows the syllable tagger's three trees from a silver-tagged corpus (gen_pos_corpus.py).

Usage: train_pos_trees.py <corpus.tsv> <pos_trees.txt> [<old pos_trees.txt>]
  Every tenth sentence (the 10th, 20th, ...) is held out; the trees are grown on the others and
  written as tree source for gen_pos_trees.py. Agreement with the silver tags on the held-out
  sentences is printed for the new trees and, when given, for older trees: each syllable tagged
  by the three stages in turn from the contexts the tagging driver fills, the previous tags being
  the trees' own answers.

The layout is fixed here: which previous tags each stage holds, the branches whose answers are
fixed, the tags some branches may answer, and the size of each stage. Inside it, each branch is
grown best first: the leaf whose best split corrects the most training syllables is split next,
until the stage has its number of test nodes or no split corrects at least MIN_GAIN syllables.
A split tests one feature: a syllable or a class with one branch per value seen at least
MIN_VALUE times (the others take the default), or a count against a threshold.
"""
import heapq
import sys
from collections import Counter, defaultdict

sys.path.insert(0, __import__('os').path.dirname(__file__))
import gen_pos_trees  # noqa: E402

FEATURES = gen_pos_trees.FEATURES
LAST_END, PREV_TAG, PREV_SYL, CUR_SYL, NEXT1, NEXT2, NEXT3, SYL_INDEX, SYLS_AFTER = range(9)
COUNTS = (SYL_INDEX, SYLS_AFTER)
MIN_VALUE = 2
MIN_GAIN = 1

TAG_NAMES = {1: 'B-EC', 2: 'B-EC+EF', 3: 'B-EC+ETM', 4: 'B-EF', 5: 'B-ETM', 6: 'B-ETN', 7: 'B-IC',
             8: 'B-JK', 9: 'B-JK+JX', 10: 'B-JKV', 11: 'B-JX', 12: 'B-MA', 13: 'B-MM', 14: 'B-NN',
             15: 'B-NN+JK', 16: 'B-NN+JX', 17: 'E-NN+VX', 18: 'B-NN+VX+EC', 19: 'B-NN+VX+EF',
             20: 'B-VV+EC', 21: 'B-VX', 22: 'B-VX+EC', 23: 'B-VX+EF', 24: 'B-VX+ETM',
             25: 'B-VX+ETN', 26: 'B-VV', 27: 'B-VV+EF', 28: 'B-VV+ETM', 29: 'B-VV+ETN', 34: 'E-EC',
             35: 'E-EC+EF', 36: 'E-EC+ETM', 37: 'E-EF', 38: 'E-ETM', 39: 'E-ETN', 40: 'E-ETN+JK',
             41: 'E-IC', 42: 'E-JK', 43: 'E-JK+JX', 44: 'E-JKG', 45: 'E-JKV', 46: 'E-JX',
             47: 'E-MA', 48: 'E-MM', 49: 'E-NN', 50: 'E-NN+JX', 51: 'E-NN+JK', 52: 'E-NN+JKG',
             53: 'E-NN+VX+EC', 54: 'E-NN+VX+EF', 55: 'E-VX+ETN', 56: 'E-VV', 57: 'E-VV+EC',
             58: 'E-VX', 59: 'E-VX+EC', 60: 'E-VX+EF', 61: 'E-VX+ETM', 62: 'E-VV+EF',
             63: 'E-VV+ETM', 64: 'E-VV+ETN'}
BARE = {'EC': 30, 'EF': 31, 'ETM': 32, 'ETN': 33, 'IC': 65, 'JK': 66, 'JKG': 67, 'JKV': 68,
        'JX': 69, 'MA': 70, 'MM': 71, 'NN': 72, 'VV': 73, 'VX': 74}

# Test nodes of each stage.
BUDGET = {'stage1': 663, 'stage2': 777, 'stage3': 774}
# Share of the run-initial decisions (previous tag 0) held by stage 1, by the next syllable's
# frequency; the rest, with a one-syllable run's next syllable 0, go to stage 2's main tree.
STAGE1_WORD_START_SHARE = 221 / 535


def leaf(tag):
    return ('leaf', tag)


# Branches fixed by the layout: the answer, or a small node of given ranges.
FIXED = {
    'stage1': {
        3: leaf(36), 10: leaf(45), 16: leaf(50), 21: leaf(58), 25: leaf(55), 43: leaf(42),
        63: leaf(49),
        2: (SYLS_AFTER, [((0, 0), leaf(35))], leaf(2)),
        6: (SYLS_AFTER, [((0, 3), leaf(39))], leaf(6)),
        17: (SYLS_AFTER, [((0, 0), leaf(34))], leaf(4)),
        19: (SYLS_AFTER, [((0, 0), leaf(54))], leaf(19)),
        24: (SYLS_AFTER, [((0, 0), leaf(61))], leaf(24)),
        28: (SYLS_AFTER, [((0, 0), leaf(63))], leaf(28)),
        45: (SYL_INDEX, [((0, 2), leaf(14))], leaf(8)),
        8: (NEXT1, [(tuple('고부서써터'), leaf(8))], leaf(42)),
        5: (SYLS_AFTER, [((0, 0), leaf(38))], (NEXT1, [(tuple('것게데'), leaf(38))], leaf(5))),
    },
    'stage2': {15: leaf(51)},
    'stage3': {38: leaf(49)},
}
# Branches grown from the corpus: previous tag -> (most test nodes, feature of the first node,
# the tags it may answer).
GROWN = {
    'stage1': {**{t: (1, NEXT1, None) for t in (9, 52, 61)},
               **{t: (1, CUR_SYL, None) for t in (18, 53, 55)},
               41: (1, PREV_SYL, None),
               **{t: (12, None, None) for t in (1, 4, 11, 22, 23, 39, 46, 60)},
               **{t: (None, None, None) for t in (26, 37, 42, 47, 56, 58, 64)}},
    'stage2': {7: (None, None, {7, 41}), 20: (None, None, {20, 57}), 29: (None, None, {29, 64}),
               48: (None, None, {14, 15, 49}), 34: (None, None, None), 57: (None, None, None),
               59: (None, None, None)},
    'stage3': {13: (None, None, {13, 48}), 27: (None, None, {27, 62}), 12: (None, None, {12, 47}),
               14: (None, None, {14, 49}), 49: (None, None, None)},
}
DEFAULT = {'stage1': 0, 'stage2': 0, 'stage3': 14}
ANSWERS = set(TAG_NAMES)


def end_class(tag):
    """lastEndClass after a syllable tagged `tag`, or None when the tag leaves it."""
    if 34 <= tag <= 64:
        return BARE[TAG_NAMES[tag][2:].rsplit('+', 1)[-1]]
    return None


def closing(prev):
    """Answer after a previous tag the corpus never shows: the E tag that closes the unit a B
    tag opened; an E tag's own kind of unit."""
    name = TAG_NAMES[prev]
    codes = {v: k for k, v in TAG_NAMES.items()}
    return codes.get('E-' + name[2:], prev if name.startswith('E-') else 49)


def cells_of(sentence):
    """The tagging driver's cell stream: syllable codes, '#' for a space, '%' for a symbol
    token's start."""
    data = sentence.encode('euc_kr')
    cells, sym_open, i = [], False, 0
    while i < len(data):
        b = data[i]
        if b >= 0x80:
            if i + 1 >= len(data):
                break
            cells.append(b << 8 | data[i + 1])
            sym_open = False
            i += 2
            continue
        if b == 0x20:
            cells.append('#')
            sym_open = False
        elif not sym_open:
            cells.append('%')
            sym_open = True
        i += 1
    return cells


def contexts(cells):
    """Per syllable cell: the context fields other than lastEndClass and prevTag, and whether the
    previous cell is a syllable."""
    out = []
    syl = [not isinstance(c, str) for c in cells]
    for i, c in enumerate(cells):
        if not syl[i]:
            continue
        code = lambda j: cells[j] if 0 <= j < len(cells) and syl[j] else 0  # noqa: E731
        before = 0
        while i - before - 1 >= 0 and syl[i - before - 1]:
            before += 1
        after = 0
        while i + after + 1 < len(cells) and syl[i + after + 1]:
            after += 1
        out.append(([0, 0, code(i - 1), c, code(i + 1), code(i + 2), code(i + 3), before % 256,
                     after % 256], i > 0 and syl[i - 1]))
    return out


def read_corpus(path):
    sentences = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            text, tags = line.rstrip('\n').split('\t')
            ctx = contexts(cells_of(text))
            tags = [int(t) for t in tags.split()]
            if len(ctx) != len(tags):
                raise SystemExit('syllables and tags differ: ' + text)
            sentences.append((ctx, tags))
    return sentences


def training_rows(sentences):
    """(features, tag) for every syllable, previous tag and last end class from the silver tags."""
    rows = []
    for ctx, tags in sentences:
        last, prev = 0, 0
        for (f, after_syl), tag in zip(ctx, tags):
            f = list(f)
            f[LAST_END], f[PREV_TAG] = last, prev if after_syl else 0
            rows.append((tuple(f), tag))
            last = end_class(tag) or last
            prev = tag
    return rows


# ---------------------------------------------------------------- trees as nested objects


class Tree:
    """A leaf (tag) or a test node (feature, [(ranges, child)], default child)."""

    def __init__(self, tag=None, rows=None, group=None):
        self.tag, self.rows, self.group = tag, rows, group
        self.feature, self.branches, self.default = None, [], None

    @property
    def is_leaf(self):
        return self.feature is None


def from_fixed(spec):
    if spec[0] == 'leaf':
        return Tree(spec[1])
    feature, branches, default = spec
    t = Tree()
    t.feature = feature
    for values, child in branches:
        if feature in COUNTS:
            ranges = [values]
        else:
            ranges = [(code(v), code(v)) for v in values]
        t.branches.append((ranges, from_fixed(child)))
    t.default = from_fixed(default)
    return t


def code(v):
    if isinstance(v, int):
        return v
    e = v.encode('euc_kr')
    return e[0] << 8 | e[1]


class Group:
    def __init__(self, name, max_nodes, first_feature, allowed):
        self.name, self.max_nodes, self.first_feature = name, max_nodes, first_feature
        self.allowed, self.nodes = allowed, 0


def majority(counts, allowed):
    best, best_n = None, -1
    for tag in sorted(counts):
        if allowed is not None and tag not in allowed:
            continue
        if counts[tag] > best_n:
            best, best_n = tag, counts[tag]
    if best is None:
        best, best_n = (min(allowed) if allowed else None), 0
    return best, best_n


def best_split(rows, group, first):
    """(gain, feature, [(ranges, rows)], default rows) of the best split of the rows, or None."""
    allowed = group.allowed
    base = majority(Counter(t for _, t in rows), allowed)[1]
    features = [group.first_feature] if first and group.first_feature is not None else [
        f for f in range(9) if f != PREV_TAG]
    best = None
    for f in features:
        by_value = defaultdict(list)
        for r in rows:
            by_value[r[0][f]].append(r)
        if len(by_value) < 2:
            continue
        counts = {v: Counter(t for _, t in rs) for v, rs in by_value.items()}
        if f in COUNTS:
            values = sorted(by_value)
            total = Counter(t for _, t in rows)
            left = Counter()
            for v in values[:-1]:
                left.update(counts[v])
                right = total - left
                gain = majority(left, allowed)[1] + majority(right, allowed)[1] - base
                if best is None or gain > best[0]:
                    best = (gain, f, [((0, v), None)], v)
        else:
            kept = [v for v in sorted(by_value) if len(by_value[v]) >= MIN_VALUE]
            rest = Counter()
            for v in by_value:
                if len(by_value[v]) < MIN_VALUE:
                    rest.update(counts[v])
            gain = sum(majority(counts[v], allowed)[1] for v in kept) + \
                majority(rest, allowed)[1] - base
            if kept and (best is None or gain > best[0]):
                best = (gain, f, [((v, v), None) for v in kept], None)
    if best is None or best[0] < MIN_GAIN:
        return None
    gain, f, branch_ranges, threshold = best
    if f in COUNTS:
        parts = [((0, threshold), [r for r in rows if r[0][f] <= threshold])]
        default = [r for r in rows if r[0][f] > threshold]
    else:
        keep = {lo for (lo, _), _ in branch_ranges}
        groups = defaultdict(list)
        default = []
        for r in rows:
            (groups[r[0][f]] if r[0][f] in keep else default).append(r)
        parts = [((v, v), groups[v]) for v in sorted(keep)]
    return gain, f, parts, default


def make_leaf(rows, group):
    tag = majority(Counter(t for _, t in rows), group.allowed)[0] if rows else (
        min(group.allowed) if group.allowed else None)
    return Tree(tag, rows, group)


def grow(leaves, budget):
    """Splits the best leaves first until `budget` test nodes have been added."""
    heap, seq = [], 0

    def push(t, first=False):
        nonlocal seq
        if t.rows and (t.group.max_nodes is None or t.group.nodes < t.group.max_nodes):
            s = best_split(t.rows, t.group, first)
            if s is not None:
                heapq.heappush(heap, (-s[0], seq, t, s))
                seq += 1

    for t in leaves:
        push(t, True)
    added = 0
    while heap and added < budget:
        _, _, t, (gain, f, parts, default) = heapq.heappop(heap)
        if t.group.max_nodes is not None and t.group.nodes >= t.group.max_nodes:
            continue
        t.feature = f
        t.branches = [([rng], make_leaf(rs, t.group)) for rng, rs in parts]
        t.default = make_leaf(default, t.group)
        if t.default.tag is None:
            t.default.tag = t.tag
        t.rows = None
        t.group.nodes += 1
        added += 1
        for _, child in t.branches:
            push(child)
        push(t.default)
    return added


def tidy(t):
    """Drops branches that answer like the default, and joins branches with the same leaf."""
    if t.is_leaf:
        return
    for _, child in t.branches:
        tidy(child)
    tidy(t.default)
    kept = []
    by_tag = {}
    for ranges, child in t.branches:
        if child.is_leaf:
            if t.default.is_leaf and child.tag == t.default.tag:
                continue
            if child.tag in by_tag:
                by_tag[child.tag][0].extend(ranges)
                continue
            by_tag[child.tag] = (list(ranges), child)
            kept.append(by_tag[child.tag])
        else:
            kept.append((list(ranges), child))
    t.branches = kept
    if not t.branches:  # every branch answered like the default
        d = t.default
        t.feature, t.tag, t.branches, t.default = d.feature, d.tag, d.branches, d.default


def count_nodes(t):
    if t.is_leaf:
        return 0
    return 1 + sum(count_nodes(c) for _, c in t.branches) + count_nodes(t.default)


# ---------------------------------------------------------------- the stages


def train(rows):
    by_prev = defaultdict(list)
    for r in rows:
        by_prev[r[0][PREV_TAG]].append(r)
    stages = {}
    for stage in ('stage1', 'stage2', 'stage3'):
        root = Tree()
        root.feature = PREV_TAG
        root.default = Tree(DEFAULT[stage])
        stages[stage] = root
        for prev, spec in FIXED[stage].items():
            root.branches.append(([(prev, prev)], from_fixed(spec)))
    leaves = defaultdict(list)
    for stage, grown in GROWN.items():
        for prev, (max_nodes, first_feature, allowed) in grown.items():
            group = Group('%s/%d' % (stage, prev), max_nodes, first_feature, allowed)
            t = make_leaf(by_prev.get(prev, []), group)
            if t.tag is None:
                t.tag = closing(prev)
            stages[stage].branches.append(([(prev, prev)], t))
            leaves[stage].append(t)

    # Run-initial syllables: one node on the next syllable, its values shared between stage 1's
    # word-initial branch and stage 2's main tree.
    start = by_prev.get(0, [])
    by_next = defaultdict(list)
    for r in start:
        by_next[r[0][NEXT1]].append(r)
    values = sorted((v for v in by_next if len(by_next[v]) >= MIN_VALUE),
                    key=lambda v: (-len(by_next[v]), v))
    values_1 = set(v for v in values[:round(len(values) * STAGE1_WORD_START_SHARE)] if v != 0)
    for stage, held, default in (('stage1', values_1, 0),
                                 ('stage2', set(values) - values_1, 14)):
        node = Tree()
        node.feature = NEXT1
        node.default = Tree(default)
        group = Group(stage + '/0', None, None, None)
        for v in sorted(held):
            child = make_leaf(by_next[v], group)
            node.branches.append(([(v, v)], child))
            leaves[stage].append(child)
        stages[stage].branches.append(([(0, 0)], node))
    for stage in stages:
        fixed = count_nodes(stages[stage]) - sum(1 for t in leaves[stage] if not t.is_leaf)
        grow(leaves[stage], BUDGET[stage] - fixed)
        tidy(stages[stage])
    return stages


# ---------------------------------------------------------------- output and evaluation


def to_source(stages):
    """Trees as gen_pos_trees.py's source lines."""
    out = []
    for stage in ('stage1', 'stage2', 'stage3'):
        out.append('')
        out.append('tree ' + stage)
        order, index = [], {}
        queue = [stages[stage]]
        while queue:
            t = queue.pop(0)
            index[id(t)] = len(order)
            order.append(t)
            queue += [c for _, c in t.branches if not c.is_leaf]
            if not t.default.is_leaf:
                queue.append(t.default)
        if stage == 'stage2':
            main = [c for r, c in stages[stage].branches if r == [(0, 0)]][0]
            entry = '@%d' % index[id(main)]
        for i, t in enumerate(order):
            def child(c):
                return str(c.tag) if c.is_leaf else '@%d' % index[id(c)]
            words = [str(i), FEATURES[t.feature], child(t.default)]
            for ranges, c in sorted(t.branches, key=lambda b: min(b[0])):
                words.append(','.join(value_text(t.feature, lo, hi) for lo, hi in sorted(ranges))
                             + ':' + child(c))
            out.append(' '.join(words))
        if stage == 'stage2':
            out.append('entry wordstart ' + entry)
    return out


def value_text(feature, lo, hi):
    if FEATURES[feature] not in gen_pos_trees.SYLLABLE:
        return str(lo) if lo == hi else '%d-%d' % (lo, hi)
    assert lo == hi
    if lo == 0:
        return '0'
    if 0xB0A1 <= lo <= 0xC8FE and 0xA1 <= (lo & 0xFF) <= 0xFE:
        return bytes([lo >> 8, lo & 0xFF]).decode('euc_kr')
    return 'x%04X' % lo


def walk(tree, node, f):
    nodes = tree['nodes']
    while True:
        n = nodes[node]
        v = f[FEATURES.index(n['feature'])]
        nxt = n['default']
        for ranges, c in n['branches']:
            if any(lo <= v <= hi for lo, hi in ranges):
                nxt = c
                break
        if nxt[0] == 'leaf':
            return nxt[1]
        node = nxt[1]


def tag_sentence(trees, ctx):
    last, prev, out = 0, 0, []
    for f, after_syl in ctx:
        f = list(f)
        f[LAST_END], f[PREV_TAG] = last, prev if after_syl else 0
        tag = walk(trees['stage1'], 0, f) or walk(trees['stage2'], 0, f) or \
            walk(trees['stage3'], 0, f)
        out.append(tag)
        last = end_class(tag) or last
        prev = tag
    return out


def agreement(trees, sentences):
    same = total = 0
    unit_same = 0
    for ctx, tags in sentences:
        got = tag_sentence(trees, ctx)
        for g, t in zip(got, tags):
            total += 1
            same += g == t
            unit_same += TAG_NAMES[g][2:] == TAG_NAMES[t][2:]
    return same / total, unit_same / total, total


def load_source(path):
    with open(path, encoding='utf-8') as f:
        return gen_pos_trees.parse(f.readlines())


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    sentences = read_corpus(argv[1])
    held = [s for i, s in enumerate(sentences) if i % 10 == 9]
    train_set = [s for i, s in enumerate(sentences) if i % 10 != 9]
    rows = training_rows(train_set)
    stages = train(rows)
    header = [
        '# Trees of the Korean syllable tagger, compiled by gen_pos_trees.py into '
        'korean_pos_data.cpp.',
        '# Grown by train_pos_trees.py from the silver-tagged corpus of gen_pos_corpus.py; do not '
        'edit.',
        '#',
        '# One line per test node:  <index> <feature> <default child> <branch>...',
        '#   branch:  <value set>:<child>, the set a comma-separated list of values and ranges '
        '(lo-hi)',
        '#   child:   @<index> (a later node of the same tree) or a tag code (a leaf; 0 = no '
        'answer)',
        '#   values:  counts, classes and tags in decimal; syllables as Hangul (stored as their '
        'EUC-KR',
        '#            code) or as four hexadecimal digits after "x"; 0 is no syllable',
        '# Features: lastEndClass prevTag prevSyl curSyl nextSyl1 nextSyl2 nextSyl3 sylIndex '
        'sylsAfter.',
    ]
    text = '\n'.join(header + to_source(stages)) + '\n'
    with open(argv[2], 'w', encoding='utf-8') as f:
        f.write(text)
    trees = load_source(argv[2])
    syl = sum(len(t) for _, t in sentences)
    print('corpus: %d sentences, %d syllables; training %d, held out %d sentences' % (
        len(sentences), syl, len(train_set), len(held)))
    for name, tree in trees.items():
        n, b, l, d, _ = gen_pos_trees.sizes(tree)
        print('%s: %d test nodes, %d branches, %d leaves, depth %d' % (name, n, b, l, d))
    a, u, n = agreement(trees, held)
    print('new trees: %.4f of %d held-out syllables agree (%.4f on the morpheme part)' % (a, n, u))
    a, u, n = agreement(trees, train_set)
    print('new trees on the training sentences: %.4f (%.4f)' % (a, u))
    if len(argv) == 4:
        a, u, n = agreement(load_source(argv[3]), held)
        print('old trees: %.4f of %d held-out syllables agree (%.4f on the morpheme part)'
              % (a, n, u))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
