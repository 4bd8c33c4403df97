// The game's mapping from mime keys to resource classes. Kinds whose payload
// classes are not built yet make no resource.
#include "CResource.h"

CResource* CResourceFactory::CreateResource(uint32_t mime) {
    switch (mime) {
        case 0x374F8659:
        case 0xF4E02223:
            return new CResourceBinary();
        case 0x43735EB4:
        case 0xF686AADC:
            return new CResourceStrWChar();
        case 0x521B2402:
        case 0x69E4C505:
            return new CResourceAggregate();
        case 0x69E5D35C:
            return new CResourceKeyset();
        default:
            return nullptr;
    }
}
