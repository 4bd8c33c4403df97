package com.zemra.android.test;

import static kq.testing.Checks.check;

import com.zemra.android.ZemraJNI;
import com.zemra.android.ZemraJNICallback;

import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;

import kq.testing.Checks;

/**
 * Drives libzemrajni from a JVM. Arguments: the fake game library, its variant lacking one entry
 * point, and the real game library.
 */
public final class ZemraBridgeTest {
  private static Path tmp;

  private static byte[] ascii(String s) {
    return s.getBytes(StandardCharsets.US_ASCII);
  }

  private static int link(String path) {
    byte[] b = path.getBytes(StandardCharsets.UTF_8);
    return ZemraJNI.initJNILink(b, b.length, 0);
  }

  /** A copy of the library under a path of exactly {@code length} bytes. */
  private static String copyAtLength(String lib, int length) throws Exception {
    Path dir = Files.createDirectories(tmp.resolve("p" + length));
    String base = dir.toString() + "/";
    int pad = length - base.length() - "/lib.so".length();
    StringBuilder name = new StringBuilder();
    // Components of at most 200 bytes.
    while (pad > 0) {
      int n = Math.min(pad, 200);
      if (pad - n == 1)
        n--; // leave room for "/" and one more byte
      name.append("d".repeat(n));
      pad -= n;
      if (pad > 0) {
        name.append('/');
        pad--;
      }
    }
    Path target = Path.of(base + name + "/lib.so");
    Files.createDirectories(target.getParent());
    Files.copy(Path.of(lib), target);
    String s = target.toString();
    if (s.getBytes(StandardCharsets.UTF_8).length != length) {
      throw new IllegalStateException("path length " + s.length());
    }
    return s;
  }

  private static void loading(String fake, String lacking) throws Exception {
    // A library lacking one name: -505; the natives whose pointer is missing do nothing.
    check(link(lacking) == -505, "library lacking one name gives -505");
    ZemraJNI.setHeightAdjust(3);
    ZemraJNI.setFBAppIDs(new byte[65], new byte[65], new byte[65]);
    ZemraJNI.javaToNativeFacebook(1, 2, null);
    check(link(tmp.resolve("missing.so").toString()) == -505, "missing library gives -505");

    // Any path the system accepts (PATH_MAX bytes with the terminator), however deep the
    // temporary folder; a longer one is refused.
    check(link(copyAtLength(fake, 4095)) == 0, "4095-byte path loads");
    check(link("/"
              + "d".repeat(4095))
            == -505,
        "4096-byte path refused");
    byte[] p = ascii(fake);
    check(ZemraJNI.initJNILink(p, -1, 0) == -505, "negative path length refused");
    check(ZemraJNI.initJNILink(p, p.length + 1, 0) == -505, "path length beyond the array refused");

    check(link(fake) == 0, "fake library links");
    String calls = FakeGame.takeCalls();
    check(calls.equals("initCallbacks\nsetAdOffsets 0 0\nsetHeightAdjust 0\n"),
        "link hands over callbacks and clears offsets: " + calls);
  }

  private static void natives() {
    ZemraJNI.setAdOffsets(10, 20, 110, 70);
    ZemraJNI.systemEvent(3);
    ZemraJNI.systemEvent(1);
    check(ZemraJNI.tickAndDraw(16) == 17, "tickAndDraw gives the game's result");
    ZemraJNI.pointerPressed(1, 2);
    ZemraJNI.pointerDragged(3, 4);
    ZemraJNI.pointerReleased(5, 6);
    ZemraJNI.reportAccelerometerPosition(7, 8, 9);
    ZemraJNI.keyPressed(23);
    ZemraJNI.keyReleased(23);
    ZemraJNI.initGLAttributes(565, 1, 1, 16, 8);
    ZemraJNI.setJavaGeneratedConstants(1, 0, 0, 1, 0, 1, 1, 0);
    ZemraJNI.setHeightAdjust(12);
    check(ZemraJNI.initNativeLibrary(800, 480, 1024, ascii("en_GB"), ascii("English"), ascii("dev"),
              ascii("1"), ascii("2"), ascii("3"), ascii("4.0"))
            == 7,
        "initNativeLibrary gives JNILink_init's result");
    ZemraJNI.initNativeLibrary(1, 2, 3, null, ascii(""), ascii("x"), null, null, null, null);
    String calls = FakeGame.takeCalls();
    String expected = "setAdOffsets 100 50\n"
        + "destroy\n"
        + "systemEvent 1\n"
        + "tickAndDraw 16\n"
        + "pointerPressed 1 2\n"
        + "pointerDragged 3 4\n"
        + "pointerReleased 5 6\n"
        + "reportAccelerometerPosition 7 8 9\n"
        + "keyPressed 23\n"
        + "keyReleased 23\n"
        + "initGLAttributes 565 1 1 16 8\n"
        + "setJavaGeneratedConstants 1 0 0 1 0 1 1 0\n"
        + "setHeightAdjust 12\n"
        + "init 800 480 1024 en_GB|English|dev|1|2|3|4.0\n"
        + "init 1 2 3 ||x||||\n";
    check(calls.equals(expected), "forwarded calls:\n" + calls);

    // Paths: the memory-card path only with a length above 0; bad lengths are refused.
    ZemraJNI.initResPaths(ascii("/sd/x"), 5, ascii("/store"), 6, ascii("pack.big"), 8);
    ZemraJNI.initResPaths(ascii("/sd"), 0, ascii("/store"), 3, ascii("p"), 9);
    ZemraJNI.initResPaths(null, 4, ascii("/s"), -1, null, 1);
    calls = FakeGame.takeCalls();
    expected = "initStoreDirPath 6 /store\n"
        + "initSDCardResPath 5 /sd/x\n"
        + "initResFileName 8 pack.big\n"
        + "initStoreDirPath 3 /st\n";
    check(calls.equals(expected), "resource paths:\n" + calls);

    // Identifiers: what fits into each array, never beyond it.
    byte[] a = new byte[70], b = new byte[10], c = new byte[65];
    ZemraJNI.setFBAppIDs(a, b, null);
    check(a[64] == 'a' && a[65] == 0 && b[9] == 'b' && c[0] == 0, "identifier arrays");
    ZemraJNI.javaToNativeFacebook(4, 5, ascii("hi"));
    ZemraJNI.javaToNativeFacebook(6, 7, null);
    calls = FakeGame.takeCalls();
    check(calls.equals("jr89w3fs\njavaToNativeFacebook 4 5 hi\njavaToNativeFacebook 6 7 null\n"),
        "facebook calls:\n" + calls);
  }

  private static int search(byte[] content, String marker, int markerLength) throws Exception {
    Path f = Files.createTempFile(tmp, "res", ".bin");
    Files.write(f, content);
    try (FileInputStream in = new FileInputStream(f.toFile())) {
      return ZemraJNI.initResFile(in.getFD(), ascii(marker), markerLength, 1234);
    }
  }

  private static void markerSearch() throws Exception {
    FakeGame.takeCalls();
    check(search(ascii("MARKdata"), "MARK", 4) == 0, "marker at byte 0");
    String calls = FakeGame.takeCalls();
    check(calls.startsWith("initFileFixes 1234 ") && calls.endsWith(" 0\n"),
        "file fixes with offset 0: " + calls);
    check(
        search(ascii("xyMMMMMARKtail"), "MARK", 4) == 6, "marker after repeats of its first byte");
    check(search(ascii("xxMAR"), "MARK", 4) == -1, "the end of the file ends the search");
    check(search(ascii("xxMARK"), "MARK", 0) == -1, "marker length 0 refused");
    check(search(ascii("xxMARK"), "MARK", 5) == -1, "marker length beyond its array refused");
    byte[] big = new byte[4_000_100];
    Arrays.fill(big, (byte) 'M');
    System.arraycopy(ascii("MARK"), 0, big, 4_000_000, 4);
    FakeGame.takeCalls();
    check(search(big, "MARK", 4) == -1, "no marker in the first 4,000,000 bytes");
    check(FakeGame.takeCalls().isEmpty(), "no file fixes without a marker");
    check(ZemraJNI.initResFile(null, ascii("M"), 1, 0) == -1, "no descriptor gives -1");
  }

  private static ZemraJNICallback.Call only(String what) {
    check(ZemraJNICallback.calls.size() == 1,
        what + ": one call, got " + ZemraJNICallback.calls.size());
    return ZemraJNICallback.calls.isEmpty() ? null : ZemraJNICallback.calls.get(0);
  }

  private static String log(Runnable r) throws Exception {
    Path f = tmp.resolve("stderr.txt");
    check(FakeGame.redirectStderr(f.toString()), "capture stderr");
    try {
      r.run();
    } finally {
      FakeGame.restoreStderr();
    }
    return Files.readString(f, StandardCharsets.ISO_8859_1);
  }

  private static void callbacks(String fake) throws Exception {
    byte[] name = ascii("intro_01.mp4");
    ZemraJNICallback.reset();
    ZemraJNICallback.movieEventResult = 9;
    check(FakeGame.fire(10, 1, 0, name, 12) == 9, "movieEvent gives Java's result");
    ZemraJNICallback.Call c = only("movieEvent 1");
    check(c != null && Arrays.equals(c.data, name) && c.args[0] == 1,
        "movieEvent hands the 12 bytes");
    // A path with characters beyond ASCII comes as UTF-8 with its byte length.
    byte[] utf8 = "f\u00e9\u4e2d.m4v".getBytes(StandardCharsets.UTF_8);
    ZemraJNICallback.reset();
    FakeGame.fire(10, 1, 0, utf8, utf8.length);
    c = only("movieEvent 1");
    check(c != null && utf8.length == 10 && Arrays.equals(c.data, utf8),
        "movieEvent hands the UTF-8 bytes");

    // With the debug flag: type 5 logs nothing, type 1 logs its lines.
    byte[] p = fake.getBytes(StandardCharsets.UTF_8);
    check(ZemraJNI.initJNILink(p, p.length, 1) == 0, "link with debug");
    ZemraJNICallback.reset();
    String quiet = log(() -> FakeGame.fire(10, 5, 0, null, 0));
    c = only("movieEvent 5");
    check(c != null && c.data == null && c.args[0] == 5, "movieEvent(5) hands null");
    check(!quiet.contains("movieEvent"), "movieEvent(5) logs nothing: " + quiet);
    String loud = log(() -> FakeGame.fire(10, 1, 0, name, 12));
    check(loud.contains("Entering callback ZemraJNI.movieEvent(1, not NULL, 12)"),
        "movieEvent(1) logs: " + loud);
    String dl = log(() -> ZemraJNI.systemEvent(2));
    check(dl.contains("Entering ZemraJNI.systemEvent(2)"), "natives log with debug: " + dl);
    check(ZemraJNI.initJNILink(p, p.length, 0) == 0, "link without debug");
    FakeGame.takeCalls();

    byte[] data = new byte[40];
    for (int i = 0; i < 40; i++) data[i] = (byte) (i * 7);
    ZemraJNICallback.reset();
    FakeGame.fire(12, 3, 40, data, 40);
    c = only("vxkEvent 3");
    check(c != null && Arrays.equals(c.data, data), "vxkEvent(3, 40) hands 40 bytes");
    ZemraJNICallback.reset();
    FakeGame.fire(12, 2, 40, ascii("abc"), 3);
    c = only("vxkEvent 2");
    check(c != null && Arrays.equals(c.data, ascii("abc")) && c.args[1] == 40,
        "vxkEvent(2) hands the text");
    ZemraJNICallback.reset();
    FakeGame.fire(12, 2, 0, null, 0);
    c = only("vxkEvent null");
    check(c != null && c.data == null, "vxkEvent without data hands null");

    ZemraJNICallback.reset();
    FakeGame.fire(9, 0, 0, ascii(""), 0);
    c = only("platformRequest 0");
    check(c != null && c.data != null && c.data.length == 0,
        "platformRequest of length 0: empty array");

    ZemraJNICallback.reset();
    FakeGame.fire(11, 4, 0, ascii(""), 0);
    FakeGame.fire(11, 4, 0, ascii("post"), 0);
    FakeGame.fire(14, 1, 2, null, 0);
    check(ZemraJNICallback.calls.size() == 3 && ZemraJNICallback.calls.get(0).data == null
            && Arrays.equals(ZemraJNICallback.calls.get(1).data, ascii("post"))
            && ZemraJNICallback.calls.get(2).data == null,
        "texts without their zero, null when empty");

    // Audio: Java's array is kept and filled; a null array makes no call.
    byte[] pcm = new byte[64];
    for (int i = 0; i < pcm.length; i++) pcm[i] = (byte) i;
    ZemraJNICallback.reset();
    FakeGame.fire(3, 0, 0, pcm, 64);
    check(ZemraJNICallback.calls.size() == 2
            && ZemraJNICallback.calls.get(1).name.equals("writeAudioData")
            && Arrays.equals(ZemraJNICallback.calls.get(1).data, pcm),
        "writeAudioData hands the samples");
    ZemraJNICallback.reset();
    ZemraJNICallback.refuseAudioArray = true;
    FakeGame.fire(3, 0, 0, pcm, 64);
    check(ZemraJNICallback.calls.size() == 1
            && ZemraJNICallback.calls.get(0).name.equals("getAudioDataArray"),
        "null audio array: no write call");
    ZemraJNICallback.refuseAudioArray = false;

    // An exception thrown by Java stays there: the next callback and the native return normally.
    ZemraJNICallback.reset();
    ZemraJNICallback.throwFromSoundEvent = true;
    FakeGame.fire(4, 1, 0, null, 0);
    ZemraJNICallback.audioIsPlayingResult = 3;
    check(FakeGame.fire(13, 0, 0, null, 0) == 3, "callback after a thrown exception");
    check(ZemraJNICallback.calls.size() == 2, "both callbacks reached Java");

    // The plain events, each once with its arguments.
    ZemraJNICallback.reset();
    ZemraJNICallback.audioIsPlayingResult = 1;
    FakeGame.fire(1, 1, 300, null, 0);
    FakeGame.fire(2, 16, 2, null, 44100);
    FakeGame.fire(4, 12, 0, null, 0);
    FakeGame.fire(5, 0, 0, null, 0);
    FakeGame.fire(6, 0, 0, null, 0);
    FakeGame.fire(7, 2, 0, null, 0);
    FakeGame.fire(8, 0, 0, null, 0);
    check(FakeGame.fire(13, 0, 0, null, 0) == 1, "audioIsPlaying gives Java's result");
    FakeGame.fire(15, 0, 0, null, 0);
    FakeGame.fire(16, 0, 0, null, 0);
    StringBuilder names = new StringBuilder();
    for (ZemraJNICallback.Call k : ZemraJNICallback.calls) {
      names.append(k.name);
      for (int v : k.args) names.append(' ').append(v);
      names.append(';');
    }
    check(names.toString().equals("vibrationEvent 1 300;initAudioPlayback 16 2 44100;soundEvent 12;"
              + "destroy;queueDestroy;adEvent 2;moreGames;oemAudioIsPlaying;"
              + "screenlockAcquire;screenlockRelease;"),
        "plain events: " + names);
  }

  private static void realLibrary(String real, String packWriter) throws Exception {
    check(link(real) == 0, "real game library links");
    // The store folder holds a generated resource pack.
    Process writer =
        new ProcessBuilder(packWriter, tmp.resolve("vaylo2.big").toString()).inheritIO().start();
    check(writer.waitFor() == 0, "pack writer");
    byte[] store = tmp.toString().getBytes(StandardCharsets.UTF_8);
    ZemraJNI.initResPaths(null, 0, store, store.length, ascii("vaylo2.big"), 10);
    check(FakeGame.makeGlContext(64, 64), "GL context");
    ZemraJNI.setJavaGeneratedConstants(0, 0, 0, 0, 0, 1, 1, 1);
    ZemraJNI.initGLAttributes(565, 1, 1, 16, 0);
    check(ZemraJNI.initNativeLibrary(800, 480, 1024, ascii("en"), ascii("English"), ascii(""),
              ascii("1"), ascii("0"), ascii("0"), ascii("4"))
            == 0,
        "real library starts");
    ZemraJNI.setAdOffsets(0, 0, 800, 480);
    for (int i = 0; i < 3; i++) {
      ZemraJNI.keyPressed(23);
      check(ZemraJNI.tickAndDraw(16) == 0, "real frame");
      ZemraJNI.requestAudioData();
    }
    ZemraJNI.systemEvent(1);
    ZemraJNI.systemEvent(2);
    ZemraJNI.systemEvent(3);
    FakeGame.dropGlContext();
  }

  public static void main(String[] args) throws Exception {
    String fake = args[0], lacking = args[1];
    String real = args.length > 3 ? args[2] : null; // absent when the game is not built
    String packWriter = args.length > 3 ? args[3] : null;
    System.load(fake);
    System.loadLibrary("zemrajni");
    tmp = Files.createTempDirectory("zemra");
    try {
      loading(fake, lacking);
      natives();
      markerSearch();
      callbacks(fake);
      if (real != null)
        realLibrary(real, packWriter);
    } finally {
      try (var walk = Files.walk(tmp)) {
        walk.sorted(Comparator.reverseOrder()).forEach(q -> q.toFile().delete());
      }
    }
    Checks.finish("ZemraBridgeTest passed");
  }
}
