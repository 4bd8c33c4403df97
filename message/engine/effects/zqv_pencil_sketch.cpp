// Pencil sketch: the negative of the grey picture, blurred with a fourth-order recursive
// Gaussian (cost independent of the radius), sprinkled with noise and smeared along the
// anti-diagonal, added back onto the grey picture.
#include <cmath>
#include <cstdint>

#include "qor_pf.h"
#include "zqv_jni.h"
#include "zqv_photo_effects.h"

namespace {

// Turns a region of a picture into a pencil drawing, working on byte planes of the region's size.
// qorZQVEffect_PencilSketch extracts the grey plane, QorZQVApp_Android_Dodge builds the drawing
// from it, and the result is written back only if each step succeeded, so a failed allocation
// leaves the picture untouched. Inside the dodge two buffers swap roles as the negative passes
// through blur, noise and smear. The blur runs over columns, then rows, and each line is the sum
// of a forward and a backward recursion whose coefficients come from find_constants.
constexpr int kTaps = 5;
// qorZQV_GaussianSigma turns this radius into a sigma of about 30.3.
constexpr float kSketchRadius = 100.0f;
// This is the full width of the noise: offsets lie between -15 and +15.
constexpr double kNoiseAmplitude = 30.0;
constexpr int kSketchNoisePercent = 30;

// Depends on sigma alone, so one object is built per blur direction and reused for each line of
// that pass.
struct GaussCoefficients {
  float n_p[kTaps], n_m[kTaps], d_p[kTaps], d_m[kTaps], bd_p[kTaps], bd_m[kTaps];
  explicit GaussCoefficients(float sigma) { find_constants(n_p, n_m, d_p, d_m, bd_p, bd_m, sigma); }
};

// Causal and anticausal passes over one line of bytes; vp and vm are work lines of length L.
void FilterLine(const uint8_t* p, uint8_t* out, float* vp, float* vm, int L,
                const GaussCoefficients& k) {
  // The loops below accumulate with +=, so values left from the previous line would leak into this
  // one.
  for (int i = 0; i < L; ++i) vp[i] = vm[i] = 0.0f;
  // Samples beyond either end are taken to equal the end pixel. This needs L to be at least 1,
  // which GaussianSmoothing ensures by returning early on empty sizes.
  const float ip = p[0];
  const float im = p[L - 1];
  for (int n = 0; n < L; ++n) {
    // Only t earlier samples exist at position n: none at n = 0, two at n = 2, and the full four
    // from n = 4 on. The backward pass mirrors this through m.
    const int t = n < 4 ? n : 4;
    const int m = L - 1 - n;
    for (int i = 0; i <= t; ++i) {
      vp[n] += k.n_p[i] * static_cast<float>(p[n - i]) - k.d_p[i] * vp[n - i];
      vm[m] += k.n_m[i] * static_cast<float>(p[m + i]) - k.d_m[i] * vm[m + i];
    }
    // Taps that fall outside the line use the end pixel as input and, through bd_p and bd_m, the
    // output the recursion would have settled at for it. A line of one constant value thus starts
    // at its steady level instead of fading in from 0.
    for (int j = t + 1; j < kTaps; ++j) {
      vp[n] += (k.n_p[j] - k.bd_p[j]) * ip;
      vm[m] += (k.n_m[j] - k.bd_m[j]) * im;
    }
  }
  transfer_pixels(vp, vm, out, 1, L);
}

}  // namespace

// Picks the sigma at which the bell curve has dropped to 1/255 of its peak at distance |radius| +
// 1. Radius 100 gives sqrt(10201 / 11.08), about 30.3. Radius 0 still gives about 0.3, so
// find_constants does not divide by zero.
float qorZQV_GaussianSigma(float radius) {
  const float R = std::fabs(radius) + 1.0f;
  const double r = R;
  return static_cast<float>(std::sqrt(-(r * r) / (2.0 * std::log(1.0 / 255.0))));
}

// Fills the taps of a recursion whose response is a sum of two damped cosine and sine pairs shaped
// like a Gaussian. Sigma must be positive: it divides the exponents, which have to be negative for
// the recursion to die out.
void find_constants(float* n_p, float* n_m, float* d_p, float* d_m, float* bd_p, float* bd_m,
                    float sigma) {
  const double s = sigma;
  const double a0 = 1.6803, a1 = 3.735, b0 = 1.783, b1 = 1.723;
  const double w0 = 0.6318, w1 = 1.997, c0 = -0.6803, c1 = -0.2598;
  const double K = s * 2.5066280138863846;  // s sqrt(2 pi)
  // Rounding to float before going on in double is part of the result. Without it the
  // coefficients, and through the recursion some output bytes, could differ.
  const double B0 = static_cast<float>(-b0 / s), B1 = static_cast<float>(-b1 / s);
  const double A0 = static_cast<float>(a0 / K), A1 = static_cast<float>(a1 / K);
  const double C0 = static_cast<float>(c0 / K), C1 = static_cast<float>(c1 / K);
  const double W0 = static_cast<float>(w0 / s), W1 = static_cast<float>(w1 / s);
  auto E = [](double x) { return std::exp(x); };
  const double cW0 = std::cos(W0), sW0 = std::sin(W0), cW1 = std::cos(W1), sW1 = std::sin(W1);

  // a0 + c0 is 1, so this tap is 1 / K, the peak of a Gaussian of area 1.
  n_p[0] = static_cast<float>(A0) + static_cast<float>(C0);
  n_p[1] = static_cast<float>(E(B1) * (C1 * sW1 - (C0 + 2 * A0) * cW1) +
                              E(B0) * (A1 * sW0 - (2 * C0 + A0) * cW0));
  n_p[2] = static_cast<float>(2 * E(B0 + B1) *
                                  ((A0 + C0) * cW1 * cW0 - A1 * cW1 * sW0 - C1 * cW0 * sW1) +
                              C0 * E(2 * B0) + A0 * E(2 * B1));
  n_p[3] = static_cast<float>(E(B1 + 2 * B0) * (C1 * sW1 - C0 * cW1) +
                              E(B0 + 2 * B1) * (A1 * sW0 - A0 * cW0));
  n_p[4] = 0.0f;

  // The leading denominator term is 1 and is left implicit. It has to be 0 here because FilterLine
  // multiplies d_p[0] by the value it is still accumulating.
  d_p[0] = 0.0f;
  d_p[1] = static_cast<float>(-2 * E(B1) * cW1 - 2 * E(B0) * cW0);
  d_p[2] = static_cast<float>(4 * cW1 * cW0 * E(B0 + B1) + E(2 * B1) + E(2 * B0));
  d_p[3] = static_cast<float>(-2 * cW0 * E(B0 + 2 * B1) - 2 * cW1 * E(B1 + 2 * B0));
  d_p[4] = static_cast<float>(E(2 * B0 + 2 * B1));

  for (int i = 0; i < kTaps; ++i) d_m[i] = d_p[i];
  // The centre pixel is counted in the forward pass alone. A nonzero tap here would add it twice
  // when the two passes are summed.
  n_m[0] = 0.0f;
  for (int i = 1; i < kTaps; ++i) n_m[i] = n_p[i] - d_p[i] * n_p[0];

  float SN = 0.0f, SM = 0.0f, SD = 0.0f;
  for (int i = 0; i < kTaps; ++i) {
    SN += n_p[i];
    SM += n_m[i];
    SD += d_p[i];
  }
  // For a constant input c the forward pass settles at c * SN / (1 + SD), the 1 being the implicit
  // leading term. Multiplying by d_p[i] in advance gives the feedback such a past would have
  // contributed.
  for (int i = 0; i < kTaps; ++i) {
    bd_p[i] = d_p[i] * SN / (1.0f + SD);
    bd_m[i] = d_m[i] * SM / (1.0f + SD);
  }
}

void transfer_pixels(const float* a, const float* b, uint8_t* out, int bytesPerPixel, int count) {
  const int64_t n = static_cast<int64_t>(bytesPerPixel) * count;
  for (int64_t i = 0; i < n; ++i) {
    const float v = a[i] + b[i];
    if (v > 255.0f) {
      out[i] = 255;
    } else if (!(v >= 0.0f)) {
      out[i] = 0;  // negative (or not a number)
    } else {
      // Truncates, so 127.9 becomes 127.
      out[i] = static_cast<uint8_t>(v);
    }
  }
}

// With no positive radius or an empty size this returns 1 and writes nothing to out. Otherwise the
// input is read completely into mid before out is written, so in and out may be the same buffer.
int GaussianSmoothing(const uint8_t* in, uint8_t* out, float horizontalRadius, float verticalRadius,
                      int w, int h) {
  if (!(horizontalRadius > 0.0f || verticalRadius > 0.0f) || w <= 0 || h <= 0) return 1;
  const auto n = static_cast<size_t>(w) * static_cast<size_t>(h);
  // The work lines serve columns of h and rows of w, so they take the longer side.
  const int L = w > h ? w : h;
  auto* mid = static_cast<uint8_t*>(QorPF_MemAllocRelease(n));
  auto* vp = static_cast<float*>(QorPF_MemAllocRelease(static_cast<size_t>(L) * sizeof(float)));
  auto* vm = static_cast<float*>(QorPF_MemAllocRelease(static_cast<size_t>(L) * sizeof(float)));
  auto* src = static_cast<uint8_t*>(QorPF_MemAllocRelease(static_cast<size_t>(L)));
  auto* dst = static_cast<uint8_t*>(QorPF_MemAllocRelease(static_cast<size_t>(L)));
  const bool ok =
      mid != nullptr && vp != nullptr && vm != nullptr && src != nullptr && dst != nullptr;
  if (ok) {
    const float sv = qorZQV_GaussianSigma(verticalRadius);
    const GaussCoefficients vertical(sv);
    if (verticalRadius > 0.0f) {
      for (int x = 0; x < w; ++x) {
        // FilterLine needs neighbouring samples side by side, so a column is gathered into src and
        // scattered back from dst.
        for (int y = 0; y < h; ++y) src[y] = in[static_cast<size_t>(y) * w + x];
        FilterLine(src, dst, vp, vm, h, vertical);
        for (int y = 0; y < h; ++y) mid[static_cast<size_t>(y) * w + x] = dst[y];
      }
    } else {
      // The row step reads from mid in either case, so a skipped column pass still has to fill it.
      QorPF_MemCopy(mid, in, n);
    }
    if (horizontalRadius > 0.0f) {
      const GaussCoefficients horizontal(
          horizontalRadius == verticalRadius ? sv : qorZQV_GaussianSigma(horizontalRadius));
      for (int y = 0; y < h; ++y)
        FilterLine(mid + static_cast<size_t>(y) * w, out + static_cast<size_t>(y) * w, vp, vm, w,
                   horizontal);
    } else {
      QorPF_MemCopy(out, mid, n);
    }
  }
  QorPF_MemFreeRelease(mid);
  QorPF_MemFreeRelease(vp);
  QorPF_MemFreeRelease(vm);
  QorPF_MemFreeRelease(src);
  QorPF_MemFreeRelease(dst);
  return ok ? 1 : 0;
}

int QorZQVApp_Android_AddNoise(uint8_t* in, uint8_t* out, double probability, double amplitude,
                               int w, int h) {
  // A null out asks for noise in place, which works because a pixel depends only on itself.
  if (out == nullptr) out = in;
  if (w <= 0 || h <= 0) return 1;
  const int64_t n = static_cast<int64_t>(w) * h;
  for (int64_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(QorPF_Rand()) / 2147483647.0;
    // The second random number is drawn only for chosen pixels, so the length of the random
    // sequence used varies with the draws.
    if (u > probability) {
      out[i] = in[i];
      continue;
    }
    const double v = (static_cast<double>(QorPF_Rand()) / 2147483647.0 - 0.5) * amplitude;
    // Rounds halves away from zero: 7.4 becomes 7 and -7.6 becomes -8.
    const double t = v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    // Clamped before the conversion: the amplitude is the caller's.
    const double s = static_cast<double>(in[i]) + t;
    out[i] = static_cast<uint8_t>(s > 255.0 ? 255 : !(s >= 0.0) ? 0 : static_cast<int>(s));
  }
  return 1;
}

// The buffers must differ, since out is filled with white before in is read. A border two pixels
// wide stays 255, and a plane under five pixels in either direction stays white throughout.
void QorZQVApp_Android_Diagonal(const uint8_t* in, uint8_t* out, int w, int h) {
  if (w <= 0 || h <= 0) return;
  QorPF_MemSet(out, 255, static_cast<size_t>(w) * static_cast<size_t>(h));
  auto I = [&](int x, int y) { return static_cast<int>(in[static_cast<int64_t>(y) * w + x]); };
  for (int y = 2; y <= h - 3; ++y) {
    for (int x = 2; x <= w - 3; ++x) {
      // The weights 1, 2, 2, 2, 1 add up to 8, hence the shift by 3. Five pixels of 200 give 1600
      // >> 3 = 200, and the largest sum, 2040, gives 255.
      const int s = I(x + 2, y - 2) + 2 * I(x + 1, y - 1) + 2 * I(x, y) + 2 * I(x - 1, y + 1) +
                    I(x - 2, y + 2);
      out[static_cast<int64_t>(y) * w + x] = static_cast<uint8_t>(s >> 3);
    }
  }
}

// Flat areas turn nearly white, because grey 100 meets a blurred negative of about 155. A dark
// line on a light ground stays dark, as its blurred negative is dominated by the light
// surroundings. in and out must be different buffers, because out is filled before in is read.
int QorZQVApp_Android_Dodge(const uint8_t* in, uint8_t* out, int w, int h, int noisePercent) {
  if (w <= 0 || h <= 0) return 1;
  const auto n = static_cast<size_t>(w) * static_cast<size_t>(h);
  auto* inv = static_cast<uint8_t*>(QorPF_MemAllocRelease(n));
  auto* tmp = static_cast<uint8_t*>(QorPF_MemAllocRelease(n));
  int ok = inv != nullptr && tmp != nullptr;
  if (ok) {
    QorPF_MemSet(out, 255, n);
    for (size_t i = 0; i < n; ++i) inv[i] = static_cast<uint8_t>(255 - in[i]);
    ok = GaussianSmoothing(inv, tmp, kSketchRadius, kSketchRadius, w, h);
  }
  if (ok) {
    const float probability = static_cast<float>(noisePercent) / 100.0f;
    // inv is free again after the blur, so it takes the noisy picture and tmp then takes the
    // smeared one. The smear cannot run in place.
    QorZQVApp_Android_AddNoise(tmp, inv, probability, kNoiseAmplitude, w, h);
    QorZQVApp_Android_Diagonal(inv, tmp, w, h);
    for (size_t i = 0; i < n; ++i) {
      const int v = in[i] + tmp[i];
      out[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  QorPF_MemFreeRelease(inv);
  QorPF_MemFreeRelease(tmp);
  return ok;
}

int qorZQVEffect_PencilSketch(uint32_t* px, size_t length, int width, int height,
                              ZQV_EFFECT_REGION region) {
  if (width < 0 || height < 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > length)
    return 0;
  // Emptiness is tested before the bounds, so an empty region counts as success even when it lies
  // outside the picture.
  if (region.right <= region.left || region.bottom <= region.top) return 1;
  if (region.left < 0 || region.top < 0 || region.right > width || region.bottom > height) return 0;
  const int w = region.right - region.left;
  const int h = region.bottom - region.top;
  const auto n = static_cast<size_t>(w) * static_cast<size_t>(h);
  auto* grey = static_cast<uint8_t*>(QorPF_MemAllocRelease(n));
  auto* sketch = static_cast<uint8_t*>(QorPF_MemAllocRelease(n));
  int ok = grey != nullptr && sketch != nullptr;
  if (ok) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The grey plane is packed to the region's width, so pixels outside the region have no
        // influence on the blur.
        const uint32_t p = px[static_cast<int64_t>(y + region.top) * width + x + region.left];
        grey[static_cast<size_t>(y) * w + x] =
            static_cast<uint8_t>(RGB888ToGray(GetRValue(p), GetGValue(p), GetBValue(p)));
      }
    }
    ok = QorZQVApp_Android_Dodge(grey, sketch, w, h, kSketchNoisePercent);
  }
  if (ok) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t v = sketch[static_cast<size_t>(y) * w + x];
        // The result is opaque whatever alpha the pixel had: a sketch value of 0x80 becomes
        // 0xFF808080.
        px[static_cast<int64_t>(y + region.top) * width + x + region.left] =
            0xFF000000u | v << 16 | v << 8 | v;
      }
    }
  }
  QorPF_MemFreeRelease(grey);
  QorPF_MemFreeRelease(sketch);
  return ok;
}
