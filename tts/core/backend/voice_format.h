// Layout constants of the voice files ".qs", ".dt" and ".am", shared by the voice loader and the
// voice writer. All multi-byte values are little-endian.
#pragma once

#include <stdint.h>

namespace znt::voice {

// Streams in file order: durations, spectrum, log F0, aperiodicity, then the global-variance
// streams of spectrum, log F0 and aperiodicity.
constexpr int kStreams = 7;
constexpr int kTreeStreams = 4;  // streams with a ".dt" section
constexpr int kVectorLength[kStreams] = {5, 75, 3, 15, 25, 1, 5};
constexpr int kMsdStream = 2;   // log F0 with voicing
constexpr int kFirstState = 2;  // emitting states are numbered 2..6
constexpr int kLastState = 6;

// Section header: uint32 format word, one ignored byte, uint32 size.
constexpr int kSectionHeaderBytes = 9;

// Format words (any other is refused).
constexpr uint32_t kFormatPlain = 0xEF000000;
constexpr uint32_t kFormatSentenceType = 0xEF000001;
constexpr uint32_t kFormatKoreanVariant = 0xEF000002;
constexpr uint32_t kFormatSentenceTypeNoLength = 0xEF000003;
constexpr uint32_t kFormatVoicedPhones = 0xEF000051;
constexpr uint32_t kFormatHalfSentenceType = 0xEFCDAB01;
constexpr uint32_t kFormatHalfKoreanVariant = 0xEFCDAB02;
constexpr uint32_t kFormatHalfSentenceTypeNoLength = 0xEFCDAB03;
constexpr uint32_t kFormatHalfVoicedPhones = 0xEFCDAB51;
constexpr uint32_t kFormatHalf = 0xEFCDAB89;
constexpr uint32_t kFormatHalfAlt = 0xEECDAB89;
constexpr uint32_t kFormatQu = 0x00005551;        // bytes "QU\0\0"
constexpr uint32_t kFormatCodebook = 0x544E5551;  // bytes "QUNT"

// ".dt" section body: blocks, each after the marker, as uint32 length (kind + payload), uint32
// kind.
constexpr uint32_t kBlockMarker = 0xFF000000;
constexpr uint32_t kKindQuestions = 0xFE000000;
constexpr uint32_t kKindTree = 0xFB000000;
constexpr uint32_t kQuestionsStart = 0xFD000000;
constexpr uint32_t kQuestionsEnd = 0xFC000000;
constexpr uint32_t kTreeStart = 0xFA000000;
constexpr uint32_t kTreeEnd = 0xF9000000;
constexpr int kTreeRecordBytes = 9;  // int16 id, int16 question, int16 no, int16 yes, uint8 flags
constexpr uint8_t kYesIsLeaf = 1;
constexpr uint8_t kNoIsLeaf = 2;

// Half-float pdfs: words per pdf (L means and L variance words; the log F0 stream interleaves
// mean and variance of its three windows and adds the voiced weight).
constexpr int HalfFloatWords(int stream) {
  return stream == kMsdStream ? 7 : 2 * kVectorLength[stream];
}

// Codebook pdfs: 256 entries per codebook row; table and pdf bytes per stream.
constexpr int kCodebookSize = 256;
constexpr int kCodebookTableBytes[kStreams] = {10240, 153600, 6160, 30720, 800, 32, 160};
constexpr int kCodebookPdfBytes[kStreams] = {10, 150, 7, 30, 50, 2, 10};
constexpr int kMsdWeightMinOffset = 6144;  // doubles in the log F0 tables: weight min, then step
constexpr int kMsdWeightStepOffset = 6152;
constexpr float kCodebookDurationScale = 0.9f;

// Window block of the ".cfg" file (one per parameter stream).
constexpr int kWindowBlockBytes = 88;

}  // namespace znt::voice
