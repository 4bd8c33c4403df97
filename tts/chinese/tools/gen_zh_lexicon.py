#!/usr/bin/env python3
"""Generates ../zh_lexicon_data.cpp: the two Chinese word-to-tag tables of the segmenter.

Input: the Chinese word list with part-of-speech tags of Debian's python3-jieba (version 0.42.1-3),
/usr/lib/python3/dist-packages/jieba/dict.txt, one "word frequency tag" per line. Licence: Expat
(Copyright 2012-2017 Sun Junyi), see /usr/share/doc/python3-jieba/copyright and LICENCE.jieba
beside this script.

Steps:
  1. Each word is converted to GBK with iconv(3) (glibc, through ctypes); words with a character
     GBK lacks are dropped.
  2. The list's tag becomes one of the table letters through TAG_MAP below; words whose tag has
     no counterpart (morphemes g, prefixes h, non-words x, foreign words eng) are dropped.
  3. The words are split by byte length: 2 to 4 bytes make the short table, 6 to 16 bytes the
     longer one; others are dropped. A word must be GB2312 throughout (lead bytes A1 to F7, trail
     bytes A1 to FE), and a short word must be hanzi (lead bytes B0 to F7); the tag "i" (idiom)
     belongs to the longer table only.
  4. Per table the most frequent words are kept, SHORT_SIZE and LONG_SIZE of them (the lowest
     frequency kept is written into the output).
  5. The pinned rows (PIN_SHORT, PIN_LONG) are added or corrected, the classes given in full
     (FULL_SHORT) lose every other word of their letter, and the keys of SHORT_CEILING and above
     are dropped (the table's highest key is that of the pinned 黯然); then REMOVE takes out the
     strings that are no word.

Keys: a word's bytes packed four to a 32-bit key word, first byte most significant, the last key
word right-aligned (the packing of LexiconKey). Output: constant sorted arrays, no load step.
Run by hand: python3 gen_zh_lexicon.py > ../zh_lexicon_data.cpp
"""
import ctypes
import ctypes.util
import sys

DICT = "/usr/lib/python3/dist-packages/jieba/dict.txt"
SHORT_SIZE = 22162
LONG_SIZE = 7833

# The list's tags (those of the ICTCLAS tag set) -> table letter; "_" marks a word with no
# one-letter tag (the front end reads it as "etc"). Tags not listed are dropped.
TAG_MAP = {
    "a": "a", "ad": "a", "ag": "a", "an": "a",
    "b": "b", "c": "c",
    "d": "d", "df": "d", "dg": "d",
    "e": "e", "f": "f",
    "i": "i", "j": "j", "k": "_", "l": "l",
    "m": "m", "mg": "m", "mq": "m",
    "n": "n", "ng": "n", "nr": "n", "nrfg": "n", "nrt": "n", "ns": "n", "nt": "n", "nz": "n",
    "o": "o", "p": "p", "q": "q",
    "r": "r", "rg": "r", "rr": "r", "rz": "r",
    "s": "s",
    "t": "t", "tg": "t",
    "u": "u", "ud": "u", "ug": "u", "uj": "u", "ul": "u", "uv": "u", "uz": "u",
    "v": "v", "vd": "v", "vg": "v", "vi": "v", "vn": "v", "vq": "v",
    "y": "_",
    "z": "z", "zg": "z",
}


def rows(text):
    return [tuple(item.split(":")) for item in text.split()]


# Short words pinned with their letters: the class examples, the neighbours of consecutive keys,
# the GBK-extension and full-width entries and the two keys with an ASCII "?".
PIN_SHORT = rows("""
茶:n 车:n 办法:n 吃:v 打:v 帮助:v 好:a 冷:a 安静:a 很:d 都:d 非常:d 沪:j 粤:j 环保:j
男:b 女:b 大型:b 春:t 夜:t 今天:t 我:r 他:r 它:r 她:r 我们:r 一:m 万:m 三十:m
国内:s 门口:s 室内:s 雪白:z 茫茫:z 通红:z 和:c 但:c 因为:c 把:p 被:p 通过:p 个:q 条:q 公斤:q
上:f 下:f 旁边:f 塌:v 塔:j 看:v 书:n 吃饭:v 汉语:_ 黯然:z
晞:n 珺:n 珮云:n 辅礽:n 第１:m 第２:m 第３:m 第４:m 第５:m 第７:m 甲Ａ:_ 甲Ｂ:_ 老Ｋ:n ?基:n 朱?:n
""")

# Classes of the short table given in full (the one-character words only, for "_").
FULL_SHORT = {
    "e": ("哎 唉 哦 嗬 噢", False),
    "l": ("对了 可不 你好 您好 是的 有加", False),
    "o": ("哈哈 哗哗 隆隆 哇哇 喃喃 汩汩 潺潺 铿锵", False),
    "u": ("般 得 的 等 地 过 连 了 所 之 着 的话 等等 而言 开外 来讲 来说 似的 与否 在内", False),
    "_": ("啊 吧 非 呵 乎 啦 哩 嘛 吗 么 们 呐 呢 式 哇 型 呀 焉 耶 矣 哟 哉 者 兮", True),
}
SHORT_CEILING = "黯然"

PIN_LONG = rows("""
农副业:n 农副产品:j 洑家村:n 红桃Ｋ:_ 一九九八年:t 元／平方米:q 阿尔巴尼亚族:_ 功夫不负有心人:i
哈萨克斯坦共和国:n
癌细胞:n 阿富汗:n 鞍山市:n 中华人民共和国:n 爱不释手:i 百花齐放:i 破天荒:i 差不多:l 没关系:l
发展中国家:l
安理会:j 奥运会:j 二十八:m 几百万:m 第十五:m 一九九八:m 国际化:v 打招呼:v 对不起:v
蒙古族:_ 红楼梦:_ 京广线:_ 文化大革命:_ 长征三号甲:_ 星期天:t 国庆节:t 大规模:b 国家级:b 全自动:b
静悄悄:z 轻轻地:z 干干净净:z 越来越:d 基本上:d 进一步:d 换言之:c 总而言之:c 与此同时:c
东北部:f 中上游:f 不耐烦:a 了不起:a 平方米:q 千瓦时:q 为什么:r 怎么样:r 任何人:r 市中心:s 海内外:s
""")

# Place words of the navigation's prompts, which the list holds too rarely to keep (their 地 is
# the place, not the particle).
PIN_LONG += rows("""
出发地:n 途经地:n 途經地:n
""")

# Strings that are no word in either table.
REMOVE = "看书 农副产 中华人民共和 中华人民 人民共和国".split()


class Iconv:
    """UTF-8 to GBK through the C library's iconv; None for a text GBK cannot hold."""

    def __init__(self):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                               ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                               ctypes.POINTER(ctypes.c_size_t)]
        self.libc = libc
        self.cd = libc.iconv_open(b"GBK", b"UTF-8")
        if self.cd in (None, ctypes.c_void_p(-1).value):
            raise SystemExit("iconv cannot convert UTF-8 to GBK")

    def __call__(self, text):
        src = text.encode("utf-8")
        out = ctypes.create_string_buffer(len(src) * 2 + 4)
        inp = ctypes.c_char_p(src)
        inleft = ctypes.c_size_t(len(src))
        outp = ctypes.c_char_p(ctypes.addressof(out))
        outleft = ctypes.c_size_t(len(out))
        self.libc.iconv(self.cd, None, None, None, None)
        r = self.libc.iconv(self.cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                            ctypes.byref(outleft))
        if r == ctypes.c_size_t(-1).value or inleft.value:
            return None
        return out.raw[: len(out) - outleft.value]


def gb2312(b):
    if len(b) % 2:
        return False
    return all(0xA1 <= b[i] <= 0xF7 and 0xA1 <= b[i + 1] <= 0xFE for i in range(0, len(b), 2))


def hanzi(b):
    return gb2312(b) and all(b[i] >= 0xB0 for i in range(0, len(b), 2))


def key_words(b):
    words = []
    for i in range(0, len(b), 4):
        v = 0
        for byte in b[i:i + 4]:
            v = (v << 8) | byte
        words.append(v)
    return words


def main():
    gbk = Iconv()
    short, long_ = [], []  # (frequency, order, gbk bytes, letter)
    with open(DICT, encoding="utf-8") as f:
        for order, line in enumerate(f):
            parts = line.split()
            if len(parts) != 3:
                continue
            word, freq, tag = parts[0], int(parts[1]), parts[2]
            letter = TAG_MAP.get(tag)
            b = gbk(word) if letter else None
            if b is None:
                continue
            if 2 <= len(b) <= 4 and hanzi(b) and letter != "i":
                short.append((freq, order, b, letter))
            elif 6 <= len(b) <= 16 and gb2312(b):
                long_.append((freq, order, b, letter))

    def top(entries, size):
        entries.sort(key=lambda e: (-e[0], e[1]))
        kept = {}
        for freq, _, b, letter in entries:
            if len(kept) == size:
                break
            kept.setdefault(b, (letter, freq))
        cut = min(v[1] for v in kept.values())
        return {b: v[0] for b, v in kept.items()}, cut

    short_t, short_cut = top(short, SHORT_SIZE)
    long_t, long_cut = top(long_, LONG_SIZE)

    def enc(text):
        b = gbk(text)
        if b is None:
            raise SystemExit("GBK lacks " + text)
        return b

    for word, letter in PIN_SHORT:
        short_t[enc(word)] = letter
    for letter, (text, one_char_only) in FULL_SHORT.items():
        members = {enc(w) for w in text.split()}
        for b in list(short_t):
            if short_t[b] == letter and b not in members and (not one_char_only or len(b) == 2):
                del short_t[b]
        for b in members:
            short_t[b] = letter
    ceiling = key_words(enc(SHORT_CEILING))[0]
    for b in list(short_t):
        if key_words(b)[0] > ceiling:
            del short_t[b]
    for word, letter in PIN_LONG:
        long_t[enc(word)] = letter
    for word in REMOVE:
        short_t.pop(enc(word), None)
        long_t.pop(enc(word), None)

    out = sys.stdout
    out.write("// Generated by tools/gen_zh_lexicon.py from the word list of python3-jieba "
              "0.42.1-3 (Expat\n")
    out.write("// licence); do not edit. Short table: the %d most frequent words of 1 or 2 "
              "characters\n" % SHORT_SIZE)
    out.write("// (lowest frequency kept: %d); longer table: the %d most frequent of 3 to 8 "
              "characters\n" % (short_cut, LONG_SIZE))
    out.write("// (lowest frequency kept: %d); then the pinned rows. Keys sorted as unsigned "
              "numbers.\n" % long_cut)
    out.write('#include "zh_lexicon_data.h"\n\nnamespace zh {\n\n')

    s = sorted((key_words(b)[0], letter) for b, letter in short_t.items())
    out.write("const uint32_t kShortKeys[] = {\n")
    for i in range(0, len(s), 8):
        out.write("    " + " ".join("0x%08X," % k for k, _ in s[i:i + 8]) + "\n")
    out.write("};\n")
    write_tags(out, "kShortTags", [l for _, l in s])
    out.write("const int kShortCount = %d;\n\n" % len(s))

    for cls, name in ((2, "Pos2"), (3, "Pos3"), (4, "Pos4")):
        entries = sorted((key_words(b), letter) for b, letter in long_t.items()
                         if (len(b) + 3) // 4 == cls)
        out.write("const uint32_t k%sKeys[][%d] = {\n" % (name, cls))
        for k, _ in entries:
            out.write("    {" + ", ".join("0x%08X" % w for w in k) + "},\n")
        out.write("};\n")
        write_tags(out, "k%sTags" % name, [l for _, l in entries])
        out.write("const int k%sCount = %d;\n\n" % (name, len(entries)))
    out.write("}  // namespace zh\n")


def write_tags(out, name, tags):
    out.write("const char k%s[] =\n" % name[1:])
    for i in range(0, len(tags), 96):
        out.write('    "' + "".join(tags[i:i + 96]) + '"\n')
    out.write("    ;\n")


if __name__ == "__main__":
    main()
