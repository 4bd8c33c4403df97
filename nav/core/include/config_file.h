// The configuration file "config" (and its copy "config_bak") in the user root.
//
// Both files are 217 bytes: a check code, "V 1.06", the main view, the live car and the settings
// record. A save replaces each file whole through a temporary beside it ("config.tmp",
// "config_bak.tmp"), flushed and renamed over the old one, the main file first; a load takes the
// first of the two whose size and check code are right and removes stray temporaries.
#pragma once

int Config_Load(const char* userRoot);
// 1 when both files were written; 0 without a load (or after the release) or when a write failed.
int Config_Save(void);
int Config_SetPara(void);
int Config_Check(void);
// 1 from a load with usable paths until Config_Close.
int Config_IsOpen(void);
// Ends the saving period (release and a second start-up).
void Config_Close(void);
