import com.quillfen.jvq.Kartova;
import com.quillfen.jvq.wrapperADMININFO;

/**
 * Calls JVQ_GetSubAdmin once: its two informational log lines reach stderr through the log
 * stand-in.
 */
public class KartovaPoiLog {
  public static void main(String[] args) {
    wrapperADMININFO h = new wrapperADMININFO();
    int n = Kartova.JVQ_GetSubAdmin(110000, h);
    System.out.println(n > 0 && h.admininfo.length == n || n <= 0 && h.admininfo == null
            ? "sub-areas: " + n
            : "FAIL: holder");
  }
}
