// A stand-in for the 16 Java callbacks the bridge hands to JNILink_initCallbacks:
// each records its calls and arguments so tests can check what reached "Java".
// The audio block of the latest write is kept byte for byte. Audio writes and
// the per-frame movie query (code 5) only count and copy into storage
// reserved by Reset, so they allocate nothing.
#ifndef VAYLO_TESTS_FAKEJAVACALLBACKS_H
#define VAYLO_TESTS_FAKEJAVACALLBACKS_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

struct FakeJavaCallbacks {
  // One call in the order it reached Java: the callback's name, its integer
  // arguments (0 where it has fewer) and the bytes of its data argument.
  struct Call {
    std::string name;
    int a = 0, b = 0, c = 0;
    bool hasData = false;
    std::string data;
    bool operator==(const Call& o) const {
      return name == o.name && a == o.a && b == o.b && c == o.c && hasData == o.hasData &&
             data == o.data;
    }
  };
  struct Record {
    int vibrations = 0, initAudio = 0, audioWrites = 0, soundEvents = 0, destroys = 0,
        queueDestroys = 0, adEvents = 0, moreGames = 0, movieEvents = 0, facebookEvents = 0,
        vxkEvents = 0, audioQueries = 0, mp3Events = 0, lockAcquires = 0, lockReleases = 0;
    std::vector<std::string> platformRequests;
    int audioBytes = 0;
    int audibleWrites = 0;  // blocks with at least one non-zero byte
    // Every call except audio writes and movie code 5.
    std::vector<Call> log;
    // The latest audio block.
    std::vector<uint8_t> lastPcm;
    // What the movie callback answers to code 5 and to every other code.
    int movieQueryAnswer = 0;
    int movieAnswer = 0;
  };
  static Record& calls() {
    static Record record;
    return record;
  }
  static void Reset() {
    calls() = Record();
    calls().lastPcm.reserve(1 << 22);
    calls().log.reserve(4096);
  }
  // The logged calls of one callback.
  static std::vector<Call> Of(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : calls().log)
      if (c.name == name) out.push_back(c);
    return out;
  }
  static void Log(const char* name, int a = 0, int b = 0, int c = 0, const void* data = nullptr,
                  int length = 0) {
    Call call;
    call.name = name;
    call.a = a;
    call.b = b;
    call.c = c;
    call.hasData = data != nullptr;
    if (data != nullptr && length > 0)
      call.data.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    calls().log.push_back(call);
  }

  static void Vibration(int on, int ms) {
    ++calls().vibrations;
    Log("vibration", on, ms);
  }
  static void InitAudio(int bits, int channels, int rate) {
    ++calls().initAudio;
    Log("initAudio", bits, channels, rate);
  }
  static void WriteAudio(const char* pcm, int bytes) {
    Record& r = calls();
    ++r.audioWrites;
    r.audioBytes += bytes;
    size_t n = pcm != nullptr && bytes > 0 ? static_cast<size_t>(bytes) : 0;
    if (n <= r.lastPcm.capacity()) r.lastPcm.assign(pcm, pcm + n);
    for (size_t i = 0; i < n; ++i) {
      if (pcm[i] != 0) {
        ++r.audibleWrites;
        break;
      }
    }
  }
  // Sample i of the latest audio block.
  static int16_t Sample(size_t i) {
    int16_t s = 0;
    if (2 * i + 2 <= calls().lastPcm.size()) memcpy(&s, calls().lastPcm.data() + 2 * i, 2);
    return s;
  }
  static void SoundEvent(int id) {
    ++calls().soundEvents;
    Log("soundEvent", id);
  }
  static void Destroy() { ++calls().destroys; }
  static void QueueDestroy() { ++calls().queueDestroys; }
  static void AdEvent(int) { ++calls().adEvents; }
  static void MoreGames() { ++calls().moreGames; }
  static void PlatformRequest(const char* text, int length) {
    calls().platformRequests.emplace_back(text, static_cast<size_t>(length));
  }
  static int MovieEvent(int code, const void* data, int length) {
    ++calls().movieEvents;
    if (code == 5) return calls().movieQueryAnswer;
    Log("movieEvent", code, length, 0, data, length);
    return calls().movieAnswer;
  }
  static void FacebookEvent(int, const char*) { ++calls().facebookEvents; }
  static void VxkEvent(int, int, const char*) { ++calls().vxkEvents; }
  static int IsOEMAudioPlaying() {
    ++calls().audioQueries;
    return 0;
  }
  static void Mp3Event(int a, int b, const char* text) {
    ++calls().mp3Events;
    Log("mp3Event", a, b, 0, text, text != nullptr ? static_cast<int>(strlen(text)) : 0);
  }
  static void LockAcquire() { ++calls().lockAcquires; }
  static void LockRelease() { ++calls().lockReleases; }

  // Hands the fakes over through an entry of JNILink_initCallbacks' shape
  // (the linked function or one bound with dlsym).
  template <class InitFn>
  static void Install(InitFn init) {
    Reset();
    init(&Vibration, &InitAudio, &WriteAudio, &SoundEvent, &Destroy, &QueueDestroy, &AdEvent,
         &MoreGames, &PlatformRequest, &MovieEvent, &FacebookEvent, &VxkEvent, &IsOEMAudioPlaying,
         &Mp3Event, &LockAcquire, &LockRelease);
  }
};

#endif  // VAYLO_TESTS_FAKEJAVACALLBACKS_H
