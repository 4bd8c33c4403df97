// Marks a definition that stands in for a module not built yet. Each marked name is kept as a
// string in the section "kq_standins" of the library, so a test lists the stand-ins still shipped
// (nav/tests-jvm/kartova_standins.txt) and the issue that builds the owner deletes them visibly.
#pragma once

#define KQ_STAND_IN(name) \
  [[gnu::used, gnu::section("kq_standins")]] static const char kq_stand_in_##name[] = #name
