package com.qzo.dervik.test;

import com.qzo.dervik.structure.ZQV_OBJECT_POINT_INFO;
import com.qzo.dervik.structure.ZQV_OBJECT_TEXT_INFO;
import com.qzo.dervik.structure.ZQV_RECT;

import java.util.Arrays;

/** An object record as the application holds it. */
public final class ObjectData {
  public int m_eType = 1;
  public int m_cStyle;
  public byte m_cSize = 2;
  public int m_nColorR;
  public int m_nColorG;
  public int m_nColorB;
  public int m_nColor565;
  public int m_cAdditionalID;
  public int m_bObjectInputFlag;
  public int m_nSpecialCodingBitSize;
  public int m_nDrawingMapID;
  public byte m_nIsThisSimplified;
  public int m_cAniEffect;
  public ZQV_RECT m_TRect = new ZQV_RECT();
  public ZQV_OBJECT_TEXT_INFO m_TText = new ZQV_OBJECT_TEXT_INFO();
  public ZQV_OBJECT_POINT_INFO m_TPoint = new ZQV_OBJECT_POINT_INFO();

  /**
   * What the message file keeps of the record, for comparing two records (the input flag only
   * marks a stamp drawn in this session).
   */
  public String describe() {
    StringBuilder b = new StringBuilder();
    b.append("type ")
        .append(m_eType)
        .append(" style ")
        .append(m_cStyle)
        .append(" size ")
        .append(m_cSize)
        .append(" rgb ")
        .append(m_nColorR)
        .append(',')
        .append(m_nColorG)
        .append(',')
        .append(m_nColorB)
        .append(" id ")
        .append(m_cAdditionalID)
        .append(" effect ")
        .append(m_cAniEffect)
        .append(" rect ")
        .append(m_TRect.nLeft)
        .append(',')
        .append(m_TRect.nTop)
        .append(',')
        .append(m_TRect.nRight)
        .append(',')
        .append(m_TRect.nBottom);
    if (m_eType == 2) {
      b.append(" text ")
          .append(m_TText.m_strText)
          .append('/')
          .append(m_TText.m_nTextLength)
          .append(" font ")
          .append(m_TText.m_strFontFaceName)
          .append('/')
          .append(m_TText.m_nFontFaceLength);
    }
    b.append(" points ").append(m_TPoint.m_nPointNum);
    if (m_TPoint.m_nPointNum > 0) {
      b.append(Arrays.toString(m_TPoint.m_pnZQVPointX))
          .append(Arrays.toString(m_TPoint.m_pnZQVPointY));
    }
    return b.toString();
  }
}
