import com.quillfen.jvq.Kartova;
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
            Kartova.JVQ_Release();
            check(Files.size(Path.of(r[2], "config")) == 217, "configuration saved by the release");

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
