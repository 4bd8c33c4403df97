// The game's mapping from mime keys to resource classes.
#include "CResource.h"

// Turns a mime key into a new resource object of the class chosen for it. Several keys can share
// one class, as the nine that give CResourceMedia do. Each call allocates a fresh object and hands
// it to the caller, and an unknown key gives nullptr, so the result must be tested before use.
CResource* CResourceFactory::CreateResource(uint32_t mime) {
  switch (mime) {
    case 0x521B2402:
    case 0x69E4C505:
      return new CResourceAggregate();
    case 0x374F8659:
    case 0xF4E02223:
      return new CResourceBinary();
    case 0x107DD145:
    case 0xB717945F:
      return new CResourceDIB();
    case 0x69E5D35C:
      return new CResourceKeyset();
    case 0x027B32F1:
    case 0x2FD9AA54:
    case 0x2FD9B34A:
    case 0x32FD8642:
    case 0x32FD99E1:
    case 0x32FD9F47:
    case 0xFD878582:
    case 0xFD8A7754:
    case 0xFD94B3C1:
      return new CResourceMedia();
    case 0x40546F85:
    case 0x40547DA2:
    case 0xA6EFB9A2:
      return new CResourcePalette();
    case 0x593F8140:
    case 0x59EFBC42:
    case 0x59F4BC42:
    case 0x59F4BC59:
    case 0x9F4BC472:
    case 0xE179EFBE:
    case 0xE179F4BE:
    case 0xFC31810D:
      return new CResourceRenderSurface();
    case 0xD65E722E:
      return new CResourceShader();
    case 0x43735EB4:
    case 0xF686AADC:
      return new CResourceStrWChar();
    default:
      return nullptr;
  }
}
