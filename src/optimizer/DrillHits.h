#pragma once
// Strokes of the head (drill hits) from the chosen cliques, their order, and their way back
// into the program's units and faces.
#include <string>
#include <vector>

#include "optimizer/ChooseCliques.h"
#include "optimizer/OptimizeDrilling.h"
#include "optimizer/ShortestTour.h"

namespace kvn {

class EventPump;

inline constexpr std::size_t kHitTextWidth = 100;
inline constexpr float kSequenceWeights[10] = {0.1f, 0.25f, 0.3f, 0.5f,  1.0f,
                                               2.0f, 4.0f,  8.0f, 16.0f, 32.0f};
inline constexpr int kFaceOrder[5] = {5, 1, 3, 2, 4};

// Puts a number in front of or behind a blank-padded list text, as the stroke texts are
// built; the text stays 100 characters wide.
void PutListItem(std::string& text, int number, bool inFront);
// Turns the last comma of a list text into a blank.
void CloseList(std::string& text);

std::vector<DrillHitRec> BuildHits(const DrillJob& job, const CoverTable& table,
                                   const std::vector<ChosenRec>& chosen);

// The order of the tour with weight w from the far corner (x0, y0): each step goes to the
// nearest hit not yet visited (X distances times w), the lowest index on equal distances.
// Returns the tour's length (true distances, single precision).
float NearestTour(const std::vector<DrillHitRec>& hits, float w, float x0, float y0,
                  std::vector<int>& tour, EventPump& pump);

// The order of the hits for short travel, grouped by face (top face first): the indices of
// the hits in drilling order (hits of other faces left out).
std::vector<int> SequenceOrder(const std::vector<DrillHitRec>& hits, const DrillJob& job,
                               EventPump& pump);
// Where the head's reference point stands for each hit (the clique's point, before the
// reference spindle's offset), with the hit's face as its group: what the shortest order
// measures.
std::vector<TourPoint> HeadPoints(const CoverTable& table, const std::vector<ChosenRec>& chosen,
                                  const std::vector<DrillHitRec>& hits);
// Puts the hits into that order.
void SequenceHits(std::vector<DrillHitRec>& hits, const DrillJob& job, EventPump& pump);

// Head travel of a list of hits in the optimizer's units, from the far corner.
double HeadTravel(const std::vector<DrillHitRec>& hits, const DrillJob& job);

// Back into the program's units and faces.
void ConvertHitsBack(std::vector<DrillHitRec>& hits, const DrillJob& job);

} // namespace kvn
