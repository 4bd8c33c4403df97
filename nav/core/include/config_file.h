// The configuration file "config" (and its copy "config_bak") in the user root.
#pragma once
#include <cstdio>

// Stream of "config", open for writing from the load to the release; null before.
extern FILE* g_configfp;

int Config_Load(const char* userRoot);
int Config_Save(void);
int Config_SetPara(void);
int Config_Check(void);
// Closes the configuration stream (release and a second start-up).
void Config_Close(void);
