import static kq.testing.Checks.check;

import com.quillfen.jvq.Kartova;
import kq.testing.Checks;

// The renderer bridge before the renderer has started: the version, and draw and texture natives
// that refuse their work.
public class KartovaGre {
  public static void main(String[] args) {
    System.loadLibrary("Kartova46");
    check("1.0.0.9".equals(Kartova.GRE_GetVersion()), "version before the renderer starts");
    check(Kartova.GRE_BeginRend3DES(0x11223344) == 0, "no frame before the renderer starts");
    check(Kartova.GRE_DrawBuildingES(1, 0) == 0, "no buildings before the renderer starts");
    check(Kartova.GRE_DrawPathES(0) == 0, "no path before the renderer starts");
    check(Kartova.GRE_DrawCarES(116319100, 39952600, 1, 0, 1) == 0,
        "no car before the renderer starts");
    // Texture arrays shorter than their sizes claim, and sizes of 0 or below, are refused.
    check(Kartova.GRE_InitBuildingTextureRGBES(new byte[2 * 4 * 4 - 1], 4, 4, 7) == 0,
        "short 5-6-5 array");
    check(Kartova.GRE_InitBuildingTextureRGBAES(new byte[4 * 4 * 4 - 1], 4, 4, 7) == 0,
        "short RGBA array");
    check(Kartova.GRE_InitBuildingTextureRGBAES(new byte[64], 0, 4, 7) == 0, "width 0");
    check(Kartova.GRE_InitBuildingTextureRGBES(new byte[64], 4, -4, 7) == 0, "negative height");
    check(Kartova.GRE_InitBuildingTextureRGBES(null, 4, 4, 7) == 0, "no array");
    check(Kartova.GRE_LoadCarModelES(1) == 0 && Kartova.GRE_RendCarModelES(1) == 0
            && Kartova.GRE_DestroyModelES(1) == 0 && Kartova.GRE_DrawMarkES(1, 2) == 0,
        "stubs");
    Kartova.JVQ_Set3DMapInfo(3, 0);
    Checks.finish("KartovaGre ok");
    System.exit(0);
  }
}
