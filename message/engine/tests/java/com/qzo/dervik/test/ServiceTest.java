package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OPTION;
import com.qzo.dervik.structure.ZQV_RECT;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import javax.imageio.ImageIO;

import kq.testing.Checks;

/** Calls each Java-side service with an AppRecord on a ZQVLibs object inside this JVM. */
public final class ServiceTest {
  private static void slots(String after) {
    check(ServiceProbe.slotsEmpty(), "hand-off slots emptied after " + after);
  }

  private static boolean near(int a, int b) {
    return Math.abs(a - b) <= 24;
  }

  /** Services whose Java side misbehaves. */
  static final class Throwing extends ZQVLibs {
    @Override
    public int loadJPEGImageToRawImage(String path) {
      throw new IllegalStateException("decoder failed");
    }
    @Override
    public int updateImageRegion(int[] px, int w, int h, int bpp, int l, int t, int r, int b) {
      throw new IllegalStateException("no screen");
    }
    @Override
    public boolean loadStampImage(int id) {
      throw new IllegalStateException("no stamp");
    }
  }

  static final class BadDelivery extends ZQVLibs {
    int mode;
    int nativeResult = -1;
    @Override
    public int loadJPEGImageToRawImage(String path) {
      switch (mode) {
        case 0:
          nativeResult = QorZQV_GetUIImageBuffer(new int[0], 5, 5);
          break;
        case 1:
          nativeResult = QorZQV_GetJpegInfo(new int[4], 100, 100, 24);
          break;
        case 2:
          nativeResult = QorZQV_GetJpegInfo(new int[4], -2, 2, 24);
          break;
        default:
          // Two images in a row: the first is released, the second handed out.
          QorZQV_GetUIImageBuffer(new int[16], 4, 4);
          nativeResult = QorZQV_GetUIImageBuffer(new int[] {0x00112233, 0x00445566}, 2, 1);
      }
      return 0;
    }
    @Override
    public int loadJPEGFileToJPEGImage(String path) {
      QorZQV_GetBackGroundJpegInfo(new byte[3], 1000);
      return 0;
    }
  }

  public static void main(String[] args) throws Exception {
    ZQVLibs lib = new ZQVLibs();
    lib.QorZQV_Init();
    Path dir = Files.createTempDirectory("zqv-services");

    // Options read from the Java object.
    ZQV_OPTION opt = new ZQV_OPTION();
    opt.m_bBGROrder = true;
    opt.m_cSimplificationBufSize = -1;
    int h = lib.QorZQV_Open(opt);
    int[] o = ServiceProbe.options(h);
    check(o != null && o[1] == 1 && o[2] == 0xFF,
        "BGR 1 and buffer size 0xFF: " + Arrays.toString(o));
    int d = lib.QorZQV_Open(new ZQV_OPTION());
    check(Arrays.equals(ServiceProbe.options(d), new int[] {24, 0, 5, 1000, 0, 2, 3, 60, 8, 3000}),
        "default option object");

    // Temporary-file keys: two contexts paged within one second still differ.
    char[] tmp = (dir + "/").toCharArray();
    check(lib.QorZQV_SetTempFilePath(tmp, tmp.length), "temp path");
    check(ServiceProbe.tempPath().equals(dir + "/"), "stored path");
    long now = System.currentTimeMillis() / 1000;
    int k1 = ServiceProbe.createPage(lib, h);
    int k2 = ServiceProbe.createPage(lib, d);
    check(k1 != -1 && k2 != -1 && k1 != k2, "distinct keys " + k1 + " " + k2);
    check(Math.abs(ServiceProbe.tempKey(lib) - now) <= 2, "key service gives the time in seconds");
    lib.QorZQV_Close(h);
    check(lib.deletedFiles.get(0).equals(dir + "/" + k1 + "TmpZQVUserImage_001.zqv"),
        "names carry the closing context's key: " + lib.deletedFiles.get(0));
    lib.QorZQV_Close(d);
    ServiceProbe.deleteTemp(lib, "/nowhere/x.zqv");
    check(lib.deletedFiles.get(lib.deletedFiles.size() - 1).equals("/nowhere/x.zqv"),
        "deletion service");

    // Service 1 and 2: a JPEG written by javax.imageio arrives as width x height x 3 bytes.
    BufferedImage img = new BufferedImage(16, 8, BufferedImage.TYPE_INT_RGB);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) img.setRGB(x, y, x < 8 ? 0xE02010 : 0x1040E0);
    File jpeg = dir.resolve("pic.jpg").toFile();
    check(ImageIO.write(img, "jpeg", jpeg), "write jpeg");
    for (int variant : new int[] {1, 2}) {
      int[] info = new int[4];
      byte[] px = ServiceProbe.rawFromFile(lib, variant, jpeg.getPath(), info);
      check(info[0] == 0 && info[1] == 16 && info[2] == 8 && info[3] == 24,
          "raw image " + variant + ": " + Arrays.toString(info));
      check(px != null && px.length == 16 * 8 * 3, "raw image bytes");
      if (px != null && px.length >= 3 * 16) {
        check(near(px[0] & 0xFF, 0xE0) && near(px[1] & 0xFF, 0x20) && near(px[2] & 0xFF, 0x10),
            "first pixel red, green, blue");
        int r = 15 * 3;
        check(near(px[r] & 0xFF, 0x10) && near(px[r + 2] & 0xFF, 0xE0), "last pixel of the row");
      }
      slots("raw image");
    }
    int[] info = new int[4];
    check(ServiceProbe.rawFromFile(lib, 1, dir.resolve("missing.jpg").toString(), info) == null
            && info[0] == ZQVLibs.ERR_DECODE,
        "Java error code passed through");
    byte[] jpegBytes = Files.readAllBytes(jpeg.toPath());
    byte[] px = ServiceProbe.rawFromMemory(lib, jpegBytes, "mem", info);
    check(info[0] == 0 && info[1] == 16 && px != null && px.length == 16 * 8 * 3,
        "raw image from bytes");
    byte[] back = ServiceProbe.jpegOfFile(lib, jpeg.getPath(), info);
    check(info[0] == 0 && Arrays.equals(back, jpegBytes) && info[1] == jpegBytes.length,
        "JPEG bytes of a file");
    slots("JPEG bytes");

    // A missing method or a Java exception fails with the service's failure result.
    check(
        ServiceProbe.rawFromFile(new Throwing(), 1, jpeg.getPath(), info) == null && info[0] == 45,
        "exception gives 45");
    check(ServiceProbe.rawFromFile(new Object(), 1, jpeg.getPath(), info) == null && info[0] == 45,
        "missing method gives 45");
    check(ServiceProbe.updateRegion(new Throwing(), new byte[12], 2, 2, 0, 2, 0, 2) == 48,
        "region exception 48");
    check(ServiceProbe.stampImage(new Throwing(), 1, new int[2]) == null,
        "stamp exception: no image");
    check(ServiceProbe.textImage(new Object(), "ab", "", 1, 2, 3, 0, new int[2]) == null,
        "missing text method");

    // Sizes from Java are checked against the array.
    BadDelivery bad = new BadDelivery();
    int[][] expect = {{0, 0}, {0, 0}, {0, 0}, {1, 2}};
    for (int mode = 0; mode < 4; ++mode) {
      bad.mode = mode;
      byte[] got = ServiceProbe.rawFromFile(bad, 1, "x", info);
      check(info[0] == 0 && info[1] == expect[mode][1] && bad.nativeResult == expect[mode][0],
          "delivery " + mode + ": " + Arrays.toString(info) + " native " + bad.nativeResult);
      check((mode == 3) == (got != null), "delivery " + mode + " image");
      slots("delivery " + mode);
    }
    byte[] two = ServiceProbe.rawFromFile(bad, 1, "x", info);
    check(
        two != null && two.length == 6 && two[0] == 0x11 && two[5] == 0x66, "second delivery wins");
    check(ServiceProbe.jpegOfFile(bad, "x", info) == null && info[0] == 0 && info[1] == 0,
        "size beyond the byte array refused");

    // Saving services pack byte 0 low; the Java side sees the same colours.
    byte[] rgb = new byte[8 * 8 * 3];
    for (int i = 0; i < 64; ++i) {
      rgb[3 * i] = (byte) 0xF0;
      rgb[3 * i + 1] = 0x10;
      rgb[3 * i + 2] = 0x20;
    }
    for (int slot : new int[] {5, 7, 8}) {
      File out = dir.resolve("save" + slot + ".jpg").toFile();
      check(ServiceProbe.saveFile(lib, slot, out.getPath(), rgb, 8, 8, 60, 71680) == 0,
          "save " + slot);
      BufferedImage read = ImageIO.read(out);
      check(read != null && read.getWidth() == 8 && near((read.getRGB(3, 3) >> 16) & 0xFF, 0xF0)
              && near(read.getRGB(3, 3) & 0xFF, 0x20),
          "saved colours " + slot);
    }
    check(ServiceProbe.saveFile(lib, 7, dir.resolve("small.jpg").toString(), rgb, 8, 8, 60, 10)
            == ZQVLibs.ERR_IMAGE,
        "limit exceeded is the Java error code");
    check(
        ServiceProbe.saveFile(lib, 8, dir.resolve("none.jpg").toString(), rgb, 0, 8, 60, 100) == 45,
        "empty image gives 45");
    byte[] mem = ServiceProbe.saveMemory(lib, rgb, 8, 8, 60, 10240, info);
    check(info[0] == 0 && mem != null && mem.length == info[1] && (mem[0] & 0xFF) == 0xFF
            && (mem[1] & 0xFF) == 0xD8,
        "JPEG bytes of an image");
    slots("saving");
    File user = dir.resolve("user.zqv").toFile();
    check(ServiceProbe.saveBytes(lib, user.getPath(), jpegBytes) == 0
            && Arrays.equals(Files.readAllBytes(user.toPath()), jpegBytes),
        "bytes to a file");

    // Region update: clamped to the image, packed with byte 0 high.
    byte[] screen = new byte[4 * 3 * 3];
    for (int i = 0; i < screen.length; ++i) screen[i] = (byte) i;
    int calls = lib.regionCalls;
    check(ServiceProbe.updateRegion(lib, screen, 4, 3, -20, 0, 0, 3) == 48
            && lib.regionCalls == calls,
        "region left of the image: 48 without Java");
    check(ServiceProbe.updateRegion(lib, screen, 4, 3, 1, 1, 0, 3) == 48, "empty region");
    check(ServiceProbe.updateRegion(lib, screen, 4, 3, -5, 10, -5, 10) == 0
            && Arrays.equals(lib.lastRegion, new int[] {4, 3, 24, 0, 0, 4, 3})
            && lib.lastRegionPixels.length == 12,
        "region larger than the image is clamped: " + Arrays.toString(lib.lastRegion));
    check(lib.lastRegionPixels[0] == 0xFF000102, "byte 0 high");
    check(ServiceProbe.updateRegion(lib, screen, 4, 3, 1, 3, 1, 2) == 0
            && lib.lastRegionPixels.length == 2
            && lib.lastRegionPixels[0] == (0xFF000000 | (15 << 16) | (16 << 8) | 17),
        "inner region");

    // Text, stamp and user images.
    int[] wh = new int[2];
    byte[] text = ServiceProbe.textImage(lib, "hello", "", 200, 100, 50, 1, wh);
    int box = ZQVLibs.boxSize(1);
    check(text != null && wh[0] == 5 * box && wh[1] == box && text.length == 5 * box * box * 3,
        "text image " + Arrays.toString(wh));
    check(lib.lastFont.equals("") && lib.lastTextArgs[1] == 0 && lib.lastTextArgs[0] == 5
            && lib.lastTextArgs[2] == 200,
        "empty font reaches Java as empty string, length 0");
    lib.lastText = null;
    check(ServiceProbe.textImage(lib, "", "Serif", 1, 1, 1, 0, wh) == null && lib.lastText == null,
        "no text: no image, no Java call");
    check(ServiceProbe.textSize(lib, "", "", 0, wh) == 45, "text size of no text is 45");
    check(ServiceProbe.textSize(lib, "abc", "Serif", 2, wh) == 0 && wh[0] == 3 * ZQVLibs.boxSize(2)
            && lib.lastFont.equals("Serif"),
        "text size");
    byte[] stamp = ServiceProbe.stampImage(lib, 3, wh);
    check(stamp != null && wh[0] == 7 && wh[1] == 7 && stamp[0] == 3, "stamp image");
    int[] ui = new int[5];
    byte[] stored = ServiceProbe.userImage(lib, jpeg.getPath(), 4, 0, ui);
    check(stored != null && ui[0] == 16 && ui[1] == 8 && ui[3] == 0,
        "stored user image " + Arrays.toString(ui));
    byte[] fresh = ServiceProbe.userImage(lib, "ignored", 4, 1, ui);
    check(fresh != null && ui[0] == 12 && ui[1] == 10 && ui[3] > 0 && ui[4] == 1,
        "new user image with its JPEG");
    check(!ServiceProbe.backgroundIndexImage(lib, 1), "no background index image");
    slots("images");

    // Records across the boundary.
    ZQV_RECT rect = new ZQV_RECT(3, -4, 100, 200);
    int[] rec = ServiceProbe.rectRoundTrip(rect);
    check(Arrays.equals(rec, new int[] {3, 100, -4, 200}),
        "rectangle record order " + Arrays.toString(rec));
    check(rect.nLeft == 3 && rect.nTop == -4 && rect.nRight == 100 && rect.nBottom == 200,
        "rectangle unchanged");
    check(ServiceProbe.codingFileInfo(new Object[0]).equals("0:none"), "empty file information");
    FileInfo fi = new FileInfo(1, "msg.jpg");
    check(ServiceProbe.codingFileInfo(new Object[] {fi}).equals("1:msg.jpg"),
        "file information read");
    check(fi.m_eExportType == 0 && fi.m_strFileName.equals("back.jpg"),
        "file information written back");

    // Return natives called outside a service.
    check(lib.QorZQV_GetUIImageBuffer(new int[0], 0, 0) == 0, "empty array returns 0");
    check(lib.QorZQV_GetUIImageBuffer(null, 1, 1) == 0, "null array returns 0");

    try (var walk = Files.walk(dir)) {
      walk.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
    }
    Checks.finish("services ok");
  }
}
