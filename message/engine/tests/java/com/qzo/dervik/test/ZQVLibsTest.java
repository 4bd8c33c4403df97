package com.qzo.dervik.test;

import static kq.testing.Checks.check;

import com.qzo.dervik.ZQVLibs;
import com.qzo.dervik.structure.ZQV_OPTION;

import java.util.Arrays;

import kq.testing.Checks;

/** Drives the context natives of libZqvOmaWVGALibs from a JVM. */
public final class ZQVLibsTest {
  private static char[] path(int length) {
    char[] p = new char[length];
    Arrays.fill(p, 'a');
    return p;
  }

  public static void main(String[] args) {
    ZQVLibs lib = new ZQVLibs();
    lib.QorZQV_Init();
    check(lib.QorZQV_GetDrawingWidthForPlatform() == 480, "drawing width");
    check(lib.QorZQV_GetDrawingHeightForPlatform() == 480, "drawing height");
    check(lib.QorZQV_GetUserImageSizeForSaving() == 120, "user image size");

    // Paths: any the system accepts; the area keeps its closing zero, so a path of PATH_MAX
    // (4096) bytes and more is refused.
    char[] dir = "/tmp/zqv-dir/".toCharArray();
    check(lib.QorZQV_SetTempFilePath(path(4095), 4095), "4095 accepted");
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "set temp path");
    check(!lib.QorZQV_SetTempFilePath(path(4097), 4097), "4097 refused");
    check(!lib.QorZQV_SetTempFilePath(path(4096), 4096), "4096 refused");
    check(!lib.QorZQV_SetTempFilePath(dir, dir.length + 1), "length beyond the array refused");
    check(lib.QorZQV_SetTempFilePath(dir, dir.length), "path set again");

    int a = lib.QorZQV_Open(new ZQV_OPTION());
    int b = lib.QorZQV_Open(new ZQV_OPTION());
    check(a != 0 && b != 0 && a != b, "two handles");
    check(lib.QorZQV_GetErrorCode(a) == 0, "no error");
    check(!lib.QorZQV_IsMsgModified(a), "fresh context unmodified");
    check(lib.QorZQV_SetMsgModified(a, 1) && lib.QorZQV_IsMsgModified(a), "modified flag");
    check(!lib.QorZQV_IsMsgModified(b), "flag is per context");

    // Nothing to undo before a message is started: error 5.
    check(!lib.QorZQV_IsEnableUndo(b) && !lib.QorZQV_IsEnableRedo(b), "no history");
    check(!lib.QorZQV_Undo(b) && lib.QorZQV_GetErrorCode(b) == 5, "undo before coding");
    check(!lib.QorZQV_Redo(b), "redo before coding");
    check(
        !lib.QorZQV_Undo(12345) && !lib.QorZQV_IsEnableUndo(12345), "undo with an unknown handle");

    // Close asks Java to delete every user image name, whether written or not.
    lib.QorZQV_Close(a);
    check(lib.deletedFiles.size() == 200, "200 deletions, got " + lib.deletedFiles.size());
    check(lib.deletedFiles.get(6).startsWith("/tmp/zqv-dir/")
            && lib.deletedFiles.get(6).endsWith("TmpZQVUserImage_007.zqv"),
        "user image 7: " + lib.deletedFiles.get(6));
    check(lib.deletedFiles.get(41).endsWith("TmpZQVUserImage_042.zqv"), "user image 42");
    check(lib.deletedFiles.get(199).endsWith("TmpZQVUserImage_200.zqv"), "user image 200");

    // A closed or unknown handle acts as no context.
    check(!lib.QorZQV_SetMsgModified(a, 1), "closed handle refused");
    check(!lib.QorZQV_IsMsgModified(a), "closed handle unmodified");
    check(!lib.QorZQV_SetMsgModified(12345, 1), "unknown handle refused");
    lib.deletedFiles.clear();
    lib.QorZQV_Close(a);
    check(lib.deletedFiles.isEmpty(), "second close does nothing");
    lib.QorZQV_Close(b);
    check(lib.deletedFiles.size() == 200, "second context closes");

    Checks.finish("ZQVLibs natives ok");
  }
}
