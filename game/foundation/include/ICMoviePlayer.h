// Full-screen movies. On Android the platform plays them: CMoviePlayer_Android
// passes every request to Java through the movie callback, and the frame
// stands still while Java reports a movie playing. CMoviePlayer and
// CMovieEvent describe a platform that plays movies inside the engine; this
// one has none (CMovieEvent::CreateInstance answers null).
#ifndef VAYLO_ICMOVIEPLAYER_H
#define VAYLO_ICMOVIEPLAYER_H

#include <stdint.h>
#include <wchar.h>

#include "CSingleton.h"
#include "CStrChar.h"

class CEvent;
class CEventListener;

class ICMoviePlayer : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0xF0F714A2;
  typedef int32_t MovieProperty;  // 0..9

  // The platform's player (Android: CMoviePlayer_Android); null when memory is short.
  static ICMoviePlayer* CreateInstance();
  // Cached pointer, else singleton table, else a new one. Null without an application.
  static ICMoviePlayer* GetInstance();

  ICMoviePlayer() : CSingleton(kClassId) {}
  // Clears the application's cached pointer; CSingleton leaves the table.
  ~ICMoviePlayer() override;

  virtual void SetSoundEnabled(unsigned char on) = 0;
  virtual void SetVolume(unsigned char volume) = 0;
  virtual unsigned char GetSoundEnabled() = 0;
  virtual unsigned char GetVolume() = 0;
  virtual int IsPlaying(unsigned int id) = 0;
  virtual unsigned int Play(const wchar_t* path, unsigned int flags) = 0;
  virtual void Stop(unsigned int id) = 0;
  virtual int CanSetProperty(MovieProperty property) = 0;
  virtual int CanGetProperty(MovieProperty property) = 0;
  virtual int SetProperty(unsigned int id, MovieProperty property, int value) = 0;
  virtual int GetProperty(unsigned int id, MovieProperty property, int& value) = 0;
  virtual int HandleUpdate(int milliseconds) = 0;
};

// Movie codes of the Java movie callback.
enum : int { kMoviePlay = 1, kMovieStop = 4, kMovieIsPlaying = 5 };

class CMoviePlayer_Android : public ICMoviePlayer {
 public:
  ~CMoviePlayer_Android() override {}

  void SetSoundEnabled(unsigned char) override {}
  void SetVolume(unsigned char) override {}
  unsigned char GetSoundEnabled() override { return 1; }
  unsigned char GetVolume() override { return 1; }
  // Java's answer to code 5, low 8 bits: non-zero while a movie plays.
  int IsPlaying(unsigned int id) override;
  // Code 1 with the path as UTF-8 and its byte length; Java's answer is the
  // event identifier (0 when the path cannot be converted).
  unsigned int Play(const wchar_t* path, unsigned int flags) override;
  void Stop(unsigned int id) override;
  int CanSetProperty(MovieProperty) override { return 0; }
  int CanGetProperty(MovieProperty) override { return 0; }
  int SetProperty(unsigned int, MovieProperty, int) override { return 0; }
  int GetProperty(unsigned int, MovieProperty, int&) override { return 0; }
  int HandleUpdate(int) override { return 1; }
};

class CMoviePlayer;

class CMovieEvent {
 public:
  enum State : uint32_t { kCreated = 0, kPaused = 2, kEnded = 4 };
  typedef ICMoviePlayer::MovieProperty MovieProperty;

  // The platform's movie event; null on Android.
  static CMovieEvent* CreateInstance();

  CMovieEvent() = default;
  virtual ~CMovieEvent() {}

  static void* operator new(size_t size) noexcept {
    return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
  }
  static void operator delete(void* block) { np_free(block); }

  virtual void SetVolume(unsigned char volume) { m_volume = volume > 10 ? 10 : volume; }
  virtual int SetProperty(MovieProperty property, int value);
  virtual int GetProperty(MovieProperty property, int& value);
  virtual int Initialize() = 0;
  virtual void Destroy() = 0;
  virtual int Play() = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual int Resume() = 0;
  virtual int HandleUpdate(int milliseconds) = 0;
  virtual int GetLastErr() = 0;
  virtual void LimitPropertyValue(MovieProperty, int&) {}
  // One hook per settable property, 2 to 9.
  virtual int ApplyProperty2() = 0;
  virtual int ApplyProperty3() = 0;
  virtual int ApplyProperty4() = 0;
  virtual int ApplyProperty5() = 0;
  virtual int ApplyProperty6() = 0;
  virtual int ApplyProperty7() = 0;
  virtual int ApplyProperty8() = 0;
  virtual int ApplyProperty9() = 0;

  void SetMoviePlayer(ICMoviePlayer* player) { m_pPlayer = player; }
  void SetEventId(unsigned int id) { m_eventId = id; }
  void SetMimeKey(unsigned int key) { m_typeKey = key; }
  void SetFileName(const wchar_t* name);
  unsigned int GetEventId() const { return m_eventId; }
  int IsStarted() const { return m_state != kCreated; }
  int IsPlaying() const { return m_state != kEnded; }
  int IsPaused() const { return m_state == kPaused; }

  ICMoviePlayer* m_pPlayer = nullptr;
  uint32_t m_eventId = 0;
  CStrWChar m_fileName;
  uint32_t m_typeKey = 0;
  uint8_t m_volume = 0;
  uint32_t m_state = kCreated;
  int32_t m_properties[10] = {};

 private:
  CMovieEvent(const CMovieEvent&) = delete;
  CMovieEvent& operator=(const CMovieEvent&) = delete;
};

class CMoviePlayer : public ICMoviePlayer {
 public:
  // Enters the table and listens for stop, focus and screen events.
  CMoviePlayer();
  ~CMoviePlayer() override;

  void SetSoundEnabled(unsigned char on) override;
  void SetVolume(unsigned char volume) override;
  unsigned char GetSoundEnabled() override { return m_soundEnabled; }
  unsigned char GetVolume() override { return m_volume; }
  int IsPlaying(unsigned int id) override;
  unsigned int Play(const wchar_t* path, unsigned int flags) override;
  void Stop(unsigned int id) override;
  int CanSetProperty(MovieProperty) override { return 0; }
  int CanGetProperty(MovieProperty) override { return 0; }
  int SetProperty(unsigned int id, MovieProperty property, int value) override;
  int GetProperty(unsigned int id, MovieProperty property, int& value) override;
  int HandleUpdate(int milliseconds) override;

  int HandleEvent(unsigned int id, unsigned int param1, unsigned int param2);
  static unsigned char EventCB(CEvent& event, void* listener);
  unsigned char IsSuspended() const { return m_suspended; }

  CEventListener* m_pListener = nullptr;  // owned
  uint8_t m_soundEnabled = 0;
  uint8_t m_volume = 0;  // 0..10
  uint32_t m_eventCounter = 0;
  uint8_t m_suspended = 0;
  CMovieEvent* m_pEvent = nullptr;  // owned, at most one
};

#endif  // VAYLO_ICMOVIEPLAYER_H
