package com.qzo.dervikmms.test;

import static kq.testing.Checks.check;

import com.qzo.dervikmms.ZQVLibs;
import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

import kq.testing.Checks;

/**
 * The checker from a real JVM over files of our fixture writer and a JPEG made by javax.imageio.
 */
public final class CheckerTest {
  /** A file-information element as the MMS application passes it. */
  public static final class Info {
    public int m_eExportType;
    private String name;
    int setCalls;

    Info(int type, String name) {
      m_eExportType = type;
      this.name = name;
    }

    public String getM_strFileName() {
      return name;
    }
    public void setM_strFileName(String n) {
      name = n;
      ++setCalls;
    }
  }

  public static void main(String[] args) throws Exception {
    String dir = args[0] + "/";
    ZQVLibs lib = new ZQVLibs();

    Info message = new Info(0, dir + "message.jpg");
    Object[] one = {message};
    check(lib.QorZQV_IsZQVJPEGExifFile(0, one) == 0, "message file gives 0");
    check(message.m_eExportType == 0 && (dir + "message.jpg").equals(message.getM_strFileName())
            && message.setCalls == 1,
        "element 0 written back unchanged");

    File plain = new File(dir + "imageio.jpg");
    BufferedImage img = new BufferedImage(32, 32, BufferedImage.TYPE_INT_RGB);
    img.setRGB(3, 4, 0xFF8040);
    check(ImageIO.write(img, "jpg", plain), "imageio wrote a JPEG");
    Info plainInfo = new Info(0, plain.getPath());
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[] {plainInfo}) == 3, "plain JPEG gives 3");
    check(plainInfo.setCalls == 0, "a refused file is not written back");
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[] {new Info(0, dir + "prefix.jpg")}) == 3,
        "the prefix alone gives 3");
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[] {new Info(1, dir + "message.jpg")}) == 3,
        "export type 1 gives 3");
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[] {new Info(0, dir + "missing.jpg")}) == 3,
        "a missing file gives 3");
    // Only a regular file is read: a link to a message file is not followed, and a FIFO with
    // no writer is refused at once instead of blocking the caller (bounded by a join).
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[] {new Info(0, dir + "link.jpg")}) == 3,
        "a link to a message file gives 3");
    int[] fifoAnswer = {-1};
    Thread asking = new Thread(()
                                   -> fifoAnswer[0] = lib.QorZQV_IsZQVJPEGExifFile(
                                          0, new Object[] {new Info(0, dir + "fifo.jpg")}));
    asking.setDaemon(true);
    asking.start();
    asking.join(20000);
    check(!asking.isAlive() && fifoAnswer[0] == 3, "a FIFO gives 3 without blocking");
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[] {new Info(0, null)}) == 26,
        "a null name gives 26");
    check(lib.QorZQV_IsZQVJPEGExifFile(0, new Object[0]) == 26, "an empty array gives 26");

    Checks.finish("checker ok");
  }
}
