// Object and selection records across the boundary, and the table of selection references that
// Java holds in place of node and object addresses.
#include <climits>
#include <map>
#include <set>
#include <vector>

#include "qor_pf.h"
#include "zqv_data_mm.h"
#include "zqv_jni.h"

namespace {

// JNI type signatures of the nested objects in a record. GetFieldID matches name and signature
// together, so a class moved or renamed in Java has to change here too, or the lookup fails and
// the record is refused.
constexpr const char* kRectSig = "Lcom/qzo/dervik/structure/ZQV_RECT;";
constexpr const char* kTextSig = "Lcom/qzo/dervik/structure/ZQV_OBJECT_TEXT_INFO;";
constexpr const char* kPointSig = "Lcom/qzo/dervik/structure/ZQV_OBJECT_POINT_INFO;";

// Field access on one object; the first failure sticks and clears the pending exception.
class JavaFields {
 public:
  // obj is borrowed and must stay valid while the wrapper lives. A null obj leaves cls_ null and
  // ok_ false, so later reads give 0 or null, writes do nothing, and the caller learns of it from
  // ok() at the end.
  JavaFields(JNIEnv* env, jobject obj) : env_(env), obj_(obj) {
    cls_ = obj != nullptr ? env->GetObjectClass(obj) : nullptr;
    ok_ = cls_ != nullptr;
  }
  ~JavaFields() {
    if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
  }
  JavaFields(const JavaFields&) = delete;
  JavaFields& operator=(const JavaFields&) = delete;

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

  // A failed read returns 0, which is also a legal value, so the result means nothing until ok()
  // has been tested. Once a failure has stuck, Id returns null and the field is not touched.
  jint Int(const char* name) {
    jfieldID id = Id(name, "I");
    return id != nullptr ? Checked(env_->GetIntField(obj_, id), 0) : 0;
  }
  jbyte Byte(const char* name) {
    jfieldID id = Id(name, "B");
    return id != nullptr ? Checked(env_->GetByteField(obj_, id), jbyte{0}) : 0;
  }
  // A local reference the caller deletes, or null.
  jobject Object(const char* name, const char* sig) {
    jfieldID id = Id(name, sig);
    jobject o = id != nullptr ? Checked(env_->GetObjectField(obj_, id), jobject{nullptr}) : nullptr;
    // A field that holds null counts as a failure too, though nothing was thrown, because the
    // callers cannot go on without the nested object.
    if (ok_ && o == nullptr) ok_ = false;
    return o;
  }
  void SetInt(const char* name, jint v) {
    if (jfieldID id = Id(name, "I")) {
      env_->SetIntField(obj_, id, v);
      Check();
    }
  }
  void SetByte(const char* name, jbyte v) {
    if (jfieldID id = Id(name, "B")) {
      env_->SetByteField(obj_, id, v);
      Check();
    }
  }
  jmethodID Method(const char* name, const char* sig) {
    if (!ok_) return nullptr;
    jmethodID id = env_->GetMethodID(cls_, name, sig);
    if (Check() || id == nullptr) {
      ok_ = false;
      return nullptr;
    }
    return id;
  }
  // Calls a void method with one reference argument.
  void Call(const char* name, const char* sig, jobject arg) {
    if (jmethodID m = Method(name, sig)) {
      env_->CallVoidMethod(obj_, m, arg);
      Check();
    }
  }
  // Calls a void method with (int[], int, int).
  void CallImage(const char* name, jintArray px, jint w, jint h) {
    if (jmethodID m = Method(name, "([III)V")) {
      env_->CallVoidMethod(obj_, m, px, w, h);
      Check();
    }
  }
  // True when a call threw; the failure sticks.
  bool Check() {
    if (qorZQVJni_Threw(env_)) ok_ = false;
    // The answer covers earlier failures as well as the last call, so true means that the wrapper
    // has failed at some point, not that it failed just now.
    return !ok_;
  }
  JNIEnv* env() const { return env_; }
  jobject obj() const { return obj_; }

 private:
  jfieldID Id(const char* name, const char* sig) {
    if (!ok_) return nullptr;
    jfieldID id = env_->GetFieldID(cls_, name, sig);
    if (qorZQVJni_Threw(env_) || id == nullptr) {
      ok_ = false;
      return nullptr;
    }
    return id;
  }
  template <typename T>
  T Checked(T v, T none) {
    return Check() ? none : v;
  }

  JNIEnv* env_;
  jobject obj_;
  jclass cls_ = nullptr;
  bool ok_ = false;
};

// Does not test for failure itself; the caller tests f.ok() once after its last read. The Java
// ints are narrowed by dropping their high bits, so a colour of 300 arrives as 44 (300 - 256).
void ReadAttributes(JavaFields& f, ZQV_OBJECT* out) {
  out->m_eType = f.Int("m_eType");
  out->m_cStyle = static_cast<uint8_t>(f.Int("m_cStyle"));
  out->m_cSize = static_cast<int8_t>(f.Byte("m_cSize"));
  out->m_nColorR = static_cast<uint8_t>(f.Int("m_nColorR"));
  out->m_nColorG = static_cast<uint8_t>(f.Int("m_nColorG"));
  out->m_nColorB = static_cast<uint8_t>(f.Int("m_nColorB"));
}

// Element i of the point-info object's arrays through its getters.
bool ReadPoints(JavaFields& p, int count, ZQV_OBJECT* out) {
  JNIEnv* env = p.env();
  jmethodID getX = p.Method("getM_pnZQVPointX", "(I)S");
  jmethodID getY = p.Method("getM_pnZQVPointY", "(I)S");
  jmethodID getFlag = p.Method("getM_pcSimpleFlag", "(I)C");
  if (!p.ok()) return false;
  std::vector<int16_t> xs(static_cast<size_t>(count)), ys(xs.size());
  std::vector<uint8_t> flags(xs.size());
  for (int i = 0; i < count; ++i) {
    // An index past the Java arrays throws: the record is refused.
    xs[i] = env->CallShortMethod(p.obj(), getX, i);
    if (p.Check()) return false;
    ys[i] = env->CallShortMethod(p.obj(), getY, i);
    if (p.Check()) return false;
    flags[i] = static_cast<uint8_t>(env->CallCharMethod(p.obj(), getFlag, i));
    if (p.Check()) return false;
  }
  return QorZQV_ObjectData_SetPoint(out, xs.data(), ys.data(), flags.data(), count, 0) != 0;
}

jstring Utf16String(JNIEnv* env, const uint16_t* text, int length) {
  if (text == nullptr || length <= 0) return env->NewString(nullptr, 0);
  return env->NewString(reinterpret_cast<const jchar*>(text), length);
}

// Image of w x h pixels at bpp (3 bytes a pixel at 24, RGB565 words at 16) as words packed with
// byte 0 low; null when the depth or size cannot be served.
jintArray PackedSelectionImage(JNIEnv* env, const uint8_t* px, int w, int h, int bpp) {
  if (px == nullptr || w < 1 || h < 1 || (bpp != 24 && bpp != 16)) return nullptr;
  // The product is formed in 64 bits so that a large w and h cannot wrap before the test. The
  // limit keeps the byte size of the array within 31 bits: 536870911 words take 2147483644 bytes.
  const int64_t count = static_cast<int64_t>(w) * h;
  if (count > INT32_MAX / 4) return nullptr;
  std::vector<jint> words(static_cast<size_t>(count));
  if (bpp == 24) {
    qorZQVJni_PackByte0Low(px, words.data(), words.size());
  } else {
    for (size_t i = 0; i < words.size(); ++i) {
      // The low byte comes first in memory. Each 5 or 6 bit field moves to the top of its byte and
      // the low bits stay zero: bytes 00 F8 form 0xF800 and give F8 00 00, while 0xFFFF gives F8
      // FC F8.
      const uint16_t v = static_cast<uint16_t>(px[2 * i] | (px[2 * i + 1] << 8));
      const uint8_t rgb[3] = {static_cast<uint8_t>((v >> 11) << 3),
                              static_cast<uint8_t>(((v >> 5) & 0x3F) << 2),
                              static_cast<uint8_t>((v & 0x1F) << 3)};
      qorZQVJni_PackByte0Low(rgb, &words[i], 1);
    }
  }
  jintArray a = env->NewIntArray(static_cast<jsize>(count));
  if (a == nullptr || qorZQVJni_Threw(env)) return nullptr;
  env->SetIntArrayRegion(a, 0, static_cast<jsize>(count), words.data());
  return a;
}

// A node or object address; a type of this file keeps the containers' code out of the exports.
struct Addr {
  const void* p;
  bool operator<(const Addr& o) const { return p < o.p; }
};

// Selection references, both ways. References are never reused.
struct RefTable {
  std::map<jint, Addr> byRef;
  std::map<Addr, jint> byPtr;
  jint next = 1;
  // The list leave count at the last prune, and whether a reference was handed out since: with
  // neither moved, every reference names a list member still and a prune would drop nothing.
  uint64_t prunedAt = 0;
  bool fresh = true;
};

uint64_t g_pruneVisits = 0;

RefTable& Refs() {
  static RefTable table;
  return table;
}

// Every node and object in the lists of the open contexts.
std::set<Addr> LivePointers() {
  std::set<Addr> live;
  for (ZQV_CONTEXT* ctx : qorZQVJni_LiveContexts()) {
    ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
    for (ZQV_DATA_NODE* n = list != nullptr ? list->m_pHead : nullptr; n != nullptr;
         n = n->m_pNext) {
      ++g_pruneVisits;
      live.insert(Addr{n});
      // The node and its object are entered as two addresses, because a reference may name either
      // of them.
      if (n->m_pData != nullptr) live.insert(Addr{n->m_pData});
    }
  }
  return live;
}

// Drops the references whose node or object left every list, so that a freed address handed
// out again never answers to an old reference.
void PruneRefs() {
  RefTable& t = Refs();
  if (t.byRef.empty()) return;
  // The walk is needed after a hand-out even if nothing has left a list, because qorZQVJni_RefOf
  // accepts an address that is in no list. The next prune drops such a reference.
  if (!t.fresh && t.prunedAt == qorZQV_DataListLeaves()) return;
  t.prunedAt = qorZQV_DataListLeaves();
  t.fresh = false;
  const auto live = LivePointers();
  for (auto it = t.byRef.begin(); it != t.byRef.end();) {
    if (live.count(it->second) == 0) {
      // byPtr is erased first, because its key is read through the iterator that the erase from
      // byRef invalidates.
      t.byPtr.erase(it->second);
      it = t.byRef.erase(it);
    } else {
      ++it;
    }
  }
}

// Pruning before the lookup makes a reference to a node that has left its list answer null instead
// of an old address. Java may hold a number for any length of time, so a miss is an ordinary
// result.
const void* Resolve(jint ref) {
  if (ref == 0) return nullptr;
  PruneRefs();
  auto it = Refs().byRef.find(ref);
  return it != Refs().byRef.end() ? it->second.p : nullptr;
}

}  // namespace

void qorZQVJni_PruneRefs() { PruneRefs(); }

uint64_t qorZQVJni_PruneVisits() { return g_pruneVisits; }

// Has to run while the context's list can still be walked, since the references are found through
// its nodes. It ignores the leave count and touches no reference to a node or object outside this
// list.
void qorZQVJni_ForgetRefs(ZQV_CONTEXT* ctx) {
  ZQV_DATA_LIST* list = ctx != nullptr ? qorZQV_PageList(ctx) : nullptr;
  RefTable& t = Refs();
  for (ZQV_DATA_NODE* n = list != nullptr ? list->m_pHead : nullptr; n != nullptr; n = n->m_pNext) {
    // m_pData may be null. The lookup then finds nothing, because qorZQVJni_RefOf does not store a
    // null address.
    for (const void* p : {static_cast<const void*>(n), static_cast<const void*>(n->m_pData)}) {
      auto it = t.byPtr.find(Addr{p});
      if (it == t.byPtr.end()) continue;
      t.byRef.erase(it->second);
      t.byPtr.erase(it);
    }
  }
}

// Null gives 0, and an address still in the table gives its existing number. The prune comes
// before the lookup, so an address that is in no list loses its old number here and is given a new
// one.
jint qorZQVJni_RefOf(const void* p) {
  if (p == nullptr) return 0;
  PruneRefs();
  RefTable& t = Refs();
  auto it = t.byPtr.find(Addr{p});
  if (it != t.byPtr.end()) return it->second;
  if (t.next <= 0) return 0;
  const jint ref = t.next++;
  // This address has not been compared with the lists, so the next prune has to walk them.
  t.fresh = true;
  t.byRef.emplace(ref, Addr{p});
  t.byPtr.emplace(Addr{p}, ref);
  return ref;
}

// The address is compared with this context's nodes only, so a reference to an object, or to a
// node of another context, gives null. A null ctx gives null as well, unlike in
// qorZQVJni_ObjectOf.
ZQV_DATA_NODE* qorZQVJni_NodeOf(ZQV_CONTEXT* ctx, jint ref) {
  const void* p = Resolve(ref);
  ZQV_DATA_LIST* list = ctx != nullptr ? qorZQV_PageList(ctx) : nullptr;
  if (p == nullptr || list == nullptr) return nullptr;
  for (ZQV_DATA_NODE* n = list->m_pHead; n != nullptr; n = n->m_pNext)
    if (n == p) return n;
  return nullptr;
}

// With a null ctx the lists of the open contexts are searched in turn; otherwise only the given
// one is. The result is the list's own object, not a copy.
ZQV_OBJECT* qorZQVJni_ObjectOf(ZQV_CONTEXT* ctx, jint ref) {
  const void* p = Resolve(ref);
  if (p == nullptr) return nullptr;
  std::vector<ZQV_CONTEXT*> contexts =
      ctx != nullptr ? std::vector<ZQV_CONTEXT*>{ctx} : qorZQVJni_LiveContexts();
  for (ZQV_CONTEXT* c : contexts) {
    ZQV_DATA_LIST* list = qorZQV_PageList(c);
    for (ZQV_DATA_NODE* n = list != nullptr ? list->m_pHead : nullptr; n != nullptr; n = n->m_pNext)
      if (n->m_pData == p) return n->m_pData;
  }
  return nullptr;
}

// Leaves the rectangle, text and points of out as they were. When it returns 0, out may hold a mix
// of values read and zeros, so the caller must not use it.
int GetObjectDataPart(JNIEnv* env, jobject data, ZQV_OBJECT* out) {
  if (env == nullptr || out == nullptr) return 0;
  JavaFields f(env, data);
  ReadAttributes(f, out);
  out->m_cAdditionalID = static_cast<uint8_t>(f.Int("m_cAdditionalID"));
  out->m_bObjectInputFlag = static_cast<uint8_t>(f.Int("m_bObjectInputFlag"));
  out->m_nColor565 = static_cast<uint16_t>(f.Int("m_nColor565"));
  return f.ok();
}

// Works in stages, plain fields, then rectangle, then points, and stops at the first that fails,
// so a 0 leaves out partly written. The text part of the record is not read.
int GetObjectData(JNIEnv* env, jobject data, ZQV_OBJECT* out) {
  if (env == nullptr || out == nullptr) return 0;
  JavaFields f(env, data);
  ReadAttributes(f, out);
  out->m_nColor565 = static_cast<uint16_t>(f.Int("m_nColor565"));
  out->m_cAdditionalID = static_cast<uint8_t>(f.Int("m_cAdditionalID"));
  out->m_bObjectInputFlag = static_cast<uint8_t>(f.Int("m_bObjectInputFlag"));
  out->m_nSpecialCodingBitSize = f.Int("m_nSpecialCodingBitSize");
  out->m_nDrawingMapID = static_cast<uint16_t>(f.Int("m_nDrawingMapID"));
  out->m_nIsThisSimplified = static_cast<uint8_t>(f.Byte("m_nIsThisSimplified"));
  if (!f.ok()) return 0;

  jobject rect = f.Object("m_TRect", kRectSig);
  const bool rectOk = rect != nullptr && GetRect(env, rect, &out->m_TRect);
  if (rect != nullptr) env->DeleteLocalRef(rect);
  if (!rectOk) return 0;

  jobject point = f.Object("m_TPoint", kPointSig);
  if (point == nullptr) return 0;
  JavaFields p(env, point);
  const jint count = p.Int("m_nPointNum");
  bool ok = p.ok();
  // A count of 0 or below is accepted and leaves the point data of out untouched. Otherwise the
  // simple count must lie in 0..count: with 10 points, 10 is accepted and 12 refuses the record.
  if (ok && count >= 1) {
    // The record counts points in 16 bits.
    ok = count <= 0xFFFF && ReadPoints(p, count, out);
    if (ok) {
      const jint simple = p.Int("m_nSimpleNum");
      ok = p.ok() && simple >= 0 && simple <= count;
      if (ok) out->m_TPoint.m_nSimpleNum = static_cast<uint16_t>(simple);
    }
  }
  env->DeleteLocalRef(point);
  return ok;
}

// The rectangle, text and point objects must already exist inside out: they are filled in place,
// and a null one makes the result 0. Fields written before a failure stay written.
int SetObjectData(JNIEnv* env, const ZQV_OBJECT* obj, jobject out) {
  if (env == nullptr || obj == nullptr) return 0;
  JavaFields f(env, out);
  f.SetInt("m_eType", obj->m_eType);
  f.SetInt("m_cStyle", obj->m_cStyle);
  f.SetByte("m_cSize", obj->m_cSize);
  f.SetInt("m_nColorR", obj->m_nColorR);
  f.SetInt("m_nColorG", obj->m_nColorG);
  f.SetInt("m_nColorB", obj->m_nColorB);
  f.SetInt("m_nColor565", obj->m_nColor565);
  f.SetInt("m_cAdditionalID", obj->m_cAdditionalID);
  f.SetInt("m_bObjectInputFlag", obj->m_bObjectInputFlag);
  f.SetInt("m_nSpecialCodingBitSize", obj->m_nSpecialCodingBitSize);
  f.SetInt("m_nDrawingMapID", obj->m_nDrawingMapID);
  f.SetInt("m_cAniEffect", obj->m_cAniEffect);
  if (!f.ok()) return 0;

  jobject rect = f.Object("m_TRect", kRectSig);
  const bool rectOk = rect != nullptr && SetRect(env, &obj->m_TRect, rect);
  if (rect != nullptr) env->DeleteLocalRef(rect);
  if (!rectOk) return 0;

  if (obj->m_eType == ZQV_OBJECT_TEXT) {
    jobject text = f.Object("m_TText", kTextSig);
    if (text == nullptr) return 0;
    JavaFields t(env, text);
    const ZQV_TEXT& tx = obj->m_TText;
    // A missing buffer counts as length 0 and gives Java an empty string, while the length field
    // still carries the record's own number.
    const int textLength = tx.m_pText != nullptr ? tx.m_nTextLength : 0;
    const int fontLength = tx.m_pFontFace != nullptr ? tx.m_nFontFaceLength : 0;
    t.SetInt("m_nTextLength", tx.m_nTextLength);
    jstring s = t.ok() ? Utf16String(env, tx.m_pText, textLength) : nullptr;
    if (t.ok() && s != nullptr) t.Call("setM_strText", "(Ljava/lang/String;)V", s);
    if (s != nullptr) env->DeleteLocalRef(s);
    t.SetInt("m_nFontFaceLength", tx.m_nFontFaceLength);
    s = t.ok() ? Utf16String(env, tx.m_pFontFace, fontLength) : nullptr;
    if (t.ok() && s != nullptr) t.Call("setM_strFontFaceName", "(Ljava/lang/String;)V", s);
    if (s != nullptr) env->DeleteLocalRef(s);
    // The extra Check picks up an exception left by a string that could not be made, since with a
    // null string no Call runs to notice it.
    const bool textOk = t.ok() && !t.Check();
    env->DeleteLocalRef(text);
    if (!textOk) return 0;
  }

  jobject point = f.Object("m_TPoint", kPointSig);
  if (point == nullptr) return 0;
  JavaFields p(env, point);
  const ZQV_POINT& pt = obj->m_TPoint;
  // Coordinates are sent only when both arrays exist; m_nPointNum is set from the record either
  // way.
  const int count = pt.m_pX != nullptr && pt.m_pY != nullptr ? pt.m_nPointNum : 0;
  p.SetInt("m_nPointNum", pt.m_nPointNum);
  if (p.ok() && count > 0) {
    for (const auto& [setter, values] :
         {std::pair{"setM_pnZQVPointX", pt.m_pX}, std::pair{"setM_pnZQVPointY", pt.m_pY}}) {
      jshortArray a = env->NewShortArray(count);
      if (a == nullptr || p.Check()) {
        p.fail();
        break;
      }
      env->SetShortArrayRegion(a, 0, count, values);
      p.Call(setter, "([S)V", a);
      env->DeleteLocalRef(a);
    }
  }
  p.SetInt("m_nSimpleNum", pt.m_nSimpleNum);
  // Flags exist for the record's points only.
  const int flags =
      pt.m_pSimpleFlag != nullptr ? (pt.m_nSimpleNum < count ? pt.m_nSimpleNum : count) : 0;
  if (p.ok() && flags > 0) {
    // The setter takes 16-bit chars, so the flag bytes are widened into a temporary. With 5 points
    // and a simple count of 8, five flags are sent.
    std::vector<jchar> chars(pt.m_pSimpleFlag, pt.m_pSimpleFlag + flags);
    jcharArray a = env->NewCharArray(flags);
    if (a == nullptr || p.Check()) {
      p.fail();
    } else {
      env->SetCharArrayRegion(a, 0, flags, chars.data());
      p.Call("setM_pcSimpleFlag", "([C)V", a);
      env->DeleteLocalRef(a);
    }
  }
  const bool pointOk = p.ok();
  env->DeleteLocalRef(point);
  return pointOk;
}

// Addresses leave as numbers from qorZQVJni_RefOf, with 0 for null, and are turned back by
// qorZQVJni_NodeOf and qorZQVJni_ObjectOf.
int SetSelectObjectData(JNIEnv* env, const ZQV_SELECT_OBJECT* sel, jobject out) {
  if (env == nullptr || sel == nullptr) return 0;
  JavaFields f(env, out);
  f.SetInt("m_nExcludedDrawingWidth", sel->m_nExcludedDrawingWidth);
  f.SetInt("m_nExcludedDrawingHeight", sel->m_nExcludedDrawingHeight);
  f.SetInt("m_nExcludedDrawingBPP", sel->m_nExcludedDrawingBPP);
  f.SetInt("m_pSelectObjectNode", qorZQVJni_RefOf(sel->m_pSelectObjectNode));
  f.SetInt("m_pSelectObjectData", qorZQVJni_RefOf(sel->m_pSelectObjectData));
  f.SetInt("m_UserStampWidth", sel->m_UserStampWidth);
  f.SetInt("m_UserStampHeight", sel->m_UserStampHeight);
  f.SetInt("m_nSelectObjectBPP", sel->m_nSelectObjectBPP);
  f.SetInt("m_nSelectObjectID", sel->m_nSelectObjectID);
  if (!f.ok()) return 0;
  // The stamp is read at 24 bits whatever m_nSelectObjectBPP says; only the excluded drawing uses
  // its own depth.
  const struct {
    const uint8_t* px;
    int w, h, bpp;
    const char* setter;
  } images[] = {
      {sel->m_pExcludedDrawing, sel->m_nExcludedDrawingWidth, sel->m_nExcludedDrawingHeight,
       sel->m_nExcludedDrawingBPP, "setM_pExcludedDrawingMemory"},
      {sel->m_pUserStamp, sel->m_UserStampWidth, sel->m_UserStampHeight, 24,
       "setM_UserStampMemory"},
  };
  for (const auto& im : images) {
    jintArray a = PackedSelectionImage(env, im.px, im.w, im.h, im.bpp);
    // An absent image is no failure: its setter is skipped and the Java object keeps what it held.
    if (a == nullptr) continue;
    f.CallImage(im.setter, a, im.w, im.h);
    env->DeleteLocalRef(a);
  }
  return f.ok();
}
