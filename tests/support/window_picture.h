// The list window on an 80 × 25 screen, as the pictures of screen_picture.h
// show it, over NumberedTaglines(30) (any 21 or more of them) with the marker
// on the first: the same window whether the browser drew it into the screen
// model or kelmo drew it on a terminal.
#pragma once

#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

// Rows 1 to 25; `tagfile` is the name in the bottom border.
std::vector<std::string> WindowPicture(std::string_view tagfile);
// Their colours.
std::vector<std::string> WindowColours();
