// Drawing of worlds on OpenGL ES 1.x: the background colour and image, then
// the enabled meshes and sprites below the world by layer, each with its
// appearance's compositing (and a mesh's texture) and with its alpha factor
// times its parents'. The GL state the kit changes is put back afterwards, so
// that the host's 2D layer finds what it left.
#include <math.h>
#include <string.h>

#include "kit_objects.h"
#include "m3g/host_hooks.h"
#include "m3g/scene_format.h"

namespace m3g::kit {

namespace {

// Turns a scene tree into OpenGL ES calls. Graphics3D::renderWorld picks the target, saves the GL
// state, flattens the tree into a DrawList through Collect, sorts it by layer, and then lets each
// item's Appearance set blending and tests before the mesh or sprite draws itself. Matrices from
// the scene are row-major, while the projection is already column-major and goes to GL as it is.
// Textures and vertex buffers are made on first use and remembered with the GL context generation,
// so that a changed generation makes them be built again. Drawing assumes that the GL context is
// current and that the matrix mode is model-view between items.
GLenum GlFormat(int32_t format) {
  switch (format) {
    case kFormatAlpha:
      return GL_ALPHA;
    case kFormatLuminance:
      return GL_LUMINANCE;
    case kFormatLuminanceAlpha:
      return GL_LUMINANCE_ALPHA;
    case kFormatRGB:
      return GL_RGB;
    case kFormatRGBA:
      return GL_RGBA;
    default:
      return 0;
  }
}

// Doubles from 1 until n is reached: 100 gives 128, 64 stays 64, and zero or a negative n gives 1.
// The second condition stops at 1 << 30, before a further shift would overflow the signed value.
int32_t RoundUpToPowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

// GL takes matrices column-major.
void LoadRowMajor(const float m[16]) {
  // Element (r, c) moves from r * 4 + c to c * 4 + r, so the translation at 3, 7 and 11 lands at
  // 12, 13 and 14. The result replaces the top of whichever matrix stack is current, so the caller
  // must have chosen the mode.
  float column[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) column[c * 4 + r] = m[r * 4 + c];
  glLoadMatrixf(column);
}

// The filter and wrap values belong to the bound texture object, so the texture must be bound
// first. They are set for each use because the same image may serve a mesh, a sprite and the
// background with different modes.
void SetTextureModes(GLint filter, GLint wrapS, GLint wrapT, GLint function) {
  // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete, so a plain filter has to be set here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, function);
}

// Four corners as a fan from client memory: positions (3 each), texture
// coordinates (2 each), one colour for all.
void DrawTexturedFan(const float positions[12], const float texCoords[8]) {
  // With a buffer bound, GL would read the two pointers below as offsets into it instead of as
  // addresses in client memory.
  glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  // The colour array must be off for the caller's glColor4f to apply to all four corners.
  glDisableClientState(GL_COLOR_ARRAY);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

// ---- Textures ----

bool Image2D::BindTexture() {
  // Binds the image as a texture and uploads its pixels only when the texture is new or marked
  // stale. Sides are padded to powers of two, and m_textureSide keeps the padded size. Returns
  // false, with nothing uploaded, for missing pixels, an unknown format, sides out of range, or a
  // padded size above GL's limit.
  const swvImage& r = m_record;
  const GLenum format = GlFormat(r.format);
  if (r.pixels == nullptr || format == 0 || r.width <= 0 || r.height <= 0 ||
      r.width > static_cast<int32_t>(scene::kMaxImageSide) ||
      r.height > static_cast<int32_t>(scene::kMaxImageSide))
    return false;
  const int32_t tw = RoundUpToPowerOfTwo(r.width), th = RoundUpToPowerOfTwo(r.height);
  const int32_t most = swvGetGLMaxTextureSize();
  if (tw > most || th > most) return false;
  const uint32_t generation = swvGLContextGeneration();
  // The old name is dropped without being deleted: in the new context the same number could belong
  // to somebody else's texture.
  if (m_texture != 0 && m_textureGeneration != generation) m_texture = 0;  // went with its context
  if (m_texture == 0) {
    glGenTextures(1, &m_texture);
    if (m_texture == 0) return false;
    m_textureGeneration = generation;
    m_textureStale = true;
  }
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // From here on the pixels are uploaded; an unchanged image needs only the bind above.
  if (!m_textureStale) return true;
  const int32_t bpp = BytesPerPixel(r.format);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // Rows are packed without padding. An RGB image 5 pixels wide has 15 bytes a row, and with an
  // alignment of 4 GL would step 16 bytes and skew the picture. The previous alignment is put back
  // after the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (tw == r.width && th == r.height) {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), tw, th, 0, format, GL_UNSIGNED_BYTE,
                 r.pixels);
  } else {
    // Allocates the padded texture without contents, then copies the image into its first corner.
    // A 100 by 60 image gets a 128 by 64 texture: row 60 repeats row 59, and column 100 repeats
    // column 99.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), tw, th, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.width, r.height, format, GL_UNSIGNED_BYTE, r.pixels);
    // The last row and column once more beyond the image, so that filtering
    // at its edge never reaches the undefined rest of the texture.
    const uint8_t* lastRow = r.pixels + static_cast<size_t>(r.height - 1) * r.width * bpp;
    if (th > r.height)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r.height, r.width, 1, format, GL_UNSIGNED_BYTE, lastRow);
    if (tw > r.width) {
      // Room for one pixel of up to 4 bytes from each image row, plus one for the corner. The
      // check of the sides against kMaxImageSide at the top keeps the rows within this array.
      uint8_t column[(scene::kMaxImageSide + 1) * 4];
      int32_t rows = 0;
      for (int32_t y = 0; y < r.height; ++y, ++rows)
        memcpy(column + rows * bpp,
               r.pixels + (static_cast<size_t>(y) * r.width + r.width - 1) * bpp,
               static_cast<size_t>(bpp));
      if (th > r.height) {
        // The corner pixel beyond both edges, a copy of the image's last pixel. For the 100 by 60
        // image the column is then 61 rows high.
        memcpy(column + rows * bpp, column + (rows - 1) * bpp, static_cast<size_t>(bpp));
        ++rows;
      }
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.width, 0, 1, rows, format, GL_UNSIGNED_BYTE, column);
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  m_textureSide[0] = tw;
  m_textureSide[1] = th;
  m_textureStale = false;
  return true;
}

bool Texture2D::Bind() {
  // A mesh's texture coordinates are used as they are, with 1.0 meaning the whole texture. An
  // image padded by BindTexture would show its padding and repeat wrongly, so images whose sides
  // are not powers of two are refused, and the mesh is then drawn untextured.
  auto* image = static_cast<Image2D*>(m_image);
  if (image == nullptr || !IsPowerOfTwo(image->getWidth()) || !IsPowerOfTwo(image->getHeight()) ||
      !image->BindTexture())
    return false;
  // Modulate also stands for function values not listed below.
  GLint function = GL_MODULATE;
  switch (m_function) {
    case kFuncAdd:
      function = GL_ADD;
      break;
    case kFuncBlend:
      function = GL_BLEND;
      break;
    case kFuncDecal:
      function = GL_DECAL;
      break;
    case kFuncReplace:
      function = GL_REPLACE;
      break;
    default:
      break;
  }
  SetTextureModes(m_filter == kFilterLinear ? GL_LINEAR : GL_NEAREST,
                  m_wrap[0] == kWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT,
                  m_wrap[1] == kWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT, function);
  // The constant colour matters to GL_BLEND alone, which mixes towards it by the texture's colour.
  // It is unpacked from 0xRRGGBB, so 0xFF8000 gives about 1.0, 0.5 and 0.
  if (m_function == kFuncBlend) {
    const GLfloat color[4] = {static_cast<float>((m_blendColor >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((m_blendColor >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(m_blendColor & 0xFF) / 255.0f, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
  }
  return true;
}

// ---- Compositing ----

void Appearance::Apply(bool depthBuffer) const {
  // Sets each of blending, alpha test and depth test either on or off, so nothing carries over
  // from the item drawn before.
  switch (m_blending) {
    case kBlendAlpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case kBlendAlphaAdd:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    // The result is source times destination. Source alpha takes no part in either modulate mode,
    // so a node's alpha factor does not fade it here.
    case kBlendModulate:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case kBlendModulateX2:
      glEnable(GL_BLEND);
      // Source times destination is added to destination times source, which doubles the product:
      // 0.5 over 0.5 gives 0.5 where plain modulate gives 0.25.
      glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
      break;
    default:
      glDisable(GL_BLEND);
      break;
  }
  // Fragments with alpha at or above the threshold pass. At zero everything would pass, so the
  // test is switched off instead.
  if (m_threshold > 0) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, m_threshold);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  // GL writes depth only while testing it: a write without a test tests
  // against "always".
  if (depthBuffer && (m_depthTest || m_depthWrite)) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(m_depthTest ? GL_LEQUAL : GL_ALWAYS);
    glDepthMask(m_depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

// ---- Meshes ----

bool Mesh::Fill(int32_t alpha16) {
  // Writes the tinted colours to m_drawColors, then has the host's filler pack positions, colours
  // and texture coordinates into m_vertexBytes and describe the layout in m_format. Both arrays
  // must already be allocated by Draw. The alpha and tint are recorded only on success, so that
  // Draw can tell when the bytes are out of date.
  const uint32_t tint[3] = {(m_tint >> 16) & 0xFF, (m_tint >> 8) & 0xFF, m_tint & 0xFF};
  for (int32_t i = 0; i < m_vertexCount; ++i) {
    // Adding 127 before dividing by 255 rounds to the nearest value: 200 under a tint of 128 is
    // 25600, plus 127 over 255, which gives 100. A tint of 255 leaves the colour unchanged.
    for (int c = 0; c < 3; ++c)
      m_drawColors[i * 4 + c] = static_cast<uint8_t>((m_colors[i * 4 + c] * tint[c] + 127) / 255);
    // Vertex alpha is copied untouched, because the node's factor travels separately in
    // data.alphaFactor.
    m_drawColors[i * 4 + 3] = m_colors[i * 4 + 3];
  }
  swvVertexData data = {};
  data.count = m_vertexCount;
  data.positionCode = 4;  // 16-bit components
  data.positions = m_positions;
  data.colorCode = 4;  // RGBA
  data.colors = m_drawColors;
  data.alphaFactor = alpha16;
  data.texCoordType[0] = 5;  // two floats
  data.texCoords[0] = m_texCoords;
  swvPopulateVBOFn fill = swvGetGLPopulateVBO();
  const int32_t size = fill != nullptr ? fill(&data, m_vertexBytes, &m_format) : 0;
  // The storage and the GL buffer were sized by the measuring call in Draw, so a fill that reports
  // another size is rejected, as is a layout that lacks a component the mesh supplies.
  if (size <= 0 || size != m_vertexBytesSize || m_format.position.offset < 0 ||
      m_format.color.offset < 0 || (m_texCoords != nullptr && m_format.texCoord[0].offset < 0))
    return false;
  m_filledAlpha = alpha16;
  m_filledTint = m_tint;
  return true;
}

bool Mesh::UploadBuffers() {
  // The indices never change: uploaded once beside the vertices.
  GLuint buffers[2] = {0, 0};
  // Makes both buffers in the current context and fills them from memory, so Fill must have run
  // before. The vertex buffer is bound last and stays bound, as Draw needs for its pointers.
  glGenBuffersSUPERSCAPE(2, buffers);
  m_buffer = buffers[0];
  m_indexBuffer = buffers[1];
  m_bufferGeneration = swvGLContextGeneration();
  if (m_buffer == 0 || m_indexBuffer == 0) return false;
  glBindBufferSUPERSCAPE(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  glBufferDataSUPERSCAPE(GL_ELEMENT_ARRAY_BUFFER, m_triangleCount * 3 * sizeof(uint16_t), m_indices,
                         GL_STATIC_DRAW);
  glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, m_buffer);
  // Dynamic, because a change of alpha or tint rewrites the contents in place.
  glBufferDataSUPERSCAPE(GL_ARRAY_BUFFER, m_vertexBytesSize, m_vertexBytes, GL_DYNAMIC_DRAW);
  return true;
}

void Mesh::Draw(float alpha) {
  // Brings the buffers up to date in one of three ways (first use, new context, or alpha or tint
  // changed) and then draws. The model-view matrix and the compositing must be set beforehand.
  // After a failure that sets m_bufferFailed, later calls return here at once.
  if (m_vertexCount == 0 || m_bufferFailed) return;
  // The factor becomes 16.16 fixed point, rounded and held between 0 and 0x10000: 0.5 gives 32768.
  // Comparing this integer with m_filledAlpha also avoids refills for changes too small to show in
  // it.
  const int32_t alpha16 =
      alpha > 0 ? (alpha < 1 ? static_cast<int32_t>(alpha * 65536.0f + 0.5f) : 0x10000) : 0;
  if (m_buffer == 0) {
    // The layout and size the host's filler chooses, then storage kept for
    // every later fill.
    swvVertexData data = {};
    data.count = m_vertexCount;
    data.positionCode = 4;
    data.positions = m_positions;
    data.colorCode = 4;
    data.colors = m_colors;
    data.texCoordType[0] = 5;
    data.texCoords[0] = m_texCoords;
    swvPopulateVBOFn fill = swvGetGLPopulateVBO();
    // Called with no destination, the filler only reports the size and layout; Fill makes the
    // second call, which writes the bytes.
    m_vertexBytesSize = fill != nullptr ? fill(&data, nullptr, &m_format) : 0;
    m_vertexBytes = m_vertexBytesSize > 0
                        ? static_cast<uint8_t*>(Allocate(static_cast<uint32_t>(m_vertexBytesSize)))
                        : nullptr;
    m_drawColors = static_cast<uint8_t*>(Allocate(static_cast<uint32_t>(m_vertexCount) * 4));
    if (m_vertexBytes == nullptr || m_drawColors == nullptr || !Fill(alpha16)) {
      m_bufferFailed = true;
      return;
    }
    if (!UploadBuffers()) {
      m_bufferFailed = true;
      return;
    }
  } else if (m_bufferGeneration != swvGLContextGeneration()) {
    // The buffers went with their context: made again from the kept bytes.
    m_buffer = m_indexBuffer = 0;
    if (alpha16 != m_filledAlpha || m_tint != m_filledTint) Fill(alpha16);
    if (!UploadBuffers()) {
      m_bufferFailed = true;
      return;
    }
  } else {
    glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, m_buffer);
    if (alpha16 != m_filledAlpha || m_tint != m_filledTint) {
      // A failed refill skips this draw only. The recorded alpha and tint stay as they were, so
      // the next draw tries again.
      if (!Fill(alpha16)) return;
      glBufferSubDataSUPERSCAPE(GL_ARRAY_BUFFER, 0, m_vertexBytesSize, m_vertexBytes);
    }
  }
  Texture2D* texture = m_appearance != nullptr ? m_appearance->Texture() : nullptr;
  // Coordinates are needed as well as a texture. Bind comes last in the condition, so an image is
  // not uploaded for a mesh that cannot use it.
  const bool textured = texture != nullptr && m_texCoords != nullptr && texture->Bind();
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The pointers here and below are byte offsets into the vertex buffer, which each branch above
    // has left bound. GL notes the buffer at the time of each pointer call.
    glTexCoordPointer(
        2, m_format.texCoord[0].glType, m_format.texCoord[0].stride,
        reinterpret_cast<const void*>(static_cast<intptr_t>(m_format.texCoord[0].offset)));
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, m_format.position.glType, m_format.position.stride,
                  reinterpret_cast<const void*>(static_cast<intptr_t>(m_format.position.offset)));
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, m_format.color.glType, m_format.color.stride,
                 reinterpret_cast<const void*>(static_cast<intptr_t>(m_format.color.offset)));
  glBindBufferSUPERSCAPE(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  glDrawElements(GL_TRIANGLES, m_triangleCount * 3, GL_UNSIGNED_SHORT, nullptr);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  // Later draws that pass client memory would otherwise have their addresses taken as offsets into
  // these buffers.
  glBindBufferSUPERSCAPE(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, 0);
}

// ---- Sprites ----

void Sprite3D::Draw(const float modelView[16], const float projection[16], int32_t viewportWidth,
                    int32_t viewportHeight, float alpha) {
  // Builds a rectangle facing the camera, with corners in eye space when scaled and in clip space
  // when not. modelView is row-major and is only read here, never loaded into GL. A negative crop
  // width or height mirrors the sprite, and zero draws nothing.
  auto* image = static_cast<Image2D*>(m_image);
  if (image == nullptr || m_crop[2] == 0 || m_crop[3] == 0 || viewportWidth <= 0 ||
      viewportHeight <= 0)
    return;
  // The crop (left, top, width, height) against the image: only the part
  // over the image is drawn.
  const float cropW = fabsf(static_cast<float>(m_crop[2]));
  const float cropH = fabsf(static_cast<float>(m_crop[3]));
  const float left = static_cast<float>(m_crop[0]), top = static_cast<float>(m_crop[1]);
  const float w = static_cast<float>(image->getWidth()), h = static_cast<float>(image->getHeight());
  // With a left of -10, a width of 40 and an image 32 wide, x0 is 0 and x1 is 30. The corners then
  // run from u = 0.25 to 1, so the visible part keeps its place within the full crop.
  const float x0 = left > 0 ? left : 0, x1 = left + cropW < w ? left + cropW : w;
  const float y0 = top > 0 ? top : 0, y1 = top + cropH < h ? top + cropH : h;
  // Nothing of the crop lies over the image. An image with no width or height also ends here,
  // before the divisions below.
  if (!(x0 < x1 && y0 < y1)) return;

  if (!image->BindTexture()) return;
  // The sprite's centre in eye coordinates.
  const float centre[3] = {modelView[3], modelView[7], modelView[11]};
  float positions[12], texCoords[8];
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  float u[4], v[4];  // each corner across and down the sprite, 0 to 1
  for (int k = 0; k < 4; ++k) {
    // The fractions scale the position in the image down to the part of the padded texture that
    // the image fills.
    texCoords[k * 2] = xs[k] / w * image->TextureWidthFraction();
    texCoords[k * 2 + 1] = ys[k] / h * image->TextureHeightFraction();
    u[k] = (xs[k] - left) / cropW;
    v[k] = (ys[k] - top) / cropH;
    // Only the place of a corner is mirrored, not its texture coordinate: 0.25 to 1 becomes 0.75
    // to 0, which turns the picture round within the same rectangle.
    if (m_crop[2] < 0) u[k] = 1 - u[k];
    if (m_crop[3] < 0) v[k] = 1 - v[k];
  }
  bool unscaled = !m_scaled;
  if (m_scaled) {
    // One unit of the sprite's own x and y, as long as the node's transform
    // makes them, facing the camera.
    const float width = sqrtf(modelView[0] * modelView[0] + modelView[4] * modelView[4] +
                              modelView[8] * modelView[8]);
    const float height = sqrtf(modelView[1] * modelView[1] + modelView[5] * modelView[5] +
                               modelView[9] * modelView[9]);
    for (int k = 0; k < 4; ++k) {
      positions[k * 3] = centre[0] + (u[k] - 0.5f) * width;
      positions[k * 3 + 1] = centre[1] + (0.5f - v[k]) * height;
      positions[k * 3 + 2] = centre[2];
    }
  } else {
    // The crop's size in pixels around the projected centre, its corner on
    // whole pixels; nothing when the centre is outside the depth range.
    float clip[4];
    // Projects the centre with the column-major matrix, hence the steps of 4 between terms.
    for (int r = 0; r < 4; ++r)
      clip[r] = projection[r] * centre[0] + projection[4 + r] * centre[1] +
                projection[8 + r] * centre[2] + projection[12 + r];
    // A centre at or behind the eye has no valid projection. Written as a negation, the test also
    // rejects NaN, as does the depth test below.
    if (!(clip[3] > 0)) return;
    const float ndc[3] = {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
    if (!(ndc[2] >= -1 && ndc[2] <= 1) || fabsf(ndc[0]) > 1e6f || fabsf(ndc[1]) > 1e6f) return;
    const float vw = static_cast<float>(viewportWidth), vh = static_cast<float>(viewportHeight);
    // Adding 0.5 before floorf rounds to the nearest pixel. With the centre at 0, a viewport 320
    // wide and a crop of 15, 160 - 7.5 + 0.5 gives 153. Whole pixels together with GL_NEAREST keep
    // the image sharp.
    const float pixelLeft = floorf((ndc[0] + 1) * 0.5f * vw - cropW * 0.5f + 0.5f);
    const float pixelTop = floorf((ndc[1] + 1) * 0.5f * vh + cropH * 0.5f + 0.5f);  // GL rows up
    for (int k = 0; k < 4; ++k) {
      // Converts pixels back to the range -1 to 1: pixel 153 of 320 becomes -0.04375. Both
      // matrices are the identity for this draw, so GL takes the values as they are, with the
      // centre's depth for all four corners.
      positions[k * 3] = (pixelLeft + u[k] * cropW) / vw * 2 - 1;
      positions[k * 3 + 1] = (pixelTop - v[k] * cropH) / vh * 2 - 1;
      positions[k * 3 + 2] = ndc[2];
    }
  }
  SetTextureModes(m_scaled ? GL_LINEAR : GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                  GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  glColor4f(static_cast<float>((m_tint >> 16) & 0xFF) / 255.0f,
            static_cast<float>((m_tint >> 8) & 0xFF) / 255.0f,
            static_cast<float>(m_tint & 0xFF) / 255.0f, alpha);
  glLoadIdentity();  // model-view: the corners are in eye (or clip) space
  if (unscaled) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
  }
  DrawTexturedFan(positions, texCoords);
  if (unscaled) {
    // Later meshes and scaled sprites rely on the scene's projection and on model-view being the
    // current mode.
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
  }
  glColor4f(1, 1, 1, 1);
  glDisable(GL_TEXTURE_2D);
}

// ---- Draw list ----

bool DrawList::Add(INode* node, int32_t layer, float alpha, const float model[16]) {
  // Appends one item, growing the array from 64 by doubling. If memory runs out it returns false
  // and leaves the list as it was. The node pointer is borrowed without a reference, so the item
  // is good only while the tree keeps the node.
  if (m_count == m_capacity) {
    const int32_t grown = m_capacity == 0 ? 64 : m_capacity * 2;
    auto* more = static_cast<DrawItem*>(Allocate(static_cast<uint32_t>(grown) * sizeof(DrawItem)));
    if (more == nullptr) return false;
    if (m_count > 0) memcpy(more, m_items, static_cast<size_t>(m_count) * sizeof(DrawItem));
    Free(m_items);
    m_items = more;
    m_capacity = grown;
  }
  DrawItem& item = m_items[m_count++];
  item.node = node;
  item.layer = layer;
  item.alpha = alpha;
  memcpy(item.model, model, sizeof item.model);
  return true;
}

void DrawList::SortByLayer() {
  // Insertion sort: stable, in place, and quick on the nearly sorted lists
  // of a scene whose layers follow its tree.
  for (int32_t i = 1; i < m_count; ++i) {
    // An item already in place costs one comparison. For layers 0, 2, 1 the last item is lifted
    // out, 2 moves up, and 1 goes between them. Only strictly greater layers move, so equal ones
    // stay in tree order.
    if (m_items[i - 1].layer <= m_items[i].layer) continue;
    DrawItem item = m_items[i];
    int32_t j = i;
    for (; j > 0 && m_items[j - 1].layer > item.layer; --j) m_items[j] = m_items[j - 1];
    m_items[j] = item;
  }
}

// ---- Graphics3D ----

Graphics3D::~Graphics3D() {
  if (m_image != nullptr) m_image->Release();
}

int32_t Graphics3D::setCroppedBackBufferData(int32_t width, int32_t height, int32_t, int32_t,
                                             int32_t x, int32_t y, int32_t w, int32_t h) {
  // The viewport's y counts from the top of the target; renderWorld turns it round for GL. An
  // empty viewport is accepted, but the target itself must have a size.
  if (width <= 0 || height <= 0 || w < 0 || h < 0) return kErrArgument;
  m_width = width;
  m_height = height;
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = w;
  m_viewport[3] = h;
  return kOk;
}

int32_t Graphics3D::setBackBufferImage2D(IImage2D* image) {
  // The new image gains its reference before the old one is released, so setting the same image
  // again cannot destroy it in between. Null goes back to the host's back buffer.
  if (image != nullptr) image->AddRef();
  if (m_image != nullptr) m_image->Release();
  m_image = image;
  return kOk;
}

int32_t Graphics3D::setHints(int32_t depthBuffer, int32_t hints) {
  // A nonzero depthBuffer makes clearing include depth and lets appearances use the depth test.
  m_depth = depthBuffer;
  m_hints = hints;
  return kOk;
}

int32_t Graphics3D::setOrientation(int32_t degrees) {
  m_orientation = degrees;
  return kOk;
}

namespace {

// GL state the kit changes, put back after drawing.
struct SavedGlState {
  GLint viewport[4];
  GLint scissor[4];
  GLfloat clear[4];
  GLfloat color[4];
  GLint texture, arrayBuffer, elementBuffer, blendSrc, blendDst, depthFunc, alphaFunc, envMode,
      matrixMode;
  GLint activeTexture, clientActiveTexture;
  GLfloat alphaRef;
  GLfloat envColor[4];
  GLboolean depthMask;
  GLboolean scissorOn, depthOn, textureOn, blendOn, cullOn, alphaOn;
  GLboolean vertexArray, colorArray, texCoordArray;

  SavedGlState() {
    // The active units are read before switching to unit 0, because the texture binding,
    // environment and coordinate array read below belong to a unit. The destructor restores those
    // while unit 0 is still active and only then switches back.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActiveTexture);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, color);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    depthOn = glIsEnabled(GL_DEPTH_TEST);
    textureOn = glIsEnabled(GL_TEXTURE_2D);
    blendOn = glIsEnabled(GL_BLEND);
    cullOn = glIsEnabled(GL_CULL_FACE);
    alphaOn = glIsEnabled(GL_ALPHA_TEST);
    vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    colorArray = glIsEnabled(GL_COLOR_ARRAY);
    texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
  }
  static void Set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
  static void SetClient(GLenum cap, GLboolean on) {
    on ? glEnableClientState(cap) : glDisableClientState(cap);
  }
  ~SavedGlState() {
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColor4f(color[0], color[1], color[2], color[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindBufferSUPERSCAPE(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
    glDepthFunc(static_cast<GLenum>(depthFunc));
    glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
    glDepthMask(depthMask);
    glMatrixMode(static_cast<GLenum>(matrixMode));
    Set(GL_SCISSOR_TEST, scissorOn);
    Set(GL_DEPTH_TEST, depthOn);
    Set(GL_TEXTURE_2D, textureOn);
    Set(GL_BLEND, blendOn);
    Set(GL_CULL_FACE, cullOn);
    Set(GL_ALPHA_TEST, alphaOn);
    SetClient(GL_VERTEX_ARRAY, vertexArray);
    SetClient(GL_COLOR_ARRAY, colorArray);
    SetClient(GL_TEXTURE_COORD_ARRAY, texCoordArray);
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glClientActiveTexture(static_cast<GLenum>(clientActiveTexture));
  }
};

void ClearColor(uint32_t argb) {
  // The colour is 0xAARRGGBB: 0xFF336699 gives 0.2, 0.4, 0.6 and an alpha of 1.
  glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
}

// The image stretched over the viewport, blended over the colour by its alpha.
void DrawBackground(IImage2D* background) {
  auto* image = static_cast<Image2D*>(background);
  if (image == nullptr || !image->BindTexture()) return;
  SetTextureModes(GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  // With the depth test off no depth is written either, so the whole scene can draw over the
  // background.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The corners run from the top left clockwise. The image's first row is uploaded at t = 0 and so
  // belongs to y = 1, and s and t stop where the image ends within a padded texture.
  const float s = image->TextureWidthFraction(), t = image->TextureHeightFraction();
  const float positions[12] = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
  const float texCoords[8] = {0, 0, s, 0, s, t, 0, t};
  DrawTexturedFan(positions, texCoords);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

// Adds the enabled meshes and sprites at and below node, with their model
// matrices and alpha factors (their own times their parents').
void Collect(INode* node, const float parent[16], float alpha, DrawList& list, int depth) {
  // A disabled node hides its whole subtree. The depth limit bounds the recursion; nodes more than
  // 64 levels below the start are left out.
  if (!node->isRenderingEnabled() || depth > 64) return;
  float local[16], m[16];
  LocalMatrixOf(node, local);
  // The parent goes on the left, so that a point passes through the node's own transform first.
  MatMul(parent, local, m);
  alpha *= node->getAlphaFactor();
  const int32_t type = node->getType();
  if (type == kTypeMesh) {
    list.Add(node, static_cast<Mesh*>(node)->Layer(), alpha, m);
    return;
  }
  if (type == kTypeSprite3D) {
    list.Add(node, static_cast<Sprite3D*>(node)->Layer(), alpha, m);
    return;
  }
  if (type != kTypeGroup && type != kTypeWorld) return;
  IGroup* group = static_cast<IGroup*>(node);
  for (int32_t i = 0; i < group->getChildCount(); ++i) {
    INode* child = group->getChild(i);
    Collect(child, m, alpha, list, depth + 1);
    // Gives back the reference that came with getChild. The list keeps only the bare pointer,
    // relying on the group to hold the child.
    child->Release();
  }
}

}  // namespace

int32_t Graphics3D::clearBuffers(uint32_t argb) {
  // Refused until there is a target, either an image or a back buffer with a size.
  if (m_image == nullptr && m_width <= 0) return kErrState;
  ClearColor(argb);
  glClear(GL_COLOR_BUFFER_BIT | (m_depth ? GL_DEPTH_BUFFER_BIT : 0));
  return kOk;
}

int32_t Graphics3D::renderWorld(IWorld* world) {
  if (world == nullptr) return kErrArgument;
  swvImage* image = m_image != nullptr ? m_image->getRecord() : nullptr;
  int32_t x = m_viewport[0], y = m_viewport[1], w = m_viewport[2], h = m_viewport[3];
  int32_t targetHeight = m_height;
  if (image != nullptr) {
    // An image target is bound before the state is saved and is drawn over its full size, ignoring
    // the viewport.
    if (image->pixels == nullptr || !swvGLBindImage(image)) return kErrState;
    x = y = 0;
    w = image->width;
    h = image->height;
    targetHeight = h;
  } else if (m_width <= 0) {
    return kErrState;
  }
  {
    // The inner block ends before the image is released, so the saved state is put back while the
    // same target is still bound.
    SavedGlState saved;
    const bool depth = m_depth != 0;
    // For a target 320 high, a viewport at y = 20 with height 200 starts at GL row 100.
    const GLint glY = targetHeight - y - h;  // GL counts rows from the bottom
    glViewport(x, glY, w, h);
    // glClear ignores the viewport but obeys the scissor, so this keeps the rest of the target
    // untouched.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, glY, w, h);
    ClearColor(world->getBackgroundColor());
    // glClear leaves the depth buffer alone while the depth mask is off, as the host or an earlier
    // draw may have left it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    glDisable(GL_TEXTURE_2D);
    // Mirrored sprites have the opposite winding and would vanish if culling were on.
    glDisable(GL_CULL_FACE);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Texture coordinates are the scene's own, whatever the 2D layer left in the
    // texture matrix (its quads use 4096 for 1.0).
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (IImage2D* background = world->getBackgroundImage()) {
      DrawBackground(background);
      background->Release();
    }

    // Without an active camera, projection and view stay the identity, and the world's coordinates
    // are taken directly as clip space, -1 to 1.
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float view[16];
    MatIdentity(view);
    if (ICamera* camera = world->getActiveCamera()) {
      static_cast<Camera*>(camera)->ProjectionMatrix(projection);
      float eye[16];
      WorldMatrixOf(camera, eye);
      // The view is the inverse of the camera's place in the world. A matrix without an inverse,
      // such as one scaled to zero, falls back to the identity.
      if (!MatInvert(eye, view)) MatIdentity(view);
      camera->Release();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    m_list.Clear();
    float identity[16];
    MatIdentity(identity);
    Collect(world, identity, 1.0f, m_list, 0);
    m_list.SortByLayer();
    for (int32_t i = 0; i < m_list.Count(); ++i) {
      const DrawItem& item = m_list.At(i);
      float modelView[16];
      MatMul(view, item.model, modelView);
      if (item.node->getType() == kTypeMesh) {
        auto* mesh = static_cast<Mesh*>(item.node);
        // A node without an appearance is not drawn. Apply must come before Draw, which sets no
        // blending or tests of its own.
        if (mesh->AppearanceOf() == nullptr) continue;
        mesh->AppearanceOf()->Apply(depth);
        LoadRowMajor(modelView);
        mesh->Draw(item.alpha);
      } else {
        auto* sprite = static_cast<Sprite3D*>(item.node);
        if (sprite->AppearanceOf() == nullptr) continue;
        sprite->AppearanceOf()->Apply(depth);
        sprite->Draw(modelView, projection, w, h, item.alpha);
      }
    }
    // The items hold borrowed pointers, which the host may invalidate once this call returns.
    m_list.Clear();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  if (image != nullptr) {
    // Only after the image has been released successfully is it told that its contents have
    // changed.
    if (!swvGLReleaseImage(image, nullptr)) return kErrState;
    static_cast<Image2D*>(m_image)->MarkChanged();
  }
  return kOk;
}

}  // namespace m3g::kit
