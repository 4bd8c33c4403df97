package com.quillfen.hawl;

/** Receives the nearby points of a camera search. */
public class wrapperMarkSafeData {
  public MarkSafeData[] msd;
}
