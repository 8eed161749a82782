#!/bin/bash
# The shell script that revlist has to beat: the same five lines in a UTF-8
# locale, with printf, and a wait for one key with read. Its exit status is
# 0, as revlist's, also when standard input is at its end.
printf 'Размер списка lst = %d\n' 10
printf 'Содержимое lst: %s\n' ABCDEFGHIJ
printf '\n'
printf 'Размер списка revlst = %d\n' 10
printf 'Реверсированное содержимое списка: %s' JIHGFEDCBA
read -rsn1 _ || :
