package com.qzo.dervik.test;

/** A coding-file information element as the application passes it. */
public final class FileInfo {
  public int m_eExportType;
  public String m_strFileName;

  public FileInfo(int type, String name) {
    m_eExportType = type;
    m_strFileName = name;
  }

  public int getM_eExportType() {
    return m_eExportType;
  }
  public String getM_strFileName() {
    return m_strFileName;
  }
  public void setM_strFileName(String name) {
    m_strFileName = name;
  }
}
