package com.qzo.dervik.structure;

/** Points of a pen stroke and the flags of the points kept by simplification. */
public class ZQV_OBJECT_POINT_INFO {
  public int m_nPointNum;
  public int m_nSimpleNum;
  public short[] m_pnZQVPointX = new short[0];
  public short[] m_pnZQVPointY = new short[0];
  public char[] m_pcSimpleFlag = new char[0];

  public void setM_pnZQVPointX(short[] xs) {
    m_pnZQVPointX = xs;
  }
  public void setM_pnZQVPointY(short[] ys) {
    m_pnZQVPointY = ys;
  }
  public void setM_pcSimpleFlag(char[] flags) {
    m_pcSimpleFlag = flags;
  }
  public short getM_pnZQVPointX(int i) {
    return m_pnZQVPointX[i];
  }
  public short getM_pnZQVPointY(int i) {
    return m_pnZQVPointY[i];
  }
  public char getM_pcSimpleFlag(int i) {
    return m_pcSimpleFlag[i];
  }
}
