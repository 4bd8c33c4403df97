package com.qzo.android.pictel.photoretouching.test;

import static kq.testing.Checks.check;

import com.qzo.android.pictel.photoretouching.jni.Pickora_JNI_Class;
import com.qzo.android.pictel.photoretouching.jni.PickoraPoint;
import com.qzo.android.pictel.photoretouching.jni.PickoraRect;
import java.util.Arrays;

import kq.testing.Checks;

/** Calls every native of the selection library on Java arrays. */
public class PickoraTest {
  static void rect(PickoraRect r, int left, int right, int top, int bottom, String what) {
    check(r.left == left && r.right == right && r.top == top && r.bottom == bottom,
        what + ": got " + r + ", want (" + left + ", " + right + ", " + top + ", " + bottom + ")");
  }

  static PickoraRect object() {
    PickoraRect r = new PickoraRect();
    Pickora_JNI_Class.get_objectROI(r);
    return r;
  }

  static int count(byte[] mask) {
    int n = 0;
    for (byte b : mask) n += b;
    return n;
  }

  public static void main(String[] args) {
    final int w = 64, h = 48;
    check(Pickora_JNI_Class.init_pickora(640, 480) == 1, "init result");
    rect(object(), 639, 0, 479, 0, "after init");
    check(Pickora_JNI_Class.reset_fill_ROI(640, 480) == 639, "reset_fill_ROI");

    // A photo of two colour regions: red on the left, blue from column 32.
    int[] px = new int[w * h];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * w + x] = x < 32 ? 0xFFFF0000 : 0xFF0000FF;
    byte[] mask = new byte[w * h];

    Pickora_JNI_Class.update_objectROI(mask, w, h);
    rect(object(), w, 0, h, 0, "update on empty mask");
    Pickora_JNI_Class.inverse_pickora(mask, w, h);
    rect(object(), 0, w - 1, 0, h - 1, "inverse of empty mask");
    check(count(mask) == w * h, "inverse selects everything");
    Pickora_JNI_Class.reset_pickora(mask, w, h);
    check(count(mask) == 0, "reset clears");
    rect(object(), w - 1, 0, h - 1, 0, "after reset");

    Pickora_JNI_Class.set_brush_size(20, 5);
    check(Pickora_JNI_Class.get_brush_radius() == 20 && Pickora_JNI_Class.get_brush_center() == 5,
        "brush size");
    Pickora_JNI_Class.set_brush_size(-1, 5);
    Pickora_JNI_Class.set_brush_size(10, 100000);
    check(Pickora_JNI_Class.get_brush_radius() == 20 && Pickora_JNI_Class.get_brush_center() == 5,
        "refused brush sizes keep the old ones");

    // Smart add next to the colour edge: nothing of the blue side is selected.
    PickoraRect changed = new PickoraRect(-9, -9, -9, -9);
    Pickora_JNI_Class.modify_pickora(px, mask, w, h, new PickoraPoint(26, 24), 0, changed, 0);
    check(changed.left <= 26 && changed.right >= 26 && changed.right < 32,
        "changed rectangle " + changed);
    int blue = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 32; x < w; ++x) blue += mask[y * w + x];
    check(blue == 0, "grow stops at the colour edge");
    check(mask[24 * w + 26] == 1, "centre selected");
    PickoraRect afterAdd = object();

    // Plain erase leaves the object rectangle alone.
    Pickora_JNI_Class.modify_pickora(px, mask, w, h, new PickoraPoint(26, 24), 3, changed, 0);
    check(count(mask) == 0, "plain erase clears the disc");
    rect(object(), afterAdd.left, afterAdd.right, afterAdd.top, afterAdd.bottom,
        "mode 3 keeps the object");

    // reinit changes nothing.
    Pickora_JNI_Class.set_objectROI(new PickoraRect(1, 2, 3, 4));
    Pickora_JNI_Class.reinit_pickora(mask, w, h, new PickoraRect(0, 9, 0, 9));
    rect(object(), 1, 2, 3, 4, "reinit");

    // Drawing: the grey of (255, 16, 32, 48) has channels 32.
    int[] src = new int[w * h];
    Arrays.fill(src, 0xFF102030);
    int[] grey = new int[w * h];
    Pickora_JNI_Class.argb2gray(src, w, h, grey);
    check(grey[0] == 0xFF202020 && grey[w * h - 1] == 0xFF202020,
        "argb2gray " + Integer.toHexString(grey[0]));
    int[] dst = new int[w * h];
    mask[0] = 1;
    Pickora_JNI_Class.draw_withmask(src, dst, mask, w, new PickoraRect(0, 1, 0, 0));
    check(dst[0] == 0xFF102030 && dst[1] == 0xFF202020 && dst[2] == 0, "draw_withmask");
    byte[] before = mask.clone();
    int[] a = new int[w * h], b = new int[w * h];
    Pickora_JNI_Class.draw_reversemask(src, a, mask, w, h);
    check(mask[0] == 0 && mask[1] == 1 && a[0] == 0xFF202020 && a[1] == 0xFF102030,
        "draw_reversemask");
    Pickora_JNI_Class.draw_reversemask(src, b, mask, w, h);
    check(Arrays.equals(mask, before) && b[0] == 0xFF102030 && b[1] == 0xFF202020, "reverse twice");
    // In place: source and destination one array.
    int[] same = src.clone();
    Pickora_JNI_Class.argb2gray(same, w, h, same);
    check(same[5] == 0xFF202020, "argb2gray in place");

    // Sizes that do not fit the arrays are refused without touching them.
    byte[] small = new byte[10];
    Arrays.fill(small, (byte) 1);
    Pickora_JNI_Class.reset_pickora(small, 4, 4);
    Pickora_JNI_Class.inverse_pickora(small, 100000, 100000);
    Pickora_JNI_Class.update_objectROI(small, -1, 5);
    check(count(small) == 10, "short mask refused");
    int[] shortDst = new int[10];
    Pickora_JNI_Class.argb2gray(src, w, h, shortDst);
    Pickora_JNI_Class.draw_reversemask(src, shortDst, mask, w, h);
    Pickora_JNI_Class.draw_withmask(src, shortDst, mask, w, new PickoraRect(0, 3, 0, 5));
    Pickora_JNI_Class.draw_withmask(src, dst, mask, w, new PickoraRect(-1, 3, 0, 5));
    Pickora_JNI_Class.draw_withmask(src, dst, mask, w, new PickoraRect(0, w, 0, 5));
    check(Arrays.equals(shortDst, new int[10]), "short destination refused");
    check(dst[w] == 0, "rectangle outside the image refused");
    changed = new PickoraRect(-9, -9, -9, -9);
    Pickora_JNI_Class.modify_pickora(px, small, w, h, new PickoraPoint(26, 24), 2, changed, 1);
    check(count(small) == 10, "stroke with a short mask refused");
    rect(changed, w, 0, h, 0, "refused stroke reports nothing changed");
    Pickora_JNI_Class.modify_pickora(
        new int[5], mask, w, h, new PickoraPoint(26, 24), 2, changed, 1);
    rect(changed, w, 0, h, 0, "stroke with a short photo refused");

    // Without a brush a stroke does nothing.
    Pickora_JNI_Class.destroy_pickora();
    byte[] empty = new byte[w * h];
    Pickora_JNI_Class.modify_pickora(px, empty, w, h, new PickoraPoint(26, 24), 2, changed, 0);
    check(count(empty) == 0, "no brush, no change");
    rect(changed, w, 0, h, 0, "no brush: empty changed rectangle");

    Checks.finish("PickoraTest ok");
  }
}
