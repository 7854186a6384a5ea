/*
 * Chooses among the booking-line result, the single-line result and the caller's layout result by
 * reconciling each against the statement balances. The single-line parser runs only when the
 * booking-line result does not reconcile.
 */
#include "pdf_generic/parser_choice.h"

#include "pdf_generic/balance.h"
#include "pdf_generic/booking_line_parser.h"
#include "pdf_generic/single_line_parser.h"

namespace morvane::pdf_generic {
namespace {

ParseCandidate chosen(ParseCandidate c) {
  // Clears the flag on a chosen layout result too, so no result of the choice carries it.
  c.has_debit_credit_columns = false;
  return c;
}

}  // namespace

ParseCandidate choose_parse(std::string_view text, const std::optional<ParseCandidate>& layout) {
  return choose_parse_against(text, text_balances(text), layout);
}

ParseCandidate choose_parse_against(std::string_view text, const TextBalances& balances,
                                    const std::optional<ParseCandidate>& layout) {
  auto reconciles = [&](const ParseCandidate& c) {
    // An empty result never counts as reconciling.
    return !c.items.empty() && reconcile_against(balances.of_statement, c.items) == ReconcileOutcome::kOk;
  };
  ParseCandidate booking = parse_booking_lines(text, balances.of_lines.opening);
  if (reconciles(booking)) return booking;
  ParseCandidate single = parse_single_lines(text);
  if (reconciles(single)) return single;
  if (layout && !layout->items.empty()) {
    bool only_rows = booking.items.empty() && single.items.empty();
    if (only_rows || layout->has_debit_credit_columns || reconciles(*layout)) return chosen(*layout);
  }
  // This may be an empty single-line result when no parser found rows.
  return booking.items.empty() ? single : booking;
}

}  // namespace morvane::pdf_generic
