package com.quillfen.hawl;

/** Receives the stored user warning points. */
public class wrapperUSPPOI {
  public USPPOI[] wrapperup;
}
