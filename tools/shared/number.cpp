// number.cpp -- strict number reading for the tools: whole text, decimal, finite, in range
#include "tools/shared/number.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ReadNumber(const char* text, double min, double max, bool whole, double* value)
{
    if (!text || !*text) return false;
    // Decimal digits, one sign in front, and for fractions a point and an exponent: this keeps
    // out what the C library would also take (spaces, "inf", "nan", "0x10").
    const char* allowed = whole ? "0123456789" : "0123456789.eE+-";
    const char* digits = text + (*text == '-' || *text == '+');
    if (!*digits || std::strspn(digits, allowed) != std::strlen(digits)) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (errno == ERANGE || end == text || *end || !std::isfinite(v)) return false;
    if (v < min || v > max) return false;
    *value = v;
    return true;
}

static void BadNumber(const char* tool, const char* what, const char* text, double min, double max)
{
    std::fprintf(stderr, "%s: bad %s '%s': expected a number from %.10g to %.10g\n", tool, what,
                 text, min, max);
    std::exit(2);
}

double NumberArgument(const char* tool, const char* what, const char* text, double min, double max)
{
    double v = 0;
    if (!ReadNumber(text, min, max, false, &v)) BadNumber(tool, what, text, min, max);
    return v;
}

long WholeArgument(const char* tool, const char* what, const char* text, long min, long max)
{
    double v = 0;
    // Whole numbers up to 2^53 come through a double exactly; the tools ask for far less.
    if (!ReadNumber(text, double(min), double(max), true, &v))
        BadNumber(tool, what, text, double(min), double(max));
    return static_cast<long>(v);
}
