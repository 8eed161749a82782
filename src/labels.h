// The four labels of the transcript, shared by the program and its tests.
#ifndef REVLIST_LABELS_H_
#define REVLIST_LABELS_H_

// Windows-1251 bytes, written as escapes so that no source or execution
// character set can change them; to_oem makes them readable.
inline constexpr char lst_size_label[] =  // "Размер списка lst = "
    "\xD0\xE0\xE7\xEC\xE5\xF0 \xF1\xEF\xE8\xF1\xEA\xE0 lst = ";
inline constexpr char lst_contents_label[] =  // "Содержимое lst: "
    "\xD1\xEE\xE4\xE5\xF0\xE6\xE8\xEC\xEE\xE5 lst: ";
inline constexpr char revlst_size_label[] =  // "Размер списка revlst = "
    "\xD0\xE0\xE7\xEC\xE5\xF0 \xF1\xEF\xE8\xF1\xEA\xE0 revlst = ";
inline constexpr char revlst_contents_label[] =  // "Реверсированное содержимое списка: "
    "\xD0\xE5\xE2\xE5\xF0\xF1\xE8\xF0\xEE\xE2\xE0\xED\xED\xEE\xE5 "
    "\xF1\xEE\xE4\xE5\xF0\xE6\xE8\xEC\xEE\xE5 \xF1\xEF\xE8\xF1\xEA\xE0: ";

// Each label, in the order that the transcript shows them.
inline constexpr const char* all_labels[] = {lst_size_label, lst_contents_label, revlst_size_label,
                                             revlst_contents_label};

#endif  // REVLIST_LABELS_H_
