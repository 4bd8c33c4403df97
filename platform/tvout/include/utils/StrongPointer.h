// Stand-in for the platform utility library's reference counting: android::RefBase and the
// strong pointer android::sp, as far as the deliverables use them.
#pragma once

#include <atomic>

namespace android {

class RefBase {
 public:
  void incStrong(const void*) const { m_strong.fetch_add(1, std::memory_order_relaxed); }
  void decStrong(const void*) const {
    if (m_strong.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int getStrongCount() const { return m_strong.load(); }

 protected:
  RefBase() = default;
  virtual ~RefBase() = default;

 private:
  mutable std::atomic<int> m_strong{0};
};

template <typename T>
class sp {
 public:
  sp() = default;
  sp(T* other) : m_ptr(other) {  // NOLINT: implicit, as the platform's
    if (m_ptr != nullptr) m_ptr->incStrong(this);
  }
  sp(const sp& other) : sp(other.m_ptr) {}
  ~sp() { clear(); }
  sp& operator=(const sp& other) {
    T* old = m_ptr;
    m_ptr = other.m_ptr;
    if (m_ptr != nullptr) m_ptr->incStrong(this);
    if (old != nullptr) old->decStrong(this);
    return *this;
  }
  void clear() {
    if (m_ptr != nullptr) m_ptr->decStrong(this);
    m_ptr = nullptr;
  }
  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

 private:
  T* m_ptr = nullptr;
};

}  // namespace android
