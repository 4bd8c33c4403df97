import com.quillfen.jvq.Kartova;
import com.quillfen.jvq.MAPPOINT;
import com.quillfen.jvq.MAPRECT;
import com.quillfen.jvq.NAVIVERSION;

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

/** Drives the engine natives of libKartova46 from a JVM on roots written by the fixture helper. */
public class KartovaTest {
    private static int failures = 0;
    private static int passes = 0;

    private static void check(boolean ok, String what) {
        if (ok) {
            passes++;
        } else {
            failures++;
            System.out.println("FAIL: " + what);
        }
    }

    private static String text(byte[] b) {
        int n = 0;
        while (n < b.length && b[n] != 0) n++;
        return new String(b, 0, n, StandardCharsets.ISO_8859_1);
    }

    /** Runs the helper with its arguments; returns the map, POI and user roots it wrote. */
    private static String[] writeRoots(String helper, String... args) throws Exception {
        List<String> cmd = new ArrayList<>();
        cmd.add(helper);
        for (String a : args) cmd.add(a);
        Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
        List<String> lines = new ArrayList<>();
        try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream()))) {
            for (String line; (line = r.readLine()) != null; ) lines.add(line);
        }
        if (p.waitFor() != 0 || lines.size() != 3) throw new IllegalStateException("fixture: " + lines);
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

    /** Coordinate natives against the main view of a 320 x 240 screen. */
    private static void coordinates() {
        check(Kartova.JVQ_SetParam(0, 240 << 16 | 320) == 1, "screen 320 x 240");
        check(Kartova.JVQ_SetParam(10, 120 << 16 | 160) == 1 && Kartova.JVQ_GetParam(10) == (120 << 16 | 160), "screen centre");
        int[] x = {160}, y = {120}, lon = {7}, lat = {7};
        Kartova.JVQ_ConvertCoord(0, x, y, lon, lat);
        int cLon = lon[0], cLat = lat[0];
        check(Math.abs(cLon - 116319100) < 100 && Math.abs(cLat - 39952600) < 100,
              "screen centre is the default view centre: " + cLon + ", " + cLat);
        check(x[0] == 160 && y[0] == 120, "screen point kept in the world direction");
        x[0] = -1;
        y[0] = -1;
        Kartova.JVQ_ConvertCoord(1, x, y, lon, lat);
        check(Math.abs(x[0] - 160) <= 1 && Math.abs(y[0] - 120) <= 1, "view centre back to the screen: " + x[0] + ", " + y[0]);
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
        check(gLon[0] == 116000000 && gLat[0] == 40000000, "arc-seconds to degrees: " + gLon[0] + ", " + gLat[0]);
        a[0] = b[0] = 0;
        gLon[0] = 120500000;
        Kartova.JVQ_WGSToGD(1, a, b, gLon, gLat);
        check(a[0] == 444211200 && b[0] == 40 * 3600 * 1024 && gLon[0] == 120500000, "degrees to arc-seconds: " + a[0]);

        check(Kartova.JVQ_CalcDistance(116000000, 40000000, 116000000, 40001000) == 111, "a thousandth of a degree north");

        MAPPOINT[] square = points(116000000, 40000000, 116000000, 40001000, 116001000, 40001000, 116001000, 40000000);
        check(Kartova.JVQ_GetMultiPtSQ(square, 4) == 9471, "area of the square: " + Kartova.JVQ_GetMultiPtSQ(square, 4));
        check(Kartova.JVQ_GetMultiPtSQ(square, 40) == 9471, "count beyond the array takes the array");
        MAPPOINT[] reversed = {square[3], square[2], square[1], square[0]};
        check(Kartova.JVQ_GetMultiPtSQ(reversed, 4) == 0, "other orientation");
        check(Kartova.JVQ_GetMultiPtSQ(square, 2) == 0 && Kartova.JVQ_GetMultiPtSQ(square, -3) == 0, "fewer than 3 points");
        check(Kartova.JVQ_GetMultiPtSQ(new MAPPOINT[] {square[0], null, square[2]}, 3) == 0, "null element converts nothing");

        // A line across the view through its centre: one part, cut at the screen edges.
        MAPPOINT[] line = points(cLon - 1000000, cLat, cLon + 1000000, cLat);
        MAPRECT bounds = new MAPRECT(cLon - 1000000, cLat, cLon + 1000000, cLat);
        MAPPOINT[] out = fresh(4, 99, 99);
        int[] n = {-5};
        int parts = Kartova.JVQ_LineToLine(line, 2, out, n, bounds);
        check(parts == 1 && n[0] == 2, "line across the view: " + parts + " part(s), " + n[0] + " points");
        check(Math.min(out[0].x, out[1].x) <= 0 && Math.max(out[0].x, out[1].x) >= 319, "cut at the screen edges: " + out[0].x + ".." + out[1].x);
        check(Math.abs(out[0].y - 120) <= 1 && out[2].x == 99, "on the centre row, nothing beyond");
        // A zigzag that leaves and re-enters the view: two parts, written one after the other.
        MAPPOINT[] zig = points(cLon - 1000000, cLat, cLon, cLat, cLon, cLat + 5000000, cLon + 100, cLat + 5000000, cLon + 100, cLat);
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
        check(Kartova.JVQ_LineToLine(points(80000000, 20000000, 80001000, 19999000), 2, out, n, away) == 0 && n[0] == 0
              && out[0].x == 99, "line beside the view");
        n[0] = 7;
        check(Kartova.JVQ_LineToLine(line, 2, out, n, null) == 0 && n[0] == 7, "no rectangle: nothing done");
        check(Kartova.JVQ_LineToLine(line, 2, out, new int[0], bounds) == 1, "empty outCount array");

        Kartova.JVQ_ConvertCoord2(1, 2);
        Kartova.JVQ_GetMatrixInfo(null);
        Kartova.UI_SetScreenSize(800, 480);
        check(Kartova.JVQ_TransfTo3dWor(1, 2) == 0 && Kartova.JVQ_GetParam(0) == (240 << 16 | 320), "stub natives do nothing");
    }

    public static void main(String[] args) throws Exception {
        String helper = args[0];
        Path base = Files.createTempDirectory("kartova_jvm");
        try {
            String[] r = writeRoots(helper, base.resolve("good").toString());
            check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1, "start-up on the sample roots");
            check(Kartova.JVQ_GetLastError() == 0, "error word 0 after start-up");

            NAVIVERSION v = new NAVIVERSION();
            check(Kartova.JVQ_GetVersion(r[0], v) == 1, "version of the sample map data");
            check(text(v.Engine.szVersion).equals("V 4.6.0812.0211"), "engine version text: " + text(v.Engine.szVersion));
            check(v.Engine.nData3 == 812 && v.Engine.nData4 == 211, "engine version numbers");
            check(text(v.Map.szVersion).equals("V 12.3.0812.0001"), "map version text: " + text(v.Map.szVersion));
            check(v.Map.nData1 == 12, "map data bias number");
            check(text(v.szClientId).equals("KQ-SAMPLE"), "client id: " + text(v.szClientId));
            coordinates();
            check(!Files.exists(Path.of(r[2], "config")), "the start-up writes no configuration");
            check(Kartova.JVQ_SetParam(23, 100) == 1 && Kartova.JVQ_SaveParam() == 1, "save while started");
            byte[] cfg = Files.readAllBytes(Path.of(r[2], "config"));
            check(cfg.length == 217 && new String(cfg, 4, 6, StandardCharsets.ISO_8859_1).equals("V 1.06"), "saved configuration");
            check(java.util.Arrays.equals(cfg, Files.readAllBytes(Path.of(r[2], "config_bak"))), "copy equals the configuration");
            check(!Files.exists(Path.of(r[2], "config.tmp")) && !Files.exists(Path.of(r[2], "config_bak.tmp")), "no temporaries left");
            Kartova.JVQ_Release();
            check(Files.size(Path.of(r[2], "config")) == 217, "configuration saved by the release");
            // The next start-up takes the saved settings, from the copy when the main file is damaged.
            cfg[60] ^= 1;
            Files.write(Path.of(r[2], "config"), cfg);
            check(Kartova.JVQ_Initialize(r[0], r[1], r[2]) == 1 && Kartova.JVQ_GetParam(23) == 100, "settings from the copy");
            Kartova.JVQ_Release();

            // A map root without data leaves the Java record untouched.
            NAVIVERSION untouched = new NAVIVERSION();
            untouched.szClientId[0] = 'x';
            check(Kartova.JVQ_GetVersion(base.toString() + "/nothing/", untouched) == 0, "version of no data");
            check(untouched.szClientId[0] == 'x' && untouched.Engine.nData1 == 0, "record untouched on failure");

            // Only the level-1 mesh index missing: the map file error, and release still runs.
            String[] m = writeRoots(helper, base.resolve("nomapidx1").toString(), "idx/mapidx1.dat");
            check(Kartova.JVQ_Initialize(m[0], m[1], m[2]) == 0, "start-up without idx/mapidx1.dat");
            check(Kartova.JVQ_GetLastError() == 0x01020001, String.format("error word %08x", Kartova.JVQ_GetLastError()));
            Kartova.POI_Release();

            // Null and overlong roots are refused as path errors.
            check(Kartova.JVQ_Initialize(null, r[1], r[2]) == 0, "null map root");
            check(Kartova.JVQ_GetLastError() == 0x07020003, "path error for a null root");
            check(Kartova.JVQ_Initialize("/" + "m".repeat(400) + "/", r[1], r[2]) == 0, "overlong map root");
            check(Kartova.JVQ_GetLastError() == 0x07020003, "path error for an overlong root");
            Kartova.JVQ_Release();

            // Parameters: id 43 is not reachable from Java, 67 is, 68 and -1 are unknown.
            check(Kartova.POI_Initialize(base.toString() + "/") == 0, "POI start-up without data");
            check(Kartova.JVQ_GetParam(0) == 0, "failed POI start-up leaves the screen size");
            String[] single = writeRoots(helper, "--one", base.resolve("single").toString());
            check(Kartova.POI_Initialize(single[0]) == 1, "POI start-up on one root");
            check(Kartova.JVQ_GetParam(0) == 0x00140014, "POI start-up sets a 20 x 20 screen");
            check(Kartova.JVQ_GetParam(43) == 0 && Kartova.JVQ_SetParam(43, 1) == 0, "id 43 refused");
            check(Kartova.JVQ_SetParam(67, 1) == 1 && Kartova.JVQ_GetParam(67) == 1, "id 67 reaches the settings");
            check(Kartova.JVQ_GetParam(68) == 0 && Kartova.JVQ_SetParam(-1, 0) == 0, "ids outside 0..67");
            check(Kartova.JVQ_SetParam(23, 55) == 1 && Kartova.JVQ_GetParam(23) == 120, "refused value keeps the field");
            check(Kartova.JVQ_SaveParam() == 1, "save while started");
            check(Kartova.JVQ_ResetParam() == 1 && Kartova.JVQ_GetParam(67) == 0, "reset restores defaults");
            Kartova.POI_Release();

            check(Kartova.add(0, 0) == 0 && Kartova.add(1, 0) == 0, "probe slots are 0");
        } finally {
            removeTree(base);
        }
        System.out.println(passes + " passed, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
