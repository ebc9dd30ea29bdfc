// Icon 128: the application's icon, a globe with a download arrow, 32 x 32 in
// the 16 standard colours.
#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

// Index 0 is black; where the mask is '.', the pixel is transparent.
const char* const kRows[32] = {
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "0000000000ccc44ccc00000000000000",
    "00000000aa2ac44ccccc000000000000",
    "0000000aa2aaa44cccccc00000000000",
    "000000aa2aaaa24ccccccc0000000000",
    "00000aa2ffaaa24cccccccc000000000",
    "0000ca2fffaaa24ccccccccc00000000",
    "0000c2afffaa224caaaccccc00000000",
    "000ccaaaaaa2a24aaa2accccc0000000",
    "000ccaaaaa2aa42aa2aaacccc0000000",
    "000caaaaa2aac42a2aaaacccc0000000",
    "00042222244444222222244440000000",
    "00042222244244422222400000000000",
    "000cca2acaaaa24caaacc0bbb3300000",
    "000cccccaaaa222cccccc0bbb3300000",
    "000cccccaaa2a22cccccc0bbb3300000",
    "0000cccaaa2aa22accaaa0bbb3300000",
    "0000cccca2aaa22ccaaaa0bbb3300000",
    "00000ccc2aaaa22ccaaaa0bbb3300000",
    "000000cccaaaa24ccaaaa0bbb3300000",
    "0000000ccccac44cccaa20bbb3300000",
    "00000000ccccc44ccccc00bbb3300000",
    "0000000000ccc44cc00000bbb3300000",
    "0000000000000000000bbbbbb3333300",
    "00000000000000000000bbbbb3333000",
    "000000000000000000000bbbb3330000",
    "0000000000000000000000bbb3300000",
    "00000000000000000000000bb3000000",
    "000000000000000000000000b0000000",
    "00000000000000000000000000000000",
};
// A grid of the same 32 rows of 32 characters as kRows, one per pixel: 'X' keeps the colour that
// kRows gives that pixel.
const char* const kMask[32] = {
    "................................",
    "................................",
    ".........XXXXXXXXXX.............",
    ".......XXXXXXXXXXXXXX...........",
    "......XXXXXXXXXXXXXXXX..........",
    ".....XXXXXXXXXXXXXXXXXX.........",
    "....XXXXXXXXXXXXXXXXXXXX........",
    "...XXXXXXXXXXXXXXXXXXXXXX.......",
    "...XXXXXXXXXXXXXXXXXXXXXX.......",
    "..XXXXXXXXXXXXXXXXXXXXXXXX......",
    "..XXXXXXXXXXXXXXXXXXXXXXXX......",
    "..XXXXXXXXXXXXXXXXXXXXXXXX......",
    "..XXXXXXXXXXXXXXXXXXXXXXXX......",
    "..XXXXXXXXXXXXXXXXXXXXXXXX......",
    "..XXXXXXXXXXXXXXXXXXXXXXXXXX....",
    "..XXXXXXXXXXXXXXXXXXXXXXXXXX....",
    "..XXXXXXXXXXXXXXXXXXXXXXXXXX....",
    "..XXXXXXXXXXXXXXXXXXXXXXXXXX....",
    "..XXXXXXXXXXXXXXXXXXXXXXXXXX....",
    "...XXXXXXXXXXXXXXXXXXXXXXXXX....",
    "...XXXXXXXXXXXXXXXXXXXXXXXXX....",
    "....XXXXXXXXXXXXXXXXXXXXXXXX....",
    ".....XXXXXXXXXXXXXXXXXXXXXXX....",
    "......XXXXXXXXXXXXXXXXXXXXXX....",
    ".......XXXXXXXXXXXXXXXXXXXXXXXXX",
    ".........XXXXXXXXXXXXXXXXXXXXXX.",
    "...................XXXXXXXXXXX..",
    "....................XXXXXXXXX...",
    ".....................XXXXXXX....",
    "......................XXXXX.....",
    ".......................XXX......",
    "........................X.......",
};

// Holds the id, the width and height (32 by 32), then the 16 palette entries, then the rows and
// the mask. A character in kRows picks its palette entry by its hex value: for example 'c' is
// entry 12, 0x0000FF.
const IconResource kAppIcon = {
    IDI_APP,
    32,
    32,
    {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
     0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF},
    kRows,
    kMask,
};

}  // namespace

// Only IDI_APP has an icon, and any other id gives nullptr. resource_script dereferences the
// result without a check, but only for ids from ProgramIconIds.
const IconResource* ProgramIcon(UINT id) { return id == IDI_APP ? &kAppIcon : nullptr; }

// Must list exactly the ids that ProgramIcon answers, since resource_script writes one
// icon<ID>.ico for each id here and dereferences ProgramIcon's result for it.
std::vector<UINT> ProgramIconIds() { return {IDI_APP}; }
