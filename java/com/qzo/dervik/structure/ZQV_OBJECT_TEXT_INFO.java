package com.qzo.dervik.structure;

/** Text and font face of a text object; lengths count UTF-16 code units. */
public class ZQV_OBJECT_TEXT_INFO {
  public int m_nTextLength;
  public int m_nFontFaceLength;
  public String m_strText = "";
  public String m_strFontFaceName = "";

  public void setM_strText(String text) {
    m_strText = text;
  }
  public void setM_strFontFaceName(String font) {
    m_strFontFaceName = font;
  }
  public String getM_strText() {
    return m_strText;
  }
  public String getM_strFontFaceName() {
    return m_strFontFaceName;
  }
}
