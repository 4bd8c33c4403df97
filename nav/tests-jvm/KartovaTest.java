import static kq.testing.Checks.check;

import com.quillfen.jvq.*;

import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import kq.testing.Checks;

/** Drives the engine natives of libKartova46 from a JVM on roots written by the fixture helper. */
public class KartovaTest {
  static String text(byte[] b) {
    int n = 0;
    while (n < b.length && b[n] != 0) n++;
    return new String(b, 0, n, StandardCharsets.ISO_8859_1);
  }

  /** Runs the helper with its arguments; returns the map, POI and user roots it wrote. */
  static String[] writeRoots(String helper, String... args) throws Exception {
    List<String> cmd = new ArrayList<>();
    cmd.add(helper);
    for (String a : args) cmd.add(a);
    Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
    List<String> lines = new ArrayList<>();
    try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream()))) {
      for (String line; (line = r.readLine()) != null;) lines.add(line);
    }
    if (p.waitFor() != 0 || lines.size() != 3)
      throw new IllegalStateException("fixture: " + lines);
    return lines.toArray(new String[0]);
  }

  private static void removeTree(Path dir) throws Exception {
    try (Stream<Path> s = Files.walk(dir)) {
      s.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
    }
  }

  private static MAPPOINT[] points(int... xy) {
    MAPPOINT[] p = new MAPPOINT[xy.length / 2];
    for (int i = 0; i < p.length; i++) p[i] = new MAPPOINT(xy[2 * i], xy[2 * i + 1]);
    return p;
  }

  private static MAPPOINT[] fresh(int n, int x, int y) {
    MAPPOINT[] p = new MAPPOINT[n];
    for (int i = 0; i < n; i++) p[i] = new MAPPOINT(x, y);
    return p;
  }

  /** Traffic natives on the sample traffic city around the view centre, and the picture natives. */
  private static void trafficAndPictures() {
    check(Kartova.JVQ_SetParam(8, 8) == 1, "scale level 8 for the traffic meshes");
    Kartova.JVQ_MoveMap(1, 116319100, 39952600);
    wrapperTMCCITYINFO ch = new wrapperTMCCITYINFO();
    check(Kartova.JVQ_TmcCityInfo(ch) == 1 && ch.cityinfo != null && ch.cityinfo.length == 1,
        "one traffic city");
    TMCCITYINFO c = ch.cityinfo[0];
    check(text(c.CityEName).equals("Sample") && text(c.CityPath).equals("city")
            && c.RCityRect.x1 == 1 && c.RCityRect.y2 == 4 && c.CityPath.length == 16,
        "city record: " + text(c.CityEName));
    check(Kartova.JVQ_TmcSelectCityDir(0) == 1, "select the city");
    wrapperTRAFFICINFO before = new wrapperTRAFFICINFO();
    // Roads in state 1 lie in the view: a 0 here shows the engine was not asked.
    check(Kartova.JVQ_GetTrafficInfo(before) == 0 && before.traffic == null,
        "no traffic before any events");

    EventContentEx jam = new EventContentEx();
    jam.iEventID = 122;
    jam.iLocationID = 10;
    jam.iDirection = 0;
    jam.iDistance = 1;
    check(Kartova.JVQ_SetTrafficEvent(null, 3) == 0
            && Kartova.JVQ_SetTrafficEvent(new EventContentEx[0], 0) == 0,
        "no events: 0");
    check(Kartova.JVQ_GetTrafficInfo(before) == 0, "a failed hand-in sets no flag");
    check(Kartova.JVQ_SetTrafficEvent(new EventContentEx[] {jam}, 40) == 1,
        "a count beyond the array converts the array");
    wrapperTRAFFICINFO th = new wrapperTRAFFICINFO();
    int n = Kartova.JVQ_GetTrafficInfo(th);
    boolean jammed = false, whole = n > 0 && th.traffic != null && th.traffic.length == n;
    for (int i = 0; whole && i < n; i++) {
      TRAFFICINFO t = th.traffic[i];
      whole = t.pPntArray != null && t.pPntArray.length == t.nPntCount && t.nPntCount >= 2
          && t.cRoadType == 0 && t.pEventInfo != null && t.pEventInfo.szTime.length == 6;
      jammed |= t.cEventCode == 3;
    }
    check(whole && jammed, "traffic roads of the view with their points, one jammed: " + n);

    wrapperTRAFFICINFO kept = new wrapperTRAFFICINFO();
    check(Kartova.JVQ_TmcSelectCityDir(0) == 1 && Kartova.JVQ_GetTrafficInfo(kept) > 0,
        "selection by index keeps the flag");
    wrapperTRAFFICINFO cleared = new wrapperTRAFFICINFO();
    check(Kartova.JVQ_TmcSelectCityDirEx(399) == 1 && Kartova.JVQ_GetTrafficInfo(cleared) == 0
            && cleared.traffic == null,
        "selection by code clears the flag");
    check(Kartova.JVQ_TrafficFinal() == 1 && Kartova.JVQ_TmcSelectCityDir(1) == 0,
        "traffic final; no second city");

    wrapperByteBuffer bytes = new wrapperByteBuffer();
    check(Kartova.JVQ_MarkBmp((short) 1, bytes) == 1 && bytes.buffer != null
            && bytes.buffer.length == 54 + 2 * 12 && bytes.buffer[0] == 'B',
        "mark file bytes");
    wrapperIntegerBuffer px = new wrapperIntegerBuffer();
    int[] dims = {-1, -1};
    check(Kartova.JVQ_MarkBmp((short) 1, px, dims, 0x123456) == 1 && dims[0] == 3 && dims[1] == 2
            && px.buffer.length == 6,
        "mark pixels: " + dims[0] + " x " + dims[1]);
    check(px.buffer[0] == 0 && px.buffer[1] == 0xFFFF0000 && px.buffer[2] == 0
            && px.buffer[5] == 0xFF123456,
        "key colour 0x99FFBB transparent, others opaque");
    wrapperIntegerBuffer other = new wrapperIntegerBuffer();
    check(Kartova.JVQ_MarkBmp((short) 1, other, new int[2], 1) == 1
            && java.util.Arrays.equals(other.buffer, px.buffer),
        "the last argument is not read");
    wrapperIntegerBuffer keep = new wrapperIntegerBuffer();
    keep.buffer = new int[] {5};
    int[] kd = {9, 9};
    check(Kartova.JVQ_MarkBmp((short) 2, keep, kd, 0) == 123456 && keep.buffer.length == 1
            && keep.buffer[0] == 5 && kd[0] == 9 && kd[1] == 9,
        "a mark that does not decode: 123456, nothing written");
    check(Kartova.JVQ_MarkBmp((short) 3, keep, kd, 0) == 0
            && Kartova.JVQ_MarkBmp((short) 3, bytes) == 0,
        "no mark 3");

    wrapperByteBuffer cb = new wrapperByteBuffer();
    check(Kartova.JVQ_CrossBmp(1, cb) == 1 && cb.buffer.length == 54 + 8 + 8,
        "junction picture bytes");
    wrapperIntegerBuffer cp = new wrapperIntegerBuffer();
    int[] cd = new int[2];
    check(Kartova.JVQ_CrossBmp(1, cp, cd, 0x405060) == 1 && cd[0] == 2 && cd[1] == 2
            && cp.buffer[0] == 0xFF102030 && cp.buffer[1] == 0,
        "junction picture pixels with the caller's key");
    check(Kartova.JVQ_CrossBmp(2, keep, kd, 0) == 1234 && keep.buffer[0] == 5 && kd[0] == 9,
        "a junction picture that does not decode: 1234, nothing written");
  }

  /** Coordinate natives against the main view of a 320 x 240 screen. */
  private static void coordinates() {
    check(Kartova.JVQ_SetParam(0, 240 << 16 | 320) == 1, "screen 320 x 240");
    check(Kartova.JVQ_SetParam(10, 120 << 16 | 160) == 1
            && Kartova.JVQ_GetParam(10) == (120 << 16 | 160),
        "screen centre");
    int[] x = {160}, y = {120}, lon = {7}, lat = {7};
    Kartova.JVQ_ConvertCoord(0, x, y, lon, lat);
    int cLon = lon[0], cLat = lat[0];
    check(Math.abs(cLon - 116319100) < 100 && Math.abs(cLat - 39952600) < 100,
        "screen centre is the default view centre: " + cLon + ", " + cLat);
    check(x[0] == 160 && y[0] == 120, "screen point kept in the world direction");
    x[0] = -1;
    y[0] = -1;
    Kartova.JVQ_ConvertCoord(1, x, y, lon, lat);
    check(Math.abs(x[0] - 160) <= 1 && Math.abs(y[0] - 120) <= 1,
        "view centre back to the screen: " + x[0] + ", " + y[0]);
    check(lon[0] == cLon && lat[0] == cLat, "world point kept in the screen direction");
    lon[0] = 80000000;
    Kartova.JVQ_ConvertCoord(1, x, y, lon, lat);
    check(x[0] == -20 && y[0] == -20, "world point off the view");
    x[0] = 400;
    y[0] = 10;
    Kartova.JVQ_ConvertCoord(0, x, y, lon, lat);
    check(lon[0] == -1 && lat[0] == -1, "screen point off the screen");
    int[] none = {};
    Kartova.JVQ_ConvertCoord(0, none, null, lon, lat);
    check(none.length == 0, "empty and null out-arrays are left alone");

    int[] a = {116 * 3600 * 1024}, b = {40 * 3600 * 1024}, gLon = {0}, gLat = {0};
    Kartova.JVQ_WGSToGD(0, a, b, gLon, gLat);
    check(gLon[0] == 116000000 && gLat[0] == 40000000,
        "arc-seconds to degrees: " + gLon[0] + ", " + gLat[0]);
    a[0] = b[0] = 0;
    gLon[0] = 120500000;
    Kartova.JVQ_WGSToGD(1, a, b, gLon, gLat);
    check(a[0] == 444211200 && b[0] == 40 * 3600 * 1024 && gLon[0] == 120500000,
        "degrees to arc-seconds: " + a[0]);

    check(Kartova.JVQ_CalcDistance(116000000, 40000000, 116000000, 40001000) == 111,
        "a thousandth of a degree north");

    MAPPOINT[] square =
        points(116000000, 40000000, 116000000, 40001000, 116001000, 40001000, 116001000, 40000000);
    check(Kartova.JVQ_GetMultiPtSQ(square, 4) == 9471,
        "area of the square: " + Kartova.JVQ_GetMultiPtSQ(square, 4));
    check(Kartova.JVQ_GetMultiPtSQ(square, 40) == 9471, "count beyond the array takes the array");
    MAPPOINT[] reversed = {square[3], square[2], square[1], square[0]};
    check(Kartova.JVQ_GetMultiPtSQ(reversed, 4) == 0, "other orientation");
    check(Kartova.JVQ_GetMultiPtSQ(square, 2) == 0 && Kartova.JVQ_GetMultiPtSQ(square, -3) == 0,
        "fewer than 3 points");
    check(Kartova.JVQ_GetMultiPtSQ(new MAPPOINT[] {square[0], null, square[2]}, 3) == 0,
        "null element converts nothing");

    // A line across the view through its centre: one part, cut at the screen edges.
    MAPPOINT[] line = points(cLon - 1000000, cLat, cLon + 1000000, cLat);
    MAPRECT bounds = new MAPRECT(cLon - 1000000, cLat, cLon + 1000000, cLat);
    MAPPOINT[] out = fresh(4, 99, 99);
    int[] n = {-5};
    int parts = Kartova.JVQ_LineToLine(line, 2, out, n, bounds);
    check(parts == 1 && n[0] == 2,
        "line across the view: " + parts + " part(s), " + n[0] + " points");
    check(Math.min(out[0].x, out[1].x) <= 0 && Math.max(out[0].x, out[1].x) >= 319,
        "cut at the screen edges: " + out[0].x + ".." + out[1].x);
    check(Math.abs(out[0].y - 120) <= 1 && out[2].x == 99, "on the centre row, nothing beyond");
    // A zigzag that leaves and re-enters the view: two parts, written one after the other.
    MAPPOINT[] zig = points(cLon - 1000000, cLat, cLon, cLat, cLon, cLat + 5000000, cLon + 100,
        cLat + 5000000, cLon + 100, cLat);
    MAPRECT zigBounds = new MAPRECT(cLon - 1000000, cLat + 5000000, cLon + 100, cLat);
    out = fresh(8, 99, 99);
    parts = Kartova.JVQ_LineToLine(zig, 5, out, n, zigBounds);
    check(parts == 2 && n[0] >= 4 && n[0] <= 8, "zigzag: " + parts + " parts, " + n[0] + " points");
    MAPPOINT[] small = fresh(1, 99, 99);
    parts = Kartova.JVQ_LineToLine(zig, 5, small, n, zigBounds);
    check(parts == 2 && n[0] == 1, "points cut at the length of out");
    // Bounds beside the view: 0, outCount 0 and out untouched.
    out = fresh(2, 99, 99);
    MAPRECT away = new MAPRECT(80000000, 20000000, 80001000, 19999000);
    check(
        Kartova.JVQ_LineToLine(points(80000000, 20000000, 80001000, 19999000), 2, out, n, away) == 0
            && n[0] == 0 && out[0].x == 99,
        "line beside the view");
    n[0] = 7;
    check(Kartova.JVQ_LineToLine(line, 2, out, n, null) == 0 && n[0] == 7,
        "no rectangle: nothing done");
    check(Kartova.JVQ_LineToLine(line, 2, out, new int[0], bounds) == 1, "empty outCount array");

    Kartova.JVQ_ConvertCoord2(1, 2);
    Kartova.JVQ_GetMatrixInfo(null);
    Kartova.UI_SetScreenSize(800, 480);
    check(Kartova.JVQ_TransfTo3dWor(1, 2) == 0 && Kartova.JVQ_GetParam(0) == (240 << 16 | 320),
        "stub natives do nothing");
  }

  /** Record builders on generated native records, through the test-only probe library. */
  private static void builders() {
    check(KartovaProbe.emptyListLooksNothingUp(), "count 0 and below: null, nothing looked up");

    LINEOBJECT[] empty = KartovaProbe.lines(1, 0);
    check(empty != null && empty.length == 1 && empty[0].nCount == 0 && empty[0].pPntArray != null
            && empty[0].pPntArray.length == 0,
        "a line of 0 points gets an empty point array");
    LINEOBJECT[] many = KartovaProbe.lines(10000, 3);
    boolean same = many != null && many.length == 10000;
    for (int i = 0; same && i < many.length; i++) {
      LINEOBJECT l = many[i];
      same = l.cType == (byte) (i % 100) && l.cTypeDt == (byte) (0x80 | (i % 8)) && l.nCount == 3
          && l.pPntArray.length == 3 && l.pPntArray[2].x == i && l.pPntArray[2].y == 2;
    }
    check(same, "10,000 lines convert record by record");

    byte[] name = "Xi Dan".getBytes(StandardCharsets.ISO_8859_1);
    POINTOBJECT[] pts = KartovaProbe.points(name);
    check(pts != null && pts.length == 2 && pts[1].cType == -2 && pts[1].nImageID == 301
            && pts[0].wFlag == -1 && pts[0].ptPnt.x == 10 && pts[1].ptName.y == 41
            && text(pts[0].szName).equals("Xi Dan") && pts[0].szName.length == 100,
        "point objects");
    Object[] areas = KartovaProbe.areasAndArrows(false);
    check(areas instanceof AREAOBJECT[] && areas.length == 2 && ((AREAOBJECT) areas[0]).cType == 7
            && ((AREAOBJECT) areas[0]).pPntArray.length == 4
            && ((AREAOBJECT) areas[0]).pPntArray[2].y == 5
            && ((AREAOBJECT) areas[1]).pPntArray.length == 0,
        "area objects");
    MAPVIEWOBJECT[] views = KartovaProbe.mapView(0);
    MAPVIEWOBJECT mv = views == null || views.length != 1 ? null : views[0];
    check(mv != null && mv.lScaleLevel == 9 && mv.lScaleValue == 100 && mv.nMapAngle == 30
            && mv.nMapMode == 1 && mv.pPoint.length == 2 && text(mv.pPoint[1].szName).equals("2")
            && mv.pLine.length == 1 && mv.pLine[0].pPntArray.length == 3 && mv.pArea.length == 1
            && mv.lTrackNum == 0 && mv.pTrack == null && mv.lArrowNum == 0 && mv.pArrow == null,
        "view picture lists; no tracks or arrows leave them as made");
    check(mv != null && mv.Path.lPointNum == 1 && mv.Path.pPoint.length == 1
            && mv.Path.lLineNum == 0 && mv.Path.pLine == null && mv.Path.Arrow.lAngle == 45
            && mv.Path.Arrow.ptArrow.y == 12 && mv.Path.ArrowTail.cType == 3
            && mv.Path.ArrowTail.pPntArray == null && mv.Path.lLineArrowNum == 2
            && mv.Path.pLineArrow.length == 2 && mv.Path.pLineArrow[1].lAngle == 180,
        "path of the view picture");
    check(mv != null && mv.Car.nScrX == -20 && mv.Car.lLat == 40000000 && mv.Car.lCarID == 3,
        "car of the view picture");
    MAPVIEWOBJECT[] tracked = KartovaProbe.mapView(1);
    check(tracked != null && tracked[0].pTrack != null && tracked[0].pTrack.length == 1
            && tracked[0].pTrack[0].pPntArray.length == 2,
        "a track list when there is one");

    ROADNODE[] nodes = KartovaProbe.roadNodes();
    check(nodes != null && nodes.length == 2 && nodes[0].szLane == null
            && nodes[0].szCurName.length == 3 && text(nodes[0].szCurName).equals("abc")
            && nodes[0].szNextName.length == 0 && nodes[0].lMeshNo == 5
            && nodes[0].nMeshRoadID == -2 && nodes[0].cSoundType == 44 && nodes[1].szCurName == null
            && text(nodes[1].szTargName).equals("Ring Road") && nodes[1].lLat == 39000000,
        "maneuver records and their texts");
    ROADNODE back = new ROADNODE();
    back.lMeshNo = 31;
    back.szCurName = "Xi Dan".getBytes(StandardCharsets.ISO_8859_1);
    back.szNextName = new byte[0];
    int[] lens = KartovaProbe.roadNodeToNative(back);
    check(lens != null && lens[0] == -1 && lens[1] == 6 && lens[2] == 0 && lens[3] == -1
            && lens[4] == 31,
        "maneuver to the native record: texts copied with a terminator, null ones left");
    Object[] arrows = KartovaProbe.areasAndArrows(true);
    check(arrows instanceof ARROWOBJECT[] && arrows.length == 3
            && ((ARROWOBJECT) arrows[2]).lAngle == 359 && ((ARROWOBJECT) arrows[1]).ptArrow.x == 3,
        "arrow objects");

    // Engine to Java: the Java arrays decide how much of the 100-byte name crosses.
    AVOIDINFO a = new AVOIDINFO();
    a.szRoadName = new byte[5];
    AVOIDINFO[] list = KartovaProbe.avoidToJava(a);
    check(new String(a.szRoadName, StandardCharsets.ISO_8859_1).equals("01234"),
        "a 5-byte array takes 5 bytes");
    check(a.lLon == 116000000 && a.lAvdType == 7 && a.lStime.day == 17
            && a.lEtime.second == (byte) 200,
        "avoid record to Java");
    check(list != null && list.length == 1 && list[0].szRoadName.length == 100
            && list[0].szRoadName[99] == '9' && list[0].lEtime.minute == 59,
        "avoid list");
    AVOIDINFO wide = new AVOIDINFO();
    wide.szRoadName = new byte[120];
    java.util.Arrays.fill(wide.szRoadName, (byte) 'z');
    KartovaProbe.avoidToJava(wide);
    check(wide.szRoadName[99] == '9' && wide.szRoadName[100] == 'z',
        "a longer array takes no more than 100 bytes");
    AVOIDINFO holes = new AVOIDINFO();
    holes.lStime = null;
    holes.szRoadName = null;
    KartovaProbe.avoidToJava(holes);
    check(holes.lRoadID == 2 && holes.lEtime.year == 26, "null members are skipped");

    // Java to engine: at most 100 bytes, the last one copied becomes the terminator.
    int[] out = new int[7 + 12 + 100];
    AVOIDINFO j = new AVOIDINFO();
    j.lMeshNo = 11;
    j.lAvdType = 3;
    j.lStime.year = 26;
    j.lEtime.second = (byte) 250;
    java.util.Arrays.fill(j.szRoadName, (byte) 'A');
    KartovaProbe.avoidToNative(j, out);
    check(out[0] == 11 && out[6] == 3 && out[7] == 26 && out[18] == 250,
        "avoid record to the engine");
    check(out[19 + 98] == 'A' && out[19 + 99] == 0, "a 100-byte name keeps 99 bytes and a 0");
    j.szRoadName = "0123456789".getBytes(StandardCharsets.ISO_8859_1);
    KartovaProbe.avoidToNative(j, out);
    check(out[19] == '0' && out[19 + 8] == '8' && out[19 + 9] == 0 && out[19 + 10] == 'x',
        "a 10-byte name copies 10 bytes and zeroes the tenth");
    j.szRoadName = new byte[0];
    j.lStime = null;
    KartovaProbe.avoidToNative(j, out);
    check(out[19] == 0 && out[19 + 1] == 'x' && out[7] == 99,
        "empty name zeroes byte 0; a null time is skipped");

    CARINFO car = new CARINFO();
    KartovaProbe.car(car);
    check(car.nScrX == -20 && car.nScrY == 300 && car.lLon == 116000001 && car.lAngle == 270
            && car.lCarID == 5,
        "car record");
  }

  private static boolean sameRoads(ROADINFO[] roads, int[] f, byte[] names) {
    for (int i = 0; i < roads.length; i++) {
      ROADINFO r = roads[i];
      int[] v = {r.lMeshNo, r.lRoadID, r.lChinaID, r.lRoadType, r.lLon, r.lLat, r.bVtct, r.nPtNo,
          r.pStart.x, r.pStart.y, r.pVtct.x, r.pVtct.y, r.lDistance, r.lDistFromSt};
      for (int k = 0; k < 14; k++)
        if (v[k] != f[i * 14 + k])
          return false;
      if (!java.util.Arrays.equals(
              r.szRoadName, java.util.Arrays.copyOfRange(names, i * 100, i * 100 + 100)))
        return false;
    }
    return true;
  }

  /** Natives of the map view on the sample map, a 320 x 240 screen at scale level 8. */
  private static void mapView() {
    check(Kartova.JVQ_SetParam(8, 8) == 1 && Kartova.JVQ_GetParam(8) == 8, "scale level 8");
    Kartova.JVQ_MoveMap(1, 116319100, 39952600);
    wrapperLINEOBJECT lh = new wrapperLINEOBJECT();
    int nl = Kartova.JVQ_GetLineObject(lh);
    check(nl > 0 && lh.lobj != null && lh.lobj.length == nl, "lines of the view: " + nl);
    boolean whole = lh.lobj != null;
    for (int i = 0; whole && i < lh.lobj.length; i++) {
      whole = lh.lobj[i].nCount >= 2 && lh.lobj[i].pPntArray.length == lh.lobj[i].nCount;
    }
    check(whole, "every line has its points");
    check(Kartova.add(0, 0) == 0 && Kartova.add(1, 0) == 0,
        "probe slots after JVQ_GetLineObject are 0");
    wrapperAREAOBJECT ah = new wrapperAREAOBJECT();
    int na = Kartova.JVQ_GetAreaObject(ah);
    check(na > 0 && ah.aobjs.length == na && ah.aobjs[0].pPntArray.length == ah.aobjs[0].nCount,
        "areas of the view: " + na);
    wrapperPOINTOBJECT ph = new wrapperPOINTOBJECT();
    int np = Kartova.JVQ_GetPointObject(ph);
    check(np >= 0 && (np == 0 ? ph.ptobj == null : ph.ptobj.length == np),
        "point labels of the view: " + np);
    check(Kartova.JVQ_GetLineObject(null) == 0 && Kartova.JVQ_GetAreaObject(null) == 0
            && Kartova.JVQ_GetPointObject(null) == 0,
        "null holders: 0");
    check(Kartova.JVQ_FreeAllMapObjects() == 1, "free all map objects");

    // A point on a road of the view, from its screen line.
    LINEOBJECT road = null;
    for (LINEOBJECT l : lh.lobj) {
      MAPPOINT p0 = l.pPntArray[0], p1 = l.pPntArray[1];
      int mx = (p0.x + p1.x) / 2, my = (p0.y + p1.y) / 2;
      if (mx > 20 && mx < 300 && my > 20 && my < 220) {
        road = l;
        break;
      }
    }
    check(road != null, "a road line inside the screen");
    if (road == null)
      return;
    int[] sx = {(road.pPntArray[0].x + road.pPntArray[1].x) / 2},
          sy = {(road.pPntArray[0].y + road.pPntArray[1].y) / 2};
    int[] lon = {0}, lat = {0};
    Kartova.JVQ_ConvertCoord(0, sx, sy, lon, lat);

    wrapperROADINFO rh = new wrapperROADINFO();
    int nb = Kartova.JVQ_GetBindRoad(rh, lon[0], lat[0], 0);
    int[] fields = new int[4 * 14];
    byte[] names = new byte[400];
    int ne = KartovaProbe.bindRoad(lon[0], lat[0], 0, fields, names);
    check(nb > 0 && nb == ne && rh.roadinfo.length == nb && sameRoads(rh.roadinfo, fields, names),
        "bound roads equal the engine's records: " + nb);
    wrapperROADINFO untouched = new wrapperROADINFO();
    check(Kartova.JVQ_GetBindRoad(untouched, lon[0], lat[0], 2) == 0 && untouched.roadinfo == null,
        "shortRadius 2 refused");
    check(Kartova.JVQ_GetBindRoad(null, lon[0], lat[0], 1) == 0, "null holder");
    if (nb < 1)
      return;
    MAPPOINT on = rh.roadinfo[0].pVtct;

    // The view moved onto the road: map info, car, road name.
    Kartova.JVQ_MoveMap(1, on.x, on.y);
    MAPINFO mi = new MAPINFO();
    Kartova.JVQ_GetMapInfo(mi);
    check(
        mi.lLon == on.x && mi.lLat == on.y && mi.nScrX == 160 && mi.nScrY == 120 && mi.lAngle == 0,
        "map info after the move");
    check(Kartova.JVQ_SetParam(3, 1) == 1 && Kartova.JVQ_SetParam(4, 70000) == 1,
        "view mode 1, angle");
    Kartova.JVQ_GetMapInfo(mi);
    check(mi.lAngle == (short) Kartova.JVQ_GetParam(4) && mi.lAngle == (short) 69640,
        "map angle as the low 16 bits: " + mi.lAngle + " of " + Kartova.JVQ_GetParam(4));
    Kartova.JVQ_SetParam(4, 0);
    Kartova.JVQ_SetParam(3, 0);
    Kartova.JVQ_GetMapInfo(null);

    byte[] name = new byte[80];
    java.util.Arrays.fill(name, (byte) 0x7f);
    int rn = Kartova.JVQ_GetCurRoadName(name, 80);
    int len = text(name).length();
    boolean zeros = true;
    for (int i = len; i < 80; i++) zeros &= name[i] == 0;
    check(rn == 1 && zeros, "road name, zeros after it: " + rn + " '" + text(name) + "'");
    check(KartovaProbe.roadNameExSame(1) && KartovaProbe.roadNameExSame(0),
        "JVQ_GetCurRoadName equals the Ex form with -1");
    byte[] part = new byte[80];
    java.util.Arrays.fill(part, (byte) 0x7f);
    check(Kartova.JVQ_GetCurRoadName(part, 10) == rn && part[9] == name[9] && part[10] == 0x7f,
        "size bytes, no more");
    byte[] small = {9, 9, 9};
    check(Kartova.JVQ_GetCurRoadName(small, 80) == rn && small[0] == name[0] && small[2] == name[2],
        "short array: its length");
    byte[] keep = {9, 9, 9};
    Kartova.JVQ_GetCurRoadName(keep, -4);
    check(keep[0] == 9 && Kartova.JVQ_GetCurRoadName(null, 80) == 0,
        "negative size copies nothing; null array: 0");
    check(Kartova.JVQ_SetParam(8, 3) == 1, "scale level 3");
    byte[] none = {9, 9};
    check(Kartova.JVQ_GetCurRoadName(none, 2) == 0 && none[0] == 9,
        "result 0 leaves the name untouched");
    Kartova.JVQ_SetParam(8, 8);

    // Nearby information and area code at the road.
    MAPSEARCH ms = new MAPSEARCH();
    int nr = Kartova.JVQ_GetNearByInfo(on.x, on.y, 0, ms);
    check(
        nr == 1 && ms.sNearLine.cType != 0, "nearest road: " + nr + " kind " + ms.sNearLine.cType);
    ms.sNearPoint = null;
    ms.sNearLine = null;
    Kartova.JVQ_GetNearByInfo(on.x, on.y, 2, ms);
    check(Kartova.JVQ_GetNearByInfo(on.x, on.y, 2, null) == 0,
        "null record: 0; null members skipped");
    int code = Kartova.JVQ_GetAdmincode(on.x, on.y);
    check(code >= 0, "area code " + code);

    // Avoided-road picks.
    AVOIDINFO av = new AVOIDINFO();
    wrapperLINEOBJECT al = new wrapperLINEOBJECT();
    int ra = Kartova.JVQ_GetAvoidRoadInfo(av, al, on.x, on.y);
    check(ra == 1 && av.lMeshNo != 0 && al.lobj != null && al.lobj.length > 0,
        "road picked at the point: " + ra);
    check(av.lChinaRoadID >= 2000,
        "the picked road is a link of the route network: " + av.lChinaRoadID);
    check(Kartova.JVQ_CheckAvoidRoad(av.lChinaRoadID) == 0, "a picked road is not avoided yet");
    check(Kartova.JVQ_GetAvoidRoadInfo(null, al, on.x, on.y) == 0
            && Kartova.JVQ_GetAvoidRoadInfo(av, null, on.x, on.y) == 0,
        "null record or holder: 0");
    wrapperAVOIDINFO bh = new wrapperAVOIDINFO();
    wrapperLINEOBJECT bl = new wrapperLINEOBJECT();
    int rb = Kartova.JVQ_GetAvoidBlockInfo(bh, bl, new MAPRECT(140, 100, 180, 140));
    check(rb == 1 && bh.avoidinfo != null && bh.avoidinfo.length > 0 && bl.lobj != null,
        "roads picked in a rectangle: " + rb);
    check(Kartova.JVQ_GetAvoidBlockInfo(bh, bl, null) == 0, "no rectangle: 0");

    // The car follows a fix beside the road.
    CARINFO car = new CARINFO();
    Kartova.JVQ_MoveMap(2, 0, 0);
    GPSDRINFO fix = new GPSDRINFO();
    fix.dwFlag = 1;
    fix.Gps.lLon = on.x;
    fix.Gps.lLat = on.y + 40;
    fix.Gps.cStatus = 'A';
    fix.Gps.cSatelliteNum = 32;
    fix.Gps.dSpeed = 36.0;
    fix.Gps.dAzimuth = 45.0;
    fix.Gps.dHDOP = 1.0;
    check(Kartova.JVQ_DispatchGpsDR(fix, 0, 0) == 1, "a valid fix changes the position");
    Kartova.JVQ_GetCarInfo(car);
    check(car.lLon == on.x && car.lLat == on.y + 40,
        "the car is at the fix: " + car.lLon + ", " + car.lLat);
    // Matched onto the road: the car leaves the fix for a point of the road.
    fix.Gps.cSatelliteNum = -1;
    fix.Gps.lLon = on.x + 40;
    fix.Gps.lLat = on.y + 40;
    boolean matched = false;
    for (int az = 0; az < 360 && !matched; az += 45) {
      fix.Gps.dAzimuth = az;
      Kartova.JVQ_DispatchGpsDR(fix, 0, 0);
      Kartova.JVQ_GetCarInfo(car);
      wrapperROADINFO at = new wrapperROADINFO();
      matched = (car.lLon != fix.Gps.lLon || car.lLat != fix.Gps.lLat)
          && Kartova.JVQ_GetBindRoad(at, car.lLon, car.lLat, 1) > 0
          && Math.abs(at.roadinfo[0].pVtct.x - car.lLon) <= 2
          && Math.abs(at.roadinfo[0].pVtct.y - car.lLat) <= 2;
    }
    check(matched, "a fix beside the road moves the car onto it: " + car.lLon + ", " + car.lLat);
    Kartova.JVQ_GetCarInfo(null);
  }

  /** Location natives and their stubs. */
  private static ROADINFO roadAt(int lon, int lat) {
    wrapperROADINFO h = new wrapperROADINFO();
    return Kartova.JVQ_GetBindRoad(h, lon, lat, 0) > 0 ? h.roadinfo[0] : null;
  }

  /** A copy of a bound road with its point moved to lon, lat. */
  private static ROADINFO roadInfoAt(ROADINFO r, int lon, int lat) {
    ROADINFO c = new ROADINFO();
    c.lMeshNo = r.lMeshNo;
    c.lRoadID = r.lRoadID;
    c.lRoadType = r.lRoadType;
    c.lLon = lon;
    c.lLat = lat;
    c.szRoadName = r.szRoadName;
    return c;
  }

  /**
   * The natives that take positions and rectangles as plain ints, with values off the globe and
   * at the ends of the int range: points beyond a pole or the antimeridian are refused, distances
   * go the short way round, rectangles are normalised and cut to the screen.
   */
  private static void offGlobe() {
    final int MAX = Integer.MAX_VALUE, MIN = Integer.MIN_VALUE;
    int[][] points = {{116300000, 90500000}, {116300000, -90000001}, {180000001, 40000000},
        {-180000001, 40000000}, {MAX, MAX}, {MIN, MIN}, {MAX, 39952600}, {116319100, MIN}};
    for (int[] p : points) {
      String at = p[0] + ", " + p[1];
      check(Kartova.JVQ_CalcDistance(p[0], p[1], 116300000, 40000000) == MAX
              && Kartova.JVQ_CalcDistance(116300000, 40000000, p[0], p[1]) == MAX
              && Kartova.JVQ_GetLastError() == 0x07000001,
          "no distance from " + at + ": "
              + Kartova.JVQ_CalcDistance(p[0], p[1], 116300000, 40000000));
      wrapperROADINFO rh = new wrapperROADINFO();
      check(Kartova.JVQ_GetBindRoad(rh, p[0], p[1], 0) == 0 && rh.roadinfo == null
              && Kartova.JVQ_GetLastError() == 0x01000042,
          "no road bound at " + at);
      AVOIDINFO av = new AVOIDINFO();
      wrapperLINEOBJECT al = new wrapperLINEOBJECT();
      check(Kartova.JVQ_GetAvoidRoadInfo(av, al, p[0], p[1]) == 0 && al.lobj == null,
          "no road picked at " + at);
      check(Kartova.JVQ_GetAdmincode(p[0], p[1]) == 0, "no area code at " + at);
      MAPSEARCH ms = new MAPSEARCH();
      check(Kartova.JVQ_GetNearByInfo(p[0], p[1], 0, ms) == 0, "no nearby road at " + at);
      int[] x = {1}, y = {1}, lon = {p[0]}, lat = {p[1]};
      Kartova.JVQ_ConvertCoord(1, x, y, lon, lat);
      check(x[0] == -20 && y[0] == -20, at + " is on no screen");
    }
    // Across the antimeridian as far as the mirrored gap about the prime meridian.
    int[][] across = {{-170000000, 40000000, 116300000, 40000000, 10000000, -63700000},
        {179900000, 0, -179900000, 0, -100000, 100000}};
    for (int[] c : across) {
      int d = Kartova.JVQ_CalcDistance(c[0], c[1], c[2], c[3]);
      check(d > 0 && d == Kartova.JVQ_CalcDistance(c[4], c[1], c[5], c[3]),
          "the short way from " + c[0] + " to " + c[2] + ": " + d);
    }
    // Pick rectangles: beyond the screen, or corner-reversed, they pick what the screen holds.
    wrapperAVOIDINFO bh = new wrapperAVOIDINFO();
    wrapperLINEOBJECT bl = new wrapperLINEOBJECT();
    int whole = Kartova.JVQ_GetAvoidBlockInfo(bh, bl, new MAPRECT(0, 0, 320, 240));
    int roads = bh.avoidinfo == null ? 0 : bh.avoidinfo.length;
    check(whole == 1 && roads > 0, "roads of the whole screen: " + roads);
    MAPRECT[] rects = {new MAPRECT(MIN, MIN, MAX, MAX), new MAPRECT(MAX, MAX, MIN, MIN),
        new MAPRECT(320, 240, 0, 0), new MAPRECT(-5, MAX, 2000000000, -7)};
    for (MAPRECT r : rects) {
      wrapperAVOIDINFO h = new wrapperAVOIDINFO();
      wrapperLINEOBJECT l = new wrapperLINEOBJECT();
      int rc = Kartova.JVQ_GetAvoidBlockInfo(h, l, r);
      check(rc == 1 && h.avoidinfo != null && h.avoidinfo.length == roads,
          "rectangle " + r.x1 + ", " + r.y1 + ", " + r.x2 + ", " + r.y2
              + " picks the screen's: " + rc);
    }
    wrapperAVOIDINFO h = new wrapperAVOIDINFO();
    check(Kartova.JVQ_GetAvoidBlockInfo(h, new wrapperLINEOBJECT(), new MAPRECT(MIN, MIN, -1, -1))
                == 0
            && h.avoidinfo == null,
        "a rectangle beside the screen picks nothing");
  }

  /**
   * Planning from Java over two bound roads of the sample map, guidance and the simulated drive.
   */
  private static void route() {
    ROADNODE node = new ROADNODE();
    node.lMeshNo = 77;
    byte[] sound = {9, 9, 9};
    check(Kartova.JVQ_GetNavigateInfo(node, sound, 3) == 0 && node.lMeshNo == 77 && sound[0] == 9,
        "not guiding: no maneuver, node and sound untouched");
    check(Kartova.JVQ_GetNaviSound(sound, 3) == 0 && sound[0] == 9, "not guiding: no prompt");
    wrapperPATHOBJECT noPath = new wrapperPATHOBJECT();
    PATHOBJECTEX noMulti = new PATHOBJECTEX();
    noMulti.lPathNum = 9;
    wrapperMAPVIEWOBJECT noView = new wrapperMAPVIEWOBJECT();
    ZOOMOBJECT noZoom = new ZOOMOBJECT();
    noZoom.lFlag = 5;
    check(Kartova.JVQ_GetPathObject(noPath) == 0 && noPath.path == null
            && Kartova.JVQ_GetMultiPathObject(noMulti) == 0 && noMulti.lPathNum == 9
            && noMulti.pPath == null && Kartova.JVQ_GetWholeView(noView) == 0
            && noView.mapviewobj == null && Kartova.JVQ_GetZoomObject(noZoom) == 0
            && noZoom.lFlag == 5,
        "not guiding: no path, alternatives, whole view or zoom, nothing written");
    wrapperROADNODE none = new wrapperROADNODE();
    check(Kartova.JVQ_GetPathList(none) == 0 && none.roadnode == null,
        "not guiding: no maneuver list");

    // Two roads of the view, from their screen lines.
    check(Kartova.JVQ_SetParam(8, 8) == 1, "scale level 8");
    Kartova.JVQ_MoveMap(1, 116319100, 39952600);
    wrapperLINEOBJECT lh = new wrapperLINEOBJECT();
    Kartova.JVQ_GetLineObject(lh);
    List<ROADINFO> found = new ArrayList<>();
    for (int i = 0; lh.lobj != null && i < lh.lobj.length * 4 && found.size() < 2; i++) {
      MAPPOINT a = lh.lobj[i / 4].pPntArray[0], b = lh.lobj[i / 4].pPntArray[1];
      int k = 1 + i % 4; // fifths along the first piece
      int[] sx = {a.x + (b.x - a.x) * k / 5}, sy = {a.y + (b.y - a.y) * k / 5}, lon = {0},
            lat = {0};
      if (sx[0] < 20 || sx[0] > 300 || sy[0] < 20 || sy[0] > 220)
        continue;
      Kartova.JVQ_ConvertCoord(0, sx, sy, lon, lat);
      ROADINFO r = roadAt(lon[0], lat[0]);
      if (r == null)
        continue;
      if (found.isEmpty()
          || Math.abs(found.get(0).lLon - r.lLon) + Math.abs(found.get(0).lLat - r.lLat) > 100)
        found.add(r);
    }
    Kartova.JVQ_FreeAllMapObjects();
    check(found.size() == 2, "two bound roads: " + found.size());
    if (found.size() != 2)
      return;
    ROADINFO[] pts = {found.get(0), found.get(1)};
    pts[1].szRoadName = new byte[150];
    java.util.Arrays.fill(pts[1].szRoadName, (byte) 'A');

    check(Kartova.JVQ_GetRoutePlan(3, pts) == 0 && Kartova.JVQ_GetRoutePlan(-1, pts) == 0
            && Kartova.JVQ_GetRoutePlan(2, null) == 0,
        "counts beyond the array or negative: refused");
    check(Kartova.JVQ_SetParam(22, 5) == 1, "straight-line route style");
    // No straight line from beyond the pole or past the antimeridian: its distance is none.
    for (int[] p : new int[][] {{116300000, 90500000}, {180000001, 40000000},
             {Integer.MAX_VALUE, Integer.MAX_VALUE}, {116300000, Integer.MIN_VALUE}}) {
      ROADINFO off = roadInfoAt(pts[0], p[0], p[1]);
      check(Kartova.JVQ_GetRoutePlan(2, new ROADINFO[] {off, pts[1]}) == 0
              && Kartova.JVQ_GetLastError() == 0x03000025
              && Kartova.JVQ_GetRoutePlan(2, new ROADINFO[] {pts[0], off}) == 0
              && Kartova.JVQ_GetLastError() == 0x03000026,
          "a plan from or to " + p[0] + ", " + p[1] + " is refused: error "
              + Integer.toHexString(Kartova.JVQ_GetLastError()));
    }
    check(Kartova.JVQ_GetRoutePlan(2, pts) == 1,
        "planned from Java: error " + Integer.toHexString(Kartova.JVQ_GetLastError()));

    wrapperROADINFO dh = new wrapperROADINFO();
    int nd = Kartova.JVQ_GetDestinations(dh);
    ROADINFO dest = nd > 0 ? dh.roadinfo[nd - 1] : null;
    boolean name99 = dest != null && dest.szRoadName[99] == 0;
    for (int i = 0; name99 && i < 99; i++) name99 = dest.szRoadName[i] == 'A';
    check(name99 && dest.lLon == pts[1].lLon,
        "a 150-byte name reaches the engine as 99 bytes and a 0");

    wrapperROADNODE ph = new wrapperROADNODE();
    int np = Kartova.JVQ_GetPathList(ph);
    check(np > 0 && ph.roadnode != null && ph.roadnode.length == np, "maneuver list: " + np);
    boolean texts = ph.roadnode != null;
    for (int i = 0; texts && i < ph.roadnode.length; i++) {
      byte[] t = ph.roadnode[i].szCurName;
      texts = t == null || text(t).length() == t.length;
    }
    check(texts, "maneuver texts are byte arrays of the text's length");
    Kartova.JVQ_FreePathList();
    PATHSTATISTICINFO stat = new PATHSTATISTICINFO();
    check(Kartova.JVQ_GetPathStatisticInfo(stat) == 1 && stat.lTotalDis > 0,
        "route statistics: " + stat.lTotalDis);

    ROADNODE cur = new ROADNODE();
    byte[] snd = new byte[4];
    java.util.Arrays.fill(snd, (byte) 7);
    check(Kartova.JVQ_GetNavigateInfo(cur, snd, 64) == 1, "guiding: the current maneuver");
    byte[] huge = new byte[5000];
    java.util.Arrays.fill(huge, (byte) 7);
    check(Kartova.JVQ_GetNavigateInfo(cur, huge, Integer.MAX_VALUE) == 1 && huge[4999] == 0
            && huge[4200] == 0,
        "a size past any prompt: the whole array, zeros after the prompt");
    byte[] big = new byte[400], small = new byte[16];
    int n400 = Kartova.JVQ_GetNaviSound(big, 400);
    int n16 = Kartova.JVQ_GetNaviSound(small, 16);
    boolean prefix = n16 == n400;
    for (int i = 0; prefix && i < 16; i++) prefix = small[i] == big[i];
    check(prefix, "a size of 16 hands the first 16 bytes of the prompt: " + n400 + " " + n16);
    check(Kartova.JVQ_GetNaviSound(small, -5) == n400
            && Kartova.JVQ_GetNaviSound(new byte[2], 400) == n400,
        "sizes beyond the array or negative copy within it");

    wrapperPATHOBJECT pp = new wrapperPATHOBJECT();
    int npo = Kartova.JVQ_GetPathObject(pp);
    check(npo == 1 && pp.path != null && pp.path.length == 1 && pp.path[0].Arrow != null
            && (pp.path[0].lLineNum < 1 ? pp.path[0].pLine == null
                                        : pp.path[0].pLine.length == pp.path[0].lLineNum),
        "path object of the guide route: " + npo);
    check(Kartova.add(0, 0) == 0 && Kartova.add(1, 0) == 0, "probe slots after JVQ_GetPathObject");
    wrapperMAPVIEWOBJECT wv = new wrapperMAPVIEWOBJECT();
    check(Kartova.JVQ_GetWholeView(wv) == 1 && wv.mapviewobj != null && wv.mapviewobj.length == 1
            && wv.mapviewobj[0].Path != null && wv.mapviewobj[0].Car != null,
        "whole view of the route");
    wrapperMAPVIEWOBJECT wx = new wrapperMAPVIEWOBJECT();
    check(Kartova.JVQ_GetWholeViewEx(wx) == 1 && wx.mapviewobj.length == 1, "whole view, extended");
    wrapperGUIDEPOST gp = new wrapperGUIDEPOST();
    int ng = Kartova.JVQ_GetGuidePost(gp);
    check(ng >= 0
            && (ng == 0 ? gp.guidepost == null
                        : gp.guidepost.length == ng && gp.guidepost[0].szName.length == 100),
        "sign posts: " + ng);
    PATHOBJECTEX one = new PATHOBJECTEX();
    check(Kartova.JVQ_GetMultiPathObject(one) == 0 && one.pPath == null,
        "a straight route has no alternatives");
    PATHOBJECTEX two = new PATHOBJECTEX();
    check(KartovaProbe.aliasAlternatives(true), "the guided route in two alternative slots");
    int tr = Kartova.JVQ_GetMultiPathObject(two);
    KartovaProbe.aliasAlternatives(false);
    check(tr == 1 && two.lPathNum == 2 && two.pPath != null && two.pPath.length == 2
            && two.pPath[1] != null && two.pPath[1].lLineNum == pp.path[0].lLineNum,
        "two alternatives: lPathNum 2, two paths");
    ZOOMOBJECT zoom = new ZOOMOBJECT();
    zoom.lFlag = 5;
    int zr = Kartova.JVQ_GetZoomObject(zoom);
    check(
        zr == 0 ? zoom.lFlag == 5 : zoom.lFlag == 0 || zoom.pPoint == null, "junction zoom: " + zr);
    if (ph.roadnode != null) {
      wrapperMAPVIEWOBJECT cv = new wrapperMAPVIEWOBJECT();
      int cr = Kartova.JVQ_GetCrossView(cv, ph.roadnode[0]);
      check(cr == 0 ? cv.mapviewobj == null : cv.mapviewobj.length == 1, "crossing view: " + cr);
    }

    CARINFO before = new CARINFO(), after = new CARINFO();
    check(Kartova.JVQ_StartSimulate() == 1, "simulated drive starts");
    Kartova.JVQ_GetCarInfo(before);
    check(Kartova.JVQ_Simulating() == 1 && Kartova.JVQ_Simulating() == 1, "simulated fixes");
    Kartova.JVQ_GetCarInfo(after);
    check(after.lLon != before.lLon || after.lLat != before.lLat, "the car moves along the route");
    check(Kartova.JVQ_EndSimulate() == 1, "simulated drive ends");

    wrapperARROWOBJECT ah = new wrapperARROWOBJECT();
    check(Kartova.JVQ_GetArrowObject(ah) == 0 && ah.aobjs == null, "no arrows at scale level 8");
    check(Kartova.JVQ_GetZoomRemainDis() >= 0, "zoom distance");

    // Routes from outside: counts are checked against their arrays first.
    NETGUIDEDATA net = new NETGUIDEDATA();
    net.lRoadInfoNum = 2;
    net.RoadInfo = new ROADINFO[] {pts[0], pts[1]};
    net.lTotalRoad = 1;
    NETGUIDEROAD nr = new NETGUIDEROAD();
    nr.lPointNum = 2;
    nr.pPoint = points(pts[0].lLon, pts[0].lLat, pts[1].lLon, pts[1].lLat);
    nr.cNameLen = 20;
    nr.szRoadName = "Net".getBytes(StandardCharsets.ISO_8859_1);
    net.pNetGuideRoad = new NETGUIDEROAD[] {nr};
    net.lTotalRoad = 2;
    check(Kartova.JVQ_LoadNetGuideRoad(net) == 0, "more roads than the array holds: refused");
    net.lTotalRoad = 1;
    net.lRoadInfoNum = 7;
    net.RoadInfo = new ROADINFO[] {pts[0], pts[1], pts[0], pts[1], pts[0], pts[1], pts[0]};
    check(Kartova.JVQ_LoadNetGuideRoad(net) == 0, "seven road points: refused");
    net.lRoadInfoNum = 3;
    net.RoadInfo = new ROADINFO[] {pts[0], pts[1]};
    check(Kartova.JVQ_LoadNetGuideRoad(net) == 0, "more road points than the array holds: refused");
    net.lRoadInfoNum = 2;
    nr.lPointNum = 3;
    check(Kartova.JVQ_LoadNetGuideRoad(net) == 0, "more points than the array holds: refused");
    nr.lPointNum = -1;
    check(Kartova.JVQ_LoadNetGuideRoad(net) == 0, "a negative point count: refused");
    nr.lPointNum = 2;
    Kartova.JVQ_FreeGuideInfo();
    check(Kartova.JVQ_GetPathList(none) == 0, "guidance released");

    check(Kartova.JVQ_LoadNetGuideRoad(net) == 1,
        "a route from outside loads (its name length beyond its text)");
    wrapperROADNODE gh = new wrapperROADNODE();
    check(Kartova.JVQ_GetGuideRoadList(gh) == 1 && text(gh.roadnode[0].szCurName).equals("Net"),
        "its guide road: " + (gh.roadnode == null ? "none" : text(gh.roadnode[0].szCurName)));
    Kartova.JVQ_FreeGuideInfo();

    // A turn 330 m ahead: driving towards it opens the junction zoom view on the sample map.
    int ax = pts[0].lLon, ay = pts[0].lLat, bx = ax, by = ay + 3000, cx = ax + 3000, cy = by;
    NETGUIDEROAD toTurn = new NETGUIDEROAD(), afterTurn = new NETGUIDEROAD();
    toTurn.cSoundType = 30;
    toTurn.lRoadLength = 330;
    toTurn.lPointNum = 2;
    toTurn.pPoint = points(ax, ay, bx, by);
    afterTurn.lRoadLength = 330;
    afterTurn.lPointNum = 2;
    afterTurn.pPoint = points(bx, by, cx, cy);
    ROADINFO from = pts[0], to = new ROADINFO();
    to.lLon = cx;
    to.lLat = cy;
    to.lMeshNo = pts[0].lMeshNo;
    NETGUIDEDATA turn = new NETGUIDEDATA();
    turn.lRoadInfoNum = 2;
    turn.RoadInfo = new ROADINFO[] {from, to};
    turn.lTotalRoad = 2;
    turn.pNetGuideRoad = new NETGUIDEROAD[] {toTurn, afterTurn};
    check(Kartova.JVQ_SetParam(16, 1) == 1 && Kartova.JVQ_SetParam(1, 800 << 16 | 240) == 1,
        "zoom view on, its rectangle");
    check(Kartova.JVQ_LoadNetGuideRoad(turn) == 1 && Kartova.JVQ_StartSimulate() == 1,
        "a route with a turn, driven");
    ZOOMOBJECT z = new ZOOMOBJECT();
    int zoomed = 0;
    for (int step = 0; step < 12 && zoomed == 0; step++) {
      Kartova.JVQ_Simulating();
      zoomed = Kartova.JVQ_GetZoomObject(z);
    }
    // The sample map's roads there carry no names: lines without labels.
    check(zoomed == 1 && z.lFlag == 0 && z.lLineNum > 0 && z.pLine.length == z.lLineNum
            && z.lPointNum == 0 && z.pPoint == null && z.Car.lLon != 0 && z.Path != null,
        "junction zoom: its lines, no labels gives a null list, the car: " + zoomed + " "
            + z.lLineNum + " " + z.lPointNum);
    check(Kartova.JVQ_GetZoomRemainDis() > 0,
        "metres to the zoomed junction: " + Kartova.JVQ_GetZoomRemainDis());
    Kartova.JVQ_EndSimulate();
    Kartova.JVQ_FreeGuideInfo();
    Kartova.JVQ_SetParam(16, 0);

    WAYPOI w = new WAYPOI();
    w.szName = "Way".getBytes(StandardCharsets.ISO_8859_1);
    check(Kartova.JVQ_AddWayPoi(new WAYPOI[] {w}, 1) == 0
            && Kartova.JVQ_AddWayPoi(new WAYPOI[] {w}, 2) == 0
            && Kartova.JVQ_AddWayPoi(null, -1) == 0,
        "way points: 0");
    wrapperWAYINFO wh = new wrapperWAYINFO();
    check(Kartova.JVQ_GetPathRoadInfo(wh) == 0 && wh.wayinfo == null,
        "path road info: 0, nothing written");
    check(Kartova.JVQ_SetYawParam(null) == 1234 && Kartova.JVQ_GetMultiRoutePlan(2, pts) == 0
            && Kartova.JVQ_GetRegionBoundary(null, null, null, null) == 0
            && Kartova.JVQ_GetShapNodeInfo(null, 1) == 0
            && Kartova.JVQ_GetMultiWholeViewMap(null) == 0
            && Kartova.JVQ_GetMultiWholeViewMapEx(null) == 0
            && Kartova.JVQ_GetMultPathStatisticInfo(null) == 0 && Kartova.JVQ_ChangeSelRoute(1) == 0
            && Kartova.JVQ_ConfirmCurRoute() == 0 && Kartova.JVQ_GetAvailableRoute() == 0,
        "route stubs");
    Kartova.JVQ_FreeMapViewObject(null);
    Kartova.JVQ_FreeShapNodeInfo(null, 1);
    Kartova.JVQ_FreeMultiMapViewObject(null);
    check(Kartova.JVQ_SaveGuideDataEx(null) == 0 && Kartova.JVQ_LoadGuideData(null) == 0,
        "null paths: 0");
    Kartova.JVQ_SetParam(22, 0);
  }

  private static void location() {
    GPSDRINFO bad = new GPSDRINFO();
    bad.dwFlag = 3;
    bad.Gps.cStatus = 'A';
    check(Kartova.JVQ_DispatchGpsDR(bad, 0, 0) != 1 && Kartova.JVQ_GetLastError() == 0x2030002,
        String.format("mode 3: error word %08x", Kartova.JVQ_GetLastError()));
    bad.Gps = null;
    check(Kartova.JVQ_DispatchGpsDR(bad, 0, 0) == 0 && Kartova.JVQ_DispatchGpsDR(null, 0, 0) == 0,
        "null sample or member: 0");

    LocEnvVar set = new LocEnvVar();
    set.eVhclTrend = -2;
    set.eVhclAttitude = 300;
    set.eMatchMode = 1;
    set.dOmega = 0.25;
    set.dOmegaBaseMSCL = -1.5;
    set.dOmegaBase = 1e-3;
    check(Kartova.JVQ_SetEnvVar(set) == 1, "set environment variables");
    LocEnvVar get = new LocEnvVar();
    check(Kartova.JVQ_GetEnvVar(get) == 1 && get.eVhclTrend == -2 && get.eVhclAttitude == 300
            && get.eMatchMode == 1 && get.dOmega == 0.25 && get.dOmegaBaseMSCL == -1.5
            && get.dOmegaBase == 1e-3,
        "environment variables back");
    check(Kartova.JVQ_GetEnvVar(null) == 0 && Kartova.JVQ_SetEnvVar(null) == 0, "null records: 0");

    int[] state = {0};
    check(Kartova.JVQ_GetMapMatchState(state) == 1 && state[0] == 60, "map-match state 60");
    check(Kartova.JVQ_GetMapMatchState(new int[0]) == 1, "empty out-array receives nothing");
    Kartova.JVQ_SetMapMatchState(2);
    check(Kartova.JVQ_SetPluseType(5) == 0 && Kartova.JVQ_SetPluseType(100) == 1,
        "pulse types 5 and 100");

    int[] a = {7}, b = {7}, c = {7};
    check(Kartova.JVQ_GpsParameter(null, (short) 1) == 1234
            && Kartova.JVQ_WriteCurrPos(1, 2, 3) == 0 && Kartova.JVQ_ReadCurrPos(a, b, c) == 0
            && Kartova.JVQ_GetCurDFPos(a, b, c) == 0 && a[0] == 7
            && Kartova.JVQ_GetPreMMSegs(null) == 0 && Kartova.QV_JVQ_GetMatchRoad(1, 2, 3, 4) == 0,
        "location stubs");
  }

  /** Stubs return their constants and change nothing. */
  private static void stubs() {
    int screen = Kartova.JVQ_GetParam(0), level = Kartova.JVQ_GetParam(8);
    int err = Kartova.JVQ_GetLastError();
    check(Kartova.getString(1) == null && Kartova.JVQ_Init("a", "b") == 0
            && Kartova.JVQ_ReadUnicodeStringFromFile() == 0
            && Kartova.JVQ_ReadUnicodeStreamFromFile() == 0 && Kartova.JVQ_GetRoute(null) == 0
            && Kartova.UI_Initialize(800, 480) == 1 && Kartova.UI_PreDrawMap() == 0
            && Kartova.UI_DrawMap(1, 2) == 1,
        "engine stubs");
    Kartova.JVQ_Release2();
    Kartova.UI_Release();
    Kartova.UI_DrawPolyLine();
    byte[] dest = {5};
    Kartova.JVQ_UnCompress(dest, new int[] {1}, new byte[] {1, 2}, 2);
    wrapperLINEOBJECT lh = new wrapperLINEOBJECT();
    wrapperROADINFO rh = new wrapperROADINFO();
    check(Kartova.JVQ_GetWorldLineObject(lh) == 0 && lh.lobj == null
            && Kartova.JVQ_Get3DLineObject(lh) == 0 && Kartova.JVQ_Get3DAreaObject(null) == 0
            && Kartova.JVQ_Get3DBuildingArea(null) == 0 && Kartova.JVQ_Get3DWorldLine(null) == 0
            && Kartova.JVQ_ParseHTMLLocationResponse(new byte[4], 4) == 0
            && Kartova.JVQ_GetEventPosition(null, 3) == 0
            && Kartova.JVQ_LocIDTest(new EventContentEx()) == 0
            && Kartova.JVQ_SetWGTrafficEvent(null, 1) == 0
            && Kartova.JVQ_GetBindRoadEx(rh, -1, -1, 0) == 0 && rh.roadinfo == null,
        "map stubs");
    check(dest[0] == 5 && Kartova.JVQ_GetParam(0) == screen && Kartova.JVQ_GetParam(8) == level
            && Kartova.JVQ_GetLastError() == err,
        "stubs change nothing");
  }

  private static void datum(String helper, Path base) throws Exception {
    int[] lon = {7}, lat = {7};
    int lon0 = 116 * 3686400, lat0 = 40 * 3686400;
    check(Kartova.wgtochina_lb(0, lon0, lat0, 0, 0, 1000, lon, lat) == 0 && lon[0] == lon0
            && lat[0] == lat0,
        "datum: flag 0 returns the input");
    check(Kartova.wgtochina_lb(1, lon0, lat0, 0, 0, 1000, lon, lat) == 0 && lon[0] != lon0,
        "datum: shifted");
    check(Kartova.wgtochina_lb(1, lon0, lat0, 5001, 0, 1000, lon, lat) == -27137 && lon[0] == 0
            && lat[0] == 0,
        "datum: height 5001 rejected");
    check(Kartova.wgtochina_lb(1, lon0, lat0, 0, 0, 1000, new int[0], null) == 0,
        "datum: empty out-arrays");
    wrapperIntegerBuffer values = new wrapperIntegerBuffer();
    wrapperwrapperByteBuffer texts = new wrapperwrapperByteBuffer();
    check(Kartova.UI_LoadKQConfig("/nonexistent/kq/settings", values, texts) == 0
            && values.buffer == null && texts.wrapper == null,
        "settings: missing file touches neither holder");
    String file = writeRoots(helper, "--settings", base.resolve("settings.dat").toString())[0];
    check(Kartova.UI_LoadKQConfig(file, values, texts) == 1, "settings: loaded");
    check(values.buffer != null && values.buffer.length == 2 && values.buffer[0] == 1
            && values.buffer[1] == 240,
        "settings: values widen without sign");
    check(texts.wrapper != null && texts.wrapper.length == 3 && texts.wrapper[0] != null
            && new String(texts.wrapper[0].buffer, StandardCharsets.ISO_8859_1).equals("abc")
            && texts.wrapper[1] == null&& texts.wrapper[2] == null,
        "settings: texts end early");
  }

  /** Palettes and line widths of the theme file written by the helper. */
  private static void theme(String helper, Path base) throws Exception {
    Path dir = Files.createDirectories(base.resolve("theme"));
    String root = writeRoots(helper, "--theme", dir.toString())[0];
    check(Kartova.Theme_LoadPalette(null, "Theme.dat") == 0
            && Kartova.Theme_LoadPalette(root, "none.dat") == 0,
        "theme: null directory and missing file");
    check(Kartova.Theme_LoadPalette(root, "Theme.dat") == 1, "theme: loaded");
    check(Kartova.Theme_GetPaletteNum(0) == 5 && Kartova.Theme_GetPaletteNum(1) == 5
            && Kartova.Theme_GetPaletteNum(2) == -1,
        "theme: palette counts");
    check(Kartova.Theme_GetPaletteDay() == 3 && Kartova.Theme_GetPaletteNight() == 7,
        "theme: stored selections");
    check(Kartova.Theme_SetPaletteDay(11) == 0 && Kartova.Theme_SetPaletteDay(10) == 1
            && Kartova.Theme_GetPaletteDay() == 10,
        "theme: day selection up to the palette count");
    int[] colours = new int[256];
    java.util.Arrays.fill(colours, 7);
    check(Kartova.Theme_GetPalette(0, 10, colours) == 0 && colours[0] == 7,
        "theme: day index 10 refused");
    check(Kartova.Theme_GetPalette(0, 9, colours) == 1 && colours[5] == 0xFF090005
            && colours[119] == 0xFF090077 && colours[120] == 0 && colours[255] == 0,
        "theme: 120 colours then zeros");
    int[] few = new int[50];
    check(Kartova.Theme_GetPalette(1, 2, few) == 1 && few[49] == 0xFF020031,
        "theme: a short array takes what fits");
    check(Kartova.Theme_SetPaletteNight(3) == 1 && Kartova.Theme_GetLastPalette(colours) == 1
            && colours[1] == 0xFF030001,
        "theme: night mode hands out the night palette");
    int[] index = {99};
    check(Kartova.Theme_GetLastPaletteIndex(1, index) == 1 && index[0] == -2,
        "theme: night index from the night count");
    check(Kartova.Theme_GetLastPaletteIndex(2, index) == 0 && index[0] == -2,
        "theme: kind 2 refused");
    check(Kartova.Theme_GetLastPaletteIndex(0, new int[0]) == 1, "theme: empty index array");
    byte[] name = new byte[20];
    check(Kartova.Theme_GetPelorinPaletteName(0, 1, name) == 1 && name[18] == 'N' && name[19] == 0,
        "theme: a 20-byte name reaches Java as 19 bytes and a 0");
    check(Kartova.Theme_GetPelorinPaletteName(0, 5, name) == 0, "theme: day name 5 refused");
    ROADWIDTH[][] t = new ROADWIDTH[30][13];
    for (ROADWIDTH[] row : t)
      for (int c = 0; c < row.length; c++) row[c] = new ROADWIDTH();
    check(Kartova.Theme_GetLineWidth(t) == 1, "theme: line widths");
    check(t[13][2].nWidth == 1302 && t[13][2].nWidSide == 14 && t[13][2].bSide == 1,
        "theme: row 13 from the first pair");
    check(t[14][2].nWidth == 5002 && t[16][12].nWidth == 5212 && t[16][12].nWidSide == 7,
        "theme: rows 14..16 from the second pair");
    check(t[4][0].bSide == 0 && t[4][0].nWidth == 400 && t[29][5].nWidth == 0,
        "theme: side width 0 and the empty rows");
    ROADWIDTH[][] small = {new ROADWIDTH[] {new ROADWIDTH(), null}, null};
    check(Kartova.Theme_GetLineWidth(small) == 1 && small[0][0].nWidth == 0
            && small[0][0].nWidSide == 1,
        "theme: a small table takes what fits");
    Kartova.Theme_SavePalette();
    check(Files.size(dir.resolve("Theme.dat")) == 56596
            && !Files.exists(dir.resolve("Theme.dat.tmp")),
        "theme: saved");
    check(Kartova.Theme_LoadPalette(root, "Theme.dat") == 1 && Kartova.Theme_GetPaletteNight() == 3
            && Kartova.Theme_GetPaletteDay() == 10,
        "theme: selections saved");
  }

  /** GL test view: texture bytes, the natives that do nothing, and one frame of the cube. */
  private static void testView() {
    check(Kartova.setTextureData(new byte[0], 0, 1, 1) == 0
            && Kartova.setTextureData(null, 0, 1, 1) == 0,
        "test view: no texture bytes refused");
    // 4 x 4 RGB, one colour: rows of 12 bytes need no padding.
    byte[] tex = new byte[48];
    for (int i = 0; i < tex.length; i += 3) {
      tex[i] = (byte) 0xC0;
      tex[i + 1] = 0x28;
      tex[i + 2] = 0x10;
    }
    check(Kartova.setTextureData(tex, 3, 4, 4) == 1, "test view: texture kept");
    check(Kartova.setTextureData(new byte[0], 0, 4, 4) == 0, "test view: empty array refused");
    Kartova.nativeResize(10, 20);
    Kartova.nativeRender();
    Kartova.nativePause();
    Kartova.nativeDone();
    if (!KartovaProbe.glOpen(64, 64)) {
      check(false, "test view: no headless GL context");
      return;
    }
    Kartova.onSurfaceCreated(null, null);
    Kartova.onSurfaceChanged(64, 64);
    Kartova.onDrawFrame(null);
    int centre = KartovaProbe.glPixel(32, 32), corner = KartovaProbe.glPixel(1, 1);
    KartovaProbe.glClose();
    check(Math.abs((centre >> 16) - 0xC0) <= 3 && Math.abs(((centre >> 8) & 0xFF) - 0x28) <= 3,
        String.format("test view: the cube carries the texture (%06x)", centre));
    check((corner >> 16) == 0 && Math.abs(((corner >> 8) & 0xFF) - 76) <= 2,
        String.format("test view: clear colour (%06x)", corner));
  }

  /** The test view's smoke test on a root in the temporary folder, named by KARTOVA46_ROOT. */
  private static void testViewInit(String helper, Path base) throws Exception {
    Path dir = base.resolve("test_view");
    String root = dir + "/";
    check(KartovaProbe.setEnv("KARTOVA46_ROOT", root), "KARTOVA46_ROOT names the test view's root");
    if (Files.exists(dir))
      removeTree(dir);
    int screen = Kartova.JVQ_GetParam(0);
    int none = Kartova.nativeInit();
    check(none == 0 && Kartova.JVQ_GetParam(0) != (800 << 16 | 480),
        "test view: no map data, 0 before any parameter");
    Kartova.JVQ_Release();
    writeRoots(helper, "--one", root.substring(0, root.length() - 1));
    // Both fixed points bind to the sample map's roads, whose route network joins them: the
    // route is planned and guided, and the simulated drive runs it to the destination.
    int planned = Kartova.nativeInit();
    check(planned == 1,
        "test view: planned and simulating: " + planned + " "
            + Integer.toHexString(Kartova.JVQ_GetLastError()));
    check(Kartova.JVQ_GetParam(0) == (800 << 16 | 480)
            && Kartova.JVQ_GetParam(1) == (800 << 16 | 240) && Kartova.JVQ_GetParam(3) == 2
            && Kartova.JVQ_GetParam(64) == 1 && Kartova.JVQ_GetParam(22) == 0,
        "test view: parameters set");
    wrapperROADNODE roads = new wrapperROADNODE();
    int nRoads = Kartova.JVQ_GetGuideRoadList(roads);
    check(nRoads > 3 && roads.roadnode.length == nRoads,
        "test view: a route of the sample map's roads: " + nRoads);
    // The guide data names its roads in text index words; Java gets them decoded, in GBK.
    java.util.Set<String> sampleNames =
        java.util.Set.of("海淀路", "北京路", "天津路", "京津路", "海天路", "北海路", "北京店");
    boolean gbkNames = nRoads > 0;
    int namedRoads = 0;
    for (int i = 0; gbkNames && i < nRoads; i++) {
      for (byte[] t : new byte[][] {roads.roadnode[i].szCurName, roads.roadnode[i].szNextName}) {
        if (t == null)
          continue;
        gbkNames = sampleNames.contains(new String(t, java.nio.charset.Charset.forName("GBK")));
      }
      if (roads.roadnode[i].szCurName != null)
        namedRoads++;
    }
    check(gbkNames && namedRoads > 3,
        "test view: the guide roads' names reach Java in GBK: " + namedRoads);
    AVOIDINFO onRoute = new AVOIDINFO();
    wrapperLINEOBJECT onRouteLines = new wrapperLINEOBJECT();
    boolean links = nRoads > 0;
    for (int i = 0; links && i < nRoads; i++) {
      ROADNODE n = roads.roadnode[i];
      links = Kartova.JVQ_GetAvoidRoadInfo(onRoute, onRouteLines, n.lLon, n.lLat) == 1
          && onRoute.lChinaRoadID >= 2000;
    }
    check(links, "test view: every road of the route is a link of the route network");
    PATHSTATISTICINFO stat = new PATHSTATISTICINFO();
    check(Kartova.JVQ_GetPathStatisticInfo(stat) == 1 && stat.lTotalDis > 5000
            && stat.lRemainDis == stat.lTotalDis,
        "test view: route statistics: " + stat.lTotalDis + " " + stat.lRemainDis);
    int total = stat.lTotalDis, remaining = total, steps = 0, prompts = 0, namedPrompts = 0,
        more = 1;
    String badPrompt = null;
    boolean falling = true;
    CARINFO car = new CARINFO();
    while (more == 1 && steps < 2000) {
      more = Kartova.JVQ_Simulating();
      steps++;
      ROADNODE cur = new ROADNODE();
      byte[] prompt = new byte[400];
      if (Kartova.JVQ_GetNavigateInfo(cur, prompt, prompt.length) == 1 && prompt[0] != 0) {
        prompts++;
        int end = 0;
        while (end < prompt.length && prompt[end] != 0) end++;
        String p = new String(prompt, 0, end, java.nio.charset.Charset.forName("GBK"));
        int a = p.indexOf("[n1]"), b = p.indexOf("[n2]");
        if (a >= 0 && b > a) {
          String name = p.substring(a + 4, b);
          if (sampleNames.contains(name))
            namedPrompts++;
          else if (!name.equals("未命名道路") && !name.equals("未知道路") && !name.equals("目的地"))
            badPrompt = p;
        }
      }
      Kartova.JVQ_GetPathStatisticInfo(stat);
      falling &= stat.lRemainDis <= remaining;
      remaining = stat.lRemainDis;
    }
    Kartova.JVQ_GetCarInfo(car);
    check(more == 0 && steps > total / 60 && steps < total / 40 + 5,
        "test view: driven to the destination in " + steps + " steps");
    check(falling && stat.lRemainDis == 0,
        "test view: the remaining distance falls to 0: " + stat.lRemainDis);
    check(prompts >= 3, "test view: guided with " + prompts + " prompts");
    check(badPrompt == null && namedPrompts > 0,
        "test view: prompts name the roads in GBK: " + namedPrompts + " " + badPrompt);
    wrapperROADINFO dest = new wrapperROADINFO();
    check(Kartova.JVQ_GetBindRoad(dest, 116304575, 39992922, 0) > 0
            && Kartova.JVQ_CalcDistance(
                   dest.roadinfo[0].pVtct.x, dest.roadinfo[0].pVtct.y, car.lLon, car.lLat)
                <= 1,
        "test view: the car stops on the destination's road: " + car.lLon + ", " + car.lLat);
    check(Kartova.JVQ_EndSimulate() == 1 && Kartova.JVQ_Simulating() == 0,
        "test view: the drive ends");
    Kartova.JVQ_Release();
    removeTree(dir);
  }

  public static void main(String[] args) throws Exception {
    String helper = args[0];
    System.load(args[1]);
    builders();
    Path base = Files.createTempDirectory("kartova_jvm");
    try {
      String[] r = writeRoots(helper, base.resolve("good").toString());
      writeRoots(helper, "--extras", r[0]);
      check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1, "start-up on the sample roots");
      check(Kartova.JVQ_GetLastError() == 0, "error word 0 after start-up");

      NAVIVERSION v = new NAVIVERSION();
      check(Kartova.JVQ_GetVersion(r[0], v) == 1, "version of the sample map data");
      check(text(v.Engine.szVersion).equals("V 4.6.0812.0211"),
          "engine version text: " + text(v.Engine.szVersion));
      check(v.Engine.nData3 == 812 && v.Engine.nData4 == 211, "engine version numbers");
      check(text(v.Map.szVersion).equals("V 12.3.0812.0001"),
          "map version text: " + text(v.Map.szVersion));
      check(v.Map.nData1 == 12, "map data bias number");
      check(text(v.szClientId).equals("KQ-SAMPLE"), "client id: " + text(v.szClientId));
      coordinates();
      stubs();
      mapView();
      offGlobe();
      route();
      location();
      trafficAndPictures();
      datum(helper, base);
      theme(helper, base);
      testView();
      check(!Files.exists(Path.of(r[2], "config")), "the start-up writes no configuration");
      check(
          Kartova.JVQ_SetParam(23, 100) == 1 && Kartova.JVQ_SaveParam() == 1, "save while started");
      byte[] cfg = Files.readAllBytes(Path.of(r[2], "config"));
      check(
          cfg.length == 217 && new String(cfg, 4, 6, StandardCharsets.ISO_8859_1).equals("V 1.06"),
          "saved configuration");
      check(java.util.Arrays.equals(cfg, Files.readAllBytes(Path.of(r[2], "config_bak"))),
          "copy equals the configuration");
      check(!Files.exists(Path.of(r[2], "config.tmp"))
              && !Files.exists(Path.of(r[2], "config_bak.tmp")),
          "no temporaries left");
      Kartova.JVQ_Release();
      check(Files.size(Path.of(r[2], "config")) == 217, "configuration saved by the release");
      // The next start-up takes the saved settings, from the copy when the main file is damaged.
      cfg[60] ^= 1;
      Files.write(Path.of(r[2], "config"), cfg);
      check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1 && Kartova.JVQ_GetParam(23) == 100,
          "settings from the copy");
      Kartova.JVQ_Release();

      // A map root without data leaves the Java record untouched.
      NAVIVERSION untouched = new NAVIVERSION();
      untouched.szClientId[0] = 'x';
      check(Kartova.JVQ_GetVersion(base.toString() + "/nothing/", untouched) == 0,
          "version of no data");
      check(untouched.szClientId[0] == 'x' && untouched.Engine.nData1 == 0,
          "record untouched on failure");

      // Only the level-1 mesh index missing: the map file error, and release still runs.
      String[] m = writeRoots(helper, base.resolve("nomapidx1").toString(), "idx/mapidx1.dat");
      check(Kartova.JVQ_Initialize(m[0], m[1], m[2]) == 0, "start-up without idx/mapidx1.dat");
      check(Kartova.JVQ_GetLastError() == 0x01020001,
          String.format("error word %08x", Kartova.JVQ_GetLastError()));
      Kartova.POI_Release();

      // The level-1 mesh index a FIFO: refused as a missing file, without waiting for a writer.
      String[] fifo = writeRoots(helper, base.resolve("fifomapidx1").toString(), "idx/mapidx1.dat");
      Path index = Path.of(fifo[0], "idx", "mapidx1.dat");
      check(new ProcessBuilder("mkfifo", index.toString()).start().waitFor() == 0, "mkfifo");
      int[] started = {-1};
      Thread starter =
          new Thread(() -> started[0] = Kartova.JVQ_Initialize(fifo[0], fifo[1], fifo[2]));
      starter.setDaemon(true);
      starter.start();
      starter.join(30_000);
      boolean hung = starter.isAlive();
      if (hung) {
        try (java.io.FileOutputStream release = new java.io.FileOutputStream(index.toFile())) {
          // opening the other end lets the blocked open return
        }
        starter.join();
      }
      check(!hung, "a FIFO as idx/mapidx1.dat: the start-up does not wait on it");
      check(started[0] == 0 && Kartova.JVQ_GetLastError() == 0x01020001,
          String.format(
              "a FIFO as idx/mapidx1.dat: map file error %08x", Kartova.JVQ_GetLastError()));
      Kartova.POI_Release();

      // Null and overlong roots are refused as path errors.
      check(Kartova.JVQ_Initialize(null, r[1], r[2]) == 0, "null map root");
      check(Kartova.JVQ_GetLastError() == 0x07020003, "path error for a null root");
      // A root longer than any path of the system (PATH_MAX, 4096 bytes).
      check(Kartova.JVQ_Initialize("/"
                    + "m".repeat(4100) + "/",
                r[1], r[2])
              == 0,
          "overlong map root");
      check(Kartova.JVQ_GetLastError() == 0x07020003, "path error for an overlong root");
      Kartova.JVQ_Release();

      // Parameters: id 43 is not reachable from Java, 67 is, 68 and -1 are unknown.
      check(Kartova.POI_Initialize(base.toString() + "/") == 0, "POI start-up without data");
      check(Kartova.JVQ_GetParam(0) == 0, "failed POI start-up leaves the screen size");
      String[] single = writeRoots(helper, "--one", base.resolve("single").toString());
      check(Kartova.POI_Initialize(single[0]) == 1, "POI start-up on one root");
      check(Kartova.JVQ_GetParam(0) == 0x00140014, "POI start-up sets a 20 x 20 screen");
      check(Kartova.JVQ_GetParam(43) == 0 && Kartova.JVQ_SetParam(43, 1) == 0, "id 43 refused");
      check(Kartova.JVQ_SetParam(67, 1) == 1 && Kartova.JVQ_GetParam(67) == 1,
          "id 67 reaches the settings");
      check(Kartova.JVQ_GetParam(68) == 0 && Kartova.JVQ_SetParam(-1, 0) == 0, "ids outside 0..67");
      check(Kartova.JVQ_SetParam(23, 55) == 1 && Kartova.JVQ_GetParam(23) == 120,
          "refused value keeps the field");
      check(Kartova.JVQ_SaveParam() == 1, "save while started");
      check(Kartova.JVQ_ResetParam() == 1 && Kartova.JVQ_GetParam(67) == 0,
          "reset restores defaults");
      Kartova.POI_Release();

      check(Kartova.add(0, 0) == 0 && Kartova.add(1, 0) == 0, "probe slots are 0");
      KartovaUserData.run(helper, base);
      KartovaPoi.run(helper, base);
      testViewInit(helper, base);
    } finally {
      removeTree(base);
    }
    Checks.finish("KartovaTest ok");
    System.exit(0);
  }
}
