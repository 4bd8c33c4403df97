package com.quillfen.jvq;

/** Holder of a list the engine hands out: the native stores a new array into {@code roadinfo}. */
public class wrapperROADINFO {
  public ROADINFO[] roadinfo;
}
