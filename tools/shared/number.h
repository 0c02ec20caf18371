// number.h -- the one strict reading of numbers for every tool's command line and scripts:
// the whole text must be a finite decimal number within its range.
#pragma once

// Reads the whole of text as a decimal number from min to max (whole: an integer, no point or
// exponent). False for an empty text, spaces, anything after the number, infinities, NaN,
// hexadecimal or a number out of range; value is then left as it was.
bool ReadNumber(const char* text, double min, double max, bool whole, double* value);

// The same for a command-line value: on failure prints
// "TOOL: bad WHAT 'TEXT': expected a number from MIN to MAX" and ends the program with code 2.
double NumberArgument(const char* tool, const char* what, const char* text, double min, double max);
long WholeArgument(const char* tool, const char* what, const char* text, long min, long max);
