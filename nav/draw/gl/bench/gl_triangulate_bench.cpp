// Triangulation of generated block outlines (rings of 16 to 500 corners, mildly concave) by the
// integer and the float ear clippers against the GLU tessellator and against earcut, the ear
// clipper a map renderer would use (Debian packages only its Python binding, python3-mapbox-earcut:
// it runs in a Python process of its own beside this one, which hands it the same rings once and
// then asks it for each round; it times its loop of earcut.triangulate_int32 calls over the rings
// already in numpy arrays with its thread's CPU time, so only the calls and the loop count, less
// the binding's own cost of each call, timed on 3-corner rings every round); then
// the time of one 3D frame of sky, ground, areas, buildings, ribbons, path and arrows on the
// headless context. Every triangulator must cover each ring's area first (ours with every
// triangle turning the ring's way); then rounds alternate and the ratio of our thread CPU time
// to each peer's is printed, so that other work on the machine does not count. Last, the time of
// one building whose record says 32,767 floors. Memory: the resident peak of each side's pass over
// the rings once, ours and GLU's in a child process, earcut's in a fresh Python peer of its own
// (its /proc/self/status VmHWM over its VmRSS before); and of one frame and one building in a
// child process.
//
//   nav_gl_triangulate_bench [--quick]   (--quick: two rounds)
#include <GL/glu.h>
#include <GLES/gl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gl_renderer.h"
#include "kq/bench_memory.h"
#include "kq/bench_peer_process.h"
#include "kq/testing.h"

namespace {

constexpr int kRings = 200;
int kRounds = 7;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A closed ring whose corners the integer triangulator sees as convex (x-z plane), radius
// jittered by up to 15 % so that some corners are reflex.
std::vector<GROUNDPOINT> Ring(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> jitter(0.85, 1.0);
  std::vector<GROUNDPOINT> r;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, rad = 2000 * jitter(rng);
    r.push_back({static_cast<int32_t>(std::lround(rad * std::cos(a))), 0,
                 static_cast<int32_t>(std::lround(rad * std::sin(a)))});
  }
  r.push_back(r.front());
  return r;
}

// Signed area, positive for the turning sense of the generated rings.
double RingArea(const std::vector<GROUNDPOINT>& r) {
  double a = 0;
  for (size_t i = 1; i < r.size(); ++i)
    a += static_cast<double>(r[i - 1].x) * r[i].z - static_cast<double>(r[i].x) * r[i - 1].z;
  return a / 2;
}

double TriArea(double ax, double az, double bx, double bz, double cx, double cz) {
  return std::fabs((bx - ax) * (cz - az) - (bz - az) * (cx - ax)) / 2;
}
// Twice the signed area in the x-z plane, positive for the turning sense of the generated rings.
double Turn(double ax, double az, double bx, double bz, double cx, double cz) {
  return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
}

double ZornArea(const std::vector<GROUNDPOINT>& r) {
  TRIANGLEIDX* t = nullptr;
  int count = 0;
  if (ZORN_triangulate(r.data(), static_cast<int>(r.size()), &t, &count) != 1) return -1;
  double a = 0;
  for (int i = 0; i < count; ++i) {
    const GROUNDPOINT &p = r[t[i].a], &q = r[t[i].b], &s = r[t[i].c];
    // A triangle turning against the ring makes the sum wrong.
    a += Turn(p.x, p.z, q.x, q.z, s.x, s.z) / 2;
  }
  std::free(t);
  return a;
}

double FloatArea(const std::vector<float>& f, int n) {
  int* res = nullptr;
  int count = 0;
  if (GRE_Triangulation3D(f.data(), n, &res, &count) != 0) return -1;
  double a = 0;
  for (int i = 0; i < count; i += 3)
    a += Turn(f[res[i] * 3], f[res[i] * 3 + 2], f[res[i + 1] * 3], f[res[i + 1] * 3 + 2],
              f[res[i + 2] * 3], f[res[i + 2] * 3 + 2]) /
         2;
  return a;
}

// GLU tessellation into independent triangles.
struct GluOut {
  std::vector<const GLdouble*> verts;
};
void GluBegin(GLenum, void*) {}
void GluEdge(GLboolean, void*) {}
void GluVertex(void* v, void* data) {
  static_cast<GluOut*>(data)->verts.push_back(static_cast<const GLdouble*>(v));
}
void GluEnd(void*) {}

double GluArea(GLUtesselator* tess, std::vector<GLdouble>& coords, int n) {
  GluOut out;
  gluTessBeginPolygon(tess, &out);
  gluTessBeginContour(tess);
  for (int i = 0; i < n; ++i) gluTessVertex(tess, &coords[i * 3], &coords[i * 3]);
  gluTessEndContour(tess);
  gluTessEndPolygon(tess);
  double a = 0;
  for (size_t i = 0; i + 2 < out.verts.size(); i += 3)
    a += TriArea(out.verts[i][0], out.verts[i][2], out.verts[i + 1][0], out.verts[i + 1][2],
                 out.verts[i + 2][0], out.verts[i + 2][2]);
  return a;
}

// The earcut peer: a Python process reading the rings from a file, then answering commands on
// its standard input, one a line: "check N" prints each ring of N corners' triangles (corner
// numbers, one ring a line), "time N" the thread CPU seconds of triangulating them all, "memory N"
// the KiB its resident peak rose over what was resident before while triangulating them all.
constexpr const char* kEarcutPeer = R"(
import sys, time
import numpy as np
import mapbox_earcut as earcut
def status_kib(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])
    return -1
rings = {}
with open(sys.argv[1]) as f:
    for line in f:
        v = np.array(line.split(), dtype=np.int32)
        rings.setdefault(len(v) // 2, []).append(v.reshape(-1, 2))
ends = {n: np.array([n], dtype=np.uint32) for n in rings}
# 3-corner rings, on which a call is nearly all the binding's own cost.
small = [np.array([[0, 0], [k + 10, 0], [0, 10]], dtype=np.int32) for k in range(200)]
small_end = np.array([3], dtype=np.uint32)
for command in sys.stdin:
    what, n = command.split()
    if what == "call":
        t0 = time.thread_time()
        for _ in range(int(n)):
            for r in small:
                earcut.triangulate_int32(r, small_end)
        print((time.thread_time() - t0) / (int(n) * len(small)))
        sys.stdout.flush()
        continue
    rs, end = rings[int(n)], ends[int(n)]
    if what == "check":
        for r in rs:
            print(" ".join(map(str, earcut.triangulate_int32(r, end))))
    elif what == "memory":
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
        before = status_kib("VmRSS:")
        for r in rs:
            earcut.triangulate_int32(r, end)
        print(status_kib("VmHWM:") - before)
    else:
        t0 = time.thread_time()
        for r in rs:
            earcut.triangulate_int32(r, end)
        print(time.thread_time() - t0)
    sys.stdout.flush()
)";

class EarcutPeer {
 public:
  // Starts the peer on the rings (each without its closing repeat of the first corner).
  bool Start(const std::string& dir, const std::vector<std::vector<GROUNDPOINT>>& rings) {
    const std::string script = dir + "/earcut_peer.py", data = dir + "/rings.txt";
    std::ofstream(script) << kEarcutPeer;
    std::ofstream out(data);
    for (const auto& r : rings) {
      for (size_t i = 0; i + 1 < r.size(); ++i) out << r[i].x << ' ' << r[i].z << ' ';
      out << '\n';
    }
    out.close();
    return m_peer.Start({"/usr/bin/python3", script, data});
  }
  // The triangles of each ring of n corners, or an empty list when the peer gave none.
  std::vector<std::vector<int>> Triangles(int n, int count) {
    std::vector<std::vector<int>> out;
    if (!m_peer.Send("check " + std::to_string(n))) return {};
    for (int k = 0; k < count; ++k) {
      std::string line;
      if (!m_peer.ReadLine(&line)) return {};
      std::istringstream in(line);
      out.emplace_back();
      for (int v; in >> v;) out.back().push_back(v);
    }
    return out;
  }
  // Seconds of one pass over the rings of n corners, or -1.
  double Time(int n) { return Ask("time", n); }
  // Seconds of one call on a 3-corner ring (the mean of 10 passes over 200 of them), or -1.
  double CallTime() { return Ask("call", 10); }
  // KiB its resident peak rose by in one pass over the rings of n corners, or -1.
  long MemoryKiB(int n) { return std::lround(Ask("memory", n)); }

 private:
  double Ask(const char* what, int n) {
    std::string line;
    return m_peer.Send(what + (" " + std::to_string(n))) && m_peer.ReadLine(&line)
               ? std::atof(line.c_str())
               : -1;
  }

  kq::bench::PeerProcess m_peer;
};

// The area the peer's triangles of ring r cover (each triangle's own), or -1 when one names a
// corner the ring does not have.
double EarcutArea(const std::vector<GROUNDPOINT>& r, const std::vector<int>& t) {
  double a = 0;
  const int n = static_cast<int>(r.size()) - 1;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    for (size_t k = i; k < i + 3; ++k)
      if (t[k] < 0 || t[k] >= n) return -1;
    a += TriArea(r[t[i]].x, r[t[i]].z, r[t[i + 1]].x, r[t[i + 1]].z, r[t[i + 2]].x, r[t[i + 2]].z);
  }
  return a;
}

int TriangulationBench() {
  GLUtesselator* tess = gluNewTess();
  if (tess == nullptr) {
    std::fprintf(stderr, "GLU tessellator unavailable\n");
    return 1;
  }
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(GluBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(GluEdge));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(GluVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(GluEnd));
  gluTessNormal(tess, 0, 1, 0);
  GRE_TriangulationInit();
  constexpr int kSizes[] = {16, 64, 256, 500};
  std::mt19937 rng(69);
  std::vector<std::vector<GROUNDPOINT>> all;
  for (const int n : kSizes)
    for (int k = 0; k < kRings; ++k) all.push_back(Ring(rng, n));
  kq::testing::TempDir dir;
  EarcutPeer earcut;
  if (!earcut.Start(dir.path(), all)) {
    std::fprintf(stderr, "the earcut peer did not start\n");
    return 1;
  }
  std::printf("%-7s %11s %9s %7s %10s\n", "corners", "integer us", "float us", "GLU us",
              "earcut us");
  std::vector<std::string> ratios, memory;
  std::vector<double> calls;
  for (size_t size = 0; size < std::size(kSizes); ++size) {
    const int n = kSizes[size];
    std::vector<std::vector<GROUNDPOINT>> rings(all.begin() + size * kRings,
                                                all.begin() + (size + 1) * kRings);
    std::vector<std::vector<float>> floats;
    std::vector<std::vector<GLdouble>> doubles;
    for (int k = 0; k < kRings; ++k) {
      std::vector<float> f;
      std::vector<GLdouble> d;
      for (int i = 0; i < n; ++i) {
        f.insert(f.end(),
                 {static_cast<float>(rings[k][i].x), 0.0f, static_cast<float>(rings[k][i].z)});
        d.insert(d.end(),
                 {static_cast<double>(rings[k][i].x), 0.0, static_cast<double>(rings[k][i].z)});
      }
      floats.push_back(std::move(f));
      doubles.push_back(std::move(d));
    }
    // Same results first: every triangulator covers each ring's whole area, ours with triangles
    // that all turn the ring's way.
    const std::vector<std::vector<int>> peerTriangles = earcut.Triangles(n, kRings);
    if (peerTriangles.size() != static_cast<size_t>(kRings)) {
      std::fprintf(stderr, "the earcut peer gave no triangles for %d corners\n", n);
      return 1;
    }
    for (int k = 0; k < kRings; ++k) {
      const double want = RingArea(rings[k]);
      const char* skew = std::getenv("KQ_BENCH_SKEW");
      const double z = ZornArea(rings[k]) *
                       (skew != nullptr && std::strcmp(skew, "1") == 0 ? 1.5 : 1),
                   f = FloatArea(floats[k], n), g = GluArea(tess, doubles[k], n),
                   e = EarcutArea(rings[k], peerTriangles[k]);
      for (const double got : {z, f, g, e}) {
        if (want <= 0 || std::fabs(got - want) > want * 1e-6 + 1) {
          std::fprintf(stderr,
                       "ring %d of %d corners: areas %.1f %.1f %.1f %.1f (integer, float, GLU, "
                       "earcut), want %.1f\n",
                       k, n, z, f, g, e, want);
          return 1;
        }
      }
    }
    // One pass of each triangulator over the rings: the sum of the areas.
    auto integer = [&] {
      double sum = 0;
      for (int k = 0; k < kRings; ++k) sum += ZornArea(rings[k]);
      return sum;
    };
    auto flat = [&] {
      double sum = 0;
      for (int k = 0; k < kRings; ++k) sum += FloatArea(floats[k], n);
      return sum;
    };
    auto glu = [&] {
      double sum = 0;
      for (int k = 0; k < kRings; ++k) sum += GluArea(tess, doubles[k], n);
      return sum;
    };
    std::vector<double> tz, tf, tg, te;
    for (int round = 0; round < kRounds; ++round) {
      double sink = 0;
      const double t0 = CpuSeconds();
      sink += integer();
      const double t1 = CpuSeconds();
      sink += flat();
      const double t2 = CpuSeconds();
      sink += glu();
      const double t3 = CpuSeconds();
      const double e = earcut.Time(n), call = earcut.CallTime();
      if (e <= 0 || call <= 0) {
        std::fprintf(stderr, "the earcut peer gave no time for %d corners\n", n);
        return 1;
      }
      if (sink < 0) std::printf("?");
      tz.push_back((t1 - t0) / kRings * 1e6);
      tf.push_back((t2 - t1) / kRings * 1e6);
      tg.push_back((t3 - t2) / kRings * 1e6);
      // The binding's own cost of each call is not earcut's work: taken out.
      te.push_back((e / kRings - call) * 1e6);
      calls.push_back(call * 1e6);
    }
    std::printf("%-7d %11.1f %9.1f %7.1f %10.1f\n", n, Median(tz), Median(tf), Median(tg),
                Median(te));
    auto line = [&](const char* who, const std::vector<double>& ours, const char* peer,
                    const std::vector<double>& theirs) {
      std::vector<double> r;
      for (size_t i = 0; i < ours.size(); ++i) r.push_back(ours[i] / theirs[i]);
      char text[160];
      std::snprintf(text, sizeof text,
                    "%3d corners, %s/%s: ratio median %.2f (%.2f..%.2f) over %d interleaved rounds",
                    n, who, peer, Median(r), *std::min_element(r.begin(), r.end()),
                    *std::max_element(r.begin(), r.end()), kRounds);
      ratios.emplace_back(text);
    };
    line("integer", tz, "GLU", tg);
    line("float", tf, "GLU", tg);
    line("integer", tz, "earcut", te);
    line("float", tf, "earcut", te);
    // earcut's pass in a fresh peer, as ours runs in a fresh child.
    EarcutPeer fresh;
    const long earcutKiB = fresh.Start(dir.path(), all) ? fresh.MemoryKiB(n) : -1;
    char text[320];
    std::snprintf(text, sizeof text,
                  "memory: %3d corners, one pass over the %d rings, resident peak over what was "
                  "resident before: integer %ld KiB, float %ld KiB, GLU %ld KiB (child process), "
                  "earcut %ld KiB (a fresh Python peer's own VmHWM over its VmRSS before)",
                  n, kRings, kq::bench::ChildKiB([] {}, [&] { integer(); }),
                  kq::bench::ChildKiB([] {}, [&] { flat(); }),
                  kq::bench::ChildKiB([] {}, [&] { glu(); }), earcutKiB);
    memory.emplace_back(text);
  }
  std::printf(
      "earcut's times are without the Python binding's cost of one call, measured as the thread "
      "CPU time of a call on a 3-corner ring in every round: median %.2f us (%.2f..%.2f), taken "
      "out of each of its calls\n",
      Median(calls), *std::min_element(calls.begin(), calls.end()),
      *std::max_element(calls.begin(), calls.end()));
  for (const std::string& r : ratios) std::printf("%s\n", r.c_str());
  for (const std::string& r : memory) std::printf("%s\n", r.c_str());
  GRE_TriangulationDeinit();
  gluDeleteTess(tess);
  return 0;
}

// One frame as the map demo draws it: 480 x 800, sky, ground, 300 areas and buildings, 200
// ribbons, a path and three arrows.
int FrameBench() {
  kq::testing::GlesContext gl(480, 800);
  if (!gl.ok()) {
    std::fprintf(stderr, "no GLES context: %s\n", gl.error().c_str());
    return 1;
  }
  if (GRE_InitGLES(0, 480, 800, 0) != 1) return 1;
  MatrixInfo m{};
  m.rcViewport[2] = 480;
  m.rcViewport[3] = 800;
  m.lUnitY10 = 100;
  m.dEyeY = -300;
  m.dEyeZ = -100;
  m.dViewAngle = 10;
  const double corners[4][3] = {{-6000, 0, 4000}, {6000, 0, 4000}, {-400, 0, 0}, {400, 0, 0}};
  std::memcpy(m.dGround, corners, sizeof corners);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pos(-1500, 1500), depth(0, 3000);
  std::vector<std::vector<GROUNDPOINT>> outlines;
  std::vector<BlockAreaObj> blocks;
  static const uint16_t tris[2][4] = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  for (int i = 0; i < 300; ++i) {
    const int x = pos(rng), z = depth(rng);
    outlines.push_back({{x, 0, z}, {x + 40, 0, z}, {x + 40, 0, z + 30}, {x, 0, z + 30}, {x, 0, z}});
  }
  for (auto& o : outlines) {
    BlockAreaObj b{};
    b.cType = 25;
    b.lFloors = 1 + static_cast<int>(blocks.size() % 12);
    b.lPtNum = 5;
    b.lTriNum = 2;
    b.pPoints = o.data();
    b.pTri = const_cast<uint16_t(*)[4]>(tris);
    blocks.push_back(b);
  }
  std::vector<std::vector<GROUNDPOINTF>> ribbons;
  for (int i = 0; i < 200; ++i) {
    const double x = pos(rng), z = depth(rng);
    ribbons.push_back({{x, 0, z}, {x + 120, 0, z + 40}, {x + 200, 0, z + 160}});
  }
  const GRECOLOR clear{0, 0, 0, 255}, sky{240, 200, 150, 255}, ground{200, 220, 210, 255};
  BUILDSTYLE style{};
  style.lAlpha = 210;
  style.stWallColor = {180, 180, 200, 255};
  style.stRoofColor = {150, 150, 170, 255};
  style.stEdgeColor = {90, 90, 90, 255};
  std::vector<double> times;
  auto frame = [&](std::vector<std::vector<GROUNDPOINTF>>& path) {
    GRE_BeginRend3DES(&m, &clear);
    GRE_DrawSkyES(&sky, -1, &m);
    GRE_DrawGroundES(&ground, -1, &m);
    for (size_t i = 0; i < blocks.size(); i += 2) GRE_DrawAreaES(&blocks[i], &ground, -1, 100);
    for (size_t i = 1; i < blocks.size(); i += 2) GRE_DrawBuildingES(&blocks[i], &style, 100);
    for (auto& r : path) GRE_PolyLineRE3D(r.data(), 3, 8, 0xFFFFFF, 1);
    std::vector<WorldLineObj> lines;
    for (auto& r : path) lines.push_back({1, 0, 3, r.data()});
    PATHOBJECT p{};
    p.l3DLineNum = 20;
    p.p3DLine = lines.data();
    GRE_PolyPathRE3D2(&p, 10, 0xFF187DDE, 0xFFB3E5FE, 0);
    GuideArrow arrows[3] = {};
    for (int a = 0; a < 3; ++a) {
      arrows[a].lShaftNum = 1;
      arrows[a].pShaft = &lines[30 + a];
    }
    const GRECOLOR c1{0, 100, 186, 255}, c2{0, 27, 27, 255};
    GRE_Arrow2(arrows, 3, 30, 30, 1, &c1, &c2);
    GRE_EndRend3DES();
    glFinish();
  };
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::vector<GROUNDPOINTF>> path = ribbons;
    auto t0 = std::chrono::steady_clock::now();
    frame(path);
    times.push_back(Seconds(std::chrono::steady_clock::now() - t0) * 1e3);
  }
  // A child process has none of the threads Mesa may draw in: it draws there only when it draws in
  // the calling thread (LP_NUM_THREADS=0, as the benchmark runs are made).
  const char* threads = std::getenv("LP_NUM_THREADS");
  const bool childDraws = threads != nullptr && std::strcmp(threads, "0") == 0;
  std::vector<std::vector<GROUNDPOINTF>> path;
  const long frameKiB =
      childDraws ? kq::bench::ChildKiB([&] { path = ribbons; }, [&] { frame(path); }) : -1;
  std::sort(times.begin(), times.end());
  std::printf(
      "3D frame (480 x 800, 300 blocks, 200 ribbons, path, arrows): median %.2f ms, "
      "spread %.2f ms\n",
      Median(times), (times.back() - times.front()) / 2);

  // One building record of 400 points whose height says 32,767 floors, untextured (a line per
  // floor and edge), drawn as the tallest the renderer draws.
  std::vector<GROUNDPOINT> round;
  for (int i = 0; i < 399; ++i) {
    const double a = 2 * M_PI * i / 399;
    round.push_back({static_cast<int32_t>(std::lround(400 * std::cos(a))), 0,
                     static_cast<int32_t>(std::lround(400 * std::sin(a)) + 1500)});
  }
  round.push_back(round.front());
  std::vector<std::array<uint16_t, 4>> fan;
  for (uint16_t i = 1; i + 1 < 399; ++i) fan.push_back({0, i, static_cast<uint16_t>(i + 1), 0});
  BlockAreaObj tall{};
  tall.cType = 25;
  tall.lFloors = 32767;
  tall.lPtNum = static_cast<int32_t>(round.size());
  tall.lTriNum = static_cast<uint32_t>(fan.size());
  tall.pPoints = round.data();
  tall.pTri = reinterpret_cast<uint16_t(*)[4]>(fan.data());
  style.lTextured = 0;
  times.clear();
  for (int r = 0; r < kRounds; ++r) {
    GRE_BeginRend3DES(&m, &clear);
    auto t0 = std::chrono::steady_clock::now();
    GRE_DrawBuildingES(&tall, &style, 100);
    glFinish();
    times.push_back(Seconds(std::chrono::steady_clock::now() - t0) * 1e3);
  }
  std::sort(times.begin(), times.end());
  std::printf("one building of 400 points and 32,767 floors: median %.2f ms, spread %.2f ms\n",
              Median(times), (times.back() - times.front()) / 2);
  if (childDraws) {
    const long tallKiB = kq::bench::ChildKiB([&] { GRE_BeginRend3DES(&m, &clear); },
                                             [&] {
                                               GRE_DrawBuildingES(&tall, &style, 100);
                                               glFinish();
                                             });
    std::printf(
        "memory: resident peak over what was resident before (child process): one 3D frame %ld "
        "KiB, one building of 32,767 floors %ld KiB (no outside peer)\n",
        frameKiB, tallKiB);
  } else {
    std::printf(
        "memory of the frames: not measured (a child process would have none of the threads Mesa "
        "draws in unless LP_NUM_THREADS=0)\n");
  }
  GRE_ClearGLES();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--quick") == 0) kRounds = 2;
  std::printf(
      "timed: the 3D renderer's ear clipping (integer and float) of 200 generated, mildly concave "
      "block outlines of 16, 64, 256 and 500 corners (thread CPU time); one 480 x 800 frame as the "
      "map demo draws it\n"
      "peer: the GLU tessellator (triangles only), and earcut (python3-mapbox-earcut: "
      "triangulate_int32 called from a Python process of its own on the rings already in numpy "
      "arrays, its loop timed with its thread CPU time, less the binding's cost of one call timed "
      "on 3-corner rings), on the same rings, each covering every "
      "ring's area first\n"
      "machine: independent of the vector units for the ratios against GLU: ours and GLU (no "
      "run-time choice) are scalar code in this thread; against earcut it depends on the installed "
      "Python and mapbox-earcut build, a process of its own timing its own thread; "
      "LP_NATIVE_VECTOR_WIDTH=128 (the frame's llvmpipe) and glibc cut to SSE2 or without AVX-512 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) moved no ratio outside two unswitched runs' spreads; "
      "thread CPU time; the frame's time is wall time on llvmpipe, which a GPU driver would "
      "replace\n");
  if (TriangulationBench() != 0) return 1;
  return FrameBench();
}
