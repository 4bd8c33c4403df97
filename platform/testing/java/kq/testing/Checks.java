package kq.testing;

/**
 * The checks of a JVM test program. A failed check prints where it was made (method, file and
 * line) and what differed, and the program goes on; {@link #finish} then ends it non-zero.
 */
public final class Checks {
  private static int passed = 0;
  private static int failed = 0;

  private Checks() {}

  /** One check: {@code what} says what was expected, with the values that differ. */
  public static void check(boolean ok, String what) {
    if (ok) {
      passed++;
      return;
    }
    failed++;
    System.out.flush();
    System.err.println("FAIL " + caller() + ": " + what);
  }

  /** The checks that have failed so far. */
  public static int failures() {
    return failed;
  }

  /**
   * Ends the checks: after a failed one prints how many failed and exits with status 1, else
   * prints {@code ok} and returns.
   */
  public static void finish(String ok) {
    if (failed > 0) {
      System.out.flush();
      System.err.println(failed + " of " + (passed + failed) + " checks failed");
      System.exit(1);
    }
    System.out.println(ok + " (" + passed + " checks)");
  }

  // The test's frame that called check: "method (File.java:line)".
  private static String caller() {
    return StackWalker.getInstance()
        .walk(s -> s.filter(f -> !f.getClassName().equals(Checks.class.getName())).findFirst())
        .map(f -> f.getMethodName() + " (" + f.getFileName() + ":" + f.getLineNumber() + ")")
        .orElse("?");
  }
}
