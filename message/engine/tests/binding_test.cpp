// Pixel conversions and helpers of the Java binding frame.
#include <gtest/gtest.h>

#include "message/zqv_jni.h"

namespace {

TEST(BindingPixels, GrayOfPrimaries) {
    const struct {
        int r, g, b, gray;
    } rows[] = {{255, 255, 255, 255}, {0, 255, 0, 149}, {255, 0, 0, 76}, {0, 0, 255, 29}, {0, 0, 0, 0}};
    for (const auto& row : rows) EXPECT_EQ(RGB888ToGray(row.r, row.g, row.b), row.gray) << row.r << row.g << row.b;
    EXPECT_EQ(ClippingMacro(300, 255), 255);
    EXPECT_EQ(ClippingMacro(-1, 255), 0);
    EXPECT_EQ(ClippingMacro(7, 255), 7);
    EXPECT_EQ(GetRValue(0x123456), 0x12);
    EXPECT_EQ(GetGValue(0x123456), 0x34);
    EXPECT_EQ(GetBValue(0x123456), 0x56);
    EXPECT_EQ(MAX(-3, 2), 2);
    EXPECT_EQ(MIN(-3, 2), -3);
}

TEST(BindingPixels, UnpackThenPack) {
    const jint in[] = {0x00123456, static_cast<jint>(0x80ABCDEF)};
    uint8_t bytes[6];
    qorZQVJni_Unpack(in, bytes, 2);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x56);
    jint high[2], low[2];
    qorZQVJni_PackByte0High(bytes, high, 2);
    EXPECT_EQ(static_cast<uint32_t>(high[0]), 0xFF123456u);
    EXPECT_EQ(static_cast<uint32_t>(high[1]), 0xFFABCDEFu);
    qorZQVJni_PackByte0Low(bytes, low, 2);
    EXPECT_EQ(static_cast<uint32_t>(low[0]), 0xFF563412u);  // red and blue change places
}

}  // namespace
