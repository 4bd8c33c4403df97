// GL texture objects over an owned texture surface, and the shader factory.
#include <new>

#include "CRenderSurface_OGLES.h"
#include "CTexture.h"
#include "GL_Android.h"

ICTextureObject* ICTextureObject::CreateInstance(ICGraphics::Abstraction layer,
                                                 ICRenderSurface::Targetability) {
  // Callers must expect null for the software layer. Otherwise the new object belongs to the
  // caller.
  if (layer == ICGraphics::Software) return nullptr;
  return new CTextureObject_OGLES();
}

ICShader* ICShader::CreateInstance(ICGraphics::Abstraction) { return nullptr; }

CTextureObject_OGLES::CTextureObject_OGLES() : ICTextureObject(kClassId) {
  // The surface lives as long as this object and is deleted with it.
  m_surface = new CRenderSurface_OGLES_Texture();
}

CTextureObject_OGLES::~CTextureObject_OGLES() { delete m_surface; }

// Makes this object's texture current. The parameter and image methods below act on whatever is
// bound to GL_TEXTURE_2D, so Bind has to come before them.
void CTextureObject_OGLES::Bind(uint32_t) {
  if (m_surface == nullptr) return;
  // A name of an earlier GL context went with it: the object takes a new
  // one, whose image its owner defines again.
  if (m_surface->m_textureGeneration != GLContextGeneration_Android())
    m_surface->DestroyTextureObjects();
  // Each object gets a texture of its own on first use rather than
  // sharing GL's default texture 0.
  if (m_surface->m_textureCount == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    m_surface->m_textureNames = name;
    // If GL hands out no name the count stays 0, and the next Bind tries again.
    m_surface->m_textureCount = name != 0 ? 1 : 0;
    m_surface->m_textureGeneration = GLContextGeneration_Android();
  }
  glBindTexture(GL_TEXTURE_2D, m_surface->TextureName(0));
}

// Lends the surface; ownership stays here, so the caller must not delete it.
void CTextureObject_OGLES::Lock(ICRenderSurface** out) {
  if (out != nullptr) *out = m_surface;
}

void CTextureObject_OGLES::SetParams(const Param* params) {
  // The list ends at the first entry with id 0; a null list sets nothing.
  for (const Param* p = params; p != nullptr && p->id != 0; ++p) SetParam(p->id, p->value);
}

void CTextureObject_OGLES::SetParamImage2d(uint32_t name, uint32_t value) {
  glTexParameterx(GL_TEXTURE_2D, name, static_cast<GLfixed>(value));
  // GL numbers the two filters and two wrap modes consecutively from 0x2800, so GL_TEXTURE_WRAP_S,
  // 0x2802, is remembered in slot 2.
  const uint32_t slot =
      name >= GL_TEXTURE_MAG_FILTER && name <= GL_TEXTURE_WRAP_T ? name - GL_TEXTURE_MAG_FILTER : 0;
  m_paramValues[slot] = value;
}

void CTextureObject_OGLES::SetParamsImage2d(uint32_t count, const uint32_t* names,
                                            const uint32_t* values) {
  for (uint32_t i = 0; i < count; ++i) SetParamImage2d(names[i], values[i]);
}

void CTextureObject_OGLES::DefineImage2d(const CTexture& texture, uint8_t& flag) {
  flag = 0;
  const CTexture::Description* d = texture.m_description;
  if (d == nullptr) return;
  // Just the address is kept, so it is valid only while the caller's texture lives.
  m_definedImage = &texture;
  if (d->bitsPerPixel == 24 || d->bitsPerPixel == 32) {
    // ToBGR works in place; swapping a copy brings red into byte 0 for GL and leaves the caller's
    // pixels unchanged. Other depths are uploaded directly.
    CTexture copy(texture);
    if (copy.m_description == nullptr || copy.m_pixels == nullptr) return;
    copy.ToBGR();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(copy.m_description->internalFormat),
                 static_cast<GLsizei>(copy.m_description->width),
                 static_cast<GLsizei>(copy.m_description->height), 0, copy.m_description->format,
                 copy.m_description->type, copy.m_pixels);
    return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(d->internalFormat),
               static_cast<GLsizei>(d->width), static_cast<GLsizei>(d->height), 0, d->format,
               d->type, texture.m_pixels);
}
