import com.quillfen.jvq.ARROWOBJECT;
import com.quillfen.jvq.AVOIDINFO;
import com.quillfen.jvq.CARINFO;
import com.quillfen.jvq.LINEOBJECT;
import com.quillfen.jvq.MAPVIEWOBJECT;
import com.quillfen.jvq.POINTOBJECT;
import com.quillfen.jvq.ROADNODE;

/**
 * Test-only natives (libkartova_probe) that hand generated native records to the record builders.
 */
final class KartovaProbe {
  private KartovaProbe() {}

  static native LINEOBJECT[] lines(int count, int points);

  static native boolean emptyListLooksNothingUp();

  static native POINTOBJECT[] points(byte[] name);

  static native Object[] areasAndArrows(boolean arrows);

  static native void avoidToNative(AVOIDINFO avoid, int[] out);

  static native AVOIDINFO[] avoidToJava(AVOIDINFO avoid);

  static native void car(CARINFO car);

  static native int bindRoad(int lon, int lat, int flag, int[] fields, byte[] names);

  static native boolean roadNameExSame(int wanted);

  static native int lastError();

  static native MAPVIEWOBJECT[] mapView(int tracks);

  static native ROADNODE[] roadNodes();

  /**
   * The guided route shown as two alternative routes (true), or the alternatives put back (false).
   */
  static native boolean aliasAlternatives(boolean on);

  /** Lengths of the four texts FillRoadNode copies (-1 none), then the mesh number. */
  static native int[] roadNodeToNative(ROADNODE node);

  /** Opens a headless GL context current on this thread; false when none can be made. */
  static native boolean glOpen(int width, int height);

  /** 0xRRGGBB of pixel (x, y) counted from the bottom, -1 outside the surface. */
  static native int glPixel(int x, int y);

  static native void glClose();

  /** Sets an environment variable of this process; false when it cannot. */
  static native boolean setEnv(String name, String value);
}
