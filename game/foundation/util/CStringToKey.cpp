#include "CStringToKey.h"

#include <string.h>

unsigned int CStringToKey(const char* name, unsigned char fold) {
    if (name == nullptr) return 0;
    const size_t len = strlen(name);
    unsigned int key = static_cast<unsigned int>(len);
    for (size_t i = 0; i < len; ++i) {
        unsigned int c = static_cast<unsigned char>(name[i]);
        if (fold != 0 && c >= 'A' && c <= 'Z') c += 32;
        key = c ^ ((key << 4) | (key >> 28));
    }
    return key;
}
