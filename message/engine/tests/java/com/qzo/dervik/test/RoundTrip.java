package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OPTION;
import com.qzo.dervik.structure.ZQV_RECT;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

import kq.testing.Checks;

/**
 * Draws a message through the natives (strokes, a text, a stamp, a diagram), saves it as a JPEG
 * picture file through the Java services, opens the picture with ImageIO, loads the file into a new
 * context and compares the object records. With a folder argument the message file stays there as
 * zqv_message.jpg; without one everything goes to a temporary folder that is removed.
 */
public final class RoundTrip {
  static final ZQV_RECT WHOLE = new ZQV_RECT(0, 0, 480, 480);

  static List<String> records(ZQVLibs lib, int h) {
    List<String> out = new ArrayList<>();
    for (int i = 0;; ++i) {
      SelectObject sel = new SelectObject();
      if (!lib.QorZQV_SelectObjectID(h, 0, i, sel))
        return out;
      ObjectData d = new ObjectData();
      lib.QorZQV_GetSelectObjectData(sel.m_pSelectObjectData, d);
      out.add(d.describe());
    }
  }

  static boolean stroke(ZQVLibs lib, int h, int[] xy) {
    if (!lib.QorZQV_EncodeStrokeStart(h))
      return false;
    for (int i = 0; i + 1 < xy.length; i += 2) {
      if (!lib.QorZQV_EncodePointData(h, 0, (short) xy[i], (short) xy[i + 1])
          || !lib.QorZQV_DrawLastStrokePoint(h))
        return false;
    }
    return lib.QorZQV_EncodeStrokeEnd(h);
  }

  static void deleteTree(File f) {
    File[] children = f.listFiles();
    if (children != null)
      for (File c : children) deleteTree(c);
    f.delete();
  }

  public static void main(String[] args) throws Exception {
    String base = System.getenv("TMPDIR");
    File tmp =
        Files
            .createTempDirectory(
                new File(base != null ? base : System.getProperty("java.io.tmpdir")).toPath(),
                "zqv-roundtrip")
            .toFile();
    File outDir = args.length > 0 ? new File(args[0]) : tmp;
    File message = new File(outDir, "zqv_message.jpg");
    message.delete();

    ZQVLibs lib = new ZQVLibs();
    lib.QorZQV_Init();
    char[] dir = (tmp.getPath() + "/").toCharArray();
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "temp path");
    int h = lib.QorZQV_Open(new ZQV_OPTION());
    check(h != 0, "context");
    ObjectData pen = new ObjectData();
    pen.m_nColorR = 200;
    pen.m_nColorG = 30;
    pen.m_nColorB = 40;
    check(lib.QorZQV_TotalNewEncoding(h, 0, WHOLE, pen), "new message");

    check(stroke(lib, h, new int[] {40, 40, 80, 60, 120, 100, 160, 90, 200, 140}), "first stroke");
    check(lib.QorZQV_SetCurObjectColor(h, 0, 20, 60, 220)
            && lib.QorZQV_SetCurObjectSize(h, 0, (byte) 4),
        "pen colour and size");
    check(stroke(lib, h, new int[] {60, 400, 120, 360, 180, 420, 240, 380}), "second stroke");

    char[] text = "Hello from the JVM".toCharArray();
    char[] font = "Serif".toCharArray();
    int box = ZQVLibs.boxSize(1);
    check(lib.QorZQV_SetCurObjectType(h, 0, (byte) 2)
            && lib.QorZQV_SetCurObjectColor(h, 0, 0, 120, 0),
        "text tool");
    check(lib.QorZQV_EncodeNewText(h, 0, new ZQV_RECT(40, 200, 40 + text.length * box, 200 + box),
              (byte) 1, text, text.length, font, font.length, 0, true),
        "text: " + lib.QorZQV_GetErrorCode(h));
    check(lib.QorZQV_SetCurObjectType(h, 0, (byte) 3), "stamp tool");
    check(lib.QorZQV_EncodeNewStamp(h, 0, new ZQV_RECT(300, 60, 330, 90), 0, 1, 12, 0, true),
        "stamp: " + lib.QorZQV_GetErrorCode(h));
    check(lib.QorZQV_SetCurObjectType(h, 0, (byte) 4)
            && lib.QorZQV_SetCurObjectColor(h, 0, 250, 160, 0),
        "diagram tool");
    check(lib.QorZQV_EncodeNewDiagram(h, 0, new ZQV_RECT(280, 260, 440, 420), (byte) 2, 0, true),
        "diagram: " + lib.QorZQV_GetErrorCode(h));
    List<String> drawn = records(lib, h);
    check(drawn.size() == 5, "five objects, got " + drawn.size());

    FileInfo info = new FileInfo(0, message.getPath());
    File copy = new File(tmp, "copy.jpg");
    File ended = new File(tmp, "ended.jpg");
    check(lib.QorZQV_SaveEncoding(h, 0, new Object[] {new FileInfo(0, copy.getPath())}),
        "saved a copy");
    check(lib.QorZQV_TotalSaveEncoding(h, 0, new Object[] {info}) == 1,
        "saved: " + lib.QorZQV_GetErrorCode(h));
    check(!lib.QorZQV_IsMsgModified(h), "saving clears the modified flag");
    check(lib.QorZQV_EndEncoding(h, 0, new Object[] {new FileInfo(0, ended.getPath())}, true),
        "ended and saved");
    lib.QorZQV_Close(h);
    for (File f : new File[] {copy, ended}) {
      check(lib.QorZQV_IsZQVJPEGFile(0, new Object[] {new FileInfo(0, f.getPath())}) == 0,
          f.getName() + " accepted");
    }

    BufferedImage picture = ImageIO.read(message);
    check(picture != null && picture.getWidth() == 480 && picture.getHeight() == 480,
        "a 480 x 480 picture: "
            + (picture == null ? "none" : picture.getWidth() + "x" + picture.getHeight()));
    FileInfo test = new FileInfo(0, message.getPath());
    check(lib.QorZQV_IsZQVJPEGFile(0, new Object[] {test}) == 0, "accepted as a message file");
    check(lib.QorZQV_IsZQVClipFile(0, new Object[] {new FileInfo(0, message.getPath())}) == 38,
        "not a clip: it holds more than strokes");

    int loaded = lib.QorZQV_Open(new ZQV_OPTION());
    check(lib.QorZQV_TotalLoadEncodingFile(
              loaded, 0, new Object[] {new FileInfo(0, message.getPath())}, WHOLE)
            == 1,
        "loaded: " + lib.QorZQV_GetErrorCode(loaded));
    // Drawing the loaded page gives every object its rectangle.
    check(lib.QorZQV_Redrawing(loaded, 0, true),
        "loaded page drawn: " + lib.QorZQV_GetErrorCode(loaded));
    List<String> back = records(lib, loaded);
    check(back.equals(drawn), "records equal\n  drawn  " + drawn + "\n  loaded " + back);
    SelectObject touched = new SelectObject();
    check(
        lib.QorZQV_SelectObject(loaded, 0, 120, 100, touched, 0) && touched.m_nSelectObjectID == 4,
        "a loaded stroke is picked by touch");
    // Loaded objects have no history.
    check(lib.QorZQV_IsEnableUndo(loaded), "undo looks enabled with objects present");
    check(!lib.QorZQV_Undo(loaded) && lib.QorZQV_GetErrorCode(loaded) == 35, "undo fails with 35");

    // The received message plays back step by step; the demo keeps the drawing at half-way.
    check(lib.QorZQV_AnimationStart(loaded), "playback started");
    int total = lib.QorZQV_GetTotalAnimationIndex(loaded);
    check(total > 60, "playback steps: " + total);
    for (int i = 0; i + 1 < total / 2; ++i)
      check(lib.QorZQV_AnimationNext(loaded), "playback step " + i);
    int[] half = lib.QorZQV_GetCurrentForegroundBuf(loaded);
    check(half != null && half.length == 480 * 480, "drawing at half-way");
    if (args.length > 0 && half != null) {
      BufferedImage img = new BufferedImage(480, 480, BufferedImage.TYPE_INT_RGB);
      for (int i = 0; i < half.length; ++i) {
        int v = half[i];
        int rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        img.setRGB(i % 480, i / 480, rgb == 0xFF00FF ? 0xFFFFFF : rgb);
      }
      ImageIO.write(img, "png", new File(outDir, "zqv_playback_half.png"));
    }
    int rest = 0;
    while (lib.QorZQV_AnimationNext(loaded) && rest < 10000) ++rest;
    // Every call but the last drew a step and had another after it.
    check(total / 2 - 1 + rest + 1 == total && lib.QorZQV_GetErrorCode(loaded) == 39,
        "played to the end: " + rest + " more steps of " + total + ", error "
            + lib.QorZQV_GetErrorCode(loaded));
    check(lib.QorZQV_AnimationEnd(loaded), "playback ended");
    lib.QorZQV_Close(loaded);

    // The other ways in: decoding into a context with a page, and loading over a started message.
    for (int way = 0; way < 3; ++way) {
      int c = lib.QorZQV_Open(new ZQV_OPTION());
      Object[] in = {new FileInfo(0, (way == 0 ? copy : way == 1 ? ended : message).getPath())};
      boolean ok;
      if (way == 0) {
        ok = lib.QorZQV_TotalDecodingJPEGFile(c, 0, in, WHOLE) == 1;
      } else {
        ok = lib.QorZQV_TotalNewEncoding(c, 0, WHOLE, new ObjectData())
            && (way == 1 ? lib.QorZQV_DecodingJPEGFile(c, 0, in, WHOLE)
                         : lib.QorZQV_LoadEncoding(c, 0, in, WHOLE));
      }
      check(ok && lib.QorZQV_Redrawing(c, 0, false),
          "way " + way + " in: " + lib.QorZQV_GetErrorCode(c));
      check(records(lib, c).equals(drawn), "way " + way + " gives the same records");
      lib.QorZQV_Close(c);
    }
    copy.delete();
    ended.delete();

    String[] left = tmp.list((d, name) -> !name.equals("zqv_message.jpg"));
    check(left != null && left.length == 0, "temporary files removed");
    deleteTree(tmp);
    Checks.finish("message round trip ok" + (args.length > 0 ? ": " + message.getPath() : ""));
  }
}
