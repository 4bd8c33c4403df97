package com.qzo.android.app.rilsupport.commandaction;

/** The RIL command service's class as far as libpanelvet needs it: the LCD self-test native. */
public class RilActionService {
  public native int panelVet();
}
