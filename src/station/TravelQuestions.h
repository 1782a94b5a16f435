#pragma once
// The travel question of a run: a program whose compiled file leaves the travel is put to the
// operator once per program and field, before it runs.
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class StationDoors;
struct TravelFinding;

class TravelQuestions {
  public:
    explicit TravelQuestions(StationDoors& doors) : doors_(doors) {}

    // A new Start asks again.
    void Forget() { asked_.clear(); }
    // False when the program's compiled file leaves the travel and the operator does not want
    // it run. `known`: the file's findings when the caller has read them already (otherwise
    // they are read here).
    bool Allows(const std::string& source, int field,
                const std::vector<TravelFinding>* known = nullptr);

  private:
    StationDoors& doors_;
    std::vector<std::pair<std::string, int>> asked_; // programs (source and field) asked
};

} // namespace kvn
