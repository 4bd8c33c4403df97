// Marks the entry points a deliverable exports; everything else is built hidden.
#pragma once
#define KQ_EXPORT __attribute__((visibility("default")))
