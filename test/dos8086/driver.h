// Runs the case table on its inputs and hands on one text line for each
// (case, input): "name a b -> result" in hexadecimal, then "done N". The
// lines are the same on every build whose translation is right.
#pragma once

#include "platform/types.h"

namespace table_test {

// Receives each line, its '\n' included.
typedef void (*LineSink)(const char *text, u16 length);

// Runs count cases from index first; returns the number of lines handed on.
u16 run_cases(LineSink sink, u16 first, u16 count);

// The range of cases the command line asks for: [FIRST [COUNT]] in decimal,
// all of them when it names none. False when a word is not a number.
bool case_range(int argc, char **argv, u16 &first, u16 &count);

} // namespace table_test
