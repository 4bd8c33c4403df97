package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OBJECT_POINT_INFO;
import com.qzo.dervik.structure.ZQV_RECT;

import java.util.Arrays;

import kq.testing.Checks;

/** Object and selection records across the boundary, through the conversions themselves. */
public final class RecordTest {
  static ObjectData stroke(int[] flags, int simple) {
    ObjectData d = new ObjectData();
    d.m_TPoint.m_nPointNum = flags.length;
    d.m_TPoint.m_nSimpleNum = simple;
    d.m_TPoint.m_pnZQVPointX = new short[flags.length];
    d.m_TPoint.m_pnZQVPointY = new short[flags.length];
    d.m_TPoint.m_pcSimpleFlag = new char[flags.length];
    for (int i = 0; i < flags.length; ++i) {
      d.m_TPoint.m_pnZQVPointX[i] = (short) (10 * i - 5);
      d.m_TPoint.m_pnZQVPointY[i] = (short) (20 + i);
      d.m_TPoint.m_pcSimpleFlag[i] = (char) flags[i];
    }
    return d;
  }

  /** A point-info object whose getters throw. */
  static final class ThrowingPoints extends ZQV_OBJECT_POINT_INFO {
    @Override
    public short getM_pnZQVPointX(int i) {
      throw new IllegalStateException("no points");
    }
  }

  /** An object-data object without the point-info field. */
  static final class NoPoints {
    public int m_eType = 1;
    public int m_cStyle;
    public byte m_cSize;
    public int m_nColorR, m_nColorG, m_nColorB, m_nColor565, m_cAdditionalID, m_bObjectInputFlag;
    public int m_nSpecialCodingBitSize, m_nDrawingMapID;
    public byte m_nIsThisSimplified;
    public ZQV_RECT m_TRect = new ZQV_RECT();
  }

  // A selection held while the message plays: each native checks the references it handed out
  // only after a node or object may have left the list, not by walking the list at every step.
  static void selectionDuringPlayback(ZQVLibs lib) throws java.io.IOException {
    java.io.File tmp = java.nio.file.Files.createTempDirectory("zqv-records").toFile();
    char[] dir = (tmp.getPath() + "/").toCharArray();
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "temp path");
    int h = lib.QorZQV_Open(new com.qzo.dervik.structure.ZQV_OPTION());
    check(lib.QorZQV_TotalNewEncoding(h, 0, new ZQV_RECT(0, 0, 480, 480), new ObjectData()),
        "new message");
    final int diagrams = 12;
    for (int i = 0; i < diagrams; ++i)
      check(lib.QorZQV_SetCurObjectType(h, 0, (byte) 4)
              && lib.QorZQV_EncodeNewDiagram(
                  h, 0, new ZQV_RECT(10 + i, 10 + i, 60 + i, 60 + i), (byte) 0, 1, false),
          "diagram " + i);
    SelectObject top = new SelectObject();
    check(lib.QorZQV_SelectObject(h, 0, 40, 40, top, 0), "topmost object selected");
    check(lib.QorZQV_AnimationStart(h), "playback started");
    long before = ServiceProbe.pruneVisits();
    int steps = 1;
    while (lib.QorZQV_AnimationNext(h)) ++steps;
    long visits = ServiceProbe.pruneVisits() - before;
    check(steps == diagrams * 20, "every step played: " + steps);
    check(visits <= diagrams,
        "list nodes looked at by the prunes during " + steps + " steps: " + visits);
    lib.QorZQV_AnimationEnd(h);
    // Deleting the selected object leaves its reference answering nothing.
    check(lib.QorZQV_DeleteSelectObject(h, 0, top, 0), "selection deleted");
    check(!lib.QorZQV_DeleteSelectObject(h, 0, top, 0), "deleted selection no longer answers");
    lib.QorZQV_Close(h);
    for (String name : tmp.list()) new java.io.File(tmp, name).delete();
    tmp.delete();
  }

  public static void main(String[] args) throws Exception {
    new ZQVLibs().QorZQV_Init();

    // Simplification flags go back for the kept count only.
    int[][] flagCases = {{3, 1, 0, 1}, {2, 1, 0}};
    for (int[] c : flagCases) {
      ObjectData in = stroke(new int[] {1, 0, 1}, c[0]);
      ObjectData out = new ObjectData();
      int[] r = ServiceProbe.objectRoundTrip(in, out, 0);
      char[] want = new char[c.length - 1];
      for (int i = 1; i < c.length; ++i) want[i - 1] = (char) c[i];
      check(r[0] == 1 && r[1] == 1, "stroke read and written, simple " + c[0]);
      check(r[3] == 3 && r[4] == c[0] && r[5] == 1, "record counts " + Arrays.toString(r));
      check(Arrays.equals(out.m_TPoint.m_pcSimpleFlag, want),
          "flags with simple " + c[0] + ": " + Arrays.toString(out.m_TPoint.m_pcSimpleFlag));
      check(Arrays.equals(out.m_TPoint.m_pnZQVPointX, in.m_TPoint.m_pnZQVPointX)
              && Arrays.equals(out.m_TPoint.m_pnZQVPointY, in.m_TPoint.m_pnZQVPointY),
          "coordinates");
      check(out.m_TPoint.m_nPointNum == 3 && out.m_TPoint.m_nSimpleNum == c[0], "counts written");
    }

    // A signed size survives both ways; the other attributes keep their low bits.
    ObjectData sized = stroke(new int[] {1}, 1);
    sized.m_cSize = -1;
    sized.m_nColorR = 0x1FF;
    sized.m_nDrawingMapID = 0x12345;
    ObjectData sizedOut = new ObjectData();
    int[] r = ServiceProbe.objectRoundTrip(sized, sizedOut, 0);
    check(r[0] == 1 && r[2] == -1 && sizedOut.m_cSize == -1,
        "size -1 held and written back: " + r[2]);
    check(sizedOut.m_nColorR == 0xFF && sizedOut.m_nDrawingMapID == 0x2345,
        "low bits of wide fields");

    // No points: the record keeps none and its simplified count stays as it was.
    ObjectData none = new ObjectData();
    none.m_nIsThisSimplified = 1;
    none.m_TPoint.m_nSimpleNum = 2;
    r = ServiceProbe.objectRoundTrip(none, null, 7);
    check(r[0] == 1 && r[3] == 0 && r[4] == 7 && r[5] == 1, "no points: " + Arrays.toString(r));

    // Text records set both strings; other kinds leave the text-info object alone.
    ObjectData text = new ObjectData();
    check(ServiceProbe.setTextObject(text, "h\u00e9llo", "Sans"), "text written");
    check("h\u00e9llo".equals(text.m_TText.m_strText) && text.m_TText.m_nTextLength == 5,
        "text string");
    check("Sans".equals(text.m_TText.m_strFontFaceName) && text.m_TText.m_nFontFaceLength == 4,
        "font string");
    ObjectData stamp = new ObjectData();
    stamp.m_eType = 3;
    stamp.m_TText.m_strText = "keep";
    stamp.m_TText.m_nTextLength = 4;
    ObjectData stampOut = new ObjectData();
    stampOut.m_TText.m_strText = "keep";
    stampOut.m_TText.m_nTextLength = 4;
    r = ServiceProbe.objectRoundTrip(stamp, stampOut, 0);
    check(r[1] == 1 && stampOut.m_eType == 3 && "keep".equals(stampOut.m_TText.m_strText)
            && stampOut.m_TText.m_nTextLength == 4,
        "stamp leaves the text-info object untouched");

    // Counts that do not fit the Java arrays, missing fields and throwing getters are refused.
    ObjectData longer = stroke(new int[] {1, 0, 1}, 3);
    longer.m_TPoint.m_nPointNum = 5;
    check(ServiceProbe.objectRoundTrip(longer, null, 0)[0] == 0,
        "point count beyond the arrays refused");
    ObjectData moreSimple = stroke(new int[] {1, 0, 1}, 9);
    check(ServiceProbe.objectRoundTrip(moreSimple, null, 0)[0] == 0,
        "kept count above the point count refused");
    ObjectData huge = stroke(new int[] {1}, 1);
    huge.m_TPoint.m_nPointNum = 70000;
    check(
        ServiceProbe.objectRoundTrip(huge, null, 0)[0] == 0, "point count beyond 16 bits refused");
    ObjectData throwing = stroke(new int[] {1, 1}, 2);
    throwing.m_TPoint = new ThrowingPoints();
    throwing.m_TPoint.m_nPointNum = 2;
    check(ServiceProbe.objectRoundTrip(throwing, null, 0)[0] == 0, "throwing getter refused");
    check(ServiceProbe.objectRoundTrip(new NoPoints(), null, 0)[0] == 0,
        "missing point-info field refused");
    ObjectData noRect = new ObjectData();
    noRect.m_TRect = null;
    check(ServiceProbe.objectRoundTrip(noRect, null, 0)[0] == 0, "null rectangle refused");
    check(ServiceProbe.objectRoundTrip(new ZQV_RECT(), null, 0)[0] == 0, "wrong class refused");

    // Selections hand over the drawing without the object, and the object's own image only
    // when it has one, packed with byte 0 low.
    SelectObject plain = new SelectObject();
    check(ServiceProbe.setSelection(plain, 4, 3, 0, 0), "selection without own image");
    check(plain.excludedCalls == 1 && plain.userStampCalls == 0, "only the excluded drawing");
    check(plain.excluded.length == 12 && plain.excluded[0] == 0xFF404040, "excluded pixels");
    check(
        plain.m_nExcludedDrawingWidth == 4 && plain.m_nExcludedDrawingBPP == 24, "excluded fields");
    SelectObject withImage = new SelectObject();
    check(ServiceProbe.setSelection(withImage, 2, 2, 3, 1), "selection with own image");
    check(withImage.userStampCalls == 1 && withImage.userStamp.length == 3
            && withImage.m_UserStampWidth == 3,
        "own image handed over");
    check(!ServiceProbe.setSelection(new ObjectData(), 2, 2, 0, 0), "selection fields missing");

    // Paths are narrowed to their low bytes.
    char[] path = "/stamps/\u0141ab/".toCharArray();
    check(path.length == 12, "12-char path");
    ZQVLibs lib = new ZQVLibs();
    check(lib.QorZQV_SetStampTemplatePath(path, 12), "stamp path set");
    byte[] stored = ServiceProbe.stampPath();
    byte[] want = new byte[12];
    for (int i = 0; i < 12; ++i) want[i] = (byte) (path[i] & 0xFF);
    check(Arrays.equals(stored, want), "stamp path bytes " + Arrays.toString(stored));
    check(!lib.QorZQV_SetStampTemplatePath(path, 13), "length beyond the array refused");

    selectionDuringPlayback(lib);

    Checks.finish("record conversions ok");
  }
}
