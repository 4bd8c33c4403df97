package com.qzo.dervik.structure;

/** Options of a message context, read field by field when a context is opened. */
public class ZQV_OPTION {
  public int m_nImageBPP = 24;
  public boolean m_bBGROrder = false;
  public byte m_cSimplificationBufSize = 5;
  public float m_fSimplificationTolerance = 1.0f;
  public int m_eSmoothingOption = 0;
  public int m_eSamplingOption = 2;
  public int m_nGenerationExceptMinLength = 3;
  public int m_nGenerationExceptMaxLength = 60;
  public int m_nGenerationAddPointGap = 8;
  public float m_fGenerationCurvature = 3.0f;
}
