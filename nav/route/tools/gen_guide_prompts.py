#!/usr/bin/env python3
"""Writes nav/route/guide/guide_prompt_texts.inc: the voice prompt texts as GBK byte escapes.

Run from the repository root: python3 nav/route/tools/gen_guide_prompts.py
"""
import sys

# Maneuver phrases by prompt code: (simplified Chinese, English); "" is the shared empty text.
SOUND = {
    0: ("进入*环岛*到达途经地[=di4]", ""),
    5: ("请保持*直行[=xing2]", "Keep straight"),
    7: ("请靠左侧行驶", "keep left"),
    8: ("请靠右侧行驶", "keep right"),
    9: ("高速合并道", "Merger-Expressway"),
    10: ("前方有连续弯道，请注意驾驶", "consecutive curve ahead;be careful"),
    11: ("前方有减速路段，请减速慢行", "slowdown section ahead;slow down"),
    12: ("前方有桥梁，请减速慢行", "bridge ahead;slow down"),
    13: ("前方进入隧道，请打开车灯", "access to tunnel;turn on headlamps"),
    14: ("前方经过铁路道口，请注意驾驶", "through railroad;be careful"),
    15: ("请靠左侧行驶", "driving on the left"),
    16: ("请靠右侧行驶", "driving on the right"),
    18: ("前方车道合并，请注意", "Merger-lane;attention"),
    19: ("请注意交通信号灯", "pay attention to traffic lights"),
    21: ("出发地", "starting point"),
    22: ("接近目的地", "approach destination"),
    41: ("右转[=zhuan3]进入主路", "turn right then enter the main road"),
    42: ("左转[=zhuan3]进入主路", "turn left then enter the main road"),
    43: ("请向右调头", "make a right U-turn"),
    47: ("环岛*右转[=zhuan3]", "surround the traffic circle then turn right"),
    48: ("绕*环岛*直行[=xing2]", "surround the traffic circle then keep straight"),
    49: ("环岛*左转[=zhuan3]", "surround the traffic circle then turn left"),
    50: ("绕*环岛*调头", "surround the traffic circle then make a U-turn"),
    59: ("进主路", "enter main road"),
    60: ("靠右进主路", "keep right then enter main road"),
    61: ("靠左进主路", "keep left then enter main road"),
    62: ("出主路", "exit the main road"),
    63: ("靠右出主路", "keep right then exit the main road"),
    64: ("靠左出主路", "keep left then exit the main road"),
    65: ("进高速", "enter expressway"),
    66: ("靠右进高速", "keep right then enter expressway"),
    67: ("靠左进高速", "keep left then enter expressway"),
    68: ("出高速", "out the expressway"),
    69: ("靠右出高速", "keep right then exit the expressway"),
    70: ("靠左出高速", "keep left then exit the expressway"),
    71: ("上高架道", "go up to elevated roads"),
    72: ("直行[=xing2]", "keep straight"),
    73: ("向右前方行驶", "make a right turn"),
    74: ("右转[=zhuan3]", "turn right"),
    75: ("向右后方行驶", "turn to right rear"),
    76: ("路口请调头", "make a U-turn at the intersection"),
    77: ("向左后方行驶", "turn to left rear"),
    78: ("左转[=zhuan3]", "turn left"),
    79: ("向左前方行驶", "make a left turn"),
    80: ("路口走中间道路", "driving on middle lane at the intersection"),
    81: ("左转分流道", "left-lane"),
    82: ("右转分流道", "right-lane"),
    83: ("进入内部路", "enter internal roads "),
    84: ("离开内部路", "leave internal roads "),
    85: ("到达收费站", "arrive at the toll station"),
    86: ("接近途经地[=di4]", "near the waypoint"),
    91: ("目的地位于道路右侧", "Destination is on the right"),
    92: ("目的地位于道路左侧", "Destination is on the left"),
    93: ("保持直行[=xing2]", "keep straight"),
    94: ("在听到下一语音提示之前，请保持直行[=xing2]",
         "Keep straight; till get the next prompt information"),
    95: ("您已超速行驶;请注意安全", "You had been overspeed;slow down please"),
    96: ("您已偏离引导路线", "You had been deviated from Guided Route"),
    99: ("本次导航结束", "route finished"),
}
# Ramps: 23-31 up, 32-40 down, by the same nine moves.
RAMP_MOVES = [("请直行[=xing2]", "keep straight to"), ("请靠右", "keep right to"),
              ("请右转[=zhuan3]", "turn right to"), ("请向右后方", "turn right rear to"),
              ("请调头", "make a U-turn to"), ("请向左后方", "turn left rear to"),
              ("请左转[=zhuan3]", "turn left to"), ("请靠左", "keep left to"), ("请", "go")]
for base, zh_end, en_end in ((23, "上坡道", "uphill"), (32, "下坡道", "downhill")):
    for i, (zh, en) in enumerate(RAMP_MOVES):
        SOUND[base + i] = (zh + zh_end, en + " " + en_end)
# Roundabout exits 51-58.
ORD_ZH = ["壹", "二", "三", "四", "五", "六", "七", "八"]
ORD_EN = ["first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eight"]
for i in range(8):
    SOUND[51 + i] = ("进入*环岛*请从*第%s*出口*驶出" % ORD_ZH[i],
                     "surround the traffic circle then choose the %s exit" % ORD_EN[i])
# Way points 2-4 share the text of way point 1.
SHARED = {87: 86, 88: 86, 89: 86, 15: 7, 16: 8}
for code in (87, 88, 89):
    SOUND[code] = SOUND[86]

COMMON = [
    ("未命名道路", "未命名道路", "Unnamed Road"),
    ("出发地", "起點", "Start"),
    ("目的地", "目的地", "Destination"),
    ("目的地位于道路右侧", "目的地位于道路右側", "Destination is on the right"),
    ("目的地位于道路左侧", "目的地位于道路左側", "Destination is on the left"),
    ("*辅路", "*輔路", "minor road"),
    None, None, None, None,
    ("在*听到*下一*语音*提示*之前，请*保持*直行[=xing2]",
     "在*聽到*下一*語音*提示*之前，請*保持*直行[=xing2]",
     "Keep straight, till get the next prompt information"),
    ("请保持*直行[=xing2]", "请保持*直行[=xing2]", "Keep straight"),
    ("大约*两公里后*有*高速公路*服务区", "大约*兩公里後*有*高速公路*服務區",
     "in two kilometers there is a expressway service area"),
    ("大约*壹公里后*有*高速公路*服务区", "大约*壹公里後*有*高速公路*服務區",
     "in one kilometer there is a expressway service area"),
    ("大约*伍佰米[=mi3]后*有*高速公路*服务区", "大约*伍佰米[=mi3]後*有*高速公路*服务区",
     "in five hundred meters there is a expressway service area"),
    None, None, None,
    ("收费站", "收費站", "toll gate"),
    ("方向", "方向", "direction"),
    ("途经地", "途經地", "waypoint"),
    ("大约*三佰米后*接近*目的地", "大约*三佰米後*接近*目的地",
     "in three hundred meters approach destination"),
    ("大约*三佰米后*接近*目的地，目的地位于道路右侧",
     "大约*三佰米後*接近*目的地，目的地位于道路右側",
     "in three hundred meters approach destination,destination is on the right"),
    ("大约*三佰米后*接近*目的地，目的地位于道路左侧",
     "大约*三佰米後*接近*目的地，目的地位于道路左側",
     "in three hundred meters approach destination,destination is on the left"),
    ("接近*目的地*附近，本次*导航*结束", "接近*目的地*附近，本次*導航*結束",
     "approach destination,route finished"),
    None,
    ("畅通", "暢通", None),
    ("前方道路请慢行", "前方道路請慢行", None),
    ("前方道路拥挤，请注意行驶。", "前方道路擁擠，請注意行駛。", None),
    ("前方道路有交通事故，请注意行驶。", "前方道路有交通事故，請注意行駛。", None),
    ("前方道路有严重交通事故，请注意行驶。", "前方道路有嚴重交通事故，請注意行駛。", None),
    ("前方道路有多车辆交通事故，请注意行驶。", "前方道路有多車輛交通事故，請注意行駛。", None),
    None,
    ("您已超速行驶", "您已超速行駛", "You had been overspeed,slow down please"),
]
assert len(COMMON) == 34


def lit(text):
    out, escaped = "", False
    for b in text.encode("gbk"):
        if b >= 0x80 or b in (0x22, 0x5c):
            out += "\\x%02x" % b
            escaped = True
        else:
            # A hex digit right after an escape would extend it: close the literal first.
            out += ('""' if escaped and chr(b) in "0123456789abcdefABCDEF" else "") + chr(b)
            escaped = False
    return '"' + out + '"'


def emit(out, name, size, rows):
    """rows: index -> (text, alias index or None)."""
    for i in range(size):
        text, alias = rows.get(i, ("", None))
        if text and alias is None:
            out.append("constexpr char k%s%d[] = %s;  // %s" % (name, i, lit(text), text))
    out.append("const char* const kTable%s[%d] = {" % (name, size))
    for i in range(size):
        text, alias = rows.get(i, ("", None))
        ref = "kPromptEmpty" if not text else "k%s%d" % (name, i if alias is None else alias)
        out.append("    %s," % ref)
    out.append("};")


out = ["// Generated by nav/route/tools/gen_guide_prompts.py; GBK bytes, readable text beside.",
       'constexpr char kPromptEmpty[] = "";']
zh, en = {}, {}
for code, (z, e) in SOUND.items():
    alias = SHARED.get(code)
    zh[code] = (z, alias)
    en[code] = (e, alias if code in (87, 88, 89) else None)
emit(out, "Sound", 100, zh)
emit(out, "ESound", 100, en)
for col, name in ((0, "Common"), (1, "TCommon"), (2, "ECommon")):
    rows = {}
    for i, row in enumerate(COMMON):
        if row is None:
            continue
        text = row[col] if row[col] is not None else row[0]
        rows[i] = (text, None)
    emit(out, name, 34, rows)
open(sys.argv[1] if len(sys.argv) > 1 else "nav/route/guide/guide_prompt_texts.inc", "w").write(
    "\n".join(out) + "\n")
