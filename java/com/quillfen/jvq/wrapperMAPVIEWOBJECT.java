package com.quillfen.jvq;

/** Holder of a list the engine hands out: the native stores a new array into {@code mapviewobj}. */
public class wrapperMAPVIEWOBJECT {
  public MAPVIEWOBJECT[] mapviewobj;
}
