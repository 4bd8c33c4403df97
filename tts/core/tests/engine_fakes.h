// Test doubles for the stages the engine drives: a voice loader, a language module and a back
// end that makes a scripted number of breath groups and frames per sentence.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine_stages.h"

namespace znt::testing {

// Points TTSZNT_ROOT at one temporary folder for the whole test process, before the engine
// reads it. Returns that folder.
const std::string& TestRoot();

struct FakeEngine {
  // Voice loader.
  uint32_t languageOnLoad = 256;  // engine language the fake ".cfg" sets
  int loadResult = 0;
  bool loaded = false;
  int loads = 0;

  // Language module: keeps a record from Initialize until Finalize, like the real modules,
  // and refuses a second Initialize while it has one.
  int initFailures = 0;  // the next n Initialize calls fail (after creating the record)
  bool moduleRecord = false;
  int moduleInits = 0;
  int moduleFinalizes = 0;
  int moduleCleans = 0;
  std::vector<std::string> sentences;  // as Process received them
  std::vector<int> processResults;     // per sentence; 0 when the list runs out

  // Back end: every analysed sentence yields `groups` breath groups of `frames` frames.
  int groups = 1;
  int frames = 2;
  int sstreamInitResult = 0;
  int frameError = 0;    // returned once by the next frame step when non-zero
  bool endless = false;  // frames never run out
  int groupsLeft = 0;
  int framesLeft = 0;
  int framesMade = 0;
  int16_t nextSample = 1000;

  // Installs the fakes in the engine's stage table; the destructor restores the defaults.
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;
};

}  // namespace znt::testing
