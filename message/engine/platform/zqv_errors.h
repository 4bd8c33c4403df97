// Error words of the message engine (the context's error code), by name.
#pragma once

#include <cstdint>

namespace zqv_error {

// AnimationNext sets this when the header's application version is not 0.
constexpr uint32_t kErrorAppVersion = 2;
constexpr uint32_t kErrorExportType = 3;
// Some values carry two names, here 3 and further down 5, 27, 29, 34 and 36. The number alone
// doesn't tell which case occurred, and a switch can't list both names of a pair.
constexpr uint32_t kErrorNotMessage = 3;
constexpr uint32_t kErrorBadHeader = 4;
constexpr uint32_t kErrorNoCoding = 5;
constexpr uint32_t kErrorNoStroke = 5;
constexpr uint32_t kErrorContext = 6;
constexpr uint32_t kErrorStart = 7;
constexpr uint32_t kErrorPoints = 8;
constexpr uint32_t kErrorBudget = 9;
constexpr uint32_t kErrorPens = 10;
constexpr uint32_t kErrorTexts = 11;
constexpr uint32_t kErrorStamps = 12;
constexpr uint32_t kErrorDiagrams = 13;
constexpr uint32_t kErrorUserImagesInUse = 14;
constexpr uint32_t kErrorUserImageFiles = 15;
constexpr uint32_t kErrorWrite = 16;
constexpr uint32_t kErrorNoIndexImage = 17;
constexpr uint32_t kErrorHeaderDecode = 20;
constexpr uint32_t kErrorDecode = 21;
constexpr uint32_t kErrorExtract = 22;
constexpr uint32_t kErrorZoom = 25;
constexpr uint32_t kErrorNoFileInfo = 26;
constexpr uint32_t kErrorObjectData = 27;
constexpr uint32_t kErrorRefresh = 27;
constexpr uint32_t kErrorDrawMap = 28;
constexpr uint32_t kErrorReference = 29;
constexpr uint32_t kErrorRegion = 29;
// AnimationStart reports this when one of its playback tables can't be allocated.
constexpr uint32_t kErrorMemory = 30;
constexpr uint32_t kErrorMissingObject = 31;
constexpr uint32_t kErrorShape = 32;
constexpr uint32_t kErrorTextLength = 33;
constexpr uint32_t kErrorComposition = 34;
constexpr uint32_t kErrorDrawing = 34;
constexpr uint32_t kErrorUndo = 35;
constexpr uint32_t kErrorCoding = 36;
constexpr uint32_t kErrorCodingSize = 36;
constexpr uint32_t kErrorPageFull = 37;
constexpr uint32_t kErrorNotOnlyPens = 38;
// Not only a failure: AnimationNext also sets the next code, 39, after playing the last step, and
// returns 0 with it. A caller's playback loop needs it to tell a finished playback from a broken
// one.
constexpr uint32_t kErrorAnimationEnd = 39;
constexpr uint32_t kErrorTurnPreview = 40;

}  // namespace zqv_error
