// Stand-in for the binary logs: nothing is opened or written yet.
#include "posfusion/file_logging.h"

extern "C" {

void Quorin_StartFileLogging(void) {}
void Quorin_StopFileLogging(void) {}
void Quorin_WriteRawGpsLogging(void) {}
void Quorin_WriteSvStatusLogging(void) {}
void Quorin_WriteSensorLogging(void) {}
void Quorin_WriteWpsLogging(void) {}
void Quorin_WriteDeliverListLogging(int) {}
void Quorin_WriteCompensatedPosLogging(void) {}

}  // extern "C"
