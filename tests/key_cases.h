// Where one key ends, from the bytes a terminal sends, in the codesets of
// the locales revlist runs in: the table that key_test checks key_length
// against, and that the fuzz target's corpus starts from.
#ifndef REVLIST_TESTS_KEY_CASES_H_
#define REVLIST_TESTS_KEY_CASES_H_

#include <cstddef>
#include <string>

// What the bytes were.
constexpr bool kReport = true;  // sent by the terminal by itself, not for a key

struct KeyCase {
  const char* codeset;
  std::string sent;     // the key, and in some cases the start of the next one
  std::size_t takes;    // bytes of `sent` that are the key
  bool report = false;  // kReport where the bytes are no key at all
};

inline const KeyCase kKeyCases[] = {
    // Characters.
    {"UTF-8", "x", 1},
    {"UTF-8", "xy", 1},
    {"UTF-8", "\r", 1},
    {"UTF-8", "\x03", 1},
    {"UTF-8", "\xD0\x96y" /* Жy */, 2},
    {"UTF-8", "\xE2\x82\xAC" /* € */, 3},
    {"UTF-8", "\xF0\x9F\x98\x80y" /* 😀y */, 4},
    {"UTF-8", "\xD0", 1},       // cut short
    {"UTF-8", "\xD0y", 1},      // not followed by its continuation
    {"UTF-8", "\xE2\x82y", 2},  // broken after two bytes
    {"UTF-8", "\x80y", 1},      // a stray continuation byte
    {"UTF-8",
     "\x9B"
     "A",
     1},                         // no 8-bit CSI in UTF-8
    {"EUC-JP", "\xA4\xA2y", 2},  // other multibyte codesets too
    {"NO-SUCH-CODESET", "\xD0\x96", 1},
    {"KOI8-R", "\xC1y", 1},     // а: a letter on its own
    {"KOI8-R", "\xD7\x96", 1},  // two keys, though a character in UTF-8
    {"KOI8-R",
     "\x9B"
     "A",
     1},  // a letter in KOI8-R, not CSI
    {"ISO-8859-1", "\xE9\xA9\xA9", 1},
    // Letters that the codeset's decoder holds back for a combining mark
    // that may follow: whole as they come.
    {"CP1255", "\xF4\x01", 1},  // Hebrew pe
    {"CP1255", "\xF4x", 1},
    {"CP1255", "\xE0\xC8", 1},  // alef, then a point typed on its own
    {"CP1258", "\xC3\x01", 1},  // Vietnamese a with breve
    {"CP1258", "\xC3\xEC", 1},  // ... and a tone mark typed after it
    {"TCVN5712-1", "\xA1x", 1},
    {"TSCII", "\xA6\x01", 1},
    // Esc and the sequences that start with it.
    {"UTF-8", "\x1B", 1},
    {"UTF-8", "\x1B\x1B", 2},
    {"UTF-8", "\x1B[Aq", 3},
    {"UTF-8", "\x1B[1;5C", 6},
    {"UTF-8", "\x1B[15~q", 5},
    {"UTF-8", "\x1B[15;2~", 7},
    {"UTF-8", "\x1B[1\x03", 3},  // a control byte ends a broken sequence
    {"UTF-8", "\x1B[", 2},
    {"UTF-8", "\x1B[[A", 4},  // Linux console F1
    {"UTF-8", "\x1B[[Eq", 4},
    {"UTF-8", "\x1BOPq", 3},
    {"UTF-8", "\x1BO2P", 4},
    {"UTF-8", "\x1B\x1B[A", 4},  // Alt with an arrow
    {"UTF-8", "\x1B\x1BOP", 4},
    {"UTF-8",
     "\x1B\x1B"
     "x",
     2},
    {"UTF-8", "\x1Bxy", 2},  // Alt with a letter
    {"UTF-8", "\x1B\xD0\x96" /* Alt-Ж */, 3},
    {"UTF-8", "\x1B[M", 3},    // the SCO console's F1, no mouse report
    {"UTF-8", "\x1B[2$x", 4},  // rxvt's Shift-Insert, ...
    {"UTF-8", "\x1B[3$y", 4},  // ... Shift-Delete, not DECRPM
    {"UTF-8", "\x1B[23$", 5},  // ... Shift-F11
    {"UTF-8", "\x1B[3^", 4},   // ... Ctrl-Delete
    {"UTF-8", "\x1B[97u", 5},  // kitty's keys, CSI-u
    {"UTF-8", "\x1B[97;5ux", 7},
    {"UTF-8", "\x1B[27;5;97~", 10},  // modifyOtherKeys
    {"UTF-8", "\x1B[1;2Rx", 6},      // Shift-F3, a cursor report's shape
    {"UTF-8", "\x1B[1;16R", 7},      // Ctrl-Alt-Shift-Meta-F3
    {"UTF-8", "\x1B[1;2:3R", 8},     // kitty's F3 released
    {"UTF-8", "\x1BP", 2},           // Alt-Shift-P, though ESC P starts a DCS ...
    {"UTF-8", "\x1B]", 2},           // ... and Alt-] an OSC
    {"UTF-8", "\x1B_", 2},
    {"UTF-8", "\x1B\x1B]", 2},  // Alt-Esc, then ]
    {"ISO-8859-1", "\x9D", 1},  // an 8-bit OSC with nothing after it
    // Reports, which the terminal sends by itself: focus, mouse, ...
    {"UTF-8", "\x1B[Ix", 3, kReport},
    {"UTF-8", "\x1B[O", 3, kReport},
    {"UTF-8", "\x1B[M !!q", 6, kReport},  // X10 mouse: a press, ...
    {"UTF-8", "\x1B[M#!!", 6, kReport},   // ... a release,
    {"UTF-8", "\x1B[M`!!", 6, kReport},   // ... the wheel
    {"UTF-8", "\x1B[MC!!", 6, kReport},   // ... and a move
    {"UTF-8", "\x1B[M \xFF\xC0", 6, kReport},
    {"UTF-8", "\x1B[M \xC4\x80!q", 7, kReport},  // its UTF-8 form
    {"UTF-8", "\x1B[M\xC2\xA0\xC4\x80\xC5\x80", 9, kReport},
    {"KOI8-R", "\x1B[M \xC4\x80!", 7, kReport},  // UTF-8 in every locale
    {"UTF-8", "\x1B[M \x01", 4, kReport},        // cut short
    {"UTF-8", "\x1B[<0;12;5Mq", 10, kReport},    // SGR mouse: a press, ...
    {"UTF-8", "\x1B[<0;12;5m", 10, kReport},     // ... a release,
    {"UTF-8", "\x1B[<35;120;44M", 13, kReport},  // ... a move
    {"UTF-8", "\x1B[<65;1;1M", 10, kReport},     // ... the wheel
    {"UTF-8", "\x1B[<0;12", 7, kReport},         // cut short
    {"UTF-8", "\x1B[32;12;5Mx", 10, kReport},    // urxvt's mouse
    // ... answers to queries: a cursor position, device attributes, a
    // mode, kitty's flags, a window's size, a status ...
    {"UTF-8", "\x1B[12;5Rx", 7, kReport},
    {"UTF-8", "\x1B[1;1R", 6, kReport},
    {"UTF-8", "\x1B[1;17R", 7, kReport},
    {"UTF-8", "\x1B[2;2R", 6, kReport},
    {"UTF-8", "\x1B[?62;22cx", 9, kReport},
    {"UTF-8", "\x1B[>41;354;0c", 12, kReport},
    {"UTF-8", "\x1B[?2004;2$yx", 11, kReport},
    {"UTF-8", "\x1B[4;1$y", 7, kReport},
    {"UTF-8", "\x1B[?1u", 5, kReport},
    {"UTF-8", "\x1B[8;24;80t", 10, kReport},
    {"UTF-8", "\x1B[0n", 4, kReport},
    {"UTF-8", "\x1B[?12;5;1R", 10, kReport},
    // ... and control strings, to BEL or ST, 8-bit where the codeset has
    // C1 controls.
    {"UTF-8", "\x1B]11;rgb:0000/0000/0000\x07x", 24, kReport},
    {"UTF-8", "\x1B]11;rgb:0000/0000/0000\x1B\\x", 25, kReport},
    {"UTF-8", "\x1BP1$r0m\x1B\\x", 9, kReport},        // DCS
    {"UTF-8", "\x1B_Gi=1;OK\x1B\\", 11, kReport},      // APC
    {"UTF-8", "\x1B^x\x07", 4, kReport},               // PM
    {"UTF-8", "\x1BXx\x1B\\", 5, kReport},             // SOS
    {"UTF-8", "\x1B]2;\xE2\x9C\x93\x07", 8, kReport},  // no 8-bit ST in UTF-8
    {"UTF-8", "\x1B]11;rgb:00", 11, kReport},          // cut short
    {"ISO-8859-1",
     "\x9D"
     "11;rgb:0/0/0\x9Cx",
     14, kReport},
    {"ISO-8859-1",
     "\x90"
     "1$r0m\x9C",
     7, kReport},
    {"ISO-8859-1", "\x1B]2;x\x9C", 6, kReport},
    {"ISO-8859-1", "\x9B?1u", 4, kReport},
    {"KOI8-R", "\x1B]2;\x9C\x07", 6, kReport},          // \x9C a letter in KOI8-R
    {"UTF-8", "\x1B[200~xtouch FILE\r\x1B[201~y", 24},  // bracketed paste
    {"UTF-8", "\x1B[200~x\x1B[A\x1B[201", 15},          // cut short
    {"KOI8-R", "\x1B\xC1y", 2},
    {"KOI8-R", "\x1B[Aq", 3},
    {"KOI8-R", "\x1BO2P", 4},
    {"KOI8-R", "\x1B[200~\xC1\x1B[201~", 13},
    {"ISO-8859-1", "\x1B\xE9y", 2},
    {"ISO-8859-1", "\x1B[[A", 4},
    {"ISO-8859-1",
     "\x9B"
     "Aq",
     2},  // 8-bit CSI
    {"ISO-8859-1",
     "\x9B"
     "15~",
     4},
    {"ISO-8859-1", "\x9B<0;1;2M", 8, kReport},
    {"ISO-8859-1", "\x8FPq", 2},  // 8-bit SS3
    {"ISO-8859-1",
     "\x8F"
     "2P",
     3},
};

#endif  // REVLIST_TESTS_KEY_CASES_H_
