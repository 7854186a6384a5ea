#include "pdf_generic/parser_choice.h"

#include "pdf_generic/balance.h"
#include "pdf_generic/booking_line_parser.h"
#include "pdf_generic/single_line_parser.h"

namespace morvane::pdf_generic {
namespace {

bool reconciles(std::string_view text, const ParseCandidate& c) {
  return !c.items.empty() && reconcile_balance(text, c.items) == ReconcileOutcome::kOk;
}

ParseCandidate chosen(ParseCandidate c) {
  c.has_debit_credit_columns = false;
  return c;
}

}  // namespace

ParseCandidate choose_parse(std::string_view text, const std::optional<ParseCandidate>& layout) {
  ParseCandidate booking = parse_booking_lines(text);
  if (reconciles(text, booking)) return booking;
  ParseCandidate single = parse_single_lines(text);
  if (reconciles(text, single)) return single;
  if (layout && !layout->items.empty()) {
    bool only_rows = booking.items.empty() && single.items.empty();
    if (only_rows || layout->has_debit_credit_columns || reconciles(text, *layout)) return chosen(*layout);
  }
  return booking.items.empty() ? single : booking;
}

}  // namespace morvane::pdf_generic
