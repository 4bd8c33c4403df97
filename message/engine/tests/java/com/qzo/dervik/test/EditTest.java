package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OPTION;
import com.qzo.dervik.structure.ZQV_RECT;

import java.io.File;
import java.nio.file.Files;
import java.util.Arrays;

import kq.testing.Checks;

/** Editing a message through the natives of libZqvOmaWVGALibs: objects, selection, undo, state. */
public final class EditTest {
  static final byte PEN = 1, TEXT = 2, STAMP = 3, DIAGRAM = 4;

  final ZQVLibs lib = new ZQVLibs();
  int h;

  EditTest(File tmp) {
    lib.QorZQV_Init();
    char[] dir = (tmp.getPath() + "/").toCharArray();
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "temp path");
  }

  /** A new message of 480 x 480 pixels in place of the last one. */
  void fresh() {
    if (h != 0)
      lib.QorZQV_Close(h);
    h = lib.QorZQV_Open(new ZQV_OPTION());
    ObjectData pen = new ObjectData();
    pen.m_nColorR = 20;
    check(lib.QorZQV_TotalNewEncoding(h, 0, new ZQV_RECT(0, 0, 480, 480), pen), "new message");
  }

  boolean stamp(int l, int t, int r, int b) {
    return lib.QorZQV_SetCurObjectType(h, 0, STAMP)
        && lib.QorZQV_EncodeNewStamp(h, 0, new ZQV_RECT(l, t, r, b), 0, 1, 7, 0, false);
  }

  boolean diagram(int l, int t, int r, int b, int kind) {
    return lib.QorZQV_SetCurObjectType(h, 0, DIAGRAM)
        && lib.QorZQV_EncodeNewDiagram(h, 0, new ZQV_RECT(l, t, r, b), (byte) kind, 0, false);
  }

  /** The rectangle of a text of n characters at size 0, as the application measures it. */
  static ZQV_RECT textRect(int left, int top, int n) {
    int box = ZQVLibs.boxSize(0);
    return new ZQV_RECT(left, top, left + n * box, top + box);
  }

  boolean text(String s, int length) {
    char[] chars = s.toCharArray();
    char[] font = "Sans".toCharArray();
    return lib.QorZQV_SetCurObjectType(h, 0, TEXT)
        && lib.QorZQV_EncodeNewText(
            h, 0, textRect(10, 300, length), (byte) 0, chars, length, font, font.length, 0, false);
  }

  boolean stroke(int[][] points) {
    if (!lib.QorZQV_SetCurObjectType(h, 0, PEN) || !lib.QorZQV_EncodeStrokeStart(h))
      return false;
    for (int[] p : points) {
      if (!lib.QorZQV_EncodePointData(h, 0, (short) p[0], (short) p[1])
          || !lib.QorZQV_DrawLastStrokePoint(h))
        return false;
    }
    return lib.QorZQV_EncodeStrokeEnd(h);
  }

  /** The record of the object at a position from the top (0 = drawn last), or null. */
  ObjectData at(int position) {
    SelectObject sel = new SelectObject();
    if (!lib.QorZQV_SelectObjectID(h, 0, position, sel))
      return null;
    ObjectData d = new ObjectData();
    lib.QorZQV_GetSelectObjectData(sel.m_pSelectObjectData, d);
    return d;
  }

  int error() {
    return lib.QorZQV_GetErrorCode(h);
  }

  void newObjects() {
    fresh();
    check(!diagram(10, 10, 50, 50, 6), "diagram kind 6 refused");
    check(error() == 32, "kind 6 gives 32, got " + error());
    String longText = "x".repeat(129);
    check(!text(longText, 129) && error() == 33, "129 text units refused with 33");
    check(text(longText, 128), "128 text units accepted, error " + error());
    check(!text("abc", 4), "text length beyond its array refused");
    char[] font = new char[40];
    check(!lib.QorZQV_EncodeNewText(
              h, 0, new ZQV_RECT(0, 0, 50, 20), (byte) 0, "a".toCharArray(), 1, font, 33, 0, false)
            && error() == 33,
        "33 font units refused with 33");
    ObjectData t = at(0);
    check(t != null && t.m_eType == 2 && t.m_TText.m_nTextLength == 128
            && "Sans".equals(t.m_TText.m_strFontFaceName),
        "text record " + (t == null ? "none" : t.describe()));
  }

  void selection() {
    fresh();
    check(stamp(20, 20, 80, 80) && stamp(50, 50, 110, 110), "two stamps");
    check(stroke(new int[][] {{150, 150}, {170, 160}, {190, 200}}), "stroke");
    SelectObject sel = new SelectObject();
    check(lib.QorZQV_SelectObject(h, 0, 60, 60, sel, 0), "overlap picked");
    check(sel.m_nSelectObjectID == 1 && sel.excludedCalls == 1 && sel.userStampCalls == 0,
        "the stamp drawn last, position " + sel.m_nSelectObjectID);
    check(sel.m_nExcludedDrawingWidth == 480 && sel.excluded != null
            && sel.excluded.length == 480 * 480,
        "drawing without the stamp");
    ObjectData d = new ObjectData();
    lib.QorZQV_GetSelectObjectData(sel.m_pSelectObjectData, d);
    check(d.m_eType == 3 && d.m_TRect.nLeft == 50 && d.m_cAdditionalID == 7,
        "selected record " + d.describe());

    // The same object again leaves the selection object as it was.
    int calls = sel.excludedCalls;
    sel.m_nSelectObjectID = 77;
    check(lib.QorZQV_SelectObject(h, 0, 60, 60, sel, 3) && sel.m_nSelectObjectID == 77
            && sel.excludedCalls == calls,
        "same hit leaves the selection object unchanged");

    SelectObject s2 = new SelectObject();
    check(lib.QorZQV_SelectObject(h, 0, 170, 170, s2, 0) && s2.m_nSelectObjectID == 0,
        "stroke with type 0");
    SelectObject s3 = new SelectObject();
    check(!lib.QorZQV_SelectObject(h, 0, 170, 170, s3, 1) && s3.m_pSelectObjectNode == 0,
        "never with type 1");
    check(!lib.QorZQV_SelectObject(h, 0, 60, 60, new Object(), 0),
        "selection object without fields refused");

    // Style 0: no own image goes to Java, however the stamp changes.
    SelectObject st = new SelectObject();
    check(lib.QorZQV_SelectObjectID(h, 0, 1, st), "stamp by position");
    // A replacement takes its kind from the current object, as a new object does.
    check(lib.QorZQV_SetCurObjectType(h, 0, STAMP), "stamp tool");
    check(lib.QorZQV_ChangeSelectStamp(h, 0, st, new ZQV_RECT(60, 60, 130, 130), 0, 2, 0, true),
        "stamp changed, error " + error());
    check(st.userStampCalls == 0, "style 0 never calls setM_UserStampMemory");
    ObjectData changed = new ObjectData();
    lib.QorZQV_GetSelectObjectData(st.m_pSelectObjectData, changed);
    check(changed.m_cSize == 2 && changed.m_TRect.nLeft == 60 && changed.m_TRect.nRight == 71
            && changed.m_cAdditionalID == 7,
        "changed stamp " + changed.describe());

    // A user-image stamp hands its own pixels over; moved it keeps them, resized it sends a copy.
    check(lib.QorZQV_EncodeNewStamp(h, 0, new ZQV_RECT(300, 300, 312, 310), 1, 1, 5, 0, false),
        "user-image stamp, error " + error());
    SelectObject us = new SelectObject();
    check(lib.QorZQV_SelectObject(h, 0, 305, 305, us, 3) && us.userStampCalls == 1
            && us.m_UserStampWidth > 0
            && us.userStamp.length == us.m_UserStampWidth * us.m_UserStampHeight,
        "own image with the selection");
    int side = us.m_UserStampWidth;
    check(lib.QorZQV_ChangeSelectStamp(h, 0, us, new ZQV_RECT(320, 320, 332, 330), 1, 1, 0, false)
            && us.userStampCalls == 1,
        "moved: no new image, error " + error());
    check(lib.QorZQV_ChangeSelectStamp(h, 0, us, new ZQV_RECT(320, 320, 332, 330), 1, 2, 0, false)
            && us.userStampCalls == 2 && us.m_UserStampWidth != side
            && us.userStamp.length == us.m_UserStampWidth * us.m_UserStampHeight,
        "resized: a fresh copy of " + us.m_UserStampWidth + ", error " + error());

    // Deleting makes both references stale: changes fail with 31 and reading does nothing.
    SelectObject stale = st.copy();
    check(lib.QorZQV_DeleteSelectObject(h, 0, st, 1), "stamp deleted");
    ObjectData untouched = new ObjectData();
    untouched.m_eType = 9;
    lib.QorZQV_GetSelectObjectData(stale.m_pSelectObjectData, untouched);
    check(untouched.m_eType == 9, "stale reference reads nothing");
    check(lib.QorZQV_SetCurObjectType(h, 0, DIAGRAM), "diagram tool");
    check(
        !lib.QorZQV_ChangeSelectDiagram(h, 0, stale, new ZQV_RECT(0, 0, 10, 10), (byte) 1, 0, false)
            && error() == 31,
        "stale reference gives 31, got " + error());
    SelectObject unknown = new SelectObject();
    unknown.m_pSelectObjectNode = 123456;
    unknown.m_pSelectObjectData = 654321;
    check(!lib.QorZQV_DeleteSelectObject(h, 0, unknown, 0) && error() == 31,
        "unknown reference gives 31");
    lib.QorZQV_GetSelectObjectData(0, untouched);
    lib.QorZQV_GetSelectObjectData(-7, untouched);
    check(untouched.m_eType == 9, "unknown reference reads nothing");
    check(lib.QorZQV_Undo(h), "deletion undone");
    check(!lib.QorZQV_ChangeSelectDiagram(
              h, 0, unknown, new ZQV_RECT(0, 0, 10, 10), (byte) 1, 0, false),
        "unknown reference still refused");
  }

  void changes() {
    fresh();
    check(diagram(100, 100, 200, 200, 2) && stamp(300, 300, 340, 340), "diagram under a stamp");
    SelectObject sel = new SelectObject();
    check(lib.QorZQV_SelectObjectID(h, 0, 1, sel), "diagram selected");
    int oldData = sel.m_pSelectObjectData;
    check(lib.QorZQV_SetCurObjectType(h, 0, DIAGRAM), "diagram tool");
    check(lib.QorZQV_ChangeSelectDiagram(
              h, 0, sel, new ZQV_RECT(120, 110, 220, 230), (byte) 3, 5, true),
        "diagram changed, error " + error());
    check(sel.m_pSelectObjectData != oldData, "new object reference written back");
    ObjectData d = new ObjectData();
    lib.QorZQV_GetSelectObjectData(sel.m_pSelectObjectData, d);
    check(d.m_TRect.nLeft == 120 && d.m_TRect.nTop == 110 && d.m_TRect.nRight == 220
            && d.m_TRect.nBottom == 230 && d.m_cStyle == 3 && d.m_cAniEffect == 5,
        "new rectangle shown: " + d.describe());

    // Undo puts the old diagram back under the stamp.
    check(lib.QorZQV_Undo(h), "change undone");
    ObjectData back = at(1);
    check(back != null && back.m_eType == 4 && back.m_TRect.nLeft == 100 && back.m_cStyle == 2,
        "old diagram back in place: " + (back == null ? "none" : back.describe()));
    check(at(0).m_eType == 3, "stamp still on top");

    // A text change of length 0 changes nothing.
    check(text("hello", 5), "text added");
    SelectObject ts = new SelectObject();
    check(lib.QorZQV_SelectObjectID(h, 0, 0, ts), "text selected");
    int node = ts.m_pSelectObjectNode, data = ts.m_pSelectObjectData;
    boolean redo = lib.QorZQV_IsEnableRedo(h);
    check(!lib.QorZQV_ChangeSelectText(h, 0, ts, new ZQV_RECT(0, 0, 90, 30), 1, "abc".toCharArray(),
              0, "Sans".toCharArray(), 4, 0, true),
        "empty text refused");
    check(ts.m_pSelectObjectNode == node && ts.m_pSelectObjectData == data
            && lib.QorZQV_IsEnableRedo(h) == redo,
        "selection and context unchanged");
    check(!lib.QorZQV_ChangeSelectText(
              h, 0, ts, new ZQV_RECT(0, 0, 90, 30), 1, "abc".toCharArray(), 4, null, 0, 0, true),
        "text length beyond its array refused");
    check(lib.QorZQV_ChangeSelectText(
              h, 0, ts, textRect(10, 320, 3), 0, "bye".toCharArray(), 3, null, 0, 0, true),
        "text changed, error " + error());
    ObjectData t = new ObjectData();
    lib.QorZQV_GetSelectObjectData(ts.m_pSelectObjectData, t);
    check("bye".equals(t.m_TText.m_strText) && t.m_TText.m_nFontFaceLength == 0,
        "changed text " + t.describe());
  }

  void undoRedo() {
    fresh();
    check(diagram(10, 10, 60, 60, 1), "A");
    check(diagram(70, 10, 120, 60, 4), "B");
    check(lib.QorZQV_Undo(h) && lib.QorZQV_IsEnableRedo(h), "B undone");
    check(at(0).m_TRect.nLeft == 10, "A on top after undo");
    check(lib.QorZQV_Redo(h) && at(0).m_TRect.nLeft == 70 && at(0).m_cStyle == 4,
        "B back at the tail");
    check(!lib.QorZQV_IsEnableRedo(h), "nothing left to redo");

    // References end with an undo, a redo, a new message or a load, even where the engine hands
    // the same addresses out again.
    SelectObject b = new SelectObject();
    check(lib.QorZQV_SelectObjectID(h, 0, 0, b), "B selected");
    check(lib.QorZQV_Undo(h) && lib.QorZQV_Redo(h), "B undone and redone");
    check(!lib.QorZQV_DeleteSelectObject(h, 0, b, 0) && error() == 31,
        "reference ends with undo and redo");
    check(lib.QorZQV_SelectObjectID(h, 0, 0, b) && lib.QorZQV_Undo(h), "B selected and undone");
    for (int i = 0; i < 4; ++i)
      check(diagram(10 + 20 * i, 100, 30 + 20 * i, 120, 1), "new object " + i);
    check(
        !lib.QorZQV_DeleteSelectObject(h, 0, b, 0) && error() == 31, "freed object stays unknown");
    ObjectData none = new ObjectData();
    none.m_eType = 9;
    lib.QorZQV_GetSelectObjectData(b.m_pSelectObjectData, none);
    check(none.m_eType == 9, "freed object reads nothing");
    SelectObject top = new SelectObject();
    check(lib.QorZQV_SelectObjectID(h, 0, 0, top), "top selected");
    check(lib.QorZQV_TotalNewEncoding(h, 0, new ZQV_RECT(0, 0, 480, 480), new ObjectData()),
        "new message");
    for (int i = 0; i < 4; ++i)
      check(diagram(10 + 20 * i, 100, 30 + 20 * i, 120, 1), "object " + i);
    check(lib.QorZQV_SetCurObjectType(h, 0, DIAGRAM), "diagram tool");
    check(!lib.QorZQV_ChangeSelectDiagram(h, 0, top, new ZQV_RECT(0, 0, 10, 10), (byte) 1, 0, false)
            && error() == 31,
        "reference ends with a new message");
  }

  void state() {
    check(lib.QorZQV_SetMsgModified(h, 2) && !lib.QorZQV_IsEnableSave(h), "flag 2 cannot be saved");
    check(lib.QorZQV_SetMsgModified(h, 1) && lib.QorZQV_IsEnableSave(h),
        "modified message with objects");
    check(lib.QorZQV_GetFreeSpace(h) > 0 && lib.QorZQV_GetFreeSpace(h) <= 100, "free space");
    check(lib.QorZQV_GetFileNameKey(h) > 0, "file name key");
    ObjectData cur = new ObjectData();
    check(lib.QorZQV_SetCurObjectColor(h, 0, 0x1AB, 2, 3)
            && lib.QorZQV_SetCurObjectSize(h, 0, (byte) 3),
        "template set");
    lib.QorZQV_GetCurObjectData(h, cur);
    check(cur.m_nColorR == 0xAB && lib.QorZQV_GetCurObjectColorR(h) == 0xAB && cur.m_cSize == 3
            && lib.QorZQV_GetCurObjectSize(h) == 3,
        "template read back " + cur.describe());

    check(lib.QorZQV_SetCurObjectType(h, 0, PEN) && lib.QorZQV_SetCurObjectStyle(h, 0, (byte) 1)
            && lib.QorZQV_GetCurObjectStyle(h) == 1,
        "pen style");
    check(lib.QorZQV_GetCurObjectType(h) == PEN && lib.QorZQV_GetCurObjectColorG(h) == 2
            && lib.QorZQV_GetCurObjectColorB(h) == 3,
        "template getters");
    int regions = lib.regionCalls;
    check(lib.QorZQV_UpdateDrawing(h, 0, new ZQV_RECT(10, 10, 50, 40))
            && lib.regionCalls == regions + 1,
        "region pushed to Java");
    check(lib.QorZQV_DrawLastObjectOnScreen(h), "last object shown");
    // A stroke left open is closed by the next call that needs it closed.
    check(lib.QorZQV_EncodeStrokeStart(h)
            && lib.QorZQV_EncodePointData(h, 0, (short) 300, (short) 300)
            && lib.QorZQV_EncodePointData(h, 0, (short) 320, (short) 310)
            && lib.QorZQV_CloseStrokeEnd(h),
        "open stroke closed, error " + error());
    check(at(0).m_eType == PEN && at(0).m_TPoint.m_nPointNum == 2, "closed stroke kept");
    check(lib.QorZQV_ClearEncoding(h) && at(0) == null && !lib.QorZQV_IsEnableUndo(h),
        "message cleared");

    int empty = lib.QorZQV_Open(new ZQV_OPTION());
    check(lib.QorZQV_TotalNewEncoding(empty, 0, new ZQV_RECT(0, 0, 480, 480), new ObjectData()),
        "empty message");
    check(
        lib.QorZQV_SetMsgModified(empty, 1) && !lib.QorZQV_IsEnableSave(empty), "nothing to save");
    check(!lib.QorZQV_StartEncoding(empty, new ZQV_RECT(0, 0, 480, 480), new Object()),
        "template without fields refused");
    lib.QorZQV_Close(empty);

    FileInfo typeOne = new FileInfo(1, "message.jpg");
    check(lib.QorZQV_IsZQVJPEGFile(0, new Object[] {typeOne}) == 3, "export type 1 gives 3");
    check(typeOne.m_eExportType == 1 && "message.jpg".equals(typeOne.m_strFileName),
        "element unchanged");
    check(lib.QorZQV_IsZQVJPEGFile(0, new Object[] {new FileInfo(0, null)}) == 26,
        "null name gives 26");
    check(lib.QorZQV_IsZQVClipFile(0, new Object[] {new Object()}) == 26,
        "element without methods gives 26");
  }

  public static void main(String[] args) throws Exception {
    // The engine's temporary files go to a folder deeper than any fixed path buffer of old.
    File base = Files.createTempDirectory("zqv-edit").toFile();
    File tmp = base;
    while (tmp.getPath().length() < 700)
      tmp = new File(tmp,
          "deep-"
              + "x".repeat(60));
    check(tmp.mkdirs(), "deep temporary folder made");
    EditTest t = new EditTest(tmp);
    t.newObjects();
    t.selection();
    t.changes();
    t.undoRedo();
    t.state();
    t.lib.QorZQV_Close(t.h);
    String[] left = tmp.list();
    check(left != null && left.length == 0, "temporary files removed: " + Arrays.toString(left));
    for (File f = tmp; f != null && !f.equals(base.getParentFile()); f = f.getParentFile()) {
      f.delete();
    }
    Checks.finish("editing natives ok");
  }
}
