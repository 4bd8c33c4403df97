#!/usr/bin/env python3
"""Builds a silver-tagged Korean corpus for training the syllable tagger's trees.

Usage: gen_pos_corpus.py <output.tsv> <source>...
  A source is a folder of HTML pages (searched recursively) or one HTML file.

Every sentence of the sources that is plain Korean prose (Hangul of KS X 1001, ASCII, at least
three words) is split into words; each run of Hangul syllables of a word is analysed by Hunspell
with the Korean dictionary (`hunspell -d ko -m`, Debian `hunspell` and `hunspell-ko`), which names
the word's stem and the affix class that follows it. The stem's class in the dictionary gives its
morpheme tag (nouns, verbs and adjectives, adverbs); the rest of the run is cut into particles and
endings by the tables below. Morphemes that share a syllable form one unit; each syllable of a unit
gets B-<tags of the unit>, its last syllable E-<tags>, mapped onto the tagger's 60 syllable tags.
Sentences with a run that finds no analysis are left out.

Output: one sentence a line, "<text>\\t<tag code of each Hangul syllable, space-separated>",
in the order of the sources (HTML files sorted by path), duplicates dropped.
"""
import html
import html.parser
import os
import re
import subprocess
import sys
import unicodedata
from collections import Counter, defaultdict

DIC = '/usr/share/hunspell/ko.dic'
AFF = '/usr/share/hunspell/ko.aff'

TAG_NAMES = (
    [None, 'B-EC', 'B-EC+EF', 'B-EC+ETM', 'B-EF', 'B-ETM', 'B-ETN', 'B-IC', 'B-JK', 'B-JK+JX',
     'B-JKV', 'B-JX', 'B-MA', 'B-MM', 'B-NN', 'B-NN+JK', 'B-NN+JX', 'E-NN+VX', 'B-NN+VX+EC',
     'B-NN+VX+EF', 'B-VV+EC', 'B-VX', 'B-VX+EC', 'B-VX+EF', 'B-VX+ETM', 'B-VX+ETN', 'B-VV',
     'B-VV+EF', 'B-VV+ETM', 'B-VV+ETN', 'EC', 'EF', 'ETM', 'ETN', 'E-EC', 'E-EC+EF', 'E-EC+ETM',
     'E-EF', 'E-ETM', 'E-ETN', 'E-ETN+JK', 'E-IC', 'E-JK', 'E-JK+JX', 'E-JKG', 'E-JKV', 'E-JX',
     'E-MA', 'E-MM', 'E-NN', 'E-NN+JX', 'E-NN+JK', 'E-NN+JKG', 'E-NN+VX+EC', 'E-NN+VX+EF',
     'E-VX+ETN', 'E-VV', 'E-VV+EC', 'E-VX', 'E-VX+EC', 'E-VX+EF', 'E-VX+ETM', 'E-VV+EF',
     'E-VV+ETM', 'E-VV+ETN'])
TAG_CODE = {name: code for code, name in enumerate(TAG_NAMES) if name and name[1:2] == '-'}

# Particles after a noun (ours), by morpheme tag. Quotative particles count as case particles.
PARTICLES = {
    'JK': '이 가 을 를 에 에서 에게 에게서 한테 한테서 께 께서 으로 로 으로서 로서 으로써 로써 와 '
          '과 하고 이랑 랑 보다 처럼 같이 만큼 더러 보고 라고 이라고 고 서 으로부터 로부터 에로 '
          '으로의',
    'JKG': '의',
    'JKV': '아 야 여 이여',
    'JX': '은 는 도 만 까지 부터 조차 마저 요 이나 나 이나마 나마 이라도 라도 밖에 뿐 마다 대로 '
          '야말로 이야말로 든지 이든지 이든 든 씩 이야 야 마는 만은 이면 면',
}
PARTICLE_TAG = {p: tag for tag, ps in PARTICLES.items() for p in ps.split()}

# Final endings of verbs and adjectives (ours), matched on the end of the run in letters: a
# leading compatibility consonant stands for a syllable-final consonant. The longest match wins.
ENDINGS = {
    'EF': '다 요 니다 ㅂ니다 습니다 까 ㅂ니까 습니까 네 네요 지요 죠 세요 셔요 어라 아라 라 자 '
          '구나 군 군요 는다 ㄴ다 냐 느냐 니 나요 는가 ㄴ가 은가 던가 ㄹ까 을까 ㄹ게 을게 '
          '겠다 었다 았다 였다 랍니다 답니다 래요 대요 에요 예요 이에요 시오 십시오 ㅂ시다 읍시다 '
          '는걸 ㄴ걸 ㄹ걸 을걸 거든 거든요 는데요 ㄴ데요 은데요 던데요 지 어 아 여 해 와 워 져 '
          '쳐 려 뎌 게요 ㄹ래 을래 ㄹ래요 을래요 마 렴 려무나',
    'EC': '고 어서 아서 여서 서 면 으면 려면 으려면 려고 으려고 며 으며 면서 으면서 지만 는데 ㄴ데 '
          '은데 던데 니까 으니까 니 으니 도록 게 지 다가 거나 든지 든가 어야 아야 여야 야 어도 '
          '아도 여도 도 므로 으므로 자마자 듯이 듯 러 으러 고서 어야지 아야지 ㄴ지 는지 은지 ㄹ지 '
          '을지 ㄹ수록 을수록 건 건만 다고 라고 자고 냐고 느냐고 ㄴ다고 는다고 다면 라면 ㄴ다면 '
          '는다면 더라도 ㄹ지라도 을지라도 ㄹ망정 을망정 되 으되 어다 아다 어라도 든 나 으나 고자 '
          '도록 게끔 느라 느라고 어 아 여 해 와 워 져 쳐 려 뎌',
    'ETM': 'ㄴ 은 는 ㄹ 을 던 었던 았던 였던 다는 라는 ㄴ다는 는다는 자는 냐는 단 란 던',
    'ETN': '기 ㅁ 음 기에 기가 기를 기는 기도 기로 음을 음이 음에 음은 ㅁ을 ㅁ이 ㅁ에 ㅁ은',
}
# Endings that may close a sentence or join it on: final only at its end.
AMBIGUOUS_FINAL = set('지 어 아 여 해 와 워 져 쳐 려 뎌 요 나'.split())

# Determiners and interjections among the dictionary's words without affix classes (ours); the
# other such words are adverbs. Words ending in 적 are determiners when they stand alone.
DETERMINERS = set('이 그 저 새 헌 모든 여러 온갖 각 몇 한 두 세 네 다섯 여섯 일곱 여덟 아홉 열 '
                  '어떤 무슨 웬 첫 딴 이런 그런 저런 어느 갖은 온 전 현 총 본 해당 매 약 별 '
                  '순 구 신 옛 뭇 이러한 그러한 저러한 다른 아무 단 대 제'.split())
INTERJECTIONS = set('아 어 오 예 네 응 아니 글쎄 야 와 여보세요 안녕 아이구 어머 저런 참 '
                    '에이 음 흠 자 그래 아니요 아뇨 천만에 저기 여보'.split())
# Verbs that follow a connective ending as auxiliaries; 하다 and 되다 after a noun are too.
AUXILIARIES = set('있다 없다 보다 주다 않다 버리다 두다 놓다 싶다 지다 드리다 가다 오다 내다 '
                  '대다 말다 못하다 하다 되다 계시다 척하다 체하다 듯하다 만하다 뻔하다'.split())


def jamo(text):
    """Letters of a text: every Hangul syllable decomposed, a compatibility consonant taken as a
    syllable-final one (as in the ending tables)."""
    out = []
    for ch in text:
        if 'ㄱ' <= ch <= 'ㅎ':
            out.append(COMPAT_FINAL.get(ch, ch))
        else:
            out.append(unicodedata.normalize('NFD', ch))
    return ''.join(out)


COMPAT_FINAL = {c: unicodedata.normalize('NFD', chr(0xAC00 + i))[-1]
                for c, i in zip('ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ',
                                range(1, 28))}


def syllable_spans(word):
    """For each syllable of a Hangul word, the range of its letters in jamo(word)."""
    spans, pos = [], 0
    for ch in word:
        n = len(unicodedata.normalize('NFD', ch))
        spans.append((pos, pos + n))
        pos += n
    return spans


def syllable_of(spans, letter):
    for i, (a, b) in enumerate(spans):
        if a <= letter < b:
            return i
    return len(spans) - 1


# ---------------------------------------------------------------- the dictionary's classes


def load_classes():
    """Word -> set of morpheme tags its dictionary entries allow (NN, VV, MA, MM, IC)."""
    aliases = [None]
    with open(AFF, encoding='utf-8') as f:
        seen_count = False
        for line in f:
            if line.startswith('AF '):
                if not seen_count:
                    seen_count = True
                    continue
                aliases.append({int(x) for x in line[3:].split(',')})
    classes = defaultdict(set)
    with open(DIC, encoding='utf-8') as f:
        next(f)
        for line in f:
            word, _, flag = line.rstrip('\n').partition('/')
            word = unicodedata.normalize('NFC', word)
            flags = aliases[int(flag)] if flag else set()
            if 15 in flags:
                continue  # forbidden spellings
            if 630 in flags:
                classes[word].add('NN')
            elif flags and min(flags) >= 30 and max(flags) < 530 or (
                    word.endswith('다') and any(30 <= x < 530 for x in flags)):
                classes[word].add('VV')
            elif flags == {540}:
                classes[word].add('MA')
            elif not flags:
                if word in INTERJECTIONS:
                    classes[word].add('IC')
                if word in DETERMINERS or word.endswith('적'):
                    classes[word].add('MM')
                if not classes[word]:
                    classes[word].add('MA')
            elif 1 in flags:
                classes[word].add('FORM')  # a conjugated form that only starts a compound
    return classes


# ---------------------------------------------------------------- particles and endings


def split_particles(rest):
    """A noun's particles: [(text, tag)] covering rest exactly, longest first; None if not."""
    if not rest:
        return []
    for n in range(len(rest), 0, -1):
        head = rest[:n]
        if head in PARTICLE_TAG:
            tail = split_particles(rest[n:])
            if tail is not None:
                return [(head, PARTICLE_TAG[head])] + tail
    return None


ENDING_LETTERS = sorted(((jamo(e), tag) for tag, es in ENDINGS.items() for e in es.split()),
                        key=lambda x: -len(x[0]))


def ending_class(letters, final):
    """Morpheme tag of a verb's ending from the letters of the whole run."""
    for e, tag in ENDING_LETTERS:
        if letters.endswith(e):
            text = unicodedata.normalize('NFC', e)
            if tag in ('EC', 'EF') and text in AMBIGUOUS_FINAL:
                return 'EF' if final else 'EC'
            return tag
    return None


# ---------------------------------------------------------------- units and tags


def fit_tag(position, parts):
    """The syllable tag for a syllable of a unit with these morpheme tags."""
    merged = []
    for p in parts:
        if not merged or merged[-1] != p:
            merged.append(p)
    candidates = [merged, merged[:1] + merged[-1:], merged[-2:], merged[:2], merged[:1]]
    for c in candidates:
        name = position + '-' + '+'.join(c)
        if name in TAG_CODE:
            return TAG_CODE[name]
        name = position + '-' + '+'.join('JK' if p in ('JKG', 'JKV') else p for p in c)
        if name in TAG_CODE:
            return TAG_CODE[name]
    return TAG_CODE[position + '-NN']


def tags_of_morphemes(word, morphemes):
    """Syllable tags of a run from its morphemes [(first syllable, last syllable, tag)]:
    morphemes that share a syllable join one unit (갑니다 of 가 and ㅂ니다 is one unit VV+EF)."""
    units = []
    for first, last, tag in morphemes:
        if units and first <= units[-1][1]:
            units[-1][1] = max(units[-1][1], last)
            units[-1][2].append(tag)
        else:
            units.append([first, last, [tag]])
    tags = []
    for first, last, parts in units:
        for i in range(first, last + 1):
            tags.append(fit_tag('E' if i == last else 'B', parts))
    if len(tags) != len(word):
        return None
    return tags


def place(word, stem_letters):
    """Where a stem ends in a run: (last syllable of the stem, first syllable of the rest, or None
    when nothing follows). A stem whose letters change in the run (irregular verbs, contracted
    nouns) ends in the syllable where the change starts, which the rest then shares."""
    w = jamo(word)
    spans = syllable_spans(word)
    k = 0
    while k < len(w) and k < len(stem_letters) and w[k] == stem_letters[k]:
        k += 1
    if k == len(stem_letters):
        if k == len(w):
            return len(word) - 1, None
        return syllable_of(spans, k - 1), syllable_of(spans, k)
    s = syllable_of(spans, min(k, len(w) - 1))
    return s, s if s < len(word) else None


class Analyser:
    def __init__(self, classes):
        self.classes = classes

    def noun_parts(self, stem):
        """A verb stem made of a noun and 하/되: (noun, rest of the stem), else None."""
        for light in ('하', '되', '시키', '당하'):
            if stem.endswith(light) and len(stem) > len(light):
                noun = stem[:-len(light)]
                if 'NN' in self.classes.get(noun, ()):
                    return noun, light
        return None

    def verb(self, word, stem, final, aux):
        """Morphemes of a run made of a verb stem (without 다) and its ending."""
        morphemes = []
        stem_tag = 'VX' if aux else 'VV'
        split = self.noun_parts(stem)
        if split and not aux:
            noun, light = split
            morphemes.append((0, len(noun) - 1, 'NN'))
            offset = len(noun)
            rest_word, stem, stem_tag = word[offset:], light, 'VX'
        else:
            offset, rest_word = 0, word
        end, start = place(rest_word, jamo(stem))
        morphemes.append((offset, offset + end, stem_tag))
        if start is None:
            return morphemes
        ending = ending_class(jamo(rest_word), final)
        if ending is None:
            return None
        # A nominal ending may carry particles: 기를, 음은.
        if ending == 'ETN':
            text = rest_word[start:]
            for head in ('기', '음'):
                if text.startswith(head) and len(text) > 1:
                    ps = split_particles(text[1:])
                    if ps is not None:
                        morphemes.append((offset + start, offset + start, 'ETN'))
                        pos = offset + start + 1
                        for p, tag in ps:
                            morphemes.append((pos, pos + len(p) - 1, tag))
                            pos += len(p)
                        return morphemes
        morphemes.append((offset + start, offset + len(rest_word) - 1, ending))
        return morphemes

    def noun(self, word, stem, stem_tag, copula, final):
        """Morphemes of a run made of a noun (or adverb) and its particles or the copula."""
        end, start = place(word, jamo(stem))
        morphemes = [(0, end, stem_tag)]
        if start is None:
            return morphemes
        rest = word[start:] if start > end else word[end:]
        if copula:
            ending = ending_class(jamo(word), final)
            if ending is None:
                return None
            # The copula 이 as its own syllable, else fused with the ending's first syllable.
            if start > end and rest[0] == '이' and len(rest) > 1:
                morphemes.append((start, start, 'VX'))
                morphemes.append((start + 1, len(word) - 1, ending))
            else:
                morphemes.append((start, start, 'VX'))
                morphemes.append((start, len(word) - 1, ending))
            return morphemes
        if start == end:
            # A particle contracted into the noun's last syllable (날, 난, 제, 내게).
            tail = word[end + 1:]
            first = {'ᆯ': 'JK', 'ᆫ': 'JX'}.get(jamo(word[end])[-1], 'JKG')
            morphemes.append((end, end, first))
            ps = split_particles(tail) if tail else []
            if ps is None:
                ps = [(tail, 'JK')] if tail in ('게', '게서') else None
            if ps is None:
                return None
            pos = end + 1
            for p, tag in ps:
                morphemes.append((pos, pos + len(p) - 1, tag))
                pos += len(p)
            return morphemes
        ps = split_particles(rest)
        if ps is None:
            return None
        pos = start
        for p, tag in ps:
            morphemes.append((pos, pos + len(p) - 1, tag))
            pos += len(p)
        return morphemes

    def analyse(self, word, line, final, aux):
        """Morphemes of a run for one line of Hunspell's analysis, or None."""
        fields = dict(f.split(':', 1) for f in line.split() if ':' in f)
        if 'pa:' in line or 'st' not in fields:
            return None
        stem = fields['st']
        flag = int(fields['fl']) if 'fl' in fields else None
        if flag is None:
            if stem != word:
                return None
            cls = self.classes.get(word, set())
            if 'VV' in cls and word.endswith('다'):
                return self.verb(word, word[:-1], final, aux and word in AUXILIARIES)
            for tag in ('IC', 'MM', 'NN', 'MA'):
                if tag in cls:
                    if tag == 'IC' and not final and len(cls) > 1:
                        continue
                    return [(0, len(word) - 1, tag)]
            return None
        if flag < 530:
            if not stem.endswith('다'):
                return None
            return self.verb(word, stem[:-1], final, aux and stem in AUXILIARIES)
        cls = self.classes.get(stem, set())
        stem_tag = 'NN' if 'NN' in cls else 'MA' if 'MA' in cls else None
        if stem_tag is None:
            return None
        return self.noun(word, stem, stem_tag, flag in (630, 631), final)


def choose(word, candidates, counts):
    """The analysis whose stem the corpus shows most often unambiguously; then the one with the
    fewest units, the longest stem."""
    def key(c):
        line, morphemes = c
        stem = dict(f.split(':', 1) for f in line.split() if ':' in f).get('st', '')
        closed = len(morphemes) == 1 and morphemes[0][2] in ('MM', 'IC', 'MA')
        return (not closed, -counts[stem], len(morphemes), -len(stem), line)
    return min(candidates, key=key)


# ---------------------------------------------------------------- text


class TextOf(html.parser.HTMLParser):
    BLOCK = {'p', 'li', 'td', 'th', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'div', 'br', 'dt', 'dd',
             'title', 'pre', 'tr', 'table', 'ul', 'ol', 'dl'}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.skip = [], 0

    def handle_starttag(self, tag, attrs):
        if tag in ('script', 'style'):
            self.skip += 1
        if tag in self.BLOCK:
            self.parts.append('\n')

    def handle_endtag(self, tag):
        if tag in ('script', 'style'):
            self.skip = max(0, self.skip - 1)
        if tag in self.BLOCK:
            self.parts.append('\n')

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


REPLACE = {'\u2018': "'", '\u2019': "'", '\u201c': '"', '\u201d': '"', '\u2026': '...',
           '\u00a0': ' ', '\u00b7': ' ', '\u2013': '-', '\u2014': '-', '\u2192': ' ',
           '\uff08': '(', '\uff09': ')', '\uff0c': ',', '\uff0e': '.', '\u3000': ' '}


def sentences_of(text):
    text = unicodedata.normalize('NFC', text)
    text = ''.join(REPLACE.get(c, c) for c in text)
    for block in text.split('\n'):
        block = ' '.join(block.split())
        for s in re.split(r'(?<=[.?!])\s+', block):
            yield s


def is_prose(s):
    words = s.split()
    if len(words) < 3 or len(s.encode('euc_kr', 'replace')) > 400:
        return False
    for c in s:
        if ord(c) >= 0x80 and not ('\uac00' <= c <= '\ud7a3'):
            return False
    try:
        s.encode('euc_kr')
    except UnicodeEncodeError:
        return False
    hangul = sum(1 for w in words if re.search('[\uac00-\ud7a3]', w))
    return hangul * 10 >= len(words) * 7 and s[-1] in '.?!'


def runs_of(sentence):
    """The Hangul runs of a sentence: (text, starts its word, word is the sentence's last,
    previous word)."""
    words = sentence.split()
    out = []
    for i, w in enumerate(words):
        for m in re.finditer('[\uac00-\ud7a3]+', w):
            out.append((m.group(), m.start() == 0, i == len(words) - 1, words[i - 1] if i else ''))
    return out


def files_of(sources):
    for src in sources:
        if os.path.isdir(src):
            for root, _, names in sorted(os.walk(src)):
                for n in sorted(names):
                    if n.endswith(('.html', '.htm', '.xhtml')):
                        yield os.path.join(root, n)
        else:
            yield src


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_path, sources = argv[1], argv[2:]
    sentences, seen = [], set()
    for path in files_of(sources):
        with open(path, encoding='utf-8', errors='replace') as f:
            parser = TextOf()
            parser.feed(f.read())
        for s in sentences_of(''.join(parser.parts)):
            if s not in seen and is_prose(s):
                seen.add(s)
                sentences.append(s)
    print('%d prose sentences' % len(sentences), file=sys.stderr)

    words = sorted({r[0] for s in sentences for r in runs_of(s)})
    result = subprocess.run(['hunspell', '-d', 'ko', '-m'], input='\n'.join(words) + '\n',
                            capture_output=True, text=True, check=True)
    lines = defaultdict(list)
    for line in result.stdout.split('\n'):
        if '  ' in line:
            w, rest = line.split('  ', 1)
            lines[w].append(rest.strip())
    classes = load_classes()
    analyser = Analyser(classes)

    # Stems that the corpus shows with one analysis only.
    counts = Counter()
    for s in sentences:
        for w, initial, final, prev in runs_of(s):
            ok = {ln for ln in lines.get(w, []) if analyser.analyse(w, ln, final, False)}
            if len(ok) == 1:
                counts[dict(f.split(':', 1) for f in next(iter(ok)).split() if ':' in f)['st']] += 1

    kept = 0
    stats = Counter()
    with open(out_path, 'w', encoding='utf-8') as out:
        for s in sentences:
            tags = []
            for w, initial, final, prev in runs_of(s):
                prev_ec = bool(prev) and ending_class(jamo(prev.rstrip('.,?!')), False) == 'EC' \
                    and not split_particles(prev[-1:])
                cands = []
                for ln in lines.get(w, []):
                    m = analyser.analyse(w, ln, final, prev_ec)
                    if m is not None:
                        cands.append((ln, m))
                if not initial:
                    ps = split_particles(w)
                    if ps is not None:
                        pos, m = 0, []
                        for p, tag in ps:
                            m.append((pos, pos + len(p) - 1, tag))
                            pos += len(p)
                        cands = [('st:' + w, m)]
                if not cands:
                    tags = None
                    stats['no analysis'] += 1
                    break
                t = tags_of_morphemes(w, choose(w, cands, counts)[1])
                if t is None:
                    tags = None
                    stats['bad units'] += 1
                    break
                tags += t
            if tags:
                kept += 1
                out.write('%s\t%s\n' % (s, ' '.join(map(str, tags))))
    print('%d sentences tagged; left out: %s' % (kept, dict(stats)), file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
