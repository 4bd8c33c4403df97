// A stand-in for the 16 Java callbacks the bridge hands to JNILink_initCallbacks:
// each records its calls and arguments so tests can check what reached "Java".
#ifndef VAYLO_TESTS_FAKEJAVACALLBACKS_H
#define VAYLO_TESTS_FAKEJAVACALLBACKS_H

#include <string>
#include <vector>

struct FakeJavaCallbacks {
    struct Record {
        int vibrations = 0, initAudio = 0, audioWrites = 0, soundEvents = 0, destroys = 0,
            queueDestroys = 0, adEvents = 0, moreGames = 0, movieEvents = 0, facebookEvents = 0,
            vxkEvents = 0, audioQueries = 0, mp3Events = 0, lockAcquires = 0, lockReleases = 0;
        std::vector<std::string> platformRequests;
        int audioBytes = 0;
        int audibleWrites = 0;  // blocks with at least one non-zero byte
    };
    static Record& calls() {
        static Record record;
        return record;
    }
    static void Reset() { calls() = Record(); }

    static void Vibration(int, int) { ++calls().vibrations; }
    static void InitAudio(int, int, int) { ++calls().initAudio; }
    static void WriteAudio(const char* pcm, int bytes) {
        ++calls().audioWrites;
        calls().audioBytes += bytes;
        for (int i = 0; pcm != nullptr && i < bytes; ++i) {
            if (pcm[i] != 0) {
                ++calls().audibleWrites;
                break;
            }
        }
    }
    static void SoundEvent(int) { ++calls().soundEvents; }
    static void Destroy() { ++calls().destroys; }
    static void QueueDestroy() { ++calls().queueDestroys; }
    static void AdEvent(int) { ++calls().adEvents; }
    static void MoreGames() { ++calls().moreGames; }
    static void PlatformRequest(const char* text, int length) {
        calls().platformRequests.emplace_back(text, static_cast<size_t>(length));
    }
    static int MovieEvent(int, const void*, int) {
        ++calls().movieEvents;
        return 0;
    }
    static void FacebookEvent(int, const char*) { ++calls().facebookEvents; }
    static void VxkEvent(int, int, const char*) { ++calls().vxkEvents; }
    static int IsOEMAudioPlaying() {
        ++calls().audioQueries;
        return 0;
    }
    static void Mp3Event(int, int, const char*) { ++calls().mp3Events; }
    static void LockAcquire() { ++calls().lockAcquires; }
    static void LockRelease() { ++calls().lockReleases; }

    // Hands the fakes over through an entry of JNILink_initCallbacks' shape
    // (the linked function or one bound with dlsym).
    template <class InitFn>
    static void Install(InitFn init) {
        Reset();
        init(&Vibration, &InitAudio, &WriteAudio, &SoundEvent, &Destroy, &QueueDestroy, &AdEvent,
             &MoreGames, &PlatformRequest, &MovieEvent, &FacebookEvent, &VxkEvent,
             &IsOEMAudioPlaying, &Mp3Event, &LockAcquire, &LockRelease);
    }
};

#endif  // VAYLO_TESTS_FAKEJAVACALLBACKS_H
