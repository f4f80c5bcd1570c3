#pragma once
// Dormant: the program never opens or runs this code.
// Geometry of a menu page of the menu-still step: one page per four movies, a cell per
// movie (an 80x60 thumbnail with its number) and the two page arrows.
#include "platform/win/wintypes.h"

constexpr int kMenuPageWidth = 352;
constexpr int kMenuPageHeightNtsc = 240;
constexpr int kMenuPageHeightPal = 288;

struct MenuPageLayout {
    int entries = 0; // movies on the page
    POINT cells[4] = {}; // top-left of each movie's cell, in order
    bool arrows = false; // more than one page: right and left arrows
    POINT rightArrow = {};
    POINT leftArrow = {};
};

int MenuPageCount(int movieCount);
