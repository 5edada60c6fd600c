#include "support/window_picture.h"

namespace {

// Appends rather than `"literal" + std::string`, which GCC 12 at -O3 warns
// about (-Wrestrict) where nothing overlaps.
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (std::string_view piece : pieces) joined.append(piece);
  return joined;
}

}  // namespace

std::vector<std::string> WindowPicture(std::string_view tagfile) {
  std::vector<std::string> rows;
  rows.emplace_back(80, ' ');
  rows.push_back("    #======== CR-accept  F10-new  r/R-random  s-search  ESC-abord =========#    ");
  for (int i = 1; i <= 21; ++i) {
    std::string row = Joined({"    HTagline ", std::to_string(i)});
    row.resize(75, ' ');
    rows.push_back(Joined({row, "H@   "}));
  }
  // The name is centred in the 72 cells of the border, a blank on each side.
  const std::string name = Joined({" ", tagfile, " "});
  std::string border(72, '=');
  border.front() = border.back() = '#';
  border.replace((72 - name.size()) / 2, name.size(), name);
  rows.push_back(Joined({"    ", border, "@   "}));
  rows.push_back(Joined({"     ", std::string(72, '^'), "   "}));
  return rows;
}

std::vector<std::string> WindowColours() {
  std::vector<std::string> rows;
  rows.emplace_back(80, 'B');
  rows.push_back(Joined({"BBBB", std::string(72, 'F'), "BBBB"}));
  rows.push_back(Joined({"BBBBF", std::string(70, 'M'), "FSBBB"}));
  for (int row = 4; row <= 23; ++row) rows.push_back(Joined({"BBBBF", std::string(70, 'T'), "FSBBB"}));
  rows.push_back(Joined({"BBBB", std::string(72, 'F'), "SBBB"}));
  rows.push_back(Joined({"BBBBB", std::string(72, 'S'), "BBB"}));
  return rows;
}
