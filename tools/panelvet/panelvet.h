// libpanelvet: the LCD data-path self-test of the RIL command service.
#pragma once

#include <jni.h>

constexpr char kPanelVetTag[] = "PANELVET";
constexpr char kRilActionServiceClass[] =
    "com/qzo/android/app/rilsupport/commandaction/RilActionService";

// Native "panelVet" ()I: 1 pass, 0 fail, -1 device or framebuffer error.
jint com_qzo_android_app_rilsupport_commandaction_RilActionService_panelVet(JNIEnv* env,
                                                                            jobject thiz);
