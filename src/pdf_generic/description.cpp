/*
 * Holds the description clean-up and the running-balance step the parsers share;
 * check_against_balance is called once per booking in order, its result passed back as `running`
 * for the next.
 */
#include "pdf_generic/description.h"

#include <cmath>

#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_generic {

std::string clean_description(std::string_view joined, bool trim_dots) {
  std::string without_refs = sepa_ref_re().remove_all(joined);
  std::vector<std::string> pieces;
  std::string_view rest = without_refs;
  while (true) {
    size_t joint = rest.find(kDescJoint);
    // Each piece between joints is trimmed on its own, and emptied pieces are dropped, so no
    // doubled joints remain after rejoining.
    std::string_view piece = trim(rest.substr(0, joint));
    if (trim_dots) {
      static constexpr std::string_view kDot = "\u00B7";
      while (starts_with(piece, kDot)) piece.remove_prefix(kDot.size());
      while (piece.size() >= kDot.size() && piece.substr(piece.size() - kDot.size()) == kDot)
        piece.remove_suffix(kDot.size());
      piece = trim(piece);
    }
    if (!piece.empty()) pieces.emplace_back(piece);
    if (joint == std::string_view::npos) break;
    rest.remove_prefix(joint + kDescJoint.size());
  }
  return compact_desc(join(pieces, kDescJoint));
}

std::optional<double> check_against_balance(std::optional<double> running, std::optional<double> balance, double amount,
                                            bool check, bool& incoming) {
  if (running && balance) {
    double s = incoming ? amount : -amount;
    // Example: running 100, amount 30, incoming, balance 70; 100+30 misses 70 by 60, 100−30 hits
    // it, so incoming becomes false.
    if (check && std::fabs(*running + s - *balance) > 0.005 && std::fabs(*running - s - *balance) < 0.005)
      incoming = !incoming;
    // The printed balance replaces the computed one.
    return balance;
  }
  if (balance) return balance;
  // Without a printed balance the running one moves by the signed amount.
  if (running) return *running + (incoming ? amount : -amount);
  return std::nullopt;
}

}  // namespace morvane::pdf_generic
