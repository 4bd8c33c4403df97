package com.qzo.android.app.rilsupport.commandaction;

import static kq.testing.Checks.check;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

import kq.testing.Checks;

/**
 * Loads libpanelvet (its JNI_OnLoad registers panelVet on RilActionService) and runs the test
 * against a simulated device under PANELVET_ROOT.
 */
public final class PanelVetTest {
  public static void main(String[] args) throws Exception {
    Path root = Path.of(System.getenv("PANELVET_ROOT"));
    Files.createDirectories(root.resolve("dev/graphics"));
    Files.createDirectories(root.resolve("sys/power"));
    Files.write(root.resolve("dev/graphics/fb0"), new byte[4 * 4 * 4 * 2]);
    Files.writeString(root.resolve("dev/graphics/fb0.var"), "4 4 32 8\n");
    Files.deleteIfExists(root.resolve("dev/graphics/fb0.pan"));
    Files.write(root.resolve("sys/power/state"), new byte[0]);

    System.loadLibrary("panelvet");
    RilActionService service = new RilActionService();
    Files.write(root.resolve("dev/panelvet"), new byte[] {(byte) 0xAA, (byte) 0xAA, (byte) 0xAA});
    check(service.panelVet() == 1, "pass");
    Files.write(root.resolve("dev/panelvet"), new byte[] {(byte) 0xAA, (byte) 0xAA, 0x55});
    check(service.panelVet() == 0, "fail");
    check(Files.readString(root.resolve("sys/power/state"), StandardCharsets.US_ASCII).equals("on"),
        "display woken");
    check(Files.readString(root.resolve("dev/graphics/fb0.pan")).equals("0\n4\n0\n4\n"),
        "both pages shown in each run");
    Checks.finish("PanelVetTest passed");
  }
}
