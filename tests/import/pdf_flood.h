// pdf_flood.h: small PDF files that draw a flood of text, for the limits of the text extraction.
// Both use Helvetica and draw lines of capital letters.
#pragma once

#include <cstddef>
#include <string>

namespace morvane::testing_pdf {

// One page whose content stream, compressed with Flate, inflates to about `inflated_bytes` of
// text-showing operators: a file of a few hundred kB for 100 MB.
std::string inflating_pdf(size_t inflated_bytes);

// One page that draws a form `fanout` times, which draws the form below it `fanout` times, `depth`
// forms deep; the innermost form shows 100 letters: 100 * fanout^depth characters from a tiny file.
std::string nested_forms_pdf(int depth, int fanout);

}  // namespace morvane::testing_pdf
