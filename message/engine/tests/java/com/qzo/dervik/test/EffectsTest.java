package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import java.util.Arrays;

import kq.testing.Checks;

/** Calls every photo-effect native of the message library on Java arrays. */
public class EffectsTest {
  static int[] image(int w, int h, int colour) {
    int[] px = new int[w * h];
    Arrays.fill(px, colour);
    return px;
  }

  static String hex(int v) {
    return Integer.toHexString(v);
  }

  public static void main(String[] args) {
    ZQVLibs lib = new ZQVLibs();
    final int w = 8, h = 6;

    int[] px = image(w, h, 0xFF000000);
    check(lib.QorZQV_Bright(px, w, h, 0, 0, w, h) == 1 && px[0] == 0xFFA0A0A0,
        "Bright black " + hex(px[0]));
    px = image(w, h, 0xFFFFFFFF);
    lib.QorZQV_Bright(px, w, h, 0, 0, w, h);
    check(px[5] == 0xFFFFFFFF, "Bright white");
    px = image(w, h, 0x00FF0808);
    check(lib.QorZQV_Dark(px, w, h, 0, 0, w, h) == 1 && px[0] == 0xFF5F0303, "Dark " + hex(px[0]));
    px = image(w, h, 0xFFFF0000);
    check(lib.QorZQV_Gray(px, w, h, 0, 0, w, h) == 1 && px[0] == 0xFF4C4C4C, "Gray " + hex(px[0]));
    px = image(w, h, 0xFF0102FF);
    check(lib.QorZQV_Negative(px, w, h, 0, 0, w, h) == 1 && px[0] == 0xFFFEFD00, "Negative");
    px = image(w, h, 0xFF646464);
    check(lib.QorZQV_Sepia(px, w, h, 0, 0, w, h) == 1 && px[0] == 0xFF8C5937,
        "Sepia of grey 100 " + hex(px[0]));
    px = image(w, 80, 0xFF646464);
    check(lib.QorZQV_Polaroid(px, w, 80, 0, 0, w, 80) == 1 && px[0] == 0xFFFFFFFF
            && px[10 * w + 4] == 0xFFA05320,
        "Polaroid " + hex(px[10 * w + 4]));
    px = image(100, 60, 0xFFC8C8C8);
    check(lib.QorZQV_Lomo(px, 100, 60, 0, 0, 100, 60) == 1 && px[30 * 100 + 50] == 0xFFC8C8C8
            && px[30 * 100 + 75] == 0xFFC8C8C8 && (px[0] & 0xFF) < 40,
        "Lomo");

    px = image(w, h, 0xFF5AB42D);
    check(lib.QorZQV_BlurUsingIntergralImg(px, w, h, 0, 0, w, h, 3) == 1, "Blur result");
    check(px[3 * w + 4] == 0xFF5AB42D && px[3 * w] == 0xFF1E3C0F, "Blur edges " + hex(px[3 * w]));
    int[] kept = px.clone();
    check(lib.QorZQV_BlurUsingIntergralImg(px, w, h, 0, 0, w, h, 0) == 0 && Arrays.equals(px, kept),
        "Blur size 0 refused");

    int[] dst = image(w, h, 0);
    int[] src = image(w, h, 0x09080706);
    check(lib.QorZQV_CombineImages(dst, src, w, h, 1, 1, 3, 2) == 1 && dst[w + 1] == 0x09080706
            && dst[0] == 0,
        "CombineImages");
    dst = image(20, 80, 0);
    src = image(20, 80, 0x01020304);
    check(lib.QorZQV_CombinePolaroid(dst, src, 20, 80, 0, 0, 20, 80) == 1 && dst[0] == 0xFFFFFFFF
            && dst[10 * 20 + 10] == 0x01020304 && dst[10 * 20 + 3] == 0xFFFFFFFF,
        "CombinePolaroid");
    int[] base = image(4, 4, 0xFFC86400);
    int[] overlay = {0x00FFFFFF, 0xFF0A141E, 0x33000000, 0xFF000000};
    check(lib.QorZQV_CombineVignetting(base, 4, 4, overlay, 2, 2, 0, 0, 4, 4) == 1
            && base[0] == 0xFFC86400 && base[3] == 0xFF0A141E && base[8] == 0xFFA05000,
        "CombineVignetting " + hex(base[8]));
    check(lib.QorZQV_CombineVignetting(base, 4, 4, overlay, 3, 3, 0, 0, 4, 4) == 0,
        "short overlay refused");

    px = new int[] {0xFF010203, 0x33FF6400};
    check(lib.QorZQV_RGBToBGR(px, 2, 1) == 1 && px[0] == 0xFF030201, "RGBToBGR");
    px = new int[] {0x33FF6400, 0xFF070809};
    check(lib.QorZQV_AlphaSmoothingBlackBG(px, 2, 1) == 1 && px[0] == 0xFF331400
            && px[1] == 0xFF070809,
        "AlphaSmoothingBlackBG " + hex(px[0]));
    px = new int[] {0x33FF6400};
    check(lib.QorZQV_AlphaSmoothingWhiteBG(px, 1, 1) == 1 && px[0] == 0xFFFFE0CC,
        "AlphaSmoothingWhiteBG");

    px = new int[] {5, 7, 5, 5};
    check(lib.QorZQV_ChangePixelToTransparent(px, 0, 5) == 1
            && Arrays.equals(px, new int[] {5, 7, 5, 5}),
        "ChangePixelToTransparent count 0");
    check(lib.QorZQV_ChangePixelToTransparent(px, 3, 5) == 1
            && Arrays.equals(px, new int[] {0x00FFFFFF, 7, 0x00FFFFFF, 5}),
        "ChangePixelToTransparent");
    check(lib.QorZQV_ChangePixelToTransparent(px, 9, 5) == 0 && px[3] == 5,
        "count past the array refused");

    px = image(30, 24, 0xFF123456);
    check(lib.QorZQV_PencilSketch(px, 30, 24, 3, 2, 27, 22) == 1, "PencilSketch result");
    check(px[0] == 0xFF123456 && px[2 * 30 + 3] == 0xFFFFFFFF && (px[12 * 30 + 15] & 0xFF) >= 240,
        "PencilSketch uniform region " + hex(px[12 * 30 + 15]));

    // Sizes and regions that do not fit the array are refused without a change.
    px = image(w, h, 0xFF010203);
    kept = px.clone();
    check(lib.QorZQV_Negative(px, w, h + 1, 0, 0, 1, 1) == 0, "height past the array");
    check(lib.QorZQV_Sepia(px, w, h, 0, 0, w + 1, h) == 0, "region past the right edge");
    check(lib.QorZQV_Lomo(px, w, h, -1, 0, 4, 4) == 0, "region left of the image");
    check(lib.QorZQV_PencilSketch(px, w, h, 0, 0, w, h + 3) == 0, "sketch region past the bottom");
    check(lib.QorZQV_BlurUsingIntergralImg(px, 100000, 100000, 0, 0, 1, 1, 3) == 0,
        "pixel count past 32 bits");
    check(lib.QorZQV_RGBToBGR(px, w, h + 1) == 0, "conversion past the array");
    check(lib.QorZQV_CombineImages(px, new int[3], w, h, 0, 0, 2, 2) == 0, "short source");
    check(lib.QorZQV_Gray(px, w, h, 3, 3, 3, 5) == 1, "empty region is done");
    check(Arrays.equals(px, kept), "refused calls changed nothing");

    Checks.finish("EffectsTest ok");
  }
}
