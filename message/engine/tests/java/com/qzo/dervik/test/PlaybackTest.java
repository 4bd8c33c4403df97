package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OPTION;
import com.qzo.dervik.structure.ZQV_RECT;

import java.io.File;
import java.nio.file.Files;
import java.util.Arrays;

import kq.testing.Checks;

/**
 * The background, audio, page, animation, page-turn, zoom-writing and image-buffer natives of
 * libZqvOmaWVGALibs, from a real JVM.
 */
public final class PlaybackTest {
  static final byte PEN = 1, STAMP = 3, DIAGRAM = 4;

  final ZQVLibs lib = new ZQVLibs();
  final File tmp;
  int h;

  PlaybackTest(File tmp) {
    this.tmp = tmp;
    lib.QorZQV_Init();
    char[] dir = (tmp.getPath() + "/").toCharArray();
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "temp path");
    check(lib.QorZQV_SetStampTemplatePath(dir, dir.length), "template path");
  }

  int open() {
    int handle = lib.QorZQV_Open(new ZQV_OPTION());
    check(lib.QorZQV_TotalNewEncoding(handle, 0, new ZQV_RECT(0, 0, 480, 480), new ObjectData()),
        "new message");
    return handle;
  }

  void fresh() {
    if (h != 0)
      lib.QorZQV_Close(h);
    h = open();
  }

  boolean stroke(int handle, int[][] points) {
    if (!lib.QorZQV_SetCurObjectType(handle, 0, PEN) || !lib.QorZQV_EncodeStrokeStart(handle))
      return false;
    for (int[] p : points) {
      if (!lib.QorZQV_EncodePointData(handle, 0, (short) p[0], (short) p[1])
          || !lib.QorZQV_DrawLastStrokePoint(handle))
        return false;
    }
    return lib.QorZQV_EncodeStrokeEnd(handle);
  }

  boolean diagram(int l, int t, int r, int b) {
    return lib.QorZQV_SetCurObjectType(h, 0, DIAGRAM)
        && lib.QorZQV_EncodeNewDiagram(h, 0, new ZQV_RECT(l, t, r, b), (byte) 0, 0, false);
  }

  int objects() {
    int n = 0;
    while (n < 100 && lib.QorZQV_SelectObjectID(h, 0, n, new SelectObject())) ++n;
    return n;
  }

  void background() throws Exception {
    fresh();
    check(lib.QorZQV_SetBackgroundColor(h, 0, 10, 20, 30, true), "colour set");
    check(lib.QorZQV_GetBackgroundColor(h), "colour read");
    check(lib.QorZQV_GetBackgroundColorR(h) == 10 && lib.QorZQV_GetBackgroundColorG(h) == 20
            && lib.QorZQV_GetBackgroundColorB(h) == 30,
        "colour 10, 20, 30");
    check(lib.QorZQV_SetBackgroundColor(h, 0, 256 + 7, -1, 1030, false), "colour low bytes");
    check(lib.QorZQV_GetBackgroundColorR(h) == 7 && lib.QorZQV_GetBackgroundColorG(h) == 255
            && lib.QorZQV_GetBackgroundColorB(h) == 6,
        "only the low bytes reach the engine");
    check(lib.QorZQV_SetBackgroundColor(h, 0, 10, 20, 30, false), "colour again");

    // Arrays shorter than width x height, or empty, are refused and the background stays.
    check(!lib.QorZQV_SetBackgroundRawImage1(h, 0, new int[0], 0, 0, 24, false),
        "empty raw image refused");
    check(!lib.QorZQV_SetBackgroundRawImage1(h, 0, new int[99], 10, 10, 24, false),
        "short raw image refused");
    check(!lib.QorZQV_SetBackgroundRawImage(h, 0, new byte[299], 10, 10, 24, false),
        "short byte image refused");
    check(lib.QorZQV_GetBackgroundStyle(h) == 0 && lib.QorZQV_GetBackgroundColorG(h) == 20,
        "background unchanged by refused images");
    check(!lib.QorZQV_SetBackScreenBuf(h, 0, new byte[480 * 480 * 3 - 1], false),
        "short screen refused");
    byte[] screen = new byte[480 * 480 * 3];
    Arrays.fill(screen, (byte) 200);
    check(lib.QorZQV_SetBackScreenBuf(h, 0, screen, true), "screen background");
    Arrays.fill(screen, (byte) 0);
    check(lib.QorZQV_GetBackgroundStyle(h) == 5, "screen style 5");
    check(lib.QorZQV_Redrawing(h, 0, true), "redrawn after the array changed");
    int[] shown = lib.lastRegionPixels;
    check(shown != null && (shown[0] & 0xFFFFFF) == 0x646464,
        "the engine shows its own copy of the screen");

    // A picture background: both image natives report the same size.
    int[] picture = new int[480 * 480];
    Arrays.fill(picture, 0xFF336699);
    check(lib.QorZQV_SetBackgroundRawImage1(h, 0, picture, 480, 480, 24, false),
        "picture background");
    check(lib.QorZQV_GetBackgroundStyle(h) == 4, "picture style 4");
    lib.lastBufInfo = null;
    int[] bg = lib.QorZQV_GetCurrentBackgroundBuf(h);
    int[] bgInfo = lib.lastBufInfo;
    lib.lastBufInfo = null;
    int[] fg = lib.QorZQV_GetCurrentForegroundBuf(h);
    int[] fgInfo = lib.lastBufInfo;
    check(bg != null && fg != null && bg.length == 480 * 480 && fg.length == 480 * 480,
        "both buffers");
    check(bgInfo != null && Arrays.equals(bgInfo, new int[] {480, 480, 24})
            && Arrays.equals(bgInfo, fgInfo),
        "both report 480 x 480 x 24 through GetCurrentForegroundBufInfo");
    check(bg != null && (bg[0] & 0xFFFFFF) != 0 && (bg[0] >>> 24) == 0xFF, "background words");
    check(fg != null && fg[0] == 0xFFFF00FF, "empty foreground is the key");
    check(lib.QorZQV_GetCurrentForegroundBuf(12345) == null, "unknown handle gives null");

    // A drawable stamp image: width x height opaque words; short arrays give null.
    int w = 6, ht = 4;
    byte[] template = new byte[w * ht];
    Arrays.fill(template, (byte) 128);
    template[0] = 0;
    Files.write(new File(tmp, "UserStamp_Template_1_6_4.raw").toPath(), template);
    int[] px = new int[w * ht + 3];
    Arrays.fill(px, 0xFF102030);
    int[] made = lib.QorZQV_MakeDrawableImageBuffer(
        0, px, w, ht, (byte) 1, (byte) 0, (byte) 255, (byte) 0, (byte) 255);
    check(made != null && made.length == w * ht, "drawable image of width x height words");
    boolean opaque = made != null;
    for (int i = 0; made != null && i < made.length; ++i) opaque &= (made[i] >>> 24) == 0xFF;
    check(opaque, "alpha 0xFF in every word");
    check(made != null && made[0] == 0xFFFF00FF, "template 0 gives the key");
    check(lib.QorZQV_MakeDrawableImageBuffer(
              0, new int[23], w, ht, (byte) 1, (byte) 0, (byte) 255, (byte) 0, (byte) 255)
            == null,
        "short array refused");
    check(lib.QorZQV_MakeDrawableImageBuffer(
              0, new int[0], 0, 0, (byte) 1, (byte) 0, (byte) 0, (byte) 0, (byte) 0)
            == null,
        "empty array refused");
    new File(tmp, "UserStamp_Template_1_6_4.raw").delete();
  }

  void audioAndPages() {
    fresh();
    check(lib.QorZQV_SetBGMIndex(h, 269) == 1, "index 269 set");
    check(lib.QorZQV_GetBGMIndex(h) == 13 && lib.QorZQV_GetBGAudioStyle(h) == 2,
        "269 acts as 13, the voice memo");
    check(lib.QorZQV_SetBGMIndex(h, 5) == 1 && lib.QorZQV_GetBGMIndex(h) == 5
            && lib.QorZQV_GetBGAudioStyle(h) == 1,
        "music 5");
    check(lib.QorZQV_SetBGAudioStyle(h, 256) == 1 && lib.QorZQV_GetBGAudioStyle(h) == 0,
        "style low byte");

    check(lib.QorZQV_GetCurrentFrame(h) == 0 && lib.QorZQV_GetLastFrame(h) == 0, "one page");
    check(lib.QorZQV_AddFrame(h, 0, true) && lib.QorZQV_GetCurrentFrame(h) == 1, "page added");
    check(stroke(h, new int[][] {{10, 10}, {60, 40}, {90, 90}}), "stroke on page 1");
    check(
        lib.QorZQV_SetPrevFrame(h, 0, true) && lib.QorZQV_GetCurrentFrame(h) == 0, "previous page");
    check(!lib.QorZQV_SetPrevFrame(h, 0, true), "no page before 0");
    check(lib.QorZQV_SetNextFrame(h, 0, false) && lib.QorZQV_GetCurrentFrame(h) == 1, "next page");
    check(lib.QorZQV_SetCurrentFrame(h, 256) && lib.QorZQV_GetCurrentFrame(h) == 0,
        "page 256 is page 0");
    check(lib.QorZQV_GetLastFrame(h) == 1, "last page 1");
    check(lib.QorZQV_RemoveFrame(h, 0, (byte) 1, (byte) 0) && lib.QorZQV_GetLastFrame(h) == 0,
        "page removed");
  }

  void animation() {
    fresh();
    check(!lib.QorZQV_IsAnimationEnable(h), "nothing to play");
    check(stroke(h, new int[][] {{10, 10}, {30, 20}, {50, 35}, {70, 60}}), "stroke page 0");
    check(lib.QorZQV_AddFrame(h, 0, false), "page 1");
    check(diagram(100, 100, 160, 150), "diagram page 1");
    check(lib.QorZQV_IsAnimationEnable(h), "something to play");
    check(lib.QorZQV_SetTurnPageOption(h, 3) && lib.QorZQV_GetTurnPageOption(h) == 3,
        "cross-fade option");
    check(lib.QorZQV_GetTurnPageOption(0) == 100, "null context option 100");
    check(lib.QorZQV_SetAnimationMode(h, 0, 0), "mode");
    check(lib.QorZQV_AnimationStart(h), "start");
    int total = lib.QorZQV_GetTotalAnimationIndex(h);
    check(total == 20 + 16 + 20, "steps " + total);
    check(lib.QorZQV_GetMaxPageAnimationIndex(h, 0) == 19
            && lib.QorZQV_GetMaxPageAnimationIndex(h, 1) == 55,
        "page ends");
    check(lib.QorZQV_AnimationNext(h) && lib.QorZQV_GetCurrentAnimationIndex(h) == 1, "one step");
    check(lib.QorZQV_AnimationCurPageEnd(h) == 1, "skipped to the page gap");
    check(lib.QorZQV_AnimationCurPageEnd(h) == -1, "-1 passed through on the gap");
    int calls = 0;
    while (lib.QorZQV_AnimationNext(h) && calls < 1000) ++calls;
    check(calls + 1 == total - 20, "played to the end: " + calls);
    check(lib.QorZQV_GetErrorCode(h) == 39, "ends with 39");
    check(lib.QorZQV_GetCurrentFrame(h) == 1, "on page 1");
    check(lib.QorZQV_AnimationEnd(h), "end");
    check(lib.QorZQV_AnimationCurPageEnd(h) == 0, "no playback");

    check(lib.QorZQV_SetCurrentFrame(h, 0), "page 0");
    check(lib.QorZQV_PageTurnAnimationStart(h, 0, 0), "turn prepared");
    int frames = 1;
    int before = lib.regionCalls;
    while (lib.QorZQV_PageTurnAnimationDrawNext(h) && frames < 100) ++frames;
    check(frames == 16 && lib.regionCalls - before == 16, "a stepwise turn takes 16 calls");
  }

  void zoom() {
    fresh();
    check(lib.QorZQV_Zoom_GetDestBlockSize(480, 5, 0.1f, 1.5f) == 82, "block size 82");
    check(lib.QorZQV_Zoom_GetDestBlockSize(480, 0, 0.0f, 1.0f) == 0, "zero denominator gives 0");
    check(lib.QorZQV_Zoom_GetRealBlockNum(0) == 7 && lib.QorZQV_Zoom_GetRealBlockNum(9) == 5,
        "line counts");
    check(lib.QorZQV_Zoom_GetRealLineSpaceRatio(2) == 1.5f
            && lib.QorZQV_Zoom_GetRealLineSpaceRatio(7) == 1.5f,
        "spacing");

    ZQV_RECT box = new ZQV_RECT(10, 20, 60, 70), next = new ZQV_RECT();
    check(lib.QorZQV_Zoom_MoveBlank(h, 0, box, next, 4, 0.1f, 0.2f, 1.5f, 0.5f), "blank");
    check(next.nLeft == 38 && next.nTop == 20, "next box written back");

    ZQV_RECT fit = new ZQV_RECT();
    next = new ZQV_RECT();
    check(lib.QorZQV_Zoom_AddObjectArray(h, 0, new ZQV_RECT(20, 40, 80, 100), next, new Object[0],
              0, fit, true, true, true, 0, 0.1f, 0.2f, 1.5f, 0, 0, false),
        "empty array");
    check(next.nLeft == 89 && next.nTop == 40, "next rectangle written back for an empty array");
    check(!lib.QorZQV_Zoom_AddObjectArray(h, 0, new ZQV_RECT(20, 40, 80, 100), next, new Object[1],
              2, fit, true, true, true, 0, 0.1f, 0.2f, 1.5f, 0, 0, false),
        "count above the array refused");

    int pad = open();
    check(stroke(pad, new int[][] {{0, 0}, {50, 25}, {99, 49}}), "pad stroke 1");
    check(stroke(pad, new int[][] {{20, 10}, {40, 30}}), "pad stroke 2");
    next = new ZQV_RECT();
    check(lib.QorZQV_Zoom_AddPageObject(h, 0, new ZQV_RECT(20, 40, 80, 100), next, pad, 0, 0, fit,
              true, true, true, 4, 0.1f, 0.2f, 1.5f, 0, 1, true),
        "pad strokes placed");
    check(next.nTop == 40 && next.nLeft > 20, "next box beside the placed strokes");
    check(objects() == 2, "two strokes placed");
    lib.QorZQV_Close(pad);

    ObjectData pen = new ObjectData();
    pen.m_eType = 1;
    pen.m_TPoint.m_nPointNum = 3;
    pen.m_TPoint.m_pnZQVPointX = new short[] {0, 50, 99};
    pen.m_TPoint.m_pnZQVPointY = new short[] {0, 25, 49};
    pen.m_TPoint.m_pcSimpleFlag = new char[3];
    next = new ZQV_RECT();
    check(lib.QorZQV_Zoom_AddObjectArray(h, 0, new ZQV_RECT(20, 200, 80, 260), next,
              new Object[] {pen}, 1, fit, true, true, false, 0, 0.1f, 0.2f, 1.5f, 0, 1, false),
        "object array placed");
    check(objects() == 3, "three strokes");
  }

  void diagramImage() {
    int[] plain = new int[60 * 40], swapped = new int[60 * 40];
    lib.QorZQV_GetDiagramImageBuffer(
        new ZQV_RECT(10, 10, 70, 50), 0, 0, (byte) 0, 255, 0, 0, (byte) 24, 3, plain);
    lib.QorZQV_GetDiagramImageBuffer(
        new ZQV_RECT(10, 10, 70, 50), 0, 0, (byte) 1, 255, 0, 0, (byte) 24, 3, swapped);
    check(Arrays.equals(plain, swapped), "the same words with either swap flag");
    check(plain[0] == 0xFFFF0000, "red outline");
    int[] small = new int[10];
    lib.QorZQV_GetDiagramImageBuffer(
        new ZQV_RECT(10, 10, 70, 50), 0, 0, (byte) 0, 255, 0, 0, (byte) 24, 3, small);
    check(small[0] == 0, "an out array smaller than the diagram is left alone");
  }

  public static void main(String[] args) throws Exception {
    File tmp = Files.createTempDirectory("zqv-playback").toFile();
    PlaybackTest t = new PlaybackTest(tmp);
    t.background();
    t.audioAndPages();
    t.animation();
    t.zoom();
    t.diagramImage();
    t.lib.QorZQV_Close(t.h);
    String[] left = tmp.list();
    check(left != null && left.length == 0, "temporary files removed: " + Arrays.toString(left));
    for (String name : left != null ? left : new String[0]) new File(tmp, name).delete();
    tmp.delete();
    Checks.finish("playback natives ok");
  }
}
