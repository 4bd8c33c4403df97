import static kq.testing.Checks.check;

import com.quillfen.jvq.*;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Favourites, tracks and avoided roads from Java, on roots whose user folder holds written files.
 */
final class KartovaUserData {
  private KartovaUserData() {}

  private static byte[] bytes(int width, int... b) {
    byte[] out = new byte[width];
    for (int i = 0; i < b.length; i++) out[i] = (byte) b[i];
    return out;
  }

  private static boolean samePoi(POI a, POI b) {
    return a.lLon == b.lLon && a.lLat == b.lLat && a.nPOIType == b.nPOIType
        && a.nRoadNo == b.nRoadNo && a.lDistance == b.lDistance && a.lAdminCode == b.lAdminCode
        && Arrays.equals(a.szName, b.szName) && Arrays.equals(a.szAddr, b.szAddr)
        && Arrays.equals(a.szTel, b.szTel) && Arrays.equals(a.szTown, b.szTown);
  }

  private static int favourites(int cls) {
    wrapperPOI h = new wrapperPOI();
    return Kartova.JVQ_GetFavorite(h, cls);
  }

  /** The main view at scale level 8 over the view centre on a 320 x 240 screen. */
  private static void centreView() {
    check(Kartova.JVQ_SetParam(0, 240 << 16 | 320) == 1
            && Kartova.JVQ_SetParam(10, 120 << 16 | 160) == 1,
        "screen");
    check(Kartova.JVQ_SetParam(8, 8) == 1, "scale level 8");
    Kartova.JVQ_MoveMap(1, 116319100, 39952600);
  }

  private static void favouriteStatus() {
    FAVORITESTATUS st = new FAVORITESTATUS();
    SUBFAVORITESTATUS[] sub = new SUBFAVORITESTATUS[10];
    for (int i = 0; i < sub.length; i++) {
      sub[i] = new SUBFAVORITESTATUS();
      sub[i].lTotalRecords = -5;
      sub[i].lCurRecords = -5;
    }
    st.SubFavorite = sub;
    check(Kartova.JVQ_GetFavoriteStatus(st) == 1, "favourite status");
    int capacities = 0;
    for (int i = 0; i < 8; i++) capacities += sub[i].lTotalRecords;
    check(sub[2].lCurRecords == 2 && st.lCurRecords == 2 && sub[0].lCurRecords == 0
            && sub[7].lTotalRecords > 0,
        "two favourites in class 2: " + sub[2].lCurRecords + " of " + st.lCurRecords);
    check(st.lTotalRecords == capacities && capacities > 0,
        "total capacity is the sum of the classes: " + st.lTotalRecords);
    check(sub[8].lTotalRecords == -5 && sub[8].lCurRecords == -5 && sub[9].lCurRecords == -5,
        "elements past class 7 untouched");
    FAVORITESTATUS shortOne = new FAVORITESTATUS();
    shortOne.SubFavorite = new SUBFAVORITESTATUS[] {new SUBFAVORITESTATUS(), null};
    check(Kartova.JVQ_GetFavoriteStatus(shortOne) == 1 && shortOne.SubFavorite[0].lTotalRecords > 0
            && shortOne.lCurRecords == 2,
        "a shorter array takes its classes; a null element is skipped");
  }

  private static POI place(int cls, int lon, String name) {
    POI p = new POI();
    p.lLon = lon;
    p.lLat = 39952600;
    p.nPOIType = (short) (cls << 8 | 5);
    p.nRoadNo = 7;
    p.lDistance = 123;
    p.lAdminCode = 110108;
    byte[] n = name.getBytes(java.nio.charset.StandardCharsets.ISO_8859_1);
    System.arraycopy(n, 0, p.szName, 0, n.length);
    p.szName[n.length] = (byte) 0xC4; // a GBK character after the ASCII part
    p.szName[n.length + 1] = (byte) 0xE3;
    p.szAddr[0] = 'a';
    p.szTel[0] = '1';
    p.szTown[0] = 't';
    return p;
  }

  private static void favouriteEdits(String[] r) {
    wrapperPOI h = new wrapperPOI();
    check(Kartova.JVQ_GetFavorite(h, 2) == 2 && h.pois.length == 2, "class 2 from its file");
    check(KartovaTest.text(h.pois[0].szName).equals("work")
            && KartovaTest.text(h.pois[1].szName).equals("home") && h.pois[1].lLon == 116319100
            && (h.pois[1].nPOIType >> 8) == 2,
        "newest first, fields converted");
    wrapperPOI none = new wrapperPOI();
    POI[] sentinel = new POI[0];
    none.pois = sentinel;
    check(Kartova.JVQ_GetFavorite(none, 3) == 0 && none.pois == sentinel,
        "class without favourites: holder untouched");
    check(Kartova.JVQ_GetFavorite(null, 2) == 0, "null holder: 0");

    wrapperPOINTOBJECT pts = new wrapperPOINTOBJECT();
    int np = Kartova.JVQ_GetFavoriteObject(pts);
    check(np == 2 && pts.ptobj.length == 2 && pts.ptobj[0].ptPnt.x > 0,
        "favourites in the main view: " + np);

    // Added, saved, released and read back after a new start-up.
    POI added = place(3, 116320000, "shop");
    check(Kartova.JVQ_AddFavorite(added) == 1 && Kartova.JVQ_SaveFavorite(3) == 1,
        "add and save class 3");
    POI full = place(4, 116321000, "");
    Arrays.fill(full.szName, (byte) 'N');
    Arrays.fill(full.szTel, (byte) '9');
    check(Kartova.JVQ_AddFavorite(full) == 1 && Kartova.JVQ_SaveFavorite(4) == 1,
        "add a place whose name fills its array");
    check(Kartova.JVQ_AddFavorite(null) == 0, "null POI: 0");
    Kartova.JVQ_Release();
    check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1, "second start-up");
    wrapperPOI back = new wrapperPOI();
    check(Kartova.JVQ_GetFavorite(back, 3) == 1 && samePoi(back.pois[0], added),
        "the saved favourite comes back byte for byte");
    wrapperPOI fullBack = new wrapperPOI();
    byte[] name = new byte[120];
    Arrays.fill(name, 0, 119, (byte) 'N');
    byte[] tel = new byte[64];
    Arrays.fill(tel, 0, 63, (byte) '9');
    check(Kartova.JVQ_GetFavorite(fullBack, 4) == 1 && Arrays.equals(fullBack.pois[0].szName, name)
            && Arrays.equals(fullBack.pois[0].szTel, tel),
        "a full array keeps its last byte for the terminating 0");

    // Deletions: the class reaches the class, the index the index.
    check(Kartova.JVQ_DelFavorite(2, 0) == 1, "delete the newest of class 2");
    wrapperPOI left = new wrapperPOI();
    check(Kartova.JVQ_GetFavorite(left, 2) == 1
            && KartovaTest.text(left.pois[0].szName).equals("home"),
        "home is left");
    check(Kartova.JVQ_DelFavoriteEx(left.pois[0], 3) == 0 && favourites(2) == 1,
        "class 3 has no place there");
    check(Kartova.JVQ_DelFavoriteEx(left.pois[0], 2) == 1 && favourites(2) == 0,
        "delete class 2's place at its position");
  }

  private static void tracks(String user) throws Exception {
    byte[] file = Files.readAllBytes(Path.of(user, "trc", "trip.dat"));
    check(Kartova.JVQ_SetParam(27, 1) == 1, "tracks shown");
    check(Kartova.JVQ_LoadTrack("trip", 1) == 1, "load the track with mode 1");
    check(Kartova.JVQ_TrackReplaying() == 0, "loaded for showing, not for replay");
    wrapperTRACKOBJECT th = new wrapperTRACKOBJECT();
    int nt = Kartova.JVQ_GetTrackObject(th);
    boolean whole = nt > 0 && th.trackobj.length == nt;
    for (int i = 0; whole && i < nt; i++)
      whole = th.trackobj[i].pPntArray.length == th.trackobj[i].nCount;
    check(whole, "the shown track's polylines: " + nt);
    check(Kartova.JVQ_UnloadTrack("trip") == 1, "unload");
    check(Kartova.JVQ_LoadTrack("../trc/trip", 0) == 0,
        "a name that leaves the track folder is refused");
    check(Kartova.JVQ_LoadTrack(null, 0) == 0 && Kartova.JVQ_UnloadTrack(null) == 0
            && Kartova.JVQ_StartTrackReplay(null) == 0,
        "null names: 0");
    check(Kartova.JVQ_StartTrackReplay("trip") == 1 && Kartova.JVQ_TrackReplaying() == 1,
        "replay steps");
    Kartova.JVQ_EndTrackReplay();
    check(Kartova.JVQ_TrackReplaying() == 0, "no step after the end");
    check(Kartova.JVQ_StopTrackNavi() == 1, "stop track navigation");
    check(Arrays.equals(file, Files.readAllBytes(Path.of(user, "trc", "trip.dat"))),
        "the track file is unchanged");
  }

  private static int avoided(wrapperAVOIDINFO h) {
    return Kartova.JVQ_GetAllAvoidInfo(h);
  }

  private static void avoidedRoads() {
    wrapperAVOIDINFO h = new wrapperAVOIDINFO();
    check(avoided(h) == 1 && h.avoidinfo[0].lChinaRoadID == 77
            && KartovaTest.text(h.avoidinfo[0].szRoadName).equals("ring"),
        "the written avoided road");
    check(Kartova.JVQ_CheckAvoidRoad(77) == 1, "road 77 is avoided");

    // A road of the view picked at a point, added, listed and checked.
    wrapperLINEOBJECT lh = new wrapperLINEOBJECT();
    Kartova.JVQ_GetLineObject(lh);
    int[] sx = {0}, sy = {0}, lon = {0}, lat = {0};
    for (LINEOBJECT l : lh.lobj == null ? new LINEOBJECT[0] : lh.lobj) {
      int mx = (l.pPntArray[0].x + l.pPntArray[1].x) / 2,
          my = (l.pPntArray[0].y + l.pPntArray[1].y) / 2;
      if (mx > 20 && mx < 300 && my > 20 && my < 220) {
        sx[0] = mx;
        sy[0] = my;
        break;
      }
    }
    Kartova.JVQ_ConvertCoord(0, sx, sy, lon, lat);
    wrapperROADINFO rh = new wrapperROADINFO();
    check(Kartova.JVQ_GetBindRoad(rh, lon[0], lat[0], 0) > 0, "a road to pick");
    if (rh.roadinfo == null)
      return;
    MAPPOINT on = rh.roadinfo[0].pVtct;
    AVOIDINFO av = new AVOIDINFO();
    check(Kartova.JVQ_GetAvoidRoadInfo(av, new wrapperLINEOBJECT(), on.x, on.y) == 1
            && av.lMeshNo != 0,
        "picked road");
    // The pick carries the road's link in the sample route data, and the store looks the link
    // up itself for a record that comes without one.
    int link = av.lChinaRoadID;
    check(link >= 2000, "the picked road's link: " + link);
    av.lChinaRoadID = 0;
    check(Kartova.JVQ_AddAvoidInfo(av) == 1, "add the picked road");
    av.lChinaRoadID = link;
    wrapperAVOIDINFO h2 = new wrapperAVOIDINFO();
    int n = avoided(h2);
    boolean listed = false;
    for (int i = 0; i < n; i++) {
      AVOIDINFO a = h2.avoidinfo[i];
      listed |= a.lChinaRoadID == av.lChinaRoadID && a.lMeshNo == av.lMeshNo
          && a.lRoadID == av.lRoadID && Arrays.equals(a.szRoadName, av.szRoadName);
    }
    check(n == 2 && listed, "the picked road is listed: " + n);
    check(Kartova.JVQ_CheckAvoidRoad(av.lChinaRoadID) == 1, "the picked road is avoided");
    check(Kartova.JVQ_DelAvoidInfo(av) == 1 && Kartova.JVQ_CheckAvoidRoad(av.lChinaRoadID) == 0
            && avoided(h2) == 1,
        "deleted again");
    check(Kartova.JVQ_AddAvoidInfo(null) == 0 && Kartova.JVQ_ChgAvoidInfo(null) == 0,
        "null record: 0");
  }

  private static void stubs(String user) throws Exception {
    byte[] track = Files.readAllBytes(Path.of(user, "trc", "trip.dat"));
    FAVORITESTATUS before = new FAVORITESTATUS();
    Kartova.JVQ_GetFavoriteStatus(before);
    int stubs = Kartova.JVQ_DelFavoriteFromList(new int[] {3}, 1, -1)
        + Kartova.JVQ_DelFavoriteFromListEx(new int[] {3}, 1, new POI())
        + Kartova.JVQ_SetMaxFavoriteNum(3, (short) 1) + Kartova.JVQ_DelAllAvoidInfo()
        + Kartova.JVQ_SetGpsTime(new TIMEINFO()) + Kartova.JVQ_StartTrackNavi(1)
        + Kartova.JVQ_IsDeviation(null) + Kartova.JVQ_GetMaxTrackNum()
        + Kartova.JVQ_SetMaxTrackNum(3) + Kartova.JVQ_TrackReName("trip", "other")
        + Kartova.JVQ_SetColorIndex("trip", (short) 3)
        + Kartova.JVQ_SetDefaultColor((short) 1, (short) 2)
        + Kartova.JVQ_GetTrackInfo("trip", new Object()) + Kartova.JVQ_SetTrackShow("trip", 0);
    check(stubs == 0, "every stub returns 0");
    FAVORITESTATUS after = new FAVORITESTATUS();
    Kartova.JVQ_GetFavoriteStatus(after);
    check(after.lTotalRecords == before.lTotalRecords && after.SubFavorite[3].lCurRecords == 1
            && after.SubFavorite[3].lTotalRecords == before.SubFavorite[3].lTotalRecords,
        "favourites unchanged");
    check(Kartova.JVQ_CheckAvoidRoad(77) == 1 && avoided(new wrapperAVOIDINFO()) == 1,
        "avoided roads unchanged");
    check(Arrays.equals(track, Files.readAllBytes(Path.of(user, "trc", "trip.dat")))
            && !Files.exists(Path.of(user, "trc", "other.dat")),
        "track file unchanged");
  }

  /**
   * A FIFO or a link where the avoided-road file belongs: the start-up neither waits for a writer
   * nor replaces the entry. The start-up runs on its own thread, bounded: should it block in the
   * FIFO's open, the test opens the FIFO's other end to release it and reports the hang.
   */
  private static void strangeAvoidFile(String helper, Path base) throws Exception {
    for (String kind : new String[] {"fifo", "link"}) {
      String[] r = KartovaTest.writeRoots(helper, base.resolve("avoid-" + kind).toString());
      Path trc = Files.createDirectories(Path.of(r[2], "trc"));
      Path file = trc.resolve("AvoidInfo.ai");
      Path target = trc.resolve("elsewhere");
      Files.write(target, new byte[] {1, 2, 3});
      if (kind.equals("fifo")) {
        check(new ProcessBuilder("mkfifo", file.toString()).start().waitFor() == 0, "mkfifo");
      } else {
        Files.createSymbolicLink(file, target);
      }
      int[] started = {-1};
      Thread t = new Thread(() -> started[0] = Kartova.JVQ_Initialize(r[0], r[1], r[2]));
      t.setDaemon(true);
      t.start();
      t.join(30_000);
      boolean hung = t.isAlive();
      if (hung) {
        try (java.io.FileOutputStream release = new java.io.FileOutputStream(file.toFile())) {
          // opening the other end lets the blocked open return
        }
        t.join();
      }
      check(!hung, kind + " as the avoided-road file: the start-up does not wait on it");
      check(started[0] == 1, kind + " as the avoided-road file: the start-up goes on");
      check((Kartova.JVQ_GetLastError() & 0xFFFFFFFFL) == 0x08020001L,
          kind + ": file error word " + Integer.toHexString(Kartova.JVQ_GetLastError()));
      check(avoided(new wrapperAVOIDINFO()) == 0, kind + ": no avoided roads");
      boolean left = kind.equals("fifo")
          ? Files
                .readAttributes(file, java.nio.file.attribute.BasicFileAttributes.class,
                    java.nio.file.LinkOption.NOFOLLOW_LINKS)
                .isOther()
          : Files.isSymbolicLink(file);
      check(left && Arrays.equals(Files.readAllBytes(target), new byte[] {1, 2, 3}),
          kind + ": the entry and what it points at are left as they were");
      Kartova.JVQ_Release();
    }
  }

  /** Starts the engine on fresh roots with the user's files and drives the natives. */
  static void run(String helper, Path base) throws Exception {
    String[] r = KartovaTest.writeRoots(helper, base.resolve("userdata").toString());
    KartovaTest.writeRoots(helper, "--userdata", r[2]);
    check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1, "start-up with the user's files");
    centreView();
    favouriteStatus();
    favouriteEdits(r);
    centreView();
    tracks(r[2]);
    avoidedRoads();
    stubs(r[2]);
    String other = base.resolve("elsewhere").toString() + "/";
    check(Kartova.JVQ_SetFavoritePath(other) == 1 && favourites(3) == 0,
        "user data moved to an empty folder");
    check(Kartova.JVQ_SetFavoritePath(null) == 0, "null path: 0");
    check(Kartova.JVQ_SetFavoritePath(r[2]) == 1 && favourites(3) == 1, "and back");
    Kartova.JVQ_Release();
    strangeAvoidFile(helper, base);
  }
}
