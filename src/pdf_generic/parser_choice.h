// parser_choice.h: runs the text parsers over a statement text and keeps the one result whose
// rows reconcile with the statement's balances. Order of preference: a reconciling booking-line
// result, a reconciling single-line result, a layout candidate (built by the caller) that
// reconciles, has recognised debit and credit columns or is the only one with rows, then the
// non-empty booking-line result, then the single-line result. Pure; never fails.
#pragma once

#include <optional>
#include <string_view>

#include "pdf_generic/balance.h"
#include "pdf_generic/records.h"

namespace morvane::pdf_generic {

// The chosen items and counters; `has_debit_credit_columns` of the result is always false.
ParseCandidate choose_parse(std::string_view text, const std::optional<ParseCandidate>& layout = std::nullopt);
// The same with the balances of `text` (text_balances) found by the caller, who may need them for
// more than the choice.
ParseCandidate choose_parse_against(std::string_view text, const TextBalances& balances,
                                    const std::optional<ParseCandidate>& layout = std::nullopt);

}  // namespace morvane::pdf_generic
