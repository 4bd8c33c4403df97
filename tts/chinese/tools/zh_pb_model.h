// Chinese phrase-break models for the "#binary,crf" writer: features "a" to "f" followed by a
// part-of-speech text (or bare, for a neighbour outside the sentence), labels "1" (no break) and
// "3" (break).
#pragma once

#include <string>
#include <vector>

#include "crf_writer.h"

namespace zh::pbmodel {

// The part-of-speech texts of the tagger, "" first.
const std::vector<std::string>& PosTexts();

// A small hand-weighted model: a break after punctuation, before a conjunction and at the end
// of the sentence, none elsewhere.
znt::crfwriter::Model Default();

// A model that answers `label` for every word (`label` is added to the labels when it is
// neither "1" nor "3").
znt::crfwriter::Model Constant(const std::string& label);

}  // namespace zh::pbmodel
