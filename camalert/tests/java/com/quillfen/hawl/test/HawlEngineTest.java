package com.quillfen.hawl.test;

import static kq.testing.Checks.check;

import com.quillfen.hawl.HawlEngine;
import com.quillfen.hawl.MarkSafeData;
import com.quillfen.hawl.USPPOI;
import com.quillfen.hawl.USPSearch;
import com.quillfen.hawl.wrapperMarkSafeData;
import com.quillfen.hawl.wrapperUSPPOI;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;

import kq.testing.Checks;

/** Drives libHawlEngine from a JVM. Argument: the fixture writer program. */
public final class HawlEngineTest {
  private static final int LON = 116400000;
  private static final int LAT = 39900000;
  private static final int NORTH = 90;

  private static String text(byte[] b) {
    int n = 0;
    while (n < b.length && b[n] != 0) n++;
    return new String(b, 0, n, StandardCharsets.ISO_8859_1);
  }

  private static int[] writeDb(String tool, Path dir, String... points) throws Exception {
    String[] cmd = new String[6 + points.length];
    cmd[0] = tool;
    cmd[1] = "safedata";
    cmd[2] = dir.toString();
    cmd[3] = "V2.1";
    cmd[4] = Integer.toString(LON);
    cmd[5] = Integer.toString(LAT);
    System.arraycopy(points, 0, cmd, 6, points.length);
    Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
    String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.US_ASCII);
    if (p.waitFor() != 0)
      throw new IllegalStateException("fixture writer failed: " + out);
    String[] f = out.trim().split("\\s+");
    int[] ll = new int[f.length];
    for (int i = 0; i < f.length; i++) ll[i] = Integer.parseInt(f[i]);
    return ll;
  }

  public static void main(String[] args) throws Exception {
    String tool = args[0];
    Path dir = Files.createTempDirectory("hawl");
    try {
      cameraSearch(tool, dir);
      badArguments();
      userPoints(dir);
    } finally {
      try (var walk = Files.walk(dir)) {
        walk.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
      }
    }
    Checks.finish("HawlEngineTest ok");
  }

  static void cameraSearch(String tool, Path dir) throws Exception {
    HawlEngine e = new HawlEngine();
    // Three cameras ahead: three sentences, only the first reaches Java.
    writeDb(tool, dir, "1:60:0:0:120", "3:0:0:0:150", "2:0:0:0:180");
    check(e.QEV_Initialize(dir + "/") == 1, "QEV_Initialize with a generated database");
    check(e.QEV_GetEVersion() == 1, "QEV_GetEVersion after initialise");
    check(e.QEV_SetClientType(130) == 1, "English");
    int[] count = new int[1];
    byte[] buf = new byte[200];
    Arrays.fill(buf, (byte) 'x');
    wrapperMarkSafeData w = new wrapperMarkSafeData();
    int r = e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0.0, count, 2, buf, null, w);
    check(r == 1, "search result 1, got " + r);
    check(text(buf).equals(
              "[n2]in 120 meter restriction camera is located,60 kilometer per hour[n0]"),
        "first sentence: " + text(buf));
    boolean padded = true;
    for (int i = text(buf).length(); i < 200; i++) padded &= buf[i] == 0;
    check(padded, "sentence zero-padded to 200 bytes");
    check(count[0] == 3 && w.msd != null && w.msd.length == 3, "three nearby points");
    if (w.msd != null && w.msd.length == 3) {
      check(w.msd[0].sd.Kind == 1 && w.msd[0].sd.Speed == 60 && w.msd[0].distance == 120,
          "nearest is the kind-1 camera");
      check(w.msd[2].sd.Kind == 2 && w.msd[2].distance == 180, "farthest is the kind-2 camera");
    }
    // Same position again: no search, no sentence; the nearby points stay.
    r = e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0.0, count, 2, buf, null, w);
    check(r == 0 && count[0] == 3, "same position runs no search");
    MarkSafeData[] before = w.msd;

    check(e.QEV_Final() == 0, "QEV_Final");
    check(e.QEV_GetEVersion() == 0, "no version after final");
    // After final the nearby list is gone: a search finds nothing and does not touch freed memory.
    count[0] = 7;
    r = e.QEV_SearchInDataWithString(LON, LAT + 50, NORTH, 0.0, count, 2, buf, null, w);
    check(r == 0 && count[0] == 0, "search after final gives nothing");
    check(w.msd == before, "no nearby point: the wrapper keeps its array");
    check(e.QEV_Initialize(dir + "/missing/") == 0, "missing database gives 0");
    r = e.QEV_SearchInDataWithString(LON, LAT + 90, NORTH, 0.0, count, 2, buf, null, w);
    check(r == 0 && count[0] == 0, "search without a database gives nothing");
    e.QEV_Final();
    String longDir = "/"
        + "d".repeat(400) + "/";
    check(e.QEV_Initialize(longDir) == 0, "overlong directory is refused");
    e.QEV_Final();
  }

  static void badArguments() {
    HawlEngine e = new HawlEngine();
    wrapperMarkSafeData w = new wrapperMarkSafeData();
    int[] count = new int[1];
    byte[] ok = new byte[200];
    check(e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0, null, 2, ok, null, w) == 0,
        "null count array");
    check(e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0, new int[0], 2, ok, null, w) == 0,
        "empty count array");
    check(e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0, count, 2, null, null, w) == 0,
        "null text array");
    check(e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0, count, 2, new byte[199], null, w) == 0,
        "short text array");
    check(e.QEV_SearchInDataWithString(LON, LAT, NORTH, 0, count, 2, ok, null, null) == 0,
        "null wrapper");
    check(e.USP_StorePOI(null, 0) == 0, "null point");
    USPPOI noHead = new USPPOI();
    noHead.stPH = null;
    check(e.USP_StorePOI(noHead, 0) == 0, "point without head");
    USPPOI noName = new USPPOI();
    noName.szName = null;
    check(e.USP_DeletePOI(noName, 0) == 0, "point without name array");
    check(e.USP_GetData(null, 0) == 0, "null wrapper for the points");
    check(e.USP_GetSoundPOI(null, null, new byte[10]) == -1, "null search");
    check(e.USP_GetSoundPOI(new USPSearch(), null, null) == -1, "null text");
    check(e.USP_Init(null) == 0, "null directory");
  }

  static void userPoints(Path dir) throws Exception {
    HawlEngine e = new HawlEngine();
    check(e.USP_Init(dir.toString()) == 1, "USP_Init");
    wrapperUSPPOI wu = new wrapperUSPPOI();
    check(e.USP_GetData(wu, 1) == 0 && wu.wrapperup == null,
        "reload without a file gives 0, wrapper untouched");
    USPPOI p = new USPPOI();
    p.stPH.usType = 1;
    p.stPH.usSpeed = 40;
    p.stPH.lLon = LON;
    p.stPH.lLat = LAT + 1134; // 126 m north
    p.szName = new byte[80]; // longer than the 50-byte field: cut
    Arrays.fill(p.szName, (byte) 'n');
    p.szDateTime = "2024-05-01 08:00".getBytes(StandardCharsets.US_ASCII);
    check(e.USP_StorePOI(p, 1) == 1, "store with save");
    check(Files.size(dir.resolve("uspoi.pat")) == 4 + 140, "file of one record");

    wu.wrapperup = null;
    check(e.USP_GetData(wu, 1) == 1 && wu.wrapperup != null && wu.wrapperup.length == 1,
        "one point read back");
    if (wu.wrapperup != null && wu.wrapperup.length == 1) {
      USPPOI q = wu.wrapperup[0];
      check(q.stPH.lLat == LAT + 1134 && q.stPH.usSpeed == 40, "numeric fields");
      check(text(q.szName).equals("n".repeat(50)),
          "name cut to 50 bytes: " + text(q.szName).length());
      check(text(q.szDateTime).equals("2024-05-01 08:00"), "date text");
    }
    check(e.USP_SetLangType(130) == 1, "English points");
    USPSearch s = new USPSearch();
    s.usAngle = NORTH;
    s.usSpeed = 50;
    s.lLon = LON;
    s.lLat = LAT;
    byte[] small = new byte[10];
    check(e.USP_GetSoundPOI(s, null, small) == 0, "point warned of");
    check(text(small).equals("[n2]in abo"), "sentence cut to the array: " + text(small));
    p.stPH.lLat = LAT + 1134;
    check(e.USP_DeletePOI(p, 1) == 1, "delete with save");
    check(Files.size(dir.resolve("uspoi.pat")) == 4, "file of no record");
    check(e.USP_WriteAllData() == 1, "write");
    check(e.USP_Release() == 1, "release");
  }
}
