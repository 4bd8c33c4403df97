import static kq.testing.Checks.check;

import com.quillfen.jvq.*;

import java.nio.file.Path;

/** POI search natives: the hit store filled through the search callback, lists, masks and stubs. */
final class KartovaPoi {
  private KartovaPoi() {}

  private static boolean all(byte[] b, int from, int to, char c) {
    for (int i = from; i < to; i++) {
      if (b[i] != (byte) c)
        return false;
    }
    return true;
  }

  /** A condition whose search finds nothing (search type 7). */
  private static SEARCHCONDITION noHits() {
    SEARCHCONDITION c = new SEARCHCONDITION();
    c.nSearchType = 7;
    c.lAdminCode = 110100;
    return c;
  }

  private static POI[] stored() {
    wrapperPOI h = new wrapperPOI();
    Kartova.JVQ_SearchPOI(h);
    return h.pois;
  }

  private static void hitStore() {
    wrapperPOI h = new wrapperPOI();
    POI[] sentinel = new POI[0];
    h.pois = sentinel;
    check(Kartova.JVQ_SearchPOI(noHits()) == 0, "a search without hits: 0");
    Kartova.JVQ_SearchPOI(h);
    check(h.pois == sentinel, "no hits: the holder is untouched");
    check(Kartova.JVQ_SearchPOI((SEARCHCONDITION) null) == 0, "null condition: 0");

    // Two batches of 300: the first 300 and the first 200 of the second, in delivery order.
    KartovaPoiProbe.deliver(300, 0);
    KartovaPoiProbe.deliver(300, 1000);
    POI[] s = stored();
    check(s != null && s.length == 500, "500 hits kept");
    if (s == null || s.length != 500)
      return;
    check(s[0].lLon == 0 && s[299].lLon == 299 && s[300].lLon == 1000 && s[499].lLon == 1199
            && s[499].lLat == 2398,
        "first batch whole, then the head of the second");
    check(KartovaTest.text(s[300].szName).equals("p1000") && s[0].nPOIType == 101
            && all(s[7].szTown, 0, 64, 'T'),
        "records converted whole");
    KartovaPoiProbe.deliver(10, 9000);
    POI[] again = stored();
    check(again.length == 500 && again[499].lLon == 1199,
        "a full store drops later batches and reads the same again");

    // A new search empties the store; 512 hits in one batch keep the first 500.
    check(Kartova.JVQ_SearchPOI(noHits()) == 0, "a second search");
    KartovaPoiProbe.deliverNothing();
    wrapperPOI none = new wrapperPOI();
    none.pois = sentinel;
    Kartova.JVQ_SearchPOI(none);
    check(none.pois == sentinel, "a null list or a count of 0 or less stores nothing");
    KartovaPoiProbe.deliver(512, 5000);
    POI[] big = stored();
    check(
        big.length == 500 && big[0].lLon == 5000 && big[499].lLon == 5499, "the first 500 of 512");
  }

  private static void lists() {
    ADMININFO[] a = KartovaPoiProbe.admins(1000);
    check(a != null && a.length == 1000 && a[999].lAdminCode == 110999
            && KartovaTest.text(a[999].szAdminName).equals("a999")
            && all(a[999].szAdminSpell, 0, 32, 'S'),
        "1000 area records convert");
    check(KartovaPoiProbe.admins(0) == null, "no records: null");
    CLASSINFO[] c = KartovaPoiProbe.classes(3);
    check(c.length == 3 && c[2].nType == 102 && c[2].nUpperLimit == 2
            && KartovaTest.text(c[2].szName).equals("c2"),
        "class records");
    LWORD[] w = KartovaPoiProbe.words(2);
    check(w.length == 2 && w[1].wCode == (short) 0xB0A2 && w[1].lCount == 3, "predictive words");
    ADMININFOEX ex = new ADMININFOEX();
    ex.szCityName = null;
    ex.szTownName = new byte[5];
    KartovaPoiProbe.adminEx(ex);
    check(ex.lAdminCode == 110108 && KartovaTest.text(ex.szProvName).equals("P")
            && ex.szCityName == null && all(ex.szTownName, 0, 5, 'T'),
        "area names: a short array takes its length, a null one is skipped");
  }

  private static void natives() {
    ADMININFOEX info = new ADMININFOEX();
    info.lAdminCode = -3;
    check(Kartova.JVQ_GetAdminInfo(10000, info) == 0 && info.lAdminCode == -3,
        "no area 10000: untouched");
    check(Kartova.JVQ_GetAdminInfo(110000, null) == 0 && Kartova.JVQ_GetCurAdminInfo(null) == 0,
        "null record: 0");

    TARVISHCONDITION t = new TARVISHCONDITION();
    t.lAdminCode = 110100;
    int[] count = {-7};
    wrapperLWORD lw = new wrapperLWORD();
    LWORD[] sentinel = new LWORD[0];
    lw.lw = sentinel;
    check(Kartova.JVQ_GetTarvishWord(t, count, lw) == 0 && count[0] == -7 && lw.lw == sentinel,
        "no predictive words: count and holder untouched");

    int[] mask = {-1};
    check(Kartova.JVQ_GetMatchInfo((short) 2, "BD", "ABCD", mask) == 1 && mask[0] == 0b1010,
        "match mask");
    int[] kept = {-1};
    check(Kartova.JVQ_GetMatchInfo((short) 2, "DB", "ABCD", kept) == 0 && kept[0] == -1,
        "no match: mask untouched");
    check(Kartova.JVQ_GetMatchInfo((short) 2, null, "ABCD", kept) == 0
            && Kartova.JVQ_GetMatchInfo((short) 2, "B", null, kept) == 0,
        "null strings: 0");

    check(Kartova.JVQ_SetSearchFlag(1) == 1 && Kartova.JVQ_GetSearchFlag() == 1, "stop flag set");
    check(
        Kartova.JVQ_SetSearchFlag(0) == 1 && Kartova.JVQ_GetSearchFlag() == 0, "stop flag cleared");
    check(Kartova.JVQ_FreeAllPOI(0) == 0, "mode 0 frees nothing");

    byte[] text = {9, 9, 9};
    check(Kartova.JVQ_GetAreaPoiCount(110100, 850) == 0 && Kartova.JVQ_GetLibMemSize() == 0
            && Kartova.JVQ_GetTextByIndex(new byte[] {1, 0}, 1, text, 3) == 0 && text[0] == 9,
        "stubs: 0, nothing written");
    wrapperCLASSINFO ci = new wrapperCLASSINFO();
    check(Kartova.JVQ_GetClassInfo((short) 0, null) == 0 && Kartova.JVQ_GetSubAdmin(0, null) == 0,
        "null holders: 0");
  }

  /** A class search over 600 places of one city through the POI libraries. */
  private static void search(String helper, Path base) throws Exception {
    String[] r = KartovaTest.writeRoots(helper, "--searchpoi", base.resolve("search").toString());
    check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1, "start-up on the search roots");
    // The facade's own delivery order, seen by a callback of the probe.
    int[] order = new int[2 * 600];
    check(KartovaPoiProbe.searchDirect((short) 1, (short) 101, 310100, 0, 0, 0, order) == 512,
        "512 hits delivered");
    SEARCHCONDITION c = new SEARCHCONDITION();
    c.nSearchType = 1;
    c.nClassType = 101;
    c.lAdminCode = 310100;
    check(c.szKeyWord == null && Kartova.JVQ_SearchPOI(c) == 500,
        "a search with a null keyword that delivers 512 hits: 500");
    POI[] s = stored();
    boolean inOrder = s != null && s.length == 500;
    for (int i = 0; inOrder && i < 500; i++)
      inOrder = s[i].lLon == order[2 * i] && s[i].lLat == order[2 * i + 1];
    check(inOrder && s[0].szName[0] != 0 && s[0].lAdminCode == 310100,
        "the first 500 in delivery order: " + (s == null ? -1 : s.length));
    check(Kartova.JVQ_SearchPOI(c) == 500 && stored().length == 500,
        "the next search refills the store");

    ADMININFOEX info = new ADMININFOEX();
    check(Kartova.JVQ_GetAdminInfo(310100, info) == 1 && info.lAdminCode == 310100
            && info.szCityName[0] != 0,
        "area names of the city: " + info.lAdminCode);
    int[] lon = {0}, lat = {0};
    check(Kartova.JVQ_GetAdminCoord(310100, lon, lat) == 1 && lon[0] == 121400000
            && lat[0] == 31200000,
        "position of the city: " + lon[0] + ", " + lat[0]);
    wrapperADMININFO sub = new wrapperADMININFO();
    int ns = Kartova.JVQ_GetSubAdmin(310100, sub);
    check(ns > 0 && sub.admininfo.length == ns, "sub-areas of the city: " + ns);
    POI near = new POI();
    check(Kartova.JVQ_GetNearPOI(order[0], order[1], near) == 1 && near.lLon == order[0]
            && near.lLat == order[1] && near.szName[0] != 0,
        "nearest place at a hit: " + near.lLon + ", " + near.lLat);
  }

  /** Starts the engine on sample roots and drives the POI natives. */
  static void run(String helper, Path base) throws Exception {
    String[] r = KartovaTest.writeRoots(helper, base.resolve("poi").toString());
    check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1, "start-up for the POI natives");
    hitStore();
    lists();
    natives();
    Kartova.JVQ_Release();
    search(helper, base);
    Kartova.JVQ_Release();
  }
}
