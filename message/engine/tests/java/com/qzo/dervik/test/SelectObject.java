package com.qzo.dervik.test;

/** The application's selection: what the engine reports and the images it hands over. */
public final class SelectObject {
  public int m_nSelectObjectID;
  public int m_UserStampWidth;
  public int m_UserStampHeight;
  public int m_nSelectObjectBPP;
  public int m_nExcludedDrawingWidth;
  public int m_nExcludedDrawingHeight;
  public int m_nExcludedDrawingBPP;
  public int m_pSelectObjectNode;
  public int m_pSelectObjectData;

  public int[] excluded;
  public int[] userStamp;
  public int excludedCalls;
  public int userStampCalls;

  public void setM_pExcludedDrawingMemory(int[] pixels, int width, int height) {
    excluded = pixels;
    ++excludedCalls;
  }

  public void setM_UserStampMemory(int[] pixels, int width, int height) {
    userStamp = pixels;
    ++userStampCalls;
  }

  public SelectObject copy() {
    SelectObject c = new SelectObject();
    c.m_nSelectObjectID = m_nSelectObjectID;
    c.m_pSelectObjectNode = m_pSelectObjectNode;
    c.m_pSelectObjectData = m_pSelectObjectData;
    return c;
  }
}
