// Host side of the M3G kit: CSwerve owns the kit's system object and loads
// scenes from files or from the resource pack; CSwerveGraphics3D owns the
// kit's Graphics3D and binds it to an engine render surface (or a kit image)
// for one frame of 3D drawing.
#ifndef VAYLO_CSWERVE_H
#define VAYLO_CSWERVE_H

#include <stdint.h>
#include <wchar.h>

#include "CRectangle.h"
#include "CSingleton.h"
#include "m3g/kit.h"

class ICRenderSurface;

// A render surface made for a kit image that is drawn into, under a resource
// handle of its own (bit 30 set, never a pack index).
struct CSwerveMutableSurface {
  uint32_t handle;
  const m3g::swvImage* image;  // the image it was made for (not owned)
  ICRenderSurface* surface;    // owned by the resource under handle
};

class CSwerveGraphics3D {
 public:
  static constexpr uint32_t kMutableHandleBit = 0x40000000;

  CSwerveGraphics3D();
  virtual ~CSwerveGraphics3D();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  int Init();
  void Free();

  // Binds the surface as the kit's back buffer with the viewport (the whole
  // surface when null); the device's target before is restored by ReleaseTarget.
  void BindTarget(ICRenderSurface* surface, const CRectangle* viewport, uint8_t depth, int hints);
  void BindTarget(m3g::IImage2D* image, uint8_t depth, int hints);
  void ReleaseTarget();
  // The first surface at least as large as the image, else a new one.
  ICRenderSurface* GetMutableSurface(const m3g::swvImage* image);
  int hashCode();

  m3g::IGraphics3D* m_kitGraphics = nullptr;
  ICRenderSurface* m_boundSurface = nullptr;
  ICRenderSurface* m_previousTarget = nullptr;
  m3g::IImage2D* m_boundImage = nullptr;
  CRectangle m_viewport;
  // Records in insertion order (native pointers: a growable array, not a
  // vector of 32-bit slots).
  CSwerveMutableSurface* m_surfaces = nullptr;
  int32_t m_surfaceCount = 0;
  int32_t m_surfaceCapacity = 0;
  uint32_t m_nextHandle = 0;
};

class CSwerve : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x36412505;
  // Longest scene file name converted for the kit, in wide characters.
  static constexpr uint32_t kMaxFileNameChars = 1024;

  CSwerve();
  ~CSwerve() override;
  static CSwerve* GetInstance();

  int Init();
  void Free();

  m3g::IObject3D* LoadM3GResource(uint32_t resourceId);
  m3g::IObject3D* LoadM3GFile(const wchar_t* name);
  m3g::IObject3D* LoadM3GRoot(m3g::ILoader* loader, int length, const uint8_t* bytes);
  static int GenerateUserID(const char* name);
  CRectangle InitBackBufferWithCamera(m3g::ICamera* camera, uint8_t fill);
  void SetMode1() {}
  void SetMode2() {}

  m3g::ISwerve* m_system = nullptr;
  CSwerveGraphics3D* m_graphics = nullptr;

 private:
  m3g::IObject3D* FirstRoot(m3g::ILoader* loader);
};

// The kit's allocator pair.
void* SwerveAllocate(uint32_t size);
void SwerveFree(void* block);

// Scene files open one path component at a time, as on kernels without openat2.
void SwerveFilesWalkComponentsForTesting(bool walk);

#endif  // VAYLO_CSWERVE_H
