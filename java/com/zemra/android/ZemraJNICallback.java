package com.zemra.android;

import java.util.ArrayList;
import java.util.List;

/**
 * The static methods the game library reaches through libzemrajni. This one records every call
 * (name, integer arguments, byte array) for the tests; its answers can be set.
 */
public final class ZemraJNICallback {
  private ZemraJNICallback() {}

  /** One recorded call. {@code data} is the byte array passed, or null. */
  public static final class Call {
    public final String name;
    public final int[] args;
    public final byte[] data;

    Call(String name, byte[] data, int... args) {
      this.name = name;
      this.args = args;
      this.data = data;
    }
  }

  public static final List<Call> calls = new ArrayList<>();
  /** getAudioDataArray gives null when set. */
  public static boolean refuseAudioArray = false;
  public static int movieEventResult = 0;
  public static int audioIsPlayingResult = 0;
  /** soundEvent throws after recording when set. */
  public static boolean throwFromSoundEvent = false;

  public static synchronized void reset() {
    calls.clear();
    refuseAudioArray = false;
    movieEventResult = 0;
    audioIsPlayingResult = 0;
    throwFromSoundEvent = false;
  }

  private static synchronized void record(String name, byte[] data, int... args) {
    calls.add(new Call(name, data == null ? null : data.clone(), args));
  }

  public static void adEvent(int a) {
    record("adEvent", null, a);
  }
  public static void soundEvent(int id) {
    record("soundEvent", null, id);
    if (throwFromSoundEvent)
      throw new IllegalStateException("sound event " + id);
  }
  public static void vibrationEvent(int a, int b) {
    record("vibrationEvent", null, a, b);
  }
  public static void initAudioPlayback(int a, int b, int c) {
    record("initAudioPlayback", null, a, b, c);
  }
  public static void writeAudioData(byte[] data, int length) {
    record("writeAudioData", data, length);
  }
  public static void destroy() {
    record("destroy", null);
  }
  public static void queueDestroy() {
    record("queueDestroy", null);
  }
  public static byte[] getAudioDataArray(int length) {
    record("getAudioDataArray", null, length);
    return refuseAudioArray ? null : new byte[length];
  }
  public static void moreGames() {
    record("moreGames", null);
  }
  public static void platformRequest(byte[] text) {
    record("platformRequest", text);
  }
  public static int movieEvent(int type, byte[] data) {
    record("movieEvent", data, type, data == null ? -1 : data.length);
    return movieEventResult;
  }
  public static void facebookEvent(int a, byte[] text) {
    record("facebookEvent", text, a);
  }
  public static void vxkEvent(int a, int b, byte[] data) {
    record("vxkEvent", data, a, b);
  }
  public static int oemAudioIsPlaying() {
    record("oemAudioIsPlaying", null);
    return audioIsPlayingResult;
  }
  public static void mp3Event(int a, int b, byte[] text) {
    record("mp3Event", text, a, b);
  }
  public static void screenlockAcquire() {
    record("screenlockAcquire", null);
  }
  public static void screenlockRelease() {
    record("screenlockRelease", null);
  }
}
