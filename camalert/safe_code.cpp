// The engine's two handles on the shared record scrambler: camera records are
// unscrambled as 12-byte units, user warning points as 140-byte units.
#include "camalert/safe_data.h"
#include "camalert/usp_poi.h"
#include "record_scrambler.h"

void QW_Encrypt_Code(uint8_t* buf, int len, int direction) { Global_Code(buf, len, direction); }

void USP_Encrypt_Code(uint8_t* buf, int len, int direction) { Global_Code(buf, len, direction); }
