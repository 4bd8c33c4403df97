package com.qzo.dervik;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import com.qzo.dervik.structure.ZQV_RECT;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageWriteParam;
import javax.imageio.ImageWriter;
import javax.imageio.stream.MemoryCacheImageOutputStream;

/**
 * The message engine's Java class: its natives and the services the engine calls back. JPEG
 * coding uses javax.imageio; text is drawn as fixed-size character boxes.
 */
public class ZQVLibs {
  static {
    System.loadLibrary("ZqvOmaWVGALibs");
  }

  /** Error codes this application returns from its services (the engine's numbers). */
  public static final int ERR_DECODE = 21;
  public static final int ERR_IMAGE = 16;

  // Context and state
  public native void QorZQV_Init();
  public native int QorZQV_GetDrawingWidthForPlatform();
  public native int QorZQV_GetDrawingHeightForPlatform();
  public native int QorZQV_GetUserImageSizeForSaving();
  public native int QorZQV_Open(Object option);
  public native void QorZQV_Close(int handle);
  public native int QorZQV_GetErrorCode(int handle);
  public native boolean QorZQV_IsMsgModified(int handle);
  public native boolean QorZQV_SetMsgModified(int handle, int flag);
  public native boolean QorZQV_SetTempFilePath(char[] path, int length);
  public native boolean QorZQV_Undo(int handle);
  public native boolean QorZQV_Redo(int handle);
  public native boolean QorZQV_IsEnableUndo(int handle);
  public native boolean QorZQV_IsEnableRedo(int handle);
  public native boolean QorZQV_SetStampTemplatePath(char[] path, int length);
  public native int QorZQV_GetFreeSpace(int handle);
  public native boolean QorZQV_IsEnableSave(int handle);
  public native int QorZQV_GetFileNameKey(int handle);

  // Starting, saving, ending and loading a message; info is a one-element file-information array
  public native boolean QorZQV_StartEncoding(int handle, ZQV_RECT rect, Object objectData);
  public native boolean QorZQV_TotalNewEncoding(
      int handle, int ignored, ZQV_RECT rect, Object objectData);
  public native boolean QorZQV_ClearEncoding(int handle);
  public native boolean QorZQV_SaveEncoding(int handle, int ignored, Object[] info);
  public native boolean QorZQV_EndEncoding(int handle, int ignored, Object[] info, boolean save);
  public native boolean QorZQV_LoadEncoding(int handle, int ignored, Object[] info, ZQV_RECT rect);
  public native boolean QorZQV_DecodingJPEGFile(
      int handle, int ignored, Object[] info, ZQV_RECT rect);
  public native int QorZQV_TotalLoadEncodingFile(
      int handle, int ignored, Object[] info, ZQV_RECT rect);
  public native int QorZQV_TotalDecodingJPEGFile(
      int handle, int ignored, Object[] info, ZQV_RECT rect);
  public native int QorZQV_TotalSaveEncoding(int handle, int ignored, Object[] info);
  public native int QorZQV_TotalEndEncoding(int handle, int ignored, Object[] info);
  public native int QorZQV_IsZQVJPEGFile(int ignored, Object[] info);
  public native int QorZQV_IsZQVClipFile(int ignored, Object[] info);

  // Strokes and redrawing
  public native boolean QorZQV_EncodeStrokeStart(int handle);
  public native boolean QorZQV_EncodePointData(int handle, int ignored, short x, short y);
  public native boolean QorZQV_EncodeStrokeEnd(int handle);
  public native boolean QorZQV_CloseStrokeEnd(int handle);
  public native boolean QorZQV_DrawLastStrokePoint(int handle);
  public native boolean QorZQV_DrawLastObjectOnScreen(int handle);
  public native boolean QorZQV_Redrawing(int handle, int ignored, boolean refresh);
  public native boolean QorZQV_UpdateDrawing(int handle, int ignored, ZQV_RECT rect);

  // New objects on the current page
  public native boolean QorZQV_EncodeNewDiagram(
      int handle, int ignored, ZQV_RECT rect, byte kind, int effect, boolean refresh);
  public native boolean QorZQV_EncodeNewStamp(int handle, int ignored, ZQV_RECT rect, int style,
      int size, int id, int effect, boolean refresh);
  public native boolean QorZQV_EncodeNewText(int handle, int ignored, ZQV_RECT rect, byte size,
      char[] text, int textLength, char[] font, int fontLength, int effect, boolean refresh);

  // Selection, its change and deletion; the selection object keeps two opaque references
  public native boolean QorZQV_SelectObject(
      int handle, int ignored, int x, int y, Object selection, int type);
  public native boolean QorZQV_SelectObjectID(int handle, int ignored, int index, Object selection);
  public native boolean QorZQV_DeleteSelectObject(
      int handle, int ignored, Object selection, int refresh);
  public native boolean QorZQV_ChangeSelectDiagram(int handle, int ignored, Object selection,
      ZQV_RECT rect, byte kind, int effect, boolean refresh);
  public native boolean QorZQV_ChangeSelectStamp(int handle, int ignored, Object selection,
      ZQV_RECT rect, int style, int size, int effect, boolean refresh);
  public native boolean QorZQV_ChangeSelectText(int handle, int ignored, Object selection,
      ZQV_RECT rect, int size, char[] text, int textLength, char[] font, int fontLength, int effect,
      boolean refresh);
  public native void QorZQV_GetSelectObjectData(int objectReference, Object objectData);

  // The current object: the template of the next one
  public native byte QorZQV_GetCurObjectType(int handle);
  public native byte QorZQV_GetCurObjectStyle(int handle);
  public native byte QorZQV_GetCurObjectSize(int handle);
  public native int QorZQV_GetCurObjectColorR(int handle);
  public native int QorZQV_GetCurObjectColorG(int handle);
  public native int QorZQV_GetCurObjectColorB(int handle);
  public native void QorZQV_GetCurObjectData(int handle, Object objectData);
  public native boolean QorZQV_SetCurObjectType(int handle, int ignored, byte type);
  public native boolean QorZQV_SetCurObjectStyle(int handle, int ignored, byte style);
  public native boolean QorZQV_SetCurObjectSize(int handle, int ignored, byte size);
  public native boolean QorZQV_SetCurObjectColor(
      int handle, int ignored, int red, int green, int blue);

  // Background, background audio and pages
  public native int QorZQV_GetBackgroundStyle(int handle);
  public native boolean QorZQV_GetBackgroundColor(int handle);
  public native int QorZQV_GetBackgroundColorR(int handle);
  public native int QorZQV_GetBackgroundColorG(int handle);
  public native int QorZQV_GetBackgroundColorB(int handle);
  public native boolean QorZQV_SetBackgroundColor(
      int handle, int ignored, int red, int green, int blue, boolean refresh);
  public native boolean QorZQV_SetBackgroundJPEGFile(
      int handle, int ignored, String path, boolean refresh);
  public native boolean QorZQV_SetBackgroundRawImage(
      int handle, int ignored, byte[] image, int width, int height, int bitDepth, boolean refresh);
  public native boolean QorZQV_SetBackgroundRawImage1(
      int handle, int ignored, int[] pixels, int width, int height, int bitDepth, boolean refresh);
  public native boolean QorZQV_SetBackScreenBuf(
      int handle, int ignored, byte[] screen, boolean refresh);
  public native int[] QorZQV_MakeDrawableImageBuffer(int ignored, int[] pixels, int width,
      int height, byte style, byte size, byte keyRed, byte keyGreen, byte keyBlue);
  public native int QorZQV_GetBGAudioStyle(int handle);
  public native int QorZQV_SetBGAudioStyle(int handle, int style);
  public native int QorZQV_GetBGMIndex(int handle);
  public native int QorZQV_SetBGMIndex(int handle, int index);
  public native int QorZQV_GetCurrentFrame(int handle);
  public native int QorZQV_GetLastFrame(int handle);
  public native boolean QorZQV_SetCurrentFrame(int handle, int page);
  public native boolean QorZQV_SetPrevFrame(int handle, int ignored, boolean refresh);
  public native boolean QorZQV_SetNextFrame(int handle, int ignored, boolean refresh);
  public native boolean QorZQV_AddFrame(int handle, int ignored, boolean refresh);
  public native boolean QorZQV_RemoveFrame(int handle, int ignored, byte page, byte unused);

  // Animation and page turn
  public native boolean QorZQV_SetAnimationMode(int handle, int ignored, int mode);
  public native boolean QorZQV_IsAnimationEnable(int handle);
  public native boolean QorZQV_AnimationStart(int handle);
  public native boolean QorZQV_AnimationNext(int handle);
  public native boolean QorZQV_AnimationEnd(int handle);
  public native int QorZQV_AnimationCurPageEnd(int handle);
  public native int QorZQV_GetCurrentAnimationIndex(int handle);
  public native int QorZQV_GetTotalAnimationIndex(int handle);
  public native int QorZQV_GetMaxPageAnimationIndex(int handle, int page);
  public native boolean QorZQV_SetTurnPageOption(int handle, int option);
  public native byte QorZQV_GetTurnPageOption(int handle);
  public native boolean QorZQV_PageTurnAnimationStart(int handle, int ignored, int direction);
  public native boolean QorZQV_PageTurnAnimationDrawPrev(int handle);
  public native boolean QorZQV_PageTurnAnimationDrawNext(int handle);

  // Zoom writing
  public native int QorZQV_Zoom_GetDestBlockSize(int total, int lines, float margin, float spacing);
  public native float QorZQV_Zoom_GetRealLineSpaceRatio(int level);
  public native int QorZQV_Zoom_GetRealBlockNum(int level);
  public native boolean QorZQV_Zoom_MoveBlank(int handle, int ignored, ZQV_RECT current,
      ZQV_RECT next, int lineStart, float margin, float advance, float lineFeed, float blank);
  public native boolean QorZQV_Zoom_AddObjectArray(int handle, int ignored, ZQV_RECT current,
      ZQV_RECT next, Object[] objects, int count, ZQV_RECT fit, boolean fitWidth, boolean fitHeight,
      boolean flow, int lineStart, float margin, float advance, float lineFeed, int hAlign,
      int vAlign, boolean refresh);
  public native boolean QorZQV_Zoom_AddPageObject(int handle, int ignored, ZQV_RECT current,
      ZQV_RECT next, int source, int unused1, int unused2, ZQV_RECT fit, boolean fitWidth,
      boolean fitHeight, boolean flow, int lineStart, float margin, float advance, float lineFeed,
      int hAlign, int vAlign, boolean refresh);

  // Image buffers
  public native int[] QorZQV_GetCurrentForegroundBuf(int handle);
  public native int[] QorZQV_GetCurrentBackgroundBuf(int handle);
  public native void QorZQV_GetDiagramImageBuffer(ZQV_RECT rect, int kind, int rotation, byte swap,
      int red, int green, int blue, byte depth, int thickness, int[] out);

  /** Width, height and depth of the image that a buffer native is about to return. */
  public int[] lastBufInfo;

  public void GetCurrentForegroundBufInfo(int width, int height, int depth) {
    lastBufInfo = new int[] {width, height, depth};
  }

  // Results handed back while a service runs
  public native int QorZQV_GetUIImageBuffer(int[] pixels, int width, int height);
  public native int QorZQV_GetJpegInfo(int[] pixels, int width, int height, int bitPixel);
  public native void QorZQV_GetBackGroundJpegInfo(byte[] bytes, int size);
  public native void QorZQV_GetTextSize(int width, int height);

  /** Paths passed to deleteTempFile, in order. */
  public final List<String> deletedFiles = new ArrayList<>();
  /** Arguments of the last updateImageRegion call: width, height, bpp, left, top, right, bottom. */
  public int[] lastRegion;
  public int[] lastRegionPixels;
  public int regionCalls;
  /** Arguments of the last text call: text length, font length, red, green, blue, size code. */
  public String lastText;
  public String lastFont;
  public int[] lastTextArgs;

  /** Width and height of one character box of a size code. */
  public static int boxSize(int sizeCode) {
    return 8 + 4 * Math.max(0, Math.min(2, sizeCode));
  }

  static int[] argb(BufferedImage img) {
    return img.getRGB(0, 0, img.getWidth(), img.getHeight(), null, 0, img.getWidth());
  }

  /** Words packed with byte 0 low (0xFF, byte 2, byte 1, byte 0) as an RGB image. */
  static BufferedImage fromByte0Low(int[] px, int w, int h) {
    BufferedImage img = new BufferedImage(w, h, BufferedImage.TYPE_INT_RGB);
    int[] rgb = new int[w * h];
    for (int i = 0; i < rgb.length; ++i) {
      int v = px[i];
      rgb[i] = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    img.setRGB(0, 0, w, h, rgb, 0, w);
    return img;
  }

  public static byte[] encodeJpeg(BufferedImage img, int quality) throws IOException {
    Iterator<ImageWriter> it = ImageIO.getImageWritersByFormatName("jpeg");
    ImageWriter writer = it.next();
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (MemoryCacheImageOutputStream stream = new MemoryCacheImageOutputStream(out)) {
      writer.setOutput(stream);
      ImageWriteParam param = writer.getDefaultWriteParam();
      param.setCompressionMode(ImageWriteParam.MODE_EXPLICIT);
      param.setCompressionQuality(Math.max(0, Math.min(100, quality)) / 100.0f);
      writer.write(null, new IIOImage(img, null, null), param);
    } finally {
      writer.dispose();
    }
    return out.toByteArray();
  }

  int deliver(BufferedImage img) {
    if (img == null)
      return ERR_DECODE;
    QorZQV_GetJpegInfo(argb(img), img.getWidth(), img.getHeight(), 24);
    return 0;
  }

  // Services

  public int loadJPEGImageToRawImage(String path) {
    try {
      return deliver(ImageIO.read(new File(path)));
    } catch (IOException e) {
      return ERR_DECODE;
    }
  }

  public int loadJPEGMemoryToRawImage(String name, byte[] bytes, int count) {
    try {
      return deliver(ImageIO.read(new ByteArrayInputStream(bytes, 0, count)));
    } catch (IOException e) {
      return ERR_DECODE;
    }
  }

  public int loadJPEGFileToJPEGImage(String path) {
    try {
      byte[] bytes = Files.readAllBytes(new File(path).toPath());
      QorZQV_GetBackGroundJpegInfo(bytes, bytes.length);
      return 0;
    } catch (IOException e) {
      return ERR_DECODE;
    }
  }

  int saveFile(String path, int[] px, int w, int h, int quality, int limit) {
    try {
      byte[] jpeg = encodeJpeg(fromByte0Low(px, w, h), quality);
      if (limit > 0 && jpeg.length > limit)
        return ERR_IMAGE;
      Files.write(new File(path).toPath(), jpeg);
      return 0;
    } catch (IOException e) {
      return ERR_IMAGE;
    }
  }

  public int saveRawImageToJPEG(String path, int[] px, int w, int h, int arg1, int arg2) {
    return saveFile(path, px, w, h, 90, 0);
  }

  public int saveJPEGMemory(String path, int[] px, int w, int h, int bpp, int quality, int limit) {
    try {
      byte[] jpeg = encodeJpeg(fromByte0Low(px, w, h), quality);
      if (limit > 0 && jpeg.length > limit)
        return ERR_IMAGE;
      QorZQV_GetBackGroundJpegInfo(jpeg, jpeg.length);
      return 0;
    } catch (IOException e) {
      return ERR_IMAGE;
    }
  }

  public int saveJPEGFileWithLimitSizeChar(
      String path, int[] px, int w, int h, int bpp, int quality, int limit) {
    return saveFile(path, px, w, h, quality, limit);
  }

  public int saveJPEGFileWithLimitSizeVoid(
      String path, int[] px, int w, int h, int bpp, int quality, int limit) {
    return saveFile(path, px, w, h, quality, limit);
  }

  public int saveUserJPEGFile(String path, byte[] bytes, int count) {
    try {
      Files.write(new File(path).toPath(), java.util.Arrays.copyOf(bytes, count));
      return 0;
    } catch (IOException e) {
      return ERR_IMAGE;
    }
  }

  public int updateImageRegion(
      int[] px, int w, int h, int bpp, int left, int top, int right, int bottom) {
    lastRegion = new int[] {w, h, bpp, left, top, right, bottom};
    lastRegionPixels = px;
    ++regionCalls;
    return 0;
  }

  /** Boxes of the text's colour on the transparent key, one per character. */
  static int[] boxes(int count, int box, int color) {
    int w = count * box;
    int[] px = new int[w * box];
    for (int y = 0; y < box; ++y) {
      for (int x = 0; x < w; ++x) {
        int cx = x % box;
        boolean edge = y == 0 || y == box - 1 || cx == 0 || cx == box - 1;
        px[y * w + x] = edge ? color : 0xFFFF00FF;
      }
    }
    return px;
  }

  public boolean loadTextImage(String text, int length, String font, int fontLength, int red,
      int green, int blue, byte sizeCode) {
    lastText = text;
    lastFont = font;
    lastTextArgs = new int[] {length, fontLength, red, green, blue, sizeCode};
    int box = boxSize(sizeCode);
    int color = 0xFF000000 | (red << 16) | (green << 8) | blue;
    return QorZQV_GetUIImageBuffer(boxes(length, box, color), length * box, box) == 1;
  }

  public int GetTextSize(String text, int length, String font, int fontLength, byte sizeCode) {
    lastText = text;
    lastFont = font;
    int box = boxSize(sizeCode);
    QorZQV_GetTextSize(length * box, box);
    return 0;
  }

  /** Stamp n: an n+4 pixel square of grey level n. */
  public boolean loadStampImage(int id) {
    int side = id + 4;
    int[] px = new int[side * side];
    java.util.Arrays.fill(px, 0xFF000000 | (id << 16) | (id << 8) | id);
    return QorZQV_GetUIImageBuffer(px, side, side) == 1;
  }

  public void deleteTempFile(String path) {
    deletedFiles.add(path);
    new File(path).delete();
  }

  /**
   * A user image: read from the path when it is already stored (flag 0), else a fresh image whose
   * JPEG bytes are handed over too.
   */
  public boolean loadUserStampImage(String path, int index, int style, int flag) {
    try {
      if (flag == 0) {
        BufferedImage img = ImageIO.read(new File(path));
        return img != null && deliver(img) == 0;
      }
      BufferedImage img = new BufferedImage(12, 10, BufferedImage.TYPE_INT_RGB);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) img.setRGB(x, y, (index << 16) | (x * 20 << 8) | y * 20);
      byte[] jpeg = encodeJpeg(img, 60);
      QorZQV_GetBackGroundJpegInfo(jpeg, jpeg.length);
      return deliver(img) == 0;
    } catch (IOException e) {
      return false;
    }
  }

  // Photo effects on 0xAARRGGBB pixel arrays, in place: 1 done, 0 refused
  public native int QorZQV_Bright(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_Dark(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_Gray(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_Negative(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_Sepia(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_Polaroid(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_Lomo(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
  public native int QorZQV_BlurUsingIntergralImg(
      int[] pixels, int width, int height, int left, int top, int right, int bottom, int size);
  public native int QorZQV_CombineImages(int[] destination, int[] source, int width, int height,
      int left, int top, int right, int bottom);
  public native int QorZQV_CombinePolaroid(int[] destination, int[] source, int width, int height,
      int left, int top, int right, int bottom);
  public native int QorZQV_CombineVignetting(int[] destination, int width, int height,
      int[] overlay, int overlayWidth, int overlayHeight, int left, int top, int right, int bottom);
  public native int QorZQV_RGBToBGR(int[] pixels, int width, int height);
  public native int QorZQV_AlphaSmoothingBlackBG(int[] pixels, int width, int height);
  public native int QorZQV_AlphaSmoothingWhiteBG(int[] pixels, int width, int height);
  public native int QorZQV_ChangePixelToTransparent(int[] pixels, int count, int colour);
  public native int QorZQV_PencilSketch(
      int[] pixels, int width, int height, int left, int top, int right, int bottom);
}
