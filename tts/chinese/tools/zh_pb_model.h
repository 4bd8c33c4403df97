// Chinese phrase-break models for the "#binary,crf" writer: features "a" to "f" followed by a
// part-of-speech text (or bare, for a neighbour outside the sentence), labels "1" (no break) and
// "3" (break).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "crf_writer.h"

namespace zh::pbmodel {

// The part-of-speech texts of the tagger, "" first.
const std::vector<std::string>& PosTexts();

// The trained model (weights in zh_pb_weights.cpp, made by train_zh_pb.py): a break where the
// training sentences' punctuation put one, before a comma or an enumeration comma and at the end
// of the sentence.
znt::crfwriter::Model Default();

// The trained weights of the break label "3", by feature.
const std::vector<std::pair<std::string, float>>& BreakWeights();

// A model that answers `label` for every word (`label` is added to the labels when it is
// neither "1" nor "3").
znt::crfwriter::Model Constant(const std::string& label);

}  // namespace zh::pbmodel
