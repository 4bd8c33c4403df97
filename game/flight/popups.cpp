// The popups in their closed-at-once form: allocation through the game's pool
// and the information popup's content record.
#include "Popups.h"

#include "np_mem.h"

void* InfoPopup::operator new(size_t size) noexcept { return np_malloc(static_cast<int>(size)); }
void InfoPopup::operator delete(void* block) { np_free(block); }
void* AchievementsPopup::operator new(size_t size) noexcept {
  return np_malloc(static_cast<int>(size));
}
void AchievementsPopup::operator delete(void* block) { np_free(block); }
void* CustomizePopup::operator new(size_t size) noexcept {
  return np_malloc(static_cast<int>(size));
}
void CustomizePopup::operator delete(void* block) { np_free(block); }

void InfoPopup::setContent(const wchar_t*, const wchar_t*, int icon, int, int) {
  ++m_contents;
  m_icon = icon;
}
void InfoPopup::setContent(int, int, int icon, int, int) {
  ++m_contents;
  m_icon = icon;
}
