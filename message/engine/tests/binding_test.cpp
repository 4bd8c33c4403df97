// Pixel conversions and helpers of the Java binding frame.
#include <gtest/gtest.h>

#include "zqv_jni.h"
#include "zqv_message.h"
#include "message_fakes.h"

namespace {

TEST(BindingPixels, GrayOfPrimaries) {
  const struct {
    int r, g, b, gray;
  } rows[] = {
      {255, 255, 255, 255}, {0, 255, 0, 149}, {255, 0, 0, 76}, {0, 0, 255, 29}, {0, 0, 0, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(RGB888ToGray(row.r, row.g, row.b), row.gray) << row.r << row.g << row.b;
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

// Selection references against a message registered as a Java handle.
namespace refs {

using namespace zqvtest;

struct Registered {
  Message m;
  jint handle = qorZQVJni_AddContext(m.ctx);
  ~Registered() { qorZQVJni_TakeContext(handle); }
  ZQV_DATA_NODE* Tail() { return m.ctx->m_TPageData.m_pDataMM->m_pList->m_pTail; }
};

void AddDiagram(Message& m, int16_t left) {
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_DIAGRAM), 1);
  const ZQV_RECT r{left, static_cast<int16_t>(left + 20), 10, 30};
  ASSERT_EQ(QorZQV_EncodeNewDiagram(m.ctx, App(), &r, 1, 0, 0), 1);
}

TEST(BindingRefs, ResolveOnlyWhileInTheList) {
  Registered reg;
  AddDiagram(reg.m, 10);
  AddDiagram(reg.m, 50);
  ZQV_DATA_NODE* node = reg.Tail();
  const jint nodeRef = qorZQVJni_RefOf(node);
  const jint objRef = qorZQVJni_RefOf(node->m_pData);
  EXPECT_NE(nodeRef, 0);
  EXPECT_NE(nodeRef, objRef);
  EXPECT_EQ(qorZQVJni_RefOf(node), nodeRef);
  EXPECT_EQ(qorZQVJni_NodeOf(reg.m.ctx, nodeRef), node);
  EXPECT_EQ(qorZQVJni_ObjectOf(nullptr, objRef), node->m_pData);
  // A node reference names no object and an object reference no node.
  EXPECT_EQ(qorZQVJni_NodeOf(reg.m.ctx, objRef), nullptr);
  EXPECT_EQ(qorZQVJni_ObjectOf(nullptr, nodeRef), nullptr);
  for (jint unknown : {0, -1, 999999}) {
    EXPECT_EQ(qorZQVJni_NodeOf(reg.m.ctx, unknown), nullptr);
    EXPECT_EQ(qorZQVJni_ObjectOf(nullptr, unknown), nullptr);
  }

  // Undone, the node leaves the list; redone, the same address is back, but not the reference.
  ASSERT_EQ(QorZQV_Undo(reg.m.ctx, App()), 1);
  EXPECT_EQ(qorZQVJni_NodeOf(reg.m.ctx, nodeRef), nullptr);
  ASSERT_EQ(QorZQV_Redo(reg.m.ctx, App()), 1);
  ASSERT_EQ(reg.Tail(), node);
  EXPECT_EQ(qorZQVJni_NodeOf(reg.m.ctx, nodeRef), nullptr);
  EXPECT_EQ(qorZQVJni_ObjectOf(nullptr, objRef), nullptr);
  EXPECT_NE(qorZQVJni_RefOf(node), nodeRef);  // references are never reused

  // A message about to be replaced loses its references at once, while its nodes still live.
  const jint fresh = qorZQVJni_RefOf(node);
  qorZQVJni_ForgetRefs(reg.m.ctx);
  EXPECT_EQ(qorZQVJni_NodeOf(reg.m.ctx, fresh), nullptr);
}

}  // namespace refs
