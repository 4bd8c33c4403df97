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

    /**
     * Converts one point of the main view: a non-zero mode turns lon[0], lat[0] into scrX[0], scrY[0]
     * (-20, -20 when not visible); mode 0 the reverse (-1, -1 outside the screen).
     */
    public static native void JVQ_ConvertCoord(int mode, int[] scrX, int[] scrY, int[] lon, int[] lat);

    /** Mode 0: a[0], b[0] in 1/1024 arc-second to lon[0], lat[0] in 1e-6 degree; mode 1 the reverse. */
    public static native void JVQ_WGSToGD(int mode, int[] a, int[] b, int[] lon, int[] lat);

    /**
     * Clips the first {@code count} world points to the main view into the existing points of
     * {@code out} (screen pixels, the parts one after the other); outCount[0] receives how many were
     * written. Returns the number of parts, 0 when {@code rect} (the points' bounds) misses the view.
     */
    public static native int JVQ_LineToLine(MAPPOINT[] points, int count, MAPPOINT[] out, int[] outCount, MAPRECT rect);

    /** Rhumb-line distance in whole metres. */
    public static native int JVQ_CalcDistance(int lon1, int lat1, int lon2, int lat2);

    /** Area of the polygon of the first {@code count} world points, in square metres. */
    public static native int JVQ_GetMultiPtSQ(MAPPOINT[] points, int count);

    /** Does nothing. */
    public static native void JVQ_ConvertCoord2(int a, int b);

    /** Does nothing. */
    public static native void JVQ_GetMatrixInfo(Object matrix);

    /** Does nothing: 0. */
    public static native int JVQ_TransfTo3dWor(int x, int y);

    /** Does nothing (the screen size is system parameter 0). */
    public static native void UI_SetScreenSize(int width, int height);

    /** Probe slot read-back: start slot for (0, 0), else the convert slot. */
    public static native long add(int a, int b);
}
