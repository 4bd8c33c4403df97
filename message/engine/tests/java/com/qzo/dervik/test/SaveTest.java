package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OPTION;
import com.qzo.dervik.structure.ZQV_RECT;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

import kq.testing.Checks;

/**
 * Saving a message through the natives as the application does.
 *
 * <p>"keep <checker library folder>": a save that fails (voice memo or user image missing, the file
 * size limit reached while the message file is written) leaves the message file of the earlier
 * save byte for byte, with the same answer from the MMS checker, and leaves no temporary beside it.
 * The checker runs in a child JVM, as its library is loaded from another folder; the size limit is
 * set on a child JVM with prlimit.
 *
 * <p>"empty": messages without objects (a colour, a background picture, a voice memo) save and
 * open again.
 */
public final class SaveTest {
  static final ZQV_RECT WHOLE = new ZQV_RECT(0, 0, 480, 480);

  /** The application, noting each picture its JPEG service wrote. */
  static final class Libs extends ZQVLibs {
    int pictures;
    long pictureBytes;

    @Override
    public int saveJPEGFileWithLimitSizeVoid(
        String path, int[] px, int w, int h, int bpp, int quality, int limit) {
      int rc = super.saveJPEGFileWithLimitSizeVoid(path, px, w, h, bpp, quality, limit);
      if (rc == 0) {
        ++pictures;
        pictureBytes = new File(path).length();
      }
      return rc;
    }
  }

  final Libs lib = new Libs();
  final File work;

  SaveTest(File work) {
    this.work = work;
    work.mkdirs();
    lib.QorZQV_Init();
    char[] dir = (work.getPath() + "/").toCharArray();
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "temp path");
  }

  int fresh() {
    int h = lib.QorZQV_Open(new ZQV_OPTION());
    check(h != 0 && lib.QorZQV_TotalNewEncoding(h, 0, WHOLE, new ObjectData()), "new message");
    return h;
  }

  void stroke(int h, int x, int y) {
    boolean ok = lib.QorZQV_SetCurObjectType(h, 0, (byte) 1) && lib.QorZQV_EncodeStrokeStart(h);
    for (int i = 0; ok && i < 6; ++i) {
      ok = lib.QorZQV_EncodePointData(h, 0, (short) (x + 9 * i), (short) (y + (i % 2) * 14))
          && lib.QorZQV_DrawLastStrokePoint(h);
    }
    check(ok && lib.QorZQV_EncodeStrokeEnd(h),
        "stroke at " + x + "," + y + ", error " + lib.QorZQV_GetErrorCode(h));
  }

  /** The second version of the size-limit message: more strokes than the first. */
  void moreStrokes(int h) {
    for (int i = 0; i < 12; ++i) stroke(h, 20 + (i % 4) * 100, 150 + (i / 4) * 90);
  }

  boolean save(int h, File target) {
    return lib.QorZQV_TotalSaveEncoding(h, 0, new Object[] {new FileInfo(0, target.getPath())})
        == 1;
  }

  File memo(int h) {
    return new File(work, lib.QorZQV_GetFileNameKey(h) + "EmbededZQVAudioMemo.3gp");
  }

  static byte[] read(File f) throws IOException {
    return Files.readAllBytes(f.toPath());
  }

  /** Number of objects of a context. */
  int objects(int h) {
    int n = 0;
    while (lib.QorZQV_SelectObjectID(h, 0, n, new SelectObject())) ++n;
    return n;
  }

  /** Opens a file in a new context for editing: its object count, or -1 when it does not load. */
  int load(File f) {
    int c = lib.QorZQV_Open(new ZQV_OPTION());
    int n =
        lib.QorZQV_TotalLoadEncodingFile(c, 0, new Object[] {new FileInfo(0, f.getPath())}, WHOLE)
            == 1
        ? objects(c)
        : -1;
    lib.QorZQV_Close(c);
    return n;
  }

  // Child JVMs

  static String run(List<String> command) throws Exception {
    ProcessBuilder pb = new ProcessBuilder(command).redirectErrorStream(true);
    Process p = pb.start();
    String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    int rc = p.waitFor();
    return "exit " + rc + "\n" + out;
  }

  static List<String> java(String libraryPath, String... args) {
    List<String> cmd = new ArrayList<>(Arrays.asList(System.getProperty("java.home") + "/bin/java",
        "-XX:-UsePerfData", "-Djava.library.path=" + libraryPath, "-cp",
        System.getProperty("java.class.path"), SaveTest.class.getName()));
    cmd.addAll(Arrays.asList(args));
    return cmd;
  }

  static String checkerDir;

  /** The MMS checker's answer on a file, or a description of what went wrong. */
  static String checker(File f) throws Exception {
    String out = run(java(checkerDir, "checker", f.getPath()));
    int at = out.indexOf("answer ");
    return at < 0 ? out : out.substring(at).trim();
  }

  static void nothingBeside(File target) {
    String[] names = target.getParentFile().list();
    check(names != null && names.length == 1 && names[0].equals(target.getName()),
        "only the message file in its folder: " + Arrays.toString(names));
  }

  /** A save that fails after a good one: the earlier file, its checker answer and its folder. */
  void keepsEarlier(String what, File target, byte[] before, String answer, int objectsBefore)
      throws Exception {
    check(
        Arrays.equals(read(target), before), what + ": the earlier file is byte for byte the same");
    check(checker(target).equals(answer),
        what + ": checker answer still " + answer + ", now " + checker(target));
    check(lib.QorZQV_IsZQVJPEGFile(0, new Object[] {new FileInfo(0, target.getPath())}) == 0,
        what + ": still a message file");
    check(load(target) == objectsBefore, what + ": loads with its " + objectsBefore + " objects");
    nothingBeside(target);
  }

  void memoMissing(File out) throws Exception {
    File target = new File(out, "memo.jpg");
    int h = fresh();
    stroke(h, 40, 40);
    check(lib.QorZQV_SetBGMIndex(h, 13) == 1, "voice memo chosen");
    File memo = memo(h);
    Files.write(memo.toPath(), "memo-bytes".getBytes(StandardCharsets.US_ASCII));
    check(save(h, target), "first save with the memo, error " + lib.QorZQV_GetErrorCode(h));
    byte[] before = read(target);
    String answer = checker(target);
    check(answer.equals("answer 0"), "the checker takes the first save: " + answer);

    stroke(h, 40, 200);
    check(memo.delete(), "memo removed");
    check(!save(h, target), "a save without the memo fails");
    keepsEarlier("memo missing", target, before, answer, 1);

    // The message is still whole in the editor: with the memo back, the save goes through.
    Files.write(memo.toPath(), "memo-bytes".getBytes(StandardCharsets.US_ASCII));
    check(save(h, target) && load(target) == 2, "saved again with the memo: both strokes");
    lib.QorZQV_Close(h);
  }

  void userImageMissing(File out) throws Exception {
    File target = new File(out, "image.jpg");
    int h = fresh();
    stroke(h, 40, 40);
    check(lib.QorZQV_SetCurObjectType(h, 0, (byte) 3)
            && lib.QorZQV_EncodeNewStamp(h, 0, new ZQV_RECT(200, 200, 212, 210), 1, 1, 5, 0, false),
        "user image placed, error " + lib.QorZQV_GetErrorCode(h));
    check(save(h, target), "first save with the user image, error " + lib.QorZQV_GetErrorCode(h));
    byte[] before = read(target);
    String answer = checker(target);

    stroke(h, 40, 300);
    File[] images = work.listFiles((d, n) -> n.contains("TmpZQVUserImage"));
    check(images != null && images.length == 1 && images[0].delete(),
        "the user image's file removed");
    check(!save(h, target), "a save without the user image fails");
    keepsEarlier("user image missing", target, before, answer, 2);
    lib.QorZQV_Close(h);
  }

  /** In a child JVM under a file size limit: the bigger message saved over target. */
  static void limited(File work, File target) {
    SaveTest t = new SaveTest(work);
    int h = t.fresh();
    t.stroke(h, 40, 40);
    t.moreStrokes(h);
    boolean saved = t.save(h, target);
    System.out.println("saved " + saved + " pictures " + t.lib.pictures + " error "
        + t.lib.QorZQV_GetErrorCode(h));
    t.lib.QorZQV_Close(h);
  }

  void writeFails(File out, File scratch) throws Exception {
    File target = new File(out, "limit.jpg");
    int h = fresh();
    stroke(h, 40, 40);
    check(save(h, target), "first save");
    byte[] before = read(target);
    String answer = checker(target);
    lib.QorZQV_Close(h);

    // The same bigger message saved without a limit gives the picture's and the file's size;
    // a limit between the two lets the picture through and stops the message file.
    File dry = new File(scratch, "dry.jpg");
    h = fresh();
    stroke(h, 40, 40);
    moreStrokes(h);
    lib.pictures = 0;
    check(save(h, dry) && lib.pictures == 1, "the bigger message saves without a limit");
    lib.QorZQV_Close(h);
    long picture = lib.pictureBytes, whole = dry.length();
    check(picture > 0 && whole > picture + 64,
        "the message file is larger than its picture: " + picture + " " + whole);
    long limit = picture + (whole - picture) / 2;

    List<String> cmd = new ArrayList<>(List.of("prlimit", "--fsize=" + limit));
    cmd.addAll(java(System.getProperty("java.library.path"), "limited",
        new File(scratch, "child").getPath(), target.getPath()));
    String child = run(cmd);
    check(child.startsWith("exit 0") && child.contains("saved false pictures 1"),
        "the save under the limit fails after its picture:\n" + child);
    keepsEarlier("file size limit", target, before, answer, 1);
  }

  void keep() throws Exception {
    File out = new File(work.getParentFile(), "out");
    File scratch = new File(work.getParentFile(), "scratch");
    for (File d : new File[] {out, scratch}) d.mkdirs();
    for (String what : new String[] {"memo", "image", "write"}) {
      File folder = new File(out, what);
      folder.mkdirs();
      if (what.equals("memo"))
        memoMissing(folder);
      else if (what.equals("image"))
        userImageMissing(folder);
      else
        writeFails(folder, scratch);
    }
  }

  void empty() throws Exception {
    File out = new File(work.getParentFile(), "out");
    out.mkdirs();
    for (int kind = 0; kind < 3; ++kind) {
      String what = new String[] {"colour", "background picture", "voice memo"}[kind];
      File target = new File(out, "empty" + kind + ".jpg");
      int h = fresh();
      byte[] memoBytes = ("memo of " + what).getBytes(StandardCharsets.US_ASCII);
      if (kind == 0) {
        check(lib.QorZQV_SetBackgroundColor(h, 0, 10, 120, 230, false), what);
      } else if (kind == 1) {
        int[] px = new int[240 * 240];
        for (int i = 0; i < px.length; ++i) px[i] = 0xFF000000 | ((i % 240) << 16) | (i / 240);
        check(lib.QorZQV_SetBackgroundRawImage1(h, 0, px, 240, 240, 24, false),
            what + ", error " + lib.QorZQV_GetErrorCode(h));
      } else {
        check(lib.QorZQV_SetBGMIndex(h, 13) == 1, what);
        Files.write(memo(h).toPath(), memoBytes);
      }
      check(save(h, target), what + ": saved, error " + lib.QorZQV_GetErrorCode(h));
      lib.QorZQV_Close(h);

      Object[] info = {new FileInfo(0, target.getPath())};
      check(lib.QorZQV_IsZQVJPEGFile(0, info) == 0,
          what + ": a message file, answer " + lib.QorZQV_IsZQVJPEGFile(0, info));
      check(
          lib.QorZQV_IsZQVClipFile(0, info) == 0, what + ": a clip (no object other than strokes)");
      int c = lib.QorZQV_Open(new ZQV_OPTION());
      check(lib.QorZQV_TotalLoadEncodingFile(c, 0, info, WHOLE) == 1,
          what + ": loads, error " + lib.QorZQV_GetErrorCode(c));
      check(
          objects(c) == 0 && lib.QorZQV_Redrawing(c, 0, false), what + ": no objects, page drawn");
      if (kind == 0) {
        check(lib.QorZQV_GetBackgroundStyle(c) == 0 && lib.QorZQV_GetBackgroundColorR(c) == 10
                && lib.QorZQV_GetBackgroundColorG(c) == 120
                && lib.QorZQV_GetBackgroundColorB(c) == 230,
            what + " kept");
      } else if (kind == 1) {
        int[] bg = lib.QorZQV_GetCurrentBackgroundBuf(c);
        check(lib.QorZQV_GetBackgroundStyle(c) == 4 && bg != null && bg.length == 480 * 480,
            what + " kept");
      } else {
        check(lib.QorZQV_GetBGAudioStyle(c) == 2 && Arrays.equals(read(memo(c)), memoBytes),
            what + " kept");
      }
      // Objects added to the loaded message save and load as usual.
      stroke(c, 60, 60);
      check(save(c, target) && load(target) == 1, what + ": a stroke added and saved again");
      lib.QorZQV_Close(c);

      int v = lib.QorZQV_Open(new ZQV_OPTION());
      check(
          lib.QorZQV_TotalDecodingJPEGFile(v, 0, info, WHOLE) == 1, what + ": decodes for viewing");
      lib.QorZQV_Close(v);
    }
  }

  static void deleteTree(File f) {
    File[] children = f.listFiles();
    if (children != null)
      for (File c : children) deleteTree(c);
    f.delete();
  }

  public static void main(String[] args) throws Exception {
    if (args[0].equals("checker")) {
      com.qzo.dervikmms.ZQVLibs mms = new com.qzo.dervikmms.ZQVLibs();
      CheckerInfo info = new CheckerInfo(args[1]);
      System.out.println("answer " + mms.QorZQV_IsZQVJPEGExifFile(0, new Object[] {info}));
      return;
    }
    if (args[0].equals("limited")) {
      limited(new File(args[1]), new File(args[2]));
      return;
    }
    String base = System.getenv("TMPDIR");
    File tmp =
        Files
            .createTempDirectory(
                new File(base != null ? base : System.getProperty("java.io.tmpdir")).toPath(),
                "zqv-save")
            .toFile();
    SaveTest t = new SaveTest(new File(tmp, "work"));
    if (args[0].equals("keep")) {
      checkerDir = args[1];
      t.keep();
    } else {
      t.empty();
    }
    deleteTree(tmp);
    Checks.finish("saves ok (" + args[0] + ")");
  }

  /** A file-information element as the MMS application passes it to its checker. */
  public static final class CheckerInfo {
    public int m_eExportType;
    private String name;

    CheckerInfo(String name) {
      this.name = name;
    }

    public String getM_strFileName() {
      return name;
    }
    public void setM_strFileName(String n) {
      name = n;
    }
  }
}
