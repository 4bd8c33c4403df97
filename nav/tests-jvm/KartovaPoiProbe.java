import com.quillfen.jvq.ADMININFO;
import com.quillfen.jvq.ADMININFOEX;
import com.quillfen.jvq.CLASSINFO;
import com.quillfen.jvq.LWORD;

/** Test-only natives (libkartova_probe) for the POI natives: hit batches and generated lists. */
final class KartovaPoiProbe {
  private KartovaPoiProbe() {}

  /**
   * POI_SearchPOI called directly: lon, lat of its hits in pairs, in delivery order; its result.
   */
  static native int searchDirect(
      short type, short classType, int admin, int lon, int lat, int range, int[] positions);

  /** Hands {@code count} hits numbered from {@code first} (lLon = number) to the hit callback. */
  static native void deliver(int count, int first);

  /** The hit callback with a null list and with counts -1 and 0. */
  static native void deliverNothing();

  /** Area records: code 110000 + i, name "a" i, a spelling of 32 'S'. */
  static native ADMININFO[] admins(int count);

  /** Class records: type 100 + i, limit i, name "c" i. */
  static native CLASSINFO[] classes(int count);

  /** Predictive words: code 0xB0A1 + i, count 3 i. */
  static native LWORD[] words(int count);

  /** Area names: code 110108, "P", "C" and a town of 64 'T'. */
  static native void adminEx(ADMININFOEX info);
}
