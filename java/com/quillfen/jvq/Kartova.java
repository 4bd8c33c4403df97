package com.quillfen.jvq;

/**
 * The navigation engine of libKartova46. Paths are map, POI and user roots ending with the
 * separator.
 */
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
  public static native void JVQ_ConvertCoord(
      int mode, int[] scrX, int[] scrY, int[] lon, int[] lat);

  /**
   * Mode 0: a[0], b[0] in 1/1024 arc-second to lon[0], lat[0] in 1e-6 degree; mode 1 the reverse.
   */
  public static native void JVQ_WGSToGD(int mode, int[] a, int[] b, int[] lon, int[] lat);

  /**
   * Clips the first {@code count} world points to the main view into the existing points of
   * {@code out} (screen pixels, the parts one after the other); outCount[0] receives how many were
   * written. Returns the number of parts, 0 when {@code rect} (the points' bounds) misses the view.
   */
  public static native int JVQ_LineToLine(
      MAPPOINT[] points, int count, MAPPOINT[] out, int[] outCount, MAPRECT rect);

  /** Rhumb-line distance in whole metres. */
  public static native int JVQ_CalcDistance(int lon1, int lat1, int lon2, int lat2);

  /**
   * The user interface's scrambled settings file: values into {@code values.buffer}, texts into
   *  {@code texts.wrapper} (left alone when the file has none). 1 when the file opened, else 0.
   */
  public static native int UI_LoadKQConfig(
      String path, wrapperIntegerBuffer values, wrapperwrapperByteBuffer texts);

  /** Loads "directory + fileName" as the theme image: 1 when the file was read, else 0. */
  public static native int Theme_LoadPalette(String directory, String fileName);

  /** Writes the theme image to "Theme.dat" in the directory of the last load. */
  public static native void Theme_SavePalette();

  /** Day (kind 0) or night (kind 1) palette count; -1 for any other kind. */
  public static native int Theme_GetPaletteNum(int kind);

  /** Selected day palette. */
  public static native int Theme_GetPaletteDay();

  /** Selected night palette. */
  public static native int Theme_GetPaletteNight();

  /** Selects a day palette (and the day mode): 1, or 0 when the index is out of range. */
  public static native int Theme_SetPaletteDay(int index);

  /** Selects a night palette (and the night mode): 1, or 0 when the index is out of range. */
  public static native int Theme_SetPaletteNight(int index);

  /** 120 colours 0xAARRGGBB and 136 zeros into {@code colours} (at most its length): 1/0. */
  public static native int Theme_GetPalette(int kind, int index, int[] colours);

  /** Colours of the palette of the current mode, as {@link #Theme_GetPalette}: 1/0. */
  public static native int Theme_GetLastPalette(int[] colours);

  /** Selected day (kind 0) or night (kind 1, counted from the night count) palette: 1/0. */
  public static native int Theme_GetLastPaletteIndex(int kind, int[] index);

  /** 20-byte palette name, the last byte 0: 1/0. */
  public static native int Theme_GetPelorinPaletteName(int kind, int index, byte[] name);

  /** Road line widths into the existing objects of a 30 x 13 table (rows of scale levels): 1. */
  public static native int Theme_GetLineWidth(ROADWIDTH[][] table);

  /**
   * Test view's engine smoke test on its data root (KARTOVA46_ROOT, else the device path):
   * start-up, a route between two fixed points, the simulated drive. 1 started; 0 start-up or
   * planning failed; -1 the start, -2 the destination binds to no road.
   */
  public static native int nativeInit();

  /** Does nothing. */
  public static native void nativeResize(int width, int height);

  /** Does nothing. */
  public static native void nativeRender();

  /** Does nothing. */
  public static native void nativeDone();

  /** Does nothing. */
  public static native void nativePause();

  /** Keeps a copy of the RGB texture bytes of the test view's cube: 1, or 0 for an empty array. */
  public static native int setTextureData(byte[] pixels, int spare, int width, int height);

  /** Test view: GL state and the cube's texture in the current GL context (arguments unused). */
  public static native void onSurfaceCreated(Object gl, Object config);

  /** Test view: viewport and a 45-degree perspective for the surface size. */
  public static native void onSurfaceChanged(int width, int height);

  /** Test view: draws the cube and turns it a little (argument unused). */
  public static native void onDrawFrame(Object gl);

  /** GPS position (1/3,686,400 degree) into the map datum; flag 0 initialises. 0 or -27137. */
  public static native int wgtochina_lb(
      int flag, int lon, int lat, int height, int unused, int time, int[] outLon, int[] outLat);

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

  // Stubs of the engine family: they ignore their arguments.

  /** Does nothing: null. */
  public static native String getString(int id);

  /** Does nothing: 0. */
  public static native int JVQ_Init(String a, String b);

  /** Does nothing. */
  public static native void JVQ_Release2();

  /** Does nothing: 0. */
  public static native int JVQ_ReadUnicodeStringFromFile();

  /** Does nothing: 0. */
  public static native int JVQ_ReadUnicodeStreamFromFile();

  /** Does nothing: 0. */
  public static native int JVQ_GetRoute(Object route);

  /** Does nothing: 1. */
  public static native int UI_Initialize(int width, int height);

  /** Does nothing. */
  public static native void UI_Release();

  /** Does nothing: 0. */
  public static native int UI_PreDrawMap();

  /** Does nothing: 1. */
  public static native int UI_DrawMap(int a, int b);

  /** Does nothing. */
  public static native void UI_DrawPolyLine();

  /** Does nothing. */
  public static native void JVQ_UnCompress(byte[] dest, int[] destLen, byte[] src, int srcLen);

  // Map view.

  /** Area code (province x 10000 + city x 100 + district) at a point; 0 when none. */
  public static native int JVQ_GetAdmincode(int lon, int lat);

  /** Point labels of the main view into {@code holder.ptobj}; their count. */
  public static native int JVQ_GetPointObject(wrapperPOINTOBJECT holder);

  /** Lines of the main view into {@code holder.lobj}; their count. */
  public static native int JVQ_GetLineObject(wrapperLINEOBJECT holder);

  /** Areas of the main view into {@code holder.aobjs}; their count. */
  public static native int JVQ_GetAreaObject(wrapperAREAOBJECT holder);

  /** Frees every display list of the main view: 1. */
  public static native int JVQ_FreeAllMapObjects();

  /**
   * Name of the road at the car: on a non-zero result the first {@code size} bytes (at most the
   * array's length) of the zero-filled name buffer; 0 leaves {@code name} untouched.
   */
  public static native int JVQ_GetCurRoadName(byte[] name, int size);

  /** Screen centre, world centre and map angle of the main view. */
  public static native void JVQ_GetMapInfo(MAPINFO info);

  /** The car marker against the main view. */
  public static native void JVQ_GetCarInfo(CARINFO car);

  /** Up to four roads at a point into {@code holder.roadinfo}; shortRadius 1 or 0 (else 0). */
  public static native int JVQ_GetBindRoad(
      wrapperROADINFO holder, int lon, int lat, int shortRadius);

  /** Moves the main view. */
  public static native void JVQ_MoveMap(int mode, int a, int b);

  /** The road picked at a world point: 1 with its record and display lines. */
  public static native int JVQ_GetAvoidRoadInfo(
      AVOIDINFO avoid, wrapperLINEOBJECT lines, int lon, int lat);

  /** The roads picked in a rectangle: 1 with their records and display lines. */
  public static native int JVQ_GetAvoidBlockInfo(
      wrapperAVOIDINFO avoids, wrapperLINEOBJECT lines, MAPRECT rect);

  /** 1 when a road with this national road id is avoided. */
  public static native int JVQ_CheckAvoidRoad(int chinaRoadId);

  /** Mode 0 nearest road, 1 nearest named POI, 2 area code: 1 with {@code out} filled. */
  public static native int JVQ_GetNearByInfo(int lon, int lat, int mode, MAPSEARCH out);

  /** Does nothing: 0. */
  public static native int JVQ_GetWorldLineObject(wrapperLINEOBJECT holder);

  /** Does nothing: 0. */
  public static native int JVQ_Get3DLineObject(Object holder);

  /** Does nothing: 0. */
  public static native int JVQ_Get3DAreaObject(Object holder);

  /** Does nothing: 0. */
  public static native int JVQ_Get3DBuildingArea(Object holder);

  /** Does nothing: 0. */
  public static native int JVQ_Get3DWorldLine(Object holder);

  /** Does nothing: 0. */
  public static native int JVQ_ParseHTMLLocationResponse(byte[] response, int length);

  /** Does nothing: 0. */
  public static native int JVQ_GetEventPosition(Object[] positions, int count);

  /** Does nothing: 0. */
  public static native int JVQ_LocIDTest(EventContentEx event);

  /** Does nothing: 0. */
  public static native int JVQ_SetWGTrafficEvent(Object[] events, int count);

  /** Does nothing: 0. */
  public static native int JVQ_GetBindRoadEx(wrapperROADINFO holder, int lon, int lat, int flag);

  // Traffic and map pictures.

  /** Selects traffic city {@code city} of the list: 1 or 0. */
  public static native int JVQ_TmcSelectCityDir(int city);

  /**
   * Selects the first city with a rectangle value equal to {@code city / 100}; clears the
   * traffic-events flag first.
   */
  public static native int JVQ_TmcSelectCityDirEx(int city);

  /** The traffic cities into {@code cityinfo}: their count. */
  public static native int JVQ_TmcCityInfo(wrapperTMCCITYINFO holder);

  /** Hands in traffic events (at most the array's length): 1 sets the traffic-events flag. */
  public static native int JVQ_SetTrafficEvent(EventContentEx[] events, int count);

  /** Ends the traffic city selection: 1. */
  public static native int JVQ_TrafficFinal();

  /**
   * The coloured traffic roads of the view into {@code traffic}: their count; 0 while no events
   * were handed in.
   */
  public static native int JVQ_GetTrafficInfo(wrapperTRAFFICINFO holder);

  /** Mark picture {@code id} as its file bytes into {@code buffer}: 1 or 0. */
  public static native int JVQ_MarkBmp(short id, wrapperByteBuffer holder);

  /**
   * Mark picture {@code id} as ARGB pixels (key colour 0x99FFBB) into {@code buffer}, width and
   * height into dims; 123456 when it does not decode.
   */
  public static native int JVQ_MarkBmp(
      short id, wrapperIntegerBuffer holder, int[] dims, int unused);

  /** Junction picture {@code id} as its file bytes into {@code buffer}: 1 or 0. */
  public static native int JVQ_CrossBmp(int id, wrapperByteBuffer holder);

  /**
   * Junction picture {@code id} as ARGB pixels with the key colour, width and height into dims;
   * 1234 when it does not decode.
   */
  public static native int JVQ_CrossBmp(
      int id, wrapperIntegerBuffer holder, int[] dims, int keyColour);

  // Location.

  /** One positioning sample; 1 when the position or heading changed. */
  public static native int JVQ_DispatchGpsDR(GPSDRINFO sample, int a, int b);

  /** Reads the positioning environment variables (written whatever the result). */
  public static native int JVQ_GetEnvVar(LocEnvVar vars);

  /** Sets the positioning environment variables. */
  public static native int JVQ_SetEnvVar(LocEnvVar vars);

  /** Map-matching state into state[0]; 1. */
  public static native int JVQ_GetMapMatchState(int[] state);

  /** Sets the map-matching state. */
  public static native void JVQ_SetMapMatchState(int state);

  /** Odometer pulse type: 1 for a known type, else 0. */
  public static native int JVQ_SetPluseType(int type);

  /** Does nothing: 1234. */
  public static native int JVQ_GpsParameter(Object parameters, short write);

  /** Does nothing: 0. */
  public static native int JVQ_WriteCurrPos(int lon, int lat, int heading);

  /** Does nothing: 0. */
  public static native int JVQ_ReadCurrPos(int[] lon, int[] lat, int[] heading);

  /** Does nothing: 0. */
  public static native int JVQ_GetCurDFPos(int[] lon, int[] lat, int[] heading);

  /** Does nothing: 0. */
  public static native int JVQ_GetPreMMSegs(Object segments);

  /** Does nothing: 0. */
  public static native int QV_JVQ_GetMatchRoad(int a, int b, int c, int d);

  // Favourites, tracks and avoided roads. A null name or path returns 0.

  /** Moves the user data to {@code path} and reopens favourites and tracks there. */
  public static native int JVQ_SetFavoritePath(String path);

  /** Polylines of the shown tracks in the main view into {@code holder.trackobj}; the count. */
  public static native int JVQ_GetTrackObject(wrapperTRACKOBJECT holder);

  /** Loads a track for showing, whatever {@code mode} is. */
  public static native int JVQ_LoadTrack(String name, int mode);

  public static native int JVQ_UnloadTrack(String name);

  /** Loads a track for replay and starts the replay. */
  public static native int JVQ_StartTrackReplay(String name);

  /** One replay step: 1 when a recorded fix was given to the map view. */
  public static native int JVQ_TrackReplaying();

  public static native int JVQ_EndTrackReplay();

  /**
   * Capacities and counts, in total and for classes 0..7 into the first elements of SubFavorite.
   */
  public static native int JVQ_GetFavoriteStatus(FAVORITESTATUS status);

  /** Favourites of one class into {@code holder.pois}; the count. */
  public static native int JVQ_GetFavorite(wrapperPOI holder, int favClass);

  /** Favourites in the main view into {@code holder.ptobj}; the count. */
  public static native int JVQ_GetFavoriteObject(wrapperPOINTOBJECT holder);

  /** Adds a favourite to the class in the high byte of its nPOIType. */
  public static native int JVQ_AddFavorite(POI poi);

  /** Writes the favourite file of one class. */
  public static native int JVQ_SaveFavorite(int favClass);

  /** Deletes favourite {@code index} of a class (-1: the whole class). */
  public static native int JVQ_DelFavorite(int favClass, int index);

  /** Deletes the favourite of a class at the position of {@code poi}. */
  public static native int JVQ_DelFavoriteEx(POI poi, int favClass);

  public static native int JVQ_AddAvoidInfo(AVOIDINFO avoid);

  public static native int JVQ_DelAvoidInfo(AVOIDINFO avoid);

  public static native int JVQ_ChgAvoidInfo(AVOIDINFO avoid);

  /** The avoided roads in force into {@code holder.avoidinfo}; the count. */
  public static native int JVQ_GetAllAvoidInfo(wrapperAVOIDINFO holder);

  /** Ends track navigation: 1. */
  public static native int JVQ_StopTrackNavi();

  /** Does nothing: 0. */
  public static native int JVQ_DelFavoriteFromList(int[] classes, int count, int index);

  /** Does nothing: 0. */
  public static native int JVQ_DelFavoriteFromListEx(int[] classes, int count, POI poi);

  /** Does nothing: 0. */
  public static native int JVQ_SetMaxFavoriteNum(int favClass, short capacity);

  /** Does nothing: 0. */
  public static native int JVQ_DelAllAvoidInfo();

  /** Does nothing: 0. */
  public static native int JVQ_SetGpsTime(TIMEINFO time);

  /** Does nothing: 0. */
  public static native int JVQ_StartTrackNavi(int direction);

  /** Does nothing: 0. */
  public static native int JVQ_IsDeviation(Object info);

  /** Does nothing: 0. */
  public static native int JVQ_GetMaxTrackNum();

  /** Does nothing: 0. */
  public static native int JVQ_SetMaxTrackNum(int number);

  /** Does nothing: 0. */
  public static native int JVQ_TrackReName(String name, String newName);

  /** Does nothing: 0. */
  public static native int JVQ_SetColorIndex(String name, short color);

  /** Does nothing: 0. */
  public static native int JVQ_SetDefaultColor(short current, short history);

  /** Does nothing: 0. */
  public static native int JVQ_GetTrackInfo(String name, Object head);

  /** Does nothing: 0. */
  public static native int JVQ_SetTrackShow(String name, int show);

  // POI search.

  /** The nearest POI to the point into {@code poi}; 1 when found. */
  public static native int JVQ_GetNearPOI(int lon, int lat, POI poi);

  /** Province, city and town names of an area code into {@code info}. */
  public static native int JVQ_GetAdminInfo(int code, ADMININFOEX info);

  public static native int JVQ_SetCurAdmin(int code);

  public static native int JVQ_GetCurAdminInfo(ADMININFOEX info);

  /** Sub-areas of an area into {@code holder.admininfo}; the count. */
  public static native int JVQ_GetSubAdmin(int code, wrapperADMININFO holder);

  /** Classes below a class code into {@code holder.ci}; the count. */
  public static native int JVQ_GetClassInfo(short classCode, wrapperCLASSINFO holder);

  /** Position of an area into lon[0], lat[0]. */
  public static native int JVQ_GetAdminCoord(int code, int[] lon, int[] lat);

  /** Searches by the condition; the number of hits kept (at most 500), 0 when the search failed. */
  public static native int JVQ_SearchPOI(SEARCHCONDITION condition);

  /**
   * The hits kept by the last condition search into {@code holder.pois}; nothing when there are
   * none.
   */
  public static native void JVQ_SearchPOI(wrapperPOI holder);

  /** Predictive words into {@code holder.lw} and their number into wordCount[0]. */
  public static native int JVQ_GetTarvishWord(
      TARVISHCONDITION condition, int[] wordCount, wrapperLWORD holder);

  public static native int JVQ_SetSearchFlag(int flag);

  public static native int JVQ_GetSearchFlag();

  /** 1 frees the area memory of the POI libraries. */
  public static native int JVQ_FreeAllPOI(int mode);

  /** Mask of the keyword's characters in the text into mask[0]. */
  public static native int JVQ_GetMatchInfo(short type, String keyword, String text, int[] mask);

  public static native int JVQ_GetAreaDataFlag(int code);

  /** Does nothing: 0. */
  public static native int JVQ_GetAreaPoiCount(int code, int kind);

  /** Does nothing: 0. */
  public static native int JVQ_GetLibMemSize();

  /** Does nothing: 0. */
  public static native int JVQ_GetTextByIndex(byte[] indices, int count, byte[] text, int size);

  // Route planning, guidance and the simulated drive.

  /**
   * Plans through the first {@code count} bound points (start, way points, destination): 1
   * planned; 0 also for a negative count or one beyond the array.
   */
  public static native int JVQ_GetRoutePlan(int count, ROADINFO[] points);

  /** Starts the simulated drive along the guide route: 1 started. */
  public static native int JVQ_StartSimulate();

  /** One simulated fix: 1 when one was given. */
  public static native int JVQ_Simulating();

  /** Stops the simulated drive: 1. */
  public static native int JVQ_EndSimulate();

  /** One-way arrows of the main view after its lines into {@code holder.aobjs}; their count. */
  public static native int JVQ_GetArrowObject(wrapperARROWOBJECT holder);

  /** Metres left to the zoomed junction; 0 when none. */
  public static native int JVQ_GetZoomRemainDis();

  /** Route statistics into {@code stat}: 1 while guiding. */
  public static native int JVQ_GetPathStatisticInfo(PATHSTATISTICINFO stat);

  /**
   * The current maneuver into {@code node} and the pending prompt's first {@code size} bytes (at
   * most the array's length) into {@code sound}: 1 while guiding; 0 writes nothing.
   */
  public static native int JVQ_GetNavigateInfo(ROADNODE node, byte[] sound, int size);

  /** As {@link #JVQ_GetNavigateInfo}. */
  public static native int JVQ_GetNavigateInfoEx(ROADNODE node, byte[] sound, int size);

  /**
   * The repeat prompt of the current maneuver: its length, with its first {@code size} bytes (at
   * most the array's length) in {@code sound}; 0 when none.
   */
  public static native int JVQ_GetNaviSound(byte[] sound, int size);

  /** The maneuver list into {@code holder.roadnode}; its count. */
  public static native int JVQ_GetPathList(wrapperROADNODE holder);

  /** The guide-road list into {@code holder.roadnode}; its count. */
  public static native int JVQ_GetGuideRoadList(wrapperROADNODE holder);

  /** Frees the maneuver list. */
  public static native void JVQ_FreePathList();

  /** Ends guidance and releases the guide routes. */
  public static native void JVQ_FreeGuideInfo();

  /** Re-plans from the car after it left the route. */
  public static native int JVQ_ResetRoutePlan();

  /** Always 0 (nothing is written). */
  public static native int JVQ_GetPathRoadInfo(wrapperWAYINFO holder);

  /** Always 0; a negative count or one beyond the array is refused before conversion. */
  public static native int JVQ_AddWayPoi(WAYPOI[] pois, int count);

  /**
   * A guide route from outside: 1 loaded; 0 also when a count is negative or exceeds its array, or
   * more than six points are given.
   */
  public static native int JVQ_LoadNetGuideRoad(NETGUIDEDATA data);

  /**
   * Start, way points and destination of the guide route into {@code holder.roadinfo}; their
   * count.
   */
  public static native int JVQ_GetDestinations(wrapperROADINFO holder);

  /** Saves the guide route to the user root's guide file. */
  public static native int JVQ_SaveGuideData();

  /** Saves the guide route to {@code path}. */
  public static native int JVQ_SaveGuideDataEx(String path);

  /** Loads a guide route from {@code path}. */
  public static native int JVQ_LoadGuideData(String path);

  /** Does nothing: 0. */
  public static native int JVQ_GetMultiRoutePlan(int count, ROADINFO[] points);

  /** Does nothing. */
  public static native void JVQ_FreeMapViewObject(Object view);

  /** Does nothing: 1234. */
  public static native int JVQ_SetYawParam(Object param);

  /** Does nothing: 0. */
  public static native int JVQ_GetRegionBoundary(int[] x1, int[] y1, int[] x2, int[] y2);

  /** Does nothing: 0. */
  public static native int JVQ_GetShapNodeInfo(Object holder, int count);

  /** Does nothing. */
  public static native void JVQ_FreeShapNodeInfo(Object list, int count);

  /** Does nothing: 0. */
  public static native int JVQ_GetMultiWholeViewMap(Object holder);

  /** Does nothing: 0. */
  public static native int JVQ_GetMultiWholeViewMapEx(Object holder);

  /** Does nothing. */
  public static native void JVQ_FreeMultiMapViewObject(Object views);

  /** Does nothing: 0. */
  public static native int JVQ_GetMultPathStatisticInfo(Object stats);

  /** Does nothing: 0. */
  public static native int JVQ_ChangeSelRoute(int index);

  /** Does nothing: 0. */
  public static native int JVQ_ConfirmCurRoute();

  /** Does nothing: 0. */
  public static native int JVQ_GetAvailableRoute();

  /**
   * Route graphics of the main view into {@code holder.path}; their count (0 while not guiding).
   */
  public static native int JVQ_GetPathObject(wrapperPATHOBJECT holder);

  /** Sign posts of the coming maneuvers into {@code holder.guidepost}; their count. */
  public static native int JVQ_GetGuidePost(wrapperGUIDEPOST holder);

  /** The junction view of maneuver {@code node} into {@code holder.mapviewobj}: 1 built. */
  public static native int JVQ_GetCrossView(wrapperMAPVIEWOBJECT holder, ROADNODE node);

  /** The whole route as a view picture into {@code holder.mapviewobj}: 1 built. */
  public static native int JVQ_GetWholeView(wrapperMAPVIEWOBJECT holder);

  /** As {@link #JVQ_GetWholeView}. */
  public static native int JVQ_GetWholeViewEx(wrapperMAPVIEWOBJECT holder);

  /**
   * Route graphics of the alternative routes: 1 with {@code lPathNum} and {@code pPath}; 0 while
   * not guiding.
   */
  public static native int JVQ_GetMultiPathObject(PATHOBJECTEX paths);

  /**
   * The junction zoom view: 1 with the five numbers, and unless lFlag is set its lists, path and
   * car.
   */
  public static native int JVQ_GetZoomObject(ZOOMOBJECT zoom);

  // 3D view settings and the renderer bridge (drawing into the caller's current GLES context).
  public static native void JVQ_Set3DMapInfo(int viewAngleLevel, int mapAngle);
  public static native String GRE_GetVersion();
  public static native int GRE_InitGLES(int width, int height);
  public static native void GRE_SetAppPath(String path);
  public static native int GRE_GetMapData();
  public static native int GRE_BeginRend3DES(int colour);
  public static native int GRE_DrawSkyES(int colour, int texture);
  public static native int GRE_DrawGroundES(int colour, int texture);
  public static native int GRE_DrawAreaES(int style);
  public static native int GRE_DrawLineES();
  public static native int GRE_IsolationFenceES();
  public static native int GRE_IsolationPierES();
  public static native int GRE_DrawBuildingES(int textured, int style);
  public static native int GRE_DrawPathES(int flag);
  public static native int GRE_DrawArrowES();
  public static native int GRE_DrawPoiES(int depthTest);
  public static native int GRE_DrawCarES(int lon, int lat, int texture, int spare, int depthTest);
  public static native int GRE_EndRend3DES(int value);
  public static native int GRE_ClearGLES();
  public static native int GRE_InitBuildingTextureRGBES(
      byte[] pixels, int width, int height, int id);
  public static native int GRE_InitBuildingTextureRGBAES(
      byte[] pixels, int width, int height, int id);
  public static native int GRE_ClearBuildingTextureWithIDES(int id);
  public static native void GRE_ClearBuildingTextureES();

  /** Do nothing: 0. */
  public static native int GRE_LoadCarModelES(int model);
  public static native int GRE_RendCarModelES(int model);
  public static native int GRE_DestroyModelES(int model);
  public static native int GRE_DrawMarkES(int mark, int texture);
}
