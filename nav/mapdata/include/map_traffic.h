// Services of the traffic module that the layer manager calls.
#pragma once

extern "C" {
// Frees the traffic layer of the main view.
void Mapall_FreeTraficInfo(void);
}
