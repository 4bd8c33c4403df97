package com.quillfen.hawl;

/**
 * Speed-camera alert engine: camera search with warning sentences, and the user's warning points.
 */
public class HawlEngine {
  static {
    System.loadLibrary("HawlEngine");
  }

  public native int USP_Init(String dir);
  public native int USP_Release();
  public native int USP_SetLangType(int value);
  public native int USP_StorePOI(USPPOI point, int save);
  public native int USP_DeletePOI(USPPOI point, int save);
  public native int USP_WriteAllData();
  public native int USP_GetData(wrapperUSPPOI wrapper, int reload);
  public native int USP_GetSoundPOI(USPSearch search, Object unused, byte[] text);

  public native int QEV_Initialize(String dir);
  public native int QEV_Final();
  public native int QEV_SetClientType(int value);
  public native int QEV_GetEVersion();
  public native int QEV_SearchInDataWithString(int lon, int lat, int course, double speed,
      int[] count, int mode, byte[] text, Object unused, wrapperMarkSafeData wrapper);
}
