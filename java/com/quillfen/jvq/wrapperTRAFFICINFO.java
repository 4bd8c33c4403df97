package com.quillfen.jvq;

/** Holder of a list the engine hands out: the native stores a new array into {@code traffic}. */
public class wrapperTRAFFICINFO {
  public TRAFFICINFO[] traffic;
}
