package com.quillfen.jvq;

/** The navigation engine of libKartova46. Paths are map, POI and user roots ending with the separator. */
public class Kartova {
    static {
        System.loadLibrary("Kartova46");
    }

    /** Starts the engine: 1 started, 0 failed (reason in {@link #JVQ_GetLastError}). */
    public static native int JVQ_Initialize(String mapPath, String poiPath, String userPath);

    /** Starts the engine with one path for the map, POI and user roots and a 20 x 20 screen. */
    public static native int POI_Initialize(String path);

    /** System parameter 0..67 (43 is not reachable from Java: 0). */
    public static native int JVQ_GetParam(int id);

    /** Sets a system parameter: 1 for a known id (whether or not the value was accepted), else 0. */
    public static native int JVQ_SetParam(int id, int value);

    /** Restores the default settings. */
    public static native int JVQ_ResetParam();

    /** Saves the configuration: 1 saved. */
    public static native int JVQ_SaveParam();

    /** Closes every module and saves the configuration. */
    public static native void JVQ_Release();

    /** Releases the engine (the POI application's name for it). */
    public static native void POI_Release();

    /** The engine's error word: module << 24 | category << 16 | number. */
    public static native int JVQ_GetLastError();

    /** Fills {@code out} with the engine and map data versions of the map root: 1 read, else 0. */
    public static native int JVQ_GetVersion(String mapPath, NAVIVERSION out);

    /** Probe slot read-back: start slot for (0, 0), else the convert slot. */
    public static native long add(int a, int b);
}
